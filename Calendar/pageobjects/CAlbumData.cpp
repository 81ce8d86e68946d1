#include "Calendar/pageobjects/CAlbumData.h"

#include "Calendar/pageobjects/PictureSource.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/RecordErrors.h"
#include "platform/system/AppProfile.h"
#include "platform/system/MessageBox.h"

#include <QString>

#include <atomic>

IMPLEMENT_RUNTIME_CLASS(CAlbumData, CObject, VERSIONABLE_SCHEMA | 2)

namespace
{
constexpr int AlbumFormatNumber = 10;
// More pages than any album holds; a larger count in a file is damage, and would only make the slot
// list enormous.
constexpr int MaxPageCount = 10000;

// The maker's home page shown with the version message: [Settings] HomePage in the designer's profile.
CString HomePageAddress()
{
    AppProfile profile(AppProfile::DefaultFilePath(QStringLiteral("Calendar")));
    return profile.GetProfileString("Settings", "HomePage");
}

CString VersionTooLowMessage()
{
    return CString("你的软件版本过低，无法打开该文件，请下载最新版本") + "\r\n" + "（" + HomePageAddress() +
           ")或联网在线更新，再尝试打开该文件。";
}

// The version of an old header: the text after "Version" (or all of it), leading spaces removed.
CString OldHeaderVersion(const CString& versionText)
{
    const int at = versionText.Find("Version");
    CString version = at < 0 ? versionText : versionText.Mid(at + 7);
    version.TrimLeft();
    return version;
}

// The album fields the record's header carries. A header is read whole into one of these and checked
// before the album takes any of it: a damaged header never leaves its values in an album.
struct AlbumHeader
{
    // Older headers lack the layout fields: those keep the album's values.
    explicit AlbumHeader(const CAlbumData& album)
        : SplitSpreads(album.SplitSpreads), SinglePage(album.SinglePage), LayoutMode(album.LayoutMode)
    {
    }
    void ApplyTo(CAlbumData& album) const
    {
        album.PageWidth = PageWidth;
        album.PageHeight = PageHeight;
        album.Origin = Origin;
        album.CoverMargin = CoverMargin;
        album.CoverMarginAlt = CoverMarginAlt;
        album.SpineWidth = SpineWidth;
        album.PageCount = PageCount;
        album.DpiX = DpiX;
        album.DpiY = DpiY;
        album.Title = Title;
        album.Option = Option;
        album.AlbumKind = AlbumKind;
        album.Text1 = Text1;
        album.Text2 = Text2;
        album.SplitSpreads = SplitSpreads;
        album.SinglePage = SinglePage;
        album.LayoutMode = LayoutMode;
    }

    float PageWidth = 0.0f;
    float PageHeight = 0.0f;
    POINT Origin;
    int CoverMargin = 0;
    int CoverMarginAlt = 0;
    int SpineWidth = 0;
    int PageCount = 0;
    float DpiX = 0.0f;
    float DpiY = 0.0f;
    CString Title;
    int Option = 0;
    CString AlbumKind;
    CString Text1;
    CString Text2;
    BOOL SplitSpreads;
    BOOL SinglePage;
    int LayoutMode;
};

// The canvas size of a page in millimetres, from the geometry fields of an album or of a header read.
template <typename Geometry> SizeF PageCanvasSize(const Geometry& g, int page)
{
    const float factor = g.SinglePage ? 1.0f : 2.0f;
    if (page == 0 && g.LayoutMode != 6)
    {
        // In floating point: twice a margin need not fit an int.
        const float margins =
            2.0f *
            static_cast<float>(g.LayoutMode == 1 || g.LayoutMode == 2 ? g.CoverMarginAlt : g.CoverMargin);
        return SizeF(g.PageWidth * factor + static_cast<float>(g.SpineWidth) + margins,
                     g.PageHeight + margins);
    }
    return SizeF(g.PageWidth * factor, g.PageHeight);
}

// TRUE for a header whose page count, sizes, margins and resolution an album can work with: they become
// the slot list and the pixels of every page shown and output.
bool IsSoundHeader(const AlbumHeader& h)
{
    if (h.PageCount < 0 || h.PageCount > MaxPageCount)
        return false;
    for (const double value :
         {double(h.PageWidth), double(h.PageHeight), double(h.CoverMargin), double(h.CoverMarginAlt),
          double(h.SpineWidth), double(h.DpiX), double(h.DpiY)})
        if (!IsStoredExtent(value))
            return false;
    const SizeF cover = PageCanvasSize(h, 0);
    return IsStoredExtent(cover.Width) && IsStoredExtent(cover.Height) && IsStoredExtent(2.0 * h.PageWidth);
}

// The current page of a slot that is stored: the history has its full length and a current page.
CCanvasUndo* StoredPage(const PageHistory* history)
{
    const int entries = theEnvParam.UndoLevels + 1;
    if (!history || history->GetSize() != entries)
        return nullptr;
    return history->GetAt(entries - 1);
}
} // namespace

