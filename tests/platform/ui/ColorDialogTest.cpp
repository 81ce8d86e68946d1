#include "platform/ui/ColorDialog.h"

#include <gtest/gtest.h>

namespace
{
TEST(ColorDialogTest, DialogsGoThroughTheInstalledHandlerAndAreCancelledWithoutOne)
{
    COLORREF chosen = RGB(1, 1, 1);
    EXPECT_FALSE(RunColorDialog(RGB(0, 0, 0), chosen));
    EXPECT_EQ(chosen, RGB(1, 1, 1));
    {
        RecordingColorDialog dialog;
        EXPECT_EQ(GetColorDialogHandler(), &dialog);
        dialog.Confirm(RGB(10, 20, 30));
        EXPECT_TRUE(RunColorDialog(RGB(0, 0, 0), chosen));
        EXPECT_EQ(chosen, RGB(10, 20, 30));
        // The script is used up: the next dialog is cancelled and leaves the colour alone.
        EXPECT_FALSE(RunColorDialog(RGB(5, 5, 5), chosen));
        EXPECT_EQ(chosen, RGB(10, 20, 30));
        EXPECT_EQ(dialog.Shown, (std::vector<COLORREF>{RGB(0, 0, 0), RGB(5, 5, 5)}));
    }
    EXPECT_EQ(GetColorDialogHandler(), nullptr);
}
} // namespace
