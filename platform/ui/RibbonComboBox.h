#pragma once
// RibbonComboBox: a labelled combo box of the ribbon. A picked item is reported as the element's command
// with CommandCode::SelectionChanged, typed text confirmed with Enter (that is not an item) with
// CommandCode::TextEntered and no item selected. Items selected or texts set by code report nothing.
// The font kind lists the scalable font families of FontDatabase, the designer's aliases included.

#include "platform/ui/RibbonElement.h"

class QComboBox;
class QLabel;

class RibbonComboBox : public RibbonElement
{
    Q_OBJECT

public:
    RibbonComboBox(const RibbonElementDef& definition, const RibbonBuildContext& context, QWidget* parent);

    QComboBox* ComboBox() const { return m_combo; }

    int AddItem(const QString& text);
    void RemoveAllItems();
    int GetCount() const;
    QString GetItem(int index) const;
    // Index of the item with exactly this text, or -1.
    int FindItem(const QString& text) const;
    // Selects an item (-1: none, leaving the edit text empty); false for an index out of range.
    bool SelectItem(int index);
    // Selects the item with this text; false (and nothing selected) when there is none.
    bool SelectItem(const QString& text);
    int GetCurSel() const { return m_curSel; }
    QString GetEditText() const;
    void SetEditText(const QString& text);

    void RunKeyTip() override;

protected:
    void StateChanged() override;

private:
    QComboBox* m_combo = nullptr;
    QLabel* m_label = nullptr;
    int m_curSel = -1;
};
