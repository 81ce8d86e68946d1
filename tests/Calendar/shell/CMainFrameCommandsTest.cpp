// The ribbon's commands on page objects, text, editing, viewing and files, clicked on the real ribbon of
// the designer's window over its real canvas: what reaches the canvas window and the main view, what the
// canvas's objects and tool become, and the current style with its change flags.

#include "Calendar/canvas/CCanvasWidget.h"
#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/CCartoonImage.h"
#include "Calendar/pageobjects/CShapeImage.h"
#include "Calendar/pageobjects/PageObjectKinds.h"
#include "Calendar/settings/CFontstyle.h"
#include "Calendar/shell/CGlimmarkDoc.h"
#include "Calendar/shell/CGlimmarkView.h"
#include "Calendar/shell/CMainFrame.h"
#include "Calendar/shell/CommandIds.h"
#include "platform/graphics/Bitmap.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/RibbonApplicationMenu.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonButton.h"
#include "platform/ui/RibbonCheckBox.h"
#include "platform/ui/RibbonComboBox.h"
#include "platform/ui/RibbonGallery.h"
#include "platform/ui/RibbonSlider.h"
#include "platform/ui/WindowMessage.h"
#include "tests/Calendar/shell/AlbumFileSupport.h"
#include "tests/Calendar/shell/AppTestSupport.h"
#include "tests/Calendar/shell/ScriptedFileDialogs.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;

namespace
{

struct Message
{
    UINT Id = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    bool operator==(const Message&) const = default;
};

// Records the window messages of one kind that reach a window; with swallow set the window never sees
// them.
class MessageRecorder : public QObject
{
public:
    MessageRecorder(QObject* window, UINT message, bool swallow)
        : m_window(window), m_message(message), m_swallow(swallow)
    {
        m_window->installEventFilter(this);
    }
    ~MessageRecorder() override { m_window->removeEventFilter(this); }

    std::vector<Message> Received;
    // The command ids of recorded WM_COMMAND messages.
    std::vector<UINT> Commands() const
    {
        std::vector<UINT> ids;
        for (const Message& m : Received)
            ids.push_back(static_cast<UINT>(m.WParam));
        return ids;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && WindowMessageEvent::MessageOf(event) == m_message)
        {
            auto* message = static_cast<WindowMessageEvent*>(event);
            Received.push_back({message->Message, message->WParam, message->LParam});
            return m_swallow;
        }
        return false;
    }

private:
    QObject* m_window;
    UINT m_message;
    bool m_swallow;
};

class FileDialogsCancelled : public FileDialogHandler
{
public:
    FileDialogsCancelled() : m_previous(SetFileDialogHandler(this)) {}
    ~FileDialogsCancelled() override { SetFileDialogHandler(m_previous); }
    BOOL Run(FileDialogRequest&) override { return FALSE; }

private:
    FileDialogHandler* m_previous;
};

class RibbonCommandTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartDesigner());
        QApplication::setActiveWindow(m_frame);
        theEnvParam.SetStyleChangeFlags(0);
        theEnvParam.StyleChanged = 0;
    }

    template <class T = RibbonElement> T* Find(UINT id) { return qobject_cast<T*>(m_frame->FindByID(id)); }

    // Puts an object on top of the page (the canvas owns it).
    template <class T> T* Add(std::unique_ptr<T> object, RectF frame)
    {
        object->Frame = frame;
        if (object->Styles.IsEmpty())
            object->Styles.Add(std::make_unique<CFontstyle>());
        T* raw = object.get();
        m_canvas->ZOrder.Add(static_cast<UINT>(m_canvas->Elements.Add(std::move(object))));
        return raw;
    }
    CShapeImage* AddShape(RectF frame) { return Add(std::make_unique<CShapeImage>(700), frame); }
    CArtfont* AddWordArt(RectF frame, const char* text = "abc")
    {
        auto art = std::make_unique<CArtfont>();
        art->Text = text;
        return Add(std::move(art), frame);
    }
    int IndexOf(const CRendImage* object) const
    {
        for (int i = 0; i < m_canvas->Elements.GetSize(); ++i)
            if (m_canvas->Elements[i] == object)
                return i;
        return -1;
    }
    // Selects the objects, the first one the focus object.
    void Select(std::initializer_list<const CRendImage*> objects)
    {
        m_canvas->Selection.RemoveAll();
        for (const CRendImage* object : objects)
            m_canvas->Selection.Add(static_cast<UINT>(IndexOf(object)));
        m_canvas->FocusIndex = objects.size() > 0 ? IndexOf(*objects.begin()) : -1;
    }
    void ClearPage()
    {
        m_canvas->Elements.RemoveAll();
        m_canvas->ZOrder.RemoveAll();
        m_canvas->Selection.RemoveAll();
        m_canvas->FocusIndex = -1;
    }

    // The update pass the frame runs when idle, so that the widgets show what the rules say now.
    void Refresh() { m_frame->UpdateCommandUI(); }

    // Shows the tab that holds the widget.
    void ShowTabOf(QWidget* widget)
    {
        RibbonBar* bar = m_frame->GetRibbonBar();
        for (int tab = 0; tab < bar->GetCategoryCount(); ++tab)
        {
            bar->SetActiveCategory(tab);
            if (widget->isVisible())
                return;
        }
    }

    // The element of a menu that holds the item.
    RibbonElement* OwnerOf(RibbonElement* item)
    {
        for (RibbonElement* element : m_frame->GetRibbonBar()->AllElements())
            if (element->GetSubItems().contains(item))
                return element;
        return nullptr;
    }

    // Clicks the command on the ribbon as a user would: a button, a check box, the main part of a split
    // button, an item of a button's menu, or an item of the application button's popup.
    void Click(UINT id)
    {
        Refresh();
        RibbonBar* bar = m_frame->GetRibbonBar();
        RibbonElement* element = nullptr;
        for (RibbonElement* candidate : bar->FindAllByID(id))
            if (candidate->Source() != CommandSource::QuickAccess)
            {
                element = candidate;
                break;
            }
        ASSERT_NE(element, nullptr) << id;
        if (QAction* action = element->Action(); action != nullptr && element->Widget() == nullptr)
        {
            auto* owner = qobject_cast<RibbonButton*>(OwnerOf(element));
            ASSERT_NE(owner, nullptr) << id;
            ShowTabOf(owner->Button());
            QMenu* menu = owner->Button()->menu();
            ASSERT_NE(menu, nullptr);
            QTimer::singleShot(0, menu,
                               [menu, action]
                               {
                                   QTest::mouseClick(menu, Qt::LeftButton, {},
                                                     menu->actionGeometry(action).center());
                                   menu->close();
                               });
            QToolButton* button = owner->Button();
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 4, button->height() / 2));
            return;
        }
        if (bar->ApplicationMenu()->AllElements().contains(element))
        {
            QTest::mouseClick(bar->ApplicationButton(), Qt::LeftButton);
            ASSERT_TRUE(bar->ApplicationMenu()->isVisible());
            Refresh();
            QTest::mouseClick(static_cast<QToolButton*>(element->Widget()), Qt::LeftButton, {}, QPoint(8, 8));
            return;
        }
        ShowTabOf(element->Widget());
        if (auto* check = qobject_cast<RibbonCheckBox*>(element))
            QTest::mouseClick(check->CheckBox(), Qt::LeftButton, {},
                              QPoint(6, check->CheckBox()->height() / 2));
        else if (auto* gallery = qobject_cast<RibbonGallery*>(element))
            QTest::mouseClick(gallery->Button(), Qt::LeftButton, {},
                              QPoint(4, gallery->Button()->height() / 2));
        else if (auto* button = qobject_cast<RibbonButton*>(element))
            QTest::mouseClick(button->Button(), Qt::LeftButton, {},
                              QPoint(4, button->Button()->height() / 2));
        else
            FAIL() << "no way to click " << id;
    }

    // Opens a gallery by its arrow and clicks one of its items.
    void PickGalleryItem(UINT id, int index)
    {
        Refresh();
        auto* gallery = Find<RibbonGallery>(id);
        ASSERT_NE(gallery, nullptr);
        ShowTabOf(gallery->Button());
        QTimer::singleShot(0, gallery->Menu(),
                           [gallery, index] {
                               QTest::mouseClick(gallery->Palette(), Qt::LeftButton, {},
                                                 gallery->ItemRect(index).center());
                           });
        QToolButton* button = gallery->Button();
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 4, button->height() / 2));
    }

    // Picks an item of a combo's list with the keyboard.
    void PickComboItem(UINT id, int index)
    {
        Refresh();
        auto* element = Find<RibbonComboBox>(id);
        ASSERT_NE(element, nullptr);
        QComboBox* combo = element->ComboBox();
        ShowTabOf(combo);
        combo->showPopup();
        QAbstractItemView* list = combo->view();
        ASSERT_TRUE(list->isVisible());
        list->setCurrentIndex(list->model()->index(index, 0));
        QTest::keyClick(list, Qt::Key_Return);
    }

    // Types text into a combo's edit part and confirms it with Enter.
    void TypeIntoCombo(UINT id, const QString& text)
    {
        Refresh();
        auto* element = Find<RibbonComboBox>(id);
        ASSERT_NE(element, nullptr);
        QComboBox* combo = element->ComboBox();
        ShowTabOf(combo);
        combo->lineEdit()->clear();
        // Key events carry Latin-1 text only; other characters arrive as an input method would put them.
        if (text.toLatin1() == text.toUtf8())
            QTest::keyClicks(combo->lineEdit(), text);
        else
            combo->lineEdit()->insert(text);
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    }

    QString ZoomPane() { return Find(ID_STATUS_ZOOM)->GetText(); }
    int SliderPosition() { return Find<RibbonSlider>(ID_STATUS_ZOOMSLIDER)->GetPos(); }

    SavedStyle m_style;
};

} // namespace

