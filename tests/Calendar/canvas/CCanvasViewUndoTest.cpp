// Page snapshots, the undo ring and the page histories of the canvas core, through fake hosts.

#include "CanvasTestSupport.h"
#include "PageKindsSupport.h"

#include "Calendar/calendar/CCalendarImage.h"
#include "Calendar/outlines/CHexagon.h"
#include "Calendar/outlines/COctagon.h"
#include "Calendar/outlines/CParallelQuad.h"
#include "Calendar/outlines/CPentagon.h"
#include "Calendar/outlines/CRoundRectangle.h"
#include "Calendar/outlines/ShapeFactory.h"
#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/CBlockImage.h"
#include "Calendar/pageobjects/CCartoonElement.h"
#include "Calendar/pageobjects/CCartoonImage.h"
#include "Calendar/pageobjects/CShapeBlock.h"
#include "Calendar/pageobjects/CShapeImage.h"
#include "platform/core/CArchive.h"
#include "platform/core/CFile.h"
#include "platform/graphics/Bitmap.h"
#include "platform/storage/CompoundStorage.h"
#include "platform/storage/StorageStream.h"
#include "tests/platform/core/HeapInUse.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <sstream>
#include <string>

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

// A deleted object stays out of every later state: undo gives it back exactly from the state before its
// deletion, redo takes it away again, and the focus and selection follow the objects, not their indices.
TEST_F(CanvasUndoTest, ADeletedObjectIsLeftOutOfSnapshotsAndUndoGivesItBack)
{
    AddObject("A");
    CRendImage* b = AddObject("B");
    AddObject("C");
    b->Frame = RectF(12.5f, 7.25f, 40.0f, 30.0f);
    b->Angle = 33.0;
    Canvas->FocusIndex = 2;
    Canvas->Selection.Add(2);
    Canvas->SaveUndoState(TRUE);
    b->Deleted = TRUE;

    const std::unique_ptr<CCanvasUndo> snapshot = Canvas->TakeSnapshot();
    ASSERT_EQ(snapshot->Elements.GetSize(), 2);
    EXPECT_EQ(snapshot->Elements[0]->Memo, "A");
    EXPECT_EQ(snapshot->Elements[1]->Memo, "C");
    EXPECT_EQ(snapshot->ZOrder, (CUIntArray{0, 1}));
    EXPECT_EQ(snapshot->FocusIndex, 1);
    EXPECT_EQ(snapshot->Selection, (CUIntArray{1}));

    // The deleted object in focus has no place in the snapshot.
    Canvas->FocusIndex = 1;
    EXPECT_EQ(Canvas->TakeSnapshot()->FocusIndex, -1);
    Canvas->FocusIndex = 2;

    for (int round = 0; round < 2; ++round)
    {
        Canvas->Undo();
        EXPECT_EQ(PaintOrder(), Names({"A", "B", "C"})) << round;
        const CRendImage& back = *Canvas->Elements[1];
        EXPECT_FALSE(back.Deleted);
        EXPECT_EQ(back.Frame.X, 12.5f);
        EXPECT_EQ(back.Frame.Y, 7.25f);
        EXPECT_EQ(back.Angle, 33.0);
        ASSERT_GE(Canvas->FocusIndex, 0);
        EXPECT_EQ(Canvas->Elements[Canvas->FocusIndex]->Memo, "C");
        Canvas->Redo();
        EXPECT_EQ(PaintOrder(), Names({"A", "C"})) << round;
        EXPECT_EQ(Canvas->Elements.GetSize(), 2);
        ASSERT_GE(Canvas->FocusIndex, 0);
        EXPECT_EQ(Canvas->Elements[Canvas->FocusIndex]->Memo, "C");
        ASSERT_EQ(Canvas->Selection.GetSize(), 1);
        EXPECT_EQ(Canvas->Elements[static_cast<int>(Canvas->Selection[0])]->Memo, "C");
    }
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
    // The record stays as it was: the page works on copies of its own.
    EXPECT_EQ(record->Elements.GetSize(), 3);
    EXPECT_NE(Canvas->Elements[0], record->Elements[0]);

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

TEST_F(CanvasUndoTest, SnapshotsHoldNoRenderingsAndPassThePageBitmapOn)
{
    CRendImage* object = AddObject("A");
    object->CacheBitmap = std::make_unique<Gdiplus::Bitmap>(800, 600);
    const std::unique_ptr<CCanvasUndo> snapshot = Canvas->TakeSnapshot();
    EXPECT_EQ(snapshot->Elements[0]->CacheBitmap, nullptr);
    ASSERT_NE(object->CacheBitmap, nullptr);

    auto bitmap = std::make_unique<Gdiplus::Bitmap>(10, 10);
    bitmap->ImageForWriting().fill(Qt::red);
    snapshot->PageBitmap = std::move(bitmap);
    Canvas->ApplySnapshot(snapshot.get());
    ASSERT_NE(Canvas->PageBitmap, nullptr);
    EXPECT_EQ(Canvas->PageBitmap->Image().pixel(0, 0), QColor(Qt::red).rgba());
}

TEST_F(CanvasUndoTest, StatesThatLeftAnObjectAloneShareOneCopyOfIt)
{
    CRendImage* still = AddObject("still");
    CRendImage* moved = AddObject("moved", RectF(60.0f, 10.0f, 40.0f, 20.0f));
    Canvas->SaveUndoState(TRUE);
    moved->Frame.X += 5.0f;
    Canvas->SaveUndoState(TRUE);
    moved->Frame.X += 5.0f;
    Canvas->SaveUndoState(TRUE);
    ASSERT_EQ(Canvas->UndoIndex, 3);
    const CCanvasUndo& first = *Canvas->UndoRing[0];
    const CCanvasUndo& last = *Canvas->UndoRing[2];
    EXPECT_EQ(first.Elements[0], last.Elements[0]);
    EXPECT_NE(first.Elements[1], last.Elements[1]);
    EXPECT_FLOAT_EQ(first.Elements[1]->Frame.X, 60.0f);
    EXPECT_FLOAT_EQ(last.Elements[1]->Frame.X, 70.0f);

    // A change the record does not show is a change too: undo gives back the text selection.
    auto art = std::make_unique<CArtfont>();
    art->Text = "ab";
    art->Frame = RectF(10.0f, 50.0f, 60.0f, 20.0f);
    auto* text = static_cast<CArtfont*>(Canvas->Elements[Canvas->AddElementOnTop(std::move(art))]);
    Canvas->SaveUndoState(TRUE);
    text->SelEndCol = 2;
    Canvas->Undo();
    EXPECT_EQ(static_cast<CArtfont*>(Canvas->Elements[2])->SelEndCol, 0);
    Canvas->Redo();
    EXPECT_EQ(static_cast<CArtfont*>(Canvas->Elements[2])->SelEndCol, 2);
    EXPECT_EQ(Canvas->Elements[0], still);
}

TEST_F(CanvasUndoTest, TheAlbumAndTheRingShareThePagesStates)
{
    CRendImage* object = AddObject("A");
    for (int step = 0; step < 3; ++step)
    {
        Canvas->SaveUndoState(TRUE);
        object->Frame.Y += 4.0f;
    }
    int index = 0;
    const std::unique_ptr<PageHistory> history = Canvas->SaveUndoHistory(&index);
    ASSERT_EQ(history->GetSize(), theEnvParam.UndoLevels + 1);
    for (int i = 0; i < theEnvParam.UndoLevels; ++i)
        EXPECT_EQ((*history)[i], Canvas->UndoRing[i]) << i;
    // The stored page shares the last state's copy of an object the page did not change since.
    EXPECT_EQ((*history)[theEnvParam.UndoLevels]->Elements[0]->Frame.Y, object->Frame.Y);

    Canvas->LoadUndoHistory(history.get(), index);
    for (int i = 0; i < theEnvParam.UndoLevels; ++i)
        EXPECT_EQ(Canvas->UndoRing[i], (*history)[i]) << i;
    EXPECT_EQ(Canvas->UndoIndex, index);
    // The page is a live copy of its own: changing it leaves the album's page as it was.
    const float stored = (*history)[theEnvParam.UndoLevels]->Elements[0]->Frame.Y;
    Canvas->Elements[0]->Frame.Y += 50.0f;
    EXPECT_EQ((*history)[theEnvParam.UndoLevels]->Elements[0]->Frame.Y, stored);
}

// Undo and redo through a full ring, with and without leaving the page in between, at two zoom levels, for
// every kind of object: each state comes back exactly, its records and its pixels, and the ring holds no
// rendering of its own (every one it keeps is the page's).
class CanvasUndoRingTest : public PageKindsFixture
{
protected:
    // The page as it shows, and what undo and redo restore of each of its objects: its kind, its frame,
    // crop and rotation. A deleted object is no longer the page's (nothing shows, stores or restores it).
    struct ObjectState
    {
        int Kind = 0;
        BOOL Deleted = FALSE;
        RectF Frame;
        RectF CropRect;
        double Angle = 0.0;
    };
    struct PageState
    {
        QImage Pixels;
        std::vector<ObjectState> Objects;
    };
    PageState State()
    {
        Canvas->RedrawPage(FALSE, TRUE, FALSE);
        PageState state;
        state.Pixels = Canvas->PageBitmap->Image().copy();
        for (UINT z : Canvas->ZOrder)
        {
            const CRendImage& e = *Canvas->Elements[static_cast<int>(z)];
            if (!e.Deleted)
                state.Objects.push_back({e.Kind, e.Deleted, e.Frame, e.CropRect, e.Angle});
        }
        return state;
    }

    // Where two page states differ, for the failure message; empty when they are the same. Rendering
    // keeps a frame's centre in single precision, so coordinates may move by a rounding step; pixels
    // may differ by a few levels where anti-aliasing touches.
    static std::string Difference(const PageState& now, const PageState& then)
    {
        std::ostringstream out;
        if (now.Objects.size() != then.Objects.size())
            out << now.Objects.size() << " objects instead of " << then.Objects.size() << "; ";
        const auto near = [](const RectF& a, const RectF& b)
        {
            return std::fabs(a.X - b.X) < 1e-3f && std::fabs(a.Y - b.Y) < 1e-3f &&
                   std::fabs(a.Width - b.Width) < 1e-3f && std::fabs(a.Height - b.Height) < 1e-3f;
        };
        for (size_t i = 0; i < std::min(now.Objects.size(), then.Objects.size()); ++i)
        {
            const ObjectState& a = now.Objects[i];
            const ObjectState& b = then.Objects[i];
            if (a.Kind != b.Kind || a.Deleted != b.Deleted || !near(a.Frame, b.Frame) ||
                !near(a.CropRect, b.CropRect) || std::fabs(a.Angle - b.Angle) > 1e-6)
                out << "object " << i << " differs: frame " << a.Frame.X << "," << a.Frame.Y << " "
                    << a.Frame.Width << "x" << a.Frame.Height << " at " << a.Angle << " instead of "
                    << b.Frame.X << "," << b.Frame.Y << " " << b.Frame.Width << "x" << b.Frame.Height
                    << " at " << b.Angle << "; ";
        }
        if (now.Pixels.size() != then.Pixels.size())
            out << "pixel size differs";
        else
        {
            int worst = 0;
            for (int y = 0; y < now.Pixels.height(); ++y)
                for (int x = 0; x < now.Pixels.width(); ++x)
                {
                    const QRgb p = now.Pixels.pixel(x, y), q = then.Pixels.pixel(x, y);
                    worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                      std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
                }
            if (worst > 4)
                out << "pixels differ by up to " << worst;
        }
        return out.str();
    }

    // Moves and turns of the focus object, each one undo step.
    void Edit(int step)
    {
        if (step % 2 == 0)
        {
            Canvas->RotateFocusElement(90);
            return;
        }
        Canvas->SaveUndoState(TRUE);
        CRendImage* focus = Canvas->GetFocusElement();
        focus->Frame.X += 13.0f;
        focus->Frame.Y += 5.0f;
        focus->Dirty = TRUE;
        Canvas->RedrawPage(FALSE, TRUE, FALSE);
    }

    void LeavePageAndComeBack()
    {
        int index = 0;
        Album().SetPageHistory(0, Canvas->SaveUndoHistory(&index));
        Album().PageFlags[0] = static_cast<UINT>(index);
        Layout(1);
        Canvas->LoadUndoHistory(Album().PageHistories[1].get(), 0);
        Canvas->RedrawPage(FALSE, TRUE, FALSE);
        Layout(0);
        Canvas->LoadUndoHistory(Album().PageHistories[0].get(), static_cast<int>(Album().PageFlags[0]));
        Canvas->RedrawPage(FALSE, TRUE, FALSE);
    }

    // The ring and the album's pages hold no rendering: renderings are the page's on screen.
    void ExpectRingKeepsOnlyThePagesPixels()
    {
        const auto expectNone = [](const CSharedObArray<CCanvasUndo>& states)
        {
            for (const auto& snapshot : states)
                if (snapshot)
                    for (const auto& element : snapshot->Elements)
                    {
                        EXPECT_EQ(element->CacheBitmap, nullptr);
                        if (auto* calendar = dynamic_cast<CCalendarImage*>(element.get()))
                        {
                            for (const auto& item : calendar->Items)
                                EXPECT_EQ(item->CacheBitmap, nullptr);
                        }
                    }
        };
        expectNone(Canvas->UndoRing);
        for (const auto& history : Album().PageHistories)
            if (history)
                expectNone(*history);
    }
};

TEST_F(CanvasUndoRingTest, UndoAndRedoThroughAFullRingRestoreEveryObjectAndItsPixels)
{
    struct Case
    {
        int Kind;
        unsigned Zoom;
        bool LeavePage;
    };
    const Case cases[] = {
        {KIND_PICTURE, 1, false},   {KIND_PICTURE, 3, true},    {KIND_ARTFONT, 1, true},
        {KIND_ARTFONT, 3, false},   {KIND_SHAPEIMAGE, 3, true}, {KIND_CALENDAR, 1, false},
        {KIND_CALENDAR, 3, true},   {KIND_CARTOON, 1, true},    {KIND_BLOCKIMAGE, 1, false},
        {KIND_BLOCKIMAGE, 3, true},
    };
    const int levels = theEnvParam.UndoLevels;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "kind " << c.Kind << ", zoom " << c.Zoom << ", leave " << c.LeavePage);
        Canvas->LoadUndoHistory(nullptr, 0);
        Layout();
        AddObjectOfKind(c.Kind);
        Canvas->SetZoom(c.Zoom);
        ASSERT_NE(Canvas->GetFocusElement(), nullptr);

        // One edit more than the ring holds: the oldest state has gone round.
        std::vector<PageState> states;
        for (int step = 0; step <= levels; ++step)
        {
            states.push_back(State());
            Edit(step);
        }
        states.push_back(State());
        if (c.LeavePage)
        {
            LeavePageAndComeBack();
            ExpectRingKeepsOnlyThePagesPixels();
        }

        for (int back = 1; back <= levels; ++back)
        {
            Canvas->Undo();
            ExpectRingKeepsOnlyThePagesPixels();
            const PageState now = State();
            EXPECT_EQ(Difference(now, states[states.size() - 1 - static_cast<size_t>(back)]), "")
                << "undo " << back;
        }
        EXPECT_EQ(Canvas->UndoIndex, 0);
        for (int forward = levels - 1; forward >= 0; --forward)
        {
            Canvas->Redo();
            ExpectRingKeepsOnlyThePagesPixels();
            const PageState now = State();
            EXPECT_EQ(Difference(now, states[states.size() - 1 - static_cast<size_t>(forward)]), "")
                << "redo to " << forward;
        }
        Canvas->SetZoom(1);
    }
}

