#pragma once
// The colour palette: optional no-colour and automatic buttons, the row of standard colours, the
// optional grid of theme colours, the row of recent colours, and optional buttons for the colour dialog
// and the fill-effects dialog. A click writes the pick into the current style with its change flags,
// redraws the owner where the target asks for it and closes the palette; the palette is deleted by the
// event loop afterwards and WM_COLORMENUCLOSED then reaches the main window. Owners hold a QPointer.
// When its dialog ends the palette closes with it, picking nothing.

#include "Calendar/shell/dialogs/CColorButton.h"
#include "Calendar/shell/dialogs/StylePopup.h"
#include "platform/core/CString.h"

constexpr int COLORTARGET_FILL = 1;
constexpr int COLORTARGET_LINE = 2;
constexpr int COLORTARGET_SHADOW = 4;
constexpr int COLORTARGET_FILLCOLOR = 5;
constexpr int COLORTARGET_FILLCOLOR2 = 6;
constexpr int COLORTARGET_HATCHFORE = 7;
constexpr int COLORTARGET_HATCHBACK = 8;

// Command ids of the palette's buttons.
constexpr int IDC_COLOR_NONE = 500;
constexpr int IDC_COLOR_AUTO = 501;
constexpr int IDC_COLOR_STANDARD = 502; // to 511
constexpr int IDC_COLOR_THEME = 512;    // to 571
constexpr int IDC_COLOR_RECENT = 650;   // to 659
constexpr int IDC_COLOR_MORE = 660;
constexpr int IDC_COLOR_FILLEFFECTS = 661;

class CColorMenu : public StylePopup
{
    Q_OBJECT
public:
    CColorMenu() = default;
    ~CColorMenu() override;

    // The show flags in the order no colour, automatic, theme, more colours, fill effects; the captions
    // of the no-colour, more-colours and fill-effects buttons. Called before Create.
    void SetOptions(const int showFlags[5], const CString captions[3], COLORREF automaticColor, int target);
    // Builds the palette as a hidden window owned by the parent dialog.
    bool Create(QWidget* parent);
    // A command from a control (fromControl) or from elsewhere; true when handled.
    bool OnCommand(int id, bool fromControl);

    static constexpr int Width = 187;

    CColorButton NoColorButton;
    CColorButton AutoButton;
    CColorButton MoreColorsButton;
    CColorButton FillEffectsButton;
    CColorButton ThemeButtons[60];
    CColorButton RecentButtons[10];
    CColorButton StandardButtons[10];
    CString Captions[3];
    int ShowNoColor = 0;
    int ShowAuto = 0;
    int ShowTheme = 0;
    int ShowMore = 0;
    int ShowFillEffects = 0;
    COLORREF AutomaticColor = 0;
    int Target = COLORTARGET_FILL;

protected:
    void paintEvent(QPaintEvent* event) override;
    void OnOwnerClosed() override;

private:
    void OnCreate();
    void AddButton(CColorButton& button, int id, const QRect& clientRect, const CString& caption);
    void ApplyColor(COLORREF color);
    void ApplyNoColor();
    void RepaintOwner();

    bool m_created = false;
    int m_recentCount = 0; // the recent colours the palette was built with
};
