/*
 * Runs the modal format dialog on the style held in theEnvParam.CurrentStyle, which the popups and
 * the view share with it. DoModal saves the style and its change flags, the popups put their picks
 * into CurrentStyle, and TakeOverPick copies them back to refresh the sample buttons. Typed
 * numbers stay in the edits until Preview or OK reads them, writes the flagged ones into
 * CurrentStyle and notifies the view. Cancel puts the saved style and flags back, and notifies the
 * view again only if a preview was sent.
 */
#include "Calendar/shell/dialogs/CArtfontstylesetDlg.h"

#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DesignerView.h"
#include "Calendar/shell/dialogs/DialogMessages.h"

#include <QMouseEvent>
#include <QPainter>

namespace
{
// Inclusive bounds of one numeric edit. The index is shared by Ranges, Edits, Spins and the value
// and flag arrays of the methods below, in the order fill transparency, line width, shadow x,
// shadow y, fade.
struct EditRange
{
    int Low;
    int High;
};
// 1300, 1301, 1120, 1121, 1122.
constexpr EditRange Ranges[5] = {{0, 100}, {0, 100}, {-100, 100}, {-100, 100}, {0, 10}};
// Indexed like Labels and the constructor's labelTops; 0, 1 and 10 are the group titles.
const char* const LabelTexts[12] = {"填充",       "线条",       "颜色(&C)", "透明度(&P)",
                                    "颜色(&O)",   "线型(&L)",   "粗细(&W)", "颜色(&S)",
                                    "横偏移(&H)", "纵偏移(&V)", "阴影",     "模糊度(&D)"};
} // namespace

// The addresses of the change flags in theEnvParam, collected once on the first call.
// PreviewedFlags and m_flagsAtOpening are matched to this table by position, so the three have to
// keep the same order and length.
int* const* CArtfontstylesetDlg::Flags()
{
    CEnvParam& e = theEnvParam;
    static int* const flags[FlagCount] = {&e.AlignChanged,
                                          &e.DirectionChanged,
                                          &e.SpacingChanged,
                                          &e.FaceChanged,
                                          &e.SizeChanged,
                                          &e.BoldChanged,
                                          &e.ItalicChanged,
                                          &e.FillChanged,
                                          &e.LineColorChanged,
                                          &e.LineStyleChanged,
                                          &e.LineWidthChanged,
                                          &e.TransparencyChanged,
                                          &e.ShadowColorChanged,
                                          &e.ShadowTypeChanged,
                                          &e.ShadowOffsetXChanged,
                                          &e.ShadowOffsetYChanged,
                                          &e.ShadowTransparencyChanged,
                                          &e.ShadowFadeChanged,
                                          &e.StyleFlagChanged,
                                          &e.SameHeightChanged};
    return flags;
}

