#include "platform/ui/RibbonFrame.h"

#include "platform/ui/CCmdUI.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonElement.h"
#include "platform/ui/RibbonKeyTips.h"
#include "platform/ui/RibbonLayout.h"
#include "platform/ui/RibbonStatusBar.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>
#include <QThread>

#include <algorithm>

RibbonFrame::RibbonFrame(QWidget* parent) : QMainWindow(parent)
{
    m_router.SetTarget(CommandRouter::Frame, this);
    m_ribbon = new RibbonBar(this);
    setMenuWidget(m_ribbon);
    m_statusBar = new RibbonStatusBar(this);
    setStatusBar(m_statusBar);
    m_keyTips = new RibbonKeyTips(m_ribbon, this);

    OnCommand(ID_VIEW_STATUS_BAR, [this] { m_statusBar->setHidden(!m_statusBar->isHidden()); });
    OnUpdate(ID_VIEW_STATUS_BAR, [this](CCmdUI* cmdUI) { cmdUI->SetCheck(m_statusBar->isHidden() ? 0 : 1); });
    OnCommand(ID_APP_EXIT, [this] { close(); });

    connect(m_ribbon, &RibbonBar::Invoked, this,
            [this](const CommandEvent& event) { ExecuteCommand(event); });
    connect(m_statusBar, &RibbonStatusBar::Invoked, this,
            [this](const CommandEvent& event) { ExecuteCommand(event); });
    connect(m_ribbon, &RibbonBar::UpdateRequested, this, &RibbonFrame::UpdateElements);

    // The idle pass runs whenever the user-interface thread's event loop is about to wait.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &RibbonFrame::OnIdle);
    qApp->installEventFilter(this);
}

RibbonFrame::~RibbonFrame()
{
    qApp->removeEventFilter(this);
}

void RibbonFrame::BuildFromLayout(const RibbonLayout& layout)
{
    m_keyTips->Hide();
    m_ribbon->Build(layout);
    m_statusBar->Build(layout.StatusBar);
}

bool RibbonFrame::LoadLayout(const QString& path, QString* errorText)
{
    RibbonLayout layout;
    if (!layout.Load(path))
    {
        if (errorText != nullptr)
            *errorText = layout.ErrorText();
        return false;
    }
    BuildFromLayout(layout);
    return true;
}

RibbonElement* RibbonFrame::FindByID(UINT id) const
{
    if (RibbonElement* element = m_ribbon->FindByID(id))
        return element;
    return m_statusBar->FindByID(id);
}

bool RibbonFrame::ExecuteCommand(const CommandEvent& event)
{
    m_keyTips->Hide();
    return m_router.Execute(event);
}

void RibbonFrame::AddAccelerator(const QKeySequence& keys, UINT id)
{
    auto* shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this,
            [this, id] { ExecuteCommand(id, CommandSource::Accelerator); });
}

void RibbonFrame::UpdateElements(const QList<RibbonElement*>& elements)
{
    if (m_inUpdate)
        return;
    m_inUpdate = true;
    for (RibbonElement* element : elements)
    {
        const RibbonKind kind = element->GetKind();
        if (element->GetID() == 0 || kind == RibbonKind::Label || kind == RibbonKind::Separator ||
            kind == RibbonKind::Group)
            continue;
        CCmdUI cmdUI(element->GetID(), element);
        m_router.Update(cmdUI);
        element->ApplyUpdate(cmdUI);
    }
    m_inUpdate = false;
}

void RibbonFrame::UpdateCommandUI()
{
    QList<RibbonElement*> elements = m_ribbon->AllElements();
    elements += m_statusBar->Elements();
    UpdateElements(elements);
}

void RibbonFrame::OnIdle()
{
    if (m_inUpdate)
        return;
    UpdateCommandUI();
    emit IdleUpdated();
}

namespace
{
// Windows that take the keyboard while they are up: modal dialogs, popups, and tool windows owned by
// another window (palettes of a dialog).
bool TakesKeyboardWhileUp(const QWidget& window)
{
    return window.isModal() || window.windowType() == Qt::Popup ||
           (window.windowType() == Qt::Tool && window.parentWidget() != nullptr);
}
} // namespace

