/*
 * Turns a look id into colours through one constant table and hands the result to Qt. Apply checks
 * the id, builds a palette and a style sheet from the same table row, sets both on the application
 * object and then records the id. Palette and StyleSheet only read the table, so they can be asked
 * about a look that is not in force, while Apply needs a live QApplication.
 */
#include "platform/ui/ApplicationLook.h"

#include <QApplication>
#include <QColor>

using namespace Qt::StringLiterals;

namespace
{

// One table row. The rows below are filled by position, so a field added or moved here shifts the
// colours after it in each row.
struct LookColors
{
    UINT Id;
    QRgb TabRow;     // Window: tab row, quick-access bar, frame
    QRgb Panels;     // Midlight: panel area, active tab
    QRgb Lines;      // Mid: frames and separators
    QRgb Text;       // WindowText and ButtonText
    QRgb Hover;      // Light: tab hover
    QRgb Highlight;  // pressed and selected
    QRgb StatusBar;  // status bar background
    QRgb StatusText; // status bar text
};

// Colours chosen after the looks they are named for.
constexpr LookColors Looks[] = {
    {215, 0xFFBFDBFF, 0xFFDBE7F5, 0xFF8DB2E3, 0xFF15428B, 0xFFE3EFFF, 0xFFFFC34A, 0xFFC9DEF5, 0xFF15428B},
    {216, 0xFF3B3B3B, 0xFF5C5C5C, 0xFF202020, 0xFFFFFFFF, 0xFF4E4E4E, 0xFFFFB84A, 0xFF2E2E2E, 0xFFFFFFFF},
    {217, 0xFFD0D4DD, 0xFFEEF0F4, 0xFFA0A6B2, 0xFF3B3B3B, 0xFFE4E7EC, 0xFFFFC34A, 0xFFDCDFE6, 0xFF3B3B3B},
    {218, 0xFFB1D5E0, 0xFFE0EFF3, 0xFF7EB2C2, 0xFF1E4E5E, 0xFFCDE6ED, 0xFFFFC34A, 0xFFC4DFE7, 0xFF1E4E5E},
    {219, 0xFFDFE9F5, 0xFFF5F6F7, 0xFFB6BAC0, 0xFF1E395B, 0xFFEAF1FA, 0xFFFFD87A, 0xFFE9EEF5, 0xFF1E395B},
};

// The reference points into the constant table and stays valid for the whole run. An unknown id
// gets the first row, so the row for 215 has to stay first.
const LookColors& ColorsOf(UINT id)
{
    for (const LookColors& look : Looks)
        if (look.Id == id)
            return look;
    return Looks[0];
}

// Gives the form style sheets read, without alpha: 0xFF8DB2E3 becomes "#8db2e3".
QString Hex(QRgb rgb)
{
    return QColor(rgb).name(QColor::HexRgb);
}

UINT CurrentLook = 0;

} // namespace

QPalette ApplicationLook::Palette(UINT id)
{
    const LookColors& look = ColorsOf(id);
    // Decides by the grey value of the panel colour whether fields and tool tips get dark or light
    // backgrounds. The panels of 216 are 0x5C5C5C, grey 92, so that look counts as dark; the other
    // four lie well above 128.
    const bool dark = qGray(look.Panels) < 128;
    QPalette palette;
    palette.setColor(QPalette::Window, look.TabRow);
    palette.setColor(QPalette::WindowText, look.Text);
    palette.setColor(QPalette::Midlight, look.Panels);
    palette.setColor(QPalette::Mid, look.Lines);
    palette.setColor(QPalette::Light, look.Hover);
    palette.setColor(QPalette::Dark, QColor(look.Lines).darker(130));
    palette.setColor(QPalette::Shadow, QColor(look.Lines).darker(200));
    palette.setColor(QPalette::Button, look.Panels);
    palette.setColor(QPalette::ButtonText, look.Text);
    palette.setColor(QPalette::Base, dark ? QColor(0x48, 0x48, 0x48) : QColor(Qt::white));
    palette.setColor(QPalette::AlternateBase,
                     dark ? QColor(0x40, 0x40, 0x40) : QColor(look.TabRow).lighter(108));
    palette.setColor(QPalette::Text, dark ? QColor(Qt::white) : QColor(Qt::black));
    palette.setColor(QPalette::Highlight, look.Highlight);
    palette.setColor(QPalette::HighlightedText, Qt::black);
    palette.setColor(QPalette::ToolTipBase, dark ? QColor(0x50, 0x50, 0x50) : QColor(0xFF, 0xFF, 0xFF));
    palette.setColor(QPalette::ToolTipText, dark ? QColor(Qt::white) : QColor(0x4C, 0x4C, 0x4C));
    palette.setColor(QPalette::PlaceholderText, QColor(look.Text).lighter(150));
    // setColor without a group writes the active, inactive and disabled colours together, so these
    // three must follow the general calls above or they would be overwritten.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(look.Lines));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(look.Lines));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(look.Lines));
    return palette;
}

QString ApplicationLook::StyleSheet(UINT id)
{
    const LookColors& look = ColorsOf(id);
    // The arg call with several strings fills every occurrence of a marker in one pass, so %2 and
    // %3 can be used repeatedly.
    return u"QStatusBar { background-color: %1; color: %2; border-top: 1px solid %3; }\n"
           u"QStatusBar QLabel { color: %2; }\n"
           u"QToolTip { border: 1px solid %3; }\n"
           u"#RibbonApplicationMenu { border: 1px solid %3; }\n"_s.arg(Hex(look.StatusBar),
                                                                       Hex(look.StatusText), Hex(look.Lines));
}

bool ApplicationLook::Apply(UINT id)
{
    // Tested first because Palette and StyleSheet would quietly give the blue look for an unknown
    // id.
    if (!IsLook(id))
        return false;
    qApp->setPalette(Palette(id));
    qApp->setStyleSheet(StyleSheet(id));
    CurrentLook = id;
    return true;
}

UINT ApplicationLook::Current()
{
    return CurrentLook;
}
