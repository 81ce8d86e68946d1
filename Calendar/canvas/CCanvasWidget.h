#pragma once
// CCanvasWidget: the canvas window. It shows the composed view of a CCanvasView, keeps the two scroll
// bars with the ranges and positions the canvas sets, and turns Qt's events into the canvas's
// handlers: a double click reaches only the double-click handler, typed and composed text arrives as
// code page 936 bytes, and the input method is told where the caret stands.

#include "Calendar/canvas/CCanvasView.h"
#include "Calendar/canvas/CanvasHosts.h"
#include "Calendar/canvas/CanvasMenuPopup.h"
#include "Calendar/canvas/PagePreview.h"

#include <QAbstractScrollArea>

#include <map>

class CCanvasWidget : public QAbstractScrollArea,
                      public CanvasWindow,
                      public CanvasCursors,
                      public CanvasInput,
                      public CanvasStatusPanes,
                      public CanvasTransfer
{
    Q_OBJECT
public:
    // Becomes the canvas's window, cursor, input and status-pane host; its parent and document hosts stay
    // as they are. Mouse moves arrive with and without a button held.
    explicit CCanvasWidget(CCanvasView& view, QWidget* parent = nullptr);
    ~CCanvasWidget() override;

    CCanvasView& View() { return m_view; }
    // The menu and preview hosts the widget gives the canvas.
    CanvasMenuPopup& MenuPopup() { return m_menuPopup; }

    RECT GetClientRect() const override;
    void MoveWindow(const RECT& rect, BOOL repaint) override;
    void Invalidate() override;
    void SetScrollSizes(SIZE total, SIZE page, SIZE line) override;
    void SetScrollRange(int bar, int min, int max, BOOL redraw) override;
    int SetScrollPos(int bar, int position, BOOL redraw) override;
    int GetScrollPos(int bar) const override;
    int ScrollBarExtent(int bar) const override;

    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void SetCursor(int cursor) override;
    // The cursor id last set (IDC_ARROW before any).
    int CursorId() const { return m_cursorId; }

    // The mouse is held by the widget from a press to its release already; capture only marks it.
    void SetCapture() override;
    void ReleaseCapture() override;
    // Runs OnTimer(id) every interval until it is killed or the widget goes.
    void SetTimer(UINT id, UINT milliseconds) override;
    void KillTimer(UINT id) override;
    // Shift and Control as the key event being handled carries them, else as the keyboard is now.
    BOOL IsKeyDown(UINT virtualKey) const override;
    POINT ScreenToClient(POINT screen) const override;
    void SetPromptText(const char* text) override;

    // The panes of the application's main window when it offers them; without one they are left alone.
    void SetCursorPosText(float x, float y) override;
    void SetShapeSizeText(float w, float h, BOOL show) override;
    void SetPromptText(const CString& prompt) override;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // The application's clipboard, and drags started from this widget.
    void SetClipboardData(std::unique_ptr<QMimeData> data) override;
    const QMimeData* ClipboardData() const override;
    DROPEFFECT DoDragDrop(std::unique_ptr<QMimeData> data, DROPEFFECT allowed) override;

signals:
    // The prompt pane's text, as the canvas sets it (code page 936 decoded).
    void PromptChanged(const QString& text);

protected:
    // A WM_COMMAND window message sent to the canvas window runs the canvas's command (its low word).
    // While text is edited in place, Delete goes to the canvas rather than to the window's accelerators.
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    // Drops reach the canvas's drop handlers; what they refuse goes on to the parent.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Applies the stored range of a bar to the visible extent of the viewport.
    void ApplyRange(int bar);
    void OnScrollAction(int bar, int action);
    // Each byte of the text in code page 936 to OnChar.
    void SendText(const QString& text);

    CCanvasView& m_view;
    CanvasMenuPopup m_menuPopup;
    PagePreviewHost m_previewHost;
    // Per bar (SB_HORZ, SB_VERT): the last position of the range as the canvas set it.
    int m_rangeMax[2] = {0, 0};
    int m_waitDepth = 0;
    int m_cursorId = IDC_ARROW;
    // The last left press that began a click, for recognising the second press of a double click.
    bool m_lastPressValid = false;
    quint64 m_lastPressTime = 0;
    QPointF m_lastPressPosition;
    // The double click went out with its press; Qt's double-click event that follows is dropped.
    bool m_doubleClickDelivered = false;
    // Canvas timer ids and the Qt timers that run them.
    std::map<UINT, int> m_timers;
    // The modifiers of the key event being handled, for IsKeyDown.
    bool m_inKeyEvent = false;
    Qt::KeyboardModifiers m_keyModifiers;
};
