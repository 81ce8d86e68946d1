/*
 * Edits the gradient fields of the style the dialog shares through EditedStyle. Each control's
 * handler writes its own field and most then call RepaintVariants; the repaint draws the four
 * variants and ends by notifying the dialog, which is how its sample follows. Percentages live in
 * the three scroll infos, and the bars and edits are only views of them, kept in step under signal
 * blocking and m_updatingEdits so that they don't trigger each other. Colours take a longer way: a
 * palette writes the current style, and OnColorMenuClosed brings the picked colour over.
 */
#include "Calendar/shell/dialogs/CGradientSet.h"

#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/FillBrush.h"
#include "Calendar/shell/dialogs/DialogLayout.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Pen.h"

#include <QMouseEvent>
#include <QPainter>

namespace
{
// The handlers depend on these ids being consecutive: 1145 to 1147 are the three colour modes and
// 1148 to 1153 the six styles.
constexpr int IDC_ONECOLOR = 1145;
constexpr int IDC_STYLE_FIRST = 1148;
constexpr int IDC_FROMCOLOR = 155;

// The preset gradients in the order of the preset table.
const char* const PresetNames[24] = {
    "红日西斜",   "金乌坠地", "暮霭沉沉",   "雨后初晴", "极目远眺", "漫漫黄沙", "碧海青天", "心如止水",
    "熊熊火焰",   "薄雾浓云", "茵茵草原",   "孔雀开屏", "麦浪滚滚", "羊皮纸",   "红木",     "彩虹出岫",
    "彩虹出岫II", "金色年华", "金色年华II", "铜黄色",   "铬色",     "铬色II",   "银波荡漾", "蓝宝石"};

const char* const ColorModeCaptions[3] = {"单色(&N)", "双色(&T)", "预设(&S)"};
// In the order of the option buttons, which differs from the style numbers at the end: the fifth
// caption belongs to style 6 and the sixth to style 5. StyleOfOption has to be kept in the same
// order.
const char* const StyleCaptions[6] = {"水平(&Z)", "垂直(&V)",     "斜上(&U)",
                                      "斜下(&D)", "角部辐射(&F)", "中心辐射(&M)"};
// The gradient style each style option sets (1152 is from a corner, style 6).
constexpr int StyleOfOption[6] = {1, 2, 3, 4, 6, 5};

// Giving a widget a new parent hides it, hence the show at the end. The white fill matches the
// page background painted in paintEvent.
void SetLabel(CTStatic& label, QWidget* parent, const char* text, const QRect& rect)
{
    label.setParent(parent);
    label.FillColor = RGB(255, 255, 255);
    label.setText(ToQString(CString(text)));
    label.setGeometry(rect);
    label.show();
}
} // namespace

CGradientSet::CGradientSet(QWidget* dialog) : FillEffectsPage(dialog) {}

