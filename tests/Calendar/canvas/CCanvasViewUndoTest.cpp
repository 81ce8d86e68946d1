// Page snapshots, the undo ring and the page histories of the canvas core, through fake hosts.

#include "CanvasTestSupport.h"

#include "platform/graphics/Bitmap.h"

#include <cmath>
#include <limits>

namespace
{
class CanvasUndoTest : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        Layout();
    }

    // One editing step: the snapshot, then a new object on top.
    void Edit(const char* name)
    {
        Canvas->SaveUndoState(TRUE);
        AddObject(name);
    }

    static ParentMessage Pushed() { return {true, WM_UNDOSTATECHANGED, 1, static_cast<LPARAM>(0xFFFF0064u)}; }
    static ParentMessage Stepped(int undo, int redo, int zoom = 1)
    {
        return {true, WM_UNDOSTATECHANGED, MAKELONG(static_cast<WORD>(undo), static_cast<WORD>(redo)),
                static_cast<LPARAM>(zoom * 65536 + 100)};
    }
    ParentMessage LastUndoMessage() const
    {
        const auto messages = Parent.UndoSteps();
        return messages.empty() ? ParentMessage{} : messages.back();
    }
};

std::vector<CString> Names(std::initializer_list<const char*> names)
{
    return std::vector<CString>(names.begin(), names.end());
}

TEST_F(CanvasUndoTest, TheRingKeepsTheNewestStatesAndDropsTheOldest)
{
    for (const char* name : {"1", "2", "3", "4"})
        Edit(name);
    EXPECT_EQ(Canvas->UndoIndex, 3);
    EXPECT_EQ(Canvas->UndoRing.GetSize(), 4);
    EXPECT_EQ(Parent.Messages, std::vector<ParentMessage>(4, Pushed()));
    EXPECT_TRUE(Canvas->PageEdited);
    EXPECT_TRUE(Doc.Modified);
    EXPECT_EQ(theEnvParam.DocumentEdited, 1);

    Parent.Messages.clear();
    Canvas->Undo();
    EXPECT_EQ(PaintOrder(), Names({"1", "2", "3"}));
    Canvas->Undo();
    Canvas->Undo();
    // The empty page before the first edit was dropped.
    EXPECT_EQ(PaintOrder(), Names({"1"}));
    EXPECT_EQ(Canvas->UndoIndex, 0);
    Canvas->Undo();
    EXPECT_EQ(PaintOrder(), Names({"1"}));
    EXPECT_EQ(Parent.UndoSteps(), (std::vector<ParentMessage>{Stepped(1, 1), Stepped(1, 1), Stepped(0, 1)}));

    Canvas->ToolMode = TOOL_ZOOMRECT;
    Canvas->Redo();
    EXPECT_EQ(PaintOrder(), Names({"1", "2"}));
    EXPECT_EQ(Canvas->ToolMode, TOOL_SELECT);
    EXPECT_EQ(LastUndoMessage(), Stepped(1, 1));
}

TEST_F(CanvasUndoTest, AnEditAfterUndoClearsTheRedoStates)
{
    Edit("1");
    Edit("2");
    Canvas->Undo();
    Parent.Messages.clear();
    Edit("3");
    EXPECT_EQ(Parent.Messages, std::vector<ParentMessage>{Pushed()});
    for (int slot = Canvas->UndoIndex; slot < Canvas->UndoRing.GetSize(); ++slot)
        EXPECT_EQ(Canvas->UndoRing[slot], nullptr) << slot;
    Canvas->Redo();
    EXPECT_EQ(PaintOrder(), Names({"1", "3"}));
    EXPECT_EQ(Parent.Messages.size(), 1u);
}

TEST_F(CanvasUndoTest, RedoTellsWhetherMoreRedoStatesRemain)
{
    Edit("1");
    Edit("2");
    Canvas->Undo();
    Canvas->Undo();
    EXPECT_EQ(LastUndoMessage(), Stepped(0, 1));
    Canvas->Redo();
    EXPECT_EQ(LastUndoMessage(), Stepped(1, 1));
    Canvas->Redo();
    EXPECT_EQ(LastUndoMessage(), Stepped(1, 0));
    EXPECT_EQ(PaintOrder(), Names({"1", "2"}));
    // Nothing left to redo: nothing happens.
    const size_t count = Parent.Messages.size();
    Canvas->Redo();
    EXPECT_EQ(Parent.Messages.size(), count);
}

