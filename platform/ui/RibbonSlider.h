#pragma once
// RibbonSlider: the status bar's slider with optional zoom buttons ("−" and "+", a step of 10 each).
// Its command runs for moves the user makes (drag, click, zoom buttons, keys), never when code sets
// the position.

#include "platform/ui/RibbonElement.h"

class QSlider;
class QToolButton;

class RibbonSlider : public RibbonElement
{
    Q_OBJECT

public:
    static constexpr int ZoomStep = 10;

    RibbonSlider(const RibbonStatusDef& definition, QWidget* parent);

    QSlider* Slider() const { return m_slider; }
    QToolButton* ZoomOutButton() const { return m_minus; }
    QToolButton* ZoomInButton() const { return m_plus; }

    int GetPos() const;
    // Sets the position (clamped to the range) without running the command.
    void SetPos(int position);
    void SetRange(int minimum, int maximum);
    int GetRangeMin() const;
    int GetRangeMax() const;

    void RunKeyTip() override;

private:
    QSlider* m_slider = nullptr;
    QToolButton* m_minus = nullptr;
    QToolButton* m_plus = nullptr;
    bool m_settingByCode = false;
};
