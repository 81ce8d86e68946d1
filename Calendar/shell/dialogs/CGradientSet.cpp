#include "Calendar/shell/dialogs/CGradientSet.h"

#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/FillBrush.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Pen.h"

#include <QMouseEvent>
#include <QPainter>

namespace
{
constexpr int IDC_ONECOLOR = 1145;
constexpr int IDC_STYLE_FIRST = 1148;
constexpr int IDC_FROMCOLOR = 155;

// The preset gradients in the order of the preset table.
const char* const PresetNames[24] = {
    "红日西斜",   "金乌坠地", "暮霭沉沉",   "雨后初晴", "极目远眺", "漫漫黄沙", "碧海青天", "心如止水",
    "熊熊火焰",   "薄雾浓云", "茵茵草原",   "孔雀开屏", "麦浪滚滚", "羊皮纸",   "红木",     "彩虹出岫",
    "彩虹出岫II", "金色年华", "金色年华II", "铜黄色",   "铬色",     "铬色II",   "银波荡漾", "蓝宝石"};

const char* const ColorModeCaptions[3] = {"单色(&N)", "双色(&T)", "预设(&S)"};
const char* const StyleCaptions[6] = {"水平(&Z)", "垂直(&V)",     "斜上(&U)",
                                      "斜下(&D)", "角部辐射(&F)", "中心辐射(&M)"};
// The gradient style each style option sets (1152 is from a corner, style 6).
constexpr int StyleOfOption[6] = {1, 2, 3, 4, 6, 5};

void SetLabel(CTStatic& label, QWidget* parent, const char* text, int left, int top, int right, int bottom)
{
    label.setParent(parent);
    label.FillColor = RGB(255, 255, 255);
    label.setText(ToQString(CString(text)));
    label.setGeometry(left, top, right - left, bottom - top);
    label.show();
}
} // namespace

CGradientSet::CGradientSet(QWidget* dialog) : FillEffectsPage(dialog) {}

void CGradientSet::OnInitDialog()
{
    SetLabel(Color1Label, this, "颜色1(&1)", 145, 14, 200, 29);
    SetLabel(DarkLabel, this, "深(&K)", 145, 78, 185, 93);
    SetLabel(LightLabel, this, "浅", 235, 77, 270, 92);
    SetLabel(Color2Label, this, "颜色2(&2)", 145, 53, 200, 68);
    SetLabel(PresetLabel, this, "预设颜色(&E)", 145, 17, 230, 32);
    SetLabel(FrameLabels[0], this, " 颜色", 20, 4, 53, 19);
    SetLabel(FrameLabels[1], this, " 透明度", 20, 102, 67, 117);
    SetLabel(FrameLabels[2], this, " 底纹样式", 20, 198, 80, 213);
    SetLabel(FrameLabels[3], this, " 变形", 150, 198, 183, 213);
    SetLabel(FromLabel, this, "从(&R)", 20, 125, 50, 140);
    SetLabel(ToLabel, this, "到(&O)", 20, 155, 50, 170);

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
        connect(&button, &QAbstractButton::clicked, this, [this, id] { OnOption(id); });
        button.show();
    };
    for (int i = 0; i < 3; ++i)
        setUp(ColorModeButtons[i], IDC_ONECOLOR + i, ColorModeCaptions[i], QRect(25, 24 + 24 * i, 100, 20));
    for (int i = 0; i < 6; ++i)
        setUp(StyleButtons[i], IDC_STYLE_FIRST + i, StyleCaptions[i], QRect(25, 220 + 18 * i, 110, 18));

    FromColorButton.setGeometry(140, 30, 120, 22);
    ToColorButton.setGeometry(140, 68, 120, 22);
    FromColorButton.SetSample(SAMPLE_FILLCOLOR, *EditedStyle, CString());
    ToColorButton.SetSample(SAMPLE_FILLCOLOR2, *EditedStyle, CString());
    connect(&FromColorButton, &QAbstractButton::clicked, this,
            [this]
            {
                OpenPalette(FromColorMenu, QPoint(140, 52), COLORTARGET_FILLCOLOR);
                PickingColor = 1;
            });
    connect(&ToColorButton, &QAbstractButton::clicked, this,
            [this]
            {
                OpenPalette(ToColorMenu, QPoint(140, 90), COLORTARGET_FILLCOLOR2);
                PickingColor = 2;
            });

    ShadeInfo.Value = std::clamp(EditedStyle->GradientShade, 0, 100);
    FromAlphaInfo.Value = std::clamp(EditedStyle->FillTransparency, 0, 100);
    ToAlphaInfo.Value = std::clamp(EditedStyle->FillTransparencyEnd, 0, 100);
    ShadeBar.setGeometry(140, 58, 120, 17);
    FromAlphaBar.setGeometry(55, 124, 120, 17);
    ToAlphaBar.setGeometry(55, 154, 120, 17);
    for (QScrollBar* bar : {&ShadeBar, &FromAlphaBar, &ToAlphaBar})
    {
        // The thumb moves over 0 to 80: range 100 less one page.
        bar->setRange(0, BarPosition(100));
        bar->setPageStep(20);
        bar->setSingleStep(2);
        bar->setTracking(false);
        SetBar(bar, InfoOf(bar).Value);
        connect(bar, &QAbstractSlider::actionTriggered, this,
                [this, bar](int action) { OnHScroll(bar, action); });
        connect(bar, &QAbstractSlider::sliderReleased, this,
                [this, bar] { OnHScroll(bar, QAbstractSlider::SliderMove); });
    }

    for (const char* name : PresetNames)
        PresetCombo.addItem(ToQString(CString(name)));
    PresetCombo.setGeometry(140, 35, 120, 22);
    PresetCombo.setMaxVisibleItems(12);
    PresetCombo.setCurrentIndex(std::clamp(EditedStyle->GradientPreset, 0, 23));
    connect(&PresetCombo, &QComboBox::activated, this,
            [this](int index)
            {
                EditedStyle->GradientPreset = index;
                RepaintVariants();
            });

    FromAlphaEdit.setGeometry(180, 122, 40, 20);
    ToAlphaEdit.setGeometry(180, 152, 40, 20);
    FromAlphaSpin.setGeometry(220, 122, 16, 20);
    ToAlphaSpin.setGeometry(220, 152, 16, 20);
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

