/*
 * Builds the ribbon's widgets from a layout and keeps its state: the active tab, the minimized
 * mode and the shown quick-access commands. Build discards the old elements before it creates new
 * ones, and their commands leave through Invoked. Tabs and stacked pages share one index. A
 * minimized ribbon shows its panels only for a moment, watched by an application-wide event
 * filter. Build has to come before AttachProfile, because saved quick-access choices are applied
 * only to entries that already exist.
 */
#include "platform/ui/RibbonBar.h"

#include "platform/system/AppProfile.h"
#include "platform/ui/RibbonApplicationMenu.h"
#include "platform/ui/RibbonButton.h"
#include "platform/ui/RibbonElement.h"
#include "platform/ui/RibbonHoverWidget.h"
#include "platform/ui/RibbonToolButton.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

const char* const StateSection = "Ribbon";
const char* const MinimizedEntry = "Minimized";
const char* const QuickAccessValue = "QuickAccess";
// Small elements stack in columns of this many rows beside the large ones.
constexpr int SmallRows = 3;

// A panel: its elements over its label, framed.
class RibbonPanelFrame : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Mid));
        // Only the right edge is drawn, a little short of top and bottom, so a single line
        // separates neighbouring panels.
        painter.drawLine(width() - 1, 2, width() - 1, height() - 3);
    }
};

} // namespace

// The tabs, painted from the palette: the active one in the panel colour, joined to the panel area.
class RibbonTabStrip : public RibbonHoverWidget
{
public:
    explicit RibbonTabStrip(RibbonBar* bar) : RibbonHoverWidget(bar), m_bar(bar)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // Painting, hit testing and key tips all take their geometry from here, so they agree. Labels
    // 40 and 30 pixels wide put tab 0 at x 4 to 67 and start tab 1 at 70. An index without a tab
    // gives an empty rectangle.
    QRect TabRect(int index) const
    {
        int x = 4;
        const QFontMetrics metrics = fontMetrics();
        for (int i = 0; i < m_bar->m_tabs.size(); ++i)
        {
            const int width = metrics.horizontalAdvance(m_bar->m_tabs[i].Definition.Label) + 24;
            if (i == index)
                return QRect(x, 2, width, height() - 2);
            x += width + 2;
        }
        return QRect();
    }

    QSize sizeHint() const override
    {
        const int count = static_cast<int>(m_bar->m_tabs.size());
        const QRect last = TabRect(count - 1);
        return QSize(count > 0 ? last.right() + 4 : 0, fontMetrics().height() + 10);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // A minimized ribbon marks no tab as active until its panels are popped up, as there is no
        // panel area to join.
        const bool panelsShown = !m_bar->m_minimized || m_bar->m_poppedUp;
        for (int i = 0; i < m_bar->m_tabs.size(); ++i)
        {
            const QRect tab = TabRect(i);
            if (i == m_bar->m_activeTab && panelsShown)
            {
                painter.setPen(palette().color(QPalette::Mid));
                painter.setBrush(palette().color(QPalette::Midlight));
                // The outline is extended past the bottom of the strip, where it is clipped, which
                // leaves the tab open towards the panels. The width is one less because drawRect
                // puts its right line one pixel beyond the rectangle.
                painter.drawRect(tab.adjusted(0, 0, -1, 2));
            }
            else if (i == HoverIndex())
            {
                painter.setPen(Qt::NoPen);
                painter.setBrush(palette().color(QPalette::Light));
                painter.drawRect(tab.adjusted(1, 1, -1, 0));
            }
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(tab, Qt::AlignCenter, m_bar->m_tabs[i].Definition.Label);
        }
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        const int index = HitTest(event->position().toPoint());
        if (event->button() == Qt::LeftButton && index >= 0)
            m_bar->TabClicked(index, false);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        const int index = HitTest(event->position().toPoint());
        if (event->button() == Qt::LeftButton && index >= 0)
            m_bar->TabClicked(index, true);
    }

private:
    int HitTest(QPoint point) const override
    {
        for (int i = 0; i < m_bar->m_tabs.size(); ++i)
            if (TabRect(i).contains(point))
                return i;
        return -1;
    }

    // The strip keeps no tab data of its own and reads the bar's members, so the bar has to call
    // update or updateGeometry on it after changing them.
    RibbonBar* m_bar;
};