TEST_F(CanvasUndoTest, UndoStepsReportTheZoomTheyRestore)
{
    Canvas->SetZoom(3);
    Canvas->SetZoom(2);
    Canvas->Undo();
    EXPECT_EQ(Canvas->ZoomLevel, 3);
    EXPECT_EQ(LastUndoMessage(), Stepped(1, 1, 3));
}

TEST_F(CanvasUndoTest, WithoutUndoLevelsEditsAreOnlyMarked)
{
    for (int levels : {0, -1})
    {
        theEnvParam.UndoLevels = levels;
        Canvas->LoadUndoHistory(nullptr, 0);
        Parent.Messages.clear();
        Doc.Modified = FALSE;
        Edit("1");
        Edit("2");
        EXPECT_TRUE(Canvas->PageEdited) << levels;
        EXPECT_TRUE(Doc.Modified);
        EXPECT_TRUE(Parent.Messages.empty());
        EXPECT_EQ(Canvas->UndoIndex, 0);
        ASSERT_EQ(Canvas->UndoRing.GetSize(), 1);
        EXPECT_EQ(Canvas->UndoRing[0], nullptr);
        Canvas->Undo();
        Canvas->Redo();
        EXPECT_EQ(PaintOrder(), Names({"1", "2"}));

        int index = -5;
        const std::unique_ptr<PageHistory> history = Canvas->SaveUndoHistory(&index);
        ASSERT_EQ(history->GetSize(), 1);
        ASSERT_NE((*history)[0], nullptr);
        EXPECT_EQ((*history)[0]->Elements.GetSize(), 2);
        EXPECT_EQ(index, 0);
    }
}

TEST_F(CanvasUndoTest, SnapshotsStoreObjectsInPaintOrderAndTranslateIndices)
{
    AddObject("A");
    AddObject("B");
    AddObject("C");
    AddObject("D");
    // D (index 3) is not painted: it has no place in the snapshot.
    Canvas->ZOrder.RemoveAll();
    for (UINT z : {2u, 0u, 1u})
        Canvas->ZOrder.Add(z);
    Canvas->FocusIndex = 0;
    Canvas->EditElement = 3;
    for (UINT index : {1u, 3u, 0u})
        Canvas->Selection.Add(index);

    const std::unique_ptr<CCanvasUndo> snapshot = Canvas->TakeSnapshot();
    ASSERT_EQ(snapshot->Elements.GetSize(), 3);
    EXPECT_EQ(snapshot->Elements[0]->Memo, "C");
    EXPECT_EQ(snapshot->Elements[1]->Memo, "A");
    EXPECT_EQ(snapshot->Elements[2]->Memo, "B");
    EXPECT_EQ(snapshot->ZOrder, (CUIntArray{0, 1, 2}));
    EXPECT_EQ(snapshot->FocusIndex, 1);
    EXPECT_EQ(snapshot->EditElement, -1);
    EXPECT_EQ(snapshot->Selection, (CUIntArray{2, 1}));
    // Copies, not the canvas's own objects.
    EXPECT_NE(snapshot->Elements[0], Canvas->Elements[2]);
    EXPECT_EQ(Canvas->Elements.GetSize(), 4);
}

TEST_F(CanvasUndoTest, RedoRestoresAnOrderChangeWithItsSelectionAndFocus)
{
    AddObject("A");
    AddObject("B");
    AddObject("C");
    Canvas->FocusIndex = 0;
    Canvas->Selection.Add(0);
    // A to the front.
    Canvas->SaveUndoState(TRUE);
    Canvas->ZOrder = CUIntArray{1, 2, 0};
    Canvas->Undo();
    EXPECT_EQ(PaintOrder(), Names({"A", "B", "C"}));
    Canvas->Redo();
    EXPECT_EQ(PaintOrder(), Names({"B", "C", "A"}));
    ASSERT_GE(Canvas->FocusIndex, 0);
    EXPECT_EQ(Canvas->Elements[Canvas->FocusIndex]->Memo, "A");
    ASSERT_EQ(Canvas->Selection.GetSize(), 1);
    EXPECT_EQ(Canvas->Elements[static_cast<int>(Canvas->Selection[0])]->Memo, "A");
}