TEST_F(CanvasUndoRingTest, UndoAndRedoKeepTheRenderingsOfObjectsTheyDoNotChange)
{
    for (const unsigned zoom : {1u, 3u})
    {
        SCOPED_TRACE(zoom);
        Canvas->LoadUndoHistory(nullptr, 0);
        Layout();
        AddObjectOfKind(KIND_CALENDAR);
        AddObjectOfKind(KIND_SHAPEIMAGE);
        Canvas->SetZoom(zoom);
        Canvas->RedrawPage(FALSE, TRUE, FALSE);
        CRendImage* calendar = Canvas->Elements[0];
        ASSERT_EQ(calendar->Kind, KIND_CALENDAR);
        ASSERT_NE(calendar->CacheBitmap, nullptr);
        const qint64 rendering = calendar->CacheBitmap->Image().cacheKey();

        Edit(1);
        for (const bool undo : {true, false, true})
        {
            undo ? Canvas->Undo() : Canvas->Redo();
            Canvas->RedrawPage(FALSE, TRUE, FALSE);
            ASSERT_EQ(Canvas->Elements[0], calendar);
            ASSERT_NE(calendar->CacheBitmap, nullptr);
            EXPECT_EQ(calendar->CacheBitmap->Image().cacheKey(), rendering) << (undo ? "undo" : "redo");
        }
        Canvas->SetZoom(1);
    }
}

