/*
 * Draws key tips as small labels over the window and turns typed keys into a tab change or a
 * command. ShowTips rebuilds m_tips and m_labels together, so one index serves both, and HandleKey
 * narrows them by the characters gathered in m_typed. Keys are used only between Show and Hide.
 */
#include "platform/ui/RibbonKeyTips.h"

#include "platform/ui/RibbonBar.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLayout>

using namespace Qt::StringLiterals;

RibbonKeyTips::RibbonKeyTips(RibbonBar* bar, QWidget* window) : QObject(window), m_bar(bar), m_window(window)
{
}

RibbonKeyTips::~RibbonKeyTips()
{
    ClearLabels();
}

void RibbonKeyTips::ClearLabels()
{
    // The labels are children of the window, which may delete them first; their QPointer is then
    // null and the delete does nothing.
    for (const QPointer<QLabel>& label : std::as_const(m_labels))
        delete label.data();
    m_labels.clear();
}

void RibbonKeyTips::ShowTips(const QList<RibbonKeyTip>& tips, bool topLevel)
{
    ClearLabels();
    m_tips.clear();
    m_typed.clear();
    m_topLevel = topLevel;
    // Tips sit on widgets just shown (a tab's panels): lay them out first.
    if (QLayout* layout = m_window->layout())
        layout->activate();
    for (const RibbonKeyTip& tip : tips)
    {
        // A tip without a visible anchor enters neither list; adding it to m_tips alone would
        // shift the indices HandleKey relies on.
        if (tip.Anchor == nullptr || !tip.Anchor->isVisible())
            continue;
        m_tips.append(tip);
        auto* label = new QLabel(tip.Keys, m_window);
        label->setObjectName(u"RibbonKeyTip"_s);
        label->setAlignment(Qt::AlignCenter);
        label->setAutoFillBackground(true);
        label->setBackgroundRole(QPalette::ToolTipBase);
        label->setForegroundRole(QPalette::ToolTipText);
        label->setFrameShape(QFrame::Box);
        label->setMargin(2);
        label->adjustSize();
        // Never narrower than high: a label of 9 by 17 becomes 17 by 17.
        label->resize(std::max(label->width(), label->height()), label->height());
        const QRect area = tip.Area.isEmpty() ? tip.Anchor->rect() : tip.Area;
        // Centred on the bottom edge of what the tip belongs to.
        const QPoint anchorPoint = tip.Anchor->mapTo(m_window, QPoint(area.center().x(), area.bottom()));
        label->move(anchorPoint - QPoint(label->width() / 2, label->height() / 2));
        label->show();
        label->raise();
        m_labels.append(label);
    }
    m_active = true;
}

void RibbonKeyTips::Show()
{
    ShowTips(m_bar->TopKeyTips(), true);
}

void RibbonKeyTips::Hide()
{
    ClearLabels();
    m_tips.clear();
    m_typed.clear();
    m_active = false;
}

QList<QLabel*> RibbonKeyTips::VisibleTips() const
{
    QList<QLabel*> labels;
    for (const QPointer<QLabel>& label : m_labels)
        if (label != nullptr && label->isVisible())
            labels.append(label);
    return labels;
}

bool RibbonKeyTips::HandleKey(const QKeyEvent& event)
{
    if (!m_active)
        return false;
    if (event.key() == Qt::Key_Escape)
    {
        if (m_topLevel)
            Hide();
        else
            Show();
        return true;
    }
    const QString text = event.text().toUpper();
    if (text.size() != 1 || !text[0].isLetterOrNumber())
        return true; // the tips keep the keyboard while they show
    const QString typed = m_typed + text;
    bool prefix = false;
    for (const RibbonKeyTip& tip : std::as_const(m_tips))
    {
        if (tip.Keys == typed)
        {
            // A copy, because ShowTips and Hide both clear m_tips and would leave a reference
            // dangling before the work is done.
            const RibbonKeyTip chosen = tip;
            if (chosen.Tab >= 0)
            {
                // Run comes before the new tips, since ShowTips drops those whose anchors are not
                // visible yet.
                chosen.Run();
                ShowTips(m_bar->TabKeyTips(chosen.Tab), false);
            }
            else
            {
                Hide();
                chosen.Run();
            }
            return true;
        }
        prefix = prefix || tip.Keys.startsWith(typed);
    }
    if (prefix)
    {
        // With tips FA and FB, F is kept and hides the labels not starting with it; a following X
        // matches nothing, so m_typed stays F.
        m_typed = typed;
        for (int i = 0; i < m_tips.size(); ++i)
            if (m_labels.value(i) != nullptr)
                m_labels[i]->setVisible(m_tips[i].Keys.startsWith(typed));
    }
    return true;
}
