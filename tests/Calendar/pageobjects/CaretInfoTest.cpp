/*
 * Checks the memory layout of CaretInfo and the copying and initial state of such a record. The
 * tests look at offsets and raw bytes, not just at single fields, so a field that is moved,
 * widened or left out of the copy makes them fail. Each test stands alone and shares no state with
 * the others.
 */
#include "Calendar/pageobjects/CaretInfo.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace
{

TEST(CaretInfoTest, FourteenWordsInRecordOrder)
{
    const size_t offsets[] = {
        offsetof(CaretInfo, Column), offsetof(CaretInfo, Line),    offsetof(CaretInfo, Spare),
        offsetof(CaretInfo, HitX),   offsetof(CaretInfo, HitY),    offsetof(CaretInfo, TopX),
        offsetof(CaretInfo, TopY),   offsetof(CaretInfo, BottomX), offsetof(CaretInfo, BottomY),
        offsetof(CaretInfo, CellX),  offsetof(CaretInfo, CellY),   offsetof(CaretInfo, CellAdvance),
        offsetof(CaretInfo, Mode),   offsetof(CaretInfo, Found),
    };
    // Fourteen words of 4 bytes make 56, which leaves no room for padding. The next test relies on
    // this when it fills a record from an array of 14 words.
    ASSERT_EQ(sizeof(CaretInfo), 56u);
    for (size_t i = 0; i < std::size(offsets); ++i)
        EXPECT_EQ(offsets[i], i * 4) << "word " << i;
}

TEST(CaretInfoTest, CopyCarriesEveryWordSpareIncluded)
{
    CaretInfo source;
    // Every word gets a distinct bit pattern, so a word left out or two words swapped show.
    std::uint32_t words[14];
    for (std::uint32_t i = 0; i < 14; ++i)
        words[i] = 0x01020304u * (i + 1);
    std::memcpy(&source, words, sizeof words);
    CaretInfo destination;
    EXPECT_EQ(CopyCaretInfo(&destination, &source), &destination);
    EXPECT_EQ(std::memcmp(&destination, &source, sizeof source), 0);
    EXPECT_EQ(destination.Spare, source.Spare);
}

TEST(CaretInfoTest, NewRecordIsAllZero)
{
    const CaretInfo caret;
    const unsigned char zero[sizeof(CaretInfo)] = {};
    EXPECT_EQ(std::memcmp(&caret, zero, sizeof caret), 0);
}

} // namespace
