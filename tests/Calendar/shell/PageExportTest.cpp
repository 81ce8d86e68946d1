// The page export: the format each extension gets (by the file's leading bytes), the size limit checked
// before rendering, and failures that report and leave no file.

#include "Calendar/shell/PageExport.h"
#include "tests/Calendar/shell/DocumentTestSupport.h"

namespace
{

// Gives each test a document whose page comes to 100 by 100 pixels, and a renderer that notes
// every size it is asked for. The tests judge an export by its return value, the message boxes,
// the files in the folder and, for refusals, the sizes in Rendered.
class PageExportTest : public DocumentFixture
{
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        // Album() reaches through Doc, so the document has to exist before the page is set.
        Doc = NewDocument();
        Album().LayoutMode = 6;
        // The resolutions differ so that swapping them would show: 20 * 127 / 25.4 = 100 across
        // and 10 * 254 / 25.4 = 100 down.
        Album().PageWidth = 20.0f;
        Album().PageHeight = 10.0f;
        Album().DpiX = 127.0f;
        Album().DpiY = 254.0f;
    }
    CAlbumData& Album() { return *Doc->Album; }
    PageRenderer Renderer()
    {
        // The lambda captures the fixture, so the renderer must not be used after the test has
        // ended.
        return [this](int width, int height)
        {
            Rendered.emplace_back(width, height);
            QImage image(width, height, QImage::Format_ARGB32);
            image.fill(Qt::darkCyan);
            return std::make_unique<Gdiplus::Bitmap>(image);
        };
    }
    std::unique_ptr<DesignerDocument> Doc;
    std::vector<std::pair<int, int>> Rendered;
};

// The extension is matched without regard to case, and a name with an unlisted extension or none
// is written as PNG with .png appended: h.gif becomes h.gif.png.
TEST_F(PageExportTest, EachExtensionGetsItsFormat)
{
    const Bytes png{0x89, 'P', 'N', 'G'}, jpeg{0xFF, 0xD8, 0xFF}, bmp{'B', 'M'}, tiff{'I', 'I', '*', 0};
    const struct
    {
        const char* name;
        const char* written;
        Bytes lead;
    } cases[] = {
        {"a.png", "a.png", png},     {"b.jpg", "b.jpg", jpeg},    {"c.JPEG", "c.JPEG", jpeg},
        {"d.bmp", "d.bmp", bmp},     {"e.tif", "e.tif", tiff},    {"f.tiff", "f.tiff", tiff},
        {"g.pcx", "g.pcx.png", png}, {"h.gif", "h.gif.png", png}, {"无扩展名", "无扩展名.png", png},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExportPage(Album(), FromQString(PathOf(c.name)), Renderer()), TRUE);
        const Bytes bytes = ReadBytes(PathOf(c.written));
        // Guards the next line, which would read past the end of a file shorter than its expected
        // lead.
        ASSERT_GE(bytes.size(), c.lead.size());
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(c.lead.size())), c.lead);
        QImage image;
        ASSERT_TRUE(image.loadFromData(bytes.data(), static_cast<int>(bytes.size())));
        EXPECT_EQ(image.size(), QSize(100, 100)) << "size x resolution / 25.4";
    }
    EXPECT_TRUE(Boxes.Texts().empty());
}

// At 254 dpi a millimetre is 10 pixels, so 3277 gives 32770: one long side is enough for a
// refusal. The third page has shorter sides but 400 million pixels. In the last, the size is
// beyond the range of int, and the message shows 1000000000 for each side.
TEST_F(PageExportTest, OversizedPagesAreRefusedBeforeRendering)
{
    const struct
    {
        float width, height, dpi;
        const char* message;
    } cases[] = {
        {3277.0f, 12.0f, 254.0f, "页面尺寸过大，无法生成图片（32770×120像素）。"},
        {12.0f, 3277.0f, 254.0f, "页面尺寸过大，无法生成图片（120×32770像素）。"},
        {2000.0f, 2000.0f, 254.0f, "页面尺寸过大，无法生成图片（20000×20000像素）。"},
        {1e30f, 1e30f, 1e30f, "页面尺寸过大，无法生成图片（1000000000×1000000000像素）。"},
    };
    for (const auto& c : cases)
    {
        Album().PageWidth = c.width;
        Album().PageHeight = c.height;
        Album().DpiX = Album().DpiY = c.dpi;
        // Emptied for each case, so the comparison also proves that exactly one message was shown.
        Boxes.Clear();
        EXPECT_EQ(ExportPage(Album(), FromQString(PathOf("big.png")), Renderer()), FALSE);
        EXPECT_EQ(Boxes.Texts(), std::vector<CString>{c.message});
    }
    EXPECT_TRUE(Rendered.empty());
}

TEST_F(PageExportTest, FailuresReportAndLeaveNoFile)
{
    const CString path = FromQString(PathOf("page.png"));
    // A renderer that returns no bitmap counts as a failed save, and the message names the path.
    EXPECT_EQ(ExportPage(Album(), path, [](int, int) { return std::unique_ptr<Gdiplus::Bitmap>(); }), FALSE);
    EXPECT_EQ(Boxes.Texts(), std::vector<CString>{"保存图片失败：" + path});
    Boxes.Clear();
    // Here rendering succeeds and the writing fails, as the test never creates that folder.
    const CString nowhere = FromQString(PathOf("nowhere/page.png"));
    EXPECT_EQ(ExportPage(Album(), nowhere, Renderer()), FALSE);
    EXPECT_EQ(Boxes.Texts(), std::vector<CString>{"保存图片失败：" + nowhere});
    // Hidden files are listed too, so a leftover temporary file would also fail the test.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

} // namespace