// Needs EditedStyle to be set. Positions and texts are put in place before the edits' signals are
// connected, and UpdateControls comes last to hide what the current colour mode does not use.
void CGradientSet::OnInitDialog()
{
    SetLabel(Color1Label, this, "颜色1(&1)", DialogRect(83, 8, 31, 9));
    SetLabel(DarkLabel, this, "深(&K)", DialogRect(83, 45, 23, 9));
    SetLabel(LightLabel, this, "浅", DialogRect(134, 45, 16, 9));
    SetLabel(Color2Label, this, "颜色2(&2)", DialogRect(83, 30, 31, 9));
    SetLabel(PresetLabel, this, "预设颜色(&E)", DialogRect(83, 10, 49, 9));
    SetLabel(FrameLabels[0], this, " 颜色", DialogRect(11, 2, 19, 9));
    SetLabel(FrameLabels[1], this, " 透明度", DialogRect(11, 58, 27, 9));
    SetLabel(FrameLabels[2], this, " 底纹样式", DialogRect(11, 113, 34, 9));
    SetLabel(FrameLabels[3], this, " 变形", DialogRect(86, 113, 19, 9));
    SetLabel(FromLabel, this, "从(&R)", DialogRect(11, 71, 17, 9));
    SetLabel(ToLabel, this, "到(&O)", DialogRect(11, 88, 17, 9));

    const QImage checked = OptionBitmap(IDB_OPTION_CHECKED);
    const QImage unchecked = OptionBitmap(IDB_OPTION_UNCHECKED);
    const auto setUp = [&](ImageOptionButton& button, int id, const char* caption, const QRect& rect)
    {
        button.setParent(this);
        button.setText(ToQString(CString(caption)));
        button.SetCheckBox(true);
        button.DrawBorder(false);
        for (auto state :
             {ImageOptionButton::ColorIn, ImageOptionButton::ColorOut, ImageOptionButton::ColorFocus})
            button.SetBackgroundColor(state, RGB(255, 255, 255));
        button.SetImages(checked, unchecked);
        button.setGeometry(rect);
        // The id is captured by value because the connection outlives this call; all nine buttons
        // share OnOption and are told apart by it.
        connect(&button, &QAbstractButton::clicked, this, [this, id] { OnOption(id); });
        button.show();
    };
    for (int i = 0; i < 3; ++i)
        setUp(ColorModeButtons[i], IDC_ONECOLOR + i, ColorModeCaptions[i],
              DialogRect(14, 14 + 14 * i, 57, 11));
    for (int i = 0; i < 6; ++i)
        setUp(StyleButtons[i], IDC_STYLE_FIRST + i, StyleCaptions[i], DialogRect(14, 126 + 10 * i, 63, 10));

    FromColorButton.setGeometry(DialogRect(80, 17, 69, 13));
    ToColorButton.setGeometry(DialogRect(80, 39, 69, 13));
    FromColorButton.SetSample(SAMPLE_FILLCOLOR, *EditedStyle, CString());
    ToColorButton.SetSample(SAMPLE_FILLCOLOR2, *EditedStyle, CString());
    // PickingColor records which of the two colours the palette is for; OnColorMenuClosed needs it
    // to know what to copy.
    connect(&FromColorButton, &QAbstractButton::clicked, this,
            [this]
            {
                OpenPalette(FromColorMenu, PointBelow(FromColorButton), COLORTARGET_FILLCOLOR);
                PickingColor = 1;
            });
    connect(&ToColorButton, &QAbstractButton::clicked, this,
            [this]
            {
                OpenPalette(ToColorMenu, PointBelow(ToColorButton), COLORTARGET_FILLCOLOR2);
                PickingColor = 2;
            });

    // Only the shown values are clamped here. The style keeps an out-of-range number until a
    // scroll writes all three values back or, for a transparency, its edit is changed.
    ShadeInfo.Value = std::clamp(EditedStyle->GradientShade, 0, 100);
    FromAlphaInfo.Value = std::clamp(EditedStyle->FillTransparency, 0, 100);
    ToAlphaInfo.Value = std::clamp(EditedStyle->FillTransparencyEnd, 0, 100);
    ShadeBar.setGeometry(DialogRect(80, 33, 69, 10));
    FromAlphaBar.setGeometry(DialogRect(31, 71, 69, 10));
    ToAlphaBar.setGeometry(DialogRect(31, 88, 69, 10));
    for (QScrollBar* bar : {&ShadeBar, &FromAlphaBar, &ToAlphaBar})
    {
        // The thumb moves over 0 to 80: range 100 less one page.
        bar->setRange(0, BarPosition(100));
        bar->setPageStep(20);
        bar->setSingleStep(2);
        // With tracking off, dragging moves the thumb without changing the bar's value; the drag
        // is taken up once, through sliderReleased.
        bar->setTracking(false);
        SetBar(bar, InfoOf(bar).Value);
        connect(bar, &QAbstractSlider::actionTriggered, this,
                [this, bar](int action) { OnHScroll(bar, action); });
        connect(bar, &QAbstractSlider::sliderReleased, this,
                [this, bar] { OnHScroll(bar, QAbstractSlider::SliderMove); });
    }

    for (const char* name : PresetNames)
        PresetCombo.addItem(ToQString(CString(name)));
    PresetCombo.setGeometry(DialogRect(80, 20, 69, 13));
    PresetCombo.setMaxVisibleItems(12);
    PresetCombo.setCurrentIndex(std::clamp(EditedStyle->GradientPreset, 0, 23));
    // activated fires only for a choice by the user, so the setCurrentIndex calls in this class do
    // not come back here.
    connect(&PresetCombo, &QComboBox::activated, this,
            [this](int index)
            {
                EditedStyle->GradientPreset = index;
                RepaintVariants();
            });

    FromAlphaEdit.setGeometry(DialogRect(103, 70, 23, 11));
    ToAlphaEdit.setGeometry(DialogRect(103, 87, 23, 11));
    FromAlphaSpin.setGeometry(DialogRect(126, 70, 9, 11));
    ToAlphaSpin.setGeometry(DialogRect(126, 87, 9, 11));
    FromAlphaSpin.SetBuddy(&FromAlphaEdit);
    ToAlphaSpin.SetBuddy(&ToAlphaEdit);
    m_updatingEdits = true;
    FromAlphaEdit.setText(QString::number(FromAlphaInfo.Value));
    ToAlphaEdit.setText(QString::number(ToAlphaInfo.Value));
    m_updatingEdits = false;
    connect(&FromAlphaEdit, &QLineEdit::textChanged, this, [this] { OnAlphaEditChanged(1300); });
    connect(&ToAlphaEdit, &QLineEdit::textChanged, this, [this] { OnAlphaEditChanged(1301); });
    UpdateControls();
}

