#include "platform/ui/RibbonButton.h"

#include <QMenu>
#include <QToolButton>

using namespace Qt::StringLiterals;

RibbonButton::RibbonButton(const RibbonElementSpec& spec, const RibbonBuildContext& context, QWidget* parent)
    : RibbonElement(spec, context, parent)
{
    m_button = new QToolButton(parent);
    m_button->setObjectName(spec.Large ? u"RibbonLargeButton"_s : u"RibbonButton"_s);
    m_button->setAutoRaise(true);
    const int size = spec.Large ? context.LargeImageSize : context.SmallImageSize;
    m_button->setIconSize(QSize(size, size));
    if (spec.Large)
        m_button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    if (!spec.Items.isEmpty())
    {
        m_menu = new QMenu(m_button);
        m_menu->setToolTipsVisible(true);
        BuildMenu(m_menu);
        m_button->setMenu(m_menu);
        m_button->setPopupMode(spec.MenuOnly ? QToolButton::InstantPopup : QToolButton::MenuButtonPopup);
    }
    if (!spec.MenuOnly || spec.Items.isEmpty())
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
    if (m_spec.MenuOnly && m_menu != nullptr)
        m_button->showMenu();
    else
        EmitFrom(CommandSource::KeyTip);
}

void RibbonButton::StateChanged()
{
    RibbonElement::StateChanged();
    if (m_button == nullptr)
        return;
    const QIcon icon = Icon();
    m_button->setIcon(icon);
    m_button->setText(m_text);
    if (!m_showLabel && !icon.isNull())
        m_button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    else if (icon.isNull())
        m_button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    else
        m_button->setToolButtonStyle(m_spec.Large ? Qt::ToolButtonTextUnderIcon
                                                  : Qt::ToolButtonTextBesideIcon);
    m_button->setCheckable(m_check != 0);
    m_button->setChecked(m_check != 0);
}
