/*
 * Builds a row of an optional icon and a plain-text label, hands it to the base element and copies
 * the element's text into the label on each state change. The text part has no fixed width until
 * FitToFont is called on a pane with a template.
 */
#include "platform/ui/RibbonStatusPane.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace
{

constexpr int IconSize = 16;

} // namespace

RibbonStatusPane::RibbonStatusPane(const RibbonStatusDef& definition, QWidget* parent)
    : RibbonElement(StatusElementDef(definition), RibbonBuildContext(), parent), m_template(definition.Template)
{
    auto* pane = new QWidget(parent);
    pane->setObjectName(u"RibbonStatusPane"_s);
    auto* layout = new QHBoxLayout(pane);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(2);
    if (!definition.Icon.isEmpty())
    {
        m_iconLabel = new QLabel(pane);
        m_iconLabel->setPixmap(QIcon(definition.Icon).pixmap(IconSize, IconSize));
        layout->addWidget(m_iconLabel);
    }
    m_textLabel = new QLabel(pane);
    m_textLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(m_textLabel);
    SetWidget(pane);
    // The base constructor cannot reach this class's override, so the first text is copied here,
    // once the label exists.
    StateChanged();
}

void RibbonStatusPane::FitToFont(const QFont& font)
{
    // Set on the label itself: an application style sheet stops fonts from passing on to children.
    m_textLabel->setFont(font);
    if (!m_template.isEmpty())
        m_textLabel->setFixedWidth(QFontMetrics(font).horizontalAdvance(m_template));
}

void RibbonStatusPane::StateChanged()
{
    RibbonElement::StateChanged();
    if (m_textLabel != nullptr)
        m_textLabel->setText(m_text);
}
