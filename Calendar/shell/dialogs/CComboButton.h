#pragma once
// A drop-down-looking button that previews one aspect of a style (a line, a fill, a colour, a shadow)
// beside a drop-down arrow; a click reaches its owner as an ordinary button click.

#include "Calendar/settings/CFontstyle.h"
#include "platform/core/CString.h"
#include "platform/fonts/FontTypes.h"

#include <QFont>
#include <QPushButton>

constexpr int SAMPLE_DASH = 1;
constexpr int SAMPLE_FILL = 2;
constexpr int SAMPLE_LINECOLOR = 3;
constexpr int SAMPLE_SHADOW = 4;
constexpr int SAMPLE_FILLCOLOR = 5;
constexpr int SAMPLE_FILLCOLOR2 = 6;
constexpr int SAMPLE_HATCHFORE = 7;
constexpr int SAMPLE_HATCHBACK = 8;

class CComboButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CComboButton(QWidget* parent = nullptr);

    // Shows the aspect `mode` of a private copy of the style; the caption is shown while that aspect is
    // absent. The button repaints and takes the keyboard focus.
    void SetSample(int mode, const CFontstyle& style, const CString& caption);

    int Mode = SAMPLE_DASH;
    CFontstyle Style;
    int Focused = 0;    // set by each paint
    int ActiveLook = 0; // set by each paint: focused, pressed or default button
    LOGFONT CaptionFont;
    CString Caption;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont m_font;
};