void CGradientSet::SetBar(QScrollBar* bar, int value)
{
    const QSignalBlocker block(bar);
    bar->setSliderPosition(BarPosition(value));
    bar->setValue(BarPosition(value));
}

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
        value = bar->sliderPosition() * 100 / 80;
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
    m_updatingEdits = true;
    FromAlphaEdit.setText(QString::number(FromAlphaInfo.Value));
    ToAlphaEdit.setText(QString::number(ToAlphaInfo.Value));
    m_updatingEdits = false;
    EditedStyle->GradientShade = ShadeInfo.Value;
    EditedStyle->FillTransparency = FromAlphaInfo.Value;
    EditedStyle->FillTransparencyEnd = ToAlphaInfo.Value;
    RepaintVariants();
}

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

int CGradientSet::VariantAt(const QPoint& p)
{
    const bool left = p.x() >= 155 && p.x() <= 204, right = p.x() >= 207 && p.x() <= 256;
    const bool top = p.y() >= 225 && p.y() <= 274, bottom = p.y() >= 277 && p.y() <= 326;
    if (top)
        return left ? 1 : right ? 2 : 0;
    if (bottom)
        return left ? 3 : right ? 4 : 0;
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
    update(QRect(154, 224, 105, 105));
}

void CGradientSet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    Gdiplus::Graphics graphics(&painter);
    const int chosen = EditedStyle->GradientVariant;
    for (int v = 1; v <= 4; ++v)
    {
        const QPoint origin = VariantOrigin(v);
        EditedStyle->GradientVariant = v;
        const auto brush = CreateFillBrush(FALSE, *EditedStyle, 1.0f, float(origin.x() + 2),
                                           float(origin.y() + 2), 46.0f, 46.0f);
        if (!brush)
            continue;
        Gdiplus::Pen pen(Gdiplus::Color(255, 127, 157, 185), 1.0f);
        if (v == chosen)
            pen.SetDashStyle(Gdiplus::DashStyleDot);
        graphics.DrawRectangle(&pen, float(origin.x()), float(origin.y()), 50.0f, 50.0f);
        graphics.FillRectangle(brush.get(), float(origin.x() + 2), float(origin.y() + 2), 46.0f, 46.0f);
    }
    EditedStyle->GradientVariant = chosen;
    NotifySampleChanged();
}

void CGradientSet::HidePalettes()
{
    for (CColorMenu* menu : {FromColorMenu.data(), ToColorMenu.data()})
        if (menu && menu->isVisible())
            menu->hide();
}

void CGradientSet::OnColorMenuClosed()
{
    if (EditedStyle->FillType != 2)
        return;
    FromColorMenu = nullptr;
    ToColorMenu = nullptr;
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