std::unique_ptr<PageHistory> MakeEmptyHistory()
{
    auto history = std::make_unique<PageHistory>();
    const int entries = std::max(theEnvParam.UndoLevels, 0) + 1;
    for (int i = 0; i < entries; ++i)
        history->Add(nullptr);
    return history;
}

std::unique_ptr<CAlbumData, AlbumDeleter> MakeAlbumData()
{
    return std::unique_ptr<CAlbumData, AlbumDeleter>(new CAlbumData,
                                                     AlbumDeleter{[](CAlbumData* album) { delete album; }});
}

namespace
{
unsigned long long NewPagesGeneration()
{
    static std::atomic<unsigned long long> last{0};
    return ++last;
}
} // namespace

CAlbumData::CAlbumData() : AlbumKind("自定义画册"), Title("我的日历"), m_pagesGeneration(NewPagesGeneration())
{
    PageHistories.push_back(MakeEmptyHistory());
    PageFlags.Add(0);
}

CAlbumData::~CAlbumData()
{
    FreePages();
    // The photos decoded for the album's pages are of no use to the next one.
    ReleaseDecodedPictures();
}

void CAlbumData::FreePages()
{
    PageHistories.clear();
    PageFlags.RemoveAll();
}

void CAlbumData::ResetPages()
{
    FreePages();
    m_pagesGeneration = NewPagesGeneration();
    const int count = std::max(SinglePage ? PageCount : PageCount / 2 + 2, 0);
    for (int i = 0; i < count; ++i)
    {
        PageHistories.push_back(MakeEmptyHistory());
        PageFlags.Add(0);
    }
}

int CAlbumData::LastSlot() const
{
    return SinglePage ? PageCount - 1 : PageCount / 2 + 1;
}

void CAlbumData::SetPageHistory(int slot, std::unique_ptr<PageHistory> history)
{
    if (slot > LastSlot())
        return;
    if (slot < 0 || slot >= static_cast<int>(PageHistories.size()))
        ThrowArchiveException(CArchiveException::badIndex);
    PageHistories[static_cast<size_t>(slot)] = std::move(history);
}

void CAlbumData::Serialize(CArchive& ar)
{
    m_readToEnd = false;
    try
    {
        if (ar.IsStoring())
            Store(ar);
        else
            Load(ar);
    }
    catch (const CFileException& e)
    {
        ShowMessageBox(e.m_cause == CFileException::diskFull ? "硬盘空间不足!"
                                                             : "文件格式出错，请确认后再试。");
        theEnvParam.LoadError = 1;
    }
    catch (const CArchiveException& e)
    {
        if (e.m_cause != CArchiveException::none)
            ShowMessageBox("文件格式错误!");
        theEnvParam.LoadError = 1;
    }
}

void CAlbumData::Store(CArchive& ar)
{
    ar << AlbumFormatNumber << CString("CfVersion1,") + theEnvParam.ProgramVersion;
    ar << PageWidth << PageHeight << Origin;
    ar << CoverMargin << CoverMarginAlt << SpineWidth << PageCount;
    ar << DpiX << DpiY << Title << Option;
    ar << AlbumKind << Text1 << Text2;
    ar << SplitSpreads << SinglePage << LayoutMode;

    std::vector<int> stored;
    for (size_t slot = 0; slot < PageHistories.size(); ++slot)
        if (StoredPage(PageHistories[slot].get()))
            stored.push_back(static_cast<int>(slot));
    ar << static_cast<int>(stored.size());
    for (const int slot : stored)
    {
        ar << slot;
        StoredPage(PageHistories[static_cast<size_t>(slot)].get())->Serialize(ar);
    }
}

