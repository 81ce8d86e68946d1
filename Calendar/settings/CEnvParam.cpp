/*
 * Fills the designer's shared settings with defaults, stores them in two files and repairs what is
 * read back. The constructor sets up a working state; LoadSettings then finds the program folder
 * and reads both files over it, and SaveSettings writes them again. Both records are plain
 * sequences of values without field tags, so the storing and loading branches must list the same
 * fields in the same order. The object also keeps the stream-rename map, whose arrays and indices
 * must change together, and the server row, which is copied under a lock.
 */
#include "Calendar/settings/CEnvParam.h"

#include "Calendar/settings/DesignerDocument.h"
#include "Calendar/settings/SettingsFile.h"
#include "Calendar/settings/StreamName.h"
#include "platform/core/CFile.h"
#include "platform/core/CTime.h"
#include "platform/system/Folders.h"
#include "platform/system/RegistryKey.h"

#include <cmath>
#include <iterator>

IMPLEMENT_RUNTIME_CLASS(CEnvParam, CObject, 1)

CEnvParam theEnvParam;

namespace
{

// A COLORREF has blue in its high byte: 0x7D491F is red 1F, green 49, blue 7D. The table is six
// rows of ten, and its order is the index order of ThemeColors.
constexpr COLORREF ThemePalette[CEnvParam::ThemeColorCount] = {
    0xFFFFFF, 0x000000, 0xE1ECEE, 0x7D491F, 0xBD814F, 0x4D50C0, 0x59BB9B, 0xA26480, 0xC6AC4B, 0x4696F7,
    0xF2F2F2, 0x7F7F7F, 0xC3D9DD, 0xF0D9C6, 0xF1E5DB, 0xDBDCF2, 0xDDF1EB, 0xECE0E5, 0xF3EEDB, 0xDAEAFD,
    0xD8D8D8, 0x595959, 0x97BDC4, 0xE2B38D, 0xE4CCB8, 0xB7B9E5, 0xBCE3D7, 0xD9C1CC, 0xE8DDB7, 0xB5D5FB,
    0xBFBFBF, 0x3F3F3F, 0x538993, 0xD48D54, 0xD7B395, 0x9496D9, 0x9BD6C2, 0xC7A2B2, 0xDCCD92, 0x8FC0FA,
    0xA5A5A5, 0x262626, 0x294449, 0x5D3617, 0x926036, 0x343795, 0x3C9276, 0x7A495F, 0x9B8531, 0x096CE3,
    0x7F7F7F, 0x0C0C0C, 0x101B1D, 0x3E240F, 0x614024, 0x232463, 0x28614F, 0x51313F, 0x675820, 0x064898,
};

constexpr COLORREF StandardPalette[CEnvParam::PaletteSize] = {
    0x0000C0, 0x0000FF, 0x00C0FF, 0x00FFFF, 0x50D092, 0x50B000, 0xF0B000, 0xC07000, 0x602000, 0xA03070,
};

// Unlike the COLORREF palettes, red is the high byte here. theEnvParam is defined above these
// tables and its constructor reads them, so their initialisers must stay compile-time constants; a
// table filled at run time would still be empty at that point.
struct GradientStop
{
    DWORD rgb; // 0xRRGGBB
    float position;
};

// The preset gradients of the fill dialog, in the order of its preset list.
const std::initializer_list<GradientStop> PresetGradientStops[CEnvParam::PresetGradientCount] = {
    {{0x020082, 0}, {0x69008e, 0.31f}, {0xc0005d, 0.67f}, {0xfb0005, 0.89f}, {0xff7b00, 1}},
    {{0x000000, 0}, {0x040040, 0.21f}, {0x96083c, 0.75f}, {0xfebb00, 1}},
    {{0x000000, 0}, {0x1117aa, 0.55f}, {0x8b3a94, 1}},
    {{0x5e9eff, 0}, {0xfeebfa, 1}},
    {{0xd9e9f3, 0},
     {0x7690b9, 0.14f},
     {0xffffff, 0.52f},
     {0x843734, 0.58f},
     {0xbf524e, 0.71f},
     {0xebd8d2, 0.94f},
     {0x63362d, 1}},
    {{0xfc9fca, 0},
     {0xf8b049, 0.17f},
     {0xfee1ee, 0.63f},
     {0xc80d4f, 0.69f},
     {0xb43c83, 0.81f},
     {0xf6ad4b, 1}},
    {{0x03d4a8, 0}, {0x0ca5e4, 0.56f}, {0x007ede, 0.81f}, {0x005dc0, 1}},
    {{0xcbccff, 0},
     {0x9dccff, 0.17f},
     {0x9a67ff, 0.37f},
     {0xc996ff, 0.59f},
     {0x9accff, 0.82f},
     {0xcbccff, 1}},
    {{0xfff100, 0}, {0xff7000, 0.47f}, {0xff1700, 0.65f}, {0x500808, 1}},
    {{0x8488c4, 0}, {0xd3ddfe, 0.53f}, {0xd2dcfc, 0.85f}, {0x97ac96, 1}},
    {{0xddebcf, 0}, {0x94b369, 0.54f}, {0x176c14, 1}},
    {{0x3399ff, 0},
     {0x00cccc, 0.17f},
     {0x48b4e4, 0.31f},
     {0x9899fe, 0.47f},
     {0x2f6794, 0.61f},
     {0x3334cb, 0.71f},
     {0x1070fd, 0.82f},
     {0x096cd1, 0.9f},
     {0x00669c, 1}},
    {{0xfbeac7, 0}, {0xfee6ef, 0.18f}, {0xfac77d, 0.37f}, {0xfbaa7d, 0.6f}, {0xfbd39b, 0.82f}, {0xfee7f0, 1}},
    {{0xffefd1, 0}, {0xeee8d0, 0.68f}, {0xd1c39f, 1}},
    {{0xd6b19c, 0}, {0xd49f6f, 0.29f}, {0xa8582b, 0.68f}, {0x673012, 1}},
    {{0xa503ab, 0}, {0x081afa, 0.2f}, {0x1c8d48, 0.36f}, {0xfffd00, 0.52f}, {0xed3a22, 0.75f}, {0xa804a9, 1}},
    {{0xff3498, 0}, {0xff6732, 0.25f}, {0xffff00, 0.5f}, {0x35b972, 0.7f}, {0x3267fd, 1}},
    {{0xe6dcac, 0}, {0xc7ac4c, 0.3f}, {0xe5d689, 0.45f}, {0xc7ad4d, 0.77f}, {0xe5dbaa, 1}},
    {{0xfbe4ad, 0}, {0xbe932c, 0.13f}, {0xfbe4ae, 0.63f}, {0x845f18, 0.69f}, {0xf8e1b5, 1}},
    {{0x845700, 0},
     {0xfda600, 0.14f},
     {0x845700, 0.29f},
     {0xf9a500, 0.44f},
     {0x845700, 0.58f},
     {0xfea700, 0.71f},
     {0x845700, 0.87f},
     {0xf9a500, 1}},
    {{0xfcfcfc, 0},
     {0x222222, 0.16f},
     {0xfcfcfc, 0.18f},
     {0x646464, 0.41f},
     {0xcccccc, 0.53f},
     {0xcccccc, 0.67f},
     {0x292929, 0.75f},
     {0xf9f9f9, 0.79f},
     {0x818181, 1}},
    {{0xcacaca, 0}, {0x606060, 0.12f}, {0x606060, 0.2f}, {0xffffff, 0.63f}, {0x2c2c2c, 0.7f}, {0xe8e8e8, 1}},
    {{0xffffff, 0}, {0x7d8496, 0.32f}, {0xe5e5e5, 0.47f}, {0x7e8596, 0.85f}, {0xe3e3e4, 1}},
    {{0x000083, 0},
     {0x0046fe, 0.13f},
     {0x000083, 0.28f},
     {0x0046fe, 0.44f},
     {0x000083, 0.58f},
     {0x0046fe, 0.72f},
     {0x000083, 0.87f},
     {0x0046fe, 1}},
};

// The finite test also rejects NaN, which a plain "<= 0" comparison would let through.
bool IsPositiveFinite(float value)
{
    return std::isfinite(value) && value > 0.0f;
}

} // namespace

