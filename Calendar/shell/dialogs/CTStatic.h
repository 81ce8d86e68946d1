#pragma once
// A label with its own fill, optional rounded frame, text colour and font ("宋体", 12 pixels).

#include "platform/core/CString.h"
#include "platform/fonts/FontTypes.h"

#include <QLabel>

// Text format flags of a label.
constexpr UINT DT_LEFT = 0x00;
constexpr UINT DT_CENTER = 0x01;
constexpr UINT DT_RIGHT = 0x02;
constexpr UINT DT_VCENTER = 0x04;
constexpr UINT DT_BOTTOM = 0x08;
constexpr UINT DT_WORDBREAK = 0x10;
constexpr UINT DT_SINGLELINE = 0x20;

class CTStatic : public QLabel
{
public:
    explicit CTStatic(QWidget* parent = nullptr);

    // Sets the format and the text (empty: the window text at the next paint) and repaints.
    void SetText(const CString& text, UINT format);

    CString Text;
    LOGFONT TextFont;
    COLORREF TextColor = RGB(0, 0, 0);
    COLORREF FillColor = RGB(250, 250, 250);
    COLORREF FrameColor = RGB(128, 128, 128);
    int Rounded = 0;
    UINT TextFormat = DT_SINGLELINE | DT_VCENTER;

protected:
    void paintEvent(QPaintEvent* event) override;
};
