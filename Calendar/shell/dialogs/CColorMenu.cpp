/*
 * Builds a popup of colour buttons and writes the colour picked into theEnvParam.CurrentStyle.
 * SetOptions has to come before Create, because OnCreate lays out the rows from its flags, and
 * paintEvent repeats the same arithmetic for the separators. A click reaches OnCommand with the
 * button's id, which is turned into a pick; ApplyColor or ApplyNoColor then stores it in the
 * fields that Target selects. Afterwards the palette hides and deletes itself, and the destructor
 * posts the notice by which the owner learns that it is gone.
 */
#include "Calendar/shell/dialogs/CColorMenu.h"

#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/CFontstyle.h"
#include "Calendar/settings/DesignerView.h"
#include "Calendar/shell/dialogs/DialogMessages.h"
#include "platform/ui/ColorDialog.h"

#include <QCoreApplication>
#include <QPainter>

// A palette on which Create has not run sends no notice. The posted function captures nothing, so
// it can run after this object is gone.
CColorMenu::~CColorMenu()
{
    // The close notice goes out from the event loop once the palette is wholly gone, so that every
    // guarded pointer to it is already null when an owner handles the notice.
    if (m_created)
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [] { SendWindowMessage(GetMainWindow(), WM_COLORMENUCLOSED); }, Qt::QueuedConnection);
}

// The flags come in the order no colour, automatic, theme, more colours, fill effects. The three
// captions belong to no colour, more colours and fill effects; the automatic button has a fixed
// one.
void CColorMenu::SetOptions(const int showFlags[5], const CString captions[3], COLORREF automaticColor,
                            int target)
{
    ShowNoColor = showFlags[0];
    ShowAuto = showFlags[1];
    ShowTheme = showFlags[2];
    ShowMore = showFlags[3];
    ShowFillEffects = showFlags[4];
    for (int i = 0; i < 3; ++i)
        Captions[i] = captions[i];
    AutomaticColor = automaticColor;
    Target = target;
}

bool CColorMenu::Create(QWidget* parent)
{
    AttachTo(parent);
    resize(Width, Width);
    OnCreate();
    m_created = true;
    return true;
}

void CColorMenu::AddButton(CColorButton& button, int id, const QRect& clientRect, const CString& caption)
{
    button.setParent(this);
    button.setGeometry(clientRect);
    button.setText(ToQString(caption));
    button.CommandId = id;
    button.setFocusPolicy(Qt::NoFocus);
    connect(&button, &QAbstractButton::clicked, this, [this, id] { OnCommand(id, true); });
    button.show();
}

void CColorMenu::OnCreate()
{
    // y is the top of the next row. With every part shown the tops are 5 for no colour, 28
    // automatic, 51 standard, 79 theme, 197 recent, 225 more colours and 245 fill effects.
    int y = 5;
    if (ShowNoColor)
    {
        AddButton(NoColorButton, IDC_COLOR_NONE, ClientRect(3, 5, 183, 25), Captions[0]);
        y = 28;
    }
    if (ShowAuto)
    {
        AutoButton.AutoMode = 1;
        AutoButton.AutoColor = AutomaticColor;
        AutoButton.SwatchMode = AutoButton.LineMode = 0;
        AddButton(AutoButton, IDC_COLOR_AUTO, ClientRect(3, y, 183, y + 20), CString("自动"));
        y += 23;
    }
    const auto swatchRow = [&](CColorButton* buttons, const COLORREF* colors, int count, int firstId, int top)
    {
        for (int i = 0; i < count; ++i)
        {
            buttons[i].SwatchMode = 1;
            buttons[i].SwatchColor = colors[i];
            AddButton(buttons[i], firstId + i, ClientRect(3 + 18 * i, top, 21 + 18 * i, top + 18), CString());
        }
    };
    swatchRow(StandardButtons, theEnvParam.StandardColors, 10, IDC_COLOR_STANDARD, y);
    y += 28;
    if (ShowTheme)
    {
        // Ids and colours run on row by row: row 2, column 3 has id IDC_COLOR_THEME + 23 and shows
        // ThemeColors[23], the index OnCommand gets back by subtracting. Six rows of 18 and a gap
        // of 10 make the 118 below.
        for (int row = 0; row < 6; ++row)
            swatchRow(ThemeButtons + 10 * row, theEnvParam.ThemeColors + 10 * row, 10,
                      IDC_COLOR_THEME + 10 * row, y + 18 * row);
        y += 118;
    }
    // Kept in a member so that the separators painted later match the buttons built here, even if
    // the shared count changes meanwhile.
    m_recentCount = std::clamp(theEnvParam.RecentColorCount, 0, 10);
    if (m_recentCount > 0)
    {
        swatchRow(RecentButtons, theEnvParam.RecentColors, m_recentCount, IDC_COLOR_RECENT, y);
        y += 28;
    }
    if (ShowMore)
    {
        AddButton(MoreColorsButton, IDC_COLOR_MORE, ClientRect(3, y, 183, y + 20), Captions[1]);
        y += 20;
    }
    if (ShowFillEffects)
    {
        if (Target == COLORTARGET_SHADOW)
        {
            // In a shadow palette this button is the semi-transparent shadow toggle.
            FillEffectsButton.CheckMode = 1;
            FillEffectsButton.Checked = theEnvParam.CurrentStyle->ShadowTransparency;
        }
        AddButton(FillEffectsButton, IDC_COLOR_FILLEFFECTS, ClientRect(3, y, 183, y + 20), Captions[2]);
    }
}

void CColorMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintFrameAndFace(painter);
    const QColor separator(106, 140, 203);
    const auto line = [&](int y) { painter.fillRect(QRect(1, y, 183, 1), separator); };
    // Each separator lies in the middle of a 10 pixel gap left by OnCreate. With no colour and
    // automatic shown, the standard row ends at 69, the line is at 74 and the theme rows start at
    // 79. Row heights changed there must be changed here too.
    int y0 = ShowNoColor ? 51 : 28;
    if (ShowAuto)
        y0 += 23;
    line(y0);
    int last = y0;
    if (ShowTheme)
        line(last = y0 + 118);
    if (m_recentCount > 0)
        line(last + 28);
}

void CColorMenu::RepaintOwner()
{
    if (QWidget* owner = parentWidget())
        owner->repaint();
}

// The fill, line and shadow targets raise their own change flags and repaint the owner. The four
// single-colour targets just store the colour, leaving StyleChanged, set by OnCommand, as the sign
// of a pick.
void CColorMenu::ApplyColor(COLORREF color)
{
    CFontstyle& style = *theEnvParam.CurrentStyle;
    switch (Target)
    {
    case COLORTARGET_FILL:
        style.FillColor = color;
        style.FillType = 1;
        theEnvParam.FillChanged = 1;
        RepaintOwner();
        break;
    case COLORTARGET_LINE:
        style.LineColor = color;
        theEnvParam.LineColorChanged = 1;
        // ApplyNoColor stores 5 for no line, so a picked colour also brings the line back with
        // style 0. Other line styles are kept. The shadow below follows the same pattern with type
        // 0.
        if (style.LineStyle == 5)
        {
            style.LineStyle = 0;
            theEnvParam.LineStyleChanged = 1;
        }
        RepaintOwner();
        break;
    case COLORTARGET_SHADOW:
        style.ShadowColor = color;
        theEnvParam.ShadowColorChanged = 1;
        if (style.ShadowType == 0)
        {
            style.ShadowType = 1;
            theEnvParam.ShadowTypeChanged = 1;
        }
        RepaintOwner();
        break;
    case COLORTARGET_FILLCOLOR:
        style.FillColor = color;
        break;
    case COLORTARGET_FILLCOLOR2:
        style.FillColor2 = color;
        break;
    case COLORTARGET_HATCHFORE:
        style.HatchForeColor = color;
        break;
    case COLORTARGET_HATCHBACK:
        style.HatchBackColor = color;
        break;
    default:
        break;
    }
}

// Switches the part off through its type or style and leaves the stored colour untouched. Targets
// without such a state ignore the call.
void CColorMenu::ApplyNoColor()
{
    CFontstyle& style = *theEnvParam.CurrentStyle;
    switch (Target)
    {
    case COLORTARGET_FILL:
        style.FillType = -1;
        theEnvParam.FillChanged = 1;
        RepaintOwner();
        break;
    case COLORTARGET_LINE:
        style.LineStyle = 5;
        theEnvParam.LineColorChanged = 1;
        theEnvParam.LineStyleChanged = 1;
        RepaintOwner();
        break;
    case COLORTARGET_SHADOW:
        style.ShadowType = 0;
        theEnvParam.ShadowTypeChanged = 1;
        RepaintOwner();
        break;
    default:
        break;
    }
}

