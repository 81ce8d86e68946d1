#pragma once
// CEnvParam: the designer's one settings and shared-state object. Every subsystem reads and writes its
// fields directly; it has no accessors. One global instance lives for the whole process (theEnvParam);
// further instances (a settings file read into a temporary one) have the same defaults and leave the
// global one alone.

#include "Calendar/settings/CFontstyle.h"
#include "Calendar/settings/CalendarSettings.h"
#include "Calendar/settings/tagSYSTEMINFO.h"
#include "platform/core/CArray.h"
#include "platform/core/CObject.h"
#include "platform/core/CString.h"
#include "platform/core/Geometry.h"
#include "shared/DownloadEnvironment.h"

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

class CDbConnection;
class DesignerDocument;
class DesignerView;

// One preset gradient of the fill dialog: opaque ARGB stop colours and their positions, 0.0 to 1.0.
struct PresetGradient
{
    CArray<DWORD> Colors;
    CArray<float> Positions;
};

// The download fields (DownloadActive, DownloadContinue, DownloadedBytes, DownloadTotalBytes, Progress and
// the status text) come from DownloadEnvironment: the installer-pack download thread writes them.
class CEnvParam : public CObject, public DownloadEnvironment
{
    DECLARE_RUNTIME_CLASS(CEnvParam)

public:
    static constexpr int ThemeColorCount = 60;
    static constexpr int PaletteSize = 10;
    static constexpr int PresetGradientCount = 24;
    static constexpr int ZoomLevelCount = 7;
    static constexpr int DocumentStringCount = 7;

    CEnvParam();
    ~CEnvParam() override;
    CEnvParam(const CEnvParam&) = delete;
    CEnvParam& operator=(const CEnvParam&) = delete;

    // The stream-rename map of the document being loaded: older records that carried their pictures
    // inline record here under which stream each picture now lives. New names are keys.
    void SetStreamRename(const CString& newName, const CString& oldName);
    // The new name recorded for oldName (the first pair recorded), or empty.
    CString GetRenamedStreamName(const CString& oldName) const;
    // Empties the map. A document load calls it before reading, so that the pairs of an earlier load
    // cannot answer the lookups of this one.
    void ClearStreamRenames();

    // Raises (1) or clears (0) the twenty style change flags from AlignChanged to SameHeightChanged.
    void SetStyleChangeFlags(int value);

    // The "Calendar.env" record: no class name, no version word.
    void Serialize(CArchive& ar) override;
    // Start-up: the program folder from the registry, then "Calendar.env" and "calparam.env". Always 1.
    int LoadSettings();
    // Writes "calparam.env" and then "Calendar.env"; 1 when "Calendar.env" was written.
    int SaveSettings();
    // Reads "Calendar.env": 1 when read whole; 0 when missing, unreadable or damaged (a damaged file is
    // deleted and the reset defaults are in force).
    int LoadEnvFile();
    // The defaults a damaged settings file falls back to (they differ from the constructor's).
    void ResetEnvDefaults();

    // Every calendar parameter but Month and Year to its default (three new fills), every change flag 1.
    void SetCalendarDefaults();
    // Writes "calparam.env"; a failure leaves the old file and is not reported.
    void SaveCalParam();
    // Reads "calparam.env" into CalendarParams; a missing or damaged file gives the defaults.
    void LoadCalParam();

    // Stored settings and canvas defaults.
    int Reserved1 = 1;
    int Reserved2 = 1;
    int GridSpacing = 100;
    // The undo depth; 0 or less (a negative value is kept as read) means no undo snapshots.
    int UndoLevels = 100;
    int UndoLevelsSetting = 100;
    int NudgeStep = 1;
    int PageTurnStep = 15;
    float ZoomFactors[ZoomLevelCount] = {1.0f, 1.0f, 1.5f, 2.5f, 3.5f, 4.5f, 5.0f};
    float ScreenDpiX = 96.0f;
    float ScreenDpiY = 96.0f;
    float CanvasDpi = 300.0f;
    float CanvasWidth = 290.0f;
    float CanvasHeight = 210.0f;

    // Canvas input and run state.
    CArray<PointF> InputPoints;
    CUIntArray InputPointKinds;
    float RubberPointX = 0.0f;
    float RubberPointY = 0.0f;
    int NextPointKind = 0;
    int ShowRulers = 0;
    int ShowGrid = 0;
    int Reserved3 = 1;
    // Shared failure flag of the record readers: a reader that fails sets it after its message.
    int LoadError = 0;
    int KeepFileDate = 0;
    int RenderingOutput = 0;
    int ExpectedPackVersion = 0;
    RECT ViewClientRect{};
    int Reserved4 = 1;
    int LastPageIndex = 0;
    int DocumentEdited = 0;

