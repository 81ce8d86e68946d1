/*
 * Runs the main window around the view: ribbon, status panes, zoom slider, application look and
 * print preview. The constructor picks the stored look and registers the commands; OnCreate then
 * applies the look, loads the ribbon layout and fills its controls, which are looked up by id and
 * skipped when absent. Print commands go on to the view, which calls back ShowPrintPreview with
 * the function that draws the page. Zoom runs both ways: the slider sets the canvas level, and the
 * view reports its own level through UpdateZoomPanes.
 */
#include "Calendar/shell/CMainFrame.h"

#include "Calendar/canvas/CCanvasView.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/shell/CMainFrameCalendarSetup.h"
#include "Calendar/shell/CommandIds.h"
#include "Calendar/shell/FrameSelection.h"
#include "Calendar/shell/ShapeGalleryIcons.h"
#include "Calendar/shell/dialogs/CArtfontstylesetDlg.h"
#include "platform/system/AppProfile.h"
#include "platform/ui/ApplicationLook.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonComboBox.h"
#include "platform/ui/RibbonElement.h"
#include "platform/ui/RibbonGallery.h"
#include "platform/ui/RibbonSlider.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>

using namespace Qt::StringLiterals;

namespace
{

const char* const LookSection = "Workspace";
const char* const LookEntry = "ApplicationLook";

constexpr int ShapeIconSize = 20;
constexpr int ShapeGalleryCount = 26; // 698 polyline, 699 spline, the presets 700 to 723
constexpr int CropGalleryCount = 24;  // the presets 700 to 723

// A look id of ours, 215 for any other value.
UINT LookOrDefault(UINT id)
{
    // Guards both the number read from the profile and the id a command brings.
    return ApplicationLook::IsLook(id) ? id : ID_VIEW_APPLOOK_OFF_2007_BLUE;
}

// For example, 210.9 and -0.5 give "210,0毫米".
QString Millimetres(float x, float y)
{
    // Truncated toward zero, as the integer conversion does.
    return u"%1,%2毫米"_s.arg(static_cast<int>(x)).arg(static_cast<int>(y));
}

} // namespace

CMainFrame::CMainFrame(FrameApplication& application, QWidget* parent)
    : RibbonFrame(parent), m_application(application)
{
    const UINT stored =
        m_application.Profile != nullptr
            ? m_application.Profile->GetProfileInt(LookSection, LookEntry, ID_VIEW_APPLOOK_OFF_2007_BLUE)
            : ID_VIEW_APPLOOK_OFF_2007_BLUE;
    // Only recorded here; OnCreate applies it.
    m_application.AppLook = LookOrDefault(stored);
    UpdateFrameTitle(CString());

    // One handler serves the whole id range and reads the chosen look from the event.
    OnCommandRange(ID_VIEW_APPLOOK_FIRST, ID_VIEW_APPLOOK_WINDOWS_7,
                   [this](const CommandEvent& event) { OnApplicationLook(event.Id); });
    OnCommand(ID_STATUS_ZOOMSLIDER, [this] { OnZoomSlider(); });
    OnCommand(ID_FILE_PRINT, [this] { OnFilePrint(); });
    OnCommand(IDC_FILE_PRINT_DIRECT, [this] { OnFilePrint(); });
    OnCommand(IDC_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
    OnCommand(IDC_TOGGLEPANEL, [this] { OnTogglePanel(); });
    // The window has one pane (the view), so moving to the next or previous pane stays where it is.
    OnCommand(ID_NEXT_PANE, [] {});
    OnCommand(ID_PREV_PANE, [] {});
    AddCalendarSetupCommand(*this);
    AddUpdateRules();
    AddAccelerators();
    AddCalendarCommands();
    AddObjectCommands();
    AddCanvasAttrCommand();
}

// A preview that was closed has deleted itself and left the pointer null, and the delete then does
// nothing.
CMainFrame::~CMainFrame()
{
    // The preview window goes before the printer it draws on.
    delete m_preview.data();
}

void CMainFrame::AddAccelerators()
{
    // Several key combinations may share one id: Ctrl+C and Ctrl+Insert both copy.
    const struct
    {
        QKeySequence Keys;
        UINT Id;
    } table[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_C), ID_EDIT_COPY},
        {QKeySequence(Qt::CTRL | Qt::Key_Insert), ID_EDIT_COPY},
        {QKeySequence(Qt::CTRL | Qt::Key_X), ID_EDIT_CUT},
        {QKeySequence(Qt::SHIFT | Qt::Key_Delete), ID_EDIT_CUT},
        {QKeySequence(Qt::CTRL | Qt::Key_V), ID_EDIT_PASTE},
        {QKeySequence(Qt::SHIFT | Qt::Key_Insert), ID_EDIT_PASTE},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), ID_EDIT_UNDO},
        {QKeySequence(Qt::ALT | Qt::Key_Backspace), ID_EDIT_UNDO},
        {QKeySequence(Qt::CTRL | Qt::Key_N), 57600},
        {QKeySequence(Qt::CTRL | Qt::Key_O), 57601},
        {QKeySequence(Qt::CTRL | Qt::Key_S), 57603},
        {QKeySequence(Qt::CTRL | Qt::Key_P), ID_FILE_PRINT},
        {QKeySequence(Qt::Key_F6), ID_NEXT_PANE},
        {QKeySequence(Qt::SHIFT | Qt::Key_F6), ID_PREV_PANE},
        {QKeySequence(Qt::Key_Delete), ID_EDIT_CLEAR},
        {QKeySequence(Qt::CTRL | Qt::Key_A), ID_EDIT_SELECT_ALL},
    };
    for (const auto& entry : table)
        AddAccelerator(entry.Keys, entry.Id);
}