RibbonBar::RibbonBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"RibbonBar"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_quickAccessRow = new QWidget(this);
    m_quickAccessLayout = new QHBoxLayout(m_quickAccessRow);
    m_quickAccessLayout->setContentsMargins(4, 1, 4, 1);
    m_quickAccessLayout->setSpacing(0);
    m_quickAccessMenuButton = new RibbonToolButton(m_quickAccessRow);
    m_quickAccessMenuButton->setObjectName(u"RibbonQuickAccessMenu"_s);
    m_quickAccessMenuButton->setAutoRaise(true);
    m_quickAccessMenuButton->setArrowType(Qt::DownArrow);
    m_quickAccessMenuButton->setPopupMode(QToolButton::InstantPopup);
    // The arrow is the button; no second arrow for its menu.
    m_quickAccessMenuButton->setStyleSheet(u"QToolButton::menu-indicator { image: none; }"_s);
    m_quickAccessMenu = new QMenu(m_quickAccessMenuButton);
    m_quickAccessMenuButton->setMenu(m_quickAccessMenu);
    m_quickAccessLayout->addWidget(m_quickAccessMenuButton);
    m_quickAccessLayout->addStretch();
    layout->addWidget(m_quickAccessRow);

    m_tabRow = new QWidget(this);
    m_tabRow->setObjectName(u"RibbonTabRow"_s);
    auto* tabLayout = new QHBoxLayout(m_tabRow);
    tabLayout->setContentsMargins(2, 0, 2, 0);
    tabLayout->setSpacing(2);
    m_applicationButton = new QToolButton(m_tabRow);
    m_applicationButton->setObjectName(u"RibbonApplicationButton"_s);
    m_applicationButton->setAutoRaise(true);
    connect(m_applicationButton, &QToolButton::clicked, this, &RibbonBar::ShowApplicationMenu);
    tabLayout->addWidget(m_applicationButton);
    m_tabStrip = new RibbonTabStrip(this);
    // The constructor parents the strip to the bar it reads from; here it moves into the row that
    // lays it out.
    m_tabStrip->setParent(m_tabRow);
    tabLayout->addWidget(m_tabStrip, 1);
    layout->addWidget(m_tabRow);

    m_panels = new QStackedWidget(this);
    m_panels->setObjectName(u"RibbonPanelArea"_s);
    layout->addWidget(m_panels);
}

RibbonBar::~RibbonBar()
{
    // The bar can be destroyed while its panels are popped up and the filter is installed.
    // Removing a filter that is not installed does nothing.
    qApp->removeEventFilter(this);
}

void RibbonBar::Clear()
{
    // Comes first so that neither the application-wide filter nor m_poppedUp outlasts the pages
    // they belong to.
    ShowPanelsForMoment(false);
    for (Tab& tab : m_tabs)
        delete tab.Page;
    m_tabs.clear();
    // The tab row survives a rebuild, so these are deleted one by one. The widget goes before the
    // element because it is reached through it.
    for (RibbonElement* element : std::as_const(m_rightElements))
    {
        delete element->Widget();
        delete element;
    }
    m_rightElements.clear();
    for (QuickAccessEntry& entry : m_quickAccess)
    {
        delete entry.Element->Widget();
        delete entry.Element;
    }
    // The entries point to the menu's actions, so they are dropped before clear() deletes those
    // actions.
    m_quickAccess.clear();
    m_quickAccessMenu->clear();
    delete m_applicationMenu;
    m_applicationMenu = nullptr;
    m_activeTab = -1;
}

void RibbonBar::AddElement(RibbonElement* element, QList<RibbonElement*>& list)
{
    list.append(element);
    connect(element, &RibbonElement::Invoked, this,
            [this](const CommandEvent& event)
            {
                // Popped-up panels are hidden before the command goes out, so a dialog it opens
                // does not appear with them still showing. In any other state this call does
                // nothing.
                ShowPanelsForMoment(false);
                emit Invoked(event);
            });
    connect(element, &RibbonElement::PopupOpening, this,
            [this](RibbonElement* opening) { emit UpdateRequested(opening->AllElements()); });
}