// Editing, view and arrange commands reach the canvas window as its own commands.
TEST_F(RibbonCommandTest, ForwardedCommandsReachTheCanvasWindow)
{
    AddShape(RectF(10, 10, 40, 20));
    CArtfont* art = AddWordArt(RectF(60, 10, 40, 20));
    AddShape(RectF(110, 10, 40, 20));
    Select({art});
    auto* data = new QMimeData;
    data->setData(m_app->AlbumImageFormat, QByteArray("x"));
    QGuiApplication::clipboard()->setMimeData(data);

    const struct
    {
        UINT Ribbon;
        UINT Canvas;
    } table[] = {
        {ID_EDIT_CUT, IDC_CANVAS_CUT},           {ID_EDIT_COPY, IDC_CANVAS_COPY},
        {ID_EDIT_PASTE, IDC_CANVAS_PASTE},       {ID_EDIT_SELECT_ALL, IDC_CANVAS_SELECTALL},
        {ID_EDIT_CLEAR, IDC_CANVAS_DELETE},      {IDC_FULLSCREEN, IDC_CANVAS_FULLSCREEN},
        {IDC_RULER, IDC_CANVAS_RULER},           {IDC_GRID, IDC_CANVAS_GRID},
        {IDC_PAILIE, IDC_CANVAS_BRINGTOFRONT},   {IDC_MOVETOP, IDC_CANVAS_BRINGTOFRONT},
        {IDC_MOVEBOTTOM, IDC_CANVAS_SENDTOBACK}, {IDC_MOVEUP, IDC_CANVAS_BRINGFORWARD},
        {IDC_MOVEDOWN, IDC_CANVAS_SENDBACKWARD},
    };
    MessageRecorder canvasWindow(m_view->CanvasWindow(), WM_COMMAND, true);
    for (const auto& row : table)
    {
        canvasWindow.Received.clear();
        Click(row.Ribbon);
        EXPECT_EQ(canvasWindow.Commands(), std::vector<UINT>{row.Canvas}) << row.Ribbon;
    }
    QGuiApplication::clipboard()->clear();
}

// The clipboard, morph and save-as-picture commands reach the canvas's own operations from the ribbon.
TEST_F(RibbonCommandTest, ClipboardMorphAndSaveSelectionWorkFromTheRibbon)
{
    CShapeImage* shape = AddShape(RectF(10, 10, 40, 20));
    Select({shape});
    Click(ID_EDIT_COPY);
    Click(ID_EDIT_PASTE);
    int live = 0;
    for (int i = 0; i < m_canvas->Elements.GetSize(); ++i)
        live += m_canvas->Elements[i]->Deleted ? 0 : 1;
    EXPECT_EQ(live, 2);
    Click(ID_EDIT_CUT);
    EXPECT_TRUE(m_canvas->Elements[m_canvas->Elements.GetSize() - 1]->Deleted);

    CArtfont* art = AddWordArt(RectF(60, 60, 80, 30));
    Select({art});
    m_canvas->MorphFlag = 0;
    Click(IDC_FONTMORPH);
    EXPECT_EQ(m_canvas->MorphFlag, 1);
    Click(IDC_FONTMORPH);
    EXPECT_EQ(m_canvas->MorphFlag, 0);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(u"selection.png"_s);
    ScriptedFileDialogs dialogs;
    dialogs.Answers.push_back(FromQString(path));
    Click(IDD_SAVE_SELECTED);
    ASSERT_EQ(dialogs.Requests.size(), 1u);
    const QImage saved(path);
    EXPECT_FALSE(saved.isNull());
    QGuiApplication::clipboard()->clear();
}

