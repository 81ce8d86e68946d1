/*
 * Shows texture slots in a window of four by four cells that moves over them in whole rows. Slots
 * 0 to 23 are built in, and slot 24 holds a picture chosen from a file. FirstSlot, the slot in the
 * top left cell, links scrolling, painting and hit testing, and it changes together with
 * ScrollInfo.Position. Clicks and the file dialog write into EditedStyle->Texture, and the next
 * paint marks the choice, names it and announces the sample. OnInitDialog must fill the slots
 * before any of this.
 */
#include "Calendar/shell/dialogs/CTextureDlg.h"

#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DocumentStreams.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Pen.h"
#include "platform/system/MessageBox.h"
#include "platform/ui/FileDialog.h"

#include <QMouseEvent>
#include <QPainter>

#include <utility>

namespace
{
const char* const TextureNames[24] = {
    "新闻纸",     "再生纸",     "羊皮纸",   "信纸", "绿色大理石", "白色大理石", "褐色大理石", "花岗石",
    "蓝色面巾纸", "粉色面巾纸", "紫色网格", "花束", "纸莎草纸",   "画布",       "斜纹布",     "编织物",
    "水滴",       "纸袋",       "鱼类化石", "沙滩", "软木塞",     "胡桃",       "栎木",       "深色木质"};
// Two different things with the same number: the index of the file's slot, and the ResType that
// marks a texture as coming from a file.
constexpr int CustomSlot = 24;
constexpr int CustomResType = 24;
} // namespace

CTextureDlg::CTextureDlg(QWidget* dialog) : FillEffectsPage(dialog) {}

