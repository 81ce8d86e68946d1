// CMainFrame: the ribbon's calendar panel, the calendar colour galleries with their "其它颜色(&C)"
// commands, the crop gallery, the vertical text alignment, "插入字符", auto adjust, and the two window
// messages the frame passes on.
//
// A calendar command writes the calendar parameters of the settings object (and, for a partial rebuild,
// the change flags of what it wrote); a focused calendar block then rebuilds from them. The rebuild is
// an edit of the page: it takes an undo step that marks the document modified, like every other change
// of a page object.

#include "Calendar/shell/CMainFrame.h"

#include "Calendar/calendar/CCalendarImage.h"
#include "Calendar/canvas/CCanvasView.h"
#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/PageObjectKinds.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DesignerView.h"
#include "Calendar/shell/CGlimmarkView.h"
#include "Calendar/shell/CMainFrameCalendarSetup.h"
#include "Calendar/shell/CommandIds.h"
#include "Calendar/shell/FrameSelection.h"
#include "Calendar/shell/dialogs/CArtfontstylesetDlg.h"
#include "Calendar/shell/dialogs/CCalendarSetupDlg.h"
#include "Calendar/shell/dialogs/DialogMessages.h"
#include "platform/ui/ColorDialog.h"
#include "platform/ui/RibbonComboBox.h"
#include "platform/ui/RibbonGallery.h"

#include <algorithm>
#include <iterator>

namespace
{

constexpr int FirstYearItem = 1900;
constexpr int CropShapeBase = 700;
constexpr int AutoAdjustShape = 500;
constexpr int ThemeItems = CEnvParam::ThemeColorCount;             // items 0 to 59
constexpr int StandardItems = ThemeItems + CEnvParam::PaletteSize; // items 60 to 69, then recent ones

// A calendar colour gallery: its "其它颜色(&C)" command, the colour of its button when no item was
// picked, and the calendar parameters and change flags it writes.
struct ColourGallery
{
    UINT Gallery;
    UINT MoreColors;
    COLORREF Fallback;
    void (*Write)(COLORREF colour);
};

const ColourGallery ColourGalleries[] = {
    {IDC_CALENDAR_MAIN_COLOR, IDC_CALENDAR_MAIN_MORECOLOR, RGB(0, 0, 0),
     [](COLORREF colour)
     {
         theEnvParam.CalendarParams.WeekdayColor = colour;
         theEnvParam.CalendarParams.DateColor = colour;
         theEnvParam.CalendarChanges.WeekdayColor = 1;
         theEnvParam.CalendarChanges.DateColor = 1;
     }},
    {IDC_WEEKEND_COLOR, IDC_WEEKEND_MORECOLOR, RGB(255, 0, 0),
     [](COLORREF colour)
     {
         theEnvParam.CalendarParams.SundayColor = colour;
         theEnvParam.CalendarParams.SaturdayColor = colour;
         theEnvParam.CalendarChanges.SundayColor = 1;
         theEnvParam.CalendarChanges.SaturdayColor = 1;
     }},
    {IDC_HOLIDAY_COLOR, IDC_HOLIDAY_MORECOLOR, RGB(255, 201, 14),
     [](COLORREF colour)
     {
         theEnvParam.CalendarParams.HolidayColor = colour;
         theEnvParam.CalendarChanges.HolidayColor = 1;
     }},
};

CCalendarImage* FocusCalendar(const FrameSelection& selection)
{
    return selection.FocusKind == KIND_CALENDAR ? dynamic_cast<CCalendarImage*>(selection.Focus) : nullptr;
}

// Rebuilds the focused calendar block from the calendar parameters (every group with full, else the
// flagged ones) and redraws the page; false when the focus object is no calendar.
bool RebuildFocusCalendar(const FrameSelection& selection, BOOL full)
{
    CCalendarImage* calendar = FocusCalendar(selection);
    if (calendar == nullptr)
        return false;
    selection.Canvas->SaveUndoState(TRUE);
    calendar->BuildContent(full);
    calendar->Dirty = TRUE;
    selection.Canvas->RedrawPage(TRUE, TRUE, TRUE);
    return true;
}

// The colour of a gallery item numbered through the theme, standard and recent groups; the fallback for
// no item (or one past the groups).
COLORREF GalleryColour(int item, COLORREF fallback)
{
    const CEnvParam& env = theEnvParam;
    if (item < 0)
        return fallback;
    if (item < ThemeItems)
        return env.ThemeColors[item];
    if (item < StandardItems)
        return env.StandardColors[item - ThemeItems];
    if (item - StandardItems < std::clamp(env.RecentColorCount, 0, CEnvParam::PaletteSize))
        return env.RecentColors[item - StandardItems];
    return fallback;
}

bool IsRecentColour(COLORREF colour)
{
    const CEnvParam& env = theEnvParam;
    const COLORREF* end = env.RecentColors + std::clamp(env.RecentColorCount, 0, CEnvParam::PaletteSize);
    return std::find(env.RecentColors, end, colour) != end;
}

// Appends a colour to the recent list, oldest first; a full list drops its oldest colour.
void AddRecentColour(COLORREF colour)
{
    CEnvParam& env = theEnvParam;
    env.RecentColorCount = std::clamp(env.RecentColorCount, 0, CEnvParam::PaletteSize);
    if (env.RecentColorCount == CEnvParam::PaletteSize)
    {
        std::move(env.RecentColors + 1, env.RecentColors + CEnvParam::PaletteSize, env.RecentColors);
        env.RecentColors[CEnvParam::PaletteSize - 1] = colour;
        return;
    }
    env.RecentColors[env.RecentColorCount++] = colour;
}

} // namespace