TEST_F(CanvasUndoRingTest, APageShownAgainKeepsTheRenderingsOfObjectsLeftAlone)
{
    Canvas->LoadUndoHistory(nullptr, 0);
    Layout();
    AddObjectOfKind(KIND_CALENDAR);
    AddObjectOfKind(KIND_SHAPEIMAGE);
    Canvas->SetZoom(3);
    Canvas->RedrawPage(FALSE, TRUE, FALSE);
    CRendImage* calendar = Canvas->Elements[0];
    ASSERT_NE(calendar->CacheBitmap, nullptr);
    const qint64 rendering = calendar->CacheBitmap->Image().cacheKey();
    const PageState before = State();

    // As the main view switches pages: the page stored, the other one loaded, then laid out.
    const auto showPage = [this](int page)
    {
        Canvas->LoadUndoHistory(Album().PageHistories[static_cast<size_t>(page)].get(),
                                static_cast<int>(Album().PageFlags[page]));
        Canvas->LayoutPage(&Album(), page, FALSE);
        Canvas->RedrawPage(FALSE, TRUE, FALSE);
    };
    int index = 0;
    Album().SetPageHistory(0, Canvas->SaveUndoHistory(&index));
    Album().PageFlags[0] = static_cast<UINT>(index);
    showPage(1);
    showPage(0);
    ASSERT_EQ(Canvas->Elements[0], calendar);
    ASSERT_NE(calendar->CacheBitmap, nullptr);
    EXPECT_EQ(calendar->CacheBitmap->Image().cacheKey(), rendering);
    EXPECT_EQ(Difference(State(), before), "");
    ExpectRingKeepsOnlyThePagesPixels();

    // An object changed after its page was stored is not taken back: the stored state is.
    Canvas->Elements[1]->Frame.X += 30.0f;
    Canvas->Elements[1]->Dirty = TRUE;
    showPage(1);
    showPage(0);
    EXPECT_EQ(Difference(State(), before), "");
    Canvas->SetZoom(1);
}