void CTextureDlg::OnInitDialog()
{
    PatternLabel.FillColor = RGB(255, 255, 255);
    PatternLabel.setText(ToQString(CString("图案(&T)")));
    PatternLabel.setGeometry(DialogRect(6, 4, 46, 10));
    NameLabel.FillColor = RGB(255, 255, 255);
    NameLabel.Rounded = 1;
    NameLabel.FrameColor = RGB(127, 157, 185);
    NameLabel.SetText(CString(), DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    NameLabel.setGeometry(DialogRect(6, 158, 136, 13));
    OtherButton.setText(ToQString(CString("其它纹理...")));
    OtherButton.setGeometry(DialogRect(85, 175, 57, 14));
    connect(&OtherButton, &QAbstractButton::clicked, this, [this] { OnOtherTexture(); });

    for (int i = 0; i < 24; ++i)
    {
        Slots[i].Name.Format("system_texture_resource%d", i);
        Slots[i].ResType = i;
        Slots[i].StoreKind = STORE_TEXTURE;
        Slots[i].PathMode = 1;
        SlotNames[i] = CString(TextureNames[i]);
    }
    FirstSlot = 0;
    const CResImage& texture = EditedStyle->Texture;
    // A style that already uses a file gets its slot back, and the page opens at the end, where
    // that slot is visible.
    if (texture.ResType == CustomResType)
    {
        Slots[CustomSlot] = texture;
        SlotNames[CustomSlot] = FileNameFromPath(texture.Name);
        ScrollRange = 120;
        ScrollInfo.Position = 120;
        FirstSlot = 12;
    }
    else
    {
        // Range 100 has three stops for the six rows of built-in textures; range 120 has a fourth
        // stop for the seventh row with the file's slot.
        ScrollRange = 100;
        ScrollInfo.Position = 0;
    }
    ScrollBar.setGeometry(DialogRect(144, 17, 10, 136));
    ScrollBar.setPageStep(20);
    // Without tracking the value stays put during a drag; the release handler below then picks the
    // stop.
    ScrollBar.setTracking(false);
    SetScrollBar();
    connect(&ScrollBar, &QAbstractSlider::actionTriggered, this, [this](int action) { OnVScroll(action); });
    connect(&ScrollBar, &QAbstractSlider::sliderReleased, this,
            [this] { OnVScroll(QAbstractSlider::SliderMove); });
}

void CTextureDlg::SetScrollBar()
{
    ScrollInfo.Max = ScrollRange;
    // Blocked so that moving the bar from code sends no signals of its own.
    const QSignalBlocker block(&ScrollBar);
    ScrollBar.setRange(0, ScrollRange);
    ScrollBar.setSliderPosition(ScrollInfo.Position);
    ScrollBar.setValue(ScrollInfo.Position);
}

void CTextureDlg::OnVScroll(int action)
{
    int position = ScrollInfo.Position;
    switch (action)
    {
    case QAbstractSlider::SliderSingleStepSub:
        // Steps of 40 need not hit a stop, as the snapping below corrects them: in range 100, 0
        // goes to 40 and becomes 50, and 50 goes to 90 and becomes 100.
        position -= 40;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        position += 40;
        break;
    case QAbstractSlider::SliderPageStepSub:
        // A page is the whole range, so it leads to the first or the last stop from anywhere.
        position -= ScrollRange;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        position += ScrollRange;
        break;
    case QAbstractSlider::SliderMove:
    {
        // Still dragging: nothing scrolls until the thumb is released.
        if (ScrollBar.isSliderDown())
            return;
        const int thumb = ScrollBar.sliderPosition();
        // The nearest stop is taken from the thumb: 45 gives 50 in range 100 but 40 in range 120.
        if (ScrollRange == 100)
            position = thumb <= 30 ? 0 : thumb > 70 ? 100 : 50;
        else
            position = thumb <= 30 ? 0 : thumb <= 60 ? 40 : thumb <= 90 ? 80 : 120;
        break;
    }
    default:
        // Other actions, such as a jump to an end, are undone by restoring the stored position.
        SetScrollBar();
        return;
    }
    if (position == ScrollInfo.Position)
    {
        SetScrollBar();
        return;
    }
    // Each stop moves the window by one row of four slots, so position and FirstSlot are set as a
    // pair. This also brings back values beyond the range, such as -40 or 150.
    if (ScrollRange == 100)
    {
        if (position <= 30)
            position = 0, FirstSlot = 0;
        else if (position <= 70)
            position = 50, FirstSlot = 4;
        else
            position = 100, FirstSlot = 8;
    }
    else
    {
        if (position <= 30)
            position = 0, FirstSlot = 0;
        else if (position <= 60)
            position = 40, FirstSlot = 4;
        else if (position <= 90)
            position = 80, FirstSlot = 8;
        else
            position = 120, FirstSlot = 12;
    }
    ScrollInfo.Position = position;
    // Qt applies the action after this handler; the position set here replaces its own.
    ScrollBar.setSliderPosition(position);
    SetScrollBar();
    update();
}

const QImage& CTextureDlg::Thumbnail(int slot)
{
    // Made of the device pixels the cell covers, so that it is sharp on a screen of any pixel ratio; the
    // thumbnails are made anew on a screen of another ratio.
    const qreal ratio = devicePixelRatioF();
    // A picture that failed is remembered as tried and is not decoded again, not even for another
    // pixel ratio.
    if (!m_thumbnailTried[slot] ||
        (!m_thumbnails[slot].isNull() && m_thumbnails[slot].devicePixelRatio() != ratio))
    {
        m_thumbnailTried[slot] = true;
        m_thumbnails[slot] = TexturePreview(Slots[slot], CellRect(0, 0).size(), ratio);
    }
    return m_thumbnails[slot];
}

void CTextureDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    Gdiplus::Graphics graphics(&painter);
    const CResImage& texture = EditedStyle->Texture;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            const int s = FirstSlot + 4 * r + c;
            const QRect cell = CellRect(r, c);
            // Happens just with FirstSlot 12, where the last row holds slot 24 and then 25 to 27,
            // which do not exist.
            if (s > CustomSlot)
            {
                painter.fillRect(cell.adjusted(-1, -1, 1, 1), Qt::white);
                continue;
            }
            const QImage& picture = Thumbnail(s);
            if (picture.isNull())
                painter.fillRect(cell, Qt::white);
            else
                painter.drawImage(cell.topLeft(), picture);
            // Built-in textures match by number and store kind, the file's slot by its ResType
            // alone. A chosen slot scrolled out of view is not reached here, so the label keeps
            // its name.
            const bool chosen = (texture.StoreKind == STORE_TEXTURE && texture.ResType == s) ||
                                (texture.ResType == CustomResType && s == CustomSlot);
            Gdiplus::Pen pen(chosen ? Gdiplus::Color(255, 255, 0, 0) : Gdiplus::Color(255, 127, 157, 185),
                             1.5f);
            if (chosen)
            {
                pen.SetDashStyle(Gdiplus::DashStyleDash);
                // Setting the same text again would repaint the label and so this page, over and over.
                if (NameLabel.Text != SlotNames[s])
                    NameLabel.SetText(SlotNames[s], DT_CENTER | DT_SINGLELINE | DT_VCENTER);
            }
            graphics.DrawRectangle(&pen, float(cell.x()), float(cell.y()), float(cell.width()),
                                   float(cell.height()));
        }
    NotifySampleChanged();
}

