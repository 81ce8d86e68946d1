#pragma once
// A dialog push button (OK, Cancel, Preview, "其它纹理..."): a rounded black frame around a face that
// darkens from top to bottom, with a warm frame while the mouse is over it and a blue one while it has
// the keyboard focus.

#include "Calendar/shell/dialogs/OwnerDrawHelpers.h"
#include "platform/fonts/FontTypes.h"

#include <QFont>

class QPainter;

class CDlgButton : public HoverTrackingButton
{
    Q_OBJECT
public:
    explicit CDlgButton(QWidget* parent = nullptr);

    // A pen of the hover and focus frames: colour and width in pixels.
    struct FramePen
    {
        QColor Color;
        int Width = 1;
    };

    COLORREF FaceColor; // the look's button-face colour when the button was made
    QColor BorderPen{0, 0, 0};
    FramePen HotPens[4];   // left, right, top, bottom
    FramePen FocusPens[4]; // left, right, top, bottom
    int Focused = 0;       // set by each paint
    int ActiveLook = 0;    // set by each paint: focused, pressed or default button
    LOGFONT CaptionFont;

    // Edge sizes between the outer frame and the face.
    static constexpr int EdgeX = 2;
    static constexpr int EdgeY = 2;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The face in the rectangle: one-pixel rows of 64 shades.
    virtual void PaintFace(QPainter& painter, const QRect& face);
    // The hover or focus frame around the face.
    virtual void PaintHotFrame(QPainter& painter, const QRect& face);

private:
    QFont m_font;
};