// Undo and redo keep the live objects whose state they do not change, with their renderings; the zoom
// may have changed since those were made. For each kind: the page shown at zoom 1, then at zoom 4, another
// object moved, and undo back to zoom 1 shows what a fresh render of the page shows; so does the page
// rendered at zoom 4 and then drawn at zoom 1 with no object marked for a new render, as undo leaves the
// objects it keeps; every rendering of the page's objects and of the objects they hold is then at the zoom
// shown. The suite also runs under the machine's default font configuration and under the designer's (see
// CMakeLists.txt): a render at another zoom can change the record of text, so that undo copies the object
// anew instead of keeping it; the result must not depend on that.
TEST_F(CanvasUndoRingTest, AnObjectKeptByUndoIsRenderedForTheZoomUndoReturnsTo)
{
    const int kinds[] = {KIND_PICTURE,    KIND_ARTFONT, KIND_SHAPEIMAGE, KIND_SHAPEBLOCK,
                         KIND_BLOCKIMAGE, KIND_CARTOON, KIND_CALENDAR};
    const auto expectFreshRender = [this](const char* how)
    {
        SCOPED_TRACE(how);
        const PageState shown = State();
        const float z = Canvas->ZoomFactor();
        for (const auto& element : Canvas->Elements)
            ForEachNestedObject(*element,
                                [&](CRendImage& nested)
                                {
                                    if (nested.CacheBitmap)
                                    {
                                        EXPECT_EQ(nested.CacheKey.Scale, z)
                                            << "a rendering of kind " << nested.Kind << " kept at "
                                            << nested.CacheKey.Scale;
                                    }
                                });
        for (const auto& element : Canvas->Elements)
        {
            element->DropRenderings();
            element->Dirty = TRUE;
        }
        EXPECT_EQ(Difference(State(), shown), "");
    };
    for (const int kind : kinds)
    {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        Canvas->LoadUndoHistory(nullptr, 0);
        Layout();
        AddObjectOfKind(kind);
        CRendImage* object = Canvas->GetFocusElement();
        ASSERT_NE(object, nullptr);
        ASSERT_EQ(object->Kind, kind);
        // A comic with a shadow keeps its rendering between renders (without one it renders every time).
        if (kind == KIND_CARTOON)
            object->Styles[0]->ShadowType = 1;
        CRendImage* other =
            Place(std::make_unique<CShapeImage>(CShapeImage::SHAPE_FIRST_PRESET), RectF(330, 150, 40, 30));
        Canvas->RedrawPage(FALSE, TRUE, FALSE);
        ASSERT_EQ(Canvas->ZoomLevel, 1);

        Canvas->SetZoom(4);
        Canvas->RedrawPage(FALSE, TRUE, FALSE);
        Canvas->SaveUndoState(TRUE);
        other->Frame.X -= 25.0f;
        other->Dirty = TRUE;
        Canvas->RedrawPage(FALSE, TRUE, FALSE);
        Canvas->Undo();
        Canvas->Undo();
        ASSERT_EQ(Canvas->ZoomLevel, 1);
        expectFreshRender("undo back to zoom 1");

        Canvas->ZoomLevel = 4;
        for (const auto& element : Canvas->Elements)
            element->Dirty = TRUE;
        Canvas->RedrawPage(FALSE, TRUE, FALSE);
        Canvas->ZoomLevel = 1;
        expectFreshRender("drawn at zoom 4, then at zoom 1 unmarked");
        Canvas->SetZoom(1);
    }
}

