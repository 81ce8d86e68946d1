#pragma once
// RibbonApplicationMenu: the popup of the application button: its items on the left (items with
// sub-items open their menu), the recent-file list on the right, the bottom-bar buttons below. A
// letter runs the item with that key tip or mnemonic, a digit opens that recent entry, Escape closes.
// Choosing anything closes the popup before the command runs.

#include "platform/ui/CommandTarget.h"
#include "platform/ui/RibbonElement.h"
#include "platform/ui/RibbonLayout.h"

#include <QFrame>
#include <QList>

class QLabel;
class QToolButton;
class QVBoxLayout;
class RecentFileList;

class RibbonApplicationMenu : public QFrame
{
    Q_OBJECT

public:
    RibbonApplicationMenu(const RibbonApplicationDef& definition, const RibbonBuildContext& context,
                          QWidget* parent = nullptr);

    void SetRecentFileList(RecentFileList* list) { m_recentFiles = list; }
    // Opens under the application button; refreshes the recent list and asks for an update pass first.
    void Popup(const QPoint& globalPosition);

    // The items and bottom-bar buttons with their sub-items.
    QList<RibbonElement*> AllElements() const;
    // The buttons of the recent list as last shown.
    const QList<QToolButton*>& RecentButtons() const { return m_recentButtons; }

signals:
    void Invoked(const CommandEvent& event);
    void UpdateRequested(const QList<RibbonElement*>& elements);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void AddElement(RibbonElement* element);
    void RefreshRecentList();
    void Choose(const CommandEvent& event);

    QList<RibbonElement*> m_elements;
    RecentFileList* m_recentFiles = nullptr;
    QVBoxLayout* m_recentLayout = nullptr;
    QList<QToolButton*> m_recentButtons;
};
