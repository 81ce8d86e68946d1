/*
 * Drives the canvas's text clipboard, text drags, object copy and paste, and saving of a selection
 * as a picture, and checks the results on a real canvas. The fixture hands the canvas a transfer
 * host that uses the application's clipboard and turns a drag into a direct call to a test's
 * script. Tests add elements, set the selection, issue a command, then compare text, elements,
 * undo position, clipboard contents and recorded messages. Styled text travels inside the
 * clipboard data, while page objects travel in a file in the temporary folder and the clipboard
 * holds just its path. Folder, grid spacing and current style live in the global theEnvParam, so
 * the fixture saves them before a test and puts them back afterwards.
 */
#include "CanvasInputSupport.h"
#include "RenderTestSupport.h"

#include "Calendar/canvas/CCanvasWidget.h"

#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/CShapeImage.h"
#include "Calendar/settings/CResImage.h"
#include "Calendar/settings/DocumentStreams.h"
#include "platform/storage/CompoundStorage.h"
#include "platform/storage/StorageStream.h"
#include "platform/system/RecordingMessageBox.h"
#include "platform/ui/FileDialog.h"
#include "tests/Calendar/pageobjects/ShapeTestSupport.h"
#include "tests/platform/graphics/OversizedPicture.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace
{
constexpr int Rectangle = 700;

// The application's real clipboard; a drag runs the script given, as the system's drag loop would run the
// drop target's handlers.
class ClipboardTransfer : public CanvasTransfer
{
public:
    void SetClipboardData(std::unique_ptr<QMimeData> data) override
    {
        // QClipboard takes ownership of the data, so the pointer is released here; keeping it in
        // the unique_ptr would delete it twice.
        QGuiApplication::clipboard()->setMimeData(data.release());
    }
    // The clipboard owns the returned object, so the pointer is good just until the clipboard's
    // contents change.
    const QMimeData* ClipboardData() const override { return QGuiApplication::clipboard()->mimeData(); }
    DROPEFFECT DoDragDrop(std::unique_ptr<QMimeData> data, DROPEFFECT allowed) override
    {
        // The call is synchronous: the script runs and returns before this function does, and the
        // dragged data is destroyed on return. A script must not keep a reference to it.
        Allowed = allowed;
        ++Drags;
        // With no script set the drag ends as DROPEFFECT_NONE, which is how a test plays a
        // cancelled drag.
        return OnDrag ? OnDrag(*data) : DROPEFFECT_NONE;
    }
    std::function<DROPEFFECT(const QMimeData&)> OnDrag;
    // The effects offered by the latest drag; a second drag overwrites them, while Drags keeps
    // counting.
    DROPEFFECT Allowed = 0;
    int Drags = 0;
};

// Stands in for the file dialog as long as the object lives: the constructor installs it and the
// destructor puts the earlier handler back. Nested instances must therefore end in reverse order,
// as local variables do.
class ScriptedFileDialog : public FileDialogHandler
{
public:
    ScriptedFileDialog() { m_previous = SetFileDialogHandler(this); }
    ~ScriptedFileDialog() override { SetFileDialogHandler(m_previous); }
    BOOL Run(FileDialogRequest& request) override
    {
        // Stored before the answer is filled in, so a test sees the request as the caller made it.
        Requests.push_back(request);
        // An empty answer means the user cancelled, and the request's file name is left as it was.
        if (Answer.IsEmpty())
            return FALSE;
        request.FileName = Answer;
        return TRUE;
    }
    CString Answer;
    std::vector<FileDialogRequest> Requests;

private:
    FileDialogHandler* m_previous = nullptr;
};

// Encodes a picture of one flat colour. Tests pass different colours or sizes so that the
// resulting bytes differ, which lets them tell which source a pasted picture came from.
QByteArray PngBytes(QColor colour, int width = 8, int height = 6)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Reads a whole stream of the document's temporary storage. An absent stream yields the marker
// text rather than an empty array, so a test that expects empty bytes also proves that the stream
// exists.
QByteArray StreamBytes(DesignerDocument& document, const CString& name)
{
    std::unique_ptr<StorageStream> stream = document.TempStorage->OpenStream(name);
    if (!stream)
        return QByteArray("<missing>");
    QByteArray bytes(static_cast<qsizetype>(stream->GetSize()), '\0');
    stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()));
    return bytes;
}

void PutStream(DesignerDocument& document, const CString& name, const QByteArray& bytes)
{
    std::unique_ptr<StorageStream> stream = document.TempStorage->CreateStream(name);
    // A failed ASSERT leaves just this helper; the calling test runs on with the failure recorded.
    ASSERT_NE(stream, nullptr);
    stream->Write(bytes.constData(), static_cast<ULONG>(bytes.size()));
}
} // namespace

// Fixture for the tests below: an editable canvas joined to the real clipboard, a temporary folder
// for files, and a recorder for message boxes.
class CanvasClipboardTest : public CanvasInputFixture
{
protected:
    void SetUp() override
    {
        // The base class goes first because the lines below use the canvas and hosts it provides.
        CanvasInputFixture::SetUp();
        App();
        ASSERT_TRUE(m_folder.isValid());
        // theEnvParam outlives the test, so whatever is changed here or by the canvas must be
        // restored in TearDown. The current style may be null, and then there is no face to save
        // or restore.
        m_savedTemp = theEnvParam.TempFolder;
        m_savedSpacing = theEnvParam.GridSpacing;
        m_savedFace = theEnvParam.CurrentStyle ? theEnvParam.CurrentStyle->LogFont : LOGFONT{};
        // The slash is needed because TransferPath appends the file name directly to the folder.
        theEnvParam.TempFolder = FromQString(m_folder.path()) + "/";
        theEnvParam.GridSpacing = 100;
        Canvas->SetHosts(CanvasHosts{
            .Parent = &Parent, .Document = &Doc, .Window = &Window, .Input = &Input, .Transfer = &Transfer});
        // The clipboard is shared by all tests in the process; content left by an earlier one
        // could otherwise be pasted here.
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        // Emptied while the folder still exists, so that no path to a deleted transfer file stays
        // on the clipboard. The globals are then restored before the base class takes its own
        // state down.
        QGuiApplication::clipboard()->clear();
        theEnvParam.TempFolder = m_savedTemp;
        theEnvParam.GridSpacing = m_savedSpacing;
        if (theEnvParam.CurrentStyle)
            theEnvParam.CurrentStyle->LogFont = m_savedFace;
        CanvasInputFixture::TearDown();
    }

