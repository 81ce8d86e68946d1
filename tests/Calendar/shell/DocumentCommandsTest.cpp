// The document commands: which saves ask for a name, what a cancelled or failed "Yes" does to New and
// Open, and what a failed open leaves of the window's path, title, modified state and page.

#include "Calendar/shell/DocumentCommands.h"
#include "tests/Calendar/shell/AlbumFileSupport.h"
#include "tests/Calendar/shell/DocumentTestSupport.h"
#include "tests/Calendar/shell/ScriptedFileDialogs.h"

#include "platform/ui/FileDialog.h"

#include <deque>

namespace
{

// Stands in for the main window: setters store into public fields and the show calls are counted,
// so a test can set up a state, run a command and read what it did. The document is held by
// reference and must outlive the host.
class FakeHost : public DocumentHost
{
public:
    explicit FakeHost(DesignerDocument& doc) : Doc(doc) {}
    DesignerDocument& Document() override { return Doc; }
    // Handed out by reference, so a command can change the number in place.
    int& FormatNumber() override { return Number; }
    CString FilePath() const override { return Path; }
    void SetFilePath(const CString& path) override { Path = path; }
    // Kept apart from Path because the two can differ: after New, Path is empty while PathName
    // still names a file. Recent grows only when the caller asks for it.
    void SetPathName(const CString& path, BOOL addToRecent) override
    {
        PathName = path;
        if (addToRecent)
            Recent.push_back(path);
    }
    CString GetTitle() const override { return Title; }
    void SetTitle(const CString& title) override { Title = title; }
    BOOL IsModified() const override { return Modified; }
    void SetModified(BOOL modified) override { Modified = modified; }
    void StorePage() override { ++Stored; }
    std::unique_ptr<Gdiplus::Bitmap> RenderPage(int, int) override { return nullptr; }
    void ShowNewDocument() override { ++Shown; }
    void ShowLoadedDocument() override { ++Loaded; }

    DesignerDocument& Doc;
    int Number = 0;
    CString Path;
    CString PathName;
    CString Title;
    BOOL Modified = FALSE;
    std::vector<CString> Recent;
    int Stored = 0;
    int Shown = 0;
    int Loaded = 0;
};

// Adds a filled document, scripted file dialogs and a document folder inside the temporary
// directory, so that no command meets a real dialog or the user's own folder.
class DocumentCommandsTest : public DocumentFixture
{
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        m_savedFolder = theEnvParam.DocumentFolder;
        // New builds the path name of an untitled document from this folder, which is why a test
        // can expect it under PathOf.
        theEnvParam.DocumentFolder = FromQString(Dir.path());
        Doc = StreamDocument();
    }
    void TearDown() override
    {
        theEnvParam.DocumentFolder = m_savedFolder;
        DocumentFixture::TearDown();
    }
    std::unique_ptr<DesignerDocument> Doc;
    // Answers holds the paths the dialogs will return, an empty one meaning cancel; Requests
    // records what each dialog was asked to show.
    ScriptedFileDialogs Dialogs;

private:
    CString m_savedFolder;
};

// The untitled name counts wherever it appears in the path, as the third path shows, and not only
// when it is the whole file name.
TEST_F(DocumentCommandsTest, UntitledNamesAskAndANamedFileDoesNot)
{
    FakeHost host(*Doc);
    DocumentCommands commands(host);
    const CString chosen = FromQString(PathOf("年历.cal"));
    for (const CString& path :
         {CString(), FromQString(PathOf("无标题.cal")), FromQString(PathOf("x无标题y.cal"))})
    {
        SCOPED_TRACE(path.GetString());
        host.Path = path;
        host.Modified = TRUE;
        // Cleared on each pass, or the count of one request below would include those of earlier
        // passes.
        Dialogs.Requests.clear();
        Dialogs.Answers = {chosen};
        EXPECT_EQ(commands.Save(), TRUE);
        ASSERT_EQ(Dialogs.Requests.size(), 1u);
        EXPECT_EQ(Dialogs.Requests[0].Open, FALSE);
        EXPECT_EQ(Dialogs.Requests[0].Filter, "日历文件(*.cal)|*.cal|所有文件(*)|*||");
        EXPECT_EQ(Dialogs.Requests[0].DefaultExtension, "cal");
        EXPECT_EQ(host.Path, chosen);
        EXPECT_EQ(host.PathName, chosen);
        EXPECT_EQ(host.Title, "年历");
        EXPECT_EQ(Doc->Album->Title, "年历");
        EXPECT_EQ(host.Modified, FALSE);
    }
    // The host still holds the path chosen in the last pass, so this save writes to it without a
    // dialog.
    Dialogs.Requests.clear();
    host.Modified = TRUE;
    EXPECT_EQ(commands.Save(), TRUE);
    EXPECT_TRUE(Dialogs.Requests.empty());
    EXPECT_EQ(host.Modified, FALSE);
    // Covers all four saves: none of them showed a message.
    EXPECT_EQ(Boxes.Texts(), std::vector<CString>{});
}