void RibbonFrame::NoteKeyboardBefore(QWidget& shown)
{
    std::erase_if(m_keyboardBefore, [&](const KeyboardBefore& entry)
                  { return entry.Shown == nullptr || entry.Shown == &shown; });
    // A window that comes up while no window has the keyboard (the frame is still to get it back from
    // the window before) belongs to the frame as well.
    QWidget* active = QApplication::activeWindow();
    if (active == nullptr)
        active = this;
    const bool overFrame =
        active == this || std::any_of(m_keyboardBefore.begin(), m_keyboardBefore.end(),
                                      [&](const KeyboardBefore& entry) { return entry.Shown == active; });
    if (overFrame)
        m_keyboardBefore.push_back({&shown, active, QApplication::focusWidget()});
}

void RibbonFrame::GiveKeyboardBack(QWidget& hidden)
{
    const auto entry = std::find_if(m_keyboardBefore.begin(), m_keyboardBefore.end(),
                                    [&](const KeyboardBefore& e) { return e.Shown == &hidden; });
    if (entry == m_keyboardBefore.end())
        return;
    const KeyboardBefore before = *entry;
    m_keyboardBefore.erase(entry);

    QWidget* window = before.Window;
    if (window == nullptr || !window->isVisible())
        return;
    // A modal window or a popup still up keeps the keyboard; so does a window that has taken it since.
    QWidget* modal = QApplication::activeModalWidget();
    if ((modal != nullptr && modal != window) || QApplication::activePopupWidget() != nullptr)
        return;
    QWidget* active = QApplication::activeWindow();
    if (active != nullptr && active != &hidden && active != window)
        return;

    QWidget* focus = before.Focus;
    if (focus == nullptr || focus->window() != window || !focus->isVisible() || !focus->isEnabled())
        focus = window->focusWidget();
    if (window == this && (focus == nullptr || focus == this))
        focus = centralWidget();
    // Set on a window not yet active, the focus waits for the window's activation.
    if (focus != nullptr)
        focus->setFocus(Qt::ActiveWindowFocusReason);
    // The window system may have handed the keyboard to the closed window after Qt last heard from it
    // (a click on a palette asks for it as the palette closes), so the window asks for it back even
    // where it still counts as active; only a popup never holds the window system's keyboard.
    if (active != window || hidden.windowType() != Qt::Popup)
        window->activateWindow();
}

bool RibbonFrame::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // A spontaneous show or hide is the window system's (a window restored or minimised), not a window
    // coming up or closing.
    if ((type == QEvent::Show || type == QEvent::Hide) && !event->spontaneous() && watched->isWidgetType())
    {
        auto* window = static_cast<QWidget*>(watched);
        if (window != this && window->isWindow() && TakesKeyboardWhileUp(*window))
        {
            if (type == QEvent::Show)
                NoteKeyboardBefore(*window);
            else
                GiveKeyboardBack(*window);
        }
        return QMainWindow::eventFilter(watched, event);
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride &&
        type != QEvent::MouseButtonPress)
        return QMainWindow::eventFilter(watched, event);
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this)
        return QMainWindow::eventFilter(watched, event);

    if (type == QEvent::MouseButtonPress)
    {
        m_altAlone = false;
        m_keyTips->Hide();
        return QMainWindow::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    // A key event a widget leaves unused travels on to its parent and passes the filter again; only its
    // first receiver counts.
    auto* receiver = static_cast<QWidget*>(watched);
    const bool travelling = event == m_lastKeyEvent && type == m_lastKeyType &&
                            m_lastKeyReceiver != nullptr && receiver->isAncestorOf(m_lastKeyReceiver);
    m_lastKeyEvent = event;
    m_lastKeyType = type;
    m_lastKeyReceiver = receiver;
    if (travelling)
        return QMainWindow::eventFilter(watched, event);

    if (key->key() == Qt::Key_Alt)
    {
        if (type == QEvent::KeyPress && !key->isAutoRepeat())
            m_altAlone = true;
        else if (type == QEvent::KeyRelease && m_altAlone && !key->isAutoRepeat())
        {
            // Alt pressed and released alone switches the key tips on or off.
            m_altAlone = false;
            if (m_keyTips->IsActive())
                m_keyTips->Hide();
            else
                m_keyTips->Show();
            return true;
        }
        return QMainWindow::eventFilter(watched, event);
    }
    if (type == QEvent::KeyPress || type == QEvent::ShortcutOverride)
        m_altAlone = false;
    if (m_keyTips->IsActive() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
    {
        if (type == QEvent::ShortcutOverride)
        {
            // The tips take the key before any shortcut does.
            event->accept();
            return true;
        }
        if (type == QEvent::KeyPress)
            return m_keyTips->HandleKey(*key);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