    // Word art being edited, its text and selection given (lines separated by CR LF).
    CArtfont* EditedArt(const char* text, int startLine, int startCol, int endLine, int endCol)
    {
        auto* art = Add(std::make_unique<CArtfont>(), RectF(40.0f, 40.0f, 240.0f, 90.0f));
        art->Text = text;
        art->FitToFrame = FALSE;
        Focus(art);
        Canvas->EditElement = IndexOf(art);
        // The tests meet three values of this state: 1 while text is edited, 3 while its selection
        // is being dragged, and 0 once outline editing has been switched on.
        Canvas->TextEditState = 1;
        Select(art, startLine, startCol, endLine, endCol);
        return art;
    }
    // Lines count from zero and columns count bytes within a line, so a double-byte character
    // takes two columns: in "a中b" the character spans columns 1 to 3 and the text ends at column
    // 4. Equal start and end positions make a plain caret.
    static void Select(CArtfont* art, int startLine, int startCol, int endLine, int endCol)
    {
        art->SelStartLine = startLine;
        art->SelStartCol = startCol;
        art->SelEndLine = endLine;
        art->SelEndCol = endCol;
    }
    // A page point just after the caret position (line, column) of the word art.
    static PointF CaretPoint(CArtfont* art, int line, int column)
    {
        CaretInfo caret;
        // Mode 2 looks up the place of a given line and column; the answer comes back in the same
        // structure, with Found set to 1.
        caret.Mode = 2;
        caret.Line = line;
        caret.Column = column;
        art->HitTestCaret(&caret, &GetViewMeasuringContext());
        EXPECT_EQ(caret.Found, 1);
        // Half a unit to the right and midway down the caret line. A press aimed at the first
        // column of a selection thus falls just inside it, which the drag tests need to start a
        // drag.
        return PointF((caret.TopX + caret.BottomX) / 2.0f + 0.5f, (caret.TopY + caret.BottomY) / 2.0f);
    }
    // The fill colour of every byte's style, in text order.
    static std::vector<COLORREF> Colours(CArtfont* art)
    {
        std::vector<COLORREF> colours;
        for (const auto& style : art->Styles)
            colours.push_back(style->FillColor);
        return colours;
    }
    // The file that an object copy writes and a paste reads. Tests compare the clipboard with this
    // path and damage the file to make a paste fail.
    CString TransferPath() const { return theEnvParam.TempFolder + "~olepaste.tmp"; }
    QByteArray ClipboardBytes(const char* type) const
    {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        // An empty result covers both a clipboard without data and data that lacks this type.
        return data ? data->data(QString::fromLatin1(type)) : QByteArray();
    }
    QString FilePath(const char* name) const { return m_folder.filePath(QString::fromLatin1(name)); }

    ClipboardTransfer Transfer;
    RecordingMessageBox Boxes;

private:
    // QTemporaryDir deletes itself with its contents when the fixture is destroyed, which happens
    // after TearDown.
    QTemporaryDir m_folder;
    CString m_savedTemp;
    int m_savedSpacing = 0;
    LOGFONT m_savedFace{};
};

// ----- Styled text

TEST_F(CanvasClipboardTest, CopiedTextPastesWithOneStylePerByte)
{
    // "a", the two bytes of a double-byte character, "b": four bytes, four colours.
    CArtfont* art = EditedArt("a中b", 0, 1, 0, 3);
    // Four different colours, so a style that is lost, shifted or repeated shows up in the
    // comparison.
    const std::vector<COLORREF> colours{0x0000FF, 0x00FF00, 0xFF0000, 0x123456};
    for (int i = 0; i < 4; ++i)
        art->GetCharStyle(0, i)->FillColor = colours[static_cast<size_t>(i)];

    // Columns 1 to 3 are both bytes of the character, so its two colours, 0x00FF00 and 0xFF0000,
    // go with it.
    Canvas->OnCommand(IDC_CANVAS_TEXTCOPY);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("中"));
    EXPECT_FALSE(ClipboardBytes(ArtfontTextMimeType).isEmpty());
    EXPECT_FALSE(QFile::exists(FilePath("~artfont_for_pasted_file.~tmp")));

    // The caret goes to the end of the text: 1 + 2 + 1 bytes gives column 4.
    Select(art, 0, 4, 0, 4);
    const int undo = Canvas->UndoIndex;
    Canvas->OnCommand(IDC_CANVAS_TEXTPASTE);
    EXPECT_EQ(art->Text, CString("a中b中"));
    // The first four colours are untouched and the two pasted bytes bring their own, rather than
    // taking the colour of the neighbouring "b".
    EXPECT_EQ(Colours(art),
              (std::vector<COLORREF>{0x0000FF, 0x00FF00, 0xFF0000, 0x123456, 0x00FF00, 0xFF0000}));
    EXPECT_EQ(Canvas->UndoIndex, undo + 1);
    // The pasted text is selected.
    EXPECT_EQ(art->SelStartCol, 4);
    // One character was pasted, but the selection grows by its two bytes, from 4 to 6.
    EXPECT_EQ(art->SelEndCol, 6);
}

