#pragma once
// RibbonButton: a large or small ribbon button. With sub-elements it is a split button (the main part
// runs the command, the arrow opens the menu) or, marked menu-only, a button that just opens its menu.
// A check mark set by an update rule shows as a pressed button.

#include "platform/ui/RibbonElement.h"

class QToolButton;

class RibbonButton : public RibbonElement
{
    Q_OBJECT

public:
    RibbonButton(const RibbonElementDef& definition, const RibbonBuildContext& context, QWidget* parent);

    QToolButton* Button() const { return m_button; }
    // Buttons in a group show only their image.
    void SetShowLabel(bool show);
    void RunKeyTip() override;

protected:
    void StateChanged() override;

private:
    QToolButton* m_button = nullptr;
    bool m_showLabel = true;
};
