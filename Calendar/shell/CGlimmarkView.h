#pragma once
// CGlimmarkView: the designer's main view, the central window of the main frame. It owns the page canvas
// as a child window, lays the current page out in its client area, moves the page between the canvas and
// the document's album, takes the canvas's messages and the style messages of the ribbon and the
// popups, and prints the page.
//
// Window messages arrive through CanvasParent from the canvas and as window-message events from the
// popups: a sent message runs OnMessage at once, a posted one runs after the current handler.

#include "Calendar/canvas/CCanvasView.h"
#include "Calendar/canvas/CanvasHosts.h"
#include "Calendar/settings/DesignerView.h"
#include "Calendar/shell/dialogs/CFillmodeSet.h"
#include "Calendar/shell/dialogs/DialogMessages.h"
#include "platform/core/CString.h"
#include "platform/ui/CommandTarget.h"

#include <QEvent>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <memory>

class CCanvasWidget;
class CGlimmarkDoc;
class CMainFrame;
class QPaintDevice;
class QPrinter;

// Where a page of pageMm (millimetres) goes on a printable area of printableMm: at the origin at its own
// size, or, when it is wider or taller, fitted with its aspect kept and centred. In device pixels at the
// given resolution, truncated toward zero.
QRect PrintPlacement(QSizeF printableMm, QSizeF pageMm, double dpiX, double dpiY);

// The pixel size a page bitmap for output is rendered at: the size asked for, scaled down with its aspect
// kept to at most 32767 pixels a side and 2^28 pixels in all.
QSize CappedRenderSize(QSize wanted);

class CGlimmarkView : public QWidget, public DesignerView, public CanvasParent, public CommandTarget
{
    Q_OBJECT

public:
    // The view of the document inside the frame; sets theEnvParam.CurrentDocument and CurrentView, then
    // creates the canvas (OnCreate).
    CGlimmarkView(CGlimmarkDoc& document, CMainFrame* frame, QWidget* parent = nullptr);
    // Writes the page defaults and the settings (OnDestroy) and clears the two global pointers.
    ~CGlimmarkView() override;

    CGlimmarkDoc& GetDocument() const { return m_document; }
    CCanvasWidget* CanvasWindow() const { return m_canvasWindow; }

    // Path of the open ".cal" file; empty for a new document.
    CString FilePath;
    // The fill-effects dialog the colour palettes open through WM_FILLEFFECTS.
    CFillmodeSet FillEffectsDialog{this};

    int CanvasTextEditState() const override;

    LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Runs the handler of a message; 0 for messages without one.
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void RelayoutCanvas(BOOL markDirty = TRUE);
    void StorePage();
    void LayoutNewDocument();

    LRESULT OnUndoStateChanged(WPARAM wParam);
    LRESULT OnStyleChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnSelectionChanged();
    LRESULT OnDocumentLoaded();
    // While the document is still to be taken by the canvas (LoadOrigin 1 new, 2 opened), the canvas
    // takes it now (OnDocumentLoaded).
    void TakePendingDocument();
    // Runs the fill-effects dialog on the current style; Cancel puts the style back and clears
    // CEnvParam::StyleChanged.
    LRESULT OnFillEffects();
    // Passes a palette's close notice on to the fill-effects dialog while it is open.
    LRESULT OnColorMenuClosed(WPARAM wParam, LPARAM lParam);
    void OnZoomFit();

    // The start-up update check: the installer-pack download or the updater start (UpdateCheck.h).
    void CheckForUpdates();

    // Printing: the printer dialog, then the page on the chosen printer. FALSE when cancelled or failed.
    BOOL OnFilePrint();
    // The page on the printer as it is set, without a dialog. FALSE when nothing was printed.
    BOOL PrintDirect(QPrinter& printer);
    void OnFilePrintPreview();
    // Draws the current page on a printing device (a printer or, in tests, an image): printable area
    // and resolution from the device. FALSE when the page could not be rendered (after its message).
    BOOL OnPrint(QPaintDevice& device);
    // The current page in its output form at width x height pixels (CCanvasView::RenderPageBitmap);
    // null without a canvas or when the page cannot be rendered.
    std::unique_ptr<Gdiplus::Bitmap> RenderPageBitmap(int width, int height, BOOL marks, BOOL albumSize);
    // The document thumbnail written with a save: the current page at width x height pixels. A shown
    // page that cannot be rendered is told (the file then gets a blank thumbnail; the save goes on).
    std::unique_ptr<Gdiplus::Bitmap> RenderThumbnail(int width, int height);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void OnCreate();
    void OnDestroy();
    void UpdateFrameZoomPanes();
    void SelectLoadedFocus();

    CGlimmarkDoc& m_document;
    CMainFrame* m_frame;
    std::unique_ptr<CCanvasView> m_canvas;
    CCanvasWidget* m_canvasWindow = nullptr;
};