CEnvParam::CEnvParam()
{
    for (CString& folder : ReservedFolders)
        folder = "c:\\";
    ReservedText1 = "0";
    ProgramVersion = "1.0.1";
    ProgramDate = "2011/12/26";

    // The face name comes first: every style made from here on takes it from the global instance.
    DefaultFaceName = "宋体";
    CurrentStyle = std::make_unique<CFontstyle>();

    // SetCalendarDefaults leaves year and month alone, so they are given their start values here,
    // from today's date.
    const CTime now = CTime::GetCurrentTime();
    CalendarParams.Year = now.GetYear();
    CalendarParams.Month = now.GetMonth();
    SetCalendarDefaults();

    DocumentFolder = GetDocumentFolder();
    // A provisional value: LoadSettings replaces it with the folder found through the registry.
    ProgramFolder = DocumentFolder;
    // The "::" matters: the member function of the same name returns TempFolder itself, which is
    // still empty here.
    TempFolder = ::GetTempFolder();

    std::copy(std::begin(ThemePalette), std::end(ThemePalette), ThemeColors);
    std::fill(std::begin(RecentColors), std::end(RecentColors), COLORREF(0xFFFFFF));
    std::copy(std::begin(StandardPalette), std::end(StandardPalette), StandardColors);

    for (int i = 0; i < PresetGradientCount; ++i)
    {
        for (const GradientStop& stop : PresetGradientStops[i])
        {
            // The table holds no alpha, so it is added here: 0x020082 becomes the opaque
            // 0xFF020082.
            PresetGradients[i].Colors.Add(0xFF000000u | stop.rgb);
            PresetGradients[i].Positions.Add(stop.position);
        }
    }
}

