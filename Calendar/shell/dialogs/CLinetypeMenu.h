#pragma once
// The line-style popup: five line samples; a click writes the dash style into the current style, raises
// its change flags, redraws the owner and hides the popup. Created once per owner and shown on demand.

#include "Calendar/shell/dialogs/CColorButton.h"
#include "Calendar/shell/dialogs/StylePopup.h"

class CLinetypeMenu : public StylePopup
{
    Q_OBJECT
public:
    CLinetypeMenu() = default;

    // Builds the popup as a hidden window owned by the parent.
    bool Create(QWidget* parent);
    // A command from a control (fromControl) or from elsewhere; true when handled.
    bool OnCommand(int id, bool fromControl);

    static constexpr int Width = 131;
    static constexpr int Height = 114;

    CColorButton DashButtons[5];
    static constexpr int DashValues[5] = {0, 2, 1, 3, 4};

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnCreate();
};
