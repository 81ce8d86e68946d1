/*
 * Turns Qt events into the Windows-style calls the canvas view expects, and serves as the window,
 * cursor, input, pane and data-transfer host the view calls back. The constructor puts the widget
 * into the view's host table and the destructor takes it out again, so the view must outlive the
 * widget. Mouse, key, scroll and drag events go in with Windows flags and codes; the view answers
 * through calls such as Invalidate, SetScrollPos or SetCursor. Painting asks the view to draw and
 * then copies its ViewImage to the viewport. Scroll positions are decided by the view, and the Qt
 * bars only report the user's wishes and show the result.
 */
#include "Calendar/canvas/CCanvasWidget.h"

#include "Calendar/canvas/CanvasCursorShapes.h"
#include "platform/core/CString.h"
#include "platform/ui/WindowMessage.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QStyle>
#include <QStyleHints>
#include <QTimerEvent>
#include <QWheelEvent>

#include <algorithm>

namespace
{
POINT PointOf(const QPointF& position)
{
    // toPoint rounds to the nearest pixel rather than cutting off, so 10.6 becomes 11.
    const QPoint p = position.toPoint();
    return POINT{p.x(), p.y()};
}

UINT MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    // Only the left and right buttons, Shift and Ctrl are passed on; other buttons and modifiers
    // leave no trace in the flags.
    UINT flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (modifiers & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

// The virtual-key code of a Qt key; 0 for keys the canvas has no use for.
UINT VirtualKeyOf(int key)
{
    switch (key)
    {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    default:
        break;
    }
    // Qt's codes for digits and letters equal the Windows virtual-key codes, so they pass
    // unchanged. A letter has its upper-case code whether or not Shift is down: both "a" and "A"
    // give 0x41.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return static_cast<UINT>(key);
    return 0;
}
Qt::DropAction DropActionOf(DROPEFFECT effect)
{
    // Move wins when both bits are set; an effect with neither bit becomes IgnoreAction.
    if (effect & DROPEFFECT_MOVE)
        return Qt::MoveAction;
    return (effect & DROPEFFECT_COPY) ? Qt::CopyAction : Qt::IgnoreAction;
}
} // namespace

CCanvasWidget::CCanvasWidget(CCanvasView& view, QWidget* parent)
    : QAbstractScrollArea(parent), m_view(view), m_menuPopup(viewport()), m_previewHost(this)
{
    // The table is read, changed and written back, so hosts set elsewhere, such as the document or
    // the parent, keep their entries.
    CanvasHosts hosts = m_view.Hosts();
    hosts.Window = this;
    hosts.Cursors = this;
    hosts.Input = this;
    hosts.Menus = &m_menuPopup;
    hosts.Preview = &m_previewHost;
    hosts.Panes = this;
    hosts.Transfer = this;
    m_view.SetHosts(hosts);

    // The pointer position, the cursor and point-input previews follow the pointer between clicks too.
    setMouseTracking(true);
    // Qt delivers mouse events by way of the viewport, which is a widget of its own, so tracking
    // has to be on there as well; otherwise moves without a button held would not arrive.
    viewport()->setMouseTracking(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    // Qt no longer clears the viewport before a paint, which avoids flicker but obliges paintEvent
    // to fill every pixel.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // actionTriggered reports user actions, while setValue does not raise it, so a position set by
    // the view does not come back as a new scroll request.
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { OnScrollAction(SB_HORZ, action); });
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { OnScrollAction(SB_VERT, action); });
}

CCanvasWidget::~CCanvasWidget()
{
    // An entry is cleared only while it still points here; a host that another object has since
    // installed stays in place.
    CanvasHosts hosts = m_view.Hosts();
    if (hosts.Window == this)
        hosts.Window = nullptr;
    if (hosts.Cursors == this)
        hosts.Cursors = nullptr;
    if (hosts.Input == this)
        hosts.Input = nullptr;
    if (hosts.Menus == &m_menuPopup)
        hosts.Menus = nullptr;
    if (hosts.Preview == &m_previewHost)
        hosts.Preview = nullptr;
    if (hosts.Panes == this)
        hosts.Panes = nullptr;
    if (hosts.Transfer == this)
        hosts.Transfer = nullptr;
    m_view.SetHosts(hosts);
}

// Both capture calls can be empty: Qt itself keeps sending mouse events to the widget that took
// the press until the button is released.
void CCanvasWidget::SetCapture() {}

void CCanvasWidget::ReleaseCapture() {}

