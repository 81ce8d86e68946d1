#pragma once
// What the three pages of the fill-effects dialog share: a white child page editing the dialog's working
// style, the colour palettes its buttons open, and the notice that its previews changed.

#include "Calendar/settings/CFontstyle.h"
#include "Calendar/shell/dialogs/CColorMenu.h"
#include "platform/ui/WindowMessage.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

class CResImage;

// Page to fill-effects dialog, posted after a page repainted its previews: repaint the sample.
constexpr UINT WM_SAMPLECHANGED = WindowMessageBase + 211;

// The picture of a texture reference for a preview of logicalSize on a device of ratio device pixels per
// logical pixel: decoded no larger than needed through the kept decoded pictures, reduced to exactly the
// device pixels (averaging every source pixel) and marked with the ratio, so that it draws sharp at the
// logical size. Null when the picture cannot be opened.
QImage TexturePreview(const CResImage& reference, QSize logicalSize, qreal ratio);

class FillEffectsPage : public QWidget
{
    Q_OBJECT
public:
    explicit FillEffectsPage(QWidget* dialog);

    CFontstyle* EditedStyle = nullptr;

    // A rectangle of the page in dialog units (of the dialog font the page shows), as pixels. Controls,
    // preview cells and their hit areas are all placed through it, so that they keep their places
    // relative to each other.
    QRect DialogRect(int x, int y, int width, int height) const;

protected:
    // Opens the palette of a colour button at a client point, just below the button (the menu is
    // created only when none is open, otherwise the open one is shown again).
    void OpenPalette(QPointer<CColorMenu>& menu, const QPoint& clientPoint, int target);
    // Hides the open palettes, which stay alive; called when the mouse moves back over the page.
    virtual void HidePalettes() {}
    // Posts WM_SAMPLECHANGED to the dialog.
    void NotifySampleChanged();

    void mouseMoveEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    virtual void OnColorMenuClosed() {}
};
