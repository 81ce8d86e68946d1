// CMainFrame: the ribbon's refresh from the selection, the colour galleries and the update rules.

#include "Calendar/shell/CMainFrame.h"

#include "Calendar/canvas/CCanvasView.h"
#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/PageObjectKinds.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/shell/CommandIds.h"
#include "Calendar/shell/FrameSelection.h"
#include "Calendar/shell/SwatchImages.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/RibbonBar.h"
#include "platform/ui/RibbonComboBox.h"
#include "platform/ui/RibbonElement.h"
#include "platform/ui/RibbonGallery.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstring>

using namespace Qt::StringLiterals;

namespace
{

// Images of the small strip that show a text attribute.
constexpr int ImageBold = 0;
constexpr int ImageBoldOn = 8;
constexpr int ImageItalic = 1;
constexpr int ImageItalicOn = 9;
// The pressed images follow no fixed distance: bold and italic lie 8 apart from theirs, this one
// 5. Each pair therefore needs its own two constants.
constexpr int ImageSameHeight = 6;
constexpr int ImageSameHeightOn = 11;
constexpr int ImageAlignTop = 13;  // then middle, bottom
// The horizontal part of an alignment code is added to this, giving 16, 17 or 18, so the three
// images must stay consecutive and in this order.
constexpr int ImageAlignLeft = 16; // then centre, right
constexpr int ImageMoreColors = 49;

constexpr int SwatchSize = 18;

// The length is bounded by the field's size, so a name that fills it without a terminating zero is
// not read past its end.
QString FaceName(const LOGFONT& font)
{
    return ToQString(CString(font.lfFaceName, static_cast<int>(strnlen(font.lfFaceName, LF_FACESIZE))));
}

// The kind of the one selected object, or -1 unless exactly one object is selected.
int SingleSelectedKind(const FrameSelection& selection)
{
    if (selection.Canvas == nullptr || selection.SelectedCount != 1)
        return -1;
    // Selection holds indexes into Elements. The index is checked against the list and the slot
    // against null before Kind is read, so an entry that no longer matches gives -1.
    const int index = static_cast<int>(selection.Canvas->Selection[0]);
    if (index < 0 || index >= selection.Canvas->Elements.GetSize() ||
        selection.Canvas->Elements[index] == nullptr)
        return -1;
    return selection.Canvas->Elements[index]->Kind;
}

} // namespace