CEnvParam::~CEnvParam() = default;

tagSYSTEMINFO CEnvParam::GetSystemInfo() const
{
    // The returned copy is made before the lock is released, so a caller gets a whole row and can
    // read it without holding the lock.
    std::lock_guard lock(m_systemInfoLock);
    return SystemInfo;
}

void CEnvParam::SetSystemInfo(const tagSYSTEMINFO& info)
{
    std::lock_guard lock(m_systemInfoLock);
    SystemInfo = info;
}

FtpServerInfo CEnvParam::GetFtpServerInfo() const
{
    // One snapshot supplies all six fields, so the address, user and password cannot come from two
    // different rows if another thread stores a new one meanwhile.
    const tagSYSTEMINFO info = GetSystemInfo();
    return FtpServerInfo{info.FTPAddress,  info.FTPUser,  info.FTPPassword,
                         info.FTPAddress2, info.FTPUser2, info.FTPPassword2};
}

void CEnvParam::RereadServerInfo()
{
    // The server is asked outside the lock: the read may wait for the connection's time-out.
    if (ServerInfoReader)
        SetSystemInfo(ServerInfoReader());
}

// The flags are separate fields, so a new one has to be added to this list by hand. StyleChanged,
// PageBackChanged and SpareChangeFlags are not in it and keep their values.
void CEnvParam::SetStyleChangeFlags(int value)
{
    for (int* flag : {&AlignChanged,
                      &DirectionChanged,
                      &SpacingChanged,
                      &FaceChanged,
                      &SizeChanged,
                      &BoldChanged,
                      &ItalicChanged,
                      &FillChanged,
                      &LineColorChanged,
                      &LineStyleChanged,
                      &LineWidthChanged,
                      &TransparencyChanged,
                      &ShadowColorChanged,
                      &ShadowTypeChanged,
                      &ShadowOffsetXChanged,
                      &ShadowOffsetYChanged,
                      &ShadowTransparencyChanged,
                      &ShadowFadeChanged,
                      &StyleFlagChanged,
                      &SameHeightChanged})
        *flag = value;
}