TEST_F(CanvasUndoRingTest, EveryPagesPhotoIsDrawnOnScreenAndInOutputAfterThePagesWereShown)
{
    // Pages of one photo over the whole page, stored and shown again in turn at each zoom level, as the
    // main view switches pages: each page shows its photo, and its output page holds it.
    const int pages = Album().LastSlot() + 1;
    ASSERT_GE(pages, 4);
    const auto photoDrawnIn = [](const QImage& image)
    {
        const QRgb centre = image.pixel(image.width() / 2, image.height() / 2);
        return qAlpha(centre) == 255 && !(qRed(centre) > 250 && qGreen(centre) > 250 && qBlue(centre) > 250);
    };
    const auto show = [this](int page)
    {
        Document->CurrentPage = page;
        Canvas->LoadUndoHistory(Album().PageHistories[static_cast<size_t>(page)].get(),
                                static_cast<int>(Album().PageFlags[page]));
        Canvas->LayoutPage(&Album(), page, FALSE);
        Canvas->RedrawPage(FALSE, TRUE, FALSE);
    };
    const auto store = [this](int page)
    {
        int index = 0;
        Album().SetPageHistory(page, Canvas->SaveUndoHistory(&index));
        Album().PageFlags[page] = static_cast<UINT>(index);
    };
    Canvas->LoadUndoHistory(nullptr, 0);
    for (int page = 0; page < pages; ++page)
    {
        show(page);
        const RECT rect = Canvas->PageParams.PageRect;
        AddPhoto(RectF(0.0f, 0.0f, float(rect.right - rect.left), float(rect.bottom - rect.top)));
        Canvas->SaveUndoState(TRUE);
        store(page);
    }
    for (const unsigned zoom : {1u, 4u, 6u})
        for (int round = 0; round < 2; ++round)
            for (int page = 0; page < pages; ++page)
            {
                SCOPED_TRACE(testing::Message() << "zoom " << zoom << ", page " << page);
                show(page);
                Canvas->SetZoom(zoom);
                Canvas->RedrawPage(FALSE, TRUE, FALSE);
                ASSERT_NE(Canvas->PageBitmap, nullptr);
                EXPECT_TRUE(photoDrawnIn(Canvas->PageBitmap->Image()));
                const std::unique_ptr<Gdiplus::Bitmap> output =
                    Canvas->RenderPageBitmap(600, 300, FALSE, FALSE);
                ASSERT_NE(output, nullptr);
                EXPECT_TRUE(photoDrawnIn(output->Image()));
                store(page);
            }
    ExpectRingKeepsOnlyThePagesPixels();
}