GradientScrollInfo& CGradientSet::InfoOf(QScrollBar* bar)
{
    return bar == &ShadeBar ? ShadeInfo : bar == &FromAlphaBar ? FromAlphaInfo : ToAlphaInfo;
}

// Thumb position and value are both set because they can differ while tracking is off. The blocker
// keeps the change from being reported as a user action.
void CGradientSet::SetBar(QScrollBar* bar, int value)
{
    const QSignalBlocker block(bar);
    bar->setSliderPosition(BarPosition(value));
    bar->setValue(BarPosition(value));
}

// Brings visibility and check marks in line with the style. The first colour serves modes 1 and 2,
// the shade bar only mode 1, the second colour only mode 2 and the preset list only mode 3; a mode
// outside 1 to 3 hides them all and leaves no mode button checked.
void CGradientSet::UpdateControls()
{
    const int mode = EditedStyle->GradientColorMode;
    const bool one = mode == 1, two = mode == 2, preset = mode == 3;
    Color1Label.setVisible(one || two);
    FromColorButton.setVisible(one || two);
    DarkLabel.setVisible(one);
    LightLabel.setVisible(one);
    ShadeBar.setVisible(one);
    Color2Label.setVisible(two);
    ToColorButton.setVisible(two);
    PresetCombo.setVisible(preset);
    PresetLabel.setVisible(preset);
    if (preset)
        PresetCombo.setCurrentIndex(std::clamp(EditedStyle->GradientPreset, 0, 23));
    for (int i = 0; i < 3; ++i)
        ColorModeButtons[i].SetCheck(mode == i + 1);
    for (int i = 0; i < 6; ++i)
        StyleButtons[i].SetCheck(StyleOfOption[i] == EditedStyle->GradientStyle);
}

