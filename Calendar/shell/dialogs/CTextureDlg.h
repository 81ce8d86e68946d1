#pragma once
// The texture page of the fill-effects dialog: the 24 built-in textures and a custom picture as
// thumbnails, four rows of four at a time, with the name of the chosen one.

#include "Calendar/settings/CResImage.h"
#include "Calendar/shell/dialogs/CDlgButton.h"
#include "Calendar/shell/dialogs/CTStatic.h"
#include "Calendar/shell/dialogs/FillEffectsPage.h"
#include "platform/core/CString.h"

#include <QImage>
#include <QScrollBar>

struct TextureScrollInfo
{
    int Min = 0;
    int Max = 100;
    int Page = 20;
    int Position = 0;
};

class CTextureDlg : public FillEffectsPage
{
    Q_OBJECT
public:
    explicit CTextureDlg(QWidget* dialog);
    void OnInitDialog();
    // The scroll code as a bar's action (QAbstractSlider::SliderAction), SliderMove for the thumb's
    // release at the bar's slider position.
    void OnVScroll(int action);
    // "其它纹理...": a picture file of the user's as the texture.
    void OnOtherTexture();

    // The thumbnail square of row r and column c, and the slot shown at a point (-1 outside every cell).
    QRect CellRect(int row, int column) const;
    int SlotAt(const QPoint& point) const;

    CResImage Slots[25];
    CString SlotNames[25];
    int FirstSlot = 0;
    int ScrollRange = 100;
    TextureScrollInfo ScrollInfo;
    QScrollBar ScrollBar{Qt::Vertical, this};
    CDlgButton OtherButton{this};
    CTStatic NameLabel{this};
    CTStatic PatternLabel{this};

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void SetScrollBar();
    // The thumbnail of a slot, opened once; null when the picture cannot be opened.
    const QImage& Thumbnail(int slot);
    QImage m_thumbnails[25];
    bool m_thumbnailTried[25] = {};
};