void CAlbumData::Load(CArchive& ar)
{
    int format = 0;
    CString versionText;
    ar >> format >> versionText;
    // Reading on would leave an empty or partial album that a later save writes over the user's file.
    if (format != AlbumFormatNumber)
        EndLoadAfterMessage("文件格式错误!");
    const int comma = versionText.Find(',');
    const CString writtenBy = comma < 0 ? CString() : versionText.Mid(comma + 1);
    if (writtenBy > theEnvParam.ProgramVersion)
        EndLoadAfterMessage(VersionTooLowMessage());
    theEnvParam.LoadError = 0;

    const bool current = versionText.Find("CfVersion1") >= 0;
    const CString oldVersion = OldHeaderVersion(versionText);
    AlbumHeader h(*this);
    if (current || oldVersion >= CString("1.091"))
    {
        ar >> h.PageWidth >> h.PageHeight >> h.Origin;
        ar >> h.CoverMargin >> h.CoverMarginAlt >> h.SpineWidth >> h.PageCount;
    }
    else
    {
        char dropped[16];
        ar.ReadExact(dropped, sizeof dropped);
        ar >> h.PageWidth >> h.PageHeight >> h.Origin;
        ar >> h.CoverMargin >> h.CoverMarginAlt >> h.SpineWidth;
        if (oldVersion < CString("1.06"))
        {
            int droppedNumber = 0;
            CString droppedText;
            ar >> droppedNumber >> droppedText;
        }
        ar >> h.PageCount;
    }
    ar >> h.DpiX >> h.DpiY >> h.Title >> h.Option;
    ar >> h.AlbumKind >> h.Text1 >> h.Text2;
    if (current || oldVersion >= CString("2.1"))
        ar >> h.SplitSpreads >> h.SinglePage >> h.LayoutMode;
    if (!IsSoundHeader(h))
        ThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
    h.ApplyTo(*this);

    ResetPages();
    LoadPages(ar, !current);
}

void CAlbumData::LoadPages(CArchive& ar, bool oldLayout)
{
    int count = 0;
    ar >> count;
    // Each page takes at least its slot index and the length byte of its first string.
    if (count < 0)
        ThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
    ar.CheckAvailable(static_cast<ULONGLONG>(count), sizeof(int) + 1);
    const int lastEntry = std::max(theEnvParam.UndoLevels, 0);
    for (int k = 0; k < count; ++k)
    {
        int slot = 0;
        ar >> slot;
        auto page = std::make_unique<CCanvasUndo>();
        page->Serialize(ar);
        // A page that comes back flagged was read to its end: the current layout reads on, so that the
        // album and the pictures after it are read whole. The older layout stops at it, dropping it with
        // everything after it; what follows it is then unread, a format error of the record.
        if (oldLayout && theEnvParam.LoadError)
            ThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
        page->MakeLibraryNamesRelative(theEnvParam.ProgramFolder);
        auto history = MakeEmptyHistory();
        history->SetAt(lastEntry, std::move(page));
        SetPageHistory(slot, std::move(history));
        if (oldLayout)
            theEnvParam.Progress = static_cast<int>((k + 1LL) * 200 / count);
    }
    m_readToEnd = true;
}

void CAlbumData::CollectResources(CStringArray& names, CUIntArray& storeKinds) const
{
    for (const auto& history : PageHistories)
        if (CCanvasUndo* page = StoredPage(history.get()))
            page->CollectResources(names, storeKinds);
}

void CAlbumData::RenameResources(CStringArray& oldNames, CStringArray& newNames)
{
    for (const auto& history : PageHistories)
        if (history)
            for (const auto& page : *history)
                if (page)
                    page->RenameResources(oldNames, newNames);
}

SizeF CAlbumData::GetPageCanvasSize(int page) const
{
    if (page == -1)
        page = theEnvParam.CurrentDocument ? theEnvParam.CurrentDocument->CurrentPage : 0;
    return PageCanvasSize(*this, page);
}