// Records one pair, or gives a known new name another old name. For example (P, A) puts P and A at
// index 0; a later (P, B) finds index 0 again, takes it out of A's set and files it under B, so A
// no longer leads to P.
void CEnvParam::SetStreamRename(const CString& newName, const CString& oldName)
{
    // The array's size before the insertion is the index the name gets if it is new; for a known
    // name the stored index stays and the size is ignored.
    const auto [found, added] =
        m_renameNewIndex.try_emplace(StreamNameKey(newName), RenameNewNames.GetSize());
    const int index = found->second;
    if (added)
        RenameNewNames.Add(newName);
    // Brings the old names up to the same length. Each placeholder is indexed under the empty
    // name, so that the replacement below can treat it like any other earlier old name.
    while (RenameOldNames.GetSize() <= index)
        m_renameOldIndices[StreamNameKey(CString())].insert(RenameOldNames.Add(CString()));
    const std::string replacedKey = StreamNameKey(RenameOldNames[index]);
    // The index must leave the set of the name it stood under before the array entry is
    // overwritten, because the key is derived from that entry. Sets that become empty are dropped.
    if (const auto replaced = m_renameOldIndices.find(replacedKey); replaced != m_renameOldIndices.end())
    {
        replaced->second.erase(index);
        if (replaced->second.empty())
            m_renameOldIndices.erase(replaced);
    }
    RenameOldNames[index] = oldName;
    m_renameOldIndices[StreamNameKey(oldName)].insert(index);
}

// The set is ordered, so its first element is the lowest index. With (P, A) and (Q, A) recorded, A
// gives P; after P is moved to another old name, A gives Q.
CString CEnvParam::GetRenamedStreamName(const CString& oldName) const
{
    // The first pair recorded for the old name.
    const auto found = m_renameOldIndices.find(StreamNameKey(oldName));
    if (found == m_renameOldIndices.end() || found->second.empty())
        return CString();
    const int index = *found->second.begin();
    return index < RenameNewNames.GetSize() ? RenameNewNames[index] : CString();
}

// The two maps hold positions in the two arrays, so all four are emptied together; an index left
// behind would point at a wrong or absent name.
void CEnvParam::ClearStreamRenames()
{
    RenameNewNames.RemoveAll();
    RenameOldNames.RemoveAll();
    m_renameNewIndex.clear();
    m_renameOldIndices.clear();
}

// The record is positional: adding, removing or moving a field in one branch without the other
// shifts every value after it, and files already written no longer read correctly.
void CEnvParam::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar << ProgramVersion << ProgramDate;
        for (const CString& folder : ReservedFolders)
            ar << folder;
        ar << Reserved1 << Reserved2 << UndoLevelsSetting;
        ar << ReservedTextA << ReservedTextB << ReservedText1 << ReservedText2 << ReservedText3;
        ar << PageTurnStep << Reserved3 << ShowRulers << ShowGrid << GridSpacing << NudgeStep << Reserved4
           << KeepFileDate;
        for (const CString& text : DocumentStrings)
            ar << text;
        ar << CanvasDpi << CanvasWidth << CanvasHeight;
        return;
    }

    // The running program keeps its own version, release date and file-date flag.
    CString droppedText;
    // The values that are not kept must still be read, or the fields behind them would be taken
    // from the wrong place.
    int droppedNumber = 0;
    ar >> droppedText >> droppedText;
    for (CString& folder : ReservedFolders)
        ar >> folder;
    ar >> Reserved1 >> Reserved2 >> UndoLevelsSetting;
    ar >> ReservedTextA >> ReservedTextB >> ReservedText1 >> ReservedText2 >> ReservedText3;
    ar >> PageTurnStep >> Reserved3 >> ShowRulers >> ShowGrid >> GridSpacing >> NudgeStep >> Reserved4 >>
        droppedNumber;
    for (CString& text : DocumentStrings)
        ar >> text;
    ar >> CanvasDpi >> CanvasWidth >> CanvasHeight;

    // A depth above the limit is not clamped to it: 100 stays, 101 becomes 5.
    if (UndoLevelsSetting > 100)
        UndoLevelsSetting = 5;
    RepairLoadedSettings();
    // The depth in use follows the stored setting only here, once the whole record has been read
    // and checked.
    UndoLevels = UndoLevelsSetting;
}