void CCanvasWidget::SetTimer(UINT id, UINT milliseconds)
{
    // Setting an id that is already running restarts it with the new interval. Without killing the
    // old Qt timer first, it would go on firing with no entry in m_timers to stop it by.
    const auto running = m_timers.find(id);
    if (running != m_timers.end())
        killTimer(running->second);
    m_timers[id] = startTimer(static_cast<int>(milliseconds));
}

void CCanvasWidget::KillTimer(UINT id)
{
    const auto running = m_timers.find(id);
    if (running == m_timers.end())
        return;
    killTimer(running->second);
    m_timers.erase(running);
}

BOOL CCanvasWidget::IsKeyDown(UINT virtualKey) const
{
    // During a key press the modifiers of that event count, because the application-wide state may
    // already differ from what it was when the key was struck. Keys other than Shift and Ctrl are
    // reported as up.
    const Qt::KeyboardModifiers modifiers =
        m_inKeyEvent ? m_keyModifiers : QGuiApplication::keyboardModifiers();
    if (virtualKey == VK_SHIFT)
        return (modifiers & Qt::ShiftModifier) ? TRUE : FALSE;
    if (virtualKey == VK_CONTROL)
        return (modifiers & Qt::ControlModifier) ? TRUE : FALSE;
    return FALSE;
}

void CCanvasWidget::timerEvent(QTimerEvent* event)
{
    for (const auto& [id, timer] : m_timers)
        if (timer == event->timerId())
        {
            // The loop ends right after the call: a handler that sets or kills a timer changes
            // m_timers, and continuing the iteration could then use an erased entry.
            m_view.OnTimer(id);
            return;
        }
    QAbstractScrollArea::timerEvent(event);
}

POINT CCanvasWidget::ScreenToClient(POINT screen) const
{
    // Client coordinates are those of the viewport, not of the surrounding scroll area, matching
    // the positions in the mouse handlers.
    const QPoint client = viewport()->mapFromGlobal(QPoint(screen.x, screen.y));
    return POINT{client.x(), client.y()};
}

void CCanvasWidget::SetPromptText(const char* text)
{
    SetPromptText(CString(text ? text : ""));
}

namespace
{
CanvasStatusPanes* MainWindowPanes()
{
    // The cast gives null when there is no main window or it has no such panes; the callers then
    // skip the pane text.
    return dynamic_cast<CanvasStatusPanes*>(GetMainWindow());
}
} // namespace

void CCanvasWidget::SetCursorPosText(float x, float y)
{
    if (CanvasStatusPanes* panes = MainWindowPanes())
        panes->SetCursorPosText(x, y);
}

void CCanvasWidget::SetShapeSizeText(float w, float h, BOOL show)
{
    if (CanvasStatusPanes* panes = MainWindowPanes())
        panes->SetShapeSizeText(w, h, show);
}

void CCanvasWidget::SetPromptText(const CString& prompt)
{
    // The signal goes out whether or not the main window has panes, so listeners do not depend on
    // it.
    emit PromptChanged(ToQString(prompt));
    if (CanvasStatusPanes* panes = MainWindowPanes())
        panes->SetPromptText(prompt);
}

RECT CCanvasWidget::GetClientRect() const
{
    // The viewport excludes visible scroll bars, so this size shrinks when one appears.
    return RECT{0, 0, viewport()->width(), viewport()->height()};
}

void CCanvasWidget::MoveWindow(const RECT& rect, BOOL repaint)
{
    setGeometry(rect.left, rect.top, std::max<LONG>(rect.Width(), 0), std::max<LONG>(rect.Height(), 0));
    if (repaint)
        viewport()->update();
}

void CCanvasWidget::Invalidate()
{
    viewport()->update();
}

void CCanvasWidget::SetScrollSizes(SIZE total, SIZE page, SIZE line)
{
    // m_rangeMax holds the last valid position, not the size: a total of 1000 is stored as 999.
    // ApplyRange adds the 1 back.
    m_rangeMax[SB_HORZ] = total.cx - 1;
    m_rangeMax[SB_VERT] = total.cy - 1;
    horizontalScrollBar()->setSingleStep(std::max<LONG>(line.cx, 1));
    verticalScrollBar()->setSingleStep(std::max<LONG>(line.cy, 1));
    ApplyRange(SB_HORZ);
    ApplyRange(SB_VERT);
}

void CCanvasWidget::SetScrollRange(int bar, int min, int max, BOOL redraw)
{
    if (bar != SB_HORZ && bar != SB_VERT)
        return;
    m_rangeMax[bar] = max;
    ApplyRange(bar);
}