TEST_F(CanvasUndoRingTest, AFullRingOfAYearPageHoldsEachUnchangedCalendarOnce)
{
    theEnvParam.UndoLevels = 100;
    Album().ResetPages();
    Canvas->LoadUndoHistory(nullptr, 0);
    Layout();
    for (int month = 0; month < 12; ++month)
    {
        const POINT at =
            Canvas->CanvasToClient(5.0f + 16.0f * float(month % 4), 5.0f + 30.0f * float(month / 4));
        Canvas->InsertCalendarAt(at.x, at.y);
    }
    AddObjectOfKind(KIND_SHAPEIMAGE);
    Canvas->RedrawPage(FALSE, TRUE, FALSE);

    // What one copy of the page's objects costs.
    double pageCopy = HeapInUse();
    {
        std::vector<std::unique_ptr<CRendImage>> copies;
        for (const auto& element : Canvas->Elements)
            copies.push_back(element->Clone());
        pageCopy = HeapInUse() - pageCopy;
    }
    const char* const heapUnreadable = HeapInUseUnreadable();
    if (!heapUnreadable)
    {
        ASSERT_GT(pageCopy, 0.0);
    }

    const double before = HeapInUse();
    for (int step = 0; step < 2 * theEnvParam.UndoLevels; ++step)
        Edit(2 * step + 1);
    LeavePageAndComeBack();
    for (int step = 0; step < 10; ++step)
        Canvas->Undo();
    ExpectRingKeepsOnlyThePagesPixels();

    std::vector<std::set<const CRendImage*>> versions(12);
    for (const auto& snapshot : Canvas->UndoRing)
        if (snapshot)
            for (int month = 0; month < 12; ++month)
                versions[static_cast<size_t>(month)].insert(snapshot->Elements[month]);
    for (const auto& copies : versions)
        EXPECT_EQ(copies.size(), 1u);
    if (heapUnreadable)
        GTEST_SKIP() << "the heap the ring holds is not measured: " << heapUnreadable;
    EXPECT_LT(HeapInUse() - before, 3.0 * pageCopy) << "one copy of the page takes " << pageCopy << " bytes";
}