// Runs after a complete read and also after a failed one, where some of these fields may already
// hold values from the damaged file.
void CEnvParam::RepairLoadedSettings()
{
    if (GridSpacing <= 0)
        GridSpacing = 100;
    if (PageTurnStep <= 0)
        PageTurnStep = 15;
    if (!IsPositiveFinite(CanvasDpi))
        CanvasDpi = 300.0f;
    if (!IsPositiveFinite(CanvasWidth))
        CanvasWidth = 290.0f;
    if (!IsPositiveFinite(CanvasHeight))
        CanvasHeight = 210.0f;
}

// The folders and the canvas size and resolution are not reset here; LoadEnvFile, which calls
// this, has the canvas values checked by RepairLoadedSettings afterwards.
void CEnvParam::ResetEnvDefaults()
{
    Reserved1 = Reserved2 = Reserved3 = NudgeStep = 1;
    for (CString& folder : ReservedFolders)
        folder = "c:\\";
    ReservedTextA.Empty();
    ReservedTextB.Empty();
    ReservedText2.Empty();
    ReservedText3.Empty();
    UndoLevels = UndoLevelsSetting = 5;
    GridSpacing = 100;
    ShowRulers = ShowGrid = 0;
    PageTurnStep = 15;
    ClearStreamRenames();
    // Five factors are copied into an array of seven, so the last two entries keep what they held.
    const float zoom[] = {1.0f, 1.0f, 1.5f, 2.5f, 3.0f};
    std::copy(std::begin(zoom), std::end(zoom), ZoomFactors);
    ScreenDpiX = ScreenDpiY = 96.0f;
}

// The program folder has to be known first, because both loaders build their paths from it. Their
// outcome is not passed on, since each leaves usable values behind when its file is missing or
// damaged.
int CEnvParam::LoadSettings()
{
    ProgramFolder = GetProgramFolder("VelmoCalendar\\path");
    LoadEnvFile();
    LoadCalParam();
    return 1;
}

LONG WriteRegString(const char* value, const CString& keyPath, const CString& valueName)
{
    RegistryKey key;
    // Creation comes before the null test, so when both go wrong the caller gets the registry's
    // error and not the one for the null value.
    const LONG result = key.Create(keyPath);
    if (result != ERROR_SUCCESS)
        return result;
    if (!value)
        return ERROR_INVALID_DATA;
    return key.SetStringValue(valueName, value);
}

int CEnvParam::LoadEnvFile()
{
    const CString path = ReadableProgramFile(ProgramFolder, "Calendar.env");
    CFile file;
    // When the file cannot be opened nothing has been changed yet, so the values already in the
    // object stay in force. While it is read, other processes are kept from writing to it.
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return 0;
    try
    {
        CArchive ar(&file, CArchive::load);
        Serialize(ar);
        ar.Close();
        file.Close();
        return 1;
    }
    catch (const CException&)
    {
        // A damaged file: reset, keep the folders, and drop the file so that the next save writes a
        // fresh one.
        const CString documentFolder = DocumentFolder;
        const CString programFolder = ProgramFolder;
        ResetEnvDefaults();
        DocumentFolder = documentFolder;
        ProgramFolder = programFolder;
        // The reset skips the canvas values, and a read that broke off late may already have
        // stored an unusable one.
        RepairLoadedSettings();
        // The file has to be closed before it can be deleted; Abort closes it without throwing,
        // which matters inside a handler.
        file.Abort();
        try
        {
            CFile::Remove(path);
        }
        catch (const CFileException&)
        {
        }
        return 0;
    }
}

// The result speaks for "Calendar.env" alone; a failure to write the calendar parameters does not
// show in it.
int CEnvParam::SaveSettings()
{
    SaveCalParam();
    // The open document's strings are taken over just before writing. Without a document, the
    // strings already held here are written again.
    if (CurrentDocument)
    {
        for (int i = 0; i < DocumentStringCount; ++i)
            DocumentStrings[i] = CurrentDocument->DocumentStrings[i];
    }
    return WriteSettingsFile(WritableProgramFile(ProgramFolder, "Calendar.env"),
                             [this](CArchive& ar) { Serialize(ar); })
               ? 1
               : 0;
}