// Copies the current style into the ribbon's controls and changes neither style nor selection. The
// text controls are refreshed only for a text selection; otherwise they keep what they showed
// last.
void CMainFrame::UpdateRibbonFromSelection()
{
    const FrameSelection selection = FrameSelection::Current();
    const CFontstyle* style = theEnvParam.CurrentStyle.get();
    if (selection.IsText() && style != nullptr)
    {
        const QString face = FaceName(style->LogFont);
        if (auto* faces = qobject_cast<RibbonComboBox*>(FindByID(ID_COMBO2)))
        {
            // With mixed faces the first test already decides, and the list entry is cleared
            // without looking the face up. The same happens when the face is not in the list.
            if (!theEnvParam.SelectionSameFace || !faces->SelectItem(face))
                faces->SelectItem(-1);
            // Set after the list selection, so the current style's face is shown even when no
            // entry is selected.
            faces->SetEditText(face);
        }
        if (auto* sizes = qobject_cast<RibbonComboBox*>(FindByID(ID_COMBO3)))
        {
            const QString size = QString::number(style->LogFont.lfHeight);
            const int index = sizes->FindItem(size);
            // A size is selected only if the whole selection shares it and the list has it.
            // Otherwise, say for a height of 13 missing from the list, the entry is cleared first
            // and the number is then written as edit text.
            if (theEnvParam.SelectionSameSize && index >= 0)
                sizes->SelectItem(index);
            else
            {
                sizes->SelectItem(-1);
                sizes->SetEditText(size);
            }
        }
        if (RibbonElement* italic = FindByID(IDC_FONTITALIC))
            italic->SetImageIndex(style->LogFont.lfItalic ? ImageItalicOn : ImageItalic);
        if (RibbonElement* bold = FindByID(IDC_FONTBOLD))
            bold->SetImageIndex(style->LogFont.lfWeight > 600 ? ImageBoldOn : ImageBold);
        if (RibbonElement* sameHeight = FindByID(IDC_SAMEHEIGHT))
            sameHeight->SetImageIndex(style->SameHeight ? ImageSameHeightOn : ImageSameHeight);

        const CUIntArray& aligns = theEnvParam.CurrentLineAligns;
        const int alignCount = static_cast<int>(aligns.GetSize());
        // An empty list counts as code 0, meaning horizontal 0 and vertical 0, so the first images
        // of both alignment strips are shown.
        const int firstAlign = alignCount > 0 ? static_cast<int>(aligns[0]) : 0;
        const CaretInfo caret = selection.GetCaretInfo();
        // A caret line of -1 (a search that found nothing) takes the first line's code.
        const int horizontal = caret.Found && caret.Line >= 0 && caret.Line < alignCount
                                   ? static_cast<int>(aligns[caret.Line])
                                   : firstAlign;
        if (RibbonElement* element = FindByID(IDC_FONTALIGNMENT))
            element->SetImageIndex(ImageAlignLeft + horizontal % 3);
        // The vertical part is taken from the first entry even when the caret is in another line,
        // matching ApplyHorizontalAlign, which keeps that part from there too. Code 4 gives 4 / 3
        // = 1, the middle image 14; results above 1 show the bottom image.
        const int vertical = firstAlign / 3;
        if (RibbonElement* element = FindByID(IDC_TEXTALIGNMENT))
            element->SetImageIndex(ImageAlignTop + (vertical == 0 ? 0 : vertical == 1 ? 1 : 2));
    }
    // A separate test and not an else, so the year and month are refreshed in addition to the text
    // controls when a calendar selection also counts as text.
    if (selection.FocusKind == KIND_CALENDAR)
    {
        // The entry is found by its text, so a year of 2024 looks for "2024年". The combo's entries
        // have to be written in the same form, and likewise the months below.
        if (auto* years = qobject_cast<RibbonComboBox*>(FindByID(IDC_CALENDARYEAR)))
            years->SelectItem(u"%1年"_s.arg(theEnvParam.CalendarParams.Year));
        if (auto* months = qobject_cast<RibbonComboBox*>(FindByID(IDC_CALENDARMONTH)))
            months->SelectItem(u"%1月"_s.arg(theEnvParam.CalendarParams.Month));
    }
}

// Rebuilds the gallery from nothing, so it can be called again when the colours change without
// doubling groups or the entry for more colours. It does nothing when the id is not a gallery.
void CMainFrame::BuildColorGallery(UINT galleryId, UINT moreColorsId)
{
    auto* gallery = qobject_cast<RibbonGallery*>(FindByID(galleryId));
    if (gallery == nullptr)
        return;
    gallery->Clear();
    gallery->RemoveAllSubItems();
    gallery->SetIconsInRow(10);

    SwatchImageList theme;
    SwatchImageList standard;
    SwatchImageList recent;
    BuildSwatchImages(&theEnvParam, &theme, SWATCH_THEME, SwatchSize, SwatchSize);
    BuildSwatchImages(&theEnvParam, &standard, SWATCH_STANDARD, SwatchSize, SwatchSize);
    BuildSwatchImages(&theEnvParam, &recent, SWATCH_RECENT, SwatchSize, SwatchSize);
    gallery->AddGroup(u"主题颜色"_s, theme);
    gallery->AddGroup(u"标准色"_s, standard);
    // An empty group is left out. Being the last one, its presence does not shift the colours of
    // the two groups before it.
    if (theEnvParam.RecentColorCount > 0)
        gallery->AddGroup(u"最近使用的颜色"_s, recent);

    RibbonElementDef more;
    more.Id = moreColorsId;
    more.Label = u"其它颜色(&C)"_s;
    more.Image = ImageMoreColors;
    gallery->AddSubItem(more);
    // No colour starts out as selected after the rebuild.
    gallery->SelectItem(-1);
}

