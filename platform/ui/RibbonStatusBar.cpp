/*
 * Builds the status bar from the layout's items and passes on the commands of its panes and
 * sliders. Build fills two lists: m_widgets has an entry for each item, m_elements only for those
 * that FindByID can return, so separators are missing there. A later font change goes through
 * m_elements to refit the panes.
 */
#include "platform/ui/RibbonStatusBar.h"

#include "platform/ui/RibbonSlider.h"
#include "platform/ui/RibbonStatusPane.h"

#include <QEvent>
#include <QFrame>

RibbonStatusBar::RibbonStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
}

// Can be called again: the previous widgets and elements are deleted first, so pointers obtained
// from FindByID or Elements before the call are no longer valid.
void RibbonStatusBar::Build(const QList<RibbonStatusDef>& items)
{
    for (QWidget* widget : std::as_const(m_widgets))
        delete widget;
    qDeleteAll(m_elements);
    m_widgets.clear();
    m_elements.clear();
    for (const RibbonStatusDef& item : items)
    {
        QWidget* widget = nullptr;
        RibbonElement* element = nullptr;
        switch (item.Kind)
        {
        case RibbonStatusKind::Pane:
            element = new RibbonStatusPane(item, this);
            break;
        case RibbonStatusKind::Slider:
            element = new RibbonSlider(item, this);
            break;
        case RibbonStatusKind::Separator:
        {
            auto* line = new QFrame(this);
            line->setFrameShape(QFrame::VLine);
            line->setFrameShadow(QFrame::Sunken);
            widget = line;
            break;
        }
        }
        if (element != nullptr)
        {
            widget = element->Widget();
            m_elements.append(element);
            connect(element, &RibbonElement::Invoked, this, &RibbonStatusBar::Invoked);
        }
        // For a separator element is null, and qobject_cast then gives null as well.
        if (auto* pane = qobject_cast<RibbonStatusPane*>(element))
            pane->FitToFont(font());
        m_widgets.append(widget);
        if (item.RightSide)
            addPermanentWidget(widget);
        else
            addWidget(widget);
    }
}

RibbonElement* RibbonStatusBar::FindByID(UINT id) const
{
    for (RibbonElement* element : m_elements)
        if (id != 0 && element->GetID() == id)
            return element;
    return nullptr;
}

void RibbonStatusBar::changeEvent(QEvent* event)
{
    // The base class handles the event first; panes were fitted to the font at build time and need
    // fitting again.
    QStatusBar::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        for (RibbonElement* element : std::as_const(m_elements))
            if (auto* pane = qobject_cast<RibbonStatusPane*>(element))
                pane->FitToFont(font());
}
