/*
 * Walks the receiver slots in index order, skipping null ones, and stops at the first that takes
 * the id. Execute asks IsEnabled first, which runs the update rule on a temporary CCmdUI, so a
 * rule runs on each attempt.
 */
#include "platform/ui/CommandRouter.h"

#include "platform/ui/CCmdUI.h"

const CommandTarget* CommandRouter::FindHandler(UINT id) const
{
    for (const CommandTarget* target : m_targets)
        if (target != nullptr && target->HasHandler(id))
            return target;
    return nullptr;
}

void CommandRouter::Update(CCmdUI& cmdUI) const
{
    for (const CommandTarget* target : m_targets)
        if (target != nullptr && target->Update(&cmdUI))
            break;
    if (!cmdUI.EnabledSet().has_value())
        cmdUI.Enable(HasHandler(cmdUI.m_nID));
}

bool CommandRouter::IsEnabled(UINT id) const
{
    CCmdUI probe(id);
    Update(probe);
    return probe.EnabledSet().value_or(false);
}

bool CommandRouter::Execute(const CommandEvent& event) const
{
    if (event.Id == 0 || !IsEnabled(event.Id))
        return false;
    // A rule may enable an id that no receiver handles, hence the null test.
    const CommandTarget* target = FindHandler(event.Id);
    return target != nullptr && target->Invoke(event);
}
