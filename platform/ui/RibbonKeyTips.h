#pragma once
// RibbonKeyTips: the key tips of a ribbon window. Show() puts the top-level tips (application button,
// quick-access bar, tabs, elements right of the tabs) over the window; typing a tab's tip opens the tab
// and shows its elements' tips; typing an element's tip runs it and ends the tips. Escape goes back one
// level; a key that no tip begins with is ignored.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QKeyEvent;
class QLabel;
class QWidget;
class RibbonBar;
struct RibbonKeyTip;

class RibbonKeyTips : public QObject
{
    Q_OBJECT

public:
    RibbonKeyTips(RibbonBar* bar, QWidget* window);
    ~RibbonKeyTips() override;

    bool IsActive() const { return m_active; }
    void Show();
    void Hide();
    // Handles a key while the tips show; true when it was used.
    bool HandleKey(const QKeyEvent& event);
    // The tips on screen (their texts are the keys).
    QList<QLabel*> VisibleTips() const;

private:
    void ShowTips(const QList<RibbonKeyTip>& tips, bool topLevel);
    void ClearLabels();

    RibbonBar* m_bar;
    QWidget* m_window;
    QList<RibbonKeyTip> m_tips;
    QList<QPointer<QLabel>> m_labels;
    QString m_typed;
    bool m_active = false;
    bool m_topLevel = true;
};
