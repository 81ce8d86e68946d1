#pragma once
// RibbonStatusBar: the status bar of the ribbon window, built from the layout's status items: text
// panes and separators from the left, and the items marked for the right-hand side at the right.

#include "platform/ui/RibbonElement.h"
#include "platform/ui/RibbonLayout.h"

#include <QList>
#include <QStatusBar>

struct CommandEvent;

class RibbonStatusBar : public QStatusBar
{
    Q_OBJECT

public:
    explicit RibbonStatusBar(QWidget* parent = nullptr);

    void Build(const QList<RibbonStatusDef>& items);
    // The pane or slider with the id, or null.
    RibbonElement* FindByID(UINT id) const;
    const QList<RibbonElement*>& Elements() const { return m_elements; }

signals:
    void Invoked(const CommandEvent& event);

protected:
    void changeEvent(QEvent* event) override;

private:
    QList<RibbonElement*> m_elements;
    QList<QWidget*> m_widgets;
};