// Fills the grid column by column, with small elements stacked and tall ones given a column of
// their own. Three small elements, a large one and another small one land in column 0 (rows 0 to
// 2), column 1 and column 2 (row 0).
QWidget* RibbonBar::BuildPanel(const RibbonPanelDef& panel, const RibbonBuildContext& context, Tab& tab,
                               QWidget* parent)
{
    auto* frame = new RibbonPanelFrame(parent);
    frame->setObjectName(u"RibbonPanel"_s);
    auto* outer = new QVBoxLayout(frame);
    outer->setContentsMargins(3, 2, 4, 1);
    outer->setSpacing(1);
    auto* grid = new QGridLayout;
    grid->setSpacing(1);
    int column = 0;
    int row = 0;
    for (const RibbonElementDef& definition : panel.Elements)
    {
        RibbonElement* element = RibbonElement::Create(definition, context, frame);
        if (element == nullptr)
            continue;
        AddElement(element, tab.Elements);
        const bool tall = definition.Large || definition.Kind == RibbonKind::Separator;
        if (tall)
        {
            // A partly filled column is closed first. Two small elements before a large one leave
            // row 2 of column 0 empty, and the large one goes to column 1.
            if (row > 0)
            {
                ++column;
                row = 0;
            }
            grid->addWidget(element->Widget(), 0, column, SmallRows, 1);
            ++column;
            continue;
        }
        grid->addWidget(element->Widget(), row, column, Qt::AlignLeft | Qt::AlignVCenter);
        if (++row == SmallRows)
        {
            row = 0;
            ++column;
        }
    }
    outer->addLayout(grid, 1);
    auto* label = new QLabel(panel.Label, frame);
    label->setObjectName(u"RibbonPanelLabel"_s);
    label->setAlignment(Qt::AlignCenter);
    label->setForegroundRole(QPalette::WindowText);
    outer->addWidget(label);
    return frame;
}

void RibbonBar::BuildQuickAccess(const RibbonLayout& layout, const RibbonBuildContext& context)
{
    RibbonBuildContext quick = context;
    // Works on a copy of the context, so that only these buttons report quick access as their
    // source.
    quick.Source = CommandSource::QuickAccess;
    int position = 0;
    for (const RibbonQuickAccessDef& item : layout.QuickAccess)
    {
        // A command the layout has no element for is skipped.
        const RibbonElementDef* found = layout.FindElement(item.Id);
        if (found == nullptr)
            continue;
        // The definition is copied and reduced to a small plain button, so a command that is large
        // or has a menu elsewhere appears here without its sub-items.
        RibbonElementDef definition = *found;
        definition.Kind = RibbonKind::Button;
        definition.Large = false;
        definition.MenuOnly = false;
        definition.Items.clear();
        // The cast relies on Create returning a RibbonButton for the kind set above.
        auto* button = static_cast<RibbonButton*>(RibbonElement::Create(definition, quick, m_quickAccessRow));
        button->SetShowLabel(false);
        // AddElement needs a list to append to, but these buttons are tracked in m_quickAccess, so
        // this one is thrown away.
        QList<RibbonElement*> list;
        AddElement(button, list);
        // The position advances only for buttons really created, which keeps them in layout order
        // ahead of the menu button and the stretch.
        m_quickAccessLayout->insertWidget(position++, button->Widget());
        button->Widget()->setVisible(item.Shown);

        QAction* action = m_quickAccessMenu->addAction(definition.Label);
        action->setCheckable(true);
        action->setChecked(item.Shown);
        const UINT id = item.Id;
        // Setting the check mark from code does not emit triggered, so SetQuickAccessShown can
        // update the action without being called again.
        connect(action, &QAction::triggered, this,
                [this, id](bool checked) { SetQuickAccessShown(id, checked); });
        m_quickAccess.append({item.Id, item.Shown, button, action});
    }
}