// Turns a button id into a style value: 1146 gives colour mode 2, and 1152 gives index 4 and so
// gradient style 6. The two groups do not touch each other's field.
void CGradientSet::OnOption(int id)
{
    if (id >= IDC_ONECOLOR && id < IDC_STYLE_FIRST)
    {
        EditedStyle->FillType = 2;
        EditedStyle->GradientColorMode = id - IDC_ONECOLOR + 1;
    }
    else if (id >= IDC_STYLE_FIRST && id < IDC_STYLE_FIRST + 6)
        EditedStyle->GradientStyle = StyleOfOption[id - IDC_STYLE_FIRST];
    UpdateControls();
    RepaintVariants();
}

// Steps start from the stored percentage rather than from the thumb, since the bar has fewer
// positions than there are percentages and reading it back would lose some. A step from 99 gives
// 101 and is clamped to 100.
void CGradientSet::OnHScroll(QScrollBar* bar, int action)
{
    GradientScrollInfo& info = InfoOf(bar);
    int value = info.Value;
    switch (action)
    {
    case QAbstractSlider::SliderSingleStepSub:
    case QAbstractSlider::SliderToMinimum:
        value -= 2;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
    case QAbstractSlider::SliderToMaximum:
        value += 2;
        break;
    case QAbstractSlider::SliderPageStepSub:
        value -= 20;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        value += 20;
        break;
    case QAbstractSlider::SliderMove:
        // Only the thumb's final position counts, not its tracking.
        if (bar->isSliderDown())
            return;
        // Converts the thumb's 0 to 80 into 0 to 100, rounding down: 40 gives 50, 41 gives 51, 80
        // gives 100.
        value = bar->sliderPosition() * 100 / 80;
        // A release on the old value only snaps the thumb back, without a repaint.
        if (value == info.Value)
        {
            SetBar(bar, info.Value);
            return;
        }
        break;
    default:
        SetBar(bar, info.Value);
        return;
    }
    info.Value = std::clamp(value, 0, 100);
    // Qt applies the action after this handler; the position set here replaces its own.
    bar->setSliderPosition(BarPosition(info.Value));
    SetBar(bar, info.Value);
    // The flag makes OnAlphaEditChanged return at once; otherwise setting the texts would run it
    // for each edit.
    m_updatingEdits = true;
    FromAlphaEdit.setText(QString::number(FromAlphaInfo.Value));
    ToAlphaEdit.setText(QString::number(ToAlphaInfo.Value));
    m_updatingEdits = false;
    EditedStyle->GradientShade = ShadeInfo.Value;
    EditedStyle->FillTransparency = FromAlphaInfo.Value;
    EditedStyle->FillTransparencyEnd = ToAlphaInfo.Value;
    RepaintVariants();
}

// The edit's side of the link to the bars. Typing 150 becomes 100 and -5 becomes 0, and the edit
// is rewritten to match under the flag, so the handler doesn't run again for its own text. A
// number too large to convert is left alone like an unfinished one, and the last good value stays
// in force.
void CGradientSet::OnAlphaEditChanged(int id)
{
    if (m_updatingEdits)
        return;
    QLineEdit& edit = id == 1300 ? FromAlphaEdit : ToAlphaEdit;
    const QString text = edit.text().trimmed();
    // An unfinished entry ("" or "-") is left to the typing.
    bool ok = false;
    const long long typed = text.toLongLong(&ok);
    if (!ok)
        return;
    const int value = int(std::clamp<long long>(typed, 0, 100));
    if (value != typed)
    {
        m_updatingEdits = true;
        edit.setText(QString::number(value));
        m_updatingEdits = false;
    }
    if (id == 1300)
    {
        FromAlphaInfo.Value = value;
        SetBar(&FromAlphaBar, value);
        EditedStyle->FillTransparency = value;
    }
    else
    {
        ToAlphaInfo.Value = value;
        SetBar(&ToAlphaBar, value);
        EditedStyle->FillTransparencyEnd = value;
    }
}