// Registers the conditions under which commands are enabled, checked or relabelled. The lambdas
// run later and repeatedly, so they may capture only values that outlive this function, or the
// frame itself.
void CMainFrame::AddUpdateRules()
{
    // Each rule reads the selection when it runs. "Enable for X" enables exactly when X holds.
    auto enableWhen = [this](std::initializer_list<UINT> ids, std::function<bool(const FrameSelection&)> test)
    {
        // Each rule holds its own copy of the test, since the parameter ends with the call while
        // the rule lives on.
        for (UINT id : ids)
            OnUpdate(id, [test](CCmdUI* cmdUI) { cmdUI->Enable(test(FrameSelection::Current())); });
    };
    auto always = [this](std::initializer_list<UINT> ids)
    {
        for (UINT id : ids)
            OnUpdate(id, [](CCmdUI* cmdUI) { cmdUI->Enable(TRUE); });
    };

    // One rule serves the whole id range and marks the look whose id equals the stored one. The
    // look ids must therefore stay consecutive between these two ends.
    OnUpdateRange(ID_VIEW_APPLOOK_FIRST, ID_VIEW_APPLOOK_WINDOWS_7,
                  [this](CCmdUI* cmdUI) { cmdUI->SetRadio(cmdUI->m_nID == m_application.AppLook); });
    OnUpdate(IDC_FILE_PRINT_PREVIEW,
             [this](CCmdUI* cmdUI) { cmdUI->SetCheck(IsPrintPreviewShown() ? 1 : 0); });
    OnUpdate(IDC_TOGGLEPANEL,
             [this](CCmdUI* cmdUI)
             {
                 cmdUI->Enable(TRUE);
                 // The label names what a click will do and not the present state, so a minimized
                 // ribbon offers to expand.
                 if (GetRibbonBar()->IsMinimized())
                 {
                     cmdUI->SetText(u"展开功能区"_s);
                     cmdUI->SetDescription(u"显示功能区，以便它始终展开，甚至在单击命令后也展开。"_s);
                 }
                 else
                 {
                     cmdUI->SetText(u"功能区最小化"_s);
                     cmdUI->SetDescription(u"仅显示功能区上选项卡的名称。"_s);
                 }
             });
    OnUpdate(ID_EDIT_PASTE,
             [this](CCmdUI* cmdUI)
             {
                 const QMimeData* data = QGuiApplication::clipboard()->mimeData();
                 // Only the presence of the format is asked for; the data is not read. An empty
                 // format name disables pasting before the clipboard is queried for it.
                 cmdUI->Enable(data != nullptr && !m_application.AlbumImageFormat.isEmpty() &&
                               data->hasFormat(m_application.AlbumImageFormat));
             });
    OnUpdate(ID_EDIT_UNDO, [](CCmdUI* cmdUI) { cmdUI->Enable(theEnvParam.CanUndo); });
    OnUpdate(ID_EDIT_REDO, [](CCmdUI* cmdUI) { cmdUI->Enable(theEnvParam.CanRedo); });

    // Text paths need text that is fitted to its frame. The clip commands and the vertical
    // alignment entries below require the opposite, so they are not available together with this
    // gallery.
    enableWhen({IDC_ARTSHAPE},
               [](const FrameSelection& s) { return s.IsText() && theEnvParam.CurrentFitToFrame; });
    enableWhen({IDC_FONTMORPH, IDC_FONTFORMAT},
               [](const FrameSelection& s) { return s.FocusKind == KIND_ARTFONT; });
    enableWhen({IDC_FONTBACKGRD}, [](const FrameSelection& s)
               { return s.FocusKind == KIND_ARTFONT || s.CalendarItem != nullptr; });
    enableWhen({ID_COMBO2, ID_COMBO3, IDC_FONTSTYLE, IDC_FONTGAP, IDC_SAMEHEIGHT, IDC_FONTBOLD,
                IDC_FONTITALIC, IDC_FONTALIGNLEFT, IDC_FONTALIGNMID, IDC_FONTALIGNRIGHT},
               [](const FrameSelection& s) { return s.IsText(); });
    // A calendar or cartoon counts as a shape only while no text inside it is picked; with one
    // picked, the style commands for text apply instead.
    enableWhen({IDC_SHAPESTYLE},
               [](const FrameSelection& s)
               {
                   return s.FocusKind == KIND_SHAPEIMAGE || s.FocusKind == KIND_SHAPEBLOCK ||
                          (s.FocusKind == KIND_CALENDAR && s.CalendarItem == nullptr) ||
                          (s.FocusKind == KIND_CARTOON && s.ComicText == nullptr);
               });
    enableWhen({IDC_PHOTOCLIP},
               [](const FrameSelection& s)
               {
                   return s.SelectedCount == 1 &&
                          (s.FocusKind == KIND_ARTFONT || s.CalendarItem != nullptr) &&
                          theEnvParam.CurrentFitToFrame == 0;
               });
    OnUpdate(IDC_PHOTOCLIPSWITCH,
             [](CCmdUI* cmdUI)
             {
                 // One snapshot serves both the enabling and the check mark, so the two describe
                 // the same selection.
                 const FrameSelection s = FrameSelection::Current();
                 cmdUI->Enable(s.IsText() && theEnvParam.CurrentFitToFrame == 0);
                 // Word art keeps whatever mark the check box shows.
                 if (CArtfont* text = s.CalendarItem != nullptr ? s.CalendarItem : s.ComicText)
                     cmdUI->SetCheck(text->ClipMode == 4 ? 1 : 0);
             });
    // Zooming needs a canvas.
    enableWhen({IDC_ZOOMIN},
               [](const FrameSelection& s) { return s.Canvas != nullptr && s.ZoomLevel() > 1; });
    // This id enlarges. Level 6 is still enabled while its factor is below 5.0; after a step up
    // from level 5, EnlargedZoomLevel has set that factor to exactly 5.0 and the button goes grey.
    enableWhen({IDC_ZOOMOUT},
               [](const FrameSelection& s)
               {
                   return s.Canvas != nullptr &&
                          (s.ZoomLevel() < 6 || (s.ZoomLevel() == 6 && theEnvParam.ZoomFactors[6] < 5.0f));
               });
    // An object already on top can still be moved up when its BackdropFlag is set, so being
    // topmost alone does not disable these commands.
    enableWhen({IDC_MOVETOP, IDC_MOVEUP},
               [](const FrameSelection& s) {
                   return s.Focus != nullptr && s.SelectedCount == 1 &&
                          (!s.FocusIsTopmost() || s.Focus->BackdropFlag);
               });
    enableWhen({IDC_MOVEBOTTOM, IDC_MOVEDOWN}, [](const FrameSelection& s)
               { return s.Focus != nullptr && s.SelectedCount == 1 && !s.FocusIsBottom(); });
    OnUpdate(IDC_RULER, [](CCmdUI* cmdUI) { cmdUI->SetCheck(theEnvParam.ShowRulers ? 1 : 0); });
    OnUpdate(IDC_GRID, [](CCmdUI* cmdUI) { cmdUI->SetCheck(theEnvParam.ShowGrid ? 1 : 0); });
    // One object is enough for these, the two centring commands included. The alignment and sizing
    // commands in the next rule need a second object to compare with.
    enableWhen({IDD_SAVE_SELECTED, IDD_ALIGNMID, IDD_ALIGNCENTER, ID_EDIT_CLEAR},
               [](const FrameSelection& s) { return s.SelectedCount >= 1; });
    enableWhen({IDD_ALIGNLEFT, IDD_ALIGNRIGHT, IDD_ALIGNTOP, IDD_SAMEWIDTH, IDD_ALIGNBOTTOM, IDD_ALIGNDOWN,
                IDD_SAMEHEIGHT, IDD_SAMESIZE, IDD_ALIGNCROSS},
               [](const FrameSelection& s) { return s.SelectedCount > 1; });
    enableWhen({ID_EDIT_CUT, ID_EDIT_COPY, IDC_ROTATE, IDC_ROTATE90, IDC_REVROTATE90, IDC_ROTATE180,
                IDC_HORZFLIP, IDC_VERTFLIP},
               [](const FrameSelection& s) { return s.Focus != nullptr; });
    enableWhen({IDD_FILLMODEALTERNATE, IDD_FILLMODEOUTLINE},
               [](const FrameSelection& s) { return s.AllSelectedOfKind(KIND_SHAPEIMAGE, KIND_SHAPEBLOCK); });
    // Several objects of whatever kind can be combined, but a single one only if it is a shape
    // block. OnGroupCommand makes the same split between several objects and one.
    enableWhen({IDD_FILLMODECOMBINE}, [](const FrameSelection& s)
               { return s.SelectedCount > 1 || SingleSelectedKind(s) == KIND_SHAPEBLOCK; });
    // The two kinds are the same as those the IDD_FILLMODEBREAK handler tests. A kind added here
    // has to be added there as well, or the enabled button would do nothing.
    enableWhen({IDD_FILLMODEBREAK},
               [](const FrameSelection& s)
               {
                   const int kind = SingleSelectedKind(s);
                   return kind == KIND_BLOCKIMAGE || kind == KIND_SHAPEBLOCK;
               });
    enableWhen({IDC_FONTEDIT},
               [](const FrameSelection& s) {
                   return s.FocusKind == KIND_ARTFONT || s.FocusKind == KIND_CARTOON ||
                          s.FocusKind == KIND_CALENDAR;
               });
    OnUpdate(IDC_SIMPLECALENDAR,
             [](CCmdUI* cmdUI)
             {
                 cmdUI->SetCheck(theEnvParam.CalendarParams.ShowLunar ? 1 : 0);
                 cmdUI->Enable(FrameSelection::Current().FocusKind == KIND_CALENDAR);
             });
    enableWhen({IDC_CALENDARMONTH, IDC_CALENDARYEAR, IDC_CALENDARSETUP, IDC_CALENDAR_WEEK,
                IDC_CALENDAR_MAIN_COLOR, IDC_WEEKEND_COLOR, IDC_HOLIDAY_COLOR, IDC_CALENDAR_MAIN_MORECOLOR,
                IDC_WEEKEND_MORECOLOR, IDC_HOLIDAY_MORECOLOR},
               [](const FrameSelection& s) { return s.FocusKind == KIND_CALENDAR; });
    // IDC_EDIT_ZUHE stays enabled even with fewer than two objects selected; OnGroupCommand then
    // simply does nothing. The two alignment buttons stay enabled too, while the alignment entries
    // have rules of their own.
    always({ID_STATUS_CURSORPOS, ID_STATUS_SHAPESIZE, ID_STATUS_CANVASSIZE, ID_STATUS_PROMPT, ID_STATUS_ZOOM,
            IDC_EDIT_ZUHE, IDC_FONTALIGNMENT, IDC_TEXTALIGNMENT, IDC_CALENDARINSERT});
    enableWhen({IDC_TEXTALIGNMENT_TOP, IDC_TEXTALIGNMENT_MID, IDC_TEXTALIGNMENT_BOTTOM},
               [](const FrameSelection& s) { return s.IsText() && theEnvParam.CurrentFitToFrame == 0; });
    OnUpdate(IDC_AUTOADJUST,
             [](CCmdUI* cmdUI)
             {
                 const FrameSelection s = FrameSelection::Current();
                 cmdUI->SetCheck(theEnvParam.CurrentFitToFrame ? 1 : 0);
                 // Fitting can be switched for word art or a calendar's selected item, and only
                 // while no morph is active. The check mark is set regardless, so a disabled box
                 // still shows the current state.
                 cmdUI->Enable((s.FocusKind == KIND_ARTFONT || s.CalendarItem != nullptr) &&
                               s.MorphFlag() == 0);
             });
    // The position in this array defines the value: the first id stands for WeekLayout 1 and the
    // last for 4. Reordering the ids would mark the wrong button.
    const UINT weekIds[] = {IDC_WEEK_SINGLE, IDC_WEEK_TWO, IDC_WEEK_THREE, IDC_WEEK_ALL};
    for (int layout = 1; layout <= 4; ++layout)
        OnUpdate(weekIds[layout - 1],
                 [layout](CCmdUI* cmdUI)
                 {
                     // The layout is captured by value, so each rule keeps its own number after
                     // the loop has moved on, and at most one of the four buttons is marked.
                     cmdUI->SetRadio(theEnvParam.CalendarParams.WeekLayout == layout);
                     cmdUI->Enable(FrameSelection::Current().FocusKind == KIND_CALENDAR);
                 });
    // The slider and the shape gallery stay enabled.
    always({ID_STATUS_ZOOMSLIDER, IDC_SHAPEINSERT});
}
