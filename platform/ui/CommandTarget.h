#pragma once
// CommandTarget: one receiver of commands (the active view, the document, the frame or the application)
// with its table of command handlers and update rules, each for one id or a range of ids. The router
// (CommandRouter) asks the receivers in turn.

#include "platform/core/WinTypes.h"

#include <functional>
#include <vector>

class CCmdUI;

// Where a command came from. A command that its update rule disables is refused from every source.
enum class CommandSource
{
    Click,       // a ribbon element, a menu item, the application button or a status-bar element
    KeyTip,      // a key tip typed after Alt
    QuickAccess, // the quick-access bar
    Accelerator, // a keyboard accelerator of the frame
    Code         // the program itself
};

// The kind of notification a command carries; plain commands carry Command.
enum class CommandCode
{
    Command = 0,
    SelectionChanged = 1, // a combo box item was picked
    TextEntered = 2       // text that is no item was typed into a combo box and confirmed with Enter
};

struct CommandEvent
{
    UINT Id = 0;
    CommandCode Code = CommandCode::Command;
    CommandSource Source = CommandSource::Code;
};

class CommandTarget
{
public:
    using Handler = std::function<void(const CommandEvent&)>;
    using UpdateRule = std::function<void(CCmdUI*)>;

    CommandTarget() = default;
    virtual ~CommandTarget() = default;
    CommandTarget(const CommandTarget&) = delete;
    CommandTarget& operator=(const CommandTarget&) = delete;

    // A handler for the ids first to last (inclusive). The entry added last that covers an id handles it,
    // so a derived receiver's entries (added in its constructor) replace its base's defaults.
    void OnCommand(UINT id, std::function<void()> handler);
    void OnCommandRange(UINT first, UINT last, Handler handler);
    void OnUpdate(UINT id, UpdateRule rule);
    void OnUpdateRange(UINT first, UINT last, UpdateRule rule);

    bool HasHandler(UINT id) const;
    bool HasUpdateRule(UINT id) const;
    // Runs the handler of the id; false when this receiver has none.
    bool Invoke(const CommandEvent& event) const;
    // Runs the update rule of the id; false when this receiver has none.
    bool Update(CCmdUI* cmdUI) const;

private:
    struct HandlerEntry
    {
        UINT First;
        UINT Last;
        Handler Run;
    };
    struct RuleEntry
    {
        UINT First;
        UINT Last;
        UpdateRule Run;
    };
    const HandlerEntry* FindHandler(UINT id) const;
    const RuleEntry* FindRule(UINT id) const;

    std::vector<HandlerEntry> m_handlers;
    std::vector<RuleEntry> m_rules;
};