// "Yes" to saving a modified document whose save is then cancelled or fails ends New and Open.
TEST_F(DocumentCommandsTest, YesWhoseSaveDoesNotHappenEndsNewAndOpen)
{
    FakeHost host(*Doc);
    DocumentCommands commands(host);
    // Taken before any command runs; every pass compares against it to show that the album was not
    // touched.
    const Bytes albumBefore = AlbumBytes(*Doc);
    for (const bool fails : {false, true})
    {
        SCOPED_TRACE(fails ? "failed save" : "cancelled save");
        for (const bool open : {false, true})
        {
            // Without a path the save has to ask for a name, which gives the dialog a chance to be
            // cancelled or to return an unusable path.
            host.Path.Empty();
            host.Title = "我的";
            host.Modified = TRUE;
            Boxes.Clear();
            // IDYES answers the question about saving; IDOK is ready for a message that may follow
            // it.
            Boxes.Answer({IDYES, IDOK});
            Dialogs.Requests.clear();
            // The folder "nowhere" is never created in the temporary directory, so a file in it
            // cannot be written. The empty string is a cancelled dialog.
            Dialogs.Answers = {fails ? FromQString(PathOf("nowhere/a.cal")) : CString()};
            EXPECT_EQ(open ? commands.Open() : commands.New(), FALSE);
            ASSERT_FALSE(Boxes.Texts().empty());
            EXPECT_EQ(Boxes.Texts()[0], open ? "文件已修改，是否保存(Y/N)?" : "文件已修改，是否保存?");
            // For Open, a second request would mean that it went on to choose a file although the
            // save had not happened.
            EXPECT_EQ(Dialogs.Requests.size(), 1u) << "the save dialog only";
            EXPECT_EQ(host.Modified, TRUE);
            EXPECT_EQ(host.Title, "我的");
            EXPECT_EQ(host.Shown + host.Loaded, 0);
            EXPECT_EQ(AlbumBytes(*Doc), albumBefore);
        }
    }
}

// A new document is bound to no file (its path names "无标题", so that saving asks for a name) and is
// titled "我的日历", as the window shows it.
TEST_F(DocumentCommandsTest, NewAfterNoStartsAnUntitledDocument)
{
    FakeHost host(*Doc);
    DocumentCommands commands(host);
    host.Path = FromQString(PathOf("old.cal"));
    host.Modified = TRUE;
    Boxes.Answer({IDNO});
    EXPECT_EQ(commands.New(), TRUE);
    EXPECT_EQ(host.Path, "");
    EXPECT_EQ(host.PathName, FromQString(PathOf("无标题.cal")));
    // The untitled path is set without being added to the recent files.
    EXPECT_TRUE(host.Recent.empty());
    EXPECT_EQ(host.Title, "我的日历");
    EXPECT_EQ(host.Modified, FALSE);
    EXPECT_EQ(host.Shown, 1);
    EXPECT_EQ(Doc->Album->Title, "我的日历");
    // PicturesOf throws for a slot that does not exist, so these two lines also require the new
    // album to have at least two slots.
    EXPECT_TRUE(PicturesOf(*Doc->Album, 0).empty());
    EXPECT_TRUE(PicturesOf(*Doc->Album, 1).empty());
}

