// Through the running designer: a page holding an object that cannot be drawn at an output's scale (a
// calendar block past the render limit, a photo too large to decode) is never output with the object
// left out. Printing stops, the export writes no file, and a save writes the document with a blank
// thumbnail, each with its message, in the order a user clicks.

#include "Calendar/pageobjects/PageObjectKinds.h"
#include "Calendar/shell/CGlimmarkDoc.h"
#include "Calendar/shell/CommandIds.h"
#include "platform/graphics/Bitmap.h"
#include "tests/Calendar/calendar/CalendarBlockTestSupport.h"
#include "tests/Calendar/shell/AppTestSupport.h"
#include "tests/Calendar/shell/ScriptedFileDialogs.h"
#include "tests/platform/graphics/OversizedPicture.h"

#include <QFile>

#include <functional>
#include <vector>

namespace
{

class OutputFailureTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartDesigner());
        CAlbumData* album = m_app->Document()->Album.get();
        album->PageWidth = 100.0f;
        album->PageHeight = 50.0f;
        album->LayoutMode = 6;
        album->DpiX = album->DpiY = 254.0f; // 10 pixels per millimetre: the export is 1000 x 500
        m_view->RelayoutCanvas();
    }

    void Add(std::unique_ptr<CRendImage> object)
    {
        m_canvas->ZOrder.Add(static_cast<UINT>(m_canvas->Elements.Add(std::move(object))));
        m_canvas->RedrawPage(TRUE, TRUE, TRUE);
    }
    float PageWidth() const { return static_cast<float>(m_canvas->PageParams.PageRect.Width()); }

    std::unique_ptr<CRendImage> OversizedPhoto(RectF frame)
    {
        const QString path = m_dir.filePath(QStringLiteral("huge.png"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(BlackPng(OversizedPictureSide, OversizedPictureSide));
        file.close();
        auto photo = std::make_unique<CRendImage>();
        photo->Kind = KIND_PICTURE;
        photo->PictureName = FromQString(path);
        photo->PicStore = STORE_FILE;
        photo->Frame = frame;
        photo->SourceWidth = photo->BitmapWidth = float(OversizedPictureSide);
        photo->SourceHeight = photo->BitmapHeight = float(OversizedPictureSide);
        photo->CropRect = RectF(0.0f, 0.0f, photo->SourceWidth, photo->SourceHeight);
        photo->CropBase = photo->CropRect;
        photo->Styles.Add(std::make_unique<CFontstyle>());
        photo->Dirty = TRUE;
        return photo;
    }
};

class OutputFailureCases;

struct OutputCase
{
    const char* Name;
    std::function<std::unique_ptr<CRendImage>(OutputFailureCases&)> Object;
    // The outputs are made.
    bool Output;
};

class OutputFailureCases : public OutputFailureTest, public ::testing::WithParamInterface<OutputCase>
{
public:
    using OutputFailureTest::OversizedPhoto;
    using OutputFailureTest::PageWidth;
};

TEST_P(OutputFailureCases, PrintSaveAndExportGiveTheWholePageOrTheirMessages)
{
    const OutputCase& c = GetParam();
    Add(c.Object(*this));
    ASSERT_TRUE(m_boxes.Texts().empty());

    // File > Print: 150 x 100 mm at 5 pixels per millimetre.
    QImage printer(750, 500, QImage::Format_ARGB32);
    printer.setDotsPerMeterX(5000);
    printer.setDotsPerMeterY(5000);
    EXPECT_EQ(m_view->OnPrint(printer), c.Output ? TRUE : FALSE);
    EXPECT_EQ(m_boxes.Texts(),
              c.Output ? std::vector<CString>{} : std::vector<CString>{"无法生成页面图片，打印已取消。"});

    // File > Save As: the document is written; its thumbnail is blank when the page could not be made.
    m_boxes.Clear();
    const QString saved = m_dir.filePath(QStringLiteral("album.cal"));
    {
        ScriptedFileDialogs dialogs;
        dialogs.Answers.push_back(FromQString(saved));
        m_frame->Router().Execute(CommandEvent{IDD_FILE_SAVE_AS, CommandCode::Command, CommandSource::Click});
    }
    EXPECT_TRUE(QFile::exists(saved));
    EXPECT_EQ(m_app->Document()->GetPathName(), FromQString(saved));
    EXPECT_EQ(m_boxes.Texts(), c.Output
                                   ? std::vector<CString>{}
                                   : std::vector<CString>{"无法生成页面缩略图，文件中的缩略图将为空白。"});

    // File > Save as picture: no file with a hole in it.
    m_boxes.Clear();
    const QString exported = m_dir.filePath(QStringLiteral("page.png"));
    {
        ScriptedFileDialogs dialogs;
        dialogs.Answers.push_back(FromQString(exported));
        m_frame->Router().Execute(CommandEvent{IDD_SAVEAS_PNG, CommandCode::Command, CommandSource::Click});
    }
    EXPECT_EQ(QFile::exists(exported), c.Output);
    if (c.Output)
    {
        EXPECT_EQ(QImage(exported).size(), QSize(1000, 500));
    }
    EXPECT_EQ(m_boxes.Texts(), c.Output ? std::vector<CString>{}
                                        : std::vector<CString>{"保存图片失败：" + FromQString(exported)});
}

using T = OutputFailureCases;

const OutputCase Cases[] = {
    {"CalendarBlockWithinTheRenderLimit",
     [](T& t) { return January2012Block(RectF(10.0f, 10.0f, t.PageWidth() * 0.5f, t.PageWidth() * 0.2f)); },
     true},
    // 200 page widths: past 32767 pixels a side even in the 200 pixels of the thumbnail.
    {"CalendarBlockPastTheRenderLimit",
     [](T& t)
     { return January2012Block(RectF(-199.0f * t.PageWidth(), 10.0f, 200.0f * t.PageWidth(), 60.0f)); },
     false},
    {"PhotoTooLargeToDecode", [](T& t) { return t.OversizedPhoto(RectF(10.0f, 10.0f, 80.0f, 60.0f)); },
     false},
};

INSTANTIATE_TEST_SUITE_P(Objects, OutputFailureCases, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<OutputCase>& info) { return info.param.Name; });

} // namespace
