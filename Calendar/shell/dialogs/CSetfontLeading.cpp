/*
 * Lets the user set four percentages, each by a preset list or by typing. The constructor builds
 * the controls and fills the lists, OnInitDialog then loads the current values, and picking a
 * preset writes its number into the edit. The edits are what counts: accept reads them back into
 * the members and keeps the dialog open if one is rejected. Nothing outside the dialog changes
 * until ApplySpacing copies the members out. Lists, edits, ranges and values share one row order,
 * 0 to 3.
 */
#include "Calendar/shell/dialogs/CSetfontLeading.h"

#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/CFontstyle.h"
#include "Calendar/shell/dialogs/DialogLayout.h"
#include "platform/core/CString.h"

#include <array>

namespace
{
struct Preset
{
    const char* Text;
    int Value; // 0: the custom item, no value
};
// The custom item has to stay last in each table, since Select and OnSelectionChanged recognise it
// by position and not by its 0.
const std::array<Preset, 6> CharPresets = {
    {{"很紧", 50}, {"紧密", 80}, {"常规", 100}, {"稀松", 200}, {"很松", 300}, {"自定义", 0}}};
const std::array<Preset, 4> LinePresets = {
    {{"单倍行距", 100}, {"1.5倍行距", 150}, {"2倍行距", 200}, {"多倍行距", 0}}};
const std::array<Preset, 6> GapPresets = {
    {{"很小", 20}, {"较小", 50}, {"普通", 100}, {"较大", 200}, {"很大", 300}, {"自定义", 0}}};

struct Range
{
    int Low;
    int High;
};
// By row: character spacing, line spacing, side gap, top gap. Both limits are handed to
// ReadIntegerEdit.
constexpr Range Ranges[4] = {{-1000, 1000}, {-1000, 1000}, {10, 500}, {10, 500}};

template <size_t N> void Fill(QComboBox& combo, const std::array<Preset, N>& presets)
{
    for (const Preset& preset : presets)
        combo.addItem(ToQString(CString(preset.Text)), preset.Value);
}

// The item whose value is the field's, else the last (custom) one.
void Select(QComboBox& combo, int value)
{
    // Starts at the custom item and leaves it out of the search. Among the character presets 200
    // selects item 3, while 120 matches nothing and selects item 5.
    int index = combo.count() - 1;
    for (int i = 0; i + 1 < combo.count(); ++i)
        if (combo.itemData(i).toInt() == value)
            index = i;
    const QSignalBlocker block(&combo);
    combo.setCurrentIndex(index);
}
} // namespace

CSetfontLeading::CSetfontLeading(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(ToQString(CString("字间距与行间距设置")));
    QFont dialogFont(QStringLiteral("新宋体"));
    dialogFont.setPointSize(10);
    setFont(dialogFont);
    resize(DialogUnitsToPixels(dialogFont, 0, 0, 195, 164).size());
    const auto du = [&](int x, int y, int w, int h) { return DialogUnitsToPixels(dialogFont, x, y, w, h); };
    const auto label = [&](const char* text, const QRect& rect)
    {
        auto* l = new QLabel(ToQString(CString(text)), this);
        l->setGeometry(rect);
    };
    // Four rows: a title, the preset list, a value label, the edit and its unit.
    const char* titles[4] = {"字间距:", "行间距：", "侧面间隙:", "顶部间隙:"};
    const char* valueLabels[4] = {"间距值:", "设置值：", "间隙值:", "间隙值:"};
    QComboBox* combos[4] = {&CharSpacingCombo, &LineSpacingCombo, &SideGapCombo, &TopGapCombo};
    for (int i = 0; i < 4; ++i)
    {
        // Rows start at 10, 42, 74 and 106 dialog units; the list and the edit sit 11 lower, the
        // labels beside them 13.
        const int y = 10 + 32 * i;
        label(titles[i], du(10, y, 60, 10));
        combos[i]->setGeometry(du(10, y + 11, 70, 14));
        label(valueLabels[i], du(92, y + 13, 36, 10));
        Edits[i].setParent(this);
        Edits[i].setGeometry(du(128, y + 11, 44, 14));
        label("%", du(175, y + 13, 10, 10));
        // The signal comes from a user's choice and not from setCurrentIndex, so loading the
        // values does not overwrite the edits.
        connect(combos[i], &QComboBox::activated, this, [this, i] { OnSelectionChanged(i); });
    }
    Fill(CharSpacingCombo, CharPresets);
    Fill(LineSpacingCombo, LinePresets);
    Fill(SideGapCombo, GapPresets);
    Fill(TopGapCombo, GapPresets);
    OkButton.setText(ToQString(CString("确定")));
    CancelButton.setText(ToQString(CString("取消")));
    OkButton.setDefault(true);
    OkButton.setGeometry(du(80, 142, 50, 14));
    CancelButton.setGeometry(du(138, 142, 50, 14));
    connect(&OkButton, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(&CancelButton, &QAbstractButton::clicked, this, &QDialog::reject);
}

QComboBox* CSetfontLeading::Combo(int list)
{
    QComboBox* combos[4] = {&CharSpacingCombo, &LineSpacingCombo, &SideGapCombo, &TopGapCombo};
    return combos[list];
}

// Needs the lists the constructor filled. Values are shown as they are, even outside Ranges; the
// check comes with OK.
void CSetfontLeading::OnInitDialog()
{
    CharSpacing = theEnvParam.CurrentStyle->CharSpacing;
    LineSpacing = theEnvParam.CurrentLineSpacing;
    SideGap = theEnvParam.CurrentMarginStart;
    TopGap = theEnvParam.CurrentMarginEnd;
    const int values[4] = {CharSpacing, LineSpacing, SideGap, TopGap};
    for (int i = 0; i < 4; ++i)
    {
        Select(*Combo(i), values[i]);
        Edits[i].setText(QString::number(values[i]));
    }
}

void CSetfontLeading::OnSelectionChanged(int list)
{
    QComboBox& combo = *Combo(list);
    const int index = combo.currentIndex();
    if (index < 0)
        return;
    // Custom keeps the number already in the edit and moves the focus there for typing.
    if (index == combo.count() - 1)
    {
        Edits[list].setFocus();
        return;
    }
    Edits[list].setText(QString::number(combo.itemData(index).toInt()));
}

bool CSetfontLeading::ReadEdits()
{
    // Read into a local array first, so a failure in a later row leaves the four members as they
    // were. The first failure ends the loop.
    int values[4] = {};
    for (int i = 0; i < 4; ++i)
        if (!ReadIntegerEdit(Edits[i], Ranges[i].Low, Ranges[i].High, values[i]))
            return false;
    CharSpacing = values[0];
    LineSpacing = values[1];
    SideGap = values[2];
    TopGap = values[3];
    return true;
}

// The OK button's connection to QDialog::accept arrives here, because the slot is virtual.
void CSetfontLeading::accept()
{
    if (ReadEdits())
        QDialog::accept();
}

// Character spacing belongs to the style itself, while the other three are settings beside it in
// theEnvParam.
void ApplySpacing(const CSetfontLeading& dialog)
{
    theEnvParam.CurrentStyle->CharSpacing = dialog.CharSpacing;
    theEnvParam.CurrentLineSpacing = dialog.LineSpacing;
    theEnvParam.CurrentMarginStart = dialog.SideGap;
    theEnvParam.CurrentMarginEnd = dialog.TopGap;
    theEnvParam.SpacingChanged = 1;
}
