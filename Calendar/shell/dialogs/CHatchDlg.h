#pragma once
// The pattern page of the fill-effects dialog: 48 hatch cells, the name of the chosen one, and the
// foreground and background colours.

#include "Calendar/shell/dialogs/CComboButton.h"
#include "Calendar/shell/dialogs/CTStatic.h"
#include "Calendar/shell/dialogs/FillEffectsPage.h"
#include "platform/core/CString.h"

class CHatchDlg : public FillEffectsPage
{
    Q_OBJECT
public:
    explicit CHatchDlg(QWidget* dialog);
    void OnInitDialog();

    // The rectangle of cell k (0 to 47) and the cell at a point, or -1.
    QRect CellRect(int k) const { return DialogRect(3 + 19 * (k / 6), 17 + 14 * (k % 6), 18, 13); }
    int CellAt(const QPoint& point) const;

    CComboButton ForeButton{this};
    CComboButton BackButton{this};
    CTStatic NameLabel{this};
    CTStatic PatternLabel{this};
    CTStatic ForeLabel{this};
    CTStatic BackLabel{this};
    int HatchStyles[48] = {};
    CString HatchNames[48];
    QPointer<CColorMenu> ForeColorMenu;
    QPointer<CColorMenu> BackColorMenu;
    int PickingColor = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void HidePalettes() override;
    void OnColorMenuClosed() override;
};