// The selection saved as a picture is drawn as the export draws the page: the hint that an empty comic
// bubble shows on the screen is in neither file, and the objects come out in their own colours. Saved
// alone (a copy of the focus object) and together with another object (a group of copies).
TEST_F(RibbonCommandTest, TheSelectionSavedAsAPictureShowsWhatTheExportShows)
{
    constexpr QRgb Red = 0xFFFF0000;
    constexpr QRgb Yellow = 0xFFFFFF80;
    const auto near = [](QRgb a, QRgb b, int tolerance)
    {
        return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
               std::abs(qBlue(a) - qBlue(b)) <= tolerance;
    };
    // The pixels of the image in the page rectangle, for a page point at origin and pixels per page unit.
    const auto pixelsIn = [](const QImage& image, const RectF& area, PointF origin, float scale)
    {
        std::vector<QRgb> pixels;
        for (int y = int(std::ceil((area.Y - origin.Y) * scale));
             y < int((area.GetBottom() - origin.Y) * scale); ++y)
            for (int x = int(std::ceil((area.X - origin.X) * scale));
                 x < int((area.GetRight() - origin.X) * scale); ++x)
                pixels.push_back(image.valid(x, y) ? image.pixel(x, y) : 0u);
        return pixels;
    };

    ClearPage();
    CShapeImage* square = AddShape(RectF(20, 20, 50, 40));
    square->Styles[0]->FillType = 1;
    square->Styles[0]->FillColor = 0x0000FF; // a COLORREF: red in the low byte
    square->Styles[0]->FillTransparency = 0;
    square->Styles[0]->LineStyle = 5;
    // A rectangle turned into a comic, as its context menu does: one bubble, with no text yet.
    CShapeImage* rectangle = AddShape(RectF(100, 20, 120, 60));
    rectangle->CropRect = RectF(0, 0, 120, 60);
    Select({rectangle});
    SendWindowMessage(m_view->CanvasWindow(), WM_COMMAND, IDC_CANVAS_TOCARTOON);
    CRendImage* comic = m_canvas->GetFocusElement();
    ASSERT_NE(comic, nullptr);
    ASSERT_EQ(comic->Kind, KIND_CARTOON);
    comic->Styles[0]->FillColor = 0x80FFFF;
    comic->Dirty = TRUE;
    // The middle of the bubble's text box (the upper 60 units of the comic), clear of its outline.
    const RectF middle(115, 30, 90, 40);

    // The screen shows the hint there: its grey raises the blue of the yellow fill.
    m_canvas->RedrawPage(FALSE, TRUE, FALSE);
    const float z = m_canvas->ZoomFactor();
    const std::vector<QRgb> shown = pixelsIn(m_canvas->PageBitmap->Image(), middle, PointF(0, 0), z);
    ASSERT_GT(
        std::count_if(shown.begin(), shown.end(), [&](QRgb p) { return qBlue(p) > qBlue(Yellow) + 16; }), 20);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ScriptedFileDialogs dialogs;
    const float pageWidth = float(m_canvas->PageParams.PageRect.Width());
    const CAlbumData& album = *m_app->Document()->Album;
    const float s = album.DpiX * m_canvas->PageParams.PageSizeX / 25.4f / pageWidth;
    const struct
    {
        const char* What;
        std::vector<const CRendImage*> Selected;
    } rows[] = {{"the comic alone", {comic}}, {"the comic and the square", {comic, square}}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.What);
        m_canvas->Selection.RemoveAll();
        for (const CRendImage* object : row.Selected)
            m_canvas->Selection.Add(static_cast<UINT>(IndexOf(object)));
        m_canvas->FocusIndex = IndexOf(comic);
        m_canvas->RedrawPage(FALSE, TRUE, FALSE);
        // The picture begins at the top left of what the selected objects draw.
        PointF origin(comic->RenderRect.X, comic->RenderRect.Y);
        for (const CRendImage* object : row.Selected)
            origin =
                PointF(std::min(origin.X, object->RenderRect.X), std::min(origin.Y, object->RenderRect.Y));

        const QString path = folder.filePath(u"selection.png"_s);
        QFile::remove(path);
        dialogs.Answers.push_back(FromQString(path));
        Click(IDD_SAVE_SELECTED);
        const QImage saved(path);
        ASSERT_FALSE(saved.isNull());
        const std::vector<QRgb> inside = pixelsIn(saved, middle, origin, s);
        ASSERT_FALSE(inside.empty());
        EXPECT_EQ(std::count_if(inside.begin(), inside.end(), [&](QRgb p) { return !near(p, Yellow, 2); }), 0)
            << "the bubble is filled and empty";
        if (row.Selected.size() > 1)
        {
            EXPECT_TRUE(near(saved.pixel(int((45 - origin.X) * s), int((40 - origin.Y) * s)), Red, 2));
        }
        // The page on the screen still shows the hint.
        m_canvas->RedrawPage(FALSE, TRUE, FALSE);
        const std::vector<QRgb> again = pixelsIn(m_canvas->PageBitmap->Image(), middle, PointF(0, 0), z);
        EXPECT_EQ(again, shown);
    }

    // The export of the page shows the same.
    const QString exported = folder.filePath(u"page.png"_s);
    dialogs.Answers.push_back(FromQString(exported));
    Click(IDD_SAVEAS_PNG);
    const QImage page(exported);
    ASSERT_FALSE(page.isNull());
    const float k = float(page.width()) / pageWidth;
    const std::vector<QRgb> inside = pixelsIn(page, middle, PointF(0, 0), k);
    ASSERT_FALSE(inside.empty());
    EXPECT_EQ(std::count_if(inside.begin(), inside.end(), [&](QRgb p) { return !near(p, Yellow, 2); }), 0);
    EXPECT_TRUE(near(page.pixel(int(45 * k), int(40 * k)), Red, 2));
}

// What the forwarded commands do once the canvas has them: the order, delete, grid and rulers.
TEST_F(RibbonCommandTest, ForwardedCommandsActOnThePage)
{
    CShapeImage* a = AddShape(RectF(10, 10, 40, 20));
    CShapeImage* b = AddShape(RectF(60, 10, 40, 20));
    CShapeImage* c = AddShape(RectF(110, 10, 40, 20));
    Select({a});
    Click(IDC_MOVETOP);
    EXPECT_EQ(m_canvas->ZOrder.GetSize(), 3);
    EXPECT_EQ(static_cast<int>(m_canvas->ZOrder[2]), IndexOf(a));
    Select({c});
    Click(IDC_MOVEBOTTOM);
    EXPECT_EQ(static_cast<int>(m_canvas->ZOrder[0]), IndexOf(c));
    Select({b});
    Click(ID_EDIT_CLEAR);
    EXPECT_TRUE(b->Deleted);

    const int grid = theEnvParam.ShowGrid;
    Click(IDC_GRID);
    EXPECT_EQ(theEnvParam.ShowGrid, grid ? 0 : 1);
    const int rulers = theEnvParam.ShowRulers;
    Click(IDC_RULER);
    EXPECT_EQ(theEnvParam.ShowRulers, rulers ? 0 : 1);
    Refresh();
    EXPECT_EQ(Find(IDC_RULER)->GetCheck(), rulers ? 0 : 1);
}