void CMainFrame::AddCalendarCommands()
{
    OnCommand(IDC_CALENDARINSERT,
              []
              {
                  if (CCanvasView* canvas = FrameSelection::Current().Canvas)
                      canvas->ToolMode = TOOL_CALENDAR;
              });
    OnCommand(IDC_CALENDARYEAR,
              [this]
              {
                  auto* years = qobject_cast<RibbonComboBox*>(FindByID(IDC_CALENDARYEAR));
                  if (years == nullptr || years->GetCurSel() < 0)
                      return;
                  const FrameSelection selection = FrameSelection::Current();
                  EndMorph();
                  theEnvParam.CalendarParams.Year = FirstYearItem + years->GetCurSel();
                  RebuildFocusCalendar(selection, TRUE);
              });
    OnCommand(IDC_CALENDARMONTH,
              [this]
              {
                  auto* months = qobject_cast<RibbonComboBox*>(FindByID(IDC_CALENDARMONTH));
                  if (months == nullptr || months->GetCurSel() < 0)
                      return;
                  const FrameSelection selection = FrameSelection::Current();
                  EndMorph();
                  theEnvParam.CalendarParams.Month = months->GetCurSel() + 1;
                  RebuildFocusCalendar(selection, TRUE);
              });
    const UINT weekIds[] = {IDC_WEEK_SINGLE, IDC_WEEK_TWO, IDC_WEEK_THREE, IDC_WEEK_ALL};
    for (int layout = 1; layout <= 4; ++layout)
        OnCommand(weekIds[layout - 1],
                  [layout]
                  {
                      const FrameSelection selection = FrameSelection::Current();
                      if (FocusCalendar(selection) == nullptr)
                          return;
                      theEnvParam.CalendarParams.WeekLayout = layout;
                      RebuildFocusCalendar(selection, TRUE);
                  });
    OnCommand(IDC_SIMPLECALENDAR,
              []
              {
                  const FrameSelection selection = FrameSelection::Current();
                  if (FocusCalendar(selection) == nullptr)
                      return;
                  theEnvParam.CalendarChanges.DayTexts = 1;
                  theEnvParam.CalendarParams.ShowLunar = theEnvParam.CalendarParams.ShowLunar ? 0 : 1;
                  RebuildFocusCalendar(selection, FALSE);
              });

    for (const ColourGallery& row : ColourGalleries)
    {
        OnCommand(row.Gallery,
                  [this, &row]
                  {
                      auto* gallery = qobject_cast<RibbonGallery*>(FindByID(row.Gallery));
                      const int item = gallery != nullptr ? gallery->GetLastSelectedItem() : -1;
                      const COLORREF colour = GalleryColour(item, row.Fallback);
                      if (!IsRecentColour(colour))
                      {
                          AddRecentColour(colour);
                          RebuildColorGalleries();
                      }
                      if (auto* shown = qobject_cast<RibbonGallery*>(FindByID(row.Gallery)))
                          shown->SelectItem(-1);
                      const FrameSelection selection = FrameSelection::Current();
                      if (FocusCalendar(selection) == nullptr)
                          return;
                      row.Write(colour);
                      RebuildFocusCalendar(selection, FALSE);
                  });
        OnCommand(row.MoreColors,
                  [this, &row]
                  {
                      COLORREF colour = 0;
                      if (!RunColorDialog(RGB(0, 0, 0), colour))
                          return;
                      AddRecentColour(colour);
                      const FrameSelection selection = FrameSelection::Current();
                      if (FocusCalendar(selection) != nullptr)
                      {
                          row.Write(colour);
                          RebuildFocusCalendar(selection, FALSE);
                      }
                      RebuildColorGalleries();
                  });
    }

    OnCommand(IDC_PHOTOCLIP, [this] { OnPhotoClip(); });
    OnCommand(IDC_PHOTOCLIPSWITCH, [] { SendToCanvas(IDC_CANVAS_PHOTOCLIPSWITCH); });

    const UINT verticalIds[] = {IDC_TEXTALIGNMENT_TOP, IDC_TEXTALIGNMENT_MID, IDC_TEXTALIGNMENT_BOTTOM};
    for (UINT vertical = 0; vertical < 3; ++vertical)
        OnCommand(verticalIds[vertical],
                  [vertical]
                  {
                      EndMorph();
                      CUIntArray& aligns = theEnvParam.CurrentLineAligns;
                      theEnvParam.AlignChanged = 1;
                      if (aligns.GetSize() == 0)
                          aligns.Add(0);
                      // The horizontal part stays; the vertical part is set for the whole text.
                      aligns[0] = aligns[0] % 3 + 3 * vertical;
                      PostStyleChanged();
                  });

    OnCommand(IDC_FONTEDIT,
              []
              {
                  const FrameSelection selection = FrameSelection::Current();
                  if (selection.FocusKind == KIND_ARTFONT)
                  {
                      if (auto* text = dynamic_cast<CArtfont*>(selection.Focus))
                          selection.Canvas->BeginTextEdit(text, 0, 0);
                  }
                  else if (selection.FocusKind == KIND_CALENDAR)
                      selection.Canvas->ToolMode = TOOL_CALENDARITEM;
              });
    OnCommand(IDC_AUTOADJUST,
              []
              {
                  theEnvParam.CurrentShapeId = AutoAdjustShape;
                  theEnvParam.CurrentFitToFrame = theEnvParam.CurrentFitToFrame ? 0 : 1;
                  PostStyleChanged(AutoAdjustShape);
              });

    OnCommand(IDC_FONTSTYLE, [this] { OnFontStyle(); });
    OnCommand(IDC_SHAPESTYLE, [this] { OnShapeStyle(); });
    OnCommand(IDC_FONTBACKGRD, [this] { OnFontBackground(); });
    OnCommand(IDC_FONTGAP, [this] { OnFontGap(); });
}

