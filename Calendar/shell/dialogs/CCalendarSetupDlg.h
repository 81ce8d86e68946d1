#pragma once
// The calendar parameter dialog "日历参数设定": faces, sizes, bold and italic, text colours, band fills
// and their transparencies, cell sizes, grid, alignments, month and weekday names, the sixth week, the
// layout direction and the month-name prefix and suffix of the calendar settings
// (theEnvParam.CalendarParams). Every control writes its value straight into the settings and raises the
// change flag of its group in theEnvParam.CalendarChanges; the dialog keeps no copy of its own. The
// caller rebuilds the focused calendar from the flagged groups after OK and clears the flags otherwise.
//
// The number and text edits are checked and written when their editing ends (the focus leaves, Enter,
// a spin arrow) and at OK, never while typing. The palettes of the sample buttons write their picks into
// the current style; the dialog takes a pick over into the settings and puts the current style and its
// change flags back as they were when it ends.

#include "Calendar/shell/dialogs/CColorMenu.h"
#include "Calendar/shell/dialogs/CComboButton.h"
#include "Calendar/shell/dialogs/CDlgButton.h"
#include "Calendar/shell/dialogs/DialogLayout.h"
#include "Calendar/shell/dialogs/StyleStateSnapshot.h"
#include "platform/core/CString.h"
#include "platform/ui/ImageOptionButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>

#include <cstdint>

// The images of the bold and italic toggles, 12 x 12: not ticked and ticked.
constexpr WORD IDB_BOLD_OFF = 247;
constexpr WORD IDB_BOLD_ON = 248;
constexpr WORD IDB_ITALIC_OFF = 249;
constexpr WORD IDB_ITALIC_ON = 250;
QImage ToggleBitmap(WORD id);

class CCalendarSetupDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int SampleCount = 9;
    // Sample buttons 1013 to 1021: title, weekday and date colour, Saturday, the three band fills, the
    // grid colour and Sunday.
    static constexpr int FirstSampleId = 1013;

    explicit CCalendarSetupDlg(QWidget* parent = nullptr);
    ~CCalendarSetupDlg() override;

    // Runs the dialog modally on the settings; IDOK or IDCANCEL.
    int DoModal();
    // Fills every control from the settings and takes the current style and its flags for the end
    // (done by DoModal; tests show the dialog after it).
    void OnInitDialog();
    // With save false the values of the settings are shown; with save the eight number edits are read
    // and checked (the first one out of its range is refused with its message and gets the focus: false)
    // and the prefix and suffix go into the settings.
    bool DoDataExchange(bool save);
    // WM_COLORMENUCLOSED, passed on by the main frame once a palette is gone: every palette pointer
    // becomes null. Returns 0. The message sent to the dialog (SendWindowMessage) arrives here too.
    std::intptr_t OnColorMenuClosed();
    // The dialog activated; state 2 is activation by a mouse click, which hides the open palettes. A
    // pick a palette has written into the current style is then taken over into the settings.
    void OnActivate(int state);
    // The control with a template id (1013-1027, 1145, 1146, 1300-1309, 1320-1327, 1400-1407,
    // 1416-1427, IDOK, IDCANCEL); null for another id.
    QWidget* GetDlgItem(int id);

    // Controls by template id.
    QComboBox FaceCombos[4];            // 1022 to 1025: title, weekday, date, lunar
    QComboBox SizeCombos[4];            // 1416 to 1419
    QComboBox ChoiceCombos[8];          // 1420 to 1427
    QLineEdit Edits[10];                // 1300 to 1309
    SpinButtons Spins[8];               // 1400 to 1407
    ImageOptionButton BoldButtons[4];   // 1320 to 1323
    ImageOptionButton ItalicButtons[4]; // 1324 to 1327
    CComboButton SampleButtons[SampleCount];
    QPointer<CColorMenu> ColorMenus[SampleCount];
    int PendingMenu = -1;
    QCheckBox LunarLineCheck;     // 1027
    QRadioButton HorizontalRadio; // 1145
    QRadioButton VerticalRadio;   // 1146
    CDlgButton ResetButton;       // 1026
    CDlgButton OkButton;
    CDlgButton CancelButton;

    // What the controls showed at the start of a run and what the number edits last held.
    CString Faces[4];
    int Sizes[4] = {};
    int Values[5] = {}; // title height, weekday height, date height, date width, grid width
    // Month-name style, weekday-name style, sixth-week mode, grid style, title, date, lunar and vertical
    // alignment.
    int Selections[8] = {};
    int Transparencies[3] = {};

protected:
    void accept() override;
    void done(int result) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void CreateControls();
    void FillFaceCombos();
    void ShowSamples();
    void OnFaceSelected(int face);
    void OnSizeSelected(int size);
    void OnSizeEdited(int size);
    // A size read from text as a decimal number (not a number gives 0), with its flag.
    void WriteSize(int size, const QString& text);
    void OnChoiceSelected(int choice);
    void OnToggleClicked(int toggle, bool italic);
    void OnLunarLineClicked();
    void OnDirectionClicked(int horizontal);
    void OnSampleClicked(int k);
    void OnReset();
    void OnEditingFinished(int edit);
    // Checks and writes an edit the user changed since it was last written; report shows the refusal
    // of an invalid number. False when the edit holds an invalid number.
    bool CommitEdit(int edit, bool report);
    void WriteEditValue(int edit, int value);
    void HidePalettes();
    void DestroyPalettes();
    void TakeOverPick();

    StyleStateSnapshot m_styleAtOpening;
    bool m_edited[10] = {};
    bool m_filling = false;   // controls are being filled: no edit of the user's
    bool m_reporting = false; // a refusal is on screen
    bool m_ending = false;
};