// Alignment, size, rotation and flips run on the canvas's selection.
TEST_F(RibbonCommandTest, CanvasOperationsChangeTheSelectedObjects)
{
    const struct
    {
        UINT Id;
        bool (*Holds)(const RectF& a, const RectF& b, const RectF& c);
    } table[] = {
        {IDD_ALIGNLEFT,
         [](const RectF& a, const RectF& b, const RectF& c) { return a.X == b.X && b.X == c.X; }},
        {IDD_ALIGNRIGHT, [](const RectF& a, const RectF& b, const RectF& c)
         { return a.GetRight() == b.GetRight() && b.GetRight() == c.GetRight(); }},
        {IDD_ALIGNTOP,
         [](const RectF& a, const RectF& b, const RectF& c) { return a.Y == b.Y && b.Y == c.Y; }},
        {IDD_ALIGNBOTTOM, [](const RectF& a, const RectF& b, const RectF& c)
         { return a.GetBottom() == b.GetBottom() && b.GetBottom() == c.GetBottom(); }},
        {IDD_ALIGNMID,
         [](const RectF& a, const RectF& b, const RectF& c)
         {
             return std::abs((a.X + a.Width / 2) - (b.X + b.Width / 2)) < 0.01f &&
                    std::abs((b.X + b.Width / 2) - (c.X + c.Width / 2)) < 0.01f;
         }},
        {IDD_ALIGNCENTER,
         [](const RectF& a, const RectF& b, const RectF& c)
         {
             return std::abs((a.Y + a.Height / 2) - (b.Y + b.Height / 2)) < 0.01f &&
                    std::abs((b.Y + b.Height / 2) - (c.Y + c.Height / 2)) < 0.01f;
         }},
        {IDD_SAMEWIDTH, [](const RectF& a, const RectF& b, const RectF& c)
         { return a.Width == b.Width && b.Width == c.Width && a.Height != b.Height; }},
        {IDD_SAMEHEIGHT, [](const RectF& a, const RectF& b, const RectF& c)
         { return a.Height == b.Height && b.Height == c.Height && a.Width != b.Width; }},
        {IDD_SAMESIZE,
         [](const RectF& a, const RectF& b, const RectF& c) {
             return a.Width == b.Width && b.Width == c.Width && a.Height == b.Height && b.Height == c.Height;
         }},
        // Even spacing: the gaps between neighbours are equal.
        {IDD_ALIGNCROSS, [](const RectF& a, const RectF& b, const RectF& c)
         { return std::abs((b.X - a.GetRight()) - (c.X - b.GetRight())) < 0.01f; }},
        {IDD_ALIGNDOWN, [](const RectF& a, const RectF& b, const RectF& c)
         { return std::abs((b.Y - a.GetBottom()) - (c.Y - b.GetBottom())) < 0.01f; }},
    };
    for (const auto& row : table)
    {
        ClearPage();
        CShapeImage* a = AddShape(RectF(10, 10, 40, 20));
        CShapeImage* b = AddShape(RectF(70, 45, 30, 35));
        CShapeImage* c = AddShape(RectF(150, 100, 50, 25));
        Select({a, b, c});
        Click(row.Id);
        EXPECT_TRUE(row.Holds(a->Frame, b->Frame, c->Frame)) << row.Id;
    }

    const struct
    {
        UINT Id;
        double Angle;
    } rotations[] = {
        {IDC_ROTATE, 90.0}, {IDC_ROTATE90, 90.0}, {IDC_REVROTATE90, 270.0}, {IDC_ROTATE180, 180.0}};
    for (const auto& row : rotations)
    {
        ClearPage();
        CShapeImage* shape = AddShape(RectF(10, 10, 40, 20));
        Select({shape});
        Click(row.Id);
        EXPECT_DOUBLE_EQ(shape->Angle, row.Angle) << row.Id;
    }

    ClearPage();
    CShapeImage* shape = AddShape(RectF(10, 10, 40, 20));
    Select({shape});
    Click(IDC_HORZFLIP);
    EXPECT_EQ(shape->Frame.Width, -40.0f);
    EXPECT_EQ(shape->Frame.Height, 20.0f);
    Click(IDC_VERTFLIP);
    EXPECT_EQ(shape->Frame.Height, -20.0f);
}

// Text and the zoom rectangle arm their tools; the shape gallery arms the shape tool with the picked
// shape, the rectangle when the button itself is clicked, and shows no pick afterwards.
TEST_F(RibbonCommandTest, ToolCommandsAndTheShapeGallery)
{
    Click(IDC_FONTINSERT);
    EXPECT_EQ(m_canvas->ToolMode, TOOL_TEXT);
    Click(IDC_VIEWDT);
    EXPECT_EQ(m_canvas->ToolMode, TOOL_ZOOMRECT);

    auto* gallery = Find<RibbonGallery>(IDC_SHAPEINSERT);
    ASSERT_NE(gallery, nullptr);
    theEnvParam.CurrentShapeId = -1;
    m_canvas->ToolMode = TOOL_SELECT;
    Click(IDC_SHAPEINSERT);
    EXPECT_EQ(m_canvas->ToolMode, TOOL_SHAPE);
    EXPECT_EQ(theEnvParam.CurrentShapeId, 700);

    const struct
    {
        int Item;
        int Shape;
    } picks[] = {{0, 698}, {1, 699}, {2, 700}, {25, 723}};
    for (const auto& row : picks)
    {
        m_canvas->ToolMode = TOOL_SELECT;
        PickGalleryItem(IDC_SHAPEINSERT, row.Item);
        EXPECT_EQ(m_canvas->ToolMode, TOOL_SHAPE);
        EXPECT_EQ(theEnvParam.CurrentShapeId, row.Shape) << row.Item;
        EXPECT_EQ(gallery->GetSelectedItem(), -1);
    }
}

// Bold, italic, direction and equal height write the current style and its flags, end glyph-outline
// editing and post the style message to the main view, which applies it to the word art.
TEST_F(RibbonCommandTest, StyleCommandsWriteTheCurrentStyleAndPostToTheView)
{
    CArtfont* art = AddWordArt(RectF(20, 20, 120, 40), "WWW");
    Select({art});
    CFontstyle& style = *theEnvParam.CurrentStyle;
    MessageRecorder view(m_view, WM_CURRENTSTYLECHANGED, false);

    const struct
    {
        LONG Before, After;
    } weights[] = {{600, 400}, {599, 700}, {400, 700}, {700, 400}};
    for (const auto& row : weights)
    {
        style.LogFont.lfWeight = row.Before;
        theEnvParam.BoldChanged = 0;
        theEnvParam.StyleChanged = 0;
        m_canvas->MorphFlag = 1;
        view.Received.clear();
        Click(IDC_FONTBOLD);
        EXPECT_EQ(style.LogFont.lfWeight, row.After) << row.Before;
        EXPECT_EQ(m_canvas->MorphFlag, 0);
        // The flags stay raised until the view has applied them.
        EXPECT_EQ(theEnvParam.BoldChanged, 1);
        EXPECT_EQ(theEnvParam.StyleChanged, 1);
        ASSERT_TRUE(WaitFor([&] { return !view.Received.empty(); }));
        EXPECT_EQ(view.Received, (std::vector<Message>{{WM_CURRENTSTYLECHANGED, 0, 0}}));
    }
    // The view has given the word art the weight of the last click.
    EXPECT_EQ(art->Styles[0]->LogFont.lfWeight, 400);

    style.LogFont.lfItalic = 0;
    Click(IDC_FONTITALIC);
    EXPECT_EQ(style.LogFont.lfItalic, 1);
    EXPECT_EQ(theEnvParam.ItalicChanged, 1);
    Click(IDC_FONTITALIC);
    EXPECT_EQ(style.LogFont.lfItalic, 0);

    const struct
    {
        int Before, After;
    } directions[] = {{1, 2}, {2, 1}, {0, 1}};
    for (const auto& row : directions)
    {
        theEnvParam.CurrentTextDirection = row.Before;
        Click(IDC_FONTFORMAT);
        EXPECT_EQ(theEnvParam.CurrentTextDirection, row.After);
        EXPECT_EQ(theEnvParam.DirectionChanged, 1);
    }

    style.SameHeight = 0;
    Click(IDC_SAMEHEIGHT);
    EXPECT_EQ(style.SameHeight, 1);
    EXPECT_EQ(theEnvParam.SameHeightChanged, 1);
    Click(IDC_SAMEHEIGHT);
    EXPECT_EQ(style.SameHeight, 0);
}

