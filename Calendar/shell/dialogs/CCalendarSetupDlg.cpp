/*
 * Runs the modal calendar settings dialog, which edits theEnvParam.CalendarParams in place and
 * raises flags in CalendarChanges for what was touched. DoModal fills the controls from the
 * settings; from then on combos, toggles and radios write at once, while the number and text edits
 * are marked as edited and written when their editing ends or OK is pressed. Colours take a
 * detour: a palette writes into CurrentStyle, and TakeOverPick moves the pick to the sample
 * remembered in PendingMenu. OK, Cancel and reset end in done, which destroys the palettes and
 * restores the current style taken at opening.
 */
#include "Calendar/shell/dialogs/CCalendarSetupDlg.h"

#include "Calendar/settings/CEnvParam.h"
#include "Calendar/shell/dialogs/CTStatic.h"
#include "Calendar/shell/dialogs/DialogMessages.h"
#include "platform/fonts/FontDatabase.h"
#include "platform/system/MessageBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>

#include <climits>

using namespace Qt::StringLiterals;

namespace
{
// The dialog and every control are placed in dialog units of the dialog font.
constexpr int DialogWidth = 551;
constexpr int DialogHeight = 271;

// The four text rows (title, weekday, date, lunar): the top of their combos and sample buttons.
constexpr int RowTops[4] = {18, 46, 73, 100};

struct Range
{
    int Low;
    int High;
};
// What the edits 1300 to 1307 accept, and where their spin arrows stop (the height and width arrows
// start at 10 although typing accepts values from 1).
constexpr Range EditRanges[8] = {{1, 300}, {1, 300}, {1, 1000}, {1, 1000},
                                 {1, 20},  {0, 100}, {0, 100},  {0, 100}};
// The index is that of the edits: 0 to 2 title, weekday and date height, 3 date width, 4 grid
// width, 5 to 7 the transparency of the title, weekday and date band.
constexpr Range SpinRanges[8] = {{10, 300}, {10, 300}, {10, 1000}, {10, 1000},
                                 {1, 20},   {0, 100},  {0, 100},   {0, 100}};

// Suggestions for the editable size combos; a size outside this list can still be typed.
const char* const SizeItems[] = {"8",  "9",  "10", "12", "14", "16", "18", "20", "22", "24",
                                 "26", "28", "32", "36", "42", "48", "56", "72", "96"};
// In this and the following lists the position of a text is the value stored in the settings, so
// reordering entries changes the meaning of existing values. Picking the second entry for the date
// alignment stores DateAlign 1.
const char* const AlignItems[] = {"左对齐", "左右居中", "右对齐"};
const char* const MonthNameItems[] = {"英文月份名", "英文/中文月份名", "中文月份名",
                                      "繁体中文名", "农历中文名",      "无月份名"};
const char* const WeekdayNameItems[] = {"简写英文名", "简写中文名", "中文全名", "英文全名", "无星期名"};
const char* const SixthWeekItems[] = {"排在第五周上", "排在第一周上", "按六周排列"};
const char* const GridItems[] = {"无线框模式", "全线框模式", "外线框模式", "其它样式1", "其它样式2"};
const char* const VAlignItems[] = {"上对齐", "上下居中", "下对齐"};

// The palette of each sample button (it opens just below the button): which buttons it shows (no
// colour, automatic, theme, more colours, fill effects), its automatic colour and its height without and
// with recent colours.
struct PalettePlacement
{
    int ShowFlags[5];
    COLORREF Automatic;
    int Height;
    int HeightWithRecent;
};
// Recent colours add 28 to the height of either palette: 229 - 201 here and 272 - 244 for the
// fills.
constexpr PalettePlacement ColorPalette = {{0, 1, 1, 1, 0}, RGB(0, 0, 0), 201, 229};
constexpr PalettePlacement FillPalette = {{1, 1, 1, 1, 1}, RGB(255, 255, 255), 244, 272};
// Sample order shared with SampleColor and SampleColorFlag: 0 to 3 title, weekday, date and
// Saturday text, 4 to 6 the band fills, 7 the grid lines, 8 Sunday.
const PalettePlacement Palettes[CCalendarSetupDlg::SampleCount] = {ColorPalette, ColorPalette, ColorPalette,
                                                                   ColorPalette, FillPalette,  FillPalette,
                                                                   FillPalette,  ColorPalette, ColorPalette};

// Samples 4 to 6 stand for a whole CFontstyle of band k - 4; the others stand for a single
// COLORREF. Code that handles a sample has to branch on this first.
bool IsFillSample(int k)
{
    return k >= 4 && k <= 6;
}

// The band fill of the settings (0 title, 1 weekday, 2 date); made when the settings have none.
CFontstyle& BandFill(int band)
{
    CalendarSettings& p = theEnvParam.CalendarParams;
    std::unique_ptr<CFontstyle>* fills[3] = {&p.TitleFill, &p.WeekdayFill, &p.DateFill};
    // Reading creates too: ShowSamples alone makes the fills of all three bands. The settings own
    // the object, and the returned reference lasts until they replace it. The band must be 0 to 2,
    // as no range check is made.
    if (!*fills[band])
        *fills[band] = std::make_unique<CFontstyle>();
    return **fills[band];
}

// Same band order as BandFill, so that a fill and its flag can be addressed with one index.
int* BandFillFlag(int band)
{
    CalendarChangeFlags& f = theEnvParam.CalendarChanges;
    int* flags[3] = {&f.TitleFill, &f.WeekdayFill, &f.DateFill};
    return flags[band];
}

// The settings colour of a colour sample (0-3, 7, 8) and the flag its change raises.
COLORREF& SampleColor(int k)
{
    CalendarSettings& p = theEnvParam.CalendarParams;
    COLORREF* colors[CCalendarSetupDlg::SampleCount] = {&p.TitleColor,    &p.WeekdayColor, &p.DateColor,
                                                        &p.SaturdayColor, nullptr,         nullptr,
                                                        nullptr,          &p.GridColor,    &p.SundayColor};
    // Entries 4 to 6 are null, so a fill sample must not reach this dereference; ShowSamples and
    // TakeOverPick test IsFillSample before calling.
    return *colors[k];
}

// The grid colour has no flag of its own: it raises Grid, as the grid style and the grid width do.
// The null entries carry the same precondition as in SampleColor.
int& SampleColorFlag(int k)
{
    CalendarChangeFlags& f = theEnvParam.CalendarChanges;
    int* flags[CCalendarSetupDlg::SampleCount] = {&f.TitleColor,    &f.WeekdayColor, &f.DateColor,
                                                  &f.SaturdayColor, nullptr,         nullptr,
                                                  nullptr,          &f.Grid,         &f.SundayColor};
    return *flags[k];
}

// The face index is the row number of the dialog: 0 title, 1 weekday, 2 date, 3 lunar;
// SettingsSize uses the same order.
CString& SettingsFace(int face)
{
    CalendarSettings& p = theEnvParam.CalendarParams;
    CString* faces[4] = {&p.TitleFace, &p.WeekdayFace, &p.DateFace, &p.LunarFace};
    return *faces[face];
}

int& SettingsSize(int size)
{
    CalendarSettings& p = theEnvParam.CalendarParams;
    int* sizes[4] = {&p.TitleSize, &p.WeekdaySize, &p.DateSize, &p.LunarSize};
    return *sizes[size];
}

// A size typed as text: leading blanks, an optional sign and the digits that follow, as the C library
// reads a decimal number; no digits give 0.
int LeadingDecimal(const QString& text)
{
    int i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    // Capping at INT_MAX after each digit keeps the next value * 10 + 9 far inside 64 bits, so any
    // number of digits is harmless. " +12pt" gives 12, "-5" gives -5, "abc" gives 0 and
    // "99999999999" gives INT_MAX.
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min<long long>(value * 10 + (text[i].unicode() - u'0'), INT_MAX);
    return int(negative ? -value : value);
}

// The index of a combo box's selection in the Selections array of the dialog (1420 to 1427).
constexpr int SelectionOfChoice[8] = {4, 0, 1, 2, 3, 5, 6, 7};

} // namespace