void CColorMenu::OnOwnerClosed()
{
    // A palette lives until its dialog ends; its close notice goes out when it is deleted.
    deleteLater();
}

bool CColorMenu::OnCommand(int id, bool fromControl)
{
    if (!fromControl)
        return false;
    // A click that reaches a palette whose dialog has ended is no pick: the current style is no
    // longer the dialog's, and a colour written there would ride on the next style command.
    if (!OwnerShowing())
        return true;
    enum class Pick
    {
        None,
        NoColor,
        Color,
        FillEffects
    };
    // Stays None when the colour dialog is cancelled or the id is unknown; the palette then closes
    // without applying a colour.
    Pick pick = Pick::None;
    COLORREF color = 0;
    CFontstyle& style = *theEnvParam.CurrentStyle;

    if (id == IDC_COLOR_NONE)
        pick = Pick::NoColor;
    else if (id == IDC_COLOR_AUTO)
        pick = Pick::Color, color = AutomaticColor;
    else if (id >= IDC_COLOR_STANDARD && id < IDC_COLOR_STANDARD + 10)
        pick = Pick::Color, color = theEnvParam.StandardColors[id - IDC_COLOR_STANDARD];
    else if (id >= IDC_COLOR_THEME && id < IDC_COLOR_THEME + 60)
        pick = Pick::Color, color = theEnvParam.ThemeColors[id - IDC_COLOR_THEME];
    else if (id >= IDC_COLOR_RECENT && id < IDC_COLOR_RECENT + 10)
        pick = Pick::Color, color = theEnvParam.RecentColors[id - IDC_COLOR_RECENT];
    else if (id == IDC_COLOR_MORE)
    {
        COLORREF chosen = 0;
        if (RunColorDialog(RGB(0, 0, 0), chosen))
        {
            pick = Pick::Color, color = chosen;
            int& count = theEnvParam.RecentColorCount;
            // The count is used as an index just below, so it is brought into 0 to 10 first.
            count = std::clamp(count, 0, 10);
            if (count < 10)
                theEnvParam.RecentColors[count++] = chosen;
            else
            {
                // With ten colours stored, the oldest at index 0 drops out, the others move down
                // one place and the new one goes to index 9. A colour already in the list is
                // entered again.
                std::copy(theEnvParam.RecentColors + 1, theEnvParam.RecentColors + 10,
                          theEnvParam.RecentColors);
                theEnvParam.RecentColors[9] = chosen;
            }
        }
    }
    else if (id == IDC_COLOR_FILLEFFECTS && Target == COLORTARGET_SHADOW)
    {
        // Any value other than 0 is switched to 0, and 0 to 128. The present shadow colour is then
        // passed on as the pick, so that ApplyColor also turns on a shadow whose type is 0.
        style.ShadowTransparency = style.ShadowTransparency != 0 ? 0 : 128;
        theEnvParam.ShadowTransparencyChanged = 1;
        pick = Pick::Color, color = style.ShadowColor;
    }
    else if (id == IDC_COLOR_FILLEFFECTS)
    {
        // The main view runs the fill-effects dialog on the current style and returns when it closes.
        SendWindowMessage(dynamic_cast<QObject*>(theEnvParam.CurrentView), WM_FILLEFFECTS);
        if (theEnvParam.StyleChanged)
            pick = Pick::FillEffects, color = style.FillColor;
    }

    // The colour dialog and the fill-effects dialog run their own event loops, in which the owner may
    // have ended.
    if (!OwnerShowing())
        pick = Pick::None;
    if (pick != Pick::None)
    {
        theEnvParam.StyleChanged = 1;
        if (pick == Pick::Color)
            ApplyColor(color);
        else if (pick == Pick::NoColor)
            ApplyNoColor();
        else if (Target == COLORTARGET_FILL)
        {
            // The dialog has already written the whole fill.
            theEnvParam.FillChanged = 1;
            RepaintOwner();
        }
    }

    // The window goes now; the object once control is back in the event loop (this handler runs inside
    // one of the palette's own buttons).
    hide();
    deleteLater();
    return true;
}