// Bold shows on the page: the word art's strokes cover more of the canvas's page bitmap.
TEST_F(RibbonCommandTest, BoldShowsOnThePage)
{
    CArtfont* art = AddWordArt(RectF(20, 20, 200, 60), "III");
    art->Styles.RemoveAll();
    for (int i = 0; i < 3; ++i)
    {
        auto style = std::make_unique<CFontstyle>();
        style->LogFont.lfHeight = 40;
        style->SetFaceName("宋体");
        style->FillColor = RGB(0, 0, 0);
        art->Styles.Add(std::move(style));
    }
    art->NaturalWidth = 200.0f;
    art->NaturalHeight = 60.0f;
    art->Dirty = TRUE;
    Select({art});
    const auto inkedPixels = [&]
    {
        m_canvas->RedrawPage(FALSE, TRUE, FALSE);
        const QImage page = m_canvas->PageBitmap->Image();
        int count = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 128 && qAlpha(page.pixel(x, y)) > 128)
                    ++count;
        return count;
    };
    const int plain = inkedPixels();
    ASSERT_GT(plain, 0);
    // Selecting the word art has loaded its format as the current one.
    art->CopyFormat();
    MessageRecorder view(m_view, WM_CURRENTSTYLECHANGED, false);
    Click(IDC_FONTBOLD);
    ASSERT_TRUE(WaitFor([&] { return !view.Received.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_GT(inkedPixels(), plain * 11 / 10);
}

// The size combo takes its text as a number (0 when it is none); the font combo changes the face only for
// a picked item, cut to 31 bytes without splitting a character.
TEST_F(RibbonCommandTest, FontAndSizeCombos)
{
    CArtfont* art = AddWordArt(RectF(20, 20, 120, 40));
    Select({art});
    CFontstyle& style = *theEnvParam.CurrentStyle;

    const struct
    {
        QString Typed;
        LONG Height;
    } sizes[] = {{u"abc"_s, 0}, {u"15"_s, 15}, {u"13pt"_s, 13}, {u"  7"_s, 7}};
    for (const auto& row : sizes)
    {
        theEnvParam.SizeChanged = 0;
        style.LogFont.lfHeight = 99;
        TypeIntoCombo(ID_COMBO3, row.Typed);
        EXPECT_EQ(style.LogFont.lfHeight, row.Height) << row.Typed.toStdString();
        EXPECT_EQ(theEnvParam.SizeChanged, 1);
        EXPECT_EQ(theEnvParam.StyleChanged, 1);
    }
    auto* sizesCombo = Find<RibbonComboBox>(ID_COMBO3);
    PickComboItem(ID_COMBO3, sizesCombo->FindItem(u"36"_s));
    EXPECT_EQ(style.LogFont.lfHeight, 36);

    auto* faces = Find<RibbonComboBox>(ID_COMBO2);
    ASSERT_NE(faces, nullptr);
    // The view has applied the last size, and the ribbon has followed the selection.
    QCoreApplication::processEvents();
    style.SetFaceName("Arial");
    theEnvParam.SetStyleChangeFlags(0);
    theEnvParam.StyleChanged = 0;
    m_app->Document()->SetModifiedFlag(FALSE);
    const int undoIndex = m_canvas->UndoIndex;
    MessageRecorder view(m_view, WM_CURRENTSTYLECHANGED, false);
    TypeIntoCombo(ID_COMBO2, u"宋体X"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(CString(style.LogFont.lfFaceName), CString("Arial"));
    EXPECT_EQ(theEnvParam.FaceChanged, 0);
    EXPECT_EQ(theEnvParam.StyleChanged, 0);
    EXPECT_TRUE(view.Received.empty());
    EXPECT_EQ(m_canvas->UndoIndex, undoIndex);
    EXPECT_FALSE(m_app->Document()->IsModified());

    // "A" and fifteen double-byte characters fill 31 bytes; a sixteenth would not fit whole.
    const QString fits = u"A一二三四五六七八九十甲乙丙丁戊"_s;
    const int longItem = faces->AddItem(fits + u"己"_s);
    PickComboItem(ID_COMBO2, longItem);
    EXPECT_EQ(CString(style.LogFont.lfFaceName), FromQString(fits));
    EXPECT_EQ(std::strlen(style.LogFont.lfFaceName), 31u);
    EXPECT_EQ(theEnvParam.FaceChanged, 1);
    const int songti = faces->FindItem(u"宋体"_s);
    ASSERT_GE(songti, 0);
    PickComboItem(ID_COMBO2, songti);
    EXPECT_EQ(CString(style.LogFont.lfFaceName), CString("宋体"));
}

// Horizontal alignment keeps the first line's vertical part; with the caret it sets the caret line's
// entry, filling lines in between with the last entry; without one, one entry for every line.
TEST_F(RibbonCommandTest, HorizontalAlignmentByCaretLine)
{
    CArtfont* art = AddWordArt(RectF(20, 20, 120, 40), "a\r\nb\r\nc\r\nd");
    Select({art});
    const struct
    {
        std::vector<UINT> Before;
        bool Caret;
        int Line;
        UINT Command;
        std::vector<UINT> After;
    } table[] = {
        {{4}, true, 3, IDC_FONTALIGNRIGHT, {4, 4, 4, 5}},
        {{}, true, 2, IDC_FONTALIGNMID, {1, 1, 1}},
        {{6, 7, 8}, true, 1, IDC_FONTALIGNLEFT, {6, 6, 8}},
        {{7, 1}, false, 0, IDC_FONTALIGNLEFT, {6}},
        // A caret line the text does not have (a damaged page) counts as no caret.
        {{4}, true, 1000000000, IDC_FONTALIGNRIGHT, {5}},
        {{}, false, 0, IDC_FONTALIGNRIGHT, {2}},
    };
    for (const auto& row : table)
    {
        theEnvParam.CurrentLineAligns.RemoveAll();
        for (UINT code : row.Before)
            theEnvParam.CurrentLineAligns.Add(code);
        m_canvas->TextEditState = row.Caret ? 1 : 0;
        m_canvas->EditElement = row.Caret ? IndexOf(art) : -1;
        m_canvas->Caret.Found = row.Caret ? 1 : 0;
        m_canvas->Caret.Line = row.Line;
        theEnvParam.AlignChanged = 0;
        Click(row.Command);
        std::vector<UINT> after;
        for (UINT code : theEnvParam.CurrentLineAligns)
            after.push_back(code);
        EXPECT_EQ(after, row.After) << row.Command << " caret " << row.Caret << " line " << row.Line;
        EXPECT_EQ(theEnvParam.AlignChanged, 1);
        // The view applies the alignment; the caret record's line stays where it was.
        m_canvas->TextEditState = 0;
        QCoreApplication::processEvents();
    }
}

// Enlarging and reducing step through the zoom factors and show the new level in the panes.
TEST_F(RibbonCommandTest, ZoomStepsFollowTheFactors)
{
    const struct
    {
        int Level;
        float Custom;
        UINT Command;
        int After;
        float CustomAfter;
        const char* Pane;
    } table[] = {
        {6, 2.0f, IDC_ZOOMOUT, 3, 2.0f, "250%"}, {6, 2.0f, IDC_ZOOMIN, 2, 2.0f, "150%"},
        {5, 3.0f, IDC_ZOOMOUT, 6, 5.0f, "500%"}, {1, 5.0f, IDC_ZOOMOUT, 2, 5.0f, "150%"},
        {3, 5.0f, IDC_ZOOMIN, 2, 5.0f, "150%"},  {6, 1.2f, IDC_ZOOMIN, 1, 1.2f, "100%"},
    };
    for (const auto& row : table)
    {
        m_canvas->SetZoom(1);
        theEnvParam.ZoomFactors[6] = row.Custom;
        m_canvas->SetZoom(static_cast<unsigned>(row.Level));
        ASSERT_EQ(m_canvas->ZoomLevel, row.Level);
        Click(row.Command);
        EXPECT_EQ(m_canvas->ZoomLevel, row.After) << row.Level << " " << row.Command;
        EXPECT_FLOAT_EQ(theEnvParam.ZoomFactors[6], row.CustomAfter);
        EXPECT_EQ(ZoomPane(), QString::fromLatin1(row.Pane));
    }
    Click(IDC_VIEWALL);
    EXPECT_EQ(m_canvas->ZoomLevel, 1);
    EXPECT_EQ(SliderPosition(), 0);
    EXPECT_EQ(ZoomPane(), u"100%"_s);
}

// Undo and redo across a zoom change lay the page out at the restored level, end any tool and show the
// level in the panes.
TEST_F(RibbonCommandTest, UndoAndRedoAcrossAZoomChangeLayTheCanvasOutAgain)
{
    CShapeImage* shape = AddShape(RectF(10, 10, 40, 20));
    Select({shape});
    m_canvas->RedrawPage(TRUE, TRUE, TRUE);
    const QRect atLevelOne = m_view->CanvasWindow()->geometry();
    m_canvas->SetZoom(3); // the zoom change is an undo step of its own
    const QRect atLevelThree = m_view->CanvasWindow()->geometry();
    ASSERT_NE(atLevelOne, atLevelThree);
    theEnvParam.CanUndo = 1;
    theEnvParam.CanRedo = 1;

    m_canvas->ToolMode = TOOL_TEXT;
    Click(ID_EDIT_UNDO);
    EXPECT_EQ(m_canvas->ZoomLevel, 1);
    EXPECT_EQ(m_view->CanvasWindow()->geometry(), atLevelOne);
    EXPECT_EQ(m_canvas->ToolMode, TOOL_SELECT);
    EXPECT_EQ(ZoomPane(), u"100%"_s);
    EXPECT_EQ(SliderPosition(), 0);

    theEnvParam.CanRedo = 1;
    m_canvas->ToolMode = TOOL_SHAPE;
    Click(ID_EDIT_REDO);
    EXPECT_EQ(m_canvas->ZoomLevel, 3);
    EXPECT_EQ(m_view->CanvasWindow()->geometry(), atLevelThree);
    EXPECT_EQ(m_canvas->ToolMode, TOOL_SELECT);
    EXPECT_EQ(ZoomPane(), u"250%"_s);
    EXPECT_EQ(SliderPosition(), 20);
}

// Grouping by the number and kinds of selected objects: several are grouped with the command's fill mode,
// one is handed to the canvas's own combine command, breaking takes one group.
TEST_F(RibbonCommandTest, GroupCommandsBySelection)
{
    MessageRecorder canvasWindow(m_view->CanvasWindow(), WM_COMMAND, true);
    const struct
    {
        UINT Command;
        int Selected;
        int GroupKind;  // the new focus object's kind; 0: no group made
        UINT Forwarded; // 0: nothing sent to the canvas window
    } table[] = {
        {IDC_EDIT_ZUHE, 2, KIND_SHAPEBLOCK, 0},
        {IDC_EDIT_ZUHE, 1, 0, 0},
        {IDD_FILLMODEALTERNATE, 2, KIND_SHAPEBLOCK, 0},
        {IDD_FILLMODEOUTLINE, 2, KIND_SHAPEBLOCK, 0},
        {IDD_FILLMODECOMBINE, 2, KIND_BLOCKIMAGE, 0},
        // One shape alone: these two are disabled by their update rule, so nothing reaches the canvas.
        {IDD_FILLMODEALTERNATE, 1, 0, 0},
        {IDD_FILLMODEOUTLINE, 1, 0, 0},
    };
    for (const auto& row : table)
    {
        ClearPage();
        canvasWindow.Received.clear();
        CShapeImage* a = AddShape(RectF(10, 10, 40, 20));
        CShapeImage* b = AddShape(RectF(70, 40, 40, 20));
        if (row.Selected == 2)
            Select({a, b});
        else
            Select({a});
        const int before = m_canvas->Elements.GetSize();
        Click(row.Command);
        if (row.GroupKind != 0)
        {
            EXPECT_EQ(m_canvas->Elements.GetSize(), before + 1) << row.Command;
            EXPECT_EQ(m_canvas->GetFocusElementType(), row.GroupKind) << row.Command;
        }
        else
            EXPECT_EQ(m_canvas->Elements.GetSize(), before) << row.Command;
        if (row.Forwarded != 0)
            EXPECT_EQ(canvasWindow.Commands(), std::vector<UINT>{row.Forwarded}) << row.Command;
        else
            EXPECT_TRUE(canvasWindow.Received.empty()) << row.Command;
    }

    // One compound shape: combining as a picture is the canvas's command; breaking frees its members.
    ClearPage();
    canvasWindow.Received.clear();
    Select({AddShape(RectF(10, 10, 40, 20)), AddShape(RectF(70, 40, 40, 20))});
    m_canvas->GroupSelection(0);
    ASSERT_EQ(m_canvas->GetFocusElementType(), KIND_SHAPEBLOCK);
    ASSERT_EQ(m_canvas->Selection.GetSize(), 1);
    Click(IDD_FILLMODECOMBINE);
    EXPECT_EQ(canvasWindow.Commands(), std::vector<UINT>{IDC_CANVAS_FILLMODECOMBINE});
    const int before = m_canvas->Elements.GetSize();
    Click(IDD_FILLMODEBREAK);
    EXPECT_EQ(m_canvas->Elements.GetSize(), before + 2);
    EXPECT_NE(m_canvas->GetFocusElementType(), KIND_SHAPEBLOCK);

    // Two selected: the break does nothing even when the focus object is a group.
    ClearPage();
    CShapeImage* loose = AddShape(RectF(150, 10, 40, 20));
    Select({AddShape(RectF(10, 10, 40, 20)), AddShape(RectF(70, 40, 40, 20))});
    m_canvas->GroupSelection(0);
    const int groupIndex = m_canvas->FocusIndex;
    m_canvas->Selection.Add(static_cast<UINT>(IndexOf(loose)));
    const int count = m_canvas->Elements.GetSize();
    m_frame->ExecuteCommand(IDD_FILLMODEBREAK, CommandSource::Code);
    EXPECT_EQ(m_canvas->Elements.GetSize(), count);
    EXPECT_FALSE(m_canvas->Elements[groupIndex]->Deleted);
}

// The text-path gallery's items: the paths 500 and 537, the free-path tool, then 498 + the item; its
// command by id picks nothing and only ends glyph-outline editing.
TEST_F(RibbonCommandTest, TextPathGalleryItems)
{
    CArtfont* art = AddWordArt(RectF(20, 20, 120, 40));
    Select({art});
    MessageRecorder view(m_view, WM_CURRENTSTYLECHANGED, true);
    const struct
    {
        int Item;
        int ShapeId; // CurrentShapeId afterwards
        Message Posted;
    } table[] = {
        {0, 500, {WM_CURRENTSTYLECHANGED, 500, 0}},          {1, 537, {WM_CURRENTSTYLECHANGED, 537, 0}},
        {2, 42, {WM_CURRENTSTYLECHANGED, 0, TOOL_FREEPATH}}, {3, 501, {WM_CURRENTSTYLECHANGED, 501, 0}},
        {10, 508, {WM_CURRENTSTYLECHANGED, 508, 0}},
    };
    for (const auto& row : table)
    {
        theEnvParam.CurrentShapeId = 42;
        m_canvas->MorphFlag = 1;
        view.Received.clear();
        m_frame->OnArtShape(row.Item);
        EXPECT_EQ(m_canvas->MorphFlag, 0);
        EXPECT_EQ(theEnvParam.CurrentShapeId, row.ShapeId) << row.Item;
        ASSERT_TRUE(WaitFor([&] { return !view.Received.empty(); }));
        EXPECT_EQ(view.Received, std::vector<Message>{row.Posted}) << row.Item;
    }

    theEnvParam.CurrentFitToFrame = 1;
    theEnvParam.CurrentShapeId = 42;
    m_canvas->MorphFlag = 1;
    view.Received.clear();
    EXPECT_TRUE(m_frame->ExecuteCommand(IDC_ARTSHAPE, CommandSource::Code));
    EXPECT_EQ(m_canvas->MorphFlag, 0);
    EXPECT_EQ(theEnvParam.CurrentShapeId, 42);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.Received.empty());
}

// New, Open, Save and Save As reach the main view as its document commands.
TEST_F(RibbonCommandTest, FileCommandsReachTheMainView)
{
    MessageRecorder view(m_view, WM_COMMAND, true);
    const struct
    {
        UINT Ribbon;
        UINT View;
    } table[] = {
        {IDD_FILE_NEW, IDC_DOC_NEW},
        {IDD_FILE_OPEN, IDC_DOC_OPEN},
        {IDD_FILE_SAVE, IDC_DOC_SAVE},
        {IDD_FILE_SAVE_AS, IDC_DOC_SAVEAS},
    };
    for (const auto& row : table)
    {
        view.Received.clear();
        Click(row.Ribbon);
        EXPECT_EQ(view.Commands(), std::vector<UINT>{row.View}) << row.Ribbon;
    }
}

// A New cancelled at its prompt leaves the canvas and the zoom panes at the canvas's level; a New carried
// out shows the new page at level 1.
TEST_F(RibbonCommandTest, NewKeepsTheZoomPanesWithTheCanvas)
{
    FileDialogsCancelled dialogs;
    m_canvas->SetZoom(3);
    m_frame->UpdateZoomPanes(3);
    m_app->Document()->SetModifiedFlag(TRUE);
    m_boxes.Answer({IDCANCEL});
    Click(IDD_FILE_NEW);
    ASSERT_EQ(m_boxes.Texts().size(), 1u);
    EXPECT_EQ(m_canvas->ZoomLevel, 3);
    EXPECT_EQ(ZoomPane(), u"250%"_s);
    EXPECT_EQ(SliderPosition(), 20);

    m_boxes.Answer({IDNO});
    Click(IDD_FILE_NEW);
    ASSERT_TRUE(WaitFor([&] { return m_app->Document()->LoadOrigin() == -1; }));
    EXPECT_EQ(m_canvas->ZoomLevel, 1);
    EXPECT_EQ(ZoomPane(), u"100%"_s);
    EXPECT_EQ(SliderPosition(), 0);
}

// The Delete key deletes the selected objects through the ribbon's command, except while text is typed
// in place: then it stays with the canvas.
TEST_F(RibbonCommandTest, DeleteKeyDeletesObjectsButNotTextBeingTyped)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame));
    CCanvasWidget* canvasWindow = m_view->CanvasWindow();
    canvasWindow->setFocus();
    CArtfont* art = AddWordArt(RectF(20, 20, 120, 40));
    Select({art});
    m_canvas->TextEditState = 1;
    m_canvas->EditElement = IndexOf(art);
    Refresh();
    QTest::keyClick(canvasWindow, Qt::Key_Delete);
    EXPECT_FALSE(art->Deleted);

    m_canvas->TextEditState = 0;
    m_canvas->EditElement = -1;
    Refresh();
    QTest::keyClick(canvasWindow, Qt::Key_Delete);
    EXPECT_TRUE(art->Deleted);
}