// Draws the 12 by 12 picture of a bold or italic toggle instead of loading one. An id outside the
// four toggle ids gives a null image.
QImage ToggleBitmap(WORD id)
{
    if (id < IDB_BOLD_OFF || id > IDB_ITALIC_ON)
        return QImage();
    const bool ticked = id == IDB_BOLD_ON || id == IDB_ITALIC_ON;
    const bool italic = id == IDB_ITALIC_OFF || id == IDB_ITALIC_ON;
    QImage image(12, 12, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The ticked picture has a filled ground and a white letter; the other keeps its transparent
    // ground, so that the button's own background shows through.
    if (ticked)
    {
        painter.fillRect(image.rect(), QColor(49, 106, 197));
        painter.setPen(Qt::white);
    }
    else
        painter.setPen(QColor(64, 64, 64));
    QFont font(u"Arial"_s);
    font.setPixelSize(11);
    font.setBold(!italic);
    font.setItalic(italic);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, italic ? u"I"_s : u"B"_s);
    return image;
}

CCalendarSetupDlg::CCalendarSetupDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(ToQString(CString("日历参数设定")));
    setFont(DialogFont(9));
    // The font has to be set before this line, because both the dialog size and the positions in
    // CreateControls are converted from dialog units with font().
    setFixedSize(DialogUnitsToPixels(font(), 0, 0, DialogWidth, DialogHeight).size());
    CreateControls();
}

CCalendarSetupDlg::~CCalendarSetupDlg()
{
    // The application object may already be gone when the dialog is destroyed. Removing a filter
    // that hideEvent has removed before does nothing.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    // The palettes go before the controls their picks are shown in.
    DestroyPalettes();
}

void CCalendarSetupDlg::DestroyPalettes()
{
    // Also the palettes whose pointers a closing notice has already cleared.
    for (CColorMenu* menu : findChildren<CColorMenu*>(QString(), Qt::FindDirectChildrenOnly))
        delete menu;
    PendingMenu = -1;
}

