/*
 * Produces texture previews at device resolution and gives the fill-effects pages their common
 * behaviour. A page opens its palettes through OpenPalette, hides them again when the mouse moves
 * over it, and learns through a window message that one has closed. Derived pages join in by
 * overriding HidePalettes and OnColorMenuClosed.
 */
#include "Calendar/shell/dialogs/FillEffectsPage.h"

#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/CResImage.h"
#include "Calendar/settings/DecodedPictures.h"
#include "Calendar/shell/dialogs/DialogLayout.h"
#include "Calendar/shell/dialogs/DialogMessages.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageCodec.h"

#include <QMouseEvent>

QImage TexturePreview(const CResImage& reference, QSize logicalSize, qreal ratio)
{
    // A 40 x 30 preview at ratio 1.5 needs 60 x 45 device pixels. A size that rounds to nothing
    // ends here, before any decoding.
    const QSize pixels = (QSizeF(logicalSize) * ratio).toSize();
    if (pixels.isEmpty())
        return {};
    // Opening may rewrite the reference (a texture takes its stream name).
    CResImage opened = reference;
    const std::unique_ptr<Gdiplus::Bitmap> picture =
        ReferencePicture(opened, DocumentStorage(), theEnvParam.ProgramFolder).DecodeToCover(pixels);
    if (!picture)
        return {};
    QImage image = Gdiplus::ReducePicture(picture->Image(), pixels);
    image.setDevicePixelRatio(ratio);
    return image;
}

FillEffectsPage::FillEffectsPage(QWidget* dialog) : QWidget(dialog)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);
    // Without tracking, Qt sends move events only while a button is held, and merely moving back
    // over the page would not hide the palettes.
    setMouseTracking(true);
}

QRect FillEffectsPage::DialogRect(int x, int y, int width, int height) const
{
    return DialogUnitsToPixels(font(), x, y, width, height);
}

void FillEffectsPage::OpenPalette(QPointer<CColorMenu>& menu, const QPoint& clientPoint, int target)
{
    // The QPointer turns null when the menu is destroyed, so a later call builds a new one. While
    // it lives, even hidden, it is reused with the options and target of its first opening.
    if (!menu)
    {
        menu = new CColorMenu;
        const int showFlags[5] = {0, 0, 0, 1, 0};
        const CString captions[3] = {CString("无填充颜色"), CString("其它颜色..."), CString("填充效果...")};
        menu->SetOptions(showFlags, captions, theEnvParam.StandardColors[4], target);
        menu->Create(this);
    }
    // Computed on each opening, since the first recent colour adds a 28-pixel strip: 56 becomes
    // 84.
    const int height = 56 + (theEnvParam.RecentColorCount > 0 ? 28 : 0);
    menu->ShowAt(mapToGlobal(clientPoint), CColorMenu::Width, height);
}

void FillEffectsPage::NotifySampleChanged()
{
    PostWindowMessage(parentWidget(), WM_SAMPLECHANGED);
}

void FillEffectsPage::mouseMoveEvent(QMouseEvent* event)
{
    HidePalettes();
    QWidget::mouseMoveEvent(event);
}

bool FillEffectsPage::event(QEvent* event)
{
    if (WindowMessageEvent::MessageOf(event) == WM_COLORMENUCLOSED)
    {
        OnColorMenuClosed();
        return true;
    }
    return QWidget::event(event);
}