// Also the fallback for a missing or damaged "calparam.env", so a field added to that record needs
// a default here, or a partly read value would survive.
void CEnvParam::SetCalendarDefaults()
{
    CalendarSettings& p = CalendarParams;
    p.TitleHeight = 40.0f;
    p.WeekdayHeight = 30.0f;
    p.DateHeight = 40.0f;
    p.DateWidth = 40.0f;
    p.ShowLunar = 1;
    p.WeekLayout = 1;
    p.SixthWeekMode = 0;
    p.MonthNameStyle = 0;
    p.WeekdayNameStyle = 0;
    p.TitleAlign = 4;
    p.DateAlign = 1;
    p.LunarAlign = 1;
    p.CellVAlign = 1;
    p.GridStyle = 0;
    p.GridWidth = 1;
    p.GridColor = 0xC0C0C0;
    // Each fill is replaced by a new style and the old one is destroyed, so a raw pointer to a
    // fill must not be kept across this call.
    for (std::unique_ptr<CFontstyle>* fill : {&p.TitleFill, &p.WeekdayFill, &p.DateFill})
    {
        auto style = std::make_unique<CFontstyle>();
        style->FillType = -1;
        style->LineStyle = 5;
        *fill = std::move(style);
    }
    p.SundayColor = 0x0000FF;
    p.SaturdayColor = 0x0000FF;
    // In COLORREF order this is red FF, green C9, blue 0E.
    p.HolidayColor = 0x0EC9FF;
    p.TitleColor = p.WeekdayColor = p.DateColor = 0;
    p.TitleFace = p.WeekdayFace = p.DateFace = "Arial";
    p.TitleSize = 26;
    p.WeekdaySize = 17;
    p.DateSize = 22;
    p.TitleSubFace = p.LunarFace = "宋体";
    p.TitleSubSize = 20;
    p.LunarSize = 12;
    for (int i = 0; i < 4; ++i)
        p.Bold[i] = p.Italic[i] = 0;
    p.LunarOwnLine = 1;
    p.Horizontal = 1;
    p.MonthPrefix.Empty();
    p.MonthSuffix.Empty();
    CalendarChanges.SetAll(1);
}

// Reads or writes the calendar parameters in file order. Year and Month are not part of the
// record, so they keep the values of the running program. A read that throws leaves the fields
// before the break overwritten; LoadCalParam then sets the defaults again.
void CEnvParam::SerializeCalParam(CArchive& ar)
{
    CalendarSettings& p = CalendarParams;
    // The members refer straight into CalendarParams, so one table serves both directions, and
    // reading through a const Group still changes the settings.
    struct Group
    {
        CFontstyle* fill;
        COLORREF& weekendColor;
        COLORREF& textColor;
        CString& face;
        int& size;
    };
    // The rows give the file order, which pairs the Sunday colour with the title, the Saturday
    // colour with the weekdays and the holiday colour with the dates. The fills must exist by now;
    // the constructor creates them through SetCalendarDefaults.
    const Group groups[] = {
        {p.TitleFill.get(), p.SundayColor, p.TitleColor, p.TitleFace, p.TitleSize},
        {p.WeekdayFill.get(), p.SaturdayColor, p.WeekdayColor, p.WeekdayFace, p.WeekdaySize},
        {p.DateFill.get(), p.HolidayColor, p.DateColor, p.DateFace, p.DateSize},
    };
    if (ar.IsStoring())
    {
        ar << p.TitleHeight << p.WeekdayHeight << p.DateHeight << p.DateWidth;
        // The layout comes before the lunar switch in the file.
        ar << p.WeekLayout << p.ShowLunar;
        ar << p.SixthWeekMode << p.MonthNameStyle << p.WeekdayNameStyle << p.TitleAlign << p.DateAlign
           << p.LunarAlign << p.CellVAlign << p.GridStyle << p.GridWidth << p.GridColor;
        for (const Group& g : groups)
        {
            g.fill->Serialize(ar);
            ar << g.weekendColor << g.textColor << g.face << g.size;
        }
        // The two arrays are interleaved in the file: bold 0, italic 0, bold 1, italic 1 and so
        // on.
        for (int i = 0; i < 4; ++i)
            ar << p.Bold[i] << p.Italic[i];
        ar << p.TitleSubFace << p.LunarFace;
        ar << p.TitleSubSize << p.LunarSize << p.LunarOwnLine << p.Horizontal;
        ar << p.MonthPrefix << p.MonthSuffix;
        return;
    }
    ar >> p.TitleHeight >> p.WeekdayHeight >> p.DateHeight >> p.DateWidth;
    ar >> p.WeekLayout >> p.ShowLunar;
    ar >> p.SixthWeekMode >> p.MonthNameStyle >> p.WeekdayNameStyle >> p.TitleAlign >> p.DateAlign >>
        p.LunarAlign >> p.CellVAlign >> p.GridStyle >> p.GridWidth >> p.GridColor;
    for (const Group& g : groups)
    {
        g.fill->Serialize(ar);
        ar >> g.weekendColor >> g.textColor >> g.face >> g.size;
    }
    for (int i = 0; i < 4; ++i)
        ar >> p.Bold[i] >> p.Italic[i];
    ar >> p.TitleSubFace >> p.LunarFace;
    ar >> p.TitleSubSize >> p.LunarSize >> p.LunarOwnLine >> p.Horizontal;
    ar >> p.MonthPrefix >> p.MonthSuffix;
}