void CCalendarSetupDlg::CreateControls()
{
    const QFont dialogFont = font();
    const auto du = [&](int x, int y, int width, int height)
    { return DialogUnitsToPixels(dialogFont, x, y, width, height); };
    const auto label = [this, du](const char* text, int x, int y, int width)
    {
        // The labels live on the heap and are deleted by the dialog as their parent. The other
        // controls are objects in arrays and members, which leave the parent's child list when
        // they are destroyed.
        auto* l = new CTStatic(this);
        l->setGeometry(du(x, y, width, 11));
        l->SetText(CString(text), DT_SINGLELINE | DT_VCENTER);
    };
    const auto fill = [](QComboBox& combo, const auto& items)
    {
        for (const char* item : items)
            combo.addItem(ToQString(CString(item)));
    };

    // The four text rows: face, size, bold, italic, text colour, band fill and its transparency.
    const char* rowLabels[4] = {"月份字体", "星期字体", "日期字体", "农历字体"};
    const char* colorLabels[4] = {"颜色", "颜色", "颜色", "周六"};
    const char* fillLabels[4] = {"背景", "背景", "背景", "周日"};
    // The fourth row breaks the pattern of the others: the lunar row has no colour or band of its
    // own here, so its two places hold the Saturday sample 3 and the Sunday sample 8.
    const int colorSamples[4] = {0, 1, 2, 3};
    const int rightSamples[4] = {4, 5, 6, 8};
    for (int row = 0; row < 4; ++row)
    {
        const int top = RowTops[row];
        label(rowLabels[row], 7, top + 1, 41);
        FaceCombos[row].setParent(this);
        FaceCombos[row].setGeometry(du(50, top, 83, 13));
        FaceCombos[row].setMaxVisibleItems(8);
        // The activated signal comes from a choice by the user and not from setCurrentIndex, so
        // filling the controls writes nothing back. The same holds for the size and choice combos.
        connect(&FaceCombos[row], &QComboBox::activated, this, [this, row] { OnFaceSelected(row); });

        QComboBox& size = SizeCombos[row];
        size.setParent(this);
        size.setGeometry(du(137, top, 41, 13));
        size.setEditable(true);
        size.setInsertPolicy(QComboBox::NoInsert);
        // Without this the combo would complete a typed 1 to an entry such as 10 and change the
        // number being typed.
        size.setCompleter(nullptr);
        fill(size, SizeItems);
        connect(&size, &QComboBox::activated, this, [this, row] { OnSizeSelected(row); });
        // Unlike textChanged, textEdited stays silent when DoDataExchange sets the text.
        connect(size.lineEdit(), &QLineEdit::textEdited, this, [this, row] { OnSizeEdited(row); });

        for (int italic = 0; italic < 2; ++italic)
        {
            ImageOptionButton& button = italic ? ItalicButtons[row] : BoldButtons[row];
            button.setParent(this);
            button.setGeometry(du(italic ? 207 : 187, top + 2, 11, 10));
            button.SetCheckBox(true);
            button.SetTooltipText(ToQString(CString(italic ? "斜体字" : "粗体字")));
            button.SetImages(ToggleBitmap(italic ? IDB_ITALIC_ON : IDB_BOLD_ON),
                             ToggleBitmap(italic ? IDB_ITALIC_OFF : IDB_BOLD_OFF));
            button.SetBackgroundColor(ImageOptionButton::ColorIn, RGB(255, 237, 178));
            connect(&button, &QAbstractButton::clicked, this,
                    [this, row, italic] { OnToggleClicked(row, italic); });
        }

        label(colorLabels[row], 228, top + 1, 31);
        SampleButtons[colorSamples[row]].setGeometry(du(261, top, 72, 13));
        label(fillLabels[row], 341, top + 1, 29);
        SampleButtons[rightSamples[row]].setGeometry(du(373, top, 67, 13));
        // Rows 0 to 2 have a band fill, whose transparency belongs to edit 5 + row; the lunar row
        // has none.
        if (row < 3)
        {
            label("透明度", 445, top + 1, 31);
            Edits[5 + row].setGeometry(du(477, top, 31, 13));
            Spins[5 + row].setGeometry(du(508, top, 11, 13));
        }
    }
    SampleButtons[7].setGeometry(du(460, 174, 73, 13));
    label("格线颜色", 407, 175, 51);
    for (int k = 0; k < SampleCount; ++k)
    {
        SampleButtons[k].setParent(this);
        connect(&SampleButtons[k], &QAbstractButton::clicked, this, [this, k] { OnSampleClicked(k); });
    }

    // Choices: title alignment, month names, weekday names, sixth week, grid; date, lunar and vertical
    // alignment.
    const char* choiceLabels[8] = {"对齐方式", "月份名称", "星期名称", "第六周处理",
                                   "表格样式", "日期对齐", "农历对齐", "上下对齐"};
    for (int c = 0; c < 8; ++c)
    {
        const int x = c < 5 ? 7 : 147;
        // Combos 0 to 4 form the left column and 5 to 7 the right one, 22 units apart. Combo 6
        // lands at x 147 and y 132 + 22 * 1 = 154.
        const int y = 132 + 22 * (c < 5 ? c : c - 5);
        label(choiceLabels[c], x, y + 1, 48);
        ChoiceCombos[c].setParent(this);
        ChoiceCombos[c].setGeometry(du(x + 50, y, 80, 13));
        connect(&ChoiceCombos[c], &QComboBox::activated, this, [this, c] { OnChoiceSelected(c); });
    }
    fill(ChoiceCombos[0], AlignItems);
    fill(ChoiceCombos[1], MonthNameItems);
    fill(ChoiceCombos[2], WeekdayNameItems);
    fill(ChoiceCombos[3], SixthWeekItems);
    fill(ChoiceCombos[4], GridItems);
    fill(ChoiceCombos[5], AlignItems);
    fill(ChoiceCombos[6], AlignItems);
    fill(ChoiceCombos[7], VAlignItems);

    // Prefix and suffix of the month name.
    label("月份名前缀", 147, 199, 48);
    label("月份名后缀", 147, 221, 48);
    label("（字符#表示空格）", 147, 238, 133);
    Edits[8].setGeometry(du(197, 198, 80, 13));
    Edits[9].setGeometry(du(197, 220, 80, 13));

    // Cell sizes and grid width.
    const char* sizeLabels[5] = {"月份表格高度", "星期表格高度", "日期表格高度", "日期表格宽度", "表格线宽"};
    for (int i = 0; i < 5; ++i)
    {
        const int y = 132 + 22 * i;
        label(sizeLabels[i], 287, y + 1, 63);
        Edits[i].setGeometry(du(351, y, 33, 13));
        Spins[i].setGeometry(du(384, y, 11, 13));
    }
    for (int i = 0; i < 10; ++i)
    {
        Edits[i].setParent(this);
        // The dialog also filters the whole application while it is visible. That filter runs
        // first and a consumed key stops there, so an arrow key does not step the spin twice.
        Edits[i].installEventFilter(this);
        connect(&Edits[i], &QLineEdit::textChanged, this,
                [this, i]
                {
                    // textChanged also reports text set by code. Without the test, filling would
                    // mark untouched edits as changed, and OK would write them and raise their
                    // flags.
                    if (!m_filling)
                        m_edited[i] = true;
                });
        connect(&Edits[i], &QLineEdit::editingFinished, this, [this, i] { OnEditingFinished(i); });
    }
    // Edits 8 and 9 hold the month prefix and suffix, so they have no spin.
    for (int i = 0; i < 8; ++i)
    {
        Spins[i].setParent(this);
        Spins[i].SetBuddy(&Edits[i]);
        Spins[i].SetRange(SpinRanges[i].Low, SpinRanges[i].High);
        // Only the title height accelerates while an arrow is held.
        Spins[i].SetAccelerated(i == 0);
        // A step ends the editing of its edit (the spin's own handler has run first).
        for (QToolButton* arrow : {Spins[i].UpButton, Spins[i].DownButton})
            connect(arrow, &QToolButton::clicked, this, [this, i] { CommitEdit(i, true); });
    }

    // Layout direction, lunar line break, reset.
    label("日历排列方式", 407, 134, 80);
    HorizontalRadio.setParent(this);
    HorizontalRadio.setText(ToQString(CString("横排日历")));
    HorizontalRadio.setGeometry(du(407, 148, 60, 12));
    VerticalRadio.setParent(this);
    VerticalRadio.setText(ToQString(CString("竖排日历")));
    VerticalRadio.setGeometry(du(470, 148, 60, 12));
    connect(&HorizontalRadio, &QAbstractButton::clicked, this, [this] { OnDirectionClicked(1); });
    connect(&VerticalRadio, &QAbstractButton::clicked, this, [this] { OnDirectionClicked(0); });
    LunarLineCheck.setParent(this);
    LunarLineCheck.setText(ToQString(CString("农历换行")));
    LunarLineCheck.setGeometry(du(407, 161, 73, 12));
    connect(&LunarLineCheck, &QAbstractButton::clicked, this, [this] { OnLunarLineClicked(); });

    ResetButton.setParent(this);
    ResetButton.setText(ToQString(CString("设置成缺省参数")));
    ResetButton.setGeometry(du(453, 197, 80, 16));
    connect(&ResetButton, &QAbstractButton::clicked, this, [this] { OnReset(); });
    OkButton.setParent(this);
    OkButton.setText(ToQString(CString("确定")));
    OkButton.setGeometry(du(400, 245, 60, 16));
    // Enter reaches the default button from other controls, but not from the ten edits, where
    // eventFilter consumes it.
    OkButton.setDefault(true);
    CancelButton.setParent(this);
    CancelButton.setText(ToQString(CString("取消")));
    CancelButton.setGeometry(du(473, 245, 60, 16));
    connect(&OkButton, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(&CancelButton, &QAbstractButton::clicked, this, &QDialog::reject);
}

int CCalendarSetupDlg::DoModal()
{
    // Filling here rather than in the constructor makes each run start from the settings as they
    // are now, also when the same dialog object is run again.
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CCalendarSetupDlg::OnInitDialog()
{
    // The palettes write into the current style and raise its flags; both go back when the dialog ends.
    m_styleAtOpening.Take();
    // Left set by a previous run, this would make OnEditingFinished ignore the edits.
    m_ending = false;
    PendingMenu = -1;
    // The faces must be listed before DoDataExchange, which searches these combos for the face of
    // the settings.
    FillFaceCombos();
    DoDataExchange(false);
}

void CCalendarSetupDlg::FillFaceCombos()
{
    const CStringArray families = FontDatabase::Instance().GetScalableFamilies();
    for (QComboBox& combo : FaceCombos)
    {
        const QSignalBlocker block(&combo);
        // Adding to an emptied combo makes its first entry current. DoDataExchange must therefore
        // follow, or the dialog would show a face that is not the one in the settings.
        combo.clear();
        for (int i = 0; i < families.GetSize(); ++i)
            combo.addItem(ToQString(families[i]));
    }
}

void CCalendarSetupDlg::ShowSamples()
{
    for (int k = 0; k < SampleCount; ++k)
    {
        if (IsFillSample(k))
            SampleButtons[k].SetSample(SAMPLE_FILL, BandFill(k - 4), CString("无填充颜色"));
        else
        {
            // SetSample takes a style, so a plain colour is wrapped in a temporary one that
            // carries it as its fill colour.
            CFontstyle swatch;
            swatch.FillColor = SampleColor(k);
            SampleButtons[k].SetSample(SAMPLE_FILLCOLOR, swatch, CString("无填充颜色"));
        }
    }
}

// Saving checks all eight numbers, edited or not, and stops at the first refused one. The numbers
// reach only the members Values and Transparencies here; accept passes the edited ones on to the
// settings. Filling goes the other way and returns true.
bool CCalendarSetupDlg::DoDataExchange(bool save)
{
    CalendarSettings& p = theEnvParam.CalendarParams;
    if (save)
    {
        int values[8] = {};
        for (int i = 0; i < 8; ++i)
        {
            // Reporting a bad entry moves the focus, which may end the editing of an edit; the
            // flag keeps OnEditingFinished from committing or reporting a second time.
            m_reporting = true;
            const bool valid = ReadIntegerEdit(Edits[i], EditRanges[i].Low, EditRanges[i].High, values[i]);
            m_reporting = false;
            if (!valid)
                return false;
        }
        // Copied after the last check, so a refusal leaves both member arrays as they were.
        std::copy(values, values + 5, Values);
        std::copy(values + 5, values + 8, Transparencies);
        // Prefix and suffix need no check and go straight into the settings. Their change flag is
        // left to accept, which knows from m_edited whether one was touched.
        p.MonthPrefix = FromQString(Edits[8].text());
        p.MonthSuffix = FromQString(Edits[9].text());
        return true;
    }

    // From here until the end of filling, text changes do not count as edits by the user.
    m_filling = true;
    ShowSamples();
    for (int band = 0; band < 3; ++band)
        Transparencies[band] = BandFill(band).FillTransparency;
    for (int i = 0; i < 4; ++i)
    {
        Faces[i] = SettingsFace(i);
        Sizes[i] = SettingsSize(i);
        // The first entry that begins with the face, as a list box searches by prefix.
        const QString face = ToQString(Faces[i]);
        int found = -1;
        for (int item = 0; item < FaceCombos[i].count() && found < 0; ++item)
            if (FaceCombos[i].itemText(item).startsWith(face, Qt::CaseInsensitive))
                found = item;
        // When no listed family matches, -1 leaves the combo without a selection while the face in
        // the settings stays unchanged.
        FaceCombos[i].setCurrentIndex(found);
        // The selection is cleared before the text is set, since clearing it can also empty the
        // text. The size is shown as text because it need not be among the list entries.
        SizeCombos[i].setCurrentIndex(-1);
        SizeCombos[i].setEditText(QString::number(Sizes[i]));
    }
    // Heights and width truncated toward zero.
    Values[0] = int(p.TitleHeight);
    Values[1] = int(p.WeekdayHeight);
    Values[2] = int(p.DateHeight);
    Values[3] = int(p.DateWidth);
    Values[4] = p.GridWidth;
    for (int i = 0; i < 5; ++i)
        Edits[i].setText(QString::number(Values[i]));
    for (int band = 0; band < 3; ++band)
        Edits[5 + band].setText(QString::number(Transparencies[band]));
    Edits[8].setText(ToQString(p.MonthPrefix));
    Edits[9].setText(ToQString(p.MonthSuffix));
    // Edits left untouched are not written back by accept. A DateWidth of 40.7 is shown as 40 and
    // still is 40.7 after OK.
    std::fill(std::begin(m_edited), std::end(m_edited), false);

    // TitleAlign packs two alignments into one number, and the remainder by 3 is the horizontal
    // one: 7 % 3 = 1 selects the centred entry.
    const int selections[8] = {p.MonthNameStyle, p.WeekdayNameStyle, p.SixthWeekMode, p.GridStyle,
                               p.TitleAlign % 3, p.DateAlign,        p.LunarAlign,    p.CellVAlign};
    std::copy(std::begin(selections), std::end(selections), Selections);
    for (int c = 0; c < 8; ++c)
    {
        // The combos and Selections are ordered differently: combo 0, the title alignment, reads
        // entry 4, while combos 1 to 4 read entries 0 to 3.
        const int selection = Selections[SelectionOfChoice[c]];
        // A stored value outside the list shows no selection instead of a wrong one.
        ChoiceCombos[c].setCurrentIndex(selection >= 0 && selection < ChoiceCombos[c].count() ? selection
                                                                                              : -1);
    }
    for (int i = 0; i < 4; ++i)
    {
        BoldButtons[i].SetCheck(p.Bold[i]);
        ItalicButtons[i].SetCheck(p.Italic[i]);
    }
    LunarLineCheck.setChecked(p.LunarOwnLine != 0);
    // The two radios are exclusive siblings, and Qt refuses to uncheck the checked one directly.
    // It is the setChecked(true) on the other that clears it, which is why both are set.
    HorizontalRadio.setChecked(p.Horizontal == 1);
    VerticalRadio.setChecked(p.Horizontal == 0);
    m_filling = false;
    return true;
}

// Maps numeric control ids to the member arrays by offset: 1303 gives Edits[3], the date width,
// and 1403 its spin. An unknown id gives null, and the dialog keeps ownership of what is returned.
QWidget* CCalendarSetupDlg::GetDlgItem(int id)
{
    if (id >= 1013 && id <= 1021)
        return &SampleButtons[id - 1013];
    if (id >= 1022 && id <= 1025)
        return &FaceCombos[id - 1022];
    if (id == 1026)
        return &ResetButton;
    if (id == 1027)
        return &LunarLineCheck;
    if (id == 1145)
        return &HorizontalRadio;
    if (id == 1146)
        return &VerticalRadio;
    if (id >= 1300 && id <= 1309)
        return &Edits[id - 1300];
    if (id >= 1320 && id <= 1323)
        return &BoldButtons[id - 1320];
    if (id >= 1324 && id <= 1327)
        return &ItalicButtons[id - 1324];
    if (id >= 1400 && id <= 1407)
        return &Spins[id - 1400];
    if (id >= 1416 && id <= 1419)
        return &SizeCombos[id - 1416];
    if (id >= 1420 && id <= 1427)
        return &ChoiceCombos[id - 1420];
    if (id == IDOK)
        return &OkButton;
    if (id == IDCANCEL)
        return &CancelButton;
    return nullptr;
}

// Picking the face that is already set also raises the flag, since activated is sent for a
// repeated choice too.
void CCalendarSetupDlg::OnFaceSelected(int face)
{
    const int index = FaceCombos[face].currentIndex();
    if (index < 0)
        return;
    SettingsFace(face) = FromQString(FaceCombos[face].itemText(index));
    CalendarChangeFlags& f = theEnvParam.CalendarChanges;
    int* flags[4] = {&f.TitleFace, &f.WeekdayFace, &f.DateFace, &f.LunarFace};
    *flags[face] = 1;
}

void CCalendarSetupDlg::OnSizeSelected(int size)
{
    const int index = SizeCombos[size].currentIndex();
    if (index >= 0)
        WriteSize(size, SizeCombos[size].itemText(index));
}

// Runs on each keystroke: typing 12 writes first 1 and then 12, and an emptied field writes 0.
void CCalendarSetupDlg::OnSizeEdited(int size)
{
    WriteSize(size, SizeCombos[size].currentText());
}

// Common end of picking and typing a size. The text is read with LeadingDecimal, so text after the
// digits is ignored.
void CCalendarSetupDlg::WriteSize(int size, const QString& text)
{
    SettingsSize(size) = LeadingDecimal(text);
    CalendarChangeFlags& f = theEnvParam.CalendarChanges;
    int* flags[4] = {&f.TitleSize, &f.WeekdaySize, &f.DateSize, &f.LunarSize};
    *flags[size] = 1;
}

void CCalendarSetupDlg::OnChoiceSelected(int choice)
{
    const int selection = ChoiceCombos[choice].currentIndex();
    if (selection < 0)
        return;
    CalendarSettings& p = theEnvParam.CalendarParams;
    CalendarChangeFlags& f = theEnvParam.CalendarChanges;
    Selections[SelectionOfChoice[choice]] = selection;
    switch (choice)
    {
    // Integer division isolates the vertical part: TitleAlign 7 with selection 0 becomes 0 + 3 *
    // (7 / 3) = 6.
    case 0:
        // The horizontal part changes, the vertical part of the title alignment stays.
        p.TitleAlign = selection + 3 * (p.TitleAlign / 3);
        f.Title = 1;
        break;
    case 1:
        p.MonthNameStyle = selection;
        f.Title = 1;
        break;
    case 2:
        p.WeekdayNameStyle = selection;
        f.WeekdayNames = 1;
        break;
    // The handling of the sixth week affects both where days stand and how the table is divided,
    // so two flags are raised.
    case 3:
        p.SixthWeekMode = selection;
        f.DayTexts = 1;
        f.Geometry = 1;
        break;
    case 4:
        p.GridStyle = selection;
        f.Grid = 1;
        break;
    case 5:
        p.DateAlign = selection;
        f.DayTexts = 1;
        break;
    case 6:
        p.LunarAlign = selection;
        f.DayTexts = 1;
        break;
    default:
        p.CellVAlign = selection;
        f.DayTexts = 1;
        break;
    }
}

// The state is kept in the settings, not in the button: the click flips the stored value, and the
// button is then set from it so that the two cannot drift apart.
void CCalendarSetupDlg::OnToggleClicked(int toggle, bool italic)
{
    CalendarSettings& p = theEnvParam.CalendarParams;
    CalendarChangeFlags& f = theEnvParam.CalendarChanges;
    int& value = italic ? p.Italic[toggle] : p.Bold[toggle];
    // Any nonzero value counts as on and turns to 0, so the stored value is 0 or 1 afterwards.
    value = value ? 0 : 1;
    (italic ? f.Italic : f.Bold)[toggle] = 1;
    (italic ? ItalicButtons : BoldButtons)[toggle].SetCheck(value);
}

void CCalendarSetupDlg::OnLunarLineClicked()
{
    CalendarSettings& p = theEnvParam.CalendarParams;
    p.LunarOwnLine = p.LunarOwnLine ? 0 : 1;
    // The box has already toggled itself on the click; setting it from the setting keeps both in
    // agreement.
    LunarLineCheck.setChecked(p.LunarOwnLine != 0);
    theEnvParam.CalendarChanges.DayTexts = 1;
}

void CCalendarSetupDlg::OnDirectionClicked(int horizontal)
{
    CalendarSettings& p = theEnvParam.CalendarParams;
    // Clicking the radio that is already checked also arrives here, and must not ask for a new
    // geometry.
    if (p.Horizontal != horizontal)
    {
        p.Horizontal = horizontal;
        theEnvParam.CalendarChanges.Geometry = 1;
    }
    HorizontalRadio.setChecked(p.Horizontal == 1);
    VerticalRadio.setChecked(p.Horizontal == 0);
}

void CCalendarSetupDlg::OnSampleClicked(int k)
{
    // A band's palette and its fill-effects dialog start from that band's fill.
    if (IsFillSample(k))
        theEnvParam.CurrentStyle->Copy(BandFill(k - 4));
    const PalettePlacement& placement = Palettes[k];
    // A palette is made on the first click and reused. Once OnColorMenuClosed has cleared the
    // pointers, the next click makes a new one.
    if (!ColorMenus[k])
    {
        auto* menu = new CColorMenu;
        const CString captions[3] = {CString("无填充颜色"), CString("其它颜色..."), CString("填充效果...")};
        // Each palette targets the fill colour, even for text and grid colours. That is why
        // TakeOverPick reads FillColor for all colour samples.
        menu->SetOptions(placement.ShowFlags, captions, placement.Automatic, COLORTARGET_FILL);
        menu->Create(this);
        connect(menu, &StylePopup::Hidden, this, &CCalendarSetupDlg::TakeOverPick);
        ColorMenus[k] = menu;
    }
    const int height = theEnvParam.RecentColorCount > 0 ? placement.HeightWithRecent : placement.Height;
    ColorMenus[k]->ShowAt(mapToGlobal(PointBelow(SampleButtons[k])), CColorMenu::Width, height);
    // Set after ShowAt on purpose: should another palette hide on the way, its Hidden signal runs
    // TakeOverPick, which resets PendingMenu to -1.
    PendingMenu = k;
}

// Runs when a palette hides and again from OnActivate. The first call that finds StyleChanged
// consumes it, so one pick is not applied twice.
void CCalendarSetupDlg::TakeOverPick()
{
    if (theEnvParam.StyleChanged)
    {
        theEnvParam.StyleChanged = 0;
        // This is -1 when no palette is pending; neither branch below then applies, and the raised
        // flag is dropped without writing a setting.
        const int k = PendingMenu;
        const CFontstyle& style = *theEnvParam.CurrentStyle;
        if (IsFillSample(k))
        {
            const int band = k - 4;
            BandFill(band).Copy(style);
            *BandFillFlag(band) = 1;
            SampleButtons[k].SetSample(SAMPLE_FILL, BandFill(band), CString("无填充颜色"));
            // The fill-effects dialog may have brought another transparency with the fill.
            Transparencies[band] = style.FillTransparency;
            // The new text comes from the pick, not from typing, so it must not mark the edit.
            m_filling = true;
            Edits[5 + band].setText(QString::number(Transparencies[band]));
            m_filling = false;
            // A transparency typed but not yet committed is superseded by the one that came with
            // the fill.
            m_edited[5 + band] = false;
        }
        else if (k >= 0 && k < SampleCount)
        {
            SampleColor(k) = style.FillColor;
            SampleColorFlag(k) = 1;
            CFontstyle swatch;
            swatch.FillColor = style.FillColor;
            SampleButtons[k].SetSample(SAMPLE_FILLCOLOR, swatch, CString("无填充颜色"));
        }
    }
    // Also reached when the palette closed without a pick, so a later style change is not credited
    // to this sample.
    PendingMenu = -1;
}

void CCalendarSetupDlg::HidePalettes()
{
    // Hiding a palette emits Hidden, so its pick is taken over before this loop ends.
    for (const QPointer<CColorMenu>& menu : ColorMenus)
        if (menu && menu->isVisible())
            menu->hide();
}

void CCalendarSetupDlg::OnActivate(int state)
{
    if (state == 2)
        HidePalettes();
    // After the hiding above this usually finds nothing left; in the other states it collects a
    // pick that is still waiting.
    TakeOverPick();
}

std::intptr_t CCalendarSetupDlg::OnColorMenuClosed()
{
    // The notice does not tell which palette closed, so all pointers are dropped. The palettes
    // themselves are not deleted here; DestroyPalettes finds them as children of the dialog.
    for (QPointer<CColorMenu>& menu : ColorMenus)
        menu = nullptr;
    return 0;
}

void CCalendarSetupDlg::OnReset()
{
    const int answer = ShowMessageBox(CString("是否要放弃所作的日历参数修改并重置成缺省参数值?"),
                                      CString("提示"), MB_YESNO | MB_ICONQUESTION);
    if (answer != IDYES)
        return;
    theEnvParam.SetCalendarDefaults();
    // Refilling also clears m_edited, so no entry typed before the reset remains to be written
    // over the defaults.
    DoDataExchange(false);
    // Ends as OK without reading the edits: the caller rebuilds the calendar with the defaults.
    done(QDialog::Accepted);
}

// Expects a value already checked against EditRanges and an edit from 0 to 7. CommitEdit handles
// the text edits 8 and 9 before it gets here, and accept stops its loop at 8.
void CCalendarSetupDlg::WriteEditValue(int edit, int value)
{
    CalendarSettings& p = theEnvParam.CalendarParams;
    CalendarChangeFlags& f = theEnvParam.CalendarChanges;
    // Values has an entry for the sizes and the grid width only; the transparencies are kept in
    // their own array.
    if (edit < 5)
        Values[edit] = value;
    switch (edit)
    {
    case 0:
        p.TitleHeight = float(value);
        f.Geometry = 1;
        break;
    case 1:
        p.WeekdayHeight = float(value);
        f.Geometry = 1;
        break;
    case 2:
        p.DateHeight = float(value);
        f.Geometry = 1;
        break;
    case 3:
        p.DateWidth = float(value);
        f.Geometry = 1;
        break;
    case 4:
        p.GridWidth = value;
        f.Grid = 1;
        break;
    // Edits 5 to 7 belong to bands 0 to 2: edit 6 sets the transparency of the weekday band and
    // raises that band's fill flag.
    default:
        Transparencies[edit - 5] = value;
        BandFill(edit - 5).FillTransparency = value;
        *BandFillFlag(edit - 5) = 1;
        break;
    }
}

// Writes one edit if it was changed. Returns false only for a refused number; an untouched edit
// counts as success, which makes repeated calls cheap and free of extra flags.
bool CCalendarSetupDlg::CommitEdit(int edit, bool report)
{
    if (!m_edited[edit])
        return true;
    if (edit >= 8)
    {
        CalendarSettings& p = theEnvParam.CalendarParams;
        (edit == 8 ? p.MonthPrefix : p.MonthSuffix) = FromQString(Edits[edit].text());
        theEnvParam.CalendarChanges.Title = 1;
        m_edited[edit] = false;
        return true;
    }
    int value = 0;
    // The silent check comes first, so that a caller passing report as false gets no message. For
    // a report the same edit is read again by the function that shows one.
    bool valid = ParseIntegerEdit(Edits[edit], EditRanges[edit].Low, EditRanges[edit].High, value);
    if (!valid && report)
    {
        // The refusal takes the focus; the edit losing it meanwhile is no new end of editing.
        m_reporting = true;
        ReadIntegerEdit(Edits[edit], EditRanges[edit].Low, EditRanges[edit].High, value);
        m_reporting = false;
    }
    // The refused entry stays marked as edited and the setting keeps its old value, so a later
    // commit tries it again.
    if (!valid)
        return false;
    WriteEditValue(edit, value);
    m_edited[edit] = false;
    return true;
}

void CCalendarSetupDlg::OnEditingFinished(int edit)
{
    // Ignores ends of editing that come from filling, from a refusal taking the focus, or from the
    // dialog closing.
    if (m_filling || m_reporting || m_ending || !isVisible())
        return;
    // Only a move of the focus inside the dialog ends the editing (not another window's activation).
    QWidget* next = QApplication::focusWidget();
    if (next == &Edits[edit])
        return;
    // A null focus widget, or one in another window such as a message box, means the user has not
    // moved on within this dialog.
    if (next == nullptr || next->window() != this)
        return;
    // Cancel drops an entry still being typed; OK checks it itself, and reports it there once.
    if (next == &CancelButton)
        return;
    // On the way to OK a valid number is written at once and a bad one stays pending without a
    // message, because accept reports it.
    CommitEdit(edit, next != &OkButton);
}

void CCalendarSetupDlg::accept()
{
    // A refused number leaves the dialog open.
    if (!DoDataExchange(true))
        return;
    // Joins the two member arrays again in the order of the edits, so that one index serves both
    // the value and its edited mark.
    const int values[8] = {Values[0], Values[1],         Values[2],         Values[3],
                           Values[4], Transparencies[0], Transparencies[1], Transparencies[2]};
    for (int i = 0; i < 8; ++i)
        if (m_edited[i])
        {
            WriteEditValue(i, values[i]);
            m_edited[i] = false;
        }
    // DoDataExchange has already stored both texts; what is left is to raise the title flag if one
    // of them was changed.
    for (int i = 8; i < 10; ++i)
        if (m_edited[i])
        {
            theEnvParam.CalendarChanges.Title = 1;
            m_edited[i] = false;
        }
    QDialog::accept();
}

void CCalendarSetupDlg::done(int result)
{
    // Set before anything closes, because hiding the dialog moves the focus and could otherwise
    // commit or report an edit after Cancel.
    m_ending = true;
    // The palettes go with the dialog; their close notices find the pointers already null.
    DestroyPalettes();
    QDialog::done(result);
    // Done last, when no palette is left that could write into the current style again.
    m_styleAtOpening.Restore();
}

bool CCalendarSetupDlg::event(QEvent* event)
{
    // The closing notice of a palette arrives as a posted or sent window message rather than a
    // signal; other events go on to QDialog.
    if (WindowMessageEvent::MessageOf(event) == WM_COLORMENUCLOSED)
    {
        static_cast<WindowMessageEvent*>(event)->Result = OnColorMenuClosed();
        return true;
    }
    return QDialog::event(event);
}

bool CCalendarSetupDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress)
    {
        // A click anywhere in the dialog is its activation by the mouse.
        auto* widget = qobject_cast<QWidget*>(watched);
        // The cast is null for receivers that are not widgets, such as the native window object.
        // Clicks inside a palette, which is a window of its own, do not count, or the palette
        // would close before its pick.
        if (widget && widget->window() == this)
            OnActivate(2);
        // The click goes on to its widget. A click on a sample button thus first closes the open
        // palette and takes its pick, and then opens the new one.
        return false;
    }
    if (event->type() == QEvent::KeyPress)
        for (int i = 0; i < 10; ++i)
            if (watched == &Edits[i])
            {
                const int key = static_cast<QKeyEvent*>(event)->key();
                if (key == Qt::Key_Return || key == Qt::Key_Enter)
                {
                    // Enter ends the editing of the edit; it does not close the dialog.
                    CommitEdit(i, true);
                    // Consumed here, so that the key does not travel on and press the default
                    // button.
                    return true;
                }
                if (i < 8 && (key == Qt::Key_Up || key == Qt::Key_Down))
                {
                    // The arrow keys step the edit's spin as its arrows do.
                    Spins[i].Step(key == Qt::Key_Up ? 1 : -1);
                    // Commits each step right away, as a click on the spin's arrow does.
                    CommitEdit(i, true);
                    return true;
                }
                return false;
            }
    return QDialog::eventFilter(watched, event);
}

void CCalendarSetupDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The filter sees the events of the whole application, so it is installed only while the
    // dialog is visible; hideEvent is its counterpart.
    qApp->installEventFilter(this);
}

void CCalendarSetupDlg::hideEvent(QHideEvent* event)
{
    qApp->removeEventFilter(this);
    QDialog::hideEvent(event);
}

void CCalendarSetupDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(250, 250, 250));
    painter.setPen(QColor(127, 157, 185));
    painter.drawLine(10, 202, width() - 10, 202);
}
