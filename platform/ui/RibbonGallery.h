#pragma once
// RibbonGallery: a split button over a palette of icons in groups, with sub-item buttons below the
// palette. Items are numbered through the groups in order (a group of 60 then one of 10: the second
// group's items are 60 to 69). Picking an item, or clicking the button itself, runs the gallery's
// command; GetLastSelectedItem then tells which item was picked, -1 for the button itself. The selected
// item is the one the palette highlights; code sets it (SelectItem) and a pick sets it too.

#include "platform/ui/RibbonElement.h"

#include <QList>
#include <QRect>

class QToolButton;
class QWidgetAction;

class RibbonGallery : public RibbonElement
{
    Q_OBJECT

public:
    RibbonGallery(const RibbonElementDef& definition, const RibbonBuildContext& context, QWidget* parent);

    QToolButton* Button() const { return m_button; }
    // The palette shown when the gallery opens.
    QWidget* Palette() const;

    void AddGroup(const QString& label, const QList<QIcon>& icons);
    // A group of count square icons of the given size cut from an image strip.
    void AddGroup(const QString& label, const QString& stripPath, int size, int count);
    // Removes every group; the sub-items stay.
    void Clear();
    // Adds a button below the palette.
    void AddSubItem(const RibbonElementDef& definition);
    void RemoveAllSubItems();
    void SetIconsInRow(int count);
    int GetIconsInRow() const { return m_columns; }

    int GetCount() const;
    int GetGroupCount() const { return static_cast<int>(m_groups.size()); }
    // -1 selects nothing.
    void SelectItem(int index);
    int GetSelectedItem() const { return m_selected; }
    // The item the user last picked, or -1 when the button itself was clicked last.
    int GetLastSelectedItem() const { return m_lastPicked; }
    // Where an item lies in the palette, or an empty rectangle.
    QRect ItemRect(int index) const;

    void RunKeyTip() override;

protected:
    void StateChanged() override;

private:
    friend class RibbonGalleryPalette;
    struct Group
    {
        QString Label;
        QList<QIcon> Icons;
    };
    void Pick(int index);
    void Relayout();

    QToolButton* m_button = nullptr;
    QWidgetAction* m_paletteAction = nullptr;
    QList<Group> m_groups;
    int m_columns = 4;
    int m_selected = -1;
    int m_lastPicked = -1;
};
