#pragma once
// The format dialog of word art, its background box and vector shapes: fill, outline and shadow
// through the colour palettes and the line-style popup, and fill transparency, line weight, shadow
// offsets and fade depth through edits. Preview applies the settings to the selection; Cancel puts the
// selection back.

#include "Calendar/settings/CFontstyle.h"
#include "Calendar/shell/dialogs/CColorMenu.h"
#include "Calendar/shell/dialogs/CComboButton.h"
#include "Calendar/shell/dialogs/CDlgButton.h"
#include "Calendar/shell/dialogs/CLinetypeMenu.h"
#include "Calendar/shell/dialogs/CTStatic.h"
#include "Calendar/shell/dialogs/DialogLayout.h"
#include "Calendar/shell/dialogs/DialogMessages.h"
#include "platform/ui/WindowMessage.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>

class CArtfontstylesetDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int ModeWordArt = 10;
    static constexpr int ModeShape = 11;
    static constexpr int ModeBackground = 4;
    static constexpr int FlagCount = 20;

    explicit CArtfontstylesetDlg(QWidget* parent = nullptr);
    ~CArtfontstylesetDlg() override;

    // Runs the dialog modally on the current style in the mode set before.
    int DoModal();
    void OnInitDialog();
    // Sets the title, label 359 and the enabled states of the mode and the working style.
    void SetMode(int mode);
    void OnPreview();
    // Takes over what a palette or the line-style popup wrote into the current style.
    void TakeOverPick();

    int Mode = ModeWordArt;
    CFontstyle WorkStyle;
    CFontstyle SavedStyle;
    CComboButton FillButton{this};
    CComboButton LineColorButton{this};
    CComboButton DashButton{this};
    CComboButton ShadowButton{this};
    // 1300 fill transparency, 1301 line weight, 1120 and 1121 shadow offsets, 1122 fade depth.
    QLineEdit Edits[5];
    SpinButtons Spins[5];
    int FillAlpha = 0;
    int LineWeight = 0;
    int ShadowX = 0;
    int ShadowY = 0;
    int FadeDepth = 0;
    QPointer<CColorMenu> FillColorMenu;
    QPointer<CColorMenu> LineColorMenu;
    QPointer<CColorMenu> ShadowColorMenu;
    QPointer<CLinetypeMenu> LinetypeMenu;
    int OpenPopup = 0;
    CDlgButton OkButton{this};
    CDlgButton CancelButton{this};
    CDlgButton PreviewButton{this};
    CTStatic Labels[12]; // 358 to 369
    int PreviewedFlags[FlagCount] = {};

protected:
    void accept() override;
    void reject() override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void OnEditChanged(int edit);
    // Reads the five edits into the numbers; false when one is not a number in its range.
    bool ReadEdits();
    // Writes the numbers whose edits the user changed into the current style.
    void WriteEditedNumbers();
    void FillEdits();
    void UpdateEnabledStates();
    void OpenPalette(QPointer<CColorMenu>& menu, int popup, int target, const QPoint& point);
    void HidePopups();
    void SendToView();
    static int* const* Flags();

    bool m_filling = false;
    int m_flagsAtOpening[FlagCount] = {};
    int m_styleChangedAtOpening = 0;
};
