#pragma once
// The application, grabbing and probing pixels of real widgets, and a clean current style for the
// tests of the owner-drawn controls and the popups.

#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/CFontstyle.h"
#include "platform/core/WinTypes.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

inline QApplication& TestApp()
{
    static int argc = 1;
    static char name[] = "dialogs_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: tearing Qt down after main has returned is not safe.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

inline QRgb Rgb(int r, int g, int b)
{
    return qRgb(r, g, b);
}

inline QRgb RgbOf(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

inline std::string Hex(QRgb c)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02x%02x%02x", qRed(c), qGreen(c), qBlue(c));
    return text;
}

// The pixel at a point of the image, opaque, as text for readable failures.
inline std::string At(const QImage& image, int x, int y)
{
    return Hex(image.pixel(x, y) | 0xFF000000u);
}

inline bool Near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The widget as painted now, in its own coordinates, over its parent's background.
inline QImage Grab(QWidget* widget)
{
    QWidget* parent = widget->parentWidget();
    if (parent && !widget->isWindow())
        return parent->grab(widget->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Runs the event loop until the condition holds. The bound only ends a hang: a loaded machine takes a
// small part of it.
template <class Condition> bool WaitUntil(Condition condition)
{
    return QTest::qWaitFor(condition, 30000);
}

// The pointer moved to a point of the widget. Qt drops a move to where the pointer already is, and an
// earlier test may have left it there: it first goes to the pixel beside the point.
inline void MovePointer(QWidget* widget, QPoint point)
{
    QTest::mouseMove(widget, point + QPoint(1, 0));
    QTest::mouseMove(widget, point);
}

// A shown top-level widget with a background no control paints, to put controls on.
class TestHost : public QWidget
{
public:
    static constexpr QRgb Background = 0xFF0AC80A;
    TestHost()
    {
        QPalette palette;
        palette.setColor(QPalette::Window, QColor::fromRgb(Background));
        setPalette(palette);
        setAutoFillBackground(true);
        resize(300, 300);
    }
    void ShowAndActivate()
    {
        show();
        QApplication::setActiveWindow(this);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(this));
    }
    int Paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++Paints;
        QWidget::paintEvent(event);
    }
};

// A fresh current style and cleared flags; the palettes get distinct, known colours.
inline void ResetStyleState()
{
    theEnvParam.CurrentStyle = std::make_unique<CFontstyle>();
    theEnvParam.SetStyleChangeFlags(0);
    for (int& flag : theEnvParam.SpareChangeFlags)
        flag = 0;
    theEnvParam.StyleChanged = 0;
    for (int i = 0; i < 10; ++i)
        theEnvParam.StandardColors[i] = RGB(10 + i, 20, 30);
    for (int i = 0; i < 60; ++i)
        theEnvParam.ThemeColors[i] = RGB(100, 100 + i, 50);
    for (int i = 0; i < 10; ++i)
        theEnvParam.RecentColors[i] = RGB(200, 10, 100 + i);
    theEnvParam.RecentColorCount = 0;
    theEnvParam.CurrentView = nullptr;
}

// The fields of the current style that the palettes and the line-style popup write.
struct StyleFields
{
    int FillType;
    COLORREF FillColor, FillColor2, HatchForeColor, HatchBackColor;
    int LineStyle;
    COLORREF LineColor;
    int ShadowType;
    COLORREF ShadowColor;
    int ShadowTransparency;
    bool operator==(const StyleFields&) const = default;
};

inline StyleFields Fields()
{
    const CFontstyle& s = *theEnvParam.CurrentStyle;
    return {s.FillType,  s.FillColor, s.FillColor2, s.HatchForeColor, s.HatchBackColor,
            s.LineStyle, s.LineColor, s.ShadowType, s.ShadowColor,    s.ShadowTransparency};
}

inline void PrintTo(const StyleFields& f, std::ostream* os)
{
    *os << "fill " << f.FillType << "/" << std::hex << f.FillColor << "/" << f.FillColor2 << " hatch "
        << f.HatchForeColor << "/" << f.HatchBackColor << std::dec << " line " << f.LineStyle << "/"
        << std::hex << f.LineColor << std::dec << " shadow " << f.ShadowType << "/" << std::hex
        << f.ShadowColor << std::dec << "/" << f.ShadowTransparency;
}

// The raised style change flags by name.
inline std::vector<std::string> RaisedStyleFlags()
{
    const CEnvParam& e = theEnvParam;
    const std::pair<const char*, int> flags[] = {
        {"Align", e.AlignChanged},
        {"Direction", e.DirectionChanged},
        {"Spacing", e.SpacingChanged},
        {"Face", e.FaceChanged},
        {"Size", e.SizeChanged},
        {"Bold", e.BoldChanged},
        {"Italic", e.ItalicChanged},
        {"Fill", e.FillChanged},
        {"LineColor", e.LineColorChanged},
        {"LineStyle", e.LineStyleChanged},
        {"LineWidth", e.LineWidthChanged},
        {"Transparency", e.TransparencyChanged},
        {"ShadowColor", e.ShadowColorChanged},
        {"ShadowType", e.ShadowTypeChanged},
        {"ShadowOffsetX", e.ShadowOffsetXChanged},
        {"ShadowOffsetY", e.ShadowOffsetYChanged},
        {"ShadowTransparency", e.ShadowTransparencyChanged},
        {"ShadowFade", e.ShadowFadeChanged},
        {"StyleFlag", e.StyleFlagChanged},
        {"SameHeight", e.SameHeightChanged},
    };
    std::vector<std::string> raised;
    for (const auto& [name, value] : flags)
        if (value)
            raised.push_back(name);
    return raised;
}