namespace
{

// The page size a PDF file gives its first page, in points.
QSizeF PdfMediaBox(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QSizeF();
    static const QRegularExpression box(u"/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)\\s*\\]"_s);
    const QRegularExpressionMatch match = box.match(QString::fromLatin1(file.readAll()));
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QSizeF();
}

bool IsA5Landscape(const QPageLayout& layout)
{
    return layout.pageSize().id() == QPageSize::A5 && layout.orientation() == QPageLayout::Landscape;
}

} // namespace

// "打印设置(&U)" runs the page set-up dialog on the application's printer; the paper and orientation chosen
// there are those of the printer dialog and the printed page of the print and quick-print commands, and
// those of the preview.
TEST_F(RibbonCommandTest, PrinterSetupChoosesThePaperOfPrintsAndThePreview)
{
    ScriptedFileDialogs dialogs;
    Refresh();
    ASSERT_TRUE(Find(ID_FILE_PRINT_SETUP)->IsEnabled());
    dialogs.PageSetupDialog = [](QPrinter& printer)
    {
        printer.setPageSize(QPageSize(QPageSize::A5));
        printer.setPageOrientation(QPageLayout::Landscape);
        return TRUE;
    };
    Click(ID_FILE_PRINT_SETUP);
    EXPECT_EQ(dialogs.PageSetupDialogs, 1);

    const QString pdf = m_dir.filePath(u"setup.pdf"_s);
    std::vector<bool> shownA5Landscape;
    dialogs.PrinterDialog = [&](QPrinter& printer)
    {
        shownA5Landscape.push_back(IsA5Landscape(printer.pageLayout()));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // A draft resolution keeps the page bitmap small; the paper is what counts here.
        printer.setResolution(150);
        return TRUE;
    };
    for (UINT command : {ID_FILE_PRINT, IDC_FILE_PRINT_DIRECT})
    {
        QFile::remove(pdf);
        Click(command);
        ASSERT_TRUE(QFileInfo::exists(pdf)) << command;
        // A5 across: 210 by 148 millimetres.
        const QSizeF page = PdfMediaBox(pdf);
        EXPECT_NEAR(page.width(), 595.3, 1.0) << command;
        EXPECT_NEAR(page.height(), 419.5, 1.0) << command;
    }
    EXPECT_EQ(shownA5Landscape, (std::vector<bool>{true, true}));

    Click(IDC_FILE_PRINT_PREVIEW);
    ASSERT_TRUE(m_frame->IsPrintPreviewShown());
    const QPrinter* previewed = m_frame->PrintPreview()->printer();
    EXPECT_TRUE(IsA5Landscape(previewed->pageLayout()));
    // The preview draws at screen resolution, never a page bitmap of the printer's.
    EXPECT_LE(previewed->resolution(), 150);
    m_frame->PrintPreview()->close();
}

