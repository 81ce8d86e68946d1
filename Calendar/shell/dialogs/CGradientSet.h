#pragma once
// The gradient page of the fill-effects dialog: one colour with a shade, two colours or a preset; six
// gradient styles with four variants each; the transparency at the start and at the end.

#include "Calendar/shell/dialogs/CComboButton.h"
#include "Calendar/shell/dialogs/CTStatic.h"
#include "Calendar/shell/dialogs/DialogLayout.h"
#include "Calendar/shell/dialogs/FillEffectsPage.h"
#include "platform/ui/ImageOptionButton.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>

// Value and position of one of the page's bars: range 0 to 100, page 20.
struct GradientScrollInfo
{
    int Min = 0;
    int Max = 100;
    int Page = 20;
    int Value = 0;
};

class CGradientSet : public FillEffectsPage
{
    Q_OBJECT
public:
    explicit CGradientSet(QWidget* dialog);
    void OnInitDialog();
    // Shows the controls of the colour mode and checks the options of the working style.
    void UpdateControls();
    // Option commands 1145 to 1153.
    void OnOption(int id);
    // The bar's own scroll code, as a bar's action (QAbstractSlider::SliderAction) or the thumb's release.
    void OnHScroll(QScrollBar* bar, int action);
    void OnAlphaEditChanged(int id);

    // A bar's thumb position for a value.
    static int BarPosition(int value) { return value * 80 / 100; }

    CComboButton FromColorButton{this};
    CComboButton ToColorButton{this};
    ImageOptionButton ColorModeButtons[3];
    ImageOptionButton StyleButtons[6];
    QComboBox PresetCombo{this};
    QScrollBar ShadeBar{Qt::Horizontal, this};
    QScrollBar FromAlphaBar{Qt::Horizontal, this};
    QScrollBar ToAlphaBar{Qt::Horizontal, this};
    QLineEdit FromAlphaEdit{this};
    QLineEdit ToAlphaEdit{this};
    SpinButtons FromAlphaSpin{this};
    SpinButtons ToAlphaSpin{this};
    GradientScrollInfo ShadeInfo;
    GradientScrollInfo FromAlphaInfo;
    GradientScrollInfo ToAlphaInfo;
    QPointer<CColorMenu> FromColorMenu;
    QPointer<CColorMenu> ToColorMenu;
    int PickingColor = 0;

    CTStatic Color1Label{this};
    CTStatic DarkLabel{this};
    CTStatic LightLabel{this};
    CTStatic Color2Label{this};
    CTStatic PresetLabel{this};
    CTStatic FromLabel{this};
    CTStatic ToLabel{this};
    CTStatic FrameLabels[4];

    // The variant cell at a point: 1 to 4, or 0 outside every cell.
    int VariantAt(const QPoint& point) const;
    // The square of variant cell v (1 to 4): its frame; the preview fills it inset by 2 pixels.
    QRect VariantCell(int v) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void HidePalettes() override;
    void OnColorMenuClosed() override;

private:
    GradientScrollInfo& InfoOf(QScrollBar* bar);
    void SetBar(QScrollBar* bar, int value);
    void RepaintVariants();
    bool m_updatingEdits = false;
};
