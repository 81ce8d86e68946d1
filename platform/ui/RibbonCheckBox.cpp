/*
 * Wraps a QCheckBox so that a click sends the command, while the mark is drawn from m_check alone.
 */
#include "platform/ui/RibbonCheckBox.h"

#include <QCheckBox>

RibbonCheckBox::RibbonCheckBox(const RibbonElementDef& definition, const RibbonBuildContext& context,
                               QWidget* parent)
    : RibbonElement(definition, context, parent)
{
    m_box = new QCheckBox(parent);
    connect(m_box, &QCheckBox::clicked, this,
            [this]
            {
                // The mark follows the command's state, which the next update pass shows.
                StateChanged();
                Emit();
            });
    SetWidget(m_box);
}

void RibbonCheckBox::StateChanged()
{
    RibbonElement::StateChanged();
    if (m_box == nullptr)
        return;
    m_box->setText(m_text);
    // 0 is unchecked, 1 checked and other values, such as 2, partial; setting the state emits no
    // clicked signal, so no command runs.
    m_box->setCheckState(m_check == 0 ? Qt::Unchecked : m_check == 1 ? Qt::Checked : Qt::PartiallyChecked);
}
