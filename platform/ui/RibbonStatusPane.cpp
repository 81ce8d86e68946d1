#include "platform/ui/RibbonStatusPane.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace
{

RibbonElementSpec PaneSpec(const RibbonStatusSpec& spec)
{
    RibbonElementSpec element;
    element.Kind = RibbonKind::StatusPane;
    element.Id = spec.Id;
    element.Label = spec.Text;
    element.ToolTip = spec.ToolTip.isEmpty() ? spec.Label : spec.ToolTip;
    return element;
}

constexpr int IconSize = 16;

} // namespace

RibbonStatusPane::RibbonStatusPane(const RibbonStatusSpec& spec, QWidget* parent)
    : RibbonElement(PaneSpec(spec), RibbonBuildContext(), parent), m_template(spec.Template)
{
    auto* pane = new QWidget(parent);
    pane->setObjectName(u"RibbonStatusPane"_s);
    auto* layout = new QHBoxLayout(pane);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(2);
    if (!spec.Icon.isEmpty())
    {
        m_iconLabel = new QLabel(pane);
        m_iconLabel->setPixmap(QIcon(spec.Icon).pixmap(IconSize, IconSize));
        layout->addWidget(m_iconLabel);
    }
    m_textLabel = new QLabel(pane);
    m_textLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(m_textLabel);
    SetWidget(pane);
    FitToFont();
    StateChanged();
}

void RibbonStatusPane::FitToFont()
{
    if (m_template.isEmpty())
        return;
    m_textLabel->setFixedWidth(m_textLabel->fontMetrics().horizontalAdvance(m_template));
}

void RibbonStatusPane::StateChanged()
{
    RibbonElement::StateChanged();
    if (m_textLabel != nullptr)
        m_textLabel->setText(m_text);
}