// Returns 0 on success and -1 when the layout cannot be read; in that case the look is already
// applied but no control is filled.
int CMainFrame::OnCreate()
{
    // This also writes the look back to the profile, so an unknown stored number is replaced by
    // the default at start-up.
    OnApplicationLook(m_application.AppLook);
    QString error;
    if (!LoadLayout(u":/shell/MainFrameRibbon.xml"_s, &error))
    {
        qWarning("main frame: the ribbon layout cannot be read: %s", qUtf8Printable(error));
        return -1;
    }
    if (m_application.Profile != nullptr)
        GetRibbonBar()->AttachProfile(m_application.Profile);
    FillControls();
    return 0;
}

void CMainFrame::FillControls()
{
    if (auto* shapes = qobject_cast<RibbonGallery*>(FindByID(IDC_SHAPEINSERT)))
    {
        shapes->AddGroup(QString(), RenderShapeGalleryIcons(698, ShapeGalleryCount, ShapeIconSize));
        shapes->SetIconsInRow(4);
        shapes->SelectItem(-1);
    }
    if (auto* crop = qobject_cast<RibbonGallery*>(FindByID(IDC_PHOTOCLIP)))
    {
        crop->SetIconsInRow(6);
        // Starting at 700 leaves out the polyline and spline entries that the shape gallery has.
        crop->AddGroup(u"基本裁剪外形"_s, RenderShapeGalleryIcons(700, CropGalleryCount, ShapeIconSize));
        crop->SelectItem(-1);
    }
    if (auto* sizes = qobject_cast<RibbonComboBox*>(FindByID(ID_COMBO3)))
    {
        static const int sizeItems[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72, 96};
        sizes->RemoveAllItems();
        for (int size : sizeItems)
            sizes->AddItem(QString::number(size));
        sizes->SelectItem(u"20"_s);
    }
    if (auto* faces = qobject_cast<RibbonComboBox*>(FindByID(ID_COMBO2)))
    {
        // When the face is not in the list, its name is put into the edit field instead.
        if (!faces->SelectItem(u"宋体"_s))
            faces->SetEditText(u"宋体"_s);
    }
    // The text-path gallery (32808) has no element in this layout; its groups are not built.
    BuildColorGallery(IDC_CALENDAR_MAIN_COLOR, IDC_CALENDAR_MAIN_MORECOLOR);
    BuildColorGallery(IDC_WEEKEND_COLOR, IDC_WEEKEND_MORECOLOR);
    BuildColorGallery(IDC_HOLIDAY_COLOR, IDC_HOLIDAY_MORECOLOR);
    if (auto* years = qobject_cast<RibbonComboBox*>(FindByID(IDC_CALENDARYEAR)))
    {
        years->RemoveAllItems();
        for (int year = 1900; year <= 2100; ++year)
            years->AddItem(u"%1年"_s.arg(year));
        // The text must be built exactly as the items above, such as "2024年"; a year outside 1900
        // to 2100 has no item.
        years->SelectItem(u"%1年"_s.arg(theEnvParam.CalendarParams.Year));
    }
    // The months are only selected, not added, so their items must already be in the box.
    if (auto* months = qobject_cast<RibbonComboBox*>(FindByID(IDC_CALENDARMONTH)))
        months->SelectItem(u"%1月"_s.arg(theEnvParam.CalendarParams.Month));

    SetPaneText(ID_STATUS_CURSORPOS, u"光标："_s);
    SetPaneText(ID_STATUS_SHAPESIZE, u"尺寸："_s);
    UpdateCanvasSizePane();
    SetPaneText(ID_STATUS_PROMPT, QString());
    SetPaneText(ID_STATUS_ZOOM, u"100%"_s);
    if (auto* slider = qobject_cast<RibbonSlider*>(FindByID(ID_STATUS_ZOOMSLIDER)))
    {
        // Ten positions make one zoom level: 0 to 9 are level 1, and 50 is level 6. OnZoomSlider
        // and UpdateZoomPanes depend on this range.
        slider->SetRange(0, 50);
        slider->SetPos(0);
    }
}