void RibbonBar::Build(const RibbonLayout& layout)
{
    Clear();
    RibbonBuildContext context;
    context.SmallImages = layout.SmallImages;
    context.SmallImageSize = layout.SmallImageSize;
    context.LargeImages = layout.LargeImages;
    context.LargeImageSize = layout.LargeImageSize;

    m_applicationButton->setText(layout.Application.Label);
    m_applicationKeyTip = layout.Application.KeyTip;
    m_applicationMenu = new RibbonApplicationMenu(layout.Application, context, this);
    // The menu is new after each build, so a list set earlier has to be passed on again.
    m_applicationMenu->SetRecentFileList(m_recentFiles);
    connect(m_applicationMenu, &RibbonApplicationMenu::Invoked, this, &RibbonBar::Invoked);
    connect(m_applicationMenu, &RibbonApplicationMenu::UpdateRequested, this, &RibbonBar::UpdateRequested);

    auto* tabLayout = static_cast<QHBoxLayout*>(m_tabRow->layout());
    for (const RibbonElementDef& definition : layout.TabRight)
    {
        RibbonElement* element = RibbonElement::Create(definition, context, m_tabRow);
        if (element == nullptr)
            continue;
        AddElement(element, m_rightElements);
        // Added after the tab strip, whose stretch factor pushes these elements to the right end
        // of the row.
        tabLayout->addWidget(element->Widget());
    }

    for (const RibbonTabDef& tabDefinition : layout.Tabs)
    {
        Tab tab;
        tab.Definition = tabDefinition;
        tab.Page = new QWidget(m_panels);
        auto* pageLayout = new QHBoxLayout(tab.Page);
        pageLayout->setContentsMargins(2, 2, 2, 2);
        pageLayout->setSpacing(2);
        for (const RibbonPanelDef& panel : tabDefinition.Panels)
            pageLayout->addWidget(BuildPanel(panel, context, tab, tab.Page));
        pageLayout->addStretch();
        // The page and its tab are appended in the same pass, so the stack index equals the tab
        // index that SetActiveCategory uses.
        m_panels->addWidget(tab.Page);
        // The list stores a copy, so the tab is appended only after BuildPanel has filled its
        // elements.
        m_tabs.append(tab);
    }
    BuildQuickAccess(layout, context);
    m_tabStrip->updateGeometry();
    SetActiveCategory(m_tabs.isEmpty() ? -1 : 0);
    m_panels->setVisible(!m_minimized && !m_tabs.isEmpty());
}

// The first match follows the order of AllElements: tabs, right-hand elements, application menu,
// quick access. An element on a tab therefore wins over its quick-access copy.
RibbonElement* RibbonBar::FindByID(UINT id) const
{
    const QList<RibbonElement*> all = FindAllByID(id);
    return all.isEmpty() ? nullptr : all.first();
}

QList<RibbonElement*> RibbonBar::FindAllByID(UINT id) const
{
    QList<RibbonElement*> found;
    // ID 0 finds nothing, even if elements carry it.
    if (id == 0)
        return found;
    for (RibbonElement* element : AllElements())
        if (element->GetID() == id)
            found.append(element);
    return found;
}

QList<RibbonElement*> RibbonBar::AllElements() const
{
    QList<RibbonElement*> all;
    for (const Tab& tab : m_tabs)
        for (RibbonElement* element : tab.Elements)
            all += element->AllElements();
    for (RibbonElement* element : m_rightElements)
        all += element->AllElements();
    if (m_applicationMenu != nullptr)
        all += m_applicationMenu->AllElements();
    for (const QuickAccessEntry& entry : m_quickAccess)
        all += entry.Element;
    return all;
}

QString RibbonBar::GetCategoryLabel(int index) const
{
    return index >= 0 && index < m_tabs.size() ? m_tabs[index].Definition.Label : QString();
}

void RibbonBar::SetActiveCategory(int index)
{
    // An index of -1 is accepted and means no active tab; anything else out of range leaves the
    // current tab as it is.
    if (index < -1 || index >= m_tabs.size())
        return;
    m_activeTab = index;
    if (index >= 0)
        m_panels->setCurrentIndex(index);
    m_tabStrip->update();
}

QWidget* RibbonBar::TabStrip() const
{
    return m_tabStrip;
}

QRect RibbonBar::TabRect(int index) const
{
    return m_tabStrip->TabRect(index);
}

QWidget* RibbonBar::PanelArea() const
{
    return m_panels;
}