// Variants 1 and 2 form the upper row and 3 and 4 the lower one, with odd numbers on the left.
QRect CGradientSet::VariantCell(int v) const
{
    // Two by two squares with a small gap; the side is the width of 28 dialog units.
    const QRect cell = DialogRect(v % 2 ? 89 : 118, v <= 2 ? 129 : 158, 28, 28);
    return QRect(cell.topLeft(), QSize(cell.width(), cell.width()));
}

// Returns 0 for the gaps and everything outside, which mousePressEvent takes as no hit.
int CGradientSet::VariantAt(const QPoint& p) const
{
    for (int v = 1; v <= 4; ++v)
        if (VariantCell(v).contains(p))
            return v;
    return 0;
}

void CGradientSet::mousePressEvent(QMouseEvent* event)
{
    if (const int variant = VariantAt(event->position().toPoint()))
    {
        EditedStyle->GradientVariant = variant;
        RepaintVariants();
    }
    FillEffectsPage::mousePressEvent(event);
}

void CGradientSet::RepaintVariants()
{
    // Cells 1 and 4 are opposite corners, so their union covers all four. The margin takes in the
    // outlines, which reach one pixel past a cell on the right and below.
    update(VariantCell(1).united(VariantCell(4)).adjusted(-1, -1, 2, 2));
}

// CreateFillBrush reads the variant from the style, so each pass puts its own number there for a
// moment. The chosen one must be back before NotifySampleChanged, because the dialog draws its
// sample from this same style.
void CGradientSet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    Gdiplus::Graphics graphics(&painter);
    const int chosen = EditedStyle->GradientVariant;
    for (int v = 1; v <= 4; ++v)
    {
        const QRect cell = VariantCell(v);
        const QRectF preview = QRectF(cell).adjusted(2, 2, -2, -2);
        EditedStyle->GradientVariant = v;
        const auto brush = CreateFillBrush(FALSE, *EditedStyle, 1.0f, float(preview.x()), float(preview.y()),
                                           float(preview.width()), float(preview.height()));
        if (!brush)
            continue;
        Gdiplus::Pen pen(Gdiplus::Color(255, 127, 157, 185), 1.0f);
        // The dotted outline marks the chosen variant.
        if (v == chosen)
            pen.SetDashStyle(Gdiplus::DashStyleDot);
        graphics.DrawRectangle(&pen, float(cell.x()), float(cell.y()), float(cell.width()),
                               float(cell.height()));
        graphics.FillRectangle(brush.get(), float(preview.x()), float(preview.y()), float(preview.width()),
                               float(preview.height()));
    }
    EditedStyle->GradientVariant = chosen;
    NotifySampleChanged();
}

void CGradientSet::HidePalettes()
{
    // A palette may have been deleted since it was opened, which leaves a null pointer here.
    for (CColorMenu* menu : {FromColorMenu.data(), ToColorMenu.data()})
        if (menu && menu->isVisible())
            menu->hide();
}

void CGradientSet::OnColorMenuClosed()
{
    // The dialog passes the message to the pattern page as well; with another fill type the flag
    // and the pick are not this page's to take.
    if (EditedStyle->FillType != 2)
        return;
    FromColorMenu = nullptr;
    ToColorMenu = nullptr;
    // Set means a colour was picked; a palette closed without a pick leaves the style as it is.
    // Only the one colour is copied, because the current style lacks the edits made so far in this
    // dialog.
    if (theEnvParam.StyleChanged)
    {
        theEnvParam.StyleChanged = 0;
        if (PickingColor == 1)
        {
            EditedStyle->FillColor = theEnvParam.CurrentStyle->FillColor;
            FromColorButton.SetSample(SAMPLE_FILLCOLOR, *EditedStyle, CString());
        }
        else if (PickingColor == 2)
        {
            EditedStyle->FillColor2 = theEnvParam.CurrentStyle->FillColor2;
            ToColorButton.SetSample(SAMPLE_FILLCOLOR2, *EditedStyle, CString());
        }
    }
    RepaintVariants();
    PickingColor = 0;
}
