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
#include <string>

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