void CEnvParam::RepairCalendarParams()
{
    CalendarSettings& p = CalendarParams;
    // Both bounds are allowed values. Anything outside goes to the fallback, not to the nearer
    // bound: a WeekLayout of 9 becomes 1, not 4.
    const auto keepIn = [](int& value, int low, int high, int fallback)
    {
        if (value < low || value > high)
            value = fallback;
    };
    keepIn(p.WeekLayout, 1, 4, 1);
    keepIn(p.SixthWeekMode, 0, 2, 0);
    keepIn(p.MonthNameStyle, 0, 5, 0);
    keepIn(p.WeekdayNameStyle, 0, 4, 0);
    keepIn(p.TitleAlign, 0, 8, 4);
    keepIn(p.DateAlign, 0, 2, 1);
    keepIn(p.LunarAlign, 0, 2, 1);
    keepIn(p.CellVAlign, 0, 2, 1);
    keepIn(p.GridStyle, 0, 4, 0);
    // Heights and widths have no upper limit here; zero, negative, infinite and NaN values are
    // replaced.
    const auto keepPositive = [](float& value, float fallback)
    {
        if (!IsPositiveFinite(value))
            value = fallback;
    };
    keepPositive(p.TitleHeight, 40.0f);
    keepPositive(p.WeekdayHeight, 30.0f);
    keepPositive(p.DateHeight, 40.0f);
    keepPositive(p.DateWidth, 40.0f);
}

void CEnvParam::SaveCalParam()
{
    WriteSettingsFile(WritableProgramFile(ProgramFolder, "calparam.env"),
                      [this](CArchive& ar) { SerializeCalParam(ar); });
}

void CEnvParam::LoadCalParam()
{
    CFile file;
    if (!file.Open(ReadableProgramFile(ProgramFolder, "calparam.env"),
                   CFile::modeRead | CFile::shareDenyWrite))
    {
        // This also raises the calendar change flags, whereas a successful read leaves them as
        // they were.
        SetCalendarDefaults();
        return;
    }
    try
    {
        CArchive ar(&file, CArchive::load);
        SerializeCalParam(ar);
        ar.Close();
        // The check comes after the whole record has been read, so it sees the final values.
        RepairCalendarParams();
    }
    catch (const CException&)
    {
        SetCalendarDefaults();
    }
    // Reached after success and failure alike. The archive is already destroyed when its try block
    // ends, so the file is closed after it. A damaged file is left on disk here, unlike
    // "Calendar.env".
    file.Abort();
}
