#pragma once
// CommandRouter: sends a command to the first receiver with a handler, in the order active view,
// document, frame, application; runs update rules in the same order. A command is run only while it is
// enabled: its update rule may disable it, and an id without a rule is enabled while a receiver handles
// it. Every source (element click, key tip, quick-access bar, accelerator) goes through Execute, so a
// disabled command is refused whatever invoked it.

#include "platform/ui/CommandTarget.h"

#include <array>

class CCmdUI;

class CommandRouter
{
public:
    enum Level
    {
        View = 0,
        Document = 1,
        Frame = 2,
        Application = 3
    };

    // The receiver of a level, or null to leave the level out. The router does not own receivers.
    void SetTarget(Level level, const CommandTarget* target) { m_targets[level] = target; }
    const CommandTarget* Target(Level level) const { return m_targets[level]; }

    // The receiver that handles the id, or null.
    const CommandTarget* FindHandler(UINT id) const;
    bool HasHandler(UINT id) const { return FindHandler(id) != nullptr; }

    // Runs the update rule of cmdUI's id at the first receiver that has one; then, when the rule said
    // nothing about enabling, enables the command exactly when a receiver handles it.
    void Update(CCmdUI& cmdUI) const;
    // Whether the command may run now (its update rule, or its handler when it has no rule).
    bool IsEnabled(UINT id) const;

    // Runs the command at the first receiver that handles it. False when it is disabled or unhandled.
    bool Execute(const CommandEvent& event) const;
    bool Execute(UINT id, CommandSource source, CommandCode code = CommandCode::Command) const
    {
        return Execute(CommandEvent{id, code, source});
    }

private:
    std::array<const CommandTarget*, 4> m_targets{};
};