void CMainFrame::SetPaneText(UINT id, const QString& text)
{
    if (RibbonElement* pane = FindByID(id))
    {
        pane->SetText(text);
        pane->Redraw();
    }
}

void CMainFrame::SetCursorPosText(float x, float y)
{
    SetPaneText(ID_STATUS_CURSORPOS, Millimetres(x, y));
}

// With show FALSE the sizes are ignored and the pane is emptied.
void CMainFrame::SetShapeSizeText(float w, float h, BOOL show)
{
    SetPaneText(ID_STATUS_SHAPESIZE, show ? Millimetres(w, h) : QString());
}

void CMainFrame::SetPromptText(const CString& prompt)
{
    SetPaneText(ID_STATUS_PROMPT, prompt.IsEmpty() ? QString() : u"提示："_s + ToQString(prompt));
}

// Reads the canvas values at the moment of the call, so it must be called again after they change.
// Fractions are cut: 210.5 by 297 at 300 shows "210,297毫米,300dpi".
void CMainFrame::UpdateCanvasSizePane()
{
    SetPaneText(ID_STATUS_CANVASSIZE, u"%1,%2毫米,%3dpi"_s.arg(static_cast<int>(theEnvParam.CanvasWidth))
                                          .arg(static_cast<int>(theEnvParam.CanvasHeight))
                                          .arg(static_cast<int>(theEnvParam.CanvasDpi)));
}

void CMainFrame::UpdateFrameTitle(const CString& documentTitle)
{
    const QString program = u"Velmo日历制作"_s;
    setWindowTitle(documentTitle.IsEmpty() ? program : ToQString(documentTitle) + u" - "_s + program);
}

// Reverses the slider's mapping: level 3 gives position 20, which OnZoomSlider turns back into 20
// / 10 + 1 = 3. At level 6 a factor of 2.5 gives position 25.
void CMainFrame::UpdateZoomPanes(int level)
{
    // Levels index the zoom factors; a level outside them changes nothing.
    if (level < 0 || level > 6)
        return;
    if (auto* slider = qobject_cast<RibbonSlider*>(FindByID(ID_STATUS_ZOOMSLIDER)))
    {
        // A custom factor at level 6 (a zoom rectangle) puts the slider at that factor; setting the
        // position does not run the slider's command, so the canvas keeps its level and factor.
        const int position =
            level == 6 ? static_cast<int>(theEnvParam.ZoomFactors[6] * 10.0f) : (level - 1) * 10;
        slider->SetPos(position);
        slider->Redraw();
    }
    // The percentage comes from the factor and not from the slider, so a factor of 1.5 shows 150%,
    // even in a layout without a slider.
    SetPaneText(ID_STATUS_ZOOM,
                QString::number(static_cast<int>(theEnvParam.ZoomFactors[level] * 100.0f)) + u'%');
}

