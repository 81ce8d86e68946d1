#pragma once
// RibbonBar: the ribbon of the window, built from a RibbonLayout: the quick-access bar with its
// customisation menu, the tab row (application button, tabs, the elements right of the tabs) and the
// panels of the active tab. Elements are found by command id; an id the layout lacks gives null, so
// services that look an element up do nothing for it. The ribbon paints its tab row and panel area
// from the palette, so a look (ApplicationLook) recolours it.
//
// The ribbon can be minimised (only the tab row shows; a tab click shows its panels until a command runs
// or the user clicks elsewhere). Its state, minimised and the quick-access commands shown, is kept in the
// application profile when one is attached.

#include "platform/ui/CommandTarget.h"
#include "platform/ui/RibbonElement.h"
#include "platform/ui/RibbonLayout.h"

#include <QList>
#include <QWidget>

#include <functional>

class AppProfile;
class QStackedWidget;
class QHBoxLayout;
class QMenu;
class QToolButton;
class RecentFileList;
class RibbonApplicationMenu;
class RibbonTabStrip;

// A place where a key tip shows and what typing it does.
struct RibbonKeyTip
{
    QString Keys;
    QWidget* Anchor = nullptr;
    QRect Area; // in the anchor's coordinates; empty: the whole anchor
    std::function<void()> Run;
    int Tab = -1; // a tab's key tip: the tab it opens
};

class RibbonBar : public QWidget
{
    Q_OBJECT

public:
    explicit RibbonBar(QWidget* parent = nullptr);
    ~RibbonBar() override;

    // Builds every widget from the layout (replacing what was there).
    void Build(const RibbonLayout& layout);

    // The first element with the id (tabs, right of the tabs, application button, quick-access bar, in
    // that order, sub-items included), or null.
    RibbonElement* FindByID(UINT id) const;
    QList<RibbonElement*> FindAllByID(UINT id) const;
    // Every element with its sub-items.
    QList<RibbonElement*> AllElements() const;

    int GetCategoryCount() const { return static_cast<int>(m_tabs.size()); }
    QString GetCategoryLabel(int index) const;
    int GetActiveCategory() const { return m_activeTab; }
    void SetActiveCategory(int index);
    // The tab row (application button, tabs, elements right of the tabs), the strip of tabs in it and
    // one tab's rectangle in the strip.
    QWidget* TabRow() const { return m_tabRow; }
    QWidget* TabStrip() const;
    QRect TabRect(int index) const;
    // The panel area of the tabs.
    QWidget* PanelArea() const;

    bool IsMinimized() const { return m_minimized; }
    void SetMinimized(bool minimized);
    void ToggleMinimize() { SetMinimized(!m_minimized); }
    // While minimised: whether a tab's panels are shown for the moment.
    bool IsPanelPoppedUp() const { return m_poppedUp; }

    // The quick-access commands of the layout, shown or hidden.
    QList<UINT> GetQuickAccessCommands() const;
    bool IsQuickAccessShown(UINT id) const;
    void SetQuickAccessShown(UINT id, bool shown);
    QToolButton* QuickAccessMenuButton() const { return m_quickAccessMenuButton; }
    QMenu* QuickAccessMenu() const { return m_quickAccessMenu; }

    QToolButton* ApplicationButton() const { return m_applicationButton; }
    RibbonApplicationMenu* ApplicationMenu() const { return m_applicationMenu; }
    void SetRecentFileList(RecentFileList* list);
    void ShowApplicationMenu();

    // Reads the state from the profile and from then on writes every change to it (null detaches).
    void AttachProfile(AppProfile* profile);
    void LoadState(const AppProfile& profile);
    void SaveState(AppProfile& profile) const;

    // Key tips of the top level (application button, quick-access bar, tabs, right of the tabs) and
    // of one tab's elements.
    QList<RibbonKeyTip> TopKeyTips();
    QList<RibbonKeyTip> TabKeyTips(int tab);

signals:
    void Invoked(const CommandEvent& event);
    // Elements about to be shown in a menu or palette want an update pass.
    void UpdateRequested(const QList<RibbonElement*>& elements);
    void MinimizedChanged(bool minimized);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class RibbonTabStrip;
    struct Tab
    {
        RibbonTabDef Definition;
        QWidget* Page = nullptr;
        QList<RibbonElement*> Elements; // top-level elements of the tab's panels, in order
    };
    struct QuickAccessEntry
    {
        UINT Id = 0;
        bool Shown = true;
        RibbonElement* Element = nullptr;
        QAction* MenuAction = nullptr;
    };

    void Clear();
    void AddElement(RibbonElement* element, QList<RibbonElement*>& list);
    QWidget* BuildPanel(const RibbonPanelDef& panel, const RibbonBuildContext& context, Tab& tab,
                        QWidget* parent);
    void BuildQuickAccess(const RibbonLayout& layout, const RibbonBuildContext& context);
    void ShowPanelsForMoment(bool show);
    void WriteState();
    void TabClicked(int index, bool doubleClick);

    QWidget* m_quickAccessRow = nullptr;
    QHBoxLayout* m_quickAccessLayout = nullptr;
    QToolButton* m_quickAccessMenuButton = nullptr;
    QMenu* m_quickAccessMenu = nullptr;
    QWidget* m_tabRow = nullptr;
    RibbonTabStrip* m_tabStrip = nullptr;
    QToolButton* m_applicationButton = nullptr;
    RibbonApplicationMenu* m_applicationMenu = nullptr;
    QString m_applicationKeyTip;
    QStackedWidget* m_panels = nullptr;

    QList<Tab> m_tabs;
    QList<RibbonElement*> m_rightElements;
    QList<QuickAccessEntry> m_quickAccess;
    int m_activeTab = -1;
    bool m_minimized = false;
    bool m_poppedUp = false;
    AppProfile* m_profile = nullptr;
    RecentFileList* m_recentFiles = nullptr;
};
