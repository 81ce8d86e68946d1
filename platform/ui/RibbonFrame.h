#pragma once
// RibbonFrame: the top-level ribbon window: the ribbon bar, a central widget and the ribbon status bar,
// with the command router, the keyboard accelerators, the key tips and the idle update pass.
//
// The frame is itself the router's frame-level receiver (it is a CommandTarget); a program sets the
// view, document and application receivers. The frame handles two standard commands by default, which
// a derived frame may replace: ID_VIEW_STATUS_BAR shows or hides the status bar (checked while shown)
// and ID_APP_EXIT closes the window. Every command (element click, key tip, quick-access bar,
// accelerator, status bar) goes through ExecuteCommand, which refuses a disabled one. When the event
// loop goes idle, and when a menu, gallery or the application button opens, the update rules of the
// elements concerned run.
//
// The keyboard after a dialog: a modal dialog, a popup or an owned tool window shown over the frame
// (or over such a window of the frame) takes the keyboard, and a window system hands it on as it likes
// when the window closes (with no window manager, to no window at all). When it closes, the window it
// came up over is made active again, and the keyboard goes back to the widget that had it then; where
// that was no widget or the frame itself, it goes to the central widget (or to the widget the central
// widget hands its focus to).

#include "platform/ui/CommandRouter.h"
#include "platform/ui/CommandTarget.h"

#include <QEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>

#include <vector>

class RibbonBar;
class RibbonElement;
class RibbonKeyTips;
class RibbonLayout;
class RibbonStatusBar;

inline constexpr UINT ID_APP_EXIT = 57665;
inline constexpr UINT ID_VIEW_STATUS_BAR = 59393;

class RibbonFrame : public QMainWindow, public CommandTarget
{
    Q_OBJECT

public:
    explicit RibbonFrame(QWidget* parent = nullptr);
    ~RibbonFrame() override;

    // Builds the ribbon and the status bar from a layout.
    void BuildFromLayout(const RibbonLayout& layout);
    // Reads a layout (a resource path such as ":/ribbon/layout.xml") and builds from it; false when it
    // cannot be read, with the reason in errorText.
    bool LoadLayout(const QString& path, QString* errorText = nullptr);

    RibbonBar* GetRibbonBar() const { return m_ribbon; }
    RibbonStatusBar* GetStatusBar() const { return m_statusBar; }
    RibbonKeyTips* KeyTips() const { return m_keyTips; }
    CommandRouter& Router() { return m_router; }
    const CommandRouter& Router() const { return m_router; }

    // The element with the id in the ribbon, else in the status bar; null when the layout has none.
    RibbonElement* FindByID(UINT id) const;

    bool ExecuteCommand(const CommandEvent& event);
    bool ExecuteCommand(UINT id, CommandSource source = CommandSource::Code,
                        CommandCode code = CommandCode::Command)
    {
        return ExecuteCommand(CommandEvent{id, code, source});
    }

    // A key combination of the window that runs a command.
    void AddAccelerator(const QKeySequence& keys, UINT id);

    // Runs the update rules of every element (the idle pass) or of some elements.
    void UpdateCommandUI();
    void UpdateElements(const QList<RibbonElement*>& elements);

signals:
    // An idle update pass has run.
    void IdleUpdated();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnIdle();
    // A window shown over the frame: where the keyboard is as it comes up.
    void NoteKeyboardBefore(QWidget& shown);
    // The window has closed: the keyboard goes back where it was as the window came up, unless another
    // window has taken it meanwhile.
    void GiveKeyboardBack(QWidget& hidden);

    // A window shown over the frame, the window it came up over and the widget that had the keyboard.
    struct KeyboardBefore
    {
        QPointer<QWidget> Shown;
        QPointer<QWidget> Window;
        QPointer<QWidget> Focus;
    };
    std::vector<KeyboardBefore> m_keyboardBefore;

    CommandRouter m_router;
    RibbonBar* m_ribbon = nullptr;
    RibbonStatusBar* m_statusBar = nullptr;
    RibbonKeyTips* m_keyTips = nullptr;
    bool m_altAlone = false;
    const QEvent* m_lastKeyEvent = nullptr;
    QEvent::Type m_lastKeyType = QEvent::None;
    QPointer<QWidget> m_lastKeyReceiver;
    bool m_inUpdate = false;
};
