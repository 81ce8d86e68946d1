/*
 * Keeps handlers and update rules in two separate lists of inclusive id ranges, with a single id
 * stored as a range whose ends are equal. Invoke and Update look up the newest matching entry,
 * copy its function and run the copy.
 */
#include "platform/ui/CommandTarget.h"

#include "platform/ui/CCmdUI.h"

void CommandTarget::OnCommand(UINT id, std::function<void()> handler)
{
    // Wraps the plain function so that it fits the common handler type; the event is dropped.
    m_handlers.push_back({id, id, [run = std::move(handler)](const CommandEvent&) { run(); }});
}

void CommandTarget::OnCommandRange(UINT first, UINT last, Handler handler)
{
    m_handlers.push_back({first, last, std::move(handler)});
}

void CommandTarget::OnUpdate(UINT id, UpdateRule rule)
{
    m_rules.push_back({id, id, std::move(rule)});
}

void CommandTarget::OnUpdateRange(UINT first, UINT last, UpdateRule rule)
{
    m_rules.push_back({first, last, std::move(rule)});
}

// Searches backwards: with 100 to 199 added first and 150 later, 150 finds the later entry and 151
// the range. The pointer holds only until the list next changes.
const CommandTarget::HandlerEntry* CommandTarget::FindHandler(UINT id) const
{
    for (auto entry = m_handlers.rbegin(); entry != m_handlers.rend(); ++entry)
        if (id >= entry->First && id <= entry->Last)
            return &*entry;
    return nullptr;
}

const CommandTarget::RuleEntry* CommandTarget::FindRule(UINT id) const
{
    for (auto entry = m_rules.rbegin(); entry != m_rules.rend(); ++entry)
        if (id >= entry->First && id <= entry->Last)
            return &*entry;
    return nullptr;
}

bool CommandTarget::HasHandler(UINT id) const
{
    return FindHandler(id) != nullptr;
}

bool CommandTarget::HasUpdateRule(UINT id) const
{
    return FindRule(id) != nullptr;
}

bool CommandTarget::Invoke(const CommandEvent& event) const
{
    const HandlerEntry* entry = FindHandler(event.Id);
    if (entry == nullptr)
        return false;
    // A copy: the handler may change this receiver's tables.
    const Handler run = entry->Run;
    run(event);
    return true;
}

bool CommandTarget::Update(CCmdUI* cmdUI) const
{
    const RuleEntry* entry = FindRule(cmdUI->m_nID);
    if (entry == nullptr)
        return false;
    // Copied as in Invoke, since a rule that adds entries could move the list's storage while it
    // runs.
    const UpdateRule run = entry->Run;
    run(cmdUI);
    return true;
}