void CMainFrame::RebuildColorGalleries()
{
    // Every gallery numbers the shared recent list the same way, so each shows it as it is now.
    for (const ColourGallery& row : ColourGalleries)
        BuildColorGallery(row.Gallery, row.MoreColors);
}

void CMainFrame::OnPhotoClip()
{
    const FrameSelection selection = FrameSelection::Current();
    if (selection.Focus == nullptr)
        return;
    CEnvParam& env = theEnvParam;
    env.SetStyleChangeFlags(0);
    std::fill(std::begin(env.SpareChangeFlags), std::end(env.SpareChangeFlags), 0);

    auto* gallery = qobject_cast<RibbonGallery*>(FindByID(IDC_PHOTOCLIP));
    const int item = gallery != nullptr ? gallery->GetLastSelectedItem() : -1;
    if (item < 0)
    {
        // The button removes the crop outline of the selected calendar item, else of the focus object;
        // an undo step keeps the outline recoverable and the document marked as changed.
        CRendImage* target = selection.CalendarItem != nullptr
                                 ? static_cast<CRendImage*>(selection.CalendarItem)
                                 : selection.Focus;
        selection.Canvas->SaveUndoState(TRUE);
        target->OutlineElements.RemoveAll();
        target->Dirty = TRUE;
        target->ClipMode = 0;
        selection.Focus->Dirty = TRUE;
        selection.Canvas->RedrawPage(TRUE, TRUE, TRUE);
    }
    else
    {
        env.CurrentShapeId = CropShapeBase + item;
        if (item == 0)
            selection.Focus->ClipMode = 0;
        PostStyleChanged(static_cast<WPARAM>(CropShapeBase + item));
    }
    if (gallery != nullptr)
        gallery->SelectItem(-1);
}

LRESULT CMainFrame::OnCurrentStyleChanged(WPARAM wParam, LPARAM lParam)
{
    PostStyleChanged(wParam, lParam);
    return 0;
}

LRESULT CMainFrame::OnColorMenuClosed(WPARAM wParam, LPARAM lParam)
{
    // A dialog that is not running has no window and is skipped.
    if (FormatDialog != nullptr && FormatDialog->isVisible())
        SendWindowMessage(FormatDialog.get(), WM_COLORMENUCLOSED, wParam, lParam);
    SendWindowMessage(MainView(), WM_COLORMENUCLOSED, wParam, lParam);
    CCalendarSetupDlg* calendarSetup = CalendarSetupDialog(*this);
    if (calendarSetup != nullptr && calendarSetup->isVisible())
        SendWindowMessage(calendarSetup, WM_COLORMENUCLOSED, wParam, lParam);
    return 0;
}

bool CMainFrame::event(QEvent* event)
{
    switch (WindowMessageEvent::MessageOf(event))
    {
    case WM_CURRENTSTYLECHANGED:
    {
        auto* message = static_cast<WindowMessageEvent*>(event);
        message->Result = OnCurrentStyleChanged(message->WParam, message->LParam);
        return true;
    }
    case WM_COLORMENUCLOSED:
    {
        auto* message = static_cast<WindowMessageEvent*>(event);
        message->Result = OnColorMenuClosed(message->WParam, message->LParam);
        return true;
    }
    default:
        return RibbonFrame::event(event);
    }
}
