#pragma once
// RibbonSlider: the status bar's slider with optional zoom buttons ("−" and "+", a step of 10 each).
// Its command runs for moves the user makes (drag, click, zoom buttons, keys), never when code sets
// the position. A step (key, button, click on the groove) runs it at once. While the thumb is dragged
// it runs once the program is free again, for the thumb's position at that moment, so that moves made
// while an earlier command was busy are taken together; the release of the drag runs it at once for
// the point where the button went up.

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
    // Sets the position (clamped to the range) without running the command. The user's position wins:
    // while the user holds the thumb, or a move of the user still waits for its command, the thumb
    // stays where the user put it, and the command runs for it again when the user lets go.
    void SetPos(int position);
    void SetRange(int minimum, int maximum);
    int GetRangeMin() const;
    int GetRangeMax() const;

    void RunKeyTip() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnUserMove();
    void RunPendingCommand();

    QSlider* m_slider = nullptr;
    QToolButton* m_minus = nullptr;
    QToolButton* m_plus = nullptr;
    bool m_settingByCode = false;
    // The thumb's position has not reached the program yet: a drag moved it and its command has not
    // run, or the program set another position while the user held it.
    bool m_commandPending = false;
    // A run of the pending command is queued on the event loop.
    bool m_runQueued = false;
};