void CCanvasWidget::ApplyRange(int bar)
{
    QScrollBar* scrollBar = bar == SB_HORZ ? horizontalScrollBar() : verticalScrollBar();
    const int visible = bar == SB_HORZ ? viewport()->width() : viewport()->height();
    // Like a window's scroll bar, the last position shows the end of the range at the far edge.
    scrollBar->setPageStep(std::max(visible, 1));
    // With a stored maximum of 999 and 400 visible pixels the bar runs from 0 to 600, where pixels
    // 600 to 999 are in view. Content that fits gives the range 0 to 0, and the as-needed policy
    // hides the bar. That may resize the viewport, upon which resizeEvent calls this again.
    scrollBar->setRange(0, std::max(0, m_rangeMax[bar] + 1 - visible));
}

int CCanvasWidget::SetScrollPos(int bar, int position, BOOL redraw)
{
    if (bar != SB_HORZ && bar != SB_VERT)
        return 0;
    QScrollBar* scrollBar = bar == SB_HORZ ? horizontalScrollBar() : verticalScrollBar();
    const int previous = scrollBar->value();
    // setValue limits the position to the current range, so ranges must be updated before
    // positions that rely on them.
    scrollBar->setValue(position);
    scrollBar->setSliderPosition(scrollBar->value());
    return previous;
}

int CCanvasWidget::GetScrollPos(int bar) const
{
    if (bar != SB_HORZ && bar != SB_VERT)
        return 0;
    return (bar == SB_HORZ ? horizontalScrollBar() : verticalScrollBar())->value();
}

