// The shadow unit: the layout height of "A" in new word art, with a fallback that is never 0.

#include "ArtfontTestSupport.h"

#include "Calendar/pageobjects/ShadowUnit.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DesignerView.h"

namespace
{

// The expected height comes from the font facts of the same face at height 20, so the test first
// asserts that no other test left a different default face in the shared global.
TEST(ShadowUnitTest, HeightOfAInTheDefaultStyle)
{
    ASSERT_EQ(theEnvParam.DefaultFaceName, "宋体");
    const FontFacts song = Facts(MakeFont("宋体", 20), "A");
    EXPECT_FLOAT_EQ(GetShadowUnit(), LayoutHeightOf(song));
}

TEST(ShadowUnitTest, FallsBackWhenNoFontCanMeasure)
{
    const CString saved = theEnvParam.DefaultFaceName;
    theEnvParam.DefaultFaceName = "NoSuchFace Velmo";
    // The result is kept and the face restored before the check, so a failure cannot leak the
    // made-up face into later tests.
    const float unit = GetShadowUnit();
    theEnvParam.DefaultFaceName = saved;
    EXPECT_FLOAT_EQ(unit, 16.0f);
}

TEST(ShadowUnitTest, MeasuresOnTheMainViewWhenThereIsOne)
{
    ASSERT_EQ(theEnvParam.CurrentView, nullptr);
    DesignerView view;
    theEnvParam.CurrentView = &view;
    // The view is a local whose address sits in the global, so everything is captured before the
    // pointer is cleared.
    const float unit = GetShadowUnit();
    const bool onView = &GetViewMeasuringContext() == &view.Measuring;
    const bool fontLeftOnView = view.Measuring.HasFont();
    theEnvParam.CurrentView = nullptr;
    EXPECT_TRUE(onView);
    EXPECT_TRUE(fontLeftOnView);
    EXPECT_FLOAT_EQ(unit, LayoutHeightOf(Facts(MakeFont("宋体", 20), "A")));
}

} // namespace
