/*
 * Turns the calendar settings in theEnvParam into one month of word-art items and carries an
 * edited block's values back into those settings. BuildContent copies the settings into the block,
 * works out the first weekday, then fills the title, headers and day cells in index order and
 * styles each through ApplyItemStyle. The change flags in theEnvParam decide what a partial build
 * touches; they are read throughout the build and cleared at its end. CopyFormat goes the other
 * way through WriteBackSettings, while Serialize and Clone carry the same fields to an archive or
 * a second block. Items find their role by index and ItemKind, so both must stay in step.
 */
#include "Calendar/calendar/CCalendarImage.h"

#include "Calendar/calendar/LunarCalendar.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DesignerView.h"
#include "Calendar/settings/GeometryHelpers.h"
#include "Calendar/settings/StyleChanges.h"
#include "platform/core/CArchive.h"
#include "platform/fonts/FontDatabase.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Matrix.h"

#include <algorithm>
#include <initializer_list>
#include <numeric>

IMPLEMENT_RUNTIME_CLASS(CCalendarImage, CRendImage, VERSIONABLE_SCHEMA | 8)

namespace
{
const char* const EnglishMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
const char* const ChineseMonths[12] = {"一月", "二月", "三月", "四月", "五月",   "六月",
                                       "七月", "八月", "九月", "十月", "十一月", "十二月"};
const char* const FormalMonths[12] = {"壹月", "贰月", "叁月", "肆月", "伍月",   "陆月",
                                      "柒月", "捌月", "玖月", "拾月", "拾壹月", "拾贰月"};
// Indexed by (lunar year - 1893) % 10 and (lunar year - 1899) % 12: 1899 was a 己亥 year of the pig.
const char* const Stems[10] = {"癸", "甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬"};
const char* const Branches[12] = {"亥", "子", "丑", "寅", "卯", "辰", "巳", "午", "未", "申", "酉", "戌"};
const char* const Animals[12] = {"猪", "鼠", "牛", "虎", "兔", "龙", "蛇", "马", "羊", "猴", "鸡", "狗"};

// The row is the weekday name style, 0 to 3, and the column is the weekday with Sunday first.
// Style 4 has no row here, so WeekdayName must answer it before the lookup.
const char* const WeekdayNames[4][7] = {
    {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"},
    {"日", "一", "二", "三", "四", "五", "六"},
    {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"},
    {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
};

// The alignment codes that ApplyItemStyle builds for day cells are horizontal + 3 * vertical; in
// that coding 4 is 1 + 3 * 1, the middle of both directions.
constexpr int TitleAlignCentre = 4;

int ClampMonth(int month)
{
    return std::clamp(month, 1, 12);
}
int ClampYear(int year)
{
    return std::clamp(year, CCalendarImage::FirstYear, CCalendarImage::LastYear);
}

bool IsLeapYear(int year)
{
    // 1900 is divisible by 100 but not by 400 and has 28 days in February; 2000 is divisible by
    // 400 and has 29.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Column class of a weekday column (0 Sunday): 1 Sunday, 2 Saturday, 0 the others.
int ColumnClass(int column)
{
    return column == 0 ? 1 : column == 6 ? 2 : 0;
}

// The title's month name by style; style 4 names the cyclic year of the lunar year that holds 20 May.
CString MonthName(int style, int month, int year)
{
    const int m = ClampMonth(month) - 1;
    switch (style)
    {
    case 1:
    {
        CString name;
        name.Format("%s / %s", EnglishMonths[m], ChineseMonths[m]);
        return name;
    }
    case 2:
        return ChineseMonths[m];
    case 3:
        return FormalMonths[m];
    case 4:
    {
        // GetLunarDayText replaces the date in place, so date.year is the lunar year afterwards.
        // The day is fixed and does not follow the month argument, which gives all twelve titles
        // of one year the same cyclic name.
        LunarDate date;
        date.year = ClampYear(year);
        date.month = 5;
        date.day = 20;
        CString unused;
        GetLunarDayText(unused, &date);
        // The lower bound keeps both differences below from going negative, since a negative
        // remainder would index before the tables. For 2024 they give (2024 - 1893) % 10 = 1, 甲,
        // and (2024 - 1899) % 12 = 5, 辰 and 龙.
        const int lunarYear = std::max(date.year, CCalendarImage::FirstYear);
        return CString(Stems[(lunarYear - 1893) % 10]) + Branches[(lunarYear - 1899) % 12] +
               Animals[(lunarYear - 1899) % 12] + "年" + ChineseMonths[m];
    }
    case 5:
        return "  ";
    default:
        // Styles this block does not know (a damaged document) show the English name.
        return EnglishMonths[m];
    }
}

CString WeekdayName(int style, int column)
{
    // The blanks are real characters, so ApplyItemStyle still has a line to style here; an empty
    // line would be skipped.
    if (style == 4)
        return "  ";
    if (style < 0 || style > 4)
        style = 0;
    return WeekdayNames[style][column];
}

CString BlanksForHashes(CString text)
{
    // The text comes by value, so the caller's prefix or suffix keeps its "#" and can be written
    // back to the settings unchanged.
    text.Replace('#', ' ');
    return text;
}

// Empties a cell's text box: no fill, no outline, no shadow.
void ClearTextBox(CArtfont* item)
{
    // These are the same three values the constructor gives the band fills. BuildContent uses this
    // for new items and for items that change role, so that a former header does not bring its box
    // into a day cell.
    item->BackgroundStyle.FillType = -1;
    item->BackgroundStyle.LineStyle = 5;
    item->BackgroundStyle.ShadowType = 0;
}

int DecimalDigits(int value)
{
    // Starts at 1 so that 0 to 9 count as one digit; 31 is divided once and gives 2.
    int digits = 1;
    for (; value >= 10; value /= 10)
        ++digits;
    return digits;
}

// Sets line 0 of the alignment list to first (adding it to an empty list) and every further line to rest.
void SetLineAligns(CUIntArray& aligns, UINT first, UINT rest)
{
    // The list grows only from empty to one entry. A list that already has one line keeps one, and
    // rest then goes nowhere.
    if (aligns.GetSize() == 0)
        aligns.Add(first);
    aligns.SetAt(0, first);
    for (int i = 1; i < aligns.GetSize(); ++i)
        aligns.SetAt(i, rest);
}

void CopyFillFromSettings(CFontstyle& fill, const std::unique_ptr<CFontstyle>& source)
{
    // A settings object without this fill leaves the block's own fill as it is.
    if (source)
        fill.Copy(*source);
}

// What the characters of one part of an item's text get, and which change flags guard each attribute.
struct CharAttributes
{
    // Face and Color are borrowed pointers into the settings, so the record must not outlive them.
    const CString* Face;
    int FaceFlag;
    int Size;
    int SizeFlag;
    int Bold;
    int BoldFlag;
    int Italic;
    int ItalicFlag;
    const COLORREF* Color; // null: the colour stays
    int ColorFlag;
};

// Writes the attributes into one character style; each only when force or its flag is set.
class CharStyler
{
public:
    explicit CharStyler(BOOL force) : m_force(force) {}

    void Apply(CFontstyle* style, const CharAttributes& a)
    {
        // The face goes in before the size because SetSize asks whether the face now in the style
        // is installed.
        if (m_force || a.FaceFlag)
            style->SetFaceName(*a.Face);
        if (m_force || a.SizeFlag)
            SetSize(style, a.Size);
        if (m_force || a.BoldFlag)
            style->LogFont.lfWeight = a.Bold ? 700 : 400;
        if (m_force || a.ItalicFlag)
            style->LogFont.lfItalic = a.Italic ? 1 : 0;
        if (a.Color != nullptr && (m_force || a.ColorFlag))
            style->FillColor = *a.Color;
    }

    // A face that is not installed is drawn from the glyph outline stored in the style, which has to
    // follow the new size.
    void SetSize(CFontstyle* style, int size)
    {
        // The old height has to be read before it is overwritten, as the outline scales by the
        // ratio: from 20 to 30 it grows by 1.5. A current height of 0 would divide by zero, and a
        // size of 0 or less would collapse or flip the outline, so both skip the scaling.
        const LONG current = style->LogFont.lfHeight;
        if (size > 0 && current != 0 && !IsInstalled(style->LogFont.lfFaceName))
            style->ScaleGlyph(static_cast<float>(size) / static_cast<float>(current));
        style->LogFont.lfHeight = size;
    }

private:
    bool IsInstalled(const char* face)
    {
        // Remembers the last answer, so a run of characters in one face costs a single font
        // database query. An empty face matches the initial m_lastFace and counts as not installed
        // without a query.
        if (m_lastFace != face)
        {
            m_lastFace = face;
            m_lastInstalled = FontDatabase::Instance().IsFontInstalled(m_lastFace);
        }
        return m_lastInstalled;
    }

    BOOL m_force;
    CString m_lastFace;
    bool m_lastInstalled = false;
};

// The colour and its flag for a column class of the weekday headers or the day cells.
const COLORREF* ClassColor(int itemClass, const CalendarSettings& p, const CalendarChangeFlags& f, bool day,
                           int& flag)
{
    // The returned pointer refers to the settings, not to a copy. Class 3 exists for days only; a
    // header with it would fall through to the plain weekday colour.
    switch (itemClass)
    {
    case 1:
        flag = f.SundayColor;
        return &p.SundayColor;
    case 2:
        flag = f.SaturdayColor;
        return &p.SaturdayColor;
    case 3:
        if (day)
        {
            flag = f.HolidayColor;
            return &p.HolidayColor;
        }
        [[fallthrough]];
    default:
        flag = day ? f.DateColor : f.WeekdayColor;
        return day ? &p.DateColor : &p.WeekdayColor;
    }
}

CString FaceOf(const CFontstyle* style)
{
    return CString(style->LogFont.lfFaceName);
}
} // namespace

CCalendarImage::CCalendarImage()
{
    // The band fills start with no fill, no outline and no shadow, so a block whose settings hold
    // no fills draws plain bands.
    for (CFontstyle* fill : {&TitleFill, &WeekdayFill, &DateFill})
    {
        fill->FillType = -1;
        fill->LineStyle = 5;
        fill->ShadowType = 0;
    }
    Kind = KIND_CALENDAR;
    ShapeId = -1;
    AdjustElement = -1;
}

CCalendarImage::~CCalendarImage() = default;

CArtfont* CCalendarImage::GetSelectedItem()
{
    // Checked at every use because BuildContent may remove items from the end while SelectedItem
    // keeps its old value. The pointer stays owned by Items.
    if (SelectedItem < 0 || SelectedItem >= Items.GetSize())
        return nullptr;
    return Items[SelectedItem];
}

int CCalendarImage::DaysOfMonth() const
{
    // February is right only after UpdateFebruary has run for the present Year.
    return DaysInMonth[ClampMonth(Month) - 1];
}

int CCalendarImage::WeeksPerRow(int firstWeekday) const
{
    switch (WeekLayout)
    {
    case 2:
        return 2;
    case 3:
        return 3;
    case 4:
        // Layout 4 puts the whole month into one row, rounded up to full weeks: 31 days starting
        // on a Friday give (31 + 5 + 6) / 7 = 6 weeks, and 28 days starting on a Sunday give 34 /
        // 7 = 4.
        return (DaysOfMonth() + firstWeekday + 6) / 7;
    default:
        return 1;
    }
}

void CCalendarImage::TakeBandFills(BOOL all)
{
    // Leaves the flags raised; BuildContent clears them once every item has been styled.
    const CalendarSettings& p = theEnvParam.CalendarParams;
    const CalendarChangeFlags& f = theEnvParam.CalendarChanges;
    if (all || f.TitleFill)
        CopyFillFromSettings(TitleFill, p.TitleFill);
    if (all || f.WeekdayFill)
        CopyFillFromSettings(WeekdayFill, p.WeekdayFill);
    if (all || f.DateFill)
        CopyFillFromSettings(DateFill, p.DateFill);
}

void CCalendarImage::UpdateFebruary()
{
    // Has to follow each change of Year and come before DaysOfMonth or the sum of the preceding
    // months is used.
    DaysInMonth[1] = IsLeapYear(Year) ? 29 : 28;
}

CArtfont* CCalendarImage::ItemAt(int index, bool& created)
{
    created = false;
    // A missing item is appended at the end whatever the index, so callers must ask for indexes in
    // ascending order without gaps. The array owns the item; the returned pointer is only
    // borrowed.
    if (index < Items.GetSize())
        return Items[index];
    auto item = std::make_unique<CArtfont>();
    item->LineAligns.RemoveAll();
    item->LineAligns.Add(TitleAlignCentre);
    item->FitToFrame = FALSE;
    Items.Add(std::move(item));
    created = true;
    return Items[Items.GetSize() - 1];
}

void CCalendarImage::BuildContent(BOOL full)
{
    const CalendarSettings& p = theEnvParam.CalendarParams;
    CalendarChangeFlags& f = theEnvParam.CalendarChanges;

    // Bold and italic are copied even in a partial build. The characters still change only where
    // ApplyItemStyle is forced or finds the matching flag raised.
    std::copy(std::begin(p.Bold), std::end(p.Bold), Bold);
    std::copy(std::begin(p.Italic), std::end(p.Italic), Italic);
    if (full)
    {
        Month = p.Month;
        Year = p.Year;
    }
    // A month or year from a damaged document or settings file must not index the name tables.
    Month = ClampMonth(Month);
    Year = ClampYear(Year);
    if (full || f.Geometry)
    {
        TitleHeight = p.TitleHeight;
        WeekdayHeight = p.WeekdayHeight;
        CellHeight = p.DateHeight;
        CellWidth = p.DateWidth;
    }
    if (full || f.Grid)
    {
        GridStyle = p.GridStyle;
        GridWidth = p.GridWidth;
        GridColor = p.GridColor;
    }
    Horizontal = p.Horizontal;
    // Besides its own flag, a change of week layout can switch this on further down, so it is a
    // local and not a test of the flag at each cell.
    bool dayTexts = full || f.DayTexts;
    if (dayTexts)
    {
        SixthWeekMode = p.SixthWeekMode;
        ShowLunar = p.ShowLunar;
        LunarOwnLine = p.LunarOwnLine;
    }
    if (full || f.WeekdayNames)
    {
        // A new week layout moves every day to another item; the moved cells need their own texts.
        if (WeekLayout != p.WeekLayout)
            dayTexts = true;
        WeekLayout = p.WeekLayout;
        WeekdayNameStyle = p.WeekdayNameStyle;
    }
    if (full || f.Title)
    {
        MonthNameStyle = p.MonthNameStyle;
        TitlePrefix = p.MonthPrefix;
        TitleSuffix = p.MonthSuffix;
    }
    // A partial build takes its flagged fills later, through the TakeBandFills call inside
    // ApplyItemStyle.
    if (full)
        TakeBandFills(TRUE);

    bool created = false;
    CArtfont* title = ItemAt(0, created);
    title->ItemKind = ITEM_TITLE;
    title->ParentCalendar = this;
    // Also becomes the force argument below, so a rewritten title gets all its character
    // attributes while an untouched one gets only the flagged ones.
    const BOOL titleChanged = full || created || f.Title;
    if (titleChanged)
        title->Text = BlanksForHashes(TitlePrefix) + MonthName(MonthNameStyle, Month, Year) +
                      BlanksForHashes(TitleSuffix);
    title->TextDirection = Horizontal == 1 ? 1 : 2;
    title->Dirty = TRUE;
    ApplyItemStyle(this, title, titleChanged, 1);

    // Must come after the year is clamped and before the day sums below, since from March on
    // February's length shifts the first weekday.
    UpdateFebruary();
    const int y = Year;
    const int monthsBefore = std::accumulate(DaysInMonth, DaysInMonth + (Month - 1), 0);
    // The inner sum is the weekday of 1 January, each year moving it by one day and each earlier
    // leap year by one more. For March 2024 it is (2024 + 505 - 20 + 5 - 0) % 7 = 1, a Monday; the
    // 31 + 29 days before March make (1 + 60) % 7 = 5, a Friday. The 4000 term is 0 for every year
    // up to LastYear.
    FirstWeekday =
        ((y + (y - 1) / 4 - (y - 1) / 100 + (y - 1) / 400 - (y - 1) / 4000) % 7 + monthsBefore) % 7;
    const int days = DaysOfMonth();
    const int weeks = WeeksPerRow(FirstWeekday);
    const int headers = 7 * weeks;

    for (int h = 0; h < headers; ++h)
    {
        CArtfont* header = ItemAt(h + 1, created);
        // After a change of layout this index may hold a former day cell. It is then treated as
        // new: box cleared, text written and style forced. The test must read ItemKind before the
        // assignment below replaces it.
        if (created || header->ItemKind / 10 != 2)
        {
            ClearTextBox(header);
            created = true;
        }
        const BOOL changed = full || created || f.WeekdayNames;
        const int column = h % 7;
        if (changed)
            header->Text = WeekdayName(WeekdayNameStyle, column);
        // In the single-row layout the first and last week may have columns without a day. For
        // March 2024 there are 42 headers, and 0 to 4 and 36 to 41 become blank because the days
        // cover 5 to 35.
        const bool overNoDay = WeekLayout == 4 && (h < FirstWeekday || h >= FirstWeekday + days);
        header->ItemKind = overNoDay ? ITEM_BLANK : ITEM_WEEKDAY + ColumnClass(column);
        header->ParentCalendar = this;
        header->Dirty = TRUE;
        ApplyItemStyle(this, header, changed, 1);
    }

    // Only the leading blanks count as cells; the grid has no items after the last day.
    const int cells = FirstWeekday + days;
    // The final count is worked out in advance because Items may still be growing, or hold surplus
    // items from a longer month, while the loop asks about shared cells.
    const int itemCount = 1 + headers + cells;
    const bool sizesFlagged = f.DateSize || f.LunarSize;
    for (int i = 0; i < cells; ++i)
    {
        CArtfont* cell = ItemAt(headers + 1 + i, created);
        // A leading blank of the previous month that now holds a day is caught here too whenever
        // its kind lies outside the day group, so it gets its text and full style even in a
        // partial build.
        if (created || cell->ItemKind / 10 != 3)
        {
            ClearTextBox(cell);
            created = true;
        }
        cell->ParentCalendar = this;
        // Zero or negative for the leading blanks: with FirstWeekday 5, item 0 gives -4 and item 5
        // gives day 1.
        const int day = i - FirstWeekday + 1;
        const BOOL changed = full || created || dayTexts;
        if (i < FirstWeekday)
        {
            cell->Text.Empty();
            cell->ItemKind = ITEM_BLANK;
        }
        else if (changed)
        {
            // Only a changed cell gets a new text and kind. An unchanged one keeps its ItemKind,
            // and with it the festival class that only the lunar lookup can supply.
            cell->Text.Format("%d", day);
            int itemClass = ColumnClass(i % 7);
            if (ShowLunar)
            {
                LunarDate date;
                date.year = Year;
                date.month = Month;
                date.day = day;
                CString lunar;
                GetLunarDayText(lunar, &date);
                // A festival overrides the Sunday or Saturday class. Without ShowLunar the lookup
                // does not run, so no day gets class 3.
                if (date.holiday)
                    itemClass = 3;
                if (!lunar.IsEmpty())
                {
                    if (LunarOwnLine)
                        cell->Text += "\r\n";
                    cell->Text += lunar;
                }
            }
            cell->ItemKind = ITEM_DAY + itemClass;
        }
        cell->Dirty = TRUE;
        ApplyItemStyle(this, cell, changed, day > 0 ? DecimalDigits(day) : 1);
        // Two days that share a cell get smaller characters whenever their sizes are set here, and only
        // then, so that sizes edited in such a cell stay.
        if ((changed || sizesFlagged) && SharesSixthWeekCell(headers + 1 + i, itemCount))
            ScaleItemFonts(cell, SharedCellFontScale);
    }

    // Trims what a longer month or a wider header row left behind.
    while (Items.GetSize() > 1 + headers + cells)
        Items.RemoveAt(Items.GetSize() - 1);
    Dirty = TRUE;

    // The block takes its natural size, but each side keeps its sign, so a mirrored block stays
    // mirrored: a width of -300 with a natural width of 280 becomes -280.
    if (full || f.Geometry)
    {
        const SizeF natural = GetNaturalSize();
        if (natural.Width != 0.0f || natural.Height != 0.0f)
        {
            Frame.Width = Frame.Width < 0.0f ? -natural.Width : natural.Width;
            Frame.Height = Frame.Height < 0.0f ? -natural.Height : natural.Height;
        }
    }
    // The flags go down only now, because every ApplyItemStyle call above reads them; clearing
    // them earlier would leave later items unstyled.
    f.SetAll(0);
}

void CCalendarImage::ApplyItemStyle(CCalendarImage* calendar, CArtfont* item, BOOL force, int dateChars)
{
    const CalendarSettings& p = theEnvParam.CalendarParams;
    const CalendarChangeFlags& f = theEnvParam.CalendarChanges;
    // ItemKind is the group in tens and the column class in ones, so ITEM_DAY + 3 splits into
    // group 3, class 3.
    const int group = item->ItemKind / 10;
    const int itemClass = item->ItemKind % 10;

    // The title's alignment follows its change flag, but headers and day cells are realigned only
    // when forced. For days the code is horizontal + 3 * vertical, and both lines share the
    // vertical part: DateAlign 1 with CellVAlign 2 gives 7, which WriteBackSettings splits again.
    if (group == 1 && (force || f.Title) && item->LineAligns.GetSize() > 0)
        for (int i = 0; i < item->LineAligns.GetSize(); ++i)
            item->LineAligns.SetAt(i, static_cast<UINT>(p.TitleAlign));
    else if (group == 2 && force)
        SetLineAligns(item->LineAligns, TitleAlignCentre, TitleAlignCentre);
    else if (group == 3 && force)
        SetLineAligns(item->LineAligns, static_cast<UINT>(p.DateAlign + 3 * p.CellVAlign),
                      static_cast<UINT>(p.LunarAlign + 3 * p.CellVAlign));

    // The band fills are the block's: restyling an item, forced or not, takes only the flagged ones, so
    // that re-creating a cell does not throw away fills the block brought from its document.
    if (calendar != nullptr)
        calendar->TakeBandFills(FALSE);

    // Items outside the title, header and day groups have no characters to style and stop here,
    // after the band fills have been handled.
    if (group < 1 || group > 3)
        return;
    // A block supplies its own bold and italic values; without one the settings stand in.
    const int* bold = calendar != nullptr ? calendar->Bold : p.Bold;
    const int* italic = calendar != nullptr ? calendar->Italic : p.Italic;

    CStringArray lines;
    SplitTextLines(item->Text, 0, lines);
    // One styler serves the whole item, so its remembered font answer carries over from character
    // to character.
    CharStyler styler(force);
    int colorFlag = 0;
    const COLORREF* color = nullptr;
    if (group == 2 || group == 3)
        color = ClassColor(itemClass, p, f, group == 3, colorFlag);

    // What each part of the text gets: the title's first and further lines, the headers, the day number
    // and the lunar text.
    const CharAttributes titleMain{&p.TitleFace, f.TitleFace, p.TitleSize, f.TitleSize,   bold[0],
                                   f.Bold[0],    italic[0],   f.Italic[0], &p.TitleColor, f.TitleColor};
    // Further title lines share bold and italic with the first line, but have their own face and
    // size, and their colour is left alone.
    const CharAttributes titleSub{&p.TitleSubFace, f.TitleSubFace, p.TitleSubSize, f.TitleSubSize, bold[0],
                                  f.Bold[0],       italic[0],      f.Italic[0],    nullptr,        0};
    const CharAttributes header{&p.WeekdayFace, f.WeekdayFace, p.WeekdaySize, f.WeekdaySize, bold[1],
                                f.Bold[1],      italic[1],     f.Italic[1],   color,         colorFlag};
    const CharAttributes date{&p.DateFace, f.DateFace, p.DateSize,  f.DateSize, bold[2],
                              f.Bold[2],   italic[2],  f.Italic[2], color,      colorFlag};
    const CharAttributes lunar{&p.LunarFace, f.LunarFace, p.LunarSize, f.LunarSize, bold[3],
                               f.Bold[3],    italic[3],   f.Italic[3], color,       colorFlag};

    // The styles run over the lines without their CR LF: a line's bytes start at the sum of the lengths
    // of the lines before it.
    int lineStart = 0;
    for (int l = 0; l < lines.GetSize(); ++l)
    {
        const int length = lines[l].GetLength();
        if (length == 0)
            continue;
        // Asking for the last character fills the line up to its end, which the direct indexing of
        // item->Styles below relies on.
        item->GetCharStyle(l, length - 1); // creates the line's missing styles
        for (int j = 0; j < length; ++j)
        {
            const CharAttributes* a = &header;
            if (group == 1)
                a = l == 0 ? &titleMain : &titleSub;
            else if (group == 3)
                a = (lines.GetSize() > 1 ? l == 0 : j < dateChars) ? &date : &lunar;
            styler.Apply(item->Styles[lineStart + j], *a);
        }
        lineStart += length;
    }
}

void CCalendarImage::ScaleItemFonts(CArtfont* item, float factor)
{
    if (item == nullptr)
        return;
    // Sizes are computed from the settings, not from the item's present heights, so repeated calls
    // do not shrink the text further.
    const CalendarSettings& p = theEnvParam.CalendarParams;
    CharStyler styler(TRUE);
    CStringArray lines;
    SplitTextLines(item->Text, 0, lines);
    for (int l = 0; l < lines.GetSize(); ++l)
    {
        const int base = l == 0 ? p.DateSize : p.LunarSize;
        // The product is taken in double so that 20 x 0.7f truncates to 13, as the float factor is not
        // exactly 0.7.
        const int size = static_cast<int>(static_cast<double>(base) * static_cast<double>(factor));
        for (int j = 0; j < lines[l].GetLength(); ++j)
            styler.SetSize(item->GetCharStyle(l, j), size);
    }
}

void CCalendarImage::WriteRuntimeState(CArchive& ar)
{
    // The archive must be storing. The base state comes first, then values that Serialize does not
    // write, such as FirstWeekday and the month lengths, then the fills and the items.
    CRendImage::WriteRuntimeState(ar);
    ar << AdjustElement << SelectedItem << FirstWeekday;
    for (const int days : DaysInMonth)
        ar << days;
    for (CFontstyle* fill : {&TitleFill, &WeekdayFill, &DateFill})
    {
        fill->Serialize(ar);
        fill->WriteRuntimeState(ar);
    }
    for (const auto& item : Items)
        if (item)
            item->WriteRuntimeState(ar);
}

void CCalendarImage::DropRenderings()
{
    CRendImage::DropRenderings();
    for (const auto& item : Items)
        if (item)
            item->DropRenderings();
}

std::unique_ptr<CRendImage> CCalendarImage::Clone()
{
    // Fields are copied one by one, so a new member of the block has to be added here as well or
    // the copy keeps its constructor value.
    auto copy = std::make_unique<CCalendarImage>();
    CopyAttributesTo(copy.get());
    // The copy must render for itself, whatever the attribute copy left in the cache.
    copy->CacheBitmap.reset();
    copy->Kind = KIND_CALENDAR;
    copy->AdjustElement = AdjustElement;

    copy->SelectedItem = SelectedItem;
    for (const auto& item : Items)
    {
        std::unique_ptr<CRendImage> cloned = item->Clone();
        auto* art = dynamic_cast<CArtfont*>(cloned.get());
        if (art == nullptr)
            continue;
        // Ownership leaves the base pointer only after the cast has succeeded; a clone of another
        // type is still deleted by cloned. The raw pointer is wrapped again when it is added to
        // the copy.
        cloned.release();
        // The parent has to be the copy, since a pointer to the source block would dangle once
        // that block is deleted.
        art->ParentCalendar = copy.get();
        copy->Items.Add(std::unique_ptr<CArtfont>(art));
    }
    copy->Month = Month;
    copy->Year = Year;
    copy->TitleHeight = TitleHeight;
    copy->WeekdayHeight = WeekdayHeight;
    copy->CellHeight = CellHeight;
    copy->CellWidth = CellWidth;
    copy->ShowLunar = ShowLunar;
    copy->WeekLayout = WeekLayout;
    copy->SixthWeekMode = SixthWeekMode;
    copy->MonthNameStyle = MonthNameStyle;
    copy->WeekdayNameStyle = WeekdayNameStyle;
    copy->GridStyle = GridStyle;
    copy->GridWidth = GridWidth;
    copy->GridColor = GridColor;
    copy->TitleFill.Copy(TitleFill);
    copy->WeekdayFill.Copy(WeekdayFill);
    copy->DateFill.Copy(DateFill);
    std::copy(std::begin(Bold), std::end(Bold), copy->Bold);
    std::copy(std::begin(Italic), std::end(Italic), copy->Italic);
    copy->LunarOwnLine = LunarOwnLine;
    copy->Horizontal = Horizontal;
    copy->TitlePrefix = TitlePrefix;
    copy->TitleSuffix = TitleSuffix;
    // FirstWeekday and the month lengths are derived values, but no BuildContent runs on the copy,
    // so they are copied too.
    std::copy(std::begin(DaysInMonth), std::end(DaysInMonth), copy->DaysInMonth);
    copy->FirstWeekday = FirstWeekday;
    return copy;
}

void CCalendarImage::CopyFormat()
{
    const DesignerView* view = theEnvParam.CurrentView;
    // Outside text editing on the canvas a remembered selection does not count, and the format of
    // the whole block is taken.
    if (view == nullptr || view->CanvasTextEditState() == 0)
        SelectedItem = -1;
    if (CArtfont* item = GetSelectedItem())
    {
        item->CopyFormat();
        return;
    }
    // A block that never had a format gets a style with no fill and no outline, so that Styles[0]
    // exists for the copy below.
    if (Styles.GetSize() == 0)
    {
        auto style = std::make_unique<CFontstyle>();
        style->FillType = -1;
        style->FillColor = 0xFFFFFF;
        style->LineStyle = 5;
        Styles.Add(std::move(style));
    }
    if (!theEnvParam.CurrentStyle)
        theEnvParam.CurrentStyle = std::make_unique<CFontstyle>();
    theEnvParam.CurrentStyle->Copy(*Styles[0]);
    // A whole month has at least the title, seven weekday headers and 28 days: 36 items, which a
    // February of 28 days starting in the first column has exactly. It is written back like any other.
    if (Items.GetSize() >= MinMonthItems)
        WriteBackSettings();
}

void CCalendarImage::WriteBackSettings()
{
    // Mirrors the copying at the start of BuildContent. It reads items 0 to 7 by fixed index, so
    // the caller must have checked the item count first.
    CalendarSettings& p = theEnvParam.CalendarParams;
    p.Month = Month;
    p.Year = Year;
    p.TitleHeight = TitleHeight;
    p.WeekdayHeight = WeekdayHeight;
    p.DateHeight = CellHeight;
    p.DateWidth = CellWidth;
    p.ShowLunar = ShowLunar;
    p.WeekLayout = WeekLayout;
    p.SixthWeekMode = SixthWeekMode;
    p.MonthNameStyle = MonthNameStyle;
    p.WeekdayNameStyle = WeekdayNameStyle;
    p.GridStyle = GridStyle;
    p.GridWidth = GridWidth;
    p.GridColor = GridColor;
    std::copy(std::begin(Bold), std::end(Bold), p.Bold);
    std::copy(std::begin(Italic), std::end(Italic), p.Italic);
    p.LunarOwnLine = LunarOwnLine;
    p.Horizontal = Horizontal;
    p.MonthPrefix = TitlePrefix;
    p.MonthSuffix = TitleSuffix;
    const std::pair<std::unique_ptr<CFontstyle>*, const CFontstyle*> fills[] = {
        {&p.TitleFill, &TitleFill}, {&p.WeekdayFill, &WeekdayFill}, {&p.DateFill, &DateFill}};
    // The settings own their fills, so each is created when absent and then copied by value; the
    // block's fills are not shared.
    for (const auto& [target, source] : fills)
    {
        if (!*target)
            *target = std::make_unique<CFontstyle>();
        (*target)->Copy(*source);
    }

    CArtfont* title = Items[0];
    if (title->LineAligns.GetSize() > 0)
        p.TitleAlign = static_cast<int>(title->LineAligns[0]);
    const CFontstyle* titleStyle = title->GetCharStyle(0, 0);
    p.TitleColor = titleStyle->FillColor;
    p.TitleFace = FaceOf(titleStyle);
    p.TitleSize = titleStyle->LogFont.lfHeight;
    CStringArray titleLines;
    SplitTextLines(title->Text, 0, titleLines);
    // A title of one line leaves the settings' face and size for further lines untouched.
    if (titleLines.GetSize() > 1)
    {
        const CFontstyle* sub = title->GetCharStyle(1, 0);
        p.TitleSubFace = FaceOf(sub);
        p.TitleSubSize = sub->LogFont.lfHeight;
    }
    // Items 1 to 7 are the first header week, Sunday to Saturday: 7 gives the Saturday colour, 2,
    // a Monday, the plain weekday colour, and 1 the header face and size. The Sunday colour is
    // taken from the day cells below.
    p.SaturdayColor = Items[7]->GetCharStyle(0, 0)->FillColor;
    p.WeekdayColor = Items[2]->GetCharStyle(0, 0)->FillColor;
    const CFontstyle* weekday = Items[1]->GetCharStyle(0, 0);
    p.WeekdayFace = FaceOf(weekday);
    p.WeekdaySize = weekday->LogFont.lfHeight;

    // Each flag marks a value as found, so the first suitable cell decides and later ones cannot
    // overwrite it. A value no cell supplies, such as a festival colour in a month without
    // festivals, stays as it was in the settings.
    bool sunday = false, holiday = false, plain = false, withText = false, lunar = false, aligns = false;
    // Starts behind the first header week. In layouts with more weeks per row the remaining
    // headers are passed over by the group test, as are blank cells.
    for (int i = 8; i < Items.GetSize(); ++i)
    {
        CArtfont* cell = Items[i];
        if (cell->ItemKind / 10 != 3)
            continue;
        const auto colorOf = [cell] { return cell->GetCharStyle(0, 0)->FillColor; };
        if (!sunday && cell->ItemKind == ITEM_DAY + 1)
        {
            p.SundayColor = colorOf();
            sunday = true;
        }
        if (!holiday && cell->ItemKind == ITEM_DAY + 3)
        {
            p.HolidayColor = colorOf();
            holiday = true;
        }
        if (!plain && cell->ItemKind == ITEM_DAY)
        {
            p.DateColor = colorOf();
            plain = true;
        }
        if (!withText && !cell->Text.IsEmpty())
        {
            const CFontstyle* date = cell->GetCharStyle(0, 0);
            p.DateFace = FaceOf(date);
            p.DateSize = date->LogFont.lfHeight;
            withText = true;
        }
        if (!lunar)
        {
            CStringArray lines;
            SplitTextLines(cell->Text, 0, lines);
            // Only a text with a second line yields the lunar face and size; lunar text on the
            // number's own line is not read back.
            if (lines.GetSize() > 1)
            {
                const CFontstyle* style = cell->GetCharStyle(1, 0);
                p.LunarFace = FaceOf(style);
                p.LunarSize = style->LogFont.lfHeight;
                lunar = true;
            }
        }
        if (!aligns && cell->LineAligns.GetSize() >= 2)
        {
            p.DateAlign = static_cast<int>(cell->LineAligns[0] % 3);
            p.LunarAlign = static_cast<int>(cell->LineAligns[1] % 3);
            p.CellVAlign = static_cast<int>(cell->LineAligns[0] / 3);
            aligns = true;
        }
    }
}

void CCalendarImage::ApplyFormat(BOOL rebuildOutline)
{
    if (CArtfont* item = GetSelectedItem())
    {
        item->ApplyFormat(rebuildOutline);
        item->Dirty = TRUE;
        return;
    }
    if (Styles.GetSize() == 0)
        Styles.Add(std::make_unique<CFontstyle>());
    CFontstyle* style = Styles[0];
    const CFontstyle* current = theEnvParam.CurrentStyle.get();
    CEnvParam& e = theEnvParam;
    if (current != nullptr)
    {
        // The block's format has no shadow fade and no equal height.
        StyleChanges changes = RaisedStyleChanges(e);
        // The local copy of the raised changes is edited, so the flags in the settings object are
        // not touched until the reset below.
        changes.ShadowFade = false;
        changes.SameHeight = false;
        ApplyStyleChanges(changes, *current, *style, *style);
    }
    // The reset happens even when there is no current style, so pending changes do not carry over
    // to the next call.
    e.SetStyleChangeFlags(0);
    Dirty = TRUE;
}

void CCalendarImage::Serialize(CArchive& ar)
{
    CRendImage::Serialize(ar);
    if (ar.IsStoring())
    {
        // The order and types written here are the record's layout, and the loading branch must
        // read them in the same sequence. Items come before the plain fields.
        Items.Serialize(ar);
        ar << Month << Year << TitleHeight << WeekdayHeight << CellHeight << CellWidth << SixthWeekMode
           << WeekLayout << GridStyle << ShowLunar << GridWidth << GridColor << MonthNameStyle
           << WeekdayNameStyle;
        ar << LunarOwnLine << Horizontal << TitlePrefix << TitleSuffix;
        for (int k = 0; k < 4; ++k)
            ar << Bold[k] << Italic[k];
    }
    else
    {
        const int version = ObjectVersion;
        Items.Serialize(ar);
        for (const auto& item : Items)
        {
            // The block never stores a missing item; an array with one is damaged.
            if (item == nullptr)
                ThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
            // The parent link is set again for every loaded item, pointing to this block.
            item->ParentCalendar = this;
        }
        ar >> Month >> Year >> TitleHeight >> WeekdayHeight >> CellHeight >> CellWidth >> SixthWeekMode >>
            WeekLayout >> GridStyle >> ShowLunar >> GridWidth >> GridColor >> MonthNameStyle >>
            WeekdayNameStyle;
        // The version decides which fields the record holds: 19 has the line, direction and title
        // texts as well as bold and italic, 18 has only bold and italic. Reading a field the
        // record lacks would shift everything after it, including the fills.
        if (version == 19)
            ar >> LunarOwnLine >> Horizontal >> TitlePrefix >> TitleSuffix;
        if (version == 18 || version == 19)
            for (int k = 0; k < 4; ++k)
                ar >> Bold[k] >> Italic[k];
        // The month lengths are not stored, so February is worked out again from the loaded year.
        UpdateFebruary();
    }
    // The fills close the record in both directions and for every version, which is why they stand
    // outside the branches.
    TitleFill.Serialize(ar);
    WeekdayFill.Serialize(ar);
    DateFill.Serialize(ar);
}