void CMainFrame::OnZoomSlider()
{
    auto* slider = qobject_cast<RibbonSlider*>(FindByID(ID_STATUS_ZOOMSLIDER));
    if (slider == nullptr)
        return;
    // Integer division drops the position within a level, so 25 gives level 3. The range's end at
    // 50 keeps the level within 6.
    const int level = slider->GetPos() / 10 + 1;
    // Level 6 may still hold the custom factor of a zoom rectangle. It is set to 5.0 before the
    // pane text and the canvas use it, to match position 50.
    if (level == 6)
        theEnvParam.ZoomFactors[6] = 5.0f;
    SetPaneText(ID_STATUS_ZOOM,
                QString::number(static_cast<int>(theEnvParam.ZoomFactors[level] * 100.0f)) + u'%');
    // Without a current canvas only the percentage text changes.
    if (CCanvasView* canvas = FrameSelection::Current().Canvas)
        canvas->SetZoom(static_cast<unsigned>(level));
}

void CMainFrame::OnApplicationLook(UINT id)
{
    const WaitCursor wait;
    const UINT look = LookOrDefault(id);
    m_application.AppLook = look;
    ApplicationLook::Apply(look);
    update();
    // The first call comes from OnCreate before the layout is loaded, so the ribbon bar is tested
    // for null.
    if (GetRibbonBar() != nullptr)
        GetRibbonBar()->update();
    // Stores the look that was applied, which is the default when the id was unknown.
    if (m_application.Profile != nullptr)
        m_application.Profile->WriteProfileInt(LookSection, LookEntry, static_cast<int>(look));
}

void CMainFrame::OnTogglePanel()
{
    GetRibbonBar()->ToggleMinimize();
}

void CMainFrame::SendToView(UINT id)
{
    // The view hands this focus on to its canvas window, so keys act on the page again afterwards.
    if (centralWidget() != nullptr)
        centralWidget()->setFocus();
    // Invokes the view's own handler directly; without a view the command is dropped.
    if (const CommandTarget* view = Router().Target(CommandRouter::View))
        view->Invoke(CommandEvent{id, CommandCode::Command, CommandSource::Code});
}

void CMainFrame::OnFilePrint()
{
    // With the preview open, printing from the frame closes it and prints once, through the view.
    if (IsPrintPreviewShown())
        m_preview->close();
    // The view handles the same id with its own OnFilePrint. Addressing it directly keeps the
    // command from coming back to this handler.
    SendToView(ID_FILE_PRINT);
}

// An open preview is closed first; the view then answers with a call to ShowPrintPreview, which
// builds a new one.
void CMainFrame::OnFilePrintPreview()
{
    if (IsPrintPreviewShown())
        m_preview->close();
    SendToView(ID_FILE_PRINT_PREVIEW);
}

void CMainFrame::ShowPrintPreview(std::function<void(QPrinter*)> renderPage)
{
    if (m_preview != nullptr)
        m_preview->close();
    // The application's printer is only read. The preview works on a separate printer, so changes
    // made in its dialog do not reach the chosen settings.
    const QPrinter& chosen = m_application.Printer();
    // Created once and reused, because a dialog just closed may not be deleted yet and still
    // refers to it.
    if (!m_previewPrinter)
        m_previewPrinter = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    m_previewPrinter->setOutputFormat(chosen.outputFormat());
    // A native printer is identified by its name, any other format by its output file, so only the
    // matching one is copied.
    if (chosen.outputFormat() == QPrinter::NativeFormat)
        m_previewPrinter->setPrinterName(chosen.printerName());
    else
        m_previewPrinter->setOutputFileName(chosen.outputFileName());
    m_previewPrinter->setPageLayout(chosen.pageLayout());
    m_previewPrinter->setColorMode(chosen.colorMode());
    auto* preview = new QPrintPreviewDialog(m_previewPrinter.get(), this);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setWindowTitle(u"打印预览"_s);
    // The signal can come many times while the preview is open, so the function is kept in the
    // connection. The view's function captures the view, which must therefore outlive the dialog.
    connect(preview, &QPrintPreviewDialog::paintRequested, preview,
            [renderPage = std::move(renderPage)](QPrinter* printer)
            {
                if (renderPage)
                    renderPage(printer);
            });
    m_preview = preview;
    // Returns at once while the preview stays open, so nothing the render function uses may be
    // local to the caller.
    preview->open();
}

// Closing hides the dialog at once but deletes it later from the event loop, so a pointer that is
// still set does not prove that it is shown.
bool CMainFrame::IsPrintPreviewShown() const
{
    return m_preview != nullptr && m_preview->isVisible();
}
