#include "Calendar/calendar/CCalendarImage.h"

#include "platform/graphics/Bitmap.h"

SizeF CCalendarImage::GetNaturalSize()
{
    const int count = Items.GetSize();
    float height = 0.0f;
    if (WeekdayNameStyle != 4)
        height += WeekdayHeight;
    if (MonthNameStyle != 5)
        height += TitleHeight;

    float width = 0.0f;
    int dayRows = 0;
    switch (WeekLayout)
    {
    case 1:
        width = 7.0f * CellWidth;
        dayRows = count < 37 ? 4 : (count >= 44 && SixthWeekMode == 2) ? 6 : 5;
        break;
    case 2:
        width = 14.0f * CellWidth;
        dayRows = count >= 44 ? 3 : 2;
        break;
    case 3:
        width = 21.0f * CellWidth;
        dayRows = 2;
        break;
    case 4:
        width = static_cast<float>(DaysOfMonth()) * CellWidth;
        dayRows = 1;
        break;
    default:
        break;
    }
    height += static_cast<float>(dayRows) * CellHeight;
    if (Horizontal == 0)
        return SizeF(height, width);
    return SizeF(width, height);
}

// Rendering of the block belongs with its cell layout; until then the block draws nothing.
Gdiplus::Bitmap* CCalendarImage::GetBitmap(int left, int top, int right, int bottom, float scale,
                                           Gdiplus::Bitmap* picture, int option)
{
    return nullptr;
}
