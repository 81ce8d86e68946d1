#pragma once
// RibbonCheckBox: a check box whose mark is set by its update rule only; a click runs its command.

#include "platform/ui/RibbonElement.h"

class QCheckBox;

class RibbonCheckBox : public RibbonElement
{
    Q_OBJECT

public:
    RibbonCheckBox(const RibbonElementDef& definition, const RibbonBuildContext& context, QWidget* parent);

    QCheckBox* CheckBox() const { return m_box; }

protected:
    void StateChanged() override;

private:
    QCheckBox* m_box = nullptr;
};
