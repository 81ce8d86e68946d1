/*
 * Edits the hatch part of the working style and draws the choices straight from it: painting
 * compares each cell's style with EditedStyle, so a click just writes the style and asks for a
 * repaint. The same paint puts the chosen name in the label and announces the new sample. Colours
 * take a longer way: a button opens a palette and notes in PickingColor which colour is meant, and
 * the palette's closing copies that colour from theEnvParam.CurrentStyle into EditedStyle.
 * OnInitDialog must run before the first paint or click, because it fills the style and name
 * tables.
 */
#include "Calendar/shell/dialogs/CHatchDlg.h"

#include "Calendar/settings/CEnvParam.h"
#include "Calendar/shell/dialogs/DialogLayout.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/HatchBrush.h"
#include "platform/graphics/Pen.h"

#include <QMouseEvent>
#include <QPainter>

namespace
{
// Indexed by cell, in the same order as the styles computed in OnInitDialog; moving a name without
// its style would label the wrong pattern.
const char* const CellNames[48] = {
    "5%",           "10%",          "20%",        "25%",        "30%",        "40%",          "50%",
    "60%",          "70%",          "75%",        "80%",        "90%",        "浅色下对角线", "浅色上对角线",
    "深色下对角线", "深色上对角线", "宽下对角线", "宽上对角线", "浅色竖线",   "浅色横线",     "窄竖线",
    "窄横线",       "深色竖线",     "深色横线",   "下对角虚线", "上对角虚线", "横虚线",       "竖虚线",
    "小纸屑",       "大纸屑",       "之字形",     "波浪线",     "对角砖形",   "横向砖形",     "编织物",
    "苏格兰方格呢", "草皮",         "虚线网格",   "点式菱形",   "瓦形",       "棚架",         "球体",
    "小网格",       "大网格",       "小棋盘",     "大棋盘",     "轮廓式菱形", "实心菱形"};

// Sets the window text, which CTStatic::paintEvent takes over while the label's own Text is still
// empty.
void SetLabel(CTStatic& label, const char* text, const QRect& rect)
{
    label.FillColor = RGB(255, 255, 255);
    label.setText(ToQString(CString(text)));
    label.setGeometry(rect);
}
} // namespace

CHatchDlg::CHatchDlg(QWidget* dialog) : FillEffectsPage(dialog) {}

void CHatchDlg::OnInitDialog()
{
    ForeButton.setGeometry(DialogRect(7, 147, 71, 14));
    BackButton.setGeometry(DialogRect(84, 147, 71, 14));
    ForeButton.SetSample(SAMPLE_HATCHFORE, *EditedStyle, CString());
    BackButton.SetSample(SAMPLE_HATCHBACK, *EditedStyle, CString());
    connect(&ForeButton, &QAbstractButton::clicked, this,
            [this]
            {
                OpenPalette(ForeColorMenu, PointBelow(ForeButton), COLORTARGET_HATCHFORE);
                PickingColor = 1;
            });
    connect(&BackButton, &QAbstractButton::clicked, this,
            [this]
            {
                OpenPalette(BackColorMenu, PointBelow(BackButton), COLORTARGET_HATCHBACK);
                PickingColor = 2;
            });
    for (int k = 0; k < 48; ++k)
    {
        // From 5 percent through the small grid, then the large grid, the checker boards and the diamonds.
        static constexpr int Tail[5] = {4, 49, 50, 51, 52};
        // Cells 0 to 42 map to styles 6 to 48; cell 43 takes Tail[0], style 4, and cells 44 to 47
        // take 49 to 52. Style 5 has no cell.
        HatchStyles[k] = k <= 42 ? 6 + k : Tail[k - 43];
        HatchNames[k] = CString(CellNames[k]);
    }
    SetLabel(PatternLabel, "图案(&T)", DialogRect(3, 4, 46, 10));
    SetLabel(NameLabel, "", DialogRect(3, 103, 154, 13));
    NameLabel.Rounded = 1;
    NameLabel.FrameColor = RGB(127, 157, 185);
    SetLabel(ForeLabel, "前景(&F)", DialogRect(7, 136, 46, 10));
    SetLabel(BackLabel, " 背景(&B)", DialogRect(84, 136, 46, 10));
}

int CHatchDlg::CellAt(const QPoint& point) const
{
    // Neighbouring cells lie one dialog unit apart, so a point in the gap hits none and gives -1.
    for (int k = 0; k < 48; ++k)
        if (CellRect(k).contains(point))
            return k;
    return -1;
}

void CHatchDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    Gdiplus::Graphics graphics(&painter);
    const Gdiplus::Color fore = Gdiplus::Color::FromCOLORREF(EditedStyle->HatchForeColor);
    const Gdiplus::Color back = Gdiplus::Color::FromCOLORREF(EditedStyle->HatchBackColor);
    for (int k = 0; k < 48; ++k)
    {
        const QRect cell = CellRect(k);
        const Gdiplus::HatchBrush brush(Gdiplus::HatchStyle(HatchStyles[k]), fore, back);
        graphics.FillRectangle(&brush, float(cell.x()), float(cell.y()), float(cell.width()),
                               float(cell.height()));
        // The table's styles are distinct, so at most one cell is chosen; for a style outside the
        // table none is, and the label keeps its last name.
        const bool chosen = HatchStyles[k] == EditedStyle->HatchStyle;
        Gdiplus::Pen pen(chosen ? Gdiplus::Color(255, 255, 0, 0) : Gdiplus::Color(255, 127, 157, 185), 1.5f);
        if (chosen)
        {
            pen.SetDashStyle(Gdiplus::DashStyleDash);
            // Setting the same text again would repaint the label and so this page, over and over.
            if (NameLabel.Text != HatchNames[k])
                NameLabel.SetText(HatchNames[k], DT_CENTER | DT_SINGLELINE | DT_VCENTER);
        }
        graphics.DrawRectangle(&pen, float(cell.x()), float(cell.y()), float(cell.width()),
                               float(cell.height()));
    }
    NotifySampleChanged();
}

void CHatchDlg::mousePressEvent(QMouseEvent* event)
{
    FillEffectsPage::mousePressEvent(event);
    const int k = CellAt(event->position().toPoint());
    if (k < 0)
        return;
    EditedStyle->HatchStyle = HatchStyles[k];
    update();
}

void CHatchDlg::HidePalettes()
{
    for (CColorMenu* menu : {ForeColorMenu.data(), BackColorMenu.data()})
        if (menu && menu->isVisible())
            menu->hide();
}

void CHatchDlg::OnColorMenuClosed()
{
    // With another fill type the change flag, the menu pointers and PickingColor stay untouched.
    if (EditedStyle->FillType != 4)
        return;
    // Clears the pointers without deleting the menus; HidePalettes no longer reaches them.
    ForeColorMenu = nullptr;
    BackColorMenu = nullptr;
    if (theEnvParam.StyleChanged)
    {
        // Lowered here so that one pick is taken over once.
        theEnvParam.StyleChanged = 0;
        if (PickingColor == 1)
        {
            EditedStyle->HatchForeColor = theEnvParam.CurrentStyle->HatchForeColor;
            ForeButton.SetSample(SAMPLE_HATCHFORE, *EditedStyle, CString());
        }
        else if (PickingColor == 2)
        {
            EditedStyle->HatchBackColor = theEnvParam.CurrentStyle->HatchBackColor;
            BackButton.SetSample(SAMPLE_HATCHBACK, *EditedStyle, CString());
        }
        update();
    }
    PickingColor = 0;
}
