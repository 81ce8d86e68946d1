/*
 * Checks that RunFileDialog hands its request to the installed handler and counts as cancelled
 * without one, and that filters separated by '|' turn into Qt's form. The request carries data
 * both ways: the handler reads it and writes the chosen name back into it.
 */
#include "platform/ui/FileDialog.h"

#include <QString>
#include <gtest/gtest.h>

namespace
{
class ScriptedDialog : public FileDialogHandler
{
public:
    BOOL Run(FileDialogRequest& request) override
    {
        // Copied before FileName is overwritten, so Seen keeps the request as the caller made it.
        Seen = request;
        request.FileName = Answer;
        return !Answer.IsEmpty();
    }
    FileDialogRequest Seen;
    CString Answer;
};

TEST(FileDialogTest, DialogsGoThroughTheInstalledHandlerAndAreCancelledWithoutOne)
{
    FileDialogRequest request;
    request.Open = FALSE;
    request.Title = "保存";
    request.FileName = "page.png";
    EXPECT_FALSE(RunFileDialog(request));
    EXPECT_EQ(request.FileName, "page.png");

    ScriptedDialog dialog;
    dialog.Answer = "/tmp/页.png";
    FileDialogHandler* previous = SetFileDialogHandler(&dialog);
    EXPECT_TRUE(RunFileDialog(request));
    EXPECT_EQ(dialog.Seen.Title, "保存");
    EXPECT_FALSE(dialog.Seen.Open);
    EXPECT_EQ(request.FileName, "/tmp/页.png");
    EXPECT_EQ(SetFileDialogHandler(previous), &dialog);
}

TEST(FileDialogTest, FiltersBecomeQtsForm)
{
    struct Case
    {
        const char* filter;
        const char16_t* expected;
    };
    // A pattern already in the caption is not repeated, "Pictures" gains its "(*.jpg *.png)" with
    // spaces for semicolons, and *.* becomes *.
    const Case cases[] = {
        {"PNG 图片 (*.png)|*.png|所有文件 (*.*)|*.*||", u"PNG 图片 (*.png);;所有文件 (*)"},
        {"Pictures|*.jpg;*.png||", u"Pictures (*.jpg *.png)"},
        {"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileDialogFilterToQt(c.filter), QString::fromUtf16(c.expected)) << c.filter;
}
} // namespace
