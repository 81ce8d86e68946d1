#pragma once
// RibbonStatusPane: a text pane of the status bar with an optional icon. A pane with a width template is
// exactly as wide as the template text in the status bar's font (its text is cut to that width);
// without one it is as wide as its text.

#include "platform/ui/RibbonElement.h"

class QLabel;

class RibbonStatusPane : public RibbonElement
{
    Q_OBJECT

public:
    RibbonStatusPane(const RibbonStatusDef& definition, QWidget* parent);

    // The label that shows the text; its width is the template's.
    QLabel* TextLabel() const { return m_textLabel; }
    QString WidthTemplate() const { return m_template; }
    // Shows the text in the status bar's font and sizes the text part for it.
    void FitToFont(const QFont& font);

protected:
    void StateChanged() override;

private:
    QLabel* m_iconLabel = nullptr;
    QLabel* m_textLabel = nullptr;
    QString m_template;
};