int CCanvasWidget::ScrollBarExtent(int bar) const
{
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

void CCanvasWidget::BeginWaitCursor()
{
    // Wait cursors nest: only the outermost Begin shows the shape and only its matching End takes
    // it away.
    if (m_waitDepth++ == 0)
        viewport()->setCursor(Qt::WaitCursor);
}

void CCanvasWidget::EndWaitCursor()
{
    // A surplus End is ignored instead of driving the depth below zero. The cursor restored is the
    // latest one requested, including a request made during the wait.
    if (m_waitDepth > 0 && --m_waitDepth == 0)
        viewport()->setCursor(CanvasCursorShape(m_cursorId));
}

void CCanvasWidget::SetCursor(int cursor)
{
    if (cursor == m_cursorId)
        return;
    // The id is recorded even while the wait cursor shows, so that EndWaitCursor can apply it
    // later.
    m_cursorId = cursor;
    if (m_waitDepth == 0)
        viewport()->setCursor(CanvasCursorShape(cursor));
}

void CCanvasWidget::OnScrollAction(int bar, int action)
{
    QScrollBar* scrollBar = bar == SB_HORZ ? horizontalScrollBar() : verticalScrollBar();
    UINT code = SB_ENDSCROLL;
    UINT position = 0;
    switch (action)
    {
    case QAbstractSlider::SliderSingleStepSub:
        // In Windows the left and up codes share one value, as do right and down, so the same
        // mapping serves both bars.
        code = SB_LINELEFT;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        code = SB_LINERIGHT;
        break;
    case QAbstractSlider::SliderPageStepSub:
        code = SB_PAGELEFT;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        code = SB_PAGERIGHT;
        break;
    case QAbstractSlider::SliderMove:
    case QAbstractSlider::SliderToMinimum:
    case QAbstractSlider::SliderToMaximum:
        code = SB_THUMBTRACK;
        // During this signal sliderPosition is already the requested place while value is still
        // the old one. It has to be read here, before the reset below overwrites it.
        position = static_cast<UINT>(std::max(scrollBar->sliderPosition(), 0));
        break;
    default:
        return;
    }
    // The slider would move itself by its own steps after this signal; the canvas's position replaces
    // that.
    const int before = scrollBar->value();
    // Once the signal returns, Qt makes the slider position the value. Resetting it keeps the bar
    // still unless the view calls SetScrollPos, whose position then stands.
    scrollBar->setSliderPosition(before);
    if (bar == SB_HORZ)
        m_view.OnHScroll(code, position);
    else
        m_view.OnVScroll(code, position);
}

bool CCanvasWidget::event(QEvent* event)
{
    if (WindowMessageEvent::MessageOf(event) == WM_COMMAND)
    {
        auto* message = static_cast<WindowMessageEvent*>(event);
        m_view.OnCommand(LOWORD(static_cast<DWORD>(message->WParam)));
        message->Result = 0;
        return true;
    }
    if (event->type() == QEvent::ShortcutOverride && m_view.TextEditState == 1)
    {
        // While text is typed in place, Delete removes a character: it must not reach the window's
        // accelerator that deletes the selected objects.
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt deliver the key as an ordinary press, which reaches the
        // view through keyPressEvent. The keypad flag is masked out so that the numeric pad's
        // Delete counts too; with Shift or Ctrl the shortcut keeps its chance.
        if (key->key() == Qt::Key_Delete && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
        {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void CCanvasWidget::paintEvent(QPaintEvent* event)
{
    // The view draws before ViewImage is read below, so the paint shows what this call left in the
    // image.
    m_view.OnDraw(static_cast<float>(logicalDpiX()), static_cast<float>(logicalDpiY()));
    // The viewport paints opaquely: whatever the composed view does not cover (nothing composed yet, or
    // a composition of a smaller window while the document is being handed over) gets the background.
    QPainter painter(viewport());
    const QRect composed(QPoint(0, 0), m_view.ViewImage.size());
    painter.drawImage(composed.topLeft(), m_view.ViewImage);
    // An 800x600 image in a 1000x600 viewport leaves one 200x600 strip to fill; an empty image
    // leaves the whole viewport.
    for (const QRect& uncovered : QRegion(viewport()->rect()) - composed)
        painter.fillRect(uncovered, palette().window());
    // The caret moves only with a repaint; the input method places its window by it.
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
}

void CCanvasWidget::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The ranges depend on the viewport size, so they are renewed before the view hears of the new
    // size and may read or set scroll positions.
    ApplyRange(SB_HORZ);
    ApplyRange(SB_VERT);
    m_view.OnSize(0, viewport()->width(), viewport()->height());
}

void CCanvasWidget::scrollContentsBy(int dx, int dy)
{
    // The image is drawn at a fixed origin, so a scroll needs a full repaint rather than a shift
    // of the pixels on screen.
    viewport()->update();
}

void CCanvasWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const UINT flags = MouseFlags(event->buttons(), event->modifiers());
    // Qt delivers the second press of a double click as a press followed by a double click; the canvas
    // takes that press as the double click alone. The press is recognised by the rule Qt applies.
    const QStyleHints* hints = QGuiApplication::styleHints();
    const QPointF global = event->globalPosition();
    // Time and distance are both measured from the last unpaired press, in screen coordinates.
    // With an interval of 400 ms, presses at 1000 and 1300 pair up, while presses at 1000 and 1400
    // do not.
    const bool secondPress =
        m_lastPressValid &&
        event->timestamp() - m_lastPressTime < static_cast<quint64>(hints->mouseDoubleClickInterval()) &&
        (global - m_lastPressPosition).manhattanLength() <= hints->mouseDoubleClickDistance();
    if (secondPress)
    {
        // Forgetting the press makes a third quick one start afresh: three fast clicks arrive as
        // down, double click, down. The second flag tells mouseDoubleClickEvent that the view has
        // already had this double click.
        m_lastPressValid = false;
        m_doubleClickDelivered = true;
        m_view.OnLButtonDblClk(flags, PointOf(event->position()));
        return;
    }
    m_lastPressValid = true;
    m_lastPressTime = event->timestamp();
    m_lastPressPosition = global;
    m_doubleClickDelivered = false;
    m_view.OnLButtonDown(flags, PointOf(event->position()));
}

void CCanvasWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_doubleClickDelivered = false;
    // On a release, buttons() no longer contains the released button, so the left-button flag is
    // absent here.
    m_view.OnLButtonUp(MouseFlags(event->buttons(), event->modifiers()), PointOf(event->position()));
}

void CCanvasWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The Qt event that follows a recognised second press is swallowed once. One that arrives
    // without such a press is still forwarded.
    if (m_doubleClickDelivered)
    {
        m_doubleClickDelivered = false;
        return;
    }
    m_lastPressValid = false;
    m_view.OnLButtonDblClk(MouseFlags(event->buttons(), event->modifiers()), PointOf(event->position()));
}

void CCanvasWidget::mouseMoveEvent(QMouseEvent* event)
{
    m_view.OnMouseMove(MouseFlags(event->buttons(), event->modifiers()), PointOf(event->position()));
}

void CCanvasWidget::wheelEvent(QWheelEvent* event)
{
    // The delta is limited to 16 bits before the cast, so a huge turn cannot wrap round and
    // reverse direction. An ordinary wheel notch is 120.
    const short delta = static_cast<short>(std::clamp(event->angleDelta().y(), -32768, 32767));
    // The wheel position goes over in screen coordinates, unlike the other mouse calls; the same
    // holds for the context menu.
    m_view.OnMouseWheel(MouseFlags(event->buttons(), event->modifiers()), delta,
                        PointOf(event->globalPosition()));
    event->accept();
}

void CCanvasWidget::contextMenuEvent(QContextMenuEvent* event)
{
    const QPoint global = event->globalPos();
    m_view.OnContextMenu(POINT{global.x(), global.y()});
}

void CCanvasWidget::keyPressEvent(QKeyEvent* event)
{
    m_inKeyEvent = true;
    m_keyModifiers = event->modifiers();
    // The key goes first and its text second, the order of Windows key and character messages:
    // typing "a" gives OnKeyDown with 0x41, then OnChar with 0x61. Keys without a virtual code,
    // such as punctuation, send only their text.
    if (const UINT key = VirtualKeyOf(event->key()))
        m_view.OnKeyDown(key, 1, 0);
    SendText(event->text());
    m_inKeyEvent = false;
}

void CCanvasWidget::inputMethodEvent(QInputMethodEvent* event)
{
    // Only committed text is sent; text still being composed by the input method does not reach
    // the view.
    SendText(event->commitString());
    event->accept();
}

void CCanvasWidget::SendText(const QString& text)
{
    if (text.isEmpty())
        return;
    const CString bytes = FromQString(text);
    for (int i = 0; i < bytes.GetLength(); ++i)
    {
        // The cast to unsigned keeps bytes above 0x7F positive: 0xE9 arrives as 233, not as a
        // negative number. A character encoded in several bytes arrives as several calls, in
        // order.
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // Delete arrives as a key, never as a character.
        if (byte != 0x7F)
            m_view.OnChar(byte, 1, 0);
    }
}

QVariant CCanvasWidget::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImEnabled)
        return true;
    if (query == Qt::ImCursorRectangle)
    {
        const RECT caret = m_view.GetCaretRect();
        // The caret is relative to the viewport, but Qt expects the rectangle relative to this
        // widget, hence the added viewport offset.
        return QRect(viewport()->geometry().topLeft() + QPoint(caret.left, caret.top),
                     QSize(caret.Width(), caret.Height()));
    }
    return QAbstractScrollArea::inputMethodQuery(query);
}