// Open binds the document to the file; a damaged file leaves path, title, modified state and page; a
// file cut inside its album opens unbound.
TEST_F(DocumentCommandsTest, OpenBindsAndFailuresLeaveTheWindowAlone)
{
    const CString good = FromQString(PathOf("good.cal"));
    int number = 0;
    ASSERT_EQ(SaveCalFile(good, *Doc, number, nullptr), TRUE);
    // The intact file, from which the damaged ones below are cut.
    const Bytes bytes = ReadBytes(PathOf("good.cal"));
    ASSERT_EQ(SaveCalFile(FromQString(PathOf("flagged.cal")), *FlaggedRecordDocument(), number, nullptr),
              TRUE);

    // A second, empty document is the target, so that equal album bytes later prove the content
    // came out of the file.
    auto doc = NewDocument();
    FakeHost host(*doc);
    DocumentCommands commands(host);
    host.Path = FromQString(PathOf("mine.cal"));
    host.PathName = host.Path;
    host.Title = "mine";
    host.Modified = TRUE;
    doc->CurrentPage = 0;

    // Three bytes short at the end is enough for the file to be rejected.
    WriteBytes(PathOf("bad.cal"), Bytes(bytes.begin(), bytes.end() - 3));
    // IDNO declines to save the modified document, IDOK closes the error message.
    Boxes.Answer({IDNO, IDOK});
    Dialogs.Answers = {FromQString(PathOf("bad.cal"))};
    EXPECT_EQ(commands.Open(), FALSE);
    EXPECT_EQ(Boxes.Texts(), (std::vector<CString>{"文件已修改，是否保存(Y/N)?", "文件格式错误!"}));
    EXPECT_EQ(host.Path, FromQString(PathOf("mine.cal")));
    EXPECT_EQ(host.PathName, host.Path);
    EXPECT_EQ(host.Title, "mine");
    EXPECT_EQ(host.Modified, TRUE);
    EXPECT_EQ(host.Loaded, 0);

    Boxes.Clear();
    // The document is still modified here, yet no question appears: asking about unsaved changes
    // belongs to Open, not to OpenPath.
    EXPECT_EQ(commands.OpenPath(good), TRUE);
    EXPECT_TRUE(Boxes.Texts().empty());
    EXPECT_EQ(host.Path, good);
    EXPECT_EQ(host.Recent, std::vector<CString>{good});
    EXPECT_EQ(host.Title, "good");
    EXPECT_EQ(host.Modified, FALSE);
    EXPECT_EQ(host.Loaded, 1);
    EXPECT_EQ(AlbumBytes(*doc), AlbumBytes(*Doc));

    // Cut inside the album record: a failed open that leaves the window bound to its file.
    const size_t cut = bytes.size() / 2;
    WriteBytes(PathOf("cut.cal"), Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
    // Set again because the successful open cleared it; only from TRUE can the check below show
    // that a failed open leaves it alone.
    host.Modified = TRUE;
    Boxes.Clear();
    EXPECT_EQ(commands.OpenPath(FromQString(PathOf("cut.cal"))), FALSE);
    EXPECT_EQ(Boxes.Texts().size(), 1u);
    EXPECT_EQ(host.Path, good);
    EXPECT_EQ(host.PathName, good);
    EXPECT_EQ(host.Title, "good");
    EXPECT_EQ(host.Modified, TRUE);
    // Still the one load of the good file.
    EXPECT_EQ(host.Loaded, 1);

    // Read to its end with a record its reader flagged: open, but bound to no file.
    WriteBytes(PathOf("part.cal"), WithFlaggedRecord(ReadBytes(PathOf("flagged.cal"))));
    Boxes.Clear();
    EXPECT_EQ(commands.OpenPath(FromQString(PathOf("part.cal"))), TRUE);
    EXPECT_TRUE(Boxes.Texts().empty());
    EXPECT_EQ(host.Path, "") << "the next save asks for a name";
    EXPECT_EQ(host.Title, "part");
    EXPECT_EQ(host.Modified, FALSE);
    // The recent list keeps only the good file; a document opened without being bound to its file
    // is not added.
    EXPECT_EQ(host.Recent.size(), 1u);
}

} // namespace
