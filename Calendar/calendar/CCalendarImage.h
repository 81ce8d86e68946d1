#pragma once
// CCalendarImage: the calendar block, a page object that shows one month. Its title, its weekday
// headers and its day cells are word-art items it owns; it builds them from the calendar parameters of
// the settings object (all of them, or only the groups whose change flags are raised), dates the day
// cells with the Chinese lunar calendar, styles every item from the parameters, and stores the month,
// the layout choices and the three band fills behind the base record.
//
// Item order: index 0 the title, then the 7W weekday headers (W weeks per row), then one cell per
// position of the month grid, the leading blank cells first. Each item's ItemKind says what it is
// (CalendarItemKind, plus the column class: 1 Sunday, 2 Saturday, and for days 3 a festival).
//
// Geometry: item frames are in block units relative to the block's frame origin, unmirrored (a negative
// frame width or height only mirrors where the block meets the page). A vertical block lays its rows out
// as columns: the title becomes a strip on the left, turned by 90 degrees.

#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/CRendImage.h"
#include "Calendar/pageobjects/CaretInfo.h"
#include "Calendar/settings/CFontstyle.h"
#include "platform/core/CArray.h"
#include "platform/core/CString.h"
#include "platform/core/Geometry.h"

class MeasuringContext;

class CCalendarImage : public CRendImage
{
    DECLARE_RUNTIME_CLASS(CCalendarImage)
public:
    // Years and months whose names, lengths and lunar dates the block can show.
    static constexpr int FirstYear = 1899;
    static constexpr int LastYear = 2100;
    // Two days that share a cell (a sixth week folded into the fifth row) get characters of this factor
    // of the parameter sizes.
    static constexpr float SharedCellFontScale = 0.7f;
    // The fewest items a whole month's block has (title, seven weekday headers, 28 days); CopyFormat
    // writes a block of at least this many back into the calendar settings.
    static constexpr int MinMonthItems = 36;

    // An empty block; it is usable after a full BuildContent, a load or a clone.
    CCalendarImage();
    ~CCalendarImage() override;

    // The base record, then the calendar tail; an older record leaves the fields it lacks at their
    // constructor values. Archive errors pass on to the caller.
    void Serialize(CArchive& ar) override;
    // The block rendered into its cached bitmap (owned by the block).
    Gdiplus::Bitmap* GetBitmap(int left, int top, int right, int bottom, float scale,
                               Gdiplus::Bitmap* picture, int option) override;
    // A deep copy: every item cloned and re-parented to the copy; the cached bitmap is not copied.
    std::unique_ptr<CRendImage> Clone() override;
    void WriteRuntimeState(CArchive& ar) override;
    void DropRenderings() override;
    // The block's fill and its band fills over the rectangles the render fills, then what the items
    // draw, as the render lays them out for the present frame.
    void CollectPictures(float scale, std::vector<PictureNeed>& needs) const override;
    // The selected item's format, or the block's own format, into the current style; a whole block also
    // writes its values back into the calendar parameters, so that the next block starts from them.
    void CopyFormat() override;
    // The flagged fields of the current style into the selected item, or into the block's own format.
    void ApplyFormat(BOOL rebuildOutline) override;

    // Builds the items from the calendar parameters: every group with full, else only the flagged ones
    // (a new week layout also renews the day texts, since the days move to other items). A month or year
    // outside the tables is first clamped to the nearest one they hold. Clears all calendar change flags.
    void BuildContent(BOOL full);
    // Styles one item from the calendar parameters by its ItemKind: alignments and characters, each
    // written when force is set or its change flag is raised; the block's band fills only by their flags.
    // dateChars is how many leading bytes of a one-line day text are the day number.
    static void ApplyItemStyle(CCalendarImage* calendar, CArtfont* item, BOOL force, int dateChars);
    // The item at SelectedItem, or null when SelectedItem is not an item index.
    CArtfont* GetSelectedItem();

    // The size the block needs with its current cell sizes (width, height in block units).
    SizeF GetNaturalSize() const;
    // Rescales the cell sizes to the frame and places every item.
    void LayoutCells();
    // Every character size of a day item from the calendar parameters (the date size on line 0, the lunar
    // size below it) times factor, truncated.
    static void ScaleItemFonts(CArtfont* item, float factor);
    // Index of the item under a block-local point, -1 when none.
    int HitTestItem(float x, float y);
    // Caret hit test inside the selected item; with reselect, a request by point first selects the item
    // under the point. The caller's record changes only when the item finds the caret.
    void HitTestCaret(CaretInfo* caret, MeasuringContext* dc, BOOL reselect);

    int SelectedItem = -1;
    COwnedObArray<CArtfont> Items;
    int Month = 0;
    int Year = 0;
    float TitleHeight = 0.0f;
    float WeekdayHeight = 0.0f;
    float CellHeight = 0.0f;
    float CellWidth = 0.0f;
    int ShowLunar = 0;
    int WeekLayout = 0;
    int SixthWeekMode = 0;
    int MonthNameStyle = 0;
    int WeekdayNameStyle = 0;
    int GridStyle = 0;
    int GridWidth = 0;
    COLORREF GridColor = 0;
    CFontstyle TitleFill;
    CFontstyle WeekdayFill;
    CFontstyle DateFill;
    // Title, weekday headers, day numbers, lunar texts.
    int Bold[4] = {};
    int Italic[4] = {};
    int LunarOwnLine = 1;
    int Horizontal = 1;
    // Put before and after the month name in the title; "#" shows as a blank.
    CString TitlePrefix;
    CString TitleSuffix;
    int DaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Weekday of the 1st of the month, 0 Sunday to 6 Saturday; computed by BuildContent, not stored.
    int FirstWeekday = 0;

protected:
    // The selected item's own caret search on a record in block-local units (word art's; a subclass may
    // stand in for it to check the block's mapping apart from text layout).
    virtual void SearchItemCaret(CArtfont* item, CaretInfo* caret, MeasuringContext* dc);

private:
    // How the item array maps onto rows: weeks per row and the number of rows placed in the grid (the
    // header row included); cells behind those rows are the overflow of a sixth week.
    struct GridRows
    {
        int Weeks = 1;
        int Rows = 0;
        int RowLength() const { return 7 * Weeks; }
    };
    GridRows GetGridRows() const;
    // Whether item index shares its cell with another day (the sixth week folded into the fifth row) in
    // an array of count items.
    bool SharesSixthWeekCell(int index, int count) const;
    // The block drawn at scale s into a bitmap (the old one when it has the size, else a new one); null
    // when none can be made.
    std::unique_ptr<Gdiplus::Bitmap> RenderBlock(std::unique_ptr<Gdiplus::Bitmap> old, int left, int top,
                                                 int right, int bottom, float s, Gdiplus::Bitmap* picture,
                                                 int option);
    // Days of the block's month; a month outside 1-12 counts as the nearest valid one.
    int DaysOfMonth() const;
    // Weeks per row of the grid for the given first weekday.
    int WeeksPerRow(int firstWeekday) const;
    // The item at index, created (one centred line, not fitted to its frame) when the array ends before.
    CArtfont* ItemAt(int index, bool& created);
    // The band fills from the calendar parameters: all of them, or those whose change flags are raised.
    void TakeBandFills(BOOL all);
    // February's length by the Gregorian leap-year rule for Year.
    void UpdateFebruary();
    // The block's values back into the calendar parameters.
    void WriteBackSettings();
};
