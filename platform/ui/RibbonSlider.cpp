#include "platform/ui/RibbonSlider.h"

#include <QHBoxLayout>
#include <QSlider>
#include <QToolButton>

using namespace Qt::StringLiterals;

RibbonSlider::RibbonSlider(const RibbonStatusDef& definition, QWidget* parent)
    : RibbonElement(StatusElementDef(definition), RibbonBuildContext(), parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(u"RibbonSlider"_s);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_slider = new QSlider(Qt::Horizontal, box);
    m_slider->setRange(definition.Minimum, definition.Maximum);
    m_slider->setValue(definition.Position);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(ZoomStep);
    if (definition.Width > 0)
        m_slider->setFixedWidth(definition.Width);
    if (definition.ZoomButtons)
    {
        m_minus = new QToolButton(box);
        m_minus->setText(u"\u2212"_s);
        m_minus->setAutoRaise(true);
        m_plus = new QToolButton(box);
        m_plus->setText(u"+"_s);
        m_plus->setAutoRaise(true);
        layout->addWidget(m_minus);
        layout->addWidget(m_slider);
        layout->addWidget(m_plus);
        connect(m_minus, &QToolButton::clicked, this,
                [this] { m_slider->setValue(m_slider->value() - ZoomStep); });
        connect(m_plus, &QToolButton::clicked, this,
                [this] { m_slider->setValue(m_slider->value() + ZoomStep); });
    }
    else
        layout->addWidget(m_slider);
    connect(m_slider, &QSlider::valueChanged, this,
            [this]
            {
                if (!m_settingByCode)
                    Emit();
            });
    SetWidget(box);
    StateChanged();
}

int RibbonSlider::GetPos() const
{
    return m_slider->value();
}

void RibbonSlider::SetPos(int position)
{
    m_settingByCode = true;
    m_slider->setValue(position);
    m_settingByCode = false;
}

void RibbonSlider::SetRange(int minimum, int maximum)
{
    m_settingByCode = true;
    m_slider->setRange(minimum, maximum);
    m_settingByCode = false;
}

int RibbonSlider::GetRangeMin() const
{
    return m_slider->minimum();
}

int RibbonSlider::GetRangeMax() const
{
    return m_slider->maximum();
}

void RibbonSlider::RunKeyTip()
{
    if (m_enabled)
        m_slider->setFocus(Qt::ShortcutFocusReason);
}
