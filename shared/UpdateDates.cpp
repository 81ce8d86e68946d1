/*
 * Scans three digit groups, checks their lengths and ranges, then prints them zero-padded; text
 * that fails a check gives an empty string.
 */
#include "UpdateDates.h"

#include <string>

CString NormaliseDate(const CString& date)
{
    const std::string& text = date.Bytes();
    int numbers[3] = {};
    size_t digits[3] = {};
    size_t position = 0;
    while (position < text.size() && (text[position] == ' ' || text[position] == '\t'))
        ++position;
    for (int i = 0; i < 3; ++i)
    {
        if (i > 0)
        {
            // Any separator but a digit: "/", "-", ".", or the two bytes of 年 and 月.
            const size_t separatorStart = position;
            while (position < text.size() && (text[position] < '0' || text[position] > '9'))
                ++position;
            // Adjacent groups need one or two separator bytes: "2011--1-5" passes, "2011---1-5"
            // does not.
            if (position == separatorStart || position - separatorStart > 2)
                return CString();
        }
        // The cap of five digits keeps the number from overflowing, yet a fifth is still counted,
        // so "20111/1/5" fails the length check below.
        while (position < text.size() && text[position] >= '0' && text[position] <= '9' && digits[i] < 5)
        {
            numbers[i] = numbers[i] * 10 + (text[position] - '0');
            ++digits[i];
            ++position;
        }
    }
    if (digits[0] != 4 || digits[1] < 1 || digits[1] > 2 || digits[2] < 1 || digits[2] > 2)
        return CString();
    if (numbers[1] < 1 || numbers[1] > 12 || numbers[2] < 1 || numbers[2] > 31)
        return CString();
    // The day must not run on into more digits ("2011/1/123").
    if (position < text.size() && text[position] >= '0' && text[position] <= '9')
        return CString();
    CString normalised;
    // Fixed widths make text order match date order: "2011/02/01" sorts before "2011/10/01".
    normalised.Format("%04d/%02d/%02d", numbers[0], numbers[1], numbers[2]);
    return normalised;
}