void RibbonBar::SetMinimized(bool minimized)
{
    // Has to run before m_minimized changes, because ShowPanelsForMoment ignores calls on a ribbon
    // that is not minimized and the event filter would then stay installed. It also ends the popup
    // when the mode stays the same.
    ShowPanelsForMoment(false);
    if (minimized == m_minimized)
        return;
    m_minimized = minimized;
    m_panels->setVisible(!m_minimized && !m_tabs.isEmpty());
    m_tabStrip->update();
    WriteState();
    emit MinimizedChanged(m_minimized);
}

void RibbonBar::ShowPanelsForMoment(bool show)
{
    // Repeated calls change nothing, which keeps installing and removing the filter in pairs and
    // lets callers hide the panels without checking the state.
    if (!m_minimized || show == m_poppedUp)
        return;
    m_poppedUp = show;
    m_panels->setVisible(show);
    if (show)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
    m_tabStrip->update();
}

void RibbonBar::TabClicked(int index, bool doubleClick)
{
    // Qt delivers an ordinary press before the double click, so the same tab has already been
    // clicked once when this runs.
    if (doubleClick)
    {
        SetActiveCategory(index);
        ToggleMinimize();
        return;
    }
    SetActiveCategory(index);
    if (m_minimized)
        ShowPanelsForMoment(true);
}

bool RibbonBar::eventFilter(QObject* watched, QEvent* event)
{
    // While a minimised ribbon shows a tab's panels, a click elsewhere hides them again.
    if (m_poppedUp && event->type() == QEvent::MouseButtonPress && watched->isWidgetType())
    {
        auto* widget = static_cast<QWidget*>(watched);
        // Menus opened from the panels are windows of their own and not descendants of the bar's
        // window, so a press in a popup window does not count as a click elsewhere.
        const bool inPopup = widget->window()->windowType() == Qt::Popup;
        if (!inPopup && widget != this && !isAncestorOf(widget))
            ShowPanelsForMoment(false);
    }
    // The press is passed on, so the widget that was clicked still reacts to it.
    return QWidget::eventFilter(watched, event);
}

QList<UINT> RibbonBar::GetQuickAccessCommands() const
{
    QList<UINT> ids;
    for (const QuickAccessEntry& entry : m_quickAccess)
        ids.append(entry.Id);
    return ids;
}

bool RibbonBar::IsQuickAccessShown(UINT id) const
{
    for (const QuickAccessEntry& entry : m_quickAccess)
        if (entry.Id == id)
            return entry.Shown;
    return false;
}

void RibbonBar::SetQuickAccessShown(UINT id, bool shown)
{
    // The loop does not stop at the first match, so a command listed twice has both buttons
    // changed. Entries already in the wanted state are skipped, which also avoids needless writes
    // to the profile.
    for (QuickAccessEntry& entry : m_quickAccess)
        if (entry.Id == id && entry.Shown != shown)
        {
            entry.Shown = shown;
            entry.Element->Widget()->setVisible(shown);
            entry.MenuAction->setChecked(shown);
            WriteState();
        }
}

void RibbonBar::SetRecentFileList(RecentFileList* list)
{
    m_recentFiles = list;
    if (m_applicationMenu != nullptr)
        m_applicationMenu->SetRecentFileList(list);
}

void RibbonBar::ShowApplicationMenu()
{
    if (m_applicationMenu == nullptr)
        return;
    ShowPanelsForMoment(false);
    // The popup's top-left corner is placed at the lower left corner of the button.
    m_applicationMenu->Popup(m_applicationButton->mapToGlobal(QPoint(0, m_applicationButton->height())));
}

void RibbonBar::AttachProfile(AppProfile* profile)
{
    // While loading there is no attached profile, so the setters called by LoadState cannot write
    // a half-loaded state back. Passing null simply detaches the bar.
    m_profile = nullptr;
    if (profile != nullptr)
        LoadState(*profile);
    m_profile = profile;
}

void RibbonBar::LoadState(const AppProfile& profile)
{
    // The default "*" stands for a missing entry and keeps the visibility given by the layout. A
    // stored list such as "101,205" shows exactly those commands, and one without IDs hides them
    // all.
    const CString shown = profile.GetProfileString(StateSection, QuickAccessValue, "*");
    if (shown != "*")
    {
        QList<UINT> ids;
        // Text that is not a number becomes 0, which affects nothing unless a command has that ID.
        for (const QString& text : ToQString(shown).split(u',', Qt::SkipEmptyParts))
            ids.append(text.toUInt());
        for (const QuickAccessEntry& entry : std::as_const(m_quickAccess))
            SetQuickAccessShown(entry.Id, ids.contains(entry.Id));
    }
    SetMinimized(profile.GetProfileInt(StateSection, MinimizedEntry, 0) != 0);
}