TEST_F(CanvasUndoTest, ApplyingARecordRepairsWhatTheCanvasIndexesAndDividesBy)
{
    auto record = std::make_unique<CCanvasUndo>();
    for (const char* name : {"A", "B", "C"})
    {
        auto object = std::make_unique<CRendImage>();
        object->Memo = name;
        record->Elements.Add(std::move(object));
    }
    record->ZOrder = CUIntArray{5, 1, 1, 0xFFFFFFFFu};
    record->ZoomLevel = 9;
    record->SavedInt3 = 7;
    record->FocusIndex = 8;
    record->Selection = CUIntArray{2, 9};
    record->PageRect = Canvas->PageParams.PageRect;
    record->PageRect2 = Canvas->PageParams.PageRect2;
    theEnvParam.ZoomFactors[6] = std::numeric_limits<float>::quiet_NaN();

    Canvas->ApplySnapshot(record.get());
    EXPECT_EQ(Canvas->ZoomLevel, 1);
    EXPECT_EQ(Canvas->BackgroundScaleIndex, 1);
    EXPECT_FLOAT_EQ(theEnvParam.ZoomFactors[6], 1.0f);
    EXPECT_EQ(PaintOrder(), Names({"B", "A", "C"}));
    EXPECT_EQ(Canvas->FocusIndex, -1);
    EXPECT_EQ(Canvas->Selection, (CUIntArray{2}));
    // The record was emptied for its owner.
    EXPECT_EQ(record->Elements.GetSize(), 0);

    for (float factor : {0.0f, -2.0f, std::numeric_limits<float>::infinity()})
    {
        theEnvParam.ZoomFactors[6] = factor;
        CCanvasUndo empty;
        empty.ZoomLevel = 6;
        empty.PageRect2 = Canvas->PageParams.PageRect2;
        Canvas->ApplySnapshot(&empty);
        EXPECT_FLOAT_EQ(theEnvParam.ZoomFactors[6], 1.0f) << factor;
    }
}

TEST_F(CanvasUndoTest, ARecordLaidOutForAnotherWindowIsRescaledToThisOne)
{
    AddObject("A", RectF(10.0f, 20.0f, 40.0f, 20.0f));
    const std::unique_ptr<CCanvasUndo> snapshot = Canvas->TakeSnapshot();
    // The window grows by half before the record comes back.
    theEnvParam.ViewClientRect = RECT{0, 0, 600, 450};
    Layout();
    Canvas->ApplySnapshot(snapshot.get());
    EXPECT_EQ(Canvas->PageParams.PageRect, (RECT{0, 0, 600, 300}));
    EXPECT_EQ(Canvas->Elements[0]->Frame, RectF(15.0f, 30.0f, 60.0f, 30.0f));
}

TEST_F(CanvasUndoTest, AnEmptyPageTakesItsGridFromThePageWidth)
{
    struct Case
    {
        BOOL single;
        float gridX;
    };
    for (const Case& c : {Case{TRUE, 40.0f}, Case{FALSE, 20.0f}})
    {
        Album().SinglePage = c.single;
        AddObject("A");
        Canvas->FocusIndex = 0;
        Canvas->ZoomLevel = 3;
        Canvas->ApplySnapshot(nullptr);
        EXPECT_TRUE(Canvas->Elements.IsEmpty());
        EXPECT_TRUE(Canvas->ZOrder.IsEmpty());
        EXPECT_EQ(Canvas->TemplateObjects.GetSize(), 2);
        EXPECT_EQ(Canvas->FocusIndex, -1);
        EXPECT_EQ(Canvas->ZoomLevel, 1);
        EXPECT_EQ(Canvas->SavedInt2, 3);
        EXPECT_FLOAT_EQ(Canvas->GridLineX, c.gridX);
        EXPECT_FLOAT_EQ(Canvas->GridLineY, 20.0f);
    }
}