// Either end of a selection that falls on a second byte moves back to the start of that character.
// Start 2 becomes 1, so 2 to 4 copies "中b"; end 2 becomes 1 as well, so 0 to 2 copies just "a".
// Without this, half a character would reach the clipboard.
TEST_F(CanvasClipboardTest, ASelectionInsideACharacterCopiesTheWholeCharacter)
{
    struct Case
    {
        int Start;
        int End;
        QString Copied;
    };
    // "a", the two bytes of a double-byte character, "b"; column 2 is the character's second byte.
    for (const Case& c : {Case{2, 4, QStringLiteral("中b")}, Case{0, 2, QStringLiteral("a")}})
    {
        SCOPED_TRACE(c.Start);
        CArtfont* art = EditedArt("a中b", 0, c.Start, 0, c.End);
        Canvas->OnTextCopy();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.Copied);
        // The caret is set at the very start, so the pasted text stands before the original and
        // any broken byte would spoil the comparison.
        Select(art, 0, 0, 0, 0);
        Canvas->OnTextPaste();
        EXPECT_EQ(art->Text, FromQString(c.Copied + QStringLiteral("a中b")));
    }
}

TEST_F(CanvasClipboardTest, LinesCopyAsPlainTextWithLineFeeds)
{
    // The selection runs from after "a" to after "c" and so takes in the line break. It leaves as
    // a single line feed but comes back as CR LF, the form the word art holds: "ab\r\ncd" followed
    // by "b\r\nc".
    CArtfont* art = EditedArt("ab\r\ncd", 0, 1, 1, 1);
    Canvas->OnTextCopy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("b\nc"));
    Select(art, 1, 2, 1, 2);
    Canvas->OnTextPaste();
    EXPECT_EQ(art->Text, CString("ab\r\ncdb\r\nc"));
}

TEST_F(CanvasClipboardTest, OutsideTextIsCleanedForCodePage936)
{
    struct Case
    {
        QString Clipboard;
        const char* Expected;
    };
    const Case cases[] = {
        {QStringLiteral("x\ty\u0007z"), "xyzQ"},
        // A character code page 936 lacks is dropped; Chinese stays.
        {QStringLiteral("中\U0001F600文"), "中文Q"},
        {QStringLiteral("1\r\n2\n3\r4"), "1\r\n2\r\n3\r\n4Q"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Expected);
        // Empties the canvas so that each case starts with its own word art as the sole element.
        Canvas->Elements.RemoveAll();
        Canvas->ZOrder.RemoveAll();
        // The caret stands before "Q", so the expected strings end in "Q" and show that the
        // existing text was kept.
        CArtfont* art = EditedArt("Q", 0, 0, 0, 0);
        // setText replaces the whole clipboard with plain text, so the styled form is absent and
        // the paste has to work from the characters alone.
        QGuiApplication::clipboard()->setText(c.Clipboard);
        Canvas->OnTextPaste();
        EXPECT_EQ(art->Text, CString(c.Expected));
    }
}

TEST_F(CanvasClipboardTest, CutDeletesOnlyWhatReachedTheClipboard)
{
    CArtfont* art = EditedArt("abcd", 0, 1, 0, 3);
    Canvas->OnTextCut();
    EXPECT_EQ(art->Text, CString("ad"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("bc"));

    // Without a clipboard nothing is copied, so nothing goes.
    Canvas->SetHosts(CanvasHosts{&Parent, &Doc, &Window, nullptr, &Input});
    Select(art, 0, 0, 0, 1);
    Canvas->OnTextCut();
    // The "a" was selected, yet it stays: deleting depends on the copy having succeeded.
    EXPECT_EQ(art->Text, CString("ad"));
}

// ----- Text drag

struct DragCase
{
    const char* Name;
    const char* Text;
    // Start line, start column, end line, end column, in the order EditedArt takes them.
    int Selection[4];
    // Where the drop lands (line, column) and whether Ctrl is held.
    int DropLine;
    // Counted in the text as it stands before the dragged part is removed. In MoveLater "bc"
    // leaves "abcdef" and the drop column is 5; two bytes before it are gone, so the text goes in
    // at column 3 of "adef" and gives "adebcf".
    int DropColumn;
    bool Control;
    const char* Expected;
    // What OnDrop is expected to return.
    bool Dropped;
};

class CanvasTextDragTest : public CanvasClipboardTest, public ::testing::WithParamInterface<DragCase>
{
};

TEST_P(CanvasTextDragTest, DropsMoveOrCopyWithinTheText)
{
    const DragCase& c = GetParam();
    CArtfont* art = EditedArt(c.Text, c.Selection[0], c.Selection[1], c.Selection[2], c.Selection[3]);
    // Both points are worked out before the press, because the whole drag, drop included, runs
    // inside Press.
    const PointF drop = CaretPoint(art, c.DropLine, c.DropColumn);
    const PointF press = CaretPoint(art, c.Selection[0], c.Selection[1]);
    BOOL dropped = FALSE;
    DROPEFFECT over = DROPEFFECT_NONE;
    // Plays the system's drag loop: enter, over, drop. Capturing locals by reference is sound
    // because the script is called before Press returns.
    Transfer.OnDrag = [&](const QMimeData& data)
    {
        EXPECT_EQ(Canvas->TextEditState, 3);
        const DWORD keys = c.Control ? MK_CONTROL | MK_LBUTTON : MK_LBUTTON;
        over = Canvas->OnDragEnter(&data, keys, Client(drop.X, drop.Y));
        over = Canvas->OnDragOver(&data, keys, Client(drop.X, drop.Y));
        // The drop is sent even when the canvas has offered no effect, so a refusal has to come
        // from OnDrop itself.
        dropped =
            Canvas->OnDrop(&data, over == DROPEFFECT_NONE ? DROPEFFECT_MOVE : over, Client(drop.X, drop.Y));
        return dropped ? over : DROPEFFECT_NONE;
    };
    Press(press.X, press.Y);
    ASSERT_EQ(Transfer.Drags, 1);
    EXPECT_EQ(Transfer.Allowed, DROPEFFECT_COPY | DROPEFFECT_MOVE);
    // This holds for InsideSelectionRefused too: hovering over the selection still offers a move,
    // and the refusal comes at the drop.
    EXPECT_EQ(over, c.Control ? DROPEFFECT_COPY : DROPEFFECT_MOVE);
    EXPECT_EQ(dropped, c.Dropped ? TRUE : FALSE);
    EXPECT_EQ(art->Text, CString(c.Expected));
    EXPECT_EQ(Canvas->TextEditState, 1);
}

// In the cases with several lines, "b", a line break and "c" are dragged out of ab/cd/ef. Since
// the removal keeps a break, a/d/ef remains. Dropped after "d" it gives a/db/c/ef; dropped after
// "e" it gives a/d/eb/cf.
INSTANTIATE_TEST_SUITE_P(
    Drops, CanvasTextDragTest,
    ::testing::Values(
        DragCase{"MoveLater", "abcdef", {0, 1, 0, 3}, 0, 5, false, "adebcf", true},
        DragCase{"CopyWithControl", "abcdef", {0, 1, 0, 3}, 0, 5, true, "abcdebcf", true},
        DragCase{"MoveEarlier", "abcdef", {0, 3, 0, 5}, 0, 1, false, "adebcf", true},
        DragCase{"InsideSelectionRefused", "abcdef", {0, 1, 0, 4}, 0, 2, false, "abcdef", false},
        // The removal keeps the line breaks; the text lands where it was dropped.
        DragCase{"SeveralLinesOntoTheirLastLine",
                 "ab\r\ncd\r\nef",
                 {0, 1, 1, 1},
                 1,
                 2,
                 false,
                 "a\r\ndb\r\nc\r\nef",
                 true},
        DragCase{
            "SeveralLinesBelow", "ab\r\ncd\r\nef", {0, 1, 1, 1}, 2, 1, false, "a\r\nd\r\neb\r\ncf", true}),
    [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.Name); });