// Builds the controls and connections that last as long as the dialog. Whatever depends on the
// current style is set by OnInitDialog at each run.
CArtfontstylesetDlg::CArtfontstylesetDlg(QWidget* parent) : QDialog(parent)
{
    setFont(DialogFont(10));
    // Every control is placed in dialog units, so that the layout keeps its proportions whatever the
    // dialog font measures.
    const QFont dialogFont = font();
    const auto du = [&](int x, int y, int width, int height)
    { return DialogUnitsToPixels(dialogFont, x, y, width, height); };
    resize(du(0, 0, 219, 212).size());
    // The three group titles sit on their separator lines, the other labels before their controls.
    const int labelTops[12] = {3, 43, 19, 34, 59, 87, 102, 127, 143, 159, 111, 175};
    for (int i = 0; i < 12; ++i)
    {
        const bool groupTitle = i == 0 || i == 1 || i == 10;
        Labels[i].setParent(this);
        Labels[i].FillColor = RGB(250, 250, 250);
        Labels[i].setText(ToQString(CString(LabelTexts[i])));
        Labels[i].setGeometry(groupTitle ? du(5, labelTops[i], 22, 9) : du(11, labelTops[i], 41, 9));
    }
    const int editTops[5] = {33, 101, 142, 158, 174};
    for (int i = 0; i < 5; ++i)
    {
        Edits[i].setParent(this);
        Edits[i].setGeometry(du(54, editTops[i], 34, 11));
        Spins[i].setParent(this);
        Spins[i].setGeometry(du(88, editTops[i], 9, 11));
        Spins[i].SetBuddy(&Edits[i]);
        // The arrows of the line width stop at 1, while a typed 0 is still within its range.
        Spins[i].SetRange(i == 1 ? 1 : Ranges[i].Low, Ranges[i].High);
        // textChanged also fires when the code itself sets the text, which is why FillEdits and
        // OnEditChanged guard their own changes with m_filling.
        connect(&Edits[i], &QLineEdit::textChanged, this, [this, i] { OnEditChanged(i); });
    }
    FillButton.setGeometry(du(54, 17, 69, 13));
    LineColorButton.setGeometry(du(54, 57, 69, 13));
    DashButton.setGeometry(du(54, 86, 69, 13));
    // The second argument of OpenPalette (1, 2, 4, and 3 for the line type menu) is kept in
    // OpenPopup and tells TakeOverPick which samples to refresh.
    ShadowButton.setGeometry(du(54, 126, 69, 13));
    // Each popup opens just below its button.
    connect(&FillButton, &QAbstractButton::clicked, this,
            [this] { OpenPalette(FillColorMenu, 1, COLORTARGET_FILL, PointBelow(FillButton)); });
    connect(&LineColorButton, &QAbstractButton::clicked, this,
            [this] { OpenPalette(LineColorMenu, 2, COLORTARGET_LINE, PointBelow(LineColorButton)); });
    connect(&ShadowButton, &QAbstractButton::clicked, this,
            [this] { OpenPalette(ShadowColorMenu, 4, COLORTARGET_SHADOW, PointBelow(ShadowButton)); });
    connect(&DashButton, &QAbstractButton::clicked, this,
            [this]
            {
                // The menu is null until OnInitDialog has created it.
                if (!LinetypeMenu)
                    return;
                LinetypeMenu->ShowAt(mapToGlobal(PointBelow(DashButton)), CLinetypeMenu::Width,
                                     CLinetypeMenu::Height);
                OpenPopup = 3;
            });
    OkButton.setText(ToQString(CString("确定")));
    CancelButton.setText(ToQString(CString("取消")));
    PreviewButton.setText(ToQString(CString("预览")));
    OkButton.setDefault(true);
    PreviewButton.setGeometry(du(81, 190, 40, 14));
    OkButton.setGeometry(du(127, 190, 40, 14));
    CancelButton.setGeometry(du(173, 190, 40, 14));
    // accept and reject are virtual, so these connections reach the overrides of this class.
    connect(&OkButton, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(&CancelButton, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(&PreviewButton, &QAbstractButton::clicked, this, [this] { OnPreview(); });
}

CArtfontstylesetDlg::~CArtfontstylesetDlg()
{
    // The QPointer is null if the menu has been destroyed already, and deleting null does nothing.
    delete LinetypeMenu.data();
}

// The state is reloaded before each run, so one dialog object can be shown repeatedly.
int CArtfontstylesetDlg::DoModal()
{
    OnInitDialog();
    return exec();
}

// Takes the snapshot that reject returns to and fills the controls from it. CurrentStyle has to be
// set before, as it is dereferenced at once.
void CArtfontstylesetDlg::OnInitDialog()
{
    WorkStyle.Copy(*theEnvParam.CurrentStyle);
    SavedStyle.Copy(WorkStyle);
    // The flag block as it was, for Cancel; the previews of earlier runs do not count in this one.
    for (int i = 0; i < FlagCount; ++i)
    {
        m_flagsAtOpening[i] = *Flags()[i];
        PreviewedFlags[i] = 0;
    }
    m_styleChangedAtOpening = theEnvParam.StyleChanged;
    LineColorButton.SetSample(SAMPLE_LINECOLOR, WorkStyle, CString("无线条颜色"));
    DashButton.SetSample(SAMPLE_DASH, WorkStyle, CString());
    FillButton.SetSample(SAMPLE_FILL, WorkStyle, CString("无填充颜色"));
    ShadowButton.SetSample(SAMPLE_SHADOW, WorkStyle, CString("无阴影"));
    for (int i : {0, 1, 10})
        Labels[i].TextColor = RGB(0, 0, 255);
    Labels[1].SetText(CString("线条"), DT_SINGLELINE | DT_VCENTER);
    Labels[11].SetText(CString("模糊度(&D)"), DT_SINGLELINE | DT_VCENTER);
    // The edits hold whole numbers: a line width of 2.5 shows as 2. The style keeps 2.5 unless
    // LineWidthChanged is set when the numbers are written.
    FillAlpha = WorkStyle.FillTransparency;
    LineWeight = int(WorkStyle.LineWidth);
    ShadowX = int(WorkStyle.ShadowOffsetX);
    ShadowY = int(WorkStyle.ShadowOffsetY);
    FadeDepth = WorkStyle.ShadowFade;
    OpenPopup = 0;
    FillEdits();
    // A second run replaces the menu of the first one, and its connection goes with it.
    delete LinetypeMenu.data();
    LinetypeMenu = new CLinetypeMenu;
    LinetypeMenu->Create(this);
    // Queued, so the pick is taken over from the event loop after the popup has finished hiding.
    connect(LinetypeMenu.data(), &StylePopup::Hidden, this, &CArtfontstylesetDlg::TakeOverPick,
            Qt::QueuedConnection);
    // Comes last because it sets the title, the line group's label and the enabled states from the
    // mode and the WorkStyle loaded above.
    SetMode(Mode);
}

// Stores the mode and renews what depends on it. Any value other than background or shape gets the
// word art title.
void CArtfontstylesetDlg::SetMode(int mode)
{
    Mode = mode;
    const char* title = mode == ModeBackground ? "设置艺术字背景格式"
                        : mode == ModeShape    ? "设置图形格式"
                                               : "设置艺术字格式";
    setWindowTitle(ToQString(CString(title)));
    Labels[1].SetText(CString(mode == ModeBackground ? "边框" : "线条"), DT_SINGLELINE | DT_VCENTER);
    FillButton.SetSample(SAMPLE_FILL, WorkStyle, CString("无填充颜色"));
    LineColorButton.SetSample(SAMPLE_LINECOLOR, WorkStyle, CString("无线条颜色"));
    UpdateEnabledStates();
}

// Derives the enabled controls from WorkStyle and Mode, so it has to run after either changes.
// Line style 5 disables the dash button and the width, fill type -1 the transparency, and shadow
// type 0 both offsets. The fade edit is open in shape mode alone.
void CArtfontstylesetDlg::UpdateEnabledStates()
{
    const bool line = WorkStyle.LineStyle != 5;
    DashButton.setEnabled(line);
    Edits[1].setEnabled(line);
    FillButton.setEnabled(true);
    Edits[0].setEnabled(WorkStyle.FillType != -1);
    Edits[2].setEnabled(WorkStyle.ShadowType != 0);
    Edits[3].setEnabled(WorkStyle.ShadowType != 0);
    Edits[4].setEnabled(Mode == ModeShape);
}

void CArtfontstylesetDlg::FillEdits()
{
    // Filling the edits is no edit of the user's: it raises no change flag.
    m_filling = true;
    const int values[5] = {FillAlpha, LineWeight, ShadowX, ShadowY, FadeDepth};
    for (int i = 0; i < 5; ++i)
        Edits[i].setText(QString::number(values[i]));
    m_filling = false;
}

// Pulls a number outside its range to the nearer bound while it is being typed: 150 in the
// transparency edit becomes 100, and -250 in a shadow offset becomes -100. Empty text or a lone
// minus sign is left alone, so that typing can go on, and is judged by ReadEdits later. The change
// flag is raised in each of these cases.
void CArtfontstylesetDlg::OnEditChanged(int edit)
{
    if (m_filling)
        return;
    bool ok = false;
    // The wide type lets a number such as 5000000000 be parsed and then pulled to the bound.
    const long long value = Edits[edit].text().trimmed().toLongLong(&ok);
    if (ok && (value < Ranges[edit].Low || value > Ranges[edit].High))
    {
        const int bound = value < Ranges[edit].Low ? Ranges[edit].Low : Ranges[edit].High;
        // The guard keeps this setText from entering the handler again.
        m_filling = true;
        Edits[edit].setText(QString::number(bound));
        m_filling = false;
    }
    int* const flags[5] = {&theEnvParam.TransparencyChanged, &theEnvParam.LineWidthChanged,
                           &theEnvParam.ShadowOffsetXChanged, &theEnvParam.ShadowOffsetYChanged,
                           &theEnvParam.ShadowFadeChanged};
    *flags[edit] = 1;
}

// Collects all five values before storing any, so one rejected edit leaves the members as they
// were.
bool CArtfontstylesetDlg::ReadEdits()
{
    int values[5] = {};
    for (int i = 0; i < 5; ++i)
        if (!ReadIntegerEdit(Edits[i], Ranges[i].Low, Ranges[i].High, values[i]))
            return false;
    FillAlpha = values[0];
    LineWeight = values[1];
    ShadowX = values[2];
    ShadowY = values[3];
    FadeDepth = values[4];
    return true;
}

// Expects the members to be fresh from ReadEdits. Numbers without a raised flag are skipped, which
// keeps fractions that the edits cannot show.
void CArtfontstylesetDlg::WriteEditedNumbers()
{
    CFontstyle& style = *theEnvParam.CurrentStyle;
    if (theEnvParam.LineWidthChanged)
        style.LineWidth = float(LineWeight);
    if (theEnvParam.TransparencyChanged)
        style.FillTransparency = FillAlpha;
    if (theEnvParam.ShadowOffsetXChanged)
        style.ShadowOffsetX = float(ShadowX);
    if (theEnvParam.ShadowOffsetYChanged)
        style.ShadowOffsetY = float(ShadowY);
    if (theEnvParam.ShadowFadeChanged)
        style.ShadowFade = FadeDepth;
}

void CArtfontstylesetDlg::SendToView()
{
    // The cast gives null when there is no view or the view is not a QObject.
    SendWindowMessage(dynamic_cast<QObject*>(theEnvParam.CurrentView), WM_CURRENTSTYLECHANGED);
}

// Applies the present values to the view while the dialog stays open.
void CArtfontstylesetDlg::OnPreview()
{
    if (!ReadEdits())
        return;
    WriteEditedNumbers();
    theEnvParam.StyleChanged = 1;
    // Noted before the send, so that reject can raise the same flags again even if they have been
    // cleared since. The marks add up over several previews.
    for (int i = 0; i < FlagCount; ++i)
        if (*Flags()[i])
            PreviewedFlags[i] = 1;
    SendToView();
    theEnvParam.FormatPreviewActive = 1;
}

void CArtfontstylesetDlg::accept()
{
    // Returning before QDialog::accept keeps the dialog open for a correction.
    if (!ReadEdits())
        return;
    WriteEditedNumbers();
    theEnvParam.StyleChanged = 1;
    SendToView();
    OkButton.OnMouseLeave();
    theEnvParam.FormatPreviewActive = 0;
    QDialog::accept();
}

// Escape and closing the window also arrive here through QDialog. The order matters: the saved
// style goes back first, then the view redraws from it, and the flags are restored last.
void CArtfontstylesetDlg::reject()
{
    theEnvParam.CurrentStyle->Copy(SavedStyle);
    // Without a preview the view was not told of any change, so it needs no message. After one,
    // each flag that was previewed is raised again so that the saved values replace the previewed
    // ones.
    if (theEnvParam.FormatPreviewActive)
    {
        theEnvParam.StyleChanged = 1;
        for (int i = 0; i < FlagCount; ++i)
            if (PreviewedFlags[i])
                *Flags()[i] = 1;
        SendToView();
    }
    // A pick that was cancelled must not ride on the next style command.
    for (int i = 0; i < FlagCount; ++i)
        *Flags()[i] = m_flagsAtOpening[i];
    theEnvParam.StyleChanged = m_styleChangedAtOpening;
    theEnvParam.FormatPreviewActive = 0;
    CancelButton.OnMouseLeave();
    QDialog::reject();
}

// Creates the menu at first use and shows the same one afterwards. The pointer is passed by
// reference, so the dialog's own member receives the new menu.
void CArtfontstylesetDlg::OpenPalette(QPointer<CColorMenu>& menu, int popup, int target, const QPoint& point)
{
    int height = 244;
    if (!menu)
    {
        menu = new CColorMenu;
        int showFlags[5] = {1, 1, 1, 1, 1};
        CString captions[3] = {CString("无填充颜色"), CString("其它颜色..."), CString("填充效果...")};
        COLORREF automatic = theEnvParam.StandardColors[4];
        if (target == COLORTARGET_LINE)
        {
            showFlags[4] = 0;
            captions[0] = CString("无线条颜色");
            // The automatic colour of a line is standard colour 5 for shapes and 1 in the other
            // modes.
            automatic = theEnvParam.StandardColors[Mode == ModeShape ? 5 : 1];
        }
        else if (target == COLORTARGET_SHADOW)
        {
            captions[0] = CString("无阴影");
            captions[2] = CString("半透明阴影");
            automatic = RGB(129, 129, 129);
        }
        menu->SetOptions(showFlags, captions, automatic, target);
        menu->Create(this);
        // Connected inside the creation branch, so opening the menu again does not add a second
        // connection.
        connect(menu.data(), &StylePopup::Hidden, this, &CArtfontstylesetDlg::TakeOverPick,
                Qt::QueuedConnection);
    }
    if (target == COLORTARGET_LINE)
        height = 224;
    // A row of recent colours needs 28 more: the line palette grows from 224 to 252, the others
    // from 244 to 272.
    if (theEnvParam.RecentColorCount > 0)
        height += 28;
    menu->ShowAt(mapToGlobal(point), CColorMenu::Width, height);
    OpenPopup = popup;
}

// Popups that were not created yet or are not visible are passed over.
void CArtfontstylesetDlg::HidePopups()
{
    for (StylePopup* popup :
         {static_cast<StylePopup*>(FillColorMenu.data()), static_cast<StylePopup*>(LineColorMenu.data()),
          static_cast<StylePopup*>(ShadowColorMenu.data()), static_cast<StylePopup*>(LinetypeMenu.data())})
        if (popup && popup->isVisible())
            popup->hide();
}

// Runs after a popup has hidden. StyleChanged tells a pick from a plain closing, and is cleared
// here so that the next closing does not count as a pick. The view hears of the pick only through
// Preview, OK or Cancel.
void CArtfontstylesetDlg::TakeOverPick()
{
    if (theEnvParam.StyleChanged)
    {
        WorkStyle.Copy(*theEnvParam.CurrentStyle);
        theEnvParam.StyleChanged = 0;
        switch (OpenPopup)
        {
        case 1:
            FillButton.SetSample(SAMPLE_FILL, WorkStyle, CString("无填充颜色"));
            FillAlpha = WorkStyle.FillTransparency;
            FillEdits();
            break;
        case 2:
            LineColorButton.SetSample(SAMPLE_LINECOLOR, WorkStyle, CString("无线条颜色"));
            // The dash sample is drawn from the same style, so a line colour pick renews it too.
            DashButton.SetSample(SAMPLE_DASH, WorkStyle, CString());
            break;
        case 3:
            DashButton.SetSample(SAMPLE_DASH, WorkStyle, CString());
            break;
        case 4:
            ShadowButton.SetSample(SAMPLE_SHADOW, WorkStyle, CString("无阴影"));
            break;
        default:
            break;
        }
        // A pick can change the line style, fill type or shadow type that decides which controls
        // are enabled.
        UpdateEnabledStates();
    }
    OpenPopup = 0;
}

// A press on the bare dialog area closes an open popup.
void CArtfontstylesetDlg::mousePressEvent(QMouseEvent* event)
{
    HidePopups();
    QDialog::mousePressEvent(event);
}

bool CArtfontstylesetDlg::event(QEvent* event)
{
    if (WindowMessageEvent::MessageOf(event) == WM_COLORMENUCLOSED)
    {
        // Forgetting the menus makes the next OpenPalette create new ones with current options.
        // The line type menu is not affected.
        FillColorMenu = nullptr;
        LineColorMenu = nullptr;
        ShadowColorMenu = nullptr;
        return true;
    }
    return QDialog::event(event);
}

void CArtfontstylesetDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(250, 250, 250));
    painter.setPen(QColor(128, 128, 128));
    // The separators of the three groups, through the middle of their titles.
    for (int y : {7, 47, 115})
    {
        // The titles span 5 to 27 units, so the line starts at 27. Its length of 219 - 27 - 9 =
        // 183 ends it at 210, 9 units short of the right edge.
        const QRect line = DialogUnitsToPixels(font(), 27, y, 219 - 27 - 9, 0);
        painter.drawLine(line.left(), line.top(), line.right(), line.top());
    }
}