// The record an object writes into a page record, as a file would hold it.
std::vector<BYTE> RecordOf(CRendImage& object)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.WriteObject(&object);
        ar.Close();
    }
    return file.Bytes();
}

// What the page writes of each of its objects, in paint order, once it is drawn as the user sees it.
std::vector<std::vector<BYTE>> PageRecords(CCanvasView& canvas)
{
    canvas.RedrawPage(FALSE, TRUE, FALSE);
    std::vector<std::vector<BYTE>> records;
    // Deleted objects are not part of what the page shows or stores, and a snapshot leaves them out.
    for (UINT z : canvas.ZOrder)
        if (CRendImage* object = canvas.Elements[static_cast<int>(z)]; object && !object->Deleted)
            records.push_back(RecordOf(*object));
    return records;
}

// A copy of one of the five plain preset outlines (rounded rectangle, parallelogram family, pentagon,
// hexagon, octagon) takes the default figure mode 10 and side 1: neither is consulted by those outlines.
// The page's outlines start with those values, so that every other byte of a copy can be compared.
void GiveOutlinesTheirCopyDefaults(CRendImage* object)
{
    if (!object)
        return;
    const auto normalise = [](CFontElement* element)
    {
        if (dynamic_cast<CRoundRectangle*>(element) || dynamic_cast<CParallelQuad*>(element) ||
            dynamic_cast<CPentagon*>(element) || dynamic_cast<CHexagon*>(element) ||
            dynamic_cast<COctagon*>(element))
        {
            element->FigureMode = 10;
            element->Side = 1;
        }
    };
    for (const auto& element : object->OutlineElements)
        normalise(element.get());
    if (auto* group = dynamic_cast<CBlockImage*>(object))
        for (const auto& member : group->Members)
            GiveOutlinesTheirCopyDefaults(member->Child.get());
    if (auto* block = dynamic_cast<CShapeBlock*>(object))
        for (const auto& element : block->Elements)
            GiveOutlinesTheirCopyDefaults(element->Child.get());
    if (auto* comic = dynamic_cast<CCartoonImage*>(object))
        for (const auto& part : comic->Parts)
        {
            normalise(part->Shape.get());
            GiveOutlinesTheirCopyDefaults(part->Text.get());
        }
}