void CCanvasWidget::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    m_view.OnSetFocus();
}

void CCanvasWidget::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    m_view.OnKillFocus();
}

void CCanvasWidget::SetClipboardData(std::unique_ptr<QMimeData> data)
{
    // The clipboard takes ownership of the data, so the pointer is released to it.
    QGuiApplication::clipboard()->setMimeData(data.release());
}

const QMimeData* CCanvasWidget::ClipboardData() const
{
    // The data belongs to the clipboard and may vanish when its contents change; callers should
    // use it at once and neither keep nor delete it.
    return QGuiApplication::clipboard()->mimeData();
}

DROPEFFECT CCanvasWidget::DoDragDrop(std::unique_ptr<QMimeData> data, DROPEFFECT allowed)
{
    Qt::DropActions actions;
    if (allowed & DROPEFFECT_COPY)
        actions |= Qt::CopyAction;
    if (allowed & DROPEFFECT_MOVE)
        actions |= Qt::MoveAction;
    // The drag owns its data and deletes itself once it has run.
    auto* drag = new QDrag(this);
    drag->setMimeData(data.release());
    // exec returns only when the drag has ended and handles events meanwhile, so the drag and drop
    // handlers below can run inside this call when the target is this same canvas. A cancelled or
    // refused drag gives DROPEFFECT_NONE.
    switch (drag->exec(actions, Qt::MoveAction))
    {
    case Qt::CopyAction:
        return DROPEFFECT_COPY;
    case Qt::MoveAction:
        return DROPEFFECT_MOVE;
    default:
        return DROPEFFECT_NONE;
    }
}

void CCanvasWidget::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
}

void CCanvasWidget::dragMoveEvent(QDragMoveEvent* event)
{
    // Entering and moving ask the canvas the same question.
    const DROPEFFECT effect = m_view.OnDragOver(
        event->mimeData(), MouseFlags(event->buttons(), event->modifiers()), PointOf(event->position()));
    if (effect == DROPEFFECT_NONE)
    {
        event->ignore();
        return;
    }
    // The action chosen by the view replaces the one Qt proposed; accept keeps it, and the cursor
    // shown during the drag follows it.
    event->setDropAction(DropActionOf(effect));
    event->accept();
}

void CCanvasWidget::dropEvent(QDropEvent* event)
{
    // Ctrl held at the moment of the drop asks for a copy, anything else for a move. The action
    // set below is what the drag source gets back as its result.
    const DROPEFFECT effect = (event->modifiers() & Qt::ControlModifier) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
    if (!m_view.OnDrop(event->mimeData(), effect, PointOf(event->position())))
    {
        event->ignore();
        return;
    }
    event->setDropAction(DropActionOf(effect));
    event->accept();
}