QRect CTextureDlg::CellRect(int row, int column) const
{
    // Squares 33 dialog units across, 34 apart.
    const QRect cell = DialogRect(6 + 34 * column, 17 + 34 * row, 33, 33);
    // The width serves as height too, because dialog units can differ in pixels across and down.
    return QRect(cell.topLeft(), QSize(cell.width(), cell.width()));
}

int CTextureDlg::SlotAt(const QPoint& point) const
{
    // Gives a slot, not a cell, and may return 25 to 27 for the blank cells; mousePressEvent
    // rejects those.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (CellRect(r, c).contains(point))
                return FirstSlot + 4 * r + c;
    return -1;
}

void CTextureDlg::mousePressEvent(QMouseEvent* event)
{
    FillEffectsPage::mousePressEvent(event);
    const int s = SlotAt(event->position().toPoint());
    if (s < 0 || s > CustomSlot)
        return;
    EditedStyle->Texture.Name = Slots[s].Name;
    EditedStyle->Texture.ResType = Slots[s].ResType;
    EditedStyle->Texture.StoreKind = Slots[s].StoreKind;
    EditedStyle->Texture.PathMode = Slots[s].PathMode;
    update();
}

// Cancelling the dialog or choosing an unreadable file changes nothing. A later file replaces the
// earlier one, as there is a single slot for it.
void CTextureDlg::OnOtherTexture()
{
    FileDialogRequest request;
    request.Open = TRUE;
    request.Filter = CString("图片文件|*.png;*.jpg;*.bmp;*.pcx;*.tif;*.gif;*.ico;*.wmf|所有文件(*.*)|*.*||");
    if (!RunFileDialog(request))
        return;
    CResImage chosen;
    chosen.Name = request.FileName;
    // This mark lets OnInitDialog recognise the file's texture when the page is opened again.
    chosen.ResType = CustomResType;
    chosen.StoreKind = STORE_FILE;
    chosen.PathMode = 2;
    // The picture is decoded once, at the size of its thumbnail, which it then shows. A file that gives
    // no pixels (no picture, a damaged body behind a sound header, a size beyond what is decoded) would
    // become a texture fill that nothing can draw; the page and the working style stay as they were.
    QImage thumbnail = TexturePreview(chosen, CellRect(0, 0).size(), devicePixelRatioF());
    if (thumbnail.isNull())
    {
        CString text;
        text.Format("无法读取图片文件：%s", request.FileName.GetString());
        ShowMessageBox(text, MB_OK | MB_ICONWARNING);
        return;
    }
    Slots[CustomSlot] = chosen;
    EditedStyle->Texture.Name = chosen.Name;
    EditedStyle->Texture.ResType = chosen.ResType;
    EditedStyle->Texture.StoreKind = chosen.StoreKind;
    EditedStyle->Texture.PathMode = chosen.PathMode;
    SlotNames[CustomSlot] = FileNameFromPath(request.FileName);
    // Stores the picture just decoded, so the coming paint finds it in the cache instead of the
    // previous file's thumbnail.
    m_thumbnailTried[CustomSlot] = true;
    m_thumbnails[CustomSlot] = std::move(thumbnail);
    // Opens the fourth stop and goes there, which puts slot 24 at the start of the last row.
    ScrollRange = 120;
    ScrollInfo.Position = 120;
    FirstSlot = 12;
    SetScrollBar();
    // Painting at once also marks the new texture and announces the sample.
    repaint();
}