TEST_F(CanvasClipboardTest, ACancelledDragPlacesTheCaretAtThePress)
{
    CArtfont* art = EditedArt("abcdef", 0, 1, 0, 4);
    const PointF press = CaretPoint(art, 0, 2);
    // No script is set, so the drag returns DROPEFFECT_NONE. The press at column 2 must then act
    // as a click and collapse the selection from 1 to 4 into a caret there.
    Press(press.X, press.Y);
    EXPECT_EQ(Transfer.Drags, 1);
    EXPECT_EQ(Canvas->TextEditState, 1);
    EXPECT_EQ(art->Text, CString("abcdef"));
    EXPECT_EQ(art->SelStartCol, 2);
    EXPECT_EQ(art->SelEndCol, 2);
}

TEST_F(CanvasClipboardTest, DropsOfOtherDataAreRefused)
{
    CArtfont* art = EditedArt("abcdef", 0, 1, 0, 3);
    const POINT point = Client(CaretPoint(art, 0, 5).X, CaretPoint(art, 0, 5).Y);
    QMimeData plain;
    plain.setText(QStringLiteral("zz"));
    // Set by hand as if the canvas were dragging its own text, so that the refusal can be put down
    // to the data's type alone.
    Canvas->TextEditState = 3;
    EXPECT_EQ(Canvas->OnDragOver(&plain, 0, point), DROPEFFECT_NONE);
    EXPECT_FALSE(Canvas->OnDrop(&plain, DROPEFFECT_MOVE, point));

    // Styled text that was not dragged out of this canvas's edited text.
    Canvas->TextEditState = 1;
    Canvas->OnTextCopy();
    const QMimeData* styled = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(Canvas->OnDragOver(styled, 0, point), DROPEFFECT_NONE);
    // The drop returns TRUE although nothing is inserted, so the unchanged text below is the proof
    // that the data was not taken.
    EXPECT_TRUE(Canvas->OnDrop(styled, DROPEFFECT_MOVE, point));
    EXPECT_EQ(art->Text, CString("abcdef"));
}

