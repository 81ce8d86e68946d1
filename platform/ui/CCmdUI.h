#pragma once
// CCmdUI: what an update rule may say about one command: enabled or not, a check mark (0 none, 1 checked,
// 2 indeterminate), a radio mark, a new text and a new description. The rule's caller applies what was
// said to the element (or menu item) the pass is about; a pass that only asks whether a command may run
// has no element and just reads the answers back.

#include "platform/core/WinTypes.h"

#include <QString>

#include <optional>

class RibbonElement;

class CCmdUI
{
public:
    explicit CCmdUI(UINT id, RibbonElement* element = nullptr) : m_nID(id), m_element(element) {}
    virtual ~CCmdUI() = default;

    void Enable(BOOL on = TRUE) { m_enabled = on != FALSE; }
    void SetCheck(int check = 1) { m_check = check; }
    void SetRadio(BOOL on = TRUE) { m_radio = on != FALSE; }
    void SetText(const QString& text) { m_text = text; }
    void SetDescription(const QString& description) { m_description = description; }

    UINT m_nID = 0;
    // The element the pass updates, or null when the router only asks whether the command may run.
    RibbonElement* Element() const { return m_element; }

    // What the rule said; an empty optional means it said nothing about that point.
    const std::optional<bool>& EnabledSet() const { return m_enabled; }
    const std::optional<int>& CheckSet() const { return m_check; }
    const std::optional<bool>& RadioSet() const { return m_radio; }
    const std::optional<QString>& TextSet() const { return m_text; }
    const std::optional<QString>& DescriptionSet() const { return m_description; }

private:
    RibbonElement* m_element = nullptr;
    std::optional<bool> m_enabled;
    std::optional<int> m_check;
    std::optional<bool> m_radio;
    std::optional<QString> m_text;
    std::optional<QString> m_description;
};