    // The one document and the one main view; set when the main view is created, never owned.
    DesignerDocument* CurrentDocument = nullptr;
    DesignerView* CurrentView = nullptr;
    // The maker's database connection, opened by the shell; released with the settings object.
    std::shared_ptr<CDbConnection> Connection;

    // Palettes (COLORREF).
    COLORREF ThemeColors[ThemeColorCount] = {};
    COLORREF RecentColors[PaletteSize] = {};
    COLORREF StandardColors[PaletteSize] = {};
    int RecentColorCount = 0;

    // Face name of every new style, and the fallback for missing faces.
    CString DefaultFaceName;
    // The style the ribbon, the dialogs and the colour popups edit.
    std::unique_ptr<CFontstyle> CurrentStyle;
    PresetGradient PresetGradients[PresetGradientCount];

    // The style-apply protocol: set by the ribbon, the dialogs and the colour popups, applied and
    // cleared by the page objects.
    int StyleChanged = 0;
    int AlignChanged = 0;
    int DirectionChanged = 0;
    int SpacingChanged = 0;
    int FaceChanged = 0;
    int SizeChanged = 0;
    int BoldChanged = 0;
    int ItalicChanged = 0;
    int FillChanged = 0;
    int LineColorChanged = 0;
    int LineStyleChanged = 0;
    int LineWidthChanged = 0;
    int TransparencyChanged = 0;
    int ShadowColorChanged = 0;
    int ShadowTypeChanged = 0;
    int ShadowOffsetXChanged = 0;
    int ShadowOffsetYChanged = 0;
    int ShadowTransparencyChanged = 0;
    int ShadowFadeChanged = 0;
    int StyleFlagChanged = 0;
    int SameHeightChanged = 0;
    int SpareChangeFlags[5] = {};
    int FormatPreviewActive = 0;
    int PageBackChanged = 0;
    int CurrentShapeId = -1;
    int CurrentLineSpacing = 0;
    int CurrentTextDirection = 0;
    int CurrentFitToFrame = 0;
    CUIntArray CurrentLineAligns;
    int CurrentMarginStart = 0;
    int CurrentMarginEnd = 0;
    int SelectionSameFace = 0;
    int SelectionSameSize = 0;
    int StyleTarget = 0;
    int CurrentStyleFlag = 0;
    int CanUndo = 0;
    int CanRedo = 0;

    // Parameters of the next calendar block and which of their groups to apply.
    CalendarSettings CalendarParams;
    CalendarChangeFlags CalendarChanges;

    // The product's row of update information, filled by the shell at start-up, and how the shell reads
    // it again (set by the shell; the FTP client asks for it when the row holds no FTP address).
    // Once the installer-pack download thread runs it may read the row again (through
    // RereadServerInfo), so the row is then read and written only through GetSystemInfo and
    // SetSystemInfo, under its lock.
    tagSYSTEMINFO SystemInfo;
    std::function<tagSYSTEMINFO()> ServerInfoReader;
    tagSYSTEMINFO GetSystemInfo() const;
    void SetSystemInfo(const tagSYSTEMINFO& info);

    // What the FTP client reads of the settings object.
    FtpServerInfo GetFtpServerInfo() const override;
    void RereadServerInfo() override;
    CString GetTempFolder() const override { return TempFolder; }

    // Version, folders and documents.
    CString ProgramDate;
    CString ProgramVersion;
    CString DataVersion;
    CString ReservedTextA;
    CString ReservedTextB;
    CString ReservedText1;
    CString ReservedText2;
    CString ReservedText3;
    CString ReservedFolders[7];
    // Folders, each ending in the path separator.
    CString DocumentFolder;
    CString ProgramFolder;
    CString TempFolder;
    // Full path of the document's temporary compound file.
    CString TempStorageName;
    CString DocumentStrings[DocumentStringCount];
    CStringArray RenameNewNames;
    CStringArray RenameOldNames;

private:
    mutable std::mutex m_systemInfoLock;
    // The rename map looked up by key (StreamNameKey) rather than searched: the index of every new
    // name, and the indices at which every old name stands, smallest first.
    std::unordered_map<std::string, int> m_renameNewIndex;
    std::unordered_map<std::string, std::set<int>> m_renameOldIndices;
    // Settings read from a file that would stop the canvas from working fall back to their defaults.
    void RepairLoadedSettings();
    // Calendar parameters read from a file that lie outside their tables fall back to their defaults.
    void RepairCalendarParams();
    void SerializeCalParam(CArchive& ar);
};

// The process's settings object, constructed before any start-up code runs.
extern CEnvParam theEnvParam;

// Writes a string value under a key path of HKEY_CURRENT_CONFIG, creating the key; the registry's error
// code, 0 on success, 13 for a null value (the key is still created).
LONG WriteRegString(const char* value, const CString& keyPath, const CString& valueName);
