#pragma once
// The spacing dialog of word art: character spacing, line spacing and the side and top gaps, each with
// a list of presets that fills its edit.

#include "Calendar/shell/dialogs/CDlgButton.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>

class CSetfontLeading : public QDialog
{
    Q_OBJECT
public:
    explicit CSetfontLeading(QWidget* parent = nullptr);

    // Takes the four values from the current style and settings, selects the presets, fills the edits.
    void OnInitDialog();
    // The selection change of list 0 to 3 (1416 to 1419).
    void OnSelectionChanged(int list);
    // Reads and checks the four edits; false (after the message) when one is out of its range.
    bool ReadEdits();

    int CharSpacing = 0;
    int LineSpacing = 0;
    int SideGap = 0;
    int TopGap = 0;
    QComboBox CharSpacingCombo{this};
    QComboBox LineSpacingCombo{this};
    QComboBox SideGapCombo{this};
    QComboBox TopGapCombo{this};
    QLineEdit Edits[4]; // 1300 to 1303: character spacing, line spacing, side gap, top gap
    CDlgButton OkButton{this};
    CDlgButton CancelButton{this};

protected:
    void accept() override;

private:
    QComboBox* Combo(int list);
};

// After the dialog ended with OK: the values go into the current style and settings with
// CEnvParam::SpacingChanged, for the main view to apply.
void ApplySpacing(const CSetfontLeading& dialog);