// F6 and Shift+F6 go to the next and previous pane; the window has one pane, so they change nothing and
// say nothing.
TEST_F(RibbonCommandTest, PaneKeysDoNothingInTheOnePaneWindow)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame));
    CCanvasWidget* canvasWindow = m_view->CanvasWindow();
    canvasWindow->setFocus();
    CShapeImage* shape = AddShape(RectF(10, 10, 40, 20));
    Select({shape});
    const int undoIndex = m_canvas->UndoIndex;
    for (UINT id : {ID_NEXT_PANE, ID_PREV_PANE})
        EXPECT_TRUE(m_frame->Router().HasHandler(id)) << id;
    QTest::keyClick(canvasWindow, Qt::Key_F6);
    QTest::keyClick(canvasWindow, Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_TRUE(m_boxes.Texts().empty());
    EXPECT_TRUE(canvasWindow->hasFocus());
    EXPECT_EQ(m_canvas->FocusIndex, IndexOf(shape));
    EXPECT_EQ(m_canvas->UndoIndex, undoIndex);
    EXPECT_FALSE(m_app->Document()->IsModified());
}

// The window's title names the document: a new one is "我的日历"; an opened, saved-as or partly read file
// gives its name.
TEST_F(RibbonCommandTest, WindowTitleNamesTheDocument)
{
    ScriptedFileDialogs dialogs;
    const auto titled = [](const QString& document) { return document + u" - Velmo日历制作"_s; };
    EXPECT_EQ(m_frame->windowTitle(), titled(u"我的日历"_s));

    dialogs.Answers = {FromQString(MakeCalFile(u"album.cal"_s))};
    Click(IDD_FILE_OPEN);
    EXPECT_EQ(m_frame->windowTitle(), titled(u"album"_s));

    // A shape on the page, so that the file saved below has an object record to cut.
    AddShape(RectF(10, 10, 40, 20));
    const QString summer = m_dir.filePath(u"夏天.cal"_s);
    dialogs.Answers = {FromQString(summer)};
    Click(IDD_FILE_SAVE_AS);
    EXPECT_EQ(m_frame->windowTitle(), titled(u"夏天"_s));
    Click(IDD_FILE_SAVE);
    EXPECT_EQ(m_frame->windowTitle(), titled(u"夏天"_s));

    Click(IDD_FILE_NEW);
    EXPECT_EQ(m_frame->windowTitle(), titled(u"我的日历"_s));

    // The saved file cut inside its shape's record fails to open: the title stays. A file read to its end
    // whose record was flagged opens partly, unbound to its file, under its own name.
    QFile saved(summer);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    saved.close();
    const QString cut = m_dir.filePath(u"cut.cal"_s);
    WriteBytes(cut, Bytes(bytes.begin(), bytes.end() - 8));
    EXPECT_FALSE(m_app->OpenDocumentFile(FromQString(cut)));
    EXPECT_EQ(m_frame->windowTitle(), titled(u"我的日历"_s));

    const QString flagged = m_dir.filePath(u"flagged.cal"_s);
    int number = 0;
    ASSERT_EQ(SaveCalFile(FromQString(flagged), *FlaggedRecordDocument(), number, nullptr), TRUE);
    const QString partial = m_dir.filePath(u"partial.cal"_s);
    WriteBytes(partial, WithFlaggedRecord(ReadBytes(flagged)));
    ASSERT_TRUE(m_app->OpenDocumentFile(FromQString(partial)));
    EXPECT_GE(m_app->Document()->GetPathName().Find("无标题"), 0);
    EXPECT_EQ(m_frame->windowTitle(), titled(u"partial"_s));
}

