#pragma once
// CMainFrame: the designer's main window: the ribbon built from the designer's layout, the status bar
// through which the canvas reports cursor position, shape size and prompts, the zoom panes, the
// application look, and the update rules that enable, check and mark the ribbon's commands. The
// ribbon's controls follow the selected page object when the main view reports a selection change
// (UpdateRibbonFromSelection).
//
// The frame reaches the page through theEnvParam.CurrentView and its canvas; with no view or canvas
// nothing is selected. The frame handles the looks, the zoom slider, the minimise toggle and printing,
// and the ribbon's commands on page objects, text, editing, viewing and files (CMainFrameCommands.cpp):
// it forwards them to the canvas window, runs canvas operations, arms canvas tools, writes the current
// style for the main view to apply, or sends the main view its document commands.

#include "Calendar/canvas/CanvasHosts.h"
#include "Calendar/canvas/CanvasMessages.h"
#include "Calendar/shell/FrameApplication.h"
#include "platform/core/CString.h"
#include "platform/ui/RibbonFrame.h"

#include <QPointer>
#include <QPrintPreviewDialog>

#include <functional>
#include <memory>

class CArtfontstylesetDlg;
class CGlimmarkView;

class CMainFrame : public RibbonFrame, public CanvasStatusPanes
{
    Q_OBJECT

public:
    // Reads the look from the profile ("ApplicationLook", 215 when missing or no look of ours).
    explicit CMainFrame(FrameApplication& application, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Builds the ribbon and the status bar and fills their controls; 0, or -1 when the layout cannot be
    // read.
    int OnCreate();

    // Status panes, in millimetres, values truncated toward zero; the canvas reaches them as the main
    // window's panes.
    void SetCursorPosText(float x, float y) override;
    void SetShapeSizeText(float w, float h, BOOL show) override;
    void SetPromptText(const CString& prompt) override;
    void UpdateCanvasSizePane();
    // The window title names the document: "<document title> - Velmo日历制作", or the program's name alone
    // for an empty title.
    void UpdateFrameTitle(const CString& documentTitle);
    // Zoom level 0 to 6: the slider and the percentage pane follow theEnvParam.ZoomFactors[level]; the
    // slider moves without running its command. Other levels change nothing.
    void UpdateZoomPanes(int level);

    // Font, size, bold, italic, equal height, alignments, year and month from the current style and the
    // canvas's selection.
    void UpdateRibbonFromSelection();
    // (Re)fills a calendar colour gallery: theme, standard and, when there are any, recent colours.
    void BuildColorGallery(UINT galleryId, UINT moreColorsId);

    // The style dialogs of the ribbon: the format dialog on the text object's characters (mode 10), on
    // the current style for shapes (mode 11) and on a text's background (mode 4); the spacing dialog.
    void OnFontStyle();
    void OnShapeStyle();
    void OnFontBackground();
    void OnFontGap();

    // Window messages the frame passes on (both return 0): a style change is posted on to the main
    // view; a palette's close notice is sent to the open format dialog, the main view and the open
    // calendar parameter dialog, in that order.
    LRESULT OnCurrentStyleChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnColorMenuClosed(WPARAM wParam, LPARAM lParam);

    // The format dialog, made by its first command; it has a window only while it runs.
    std::unique_ptr<CArtfontstylesetDlg> FormatDialog;

    // Command handlers of the frame.
    void OnApplicationLook(UINT id);
    void OnZoomSlider();
    void OnFilePrint();
    void OnFilePrintPreview();
    void OnTogglePanel();
    // "画布属性(&T)": a new, empty page of the size and resolution chosen in the canvas attribute dialog,
    // after the modified document is saved or given up.
    void OnCanvasAttr();

    // The print preview window: the main view opens it for the frame's preview command with the
    // function that draws the page onto a printer; its own print button prints. It shows the page on the
    // printer, paper and orientation of the application's printer.
    void ShowPrintPreview(std::function<void(QPrinter*)> renderPage);
    bool IsPrintPreviewShown() const;
    QPrintPreviewDialog* PrintPreview() const { return m_preview; }

    FrameApplication& Application() const { return m_application; }

    // The text-path gallery's pick (command 32808; the layout has no such gallery, so the command itself
    // picks nothing): items 0 and 1 give the paths 500 and 537, item 2 arms the free-path tool on word art,
    // an item k above 2 the path 498 + k; -1 only ends glyph-outline editing.
    void OnArtShape(int pickedItem);

protected:
    bool event(QEvent* event) override;

private:
    // The ribbon's commands on page objects, text, editing, viewing and files (CMainFrameCommands.cpp).
    void AddObjectCommands();
    // The main view (theEnvParam.CurrentView) as the designer's view; null without one.
    static CGlimmarkView* MainView();
    // Every canvas command of the frame is a WM_COMMAND sent to the main view's canvas window; nothing
    // without one.
    static void SendToCanvas(UINT id);
    // Ends glyph-outline editing of word art, as every style command does first.
    static void EndMorph();
    // Has the main view apply the flagged fields of the current style once the running command has
    // returned (WM_CURRENTSTYLECHANGED posted to it); nothing without the view.
    static void PostStyleChanged(WPARAM wParam = 0, LPARAM lParam = 0);
    // A style command: ends glyph-outline editing, writes its fields and flags, and has the view apply
    // them.
    template <class Write> static void RunStyleCommand(Write write);
    // A WM_COMMAND sent to the main view after making it active.
    void SendCommandToView(UINT id);
    void OnShapeInsert();
    void OnFontAlign(int horizontal);
    void OnFontFace();
    void OnFontSize();
    void OnZoomStep(bool enlarge);
    void OnUndoRedo(bool redo);
    // More than one selected: the selection grouped with the fill mode; exactly one: singleCommand (if
    // any) to the canvas.
    void OnGroupCommand(int fillMode, UINT singleCommand);

    void AddUpdateRules();
    // The calendar, colour, crop and vertical-alignment commands, "插入字符", auto adjust and the style
    // dialogs.
    void AddCalendarCommands();
    // The crop gallery: a picked shape crops the focus object (or the selected calendar item) through
    // the main view; the button itself removes the crop outline.
    void OnPhotoClip();
    // The three calendar colour galleries after a change of the recent colours.
    void RebuildColorGalleries();
    // Runs the format dialog modally in a mode of its own (CArtfontstylesetDlg::ModeWordArt ...).
    void RunFormatDialog(int mode);
    void AddAccelerators();
    void AddCanvasAttrCommand();
    void FillControls();
    // Sends a command to the main view (the router's view receiver), as if the view were active.
    void SendToView(UINT id);
    void SetPaneText(UINT id, const QString& text);

    FrameApplication& m_application;
    QPointer<QPrintPreviewDialog> m_preview;
    // The printer the preview draws on: the application's printer, paper and orientation at screen
    // resolution, so that a preview never renders the page at the printer's resolution.
    std::unique_ptr<QPrinter> m_previewPrinter;
};