TEST_F(CanvasClipboardTest, TheCanvasWindowCarriesClipboardAndDrops)
{
    CCanvasWidget widget(*Canvas);
    widget.resize(400, 300);
    widget.show();
    // Input is sent to the widget below, so the test waits until its window is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    CArtfont* art = EditedArt("abcdef", 0, 1, 0, 3);
    Canvas->OnTextCopy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("bc"));

    // A press inside the selection starts a drag; with no drop target under it, it ends as a click.
    const PointF inside = CaretPoint(art, 0, 2);
    const POINT pressAt = Client(inside.X, inside.Y);
    QTest::mousePress(widget.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(pressAt.x, pressAt.y));
    EXPECT_EQ(art->SelStartCol, 2);
    EXPECT_EQ(art->SelEndCol, 2);
    QTest::mouseRelease(widget.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(pressAt.x, pressAt.y));

    // Drop events reach the drop handlers: the dragged text moves to the drop point.
    Select(art, 0, 1, 0, 3);
    // The press above collapsed the selection and ended its drag, so both the selection and the
    // dragging state are set up again before drop events are sent.
    Canvas->TextEditState = 3;
    const PointF target = CaretPoint(art, 0, 5);
    const POINT dropAt = Client(target.X, target.Y);
    ASSERT_NE(QGuiApplication::clipboard()->mimeData(), nullptr);
    // A separate object is built from the clipboard's bytes, because the clipboard owns its own
    // data and may replace it.
    auto data = std::make_unique<QMimeData>();
    data->setData(QString::fromLatin1(ArtfontTextMimeType),
                  QGuiApplication::clipboard()->mimeData()->data(QString::fromLatin1(ArtfontTextMimeType)));
    const QPointF position(dropAt.x, dropAt.y);
    QDragEnterEvent enter(position.toPoint(), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(widget.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    // Both actions are offered and Ctrl is not held, so the canvas must choose the move.
    EXPECT_EQ(enter.dropAction(), Qt::MoveAction);
    QDropEvent drop(position, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget.viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(art->Text, CString("adebcf"));

    // Plain text from elsewhere is left to the windows below.
    QMimeData plain;
    plain.setText(QStringLiteral("x"));
    QDragEnterEvent refused(position.toPoint(), Qt::CopyAction, &plain, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget.viewport(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}

// ----- Glyph-outline editing

TEST_F(CanvasClipboardTest, MorphEditingTakesTheUserFaceAndSwitchesOffAlone)
{
    CArtfont* art = EditedArt("ab", 0, 0, 0, 0);
    art->GetCharStyle(0, 1);
    const int undo = Canvas->UndoIndex;
    Canvas->ToggleTextMorph();
    EXPECT_EQ(Canvas->MorphFlag, 1);
    EXPECT_EQ(Canvas->TextEditState, 0);
    // Switching outline editing on takes one undo step; switching it off again below adds none and
    // leaves the new face in place.
    EXPECT_EQ(Canvas->UndoIndex, undo + 1);
    EXPECT_TRUE(art->OutlineElements.IsEmpty());
    // Stops the test here if there are too few styles, since the loop reads the first two.
    ASSERT_GE(art->Styles.GetSize(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_STREQ(art->Styles[i]->LogFont.lfFaceName, "VelmoTessaro用户字体");

    Canvas->ToggleTextMorph();
    EXPECT_EQ(Canvas->MorphFlag, 0);
    EXPECT_EQ(Canvas->UndoIndex, undo + 1);
    EXPECT_STREQ(art->Styles[0]->LogFont.lfFaceName, "VelmoTessaro用户字体");

    // Only word art has glyphs to edit.
    Focus(AddPicture(RectF(10.0f, 10.0f, 20.0f, 20.0f)));
    Canvas->ToggleTextMorph();
    EXPECT_EQ(Canvas->MorphFlag, 0);
}

// ----- Page objects

TEST_F(CanvasClipboardTest, PastesCascadeByAGridStepAndStaySelected)
{
    CRendImage* a = AddPicture(RectF(10.0f, 20.0f, 40.0f, 30.0f));
    a->Memo = "a";
    CRendImage* b = AddPicture(RectF(70.0f, 20.0f, 40.0f, 30.0f));
    b->Memo = "b";
    Focus(a);
    Canvas->SelectElement(IndexOf(b), TRUE);
    Canvas->OnCommand(IDC_CANVAS_COPY);
    // The clipboard carries the path of the transfer file, not the objects, so a paste depends on
    // that file still being there.
    EXPECT_EQ(ClipboardBytes(AlbumImageMimeType), QByteArray(TransferPath().GetString()));
    EXPECT_TRUE(QFile::exists(ToQString(TransferPath())));

    const float g = static_cast<float>(Canvas->GridStep());
    ASSERT_GT(g, 0.0f);
    for (int paste = 1; paste <= 2; ++paste)
    {
        SCOPED_TRACE(paste);
        const int undo = Canvas->UndoIndex;
        Canvas->OnCommand(IDC_CANVAS_PASTE);
        ASSERT_EQ(Canvas->Elements.GetSize(), 2 + 2 * paste);
        // The two originals have indices 0 and 1, so the first paste adds 2 and 3 and the second
        // adds 4 and 5.
        const int first = 2 * paste;
        for (int i = 0; i < 2; ++i)
        {
            const RectF& original = Canvas->Elements[i]->Frame;
            const RectF& pasted = Canvas->Elements[first + i]->Frame;
            // The second paste lies two grid steps from the originals, though the clipboard has
            // not changed: a copy moves on past the places already taken on the page.
            EXPECT_FLOAT_EQ(pasted.X, original.X + g * static_cast<float>(paste));
            EXPECT_FLOAT_EQ(pasted.Y, original.Y + g * static_cast<float>(paste));
            EXPECT_FLOAT_EQ(pasted.Width, original.Width);
        }
        EXPECT_EQ(Canvas->Elements[first]->Memo, CString("a"));
        EXPECT_EQ(Selected(), (std::vector<int>{first, first + 1}));
        // The object pasted last has the focus and is also at the top of the stacking order.
        EXPECT_EQ(Canvas->FocusIndex, first + 1);
        EXPECT_EQ(static_cast<int>(Canvas->ZOrder[Canvas->ZOrder.GetSize() - 1]), first + 1);
        EXPECT_EQ(Canvas->UndoIndex, undo + 1);
    }
    EXPECT_TRUE(Boxes.Texts().empty());
}

TEST_F(CanvasClipboardTest, PastesScaleToThePageTheyLandOn)
{
    struct Case
    {
        RECT CopiedPage;
        float Scale;
        // At scale 1 the copies land on the originals and cascade.
        float Steps;
    };
    const float g = static_cast<float>(Canvas->GridStep());
    // The target page is 400 by 200 and the smaller of the two ratios counts. From 200 by 100 both
    // are 2; from 400 by 400 they are 1 and 0.5, so 0.5 is used. An empty page gives no ratio, and
    // the objects keep their size.
    for (const Case& c : {Case{RECT{0, 0, 200, 100}, 2.0f, 0.0f}, Case{RECT{0, 0, 400, 400}, 0.5f, 0.0f},
                          Case{RECT{0, 0, 0, 0}, 1.0f, 1.0f}})
    {
        SCOPED_TRACE(c.Scale);
        Canvas->Elements.RemoveAll();
        Canvas->ZOrder.RemoveAll();
        Canvas->Selection.RemoveAll();
        Canvas->PageParams.PageRect = c.CopiedPage;
        CRendImage* picture = AddPicture(RectF(10.0f, 20.0f, 40.0f, 30.0f));
        auto* art = Add(std::make_unique<CArtfont>(), RectF(60.0f, 20.0f, 40.0f, 30.0f));
        Focus(picture);
        Canvas->SelectElement(IndexOf(art), TRUE);
        Canvas->OnEditCopy();
        // The page changes between copy and paste, so the scale has to come from the page size
        // stored with the copied objects.
        Canvas->PageParams.PageRect = RECT{0, 0, 400, 200};
        Canvas->OnEditPaste();
        ASSERT_EQ(Canvas->Elements.GetSize(), 4);
        const RectF& f = Canvas->Elements[2]->Frame;
        EXPECT_FLOAT_EQ(f.X, 10.0f * c.Scale + g * c.Steps);
        EXPECT_FLOAT_EQ(f.Width, 40.0f * c.Scale);
        EXPECT_FLOAT_EQ(f.Height, 30.0f * c.Scale);
        // A picture records the scale it was pasted at, while word art keeps 1 even though its
        // page scaled.
        EXPECT_FLOAT_EQ(Canvas->Elements[2]->PictureScale, c.Scale);
        EXPECT_FLOAT_EQ(Canvas->Elements[3]->PictureScale, 1.0f);
    }
}

TEST_F(CanvasClipboardTest, PicturesTravelIntoAnotherDocument)
{
    const QByteArray streamPicture = PngBytes(Qt::red);
    const QByteArray filePicture = PngBytes(Qt::blue, 5, 5);
    PutStream(*Document, "photo.png", streamPicture);
    QFile file(FilePath("disk.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(filePicture);
    file.close();

    CRendImage* embedded = AddPicture(RectF(10.0f, 10.0f, 40.0f, 30.0f));
    embedded->PictureName = "photo.png";
    embedded->PicStore = STORE_STREAM;
    CRendImage* onDisk = AddPicture(RectF(60.0f, 10.0f, 40.0f, 30.0f));
    onDisk->PictureName = FromQString(FilePath("disk.png"));
    onDisk->PicStore = STORE_FILE;
    Focus(embedded);
    Canvas->SelectElement(IndexOf(onDisk), TRUE);
    Canvas->OnEditCopy();

    // Into the same document: the names stay, and no stream is added for them.
    Canvas->OnEditPaste();
    ASSERT_EQ(Canvas->Elements.GetSize(), 4);
    EXPECT_EQ(Canvas->Elements[2]->PictureName, CString("photo.png"));
    EXPECT_EQ(Canvas->Elements[3]->PictureName, onDisk->PictureName);
    EXPECT_EQ(Canvas->Elements[3]->PicStore, STORE_FILE);
    // This is the name a paste picks when "photo.png" is taken, as shown further down, so its
    // absence means that nothing was stored again.
    EXPECT_FALSE(StreamExists(Document->TempStorage.get(), "photo0.png"));

    // Into another document that has a picture of the same name already.
    DesignerDocument other;
    PutStream(other, "photo.png", PngBytes(Qt::green));
    // The paste stores pictures in the current document of theEnvParam, while the elements still
    // go to the same canvas. Switching this pointer is enough to play a paste into another
    // document.
    theEnvParam.CurrentDocument = &other;
    Canvas->OnEditPaste();
    // Put back before the checks, since a failed ASSERT returns at once and would leave the global
    // pointing at a destroyed local.
    theEnvParam.CurrentDocument = Document.get();
    ASSERT_EQ(Canvas->Elements.GetSize(), 6);
    const CRendImage* fromStream = Canvas->Elements[4];
    const CRendImage* fromFile = Canvas->Elements[5];
    EXPECT_EQ(fromStream->PictureName, CString("photo0.png"));
    // The bytes are those of the red picture, not of the green one that already held the name.
    EXPECT_EQ(StreamBytes(other, "photo0.png"), streamPicture);
    // A picture that was a file on disk becomes a stream in the other document, which then no
    // longer needs the file.
    EXPECT_EQ(fromFile->PicStore, STORE_STREAM);
    EXPECT_TRUE(fromFile->PictureName.Right(4) == ".jpg") << fromFile->PictureName.GetString();
    // Twelve characters and the four of ".jpg". The bytes are stored unchanged, so here the name
    // ends in ".jpg" while the content is still PNG.
    EXPECT_EQ(fromFile->PictureName.GetLength(), 16);
    EXPECT_EQ(StreamBytes(other, fromFile->PictureName), filePicture);
    EXPECT_TRUE(Boxes.Texts().empty());
}

// Covers a file that does not exist and one that exists but holds no picture. Both frames are
// pasted without a message, and the text file's content must not end up in the document.
TEST_F(CanvasClipboardTest, UnreadablePicturesPasteAsEmptyFrames)
{
    QFile notPicture(FilePath("secret.txt"));
    ASSERT_TRUE(notPicture.open(QIODevice::WriteOnly));
    notPicture.write("not a picture at all, and private");
    notPicture.close();
    CRendImage* missing = AddPicture(RectF(10.0f, 10.0f, 40.0f, 30.0f));
    missing->PictureName = FromQString(FilePath("gone.png"));
    missing->PicStore = STORE_FILE;
    CRendImage* text = AddPicture(RectF(60.0f, 10.0f, 40.0f, 30.0f));
    text->PictureName = FromQString(FilePath("secret.txt"));
    text->PicStore = STORE_FILE;
    Focus(missing);
    Canvas->SelectElement(IndexOf(text), TRUE);
    Canvas->OnEditCopy();

    DesignerDocument other;
    theEnvParam.CurrentDocument = &other;
    Canvas->OnEditPaste();
    theEnvParam.CurrentDocument = Document.get();
    ASSERT_EQ(Canvas->Elements.GetSize(), 4);
    // StreamBytes returns a marker for an absent stream, so this demands that both streams exist
    // and are empty.
    for (int i : {2, 3})
        EXPECT_EQ(StreamBytes(other, Canvas->Elements[i]->PictureName), QByteArray());
    EXPECT_TRUE(Boxes.Texts().empty());
}

TEST_F(CanvasClipboardTest, AFailedCopyKeepsTheClipboardAndTheObjects)
{
    CRendImage* a = AddPicture(RectF(10.0f, 10.0f, 40.0f, 30.0f));
    Focus(a);
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    // The folder does not exist, so the transfer file cannot be written and the copy half of the
    // cut fails. The old clipboard text and the object must both survive that.
    theEnvParam.TempFolder = FromQString(FilePath("no-such-folder")) + "/";
    const int undo = Canvas->UndoIndex;
    Canvas->OnCommand(IDC_CANVAS_CUT);
    EXPECT_FALSE(a->Deleted);
    EXPECT_EQ(Canvas->UndoIndex, undo);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_EQ(Boxes.Texts(), (std::vector<CString>{"文件格式出错，请确认后再试。"}));
}

TEST_F(CanvasClipboardTest, CutDeletesAfterTheCopyAndUndoBringsBack)
{
    CRendImage* a = AddPicture(RectF(10.0f, 10.0f, 40.0f, 30.0f));
    CRendImage* b = AddPicture(RectF(60.0f, 10.0f, 40.0f, 30.0f));
    Focus(a);
    Canvas->SelectElement(IndexOf(b), TRUE);
    Canvas->OnEditCut();
    // Deleting marks an element and leaves it in the array. That is why four elements are counted
    // after the paste: two marked and two new.
    EXPECT_TRUE(a->Deleted);
    EXPECT_TRUE(b->Deleted);
    EXPECT_EQ(Canvas->FocusIndex, -1);
    EXPECT_TRUE(Selected().empty());
    Canvas->OnEditPaste();
    EXPECT_EQ(Canvas->Elements.GetSize(), 4);
    // Pasted where the cut objects stood: they no longer count for the cascade.
    EXPECT_FLOAT_EQ(Canvas->Elements[2]->Frame.X, 10.0f);
}

TEST_F(CanvasClipboardTest, DamagedOrForeignTransferDataPastesNothing)
{
    Focus(AddPicture(RectF(10.0f, 10.0f, 40.0f, 30.0f)));
    Canvas->OnEditCopy();
    QFile transfer(ToQString(TransferPath()));
    // ReadWrite keeps the existing content, whereas WriteOnly alone would empty the file before it
    // could be shortened.
    ASSERT_TRUE(transfer.open(QIODevice::ReadWrite));
    const qint64 whole = transfer.size();
    // Three bytes are cut from the end, so the data starts out well and fails late. No part of it
    // may be left on the page and no undo step may be recorded.
    ASSERT_TRUE(transfer.resize(whole - 3));
    transfer.close();
    const int undo = Canvas->UndoIndex;
    Canvas->OnEditPaste();
    EXPECT_EQ(Canvas->Elements.GetSize(), 1);
    EXPECT_EQ(Canvas->UndoIndex, undo);
    EXPECT_EQ(Boxes.Texts(), (std::vector<CString>{"黏贴失败!"}));

    // A path other than the program's own transfer file is never opened.
    auto data = std::make_unique<QMimeData>();
    // The path lies in the same folder and has the right data type; only the file name differs.
    data->setData(QString::fromLatin1(AlbumImageMimeType), FilePath("elsewhere.tmp").toUtf8());
    QGuiApplication::clipboard()->setMimeData(data.release());
    Canvas->OnEditPaste();
    EXPECT_EQ(Canvas->Elements.GetSize(), 1);
    // Still the single message from the damaged file: a foreign path is passed over in silence.
    EXPECT_EQ(Boxes.Texts().size(), 1u);
}

TEST_F(CanvasClipboardTest, SelectAllLeavesBlankWordArtBehind)
{
    AddPicture(RectF(10.0f, 10.0f, 40.0f, 30.0f));
    auto* blank = Add(std::make_unique<CArtfont>(), RectF(60.0f, 10.0f, 40.0f, 30.0f));
    // Nothing but spaces and a line break counts as blank; " x " below has a visible character and
    // is kept.
    blank->Text = "  \r\n ";
    auto* words = Add(std::make_unique<CArtfont>(), RectF(110.0f, 10.0f, 40.0f, 30.0f));
    words->Text = " x ";
    const int undo = Canvas->UndoIndex;
    Canvas->OnCommand(IDC_CANVAS_SELECTALL);
    EXPECT_TRUE(blank->Deleted);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 2}));
    EXPECT_EQ(Canvas->FocusIndex, 2);
    // The step comes from removing the blank word art. The second call finds nothing to remove and
    // so records none.
    EXPECT_EQ(Canvas->UndoIndex, undo + 1);

    Canvas->OnSelectAll();
    EXPECT_EQ(Canvas->UndoIndex, undo + 1);
}

// ----- The selection as a picture

TEST_F(CanvasClipboardTest, TheSelectionIsSavedInTheFormatItsNameAsksFor)
{
    ScriptedFileDialog dialog;
    CShapeImage* one = Add(std::make_unique<CShapeImage>(Rectangle), RectF(10.0f, 10.0f, 40.0f, 20.0f));
    CShapeImage* two = Add(std::make_unique<CShapeImage>(Rectangle), RectF(70.0f, 40.0f, 40.0f, 20.0f));
    // Members of a picture group take the render areas the page drawn last gave them.
    Canvas->RedrawPage(FALSE, TRUE, FALSE);
    // Pixels per page unit: page width in millimetres over 25.4 gives inches, times the resolution
    // gives pixels, spread over 400 units. At 100 dpi a page 254 mm wide would have 1000 pixels,
    // so 2.5 per unit, and a frame 40 wide would take 100.
    const float s = Album().DpiX * Canvas->PageParams.PageSizeX / 25.4f / 400.0f;

    struct Case
    {
        const char* Name;
        bool Both;
        const char* Format;
        float Width;
        float Height;
    };
    // The size for both shapes is that of the rectangle around them: from 10 to 110 across and
    // from 10 to 60 down, so 100 by 50.
    for (const Case& c :
         {Case{"one.png", false, "png", 40.0f, 20.0f}, Case{"one.jpg", false, "jpeg", 40.0f, 20.0f},
          Case{"both.png", true, "png", 100.0f, 50.0f}})
    {
        SCOPED_TRACE(c.Name);
        Focus(one);
        if (c.Both)
            Canvas->SelectElement(IndexOf(two), TRUE);
        dialog.Answer = FromQString(FilePath(c.Name));
        Canvas->SaveSelectedAsImage();
        QImageReader reader(FilePath(c.Name));
        EXPECT_EQ(reader.format(), QByteArray(c.Format));
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull());
        // The frame at the album's resolution, with the outline's margin.
        EXPECT_GE(image.width(), c.Width * s);
        // Up to 12 units beyond the frame are allowed for the margin, so the test does not depend
        // on its exact width.
        EXPECT_LE(image.width(), (c.Width + 12.0f) * s);
        EXPECT_GE(image.height(), c.Height * s);
        EXPECT_LE(image.height(), (c.Height + 12.0f) * s);
    }
    ASSERT_FALSE(dialog.Requests.empty());
    // Open is FALSE because the canvas must ask for a place to save, not for a file to read.
    EXPECT_EQ(dialog.Requests[0].Open, FALSE);
    EXPECT_EQ(dialog.Requests[0].DefaultExtension, CString("png"));

    // An empty answer cancels the dialog, which must end the command without a message.
    dialog.Answer.Empty();
    Canvas->SaveSelectedAsImage();
    EXPECT_TRUE(Boxes.Texts().empty());
}

// The picture is an output with an allowance of its own, as an exported page is: it is saved whole while
// the screen's renderings hold all of theirs, alone and with another object, and keeps no render memory.
TEST_F(CanvasClipboardTest, TheSelectionIsSavedWhileTheScreensRenderingsHoldTheirAllowance)
{
    ScriptedFileDialog dialog;
    const auto solid = [this](COLORREF colour, RectF frame)
    {
        CShapeImage* shape = Add(std::make_unique<CShapeImage>(Rectangle), frame);
        SetPlainFill(*shape->Styles[0], colour);
        return shape;
    };
    // A COLORREF keeps red in its lowest byte, so 0x0000FF is red and 0xFF0000 blue. Qt's pixel
    // values checked below run the other way: 0xFFFF0000 is opaque red.
    CShapeImage* red = solid(0x0000FF, RectF(10.0f, 10.0f, 40.0f, 20.0f));
    CShapeImage* blue = solid(0xFF0000, RectF(70.0f, 40.0f, 40.0f, 20.0f));
    Canvas->RedrawPage(FALSE, TRUE, FALSE);
    const float s = Album().DpiX * Canvas->PageParams.PageSizeX / 25.4f / 400.0f;

    // The bitmaps must stay alive until the end of the test, since freeing them would give the
    // memory back. The failed request below shows that none is left.
    std::vector<std::unique_ptr<Gdiplus::Bitmap>> held = TakeAllRenderMemory();
    ASSERT_FALSE(held.empty());
    ASSERT_FALSE(NewRenderBitmap(64.0, 64.0)) << "the screen's renderings may hold no more";
    // Compared again after each save, so a picture that kept any render memory would be noticed.
    const double live = LiveRenderPixels();
    for (const bool both : {false, true})
    {
        SCOPED_TRACE(both ? "both" : "one");
        Focus(red);
        if (both)
            Canvas->SelectElement(IndexOf(blue), TRUE);
        const QString path = FilePath(both ? "both.png" : "one.png");
        dialog.Answer = FromQString(path);
        Canvas->SaveSelectedAsImage();
        EXPECT_TRUE(Boxes.Texts().empty());
        const QImage image(path);
        ASSERT_FALSE(image.isNull());
        // The picture begins at the red rectangle's top left.
        EXPECT_EQ(image.pixel(int(20.0f * s), int(10.0f * s)), 0xFFFF0000u);
        if (both)
        {
            // The blue frame starts 60 units right of and 30 below the red one, and half its size
            // is 20 by 10, so its centre lies at 80, 40.
            EXPECT_EQ(image.pixel(int(80.0f * s), int(40.0f * s)), 0xFF0000FFu);
        }
        EXPECT_EQ(LiveRenderPixels(), live);
    }
}

// A selected photo too large to decode would leave a hole in the picture: nothing is saved, with the
// message of a failed save; alone or next to a shape that renders.
TEST_F(CanvasClipboardTest, ASelectionWithAPhotoTooLargeToDecodeIsNotSaved)
{
    ScriptedFileDialog dialog;
    const QString source = FilePath("huge.png");
    {
        // The inner block closes the file, so its bytes are on disk before the canvas reads it.
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(BlackPng(OversizedPictureSide, OversizedPictureSide));
    }
    CRendImage* photo = AddPicture(RectF(10.0f, 10.0f, 40.0f, 40.0f));
    photo->PictureName = FromQString(source);
    photo->PicStore = STORE_FILE;
    // Size and crop are set by hand to the full picture, so the photo asks to be drawn whole.
    photo->SourceWidth = photo->SourceHeight = float(OversizedPictureSide);
    photo->CropRect = photo->CropBase = RectF(0.0f, 0.0f, photo->SourceWidth, photo->SourceHeight);
    CShapeImage* shape = Add(std::make_unique<CShapeImage>(Rectangle), RectF(70.0f, 40.0f, 40.0f, 20.0f));
    Canvas->RedrawPage(FALSE, TRUE, FALSE);

    for (const bool both : {false, true})
    {
        SCOPED_TRACE(both ? "with the shape" : "alone");
        // Cleared so that each round must produce exactly one message of its own.
        Boxes.Clear();
        Focus(photo);
        if (both)
            Canvas->SelectElement(IndexOf(shape), TRUE);
        const QString saved = FilePath(both ? "both.png" : "photo.png");
        dialog.Answer = FromQString(saved);
        Canvas->SaveSelectedAsImage();
        // The failure must not leave a file behind, not even a partly drawn one with just the
        // shape.
        EXPECT_FALSE(QFile::exists(saved));
        EXPECT_EQ(Boxes.Texts(), std::vector<CString>{"保存图片失败：" + FromQString(saved)});
    }
}
