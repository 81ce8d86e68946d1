#pragma once
// A cell or option of the colour and line-style popups: a flat button in the popups' face colour with
// an orange hover highlight and a navy frame, showing a colour swatch, a line sample, a small colour
// square beside its caption, or only its caption; optionally a checked look.

#include "Calendar/shell/dialogs/OwnerDrawHelpers.h"
#include "platform/fonts/FontTypes.h"

#include <QFont>

class CColorButton : public HoverTrackingButton
{
    Q_OBJECT
public:
    explicit CColorButton(QWidget* parent = nullptr);

    LOGFONT CaptionFont;
    QColor HoverBrush{255, 238, 194};
    QColor FaceBrush{246, 246, 246};
    int SwatchMode = 0;
    COLORREF SwatchColor = 0;
    int LineMode = 0;
    int DashStyle = 0; // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot
    int AutoMode = 0;
    COLORREF AutoColor = 0;
    int CheckMode = 0;
    int Checked = 0;

    // The command the button sends its owner.
    int CommandId = 0;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont m_font;
};