// A ribbon button used and left draws at rest again: the shape gallery after a pick, a menu button after
// an item of its menu, the insert buttons after their click, each once the mouse has gone to the page.
TEST_F(RibbonCommandTest, UsedButtonsDrawAtRestOnceTheMouseHasLeft)
{
    CCanvasWidget* page = m_view->CanvasWindow();
    const QPoint onThePage = page->mapToGlobal(page->rect().center());
    const struct
    {
        UINT Id;
        bool Gallery;
        // An item of the button's menu is picked; otherwise the button is clicked.
        UINT MenuItem;
    } table[] = {
        {IDC_SHAPEINSERT, true, 0},
        {IDC_PAILIE, false, IDC_MOVETOP},
        {IDC_CALENDARINSERT, false, 0},
        {IDC_FONTINSERT, false, 0},
    };
    for (const auto& row : table)
    {
        RibbonElement* element = Find(row.Id);
        QToolButton* button = row.Gallery ? qobject_cast<RibbonGallery*>(element)->Button()
                                          : qobject_cast<RibbonButton*>(element)->Button();
        ShowTabOf(button);
        // Where the hover frame shows: the edges and the face near a corner.
        const QList<QPoint> probes = {QPoint(1, button->height() / 2), QPoint(button->width() / 2, 1),
                                      QPoint(button->width() / 2, button->height() - 2), QPoint(3, 3)};
        const auto probe = [&]
        {
            const QImage image = button->grab().toImage();
            QList<QRgb> colours;
            for (const QPoint& point : probes)
                colours.append(image.pixel(point * image.devicePixelRatio()));
            return colours;
        };
        QCursor::setPos(onThePage);
        QCoreApplication::processEvents();
        const QList<QRgb> atRest = probe();
        QCursor::setPos(button->mapToGlobal(QPoint(button->width() / 2, button->height() / 2)));
        ASSERT_TRUE(WaitFor([&] { return probe() != atRest; }))
            << row.Id << ": the probes see the hover frame";

        if (row.Gallery || row.MenuItem != 0)
        {
            // The pointer goes into the open menu and picks the item. Under X the menu's grab hides that
            // crossing from the button, which stays marked as under the mouse: so here too.
            QMenu* menu = button->menu();
            QWidget* target = menu;
            QPoint item;
            if (row.Gallery)
            {
                auto* gallery = qobject_cast<RibbonGallery*>(element);
                target = gallery->Palette();
                item = gallery->ItemRect(2).center();
            }
            QTimer::singleShot(0, menu,
                               [&, menu, target]
                               {
                                   if (!row.Gallery)
                                       item = menu->actionGeometry(Find(row.MenuItem)->Action()).center();
                                   QCursor::setPos(target->mapToGlobal(item));
                                   QCoreApplication::processEvents();
                                   button->setAttribute(Qt::WA_UnderMouse, true);
                                   QTest::mouseClick(target, Qt::LeftButton, {}, item);
                                   menu->close();
                               });
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 4, button->height() / 2));
        }
        else
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() / 2, button->height() / 2));
        QCursor::setPos(onThePage);
        QTest::mouseClick(page, Qt::LeftButton, {}, page->rect().center());
        QCoreApplication::processEvents();
        EXPECT_EQ(probe(), atRest) << row.Id;
        m_canvas->ToolMode = TOOL_SELECT;
    }
}