void RibbonBar::SaveState(AppProfile& profile) const
{
    // The IDs of the shown commands are written in bar order, separated by commas, which is the
    // form LoadState splits again.
    QStringList shown;
    for (const QuickAccessEntry& entry : m_quickAccess)
        if (entry.Shown)
            shown.append(QString::number(entry.Id));
    profile.WriteProfileString(StateSection, QuickAccessValue, FromQString(shown.join(u',')));
    profile.WriteProfileInt(StateSection, MinimizedEntry, m_minimized ? 1 : 0);
}

void RibbonBar::WriteState()
{
    if (m_profile != nullptr)
        SaveState(*m_profile);
}

// The returned actions hold element pointers and tab indexes, so the tips must not be used after
// the bar has been cleared or rebuilt.
QList<RibbonKeyTip> RibbonBar::TopKeyTips()
{
    QList<RibbonKeyTip> tips;
    if (m_applicationMenu != nullptr && !m_applicationKeyTip.isEmpty())
        tips.append({m_applicationKeyTip, m_applicationButton, QRect(), [this] { ShowApplicationMenu(); }});
    // The quick-access commands are numbered as they stand.
    int number = 1;
    // Only shown commands use up a number: with the first of three hidden, the other two get 1 and
    // 2.
    for (const QuickAccessEntry& entry : std::as_const(m_quickAccess))
        if (entry.Shown)
        {
            RibbonElement* element = entry.Element;
            tips.append({QString::number(number++), element->Widget(), QRect(),
                         [element]
                         {
                             // A typed quick-access tip runs the command as the bar's button does.
                             if (auto* button = qobject_cast<QToolButton*>(element->Widget()))
                                 button->click();
                         }});
        }
    for (int i = 0; i < m_tabs.size(); ++i)
        if (!m_tabs[i].Definition.KeyTip.isEmpty())
        {
            // All tabs are painted in one widget, so the tip carries the tab's rectangle within
            // the strip. Tips for elements leave the rectangle empty, as they have a widget of
            // their own.
            RibbonKeyTip tip{m_tabs[i].Definition.KeyTip, m_tabStrip, TabRect(i),
                             [this, i]
                             {
                                 // Does the same as a single click on the tab, including the
                                 // momentary display on a minimized ribbon.
                                 SetActiveCategory(i);
                                 if (m_minimized)
                                     ShowPanelsForMoment(true);
                             }};
            // This is the index that TabKeyTips accepts for the tips inside the tab.
            tip.Tab = i;
            tips.append(tip);
        }
    for (RibbonElement* element : std::as_const(m_rightElements))
        if (!element->GetKeys().isEmpty())
            tips.append(
                {element->GetKeys(), element->Widget(), QRect(), [element] { element->RunKeyTip(); }});
    return tips;
}

QList<RibbonKeyTip> RibbonBar::TabKeyTips(int tab)
{
    QList<RibbonKeyTip> tips;
    if (tab < 0 || tab >= m_tabs.size())
        return tips;
    // Sub-items are included as well, but an element without a widget is left out because its tip
    // would have nothing to be placed on.
    for (RibbonElement* top : std::as_const(m_tabs[tab].Elements))
        for (RibbonElement* element : top->AllElements())
            if (!element->GetKeys().isEmpty() && element->Widget() != nullptr)
                tips.append(
                    {element->GetKeys(), element->Widget(), QRect(), [element] { element->RunKeyTip(); }});
    return tips;
}

void RibbonBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    // The bar paints the band behind the pages itself, in the same palette colour the strip gives
    // the active tab, so that the two look joined. With the panels hidden only the window colour
    // remains.
    if (m_panels->isVisible())
    {
        const QRect area = m_panels->geometry();
        painter.fillRect(area, palette().color(QPalette::Midlight));
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(area.topLeft(), area.topRight());
        painter.drawLine(area.bottomLeft(), area.bottomRight());
    }
}