TEST_F(CanvasUndoTest, AnUneditedPageComesBackWithoutUndoSteps)
{
    Edit("1");
    Edit("2");
    Canvas->PageEdited = FALSE;
    int index = -1;
    std::unique_ptr<PageHistory> history = Canvas->SaveUndoHistory(&index);
    ASSERT_EQ(history->GetSize(), 4);
    EXPECT_EQ(index, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ((*history)[i], nullptr);

    Canvas->LoadUndoHistory(history.get(), index);
    EXPECT_EQ(PaintOrder(), Names({"1", "2"}));
    EXPECT_EQ(Canvas->UndoIndex, 0);
    const size_t count = Parent.Messages.size();
    Canvas->Undo();
    EXPECT_EQ(Parent.Messages.size(), count);
}

TEST_F(CanvasUndoTest, AnEditedPageComesBackWithItsUndoSteps)
{
    Edit("1");
    Edit("2");
    Canvas->Undo();
    int index = -1;
    std::unique_ptr<PageHistory> history = Canvas->SaveUndoHistory(&index);
    EXPECT_EQ(index, 1);
    ASSERT_NE((*history)[3], nullptr);

    // Another page in between.
    Canvas->LoadUndoHistory(nullptr, 0);
    EXPECT_TRUE(Canvas->Elements.IsEmpty());

    Canvas->LoadUndoHistory(history.get(), index);
    EXPECT_FALSE(Canvas->PageEdited);
    EXPECT_EQ(Canvas->UndoIndex, 1);
    EXPECT_EQ(PaintOrder(), Names({"1"}));
    Canvas->Redo();
    EXPECT_EQ(PaintOrder(), Names({"1", "2"}));
    Canvas->Undo();
    Canvas->Undo();
    EXPECT_TRUE(Canvas->Elements.IsEmpty());
    // The history stayed with its owner, whole.
    EXPECT_EQ((*history)[3]->Elements.GetSize(), 1);
}

TEST_F(CanvasUndoTest, HistoriesOfAnotherDepthOrWithABadIndexAreHandledSafely)
{
    Edit("1");
    int index = 0;
    std::unique_ptr<PageHistory> history = Canvas->SaveUndoHistory(&index);

    // Written with three levels, read with five: the page opens empty.
    theEnvParam.UndoLevels = 5;
    Canvas->LoadUndoHistory(history.get(), index);
    EXPECT_TRUE(Canvas->Elements.IsEmpty());
    EXPECT_EQ(Canvas->UndoRing.GetSize(), 6);

    // An undo index beyond the ring is held to it.
    theEnvParam.UndoLevels = 3;
    Canvas->LoadUndoHistory(history.get(), 99);
    EXPECT_EQ(Canvas->UndoIndex, 3);
    EXPECT_EQ(PaintOrder(), Names({"1"}));
    // Below the index lies an empty slot: there is nothing to undo.
    Canvas->Undo();
    EXPECT_EQ(Canvas->UndoIndex, 3);
    EXPECT_EQ(PaintOrder(), Names({"1"}));
}

TEST_F(CanvasUndoTest, RotationWrapsIntoZeroToThreeSixty)
{
    struct Case
    {
        double angle;
        int degrees;
        double expected;
    };
    const Case cases[] = {
        {45.0, -90, 315.0}, {300.0, 90, 30.0}, {270.0, 180, 90.0}, {0.0, -90, 270.0}, {90.0, -90, 0.0}};
    CRendImage* object = AddObject("A");
    Canvas->FocusIndex = 0;
    for (const Case& c : cases)
    {
        object->Angle = c.angle;
        Canvas->RotateFocusElement(c.degrees);
        EXPECT_DOUBLE_EQ(object->Angle, c.expected) << c.angle << " + " << c.degrees;
    }
    EXPECT_EQ(Canvas->UndoIndex, 3);

    // A deleted object, or no focus: nothing happens, no undo step.
    Parent.Messages.clear();
    object->Deleted = TRUE;
    Canvas->RotateFocusElement(90);
    Canvas->FocusIndex = -1;
    Canvas->RotateFocusElement(90);
    EXPECT_DOUBLE_EQ(object->Angle, 0.0);
    EXPECT_TRUE(Parent.Messages.empty());
}

TEST_F(CanvasUndoTest, SnapshotsShareUnchangedPixelsAndPassThePageBitmapOn)
{
    CRendImage* object = AddObject("A");
    object->CacheBitmap = std::make_unique<Gdiplus::Bitmap>(800, 600);
    const std::unique_ptr<CCanvasUndo> snapshot = Canvas->TakeSnapshot();
    ASSERT_NE(snapshot->Elements[0]->CacheBitmap, nullptr);
    EXPECT_EQ(snapshot->Elements[0]->CacheBitmap->Image().constBits(),
              object->CacheBitmap->Image().constBits());

    // Drawing into the canvas's object leaves the snapshot's pixels alone.
    object->CacheBitmap->ImageForWriting().fill(Qt::red);
    EXPECT_NE(snapshot->Elements[0]->CacheBitmap->Image().pixel(0, 0),
              object->CacheBitmap->Image().pixel(0, 0));

    auto bitmap = std::make_unique<Gdiplus::Bitmap>(10, 10);
    Gdiplus::Bitmap* raw = bitmap.get();
    snapshot->PageBitmap = std::move(bitmap);
    Canvas->ApplySnapshot(snapshot.get());
    EXPECT_EQ(Canvas->PageBitmap.get(), raw);
    EXPECT_EQ(snapshot->PageBitmap, nullptr);
}
} // namespace
