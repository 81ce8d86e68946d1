/*
 * Builds a tool button and, when the definition has sub-elements, the menu attached to it. Clicks
 * and key tips go out through the base class as the element's command, while the base setters come
 * back through StateChanged, which redraws the button from the stored text, icon and check value.
 */
#include "platform/ui/RibbonButton.h"

#include <QMenu>
#include <QToolButton>

using namespace Qt::StringLiterals;

RibbonButton::RibbonButton(const RibbonElementDef& definition, const RibbonBuildContext& context, QWidget* parent)
    : RibbonElement(definition, context, parent)
{
    m_button = MakeToolButton(parent, definition.Large ? u"RibbonLargeButton"_s : u"RibbonButton"_s);
    if (!definition.Items.isEmpty())
    {
        m_menu = new QMenu(m_button);
        m_menu->setToolTipsVisible(true);
        BuildMenu(m_menu);
        m_button->setMenu(m_menu);
        m_button->setPopupMode(definition.MenuOnly ? QToolButton::InstantPopup : QToolButton::MenuButtonPopup);
    }
    // Only a menu-only button with items gets no click handler, since its press just opens the
    // menu; menu-only without items still runs its command.
    if (!definition.MenuOnly || definition.Items.isEmpty())
        connect(m_button, &QToolButton::clicked, this, [this] { Emit(); });
    SetWidget(m_button);
}

void RibbonButton::SetShowLabel(bool show)
{
    m_showLabel = show;
    StateChanged();
}

void RibbonButton::RunKeyTip()
{
    if (!m_enabled)
        return;
    if (m_definition.MenuOnly && m_menu != nullptr)
        m_button->showMenu();
    else
        EmitFrom(CommandSource::KeyTip);
}

void RibbonButton::StateChanged()
{
    RibbonElement::StateChanged();
    if (m_button == nullptr)
        return;
    ShowOnToolButton(m_button, m_showLabel);
    m_button->setCheckable(m_check != 0);
    m_button->setChecked(m_check != 0);
}