// Where two pages' records differ, for the failure message; empty when they are the same.
std::string RecordDifference(const std::vector<std::vector<BYTE>>& now,
                             const std::vector<std::vector<BYTE>>& then)
{
    if (now.size() != then.size())
        return std::to_string(now.size()) + " records instead of " + std::to_string(then.size());
    std::ostringstream out;
    for (size_t i = 0; i < now.size(); ++i)
    {
        const auto& a = now[i];
        const auto& b = then[i];
        const auto mismatch = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
        if (mismatch.first == a.end() && mismatch.second == b.end())
            continue;
        const size_t at = static_cast<size_t>(mismatch.first - a.begin());
        out << "record " << i << " (" << a.size() << " bytes, was " << b.size() << ") differs from byte "
            << at << ":";
        for (size_t j = at; j < std::min(a.size(), at + 8); ++j)
            out << " " << int(a[j]);
        out << " instead of";

        for (size_t j = at; j < std::min(b.size(), at + 8); ++j)
            out << " " << int(b[j]);
        out << "; ";
    }
    return out.str();
}

// Undo and redo give back each object's record byte for byte, however often a step is undone and redone,
// at every zoom level and for objects turned or not; a copy of an object writes the record of the object.
TEST_F(CanvasUndoRingTest, UndoRedoAndCopiesKeepEveryObjectsRecordByteForByte)
{
    struct Case
    {
        int Kind;
        unsigned Zoom;
        double Angle;
    };
    const Case cases[] = {
        {KIND_PICTURE, 1, 0.0},     {KIND_PICTURE, 3, 30.0},    {KIND_ARTFONT, 1, 0.0},
        {KIND_ARTFONT, 3, 0.0},     {KIND_ARTFONT, 3, 30.0},    {KIND_ARTFONT, 2, 75.0},
        {KIND_SHAPEIMAGE, 1, 0.0},  {KIND_SHAPEIMAGE, 3, 30.0}, {KIND_SHAPEBLOCK, 1, 0.0},
        {KIND_SHAPEBLOCK, 3, 30.0}, {KIND_BLOCKIMAGE, 1, 0.0},  {KIND_BLOCKIMAGE, 3, 30.0},
        {KIND_CARTOON, 1, 0.0},     {KIND_CARTOON, 3, 30.0},    {KIND_CALENDAR, 1, 0.0},
        {KIND_CALENDAR, 3, 30.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.Kind << ", zoom " << c.Zoom << ", angle " << c.Angle);
        Canvas->LoadUndoHistory(nullptr, 0);
        Layout();
        AddObjectOfKind(c.Kind);
        CRendImage* focus = Canvas->GetFocusElement();
        ASSERT_NE(focus, nullptr);
        ASSERT_EQ(focus->Kind, c.Kind);
        focus->Angle = c.Angle;
        focus->Dirty = TRUE;
        for (const auto& element : Canvas->Elements)
            GiveOutlinesTheirCopyDefaults(element.get());
        Canvas->SetZoom(c.Zoom);
        // The page as a user sees it once the object is selected: its format loaded.
        Canvas->RedrawPage(FALSE, TRUE, TRUE);

        const auto before = PageRecords(*Canvas);
        for (UINT z : Canvas->ZOrder)
        {
            CRendImage& object = *Canvas->Elements[static_cast<int>(z)];
            EXPECT_EQ(RecordDifference({RecordOf(*object.Clone())}, {RecordOf(object)}), "")
                << "copy of kind " << object.Kind;
        }
        Edit(1);
        const auto after = PageRecords(*Canvas);
        ASSERT_NE(after, before);
        for (int round = 0; round < 3; ++round)
        {
            Canvas->Undo();
            EXPECT_EQ(RecordDifference(PageRecords(*Canvas), before), "") << "undo, round " << round;
            Canvas->Redo();
            EXPECT_EQ(RecordDifference(PageRecords(*Canvas), after), "") << "redo, round " << round;
        }
        Canvas->SetZoom(1);
    }
}
} // namespace
