#pragma once
// CCanvasView: the page canvas, the core of the window that shows and edits one page of the open album.
// While a page is open its objects, model areas, template objects, background and page fill live here;
// the album keeps the stored history of every page. This class has no window of its own: a widget
// adapter (CCanvasWidget) turns window events into the handlers below, and everything the canvas asks
// of its surroundings goes through the hosts (CanvasHosts.h).
//
// Units: page units are pixels of the page rectangle laid out at zoom level 1 (the width of PageRect);
// whenever that fit changes, RescalePage rescales every object so that this stays true. Millimetres are
// page units times the page scale. View pixels at zoom z are page units times z, offset by the page
// rectangle's left and top and less the scroll position.

#include "Calendar/canvas/CanvasHosts.h"
#include "Calendar/canvas/CanvasMessages.h"
#include "Calendar/pageobjects/CAlbumData.h"
#include "Calendar/pageobjects/CAlbumParam.h"
#include "Calendar/pageobjects/CCanvasUndo.h"
#include "Calendar/pageobjects/CModelArea.h"
#include "Calendar/pageobjects/CRendImage.h"
#include "Calendar/pageobjects/CaretInfo.h"
#include "Calendar/settings/CFontstyle.h"
#include "Calendar/settings/CResImage.h"
#include "platform/core/CArray.h"
#include "platform/core/Geometry.h"

#include <QImage>
#include <QString>

class QMimeData;

#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class CArtfont;
namespace Gdiplus
{
class Bitmap;
class Graphics;
} // namespace Gdiplus

class CArtfont;
class CCartoonImage;

class CCanvasView
{
public:
    // Every field at its default; two empty template slots.
    explicit CCanvasView(CanvasHosts hosts = {});
    // Frees the page bitmaps, the objects, the undo snapshots, the model areas and the template objects.
    virtual ~CCanvasView();
    CCanvasView(const CCanvasView&) = delete;
    CCanvasView& operator=(const CCanvasView&) = delete;

    void SetHosts(CanvasHosts hosts) { m_hosts = hosts; }
    const CanvasHosts& Hosts() const { return m_hosts; }

    // Window creation and the first update: scroll sizes of 100 x 100, the centre at the origin, an
    // empty undo ring of theEnvParam.UndoLevels + 1 slots.
    int OnCreate();
    void OnInitialUpdate();
    // A paint of the window: scroll sizes, screen resolution, then either the hand-over to the main view
    // after New or Open (WM_DOCUMENTLOADED, posted once per load) or the view composed into ViewImage.
    void OnDraw(float dpiX, float dpiY);
    void OnSize(UINT type, int cx, int cy);
    void OnHScroll(UINT code, UINT position);
    void OnVScroll(UINT code, UINT position);
    // Routes a command of the canvas's message map; FALSE for a command the canvas does not handle.
    BOOL OnCommand(UINT id);
    void OnToggleRulers();
    void OnZoomFit();
    // The full-screen preview of the page (modal); afterwards nothing is selected and the select tool is
    // active.
    void OnFullScreen();

    // Mouse, keyboard, focus and timer handlers, called by the widget adapter (virtual, so that the
    // adapter's routing can be watched on its own).
    virtual void OnLButtonDown(UINT flags, POINT point);
    virtual void OnLButtonUp(UINT flags, POINT point);
    virtual void OnLButtonDblClk(UINT flags, POINT point);
    virtual void OnMouseMove(UINT flags, POINT point);
    virtual BOOL OnMouseWheel(UINT flags, short delta, POINT point);
    virtual void OnContextMenu(POINT screenPoint);
    // One byte of typed text in code page 936 (a double-byte character arrives as two calls).
    virtual void OnChar(UINT byte, UINT repeat, UINT flags);
    virtual void OnKeyDown(UINT key, UINT repeat, UINT flags);
    virtual void OnSetFocus();
    virtual void OnKillFocus();
    virtual void OnTimer(UINT id);

    // Coordinate transforms between page units and canvas-window pixels at the current zoom.
    POINT CanvasToClient(float x, float y) const;
    PointF ClientToCanvas(int cx, int cy) const;
    // The factor of ZoomLevel.
    float ZoomFactor() const;

    // Fits the page into the main view at zoom level 1; with rescaleObjects every object follows.
    void RescalePage(BOOL rescaleObjects);
    // Lays the page out for the album's page index; returns the rectangle the canvas window must take in
    // the main view's client area.
    RECT LayoutPage(CAlbumData* album, int pageIndex, BOOL markDirty);
    void UpdateScrollSizes();
    // Zoom levels 0 to 6; the current level or a higher one changes nothing.
    void SetZoom(unsigned level);

    // Page rendering. RedrawPage renders the page objects into PageBitmap at the current zoom (the
    // selected ones only withSelection), repaints with repaint and tells the main view what is selected
    // with notify.
    void RedrawPage(BOOL repaint, BOOL withSelection, BOOL notify);
    // Draws one element into the page bitmap through g (W x H pixels).
    void RenderElement(int index, Gdiplus::Graphics* g, BOOL withSelection);
    // Adds the pictures that the page's objects about to render at the scale draw (CRendImage::
    // CollectPictures): every object's with everyObject (an output renders them all), else those whose
    // rendering is not kept.
    void CollectObjectPictures(float scale, bool everyObject, std::vector<PictureNeed>& needs) const;
    // Has those pictures decoded side by side, before the objects render one after another.
    void DecodePagePicturesAhead(float scale, bool everyObject);
    // WM_SELECTIONCHANGED and WM_UNDOSTATECHANGED to the main view; nothing without notify.
    void NotifySelection(BOOL notify);
    // The whole page in its output form (page fill, background, templates, objects) at width x height
    // pixels or, with albumSize, at the album's resolution fitted into width x height; with marks, the
    // spread marks. No object or member of one keeps a rendering of the output: each is dropped once its
    // object is drawn, and a page on the screen (PageBitmap) is then drawn again, so that its objects
    // hold their screen renderings as before. Null for a size of 0, one beyond the render limit or one
    // that cannot be allocated, and when an object's bitmap could not be had (the page would have a hole).
    std::unique_ptr<Gdiplus::Bitmap> RenderPageBitmap(int width, int height, BOOL marks, BOOL albumSize);
    // The same output page, leaving every object rendered Dirty, without a rendering, and the page on the
    // screen not drawn again: for a caller that shows another page right after (the page preview).
    std::unique_ptr<Gdiplus::Bitmap> RenderOutputPage(int width, int height, BOOL marks, BOOL albumSize);
    // Ends in-place text editing: an emptied word art is deleted, the page redrawn.
    void EndTextEdit();
    // Redraws the page when renders refused for want of memory now have room (RedrawPage marks those
    // objects Dirty then); TRUE when it did. Called at each paint.
    bool RedrawRefusedRenders();

    // The composed view. RefreshView shows the running drag's preview while the mouse is captured and
    // the focus object's handles otherwise; PaintView composes the visible part of the window (page,
    // outline, grid, selection, band, point input, caret, rulers, angle label) into ViewImage and asks
    // for a repaint. x, y, w, h, scaleX, scaleY and angle give the focus object as the drag shows it
    // (page units, degrees); labelX, labelY place the angle label.
    void RefreshView(BOOL showCaret);
    void PaintView(BOOL showAngle, BOOL transformPreview, BOOL showCaret, float x, float y, float w, float h,
                   double scaleX, double scaleY, double angle, int labelX, int labelY);
    // View pixels per millimetre at zoom level 1 along an axis (SB_HORZ, SB_VERT); 0 for an empty page.
    float PixelsPerMillimetre(int bar) const;
    // The grid step in page units: theEnvParam.GridSpacing pixels of the printed page at the album's
    // resolution, truncated; 0 when the page, its size or the resolution is not positive.
    int GridStep() const;
    // The ruler's label step in millimetres: the first of 1, 2, 5, 10, 20, 50 ... 50000 that spans more
    // than 60 pixels; 1 when none does.
    static int RulerStep(float pixelsPerMillimetre);
    // The rotation label of a drag angle: "330°" for 30 degrees (the angle counted the other way), "0°"
    // below one degree.
    static QString AngleLabel(double angle);
    // The caret line in canvas-window pixels, for the input method.
    RECT GetCaretRect() const;

    // Page snapshots and the undo ring.
    std::unique_ptr<CCanvasUndo> TakeSnapshot();
    // Replaces the page by the snapshot (null: an empty page). The snapshot is left as it is: objects
    // the page holds in the state the snapshot has for them stay, the others are copied from it.
    void ApplySnapshot(const CCanvasUndo* snapshot);
    void SaveUndoState(BOOL markModified);
    void Undo();
    void Redo();
    // The page with its undo history, for the album.
    std::unique_ptr<PageHistory> SaveUndoHistory(int* undoIndex);
    // Takes a page history from the album (its states are shared with the album). Null or a history of
    // another depth: an empty page.
    void LoadUndoHistory(const PageHistory* history, int undoIndex);
    // Undo and redo availability of the ring as WM_UNDOSTATECHANGED carries it: 1 or 0 for undo in the
    // low word, for redo in the high word.
    WPARAM UndoAvailability() const;
    void RotateFocusElement(int degrees);

    // Selection, hit-testing and focus. Indexes name slots of Elements; -1 for IsElementValid stands for
    // FocusIndex. SelectElement never moves FocusIndex: callers set it.
    BOOL IsElementValid(int index);
    BOOL SelectElement(int index, BOOL add);
    BOOL IsInSelection(int index) const;
    int GetFocusElementType();
    CRendImage* GetFocusElement();
    int GetElementModelArea(int index);
    // The topmost live element under the page point, skipping excluded; -1 none.
    int HitTestElements(int excluded, float x, float y);
    // The drag a press at the page point starts on the focus element; -1 none.
    int HitTestFocusHandles(float x, float y);
    // What a press at the page point hits on one object (HIT_ codes), with the handles drawn at zoom.
    int HitTestHandles(CRendImage* object, float zoom, BOOL focus, BOOL record, PointF point);
    // A new calendar block at a client point.
    void InsertCalendarAt(int x, int y);
    // Puts a new object on top of the paint order and makes it the focus, selected alone or, with
    // addToSelection, added to the selection; returns its index.
    int AddElementOnTop(std::unique_ptr<CRendImage> object, BOOL addToSelection = FALSE);
    // Caret editing of existing word art, or of new word art made at a client point (element null).
    void BeginTextEdit(CArtfont* element, int x, int y);

    // Arrange commands: z-order, delete, grouping, alignment, even spacing and same size. Each takes one
    // undo snapshot before it changes anything and redraws the page at its end.
    void OnMoveToFront();
    void OnMoveToBack();
    void OnMoveForward();
    void OnMoveBackward();
    void OnDeleteElement();
    // fillMode 0 or 2 combines shapes into a compound shape; 3, or any selection holding other kinds,
    // makes a picture group.
    void GroupSelection(int fillMode);
    void BreakGroup();
    void AlignLeft();
    void AlignHorzCenter();
    void AlignRight();
    void AlignTop();
    void AlignVertCenter();
    void AlignBottom();
    void SpaceEvenlyHorz();
    void SpaceEvenlyVert();
    void SameWidth();
    void SameHeight();
    void SameSize();
    // The bounds of the turned frames of the selected entries; (0, 0, 0, 0) for an empty selection.
    void GetSelectionBounds(RectF* out);
    // The page, or for a spread the half page the selection lies on, in page units.
    RectF GetAlignReference();
    // Context menus and the object commands they reach.
    // The menu a right click at the screen point opens, with its items' states; MenuId 0: none.
    CanvasMenu BuildContextMenu(POINT screenPoint);
    void OnFinishSpline();
    void OnCloseSpline();
    void OnCancelSpline();
    void OnSplineStepBack();
    void OnInsertNode();
    void OnDeleteNode();
    void OnToggleSplineClosed();
    void OnConvertToCartoon();
    void OnFillModeAlternate();
    void OnFillModeWinding();
    void OnFillModeOutline();
    void OnCombineAsPicture();
    void OnPhotoClipInvert();
    void OnToggleGrid();
    void OnEditText();
    void FlipHorizontal();
    void FlipVertical();
    // The popup of the active part of the focus comic shape; runs the chosen command.
    void TrackCartoonMenu();
    void DeleteCartoonPart();
    // Routes the arrange and object commands; FALSE for a command they do not handle.
    BOOL OnArrangeCommand(UINT id);

    // Clipboards, text drag and drop, glyph-outline editing and the selection saved as a picture
    // (CCanvasViewClipboard.cpp).
    // Styled text of the edited text: copy puts the selected text with one style per byte on the
    // clipboard (and plain text beside it); paste inserts it at the selection start, or the clipboard's
    // plain text with the styles around the insertion point. Cut deletes only what was copied.
    void OnTextCopy();
    void OnTextCut();
    void OnTextPaste();
    // The canvas as a drop target: only text dragged out of this canvas's edited text is taken, into the
    // same text, where it moves (copies with Ctrl) to the caret under the point (canvas-window pixels).
    DROPEFFECT OnDragEnter(const QMimeData* data, DWORD keyState, POINT point);
    DROPEFFECT OnDragOver(const QMimeData* data, DWORD keyState, POINT point);
    BOOL OnDrop(const QMimeData* data, DROPEFFECT effect, POINT point);
    // Switches glyph-outline editing of the focus word art on (its characters take the user-font face and
    // its text path goes) or off.
    void ToggleTextMorph();
    // Page objects through the object transfer file: copy writes the selected objects with the bytes of
    // their pictures, cut deletes them after a successful copy, paste adds them scaled to this page and
    // cascaded by a grid step, all selected.
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    // Selects every object; empty word art goes.
    void OnSelectAll();
    // Asks for a file and saves the selected objects as one picture at the album's resolution.
    void SaveSelectedAsImage();
    // Routes the clipboard commands; FALSE for a command they do not handle.
    BOOL OnClipboardCommand(UINT id);
    // The object transfer file in the private temporary folder.
    static CString ObjectTransferPath();
    // The text edited in an element by its kind: word art itself, a calendar block's selected item, the
    // edited part text of a comic shape; null otherwise.
    static CArtfont* EditedTextOf(CRendImage* element);

private:
    // Selecting leaves word art that holds nothing but blanks behind: it is marked deleted, as one undo
    // step for all of one command (snapshotTaken tells whether it was taken already). TRUE when it went.
    BOOL DeleteIfBlankWordArt(CRendImage& element, bool& snapshotTaken);
    // The press inside selected text drags it out; TRUE when it was dropped somewhere.
    BOOL DragSelectedText(CArtfont& text);
    // The selected text and styles of the edited text on the clipboard; FALSE when nothing went there.
    BOOL CopySelectedText();
    // Writes the selected objects into the object transfer file and puts its path on the clipboard;
    // FALSE, with the clipboard unchanged, when nothing went there.
    BOOL CopySelectedObjects();

public:
    // The composed view as the last paint or PaintView left it, canvas-window sized.
    QImage ViewImage;

    std::unique_ptr<Gdiplus::Bitmap> PageBitmap;
    // Left and right page-template object; always exactly two slots.
    COwnedObArray<CRendImage> TemplateObjects;
    std::unique_ptr<Gdiplus::Bitmap> DragSourceBitmap;
    CResImage Background;
    // Background layout: 1 centred, 2 cropped and stretched, 3 tiled.
    int PageMode = 3;
    COwnedObArray<CModelArea> ModelAreas;
    // Deleted objects keep their place until the page is stored.
    COwnedObArray<CRendImage> Elements;
    int FocusIndex = -1;
    // Indices in Elements, in z-order.
    CUIntArray Selection;
    CAlbumParam PageParams;
    // Paint order, bottom first: a permutation of the indices of Elements.
    CUIntArray ZOrder;
    // The page fill.
    CFontstyle CurrentStyle;
    // 0..3: background pixels of 50.8 / T millimetres, T = 400, 300, 200, 150.
    int BackgroundScaleIndex = 1;
    // theEnvParam.UndoLevels + 1 slots; the last one stays empty.
    CSharedObArray<CCanvasUndo> UndoRing;
    // Snapshots below the current state.
    int UndoIndex = 0;
    int ZoomLevel = 1;
    // The page point (millimetres) at the centre of the main view's client area.
    float ScrollX = 0.0f;
    float ScrollY = 0.0f;
    int SavedInt1 = 0;
    int SavedInt2 = 3;
    // Scroll-bar positions in view pixels.
    int ScrollPosX = 0;
    int ScrollPosY = 0;
    int MorphFlag = 0;
    // 0 none, 1 caret editing, 2 button held in the edited text, 3 drag of selected text.
    int TextEditState = 0;
    int EditElement = -1;
    CaretInfo Caret;
    int ToolMode = TOOL_SELECT;
    float GridLineX = 10.0f;
    float GridLineY = 10.0f;
    BOOL FullPageClip = FALSE;
    BOOL MouseCaptured = FALSE;
    // The page changed since it was loaded into the canvas.
    BOOL PageEdited = FALSE;
    float DragStartX = 0.0f;
    float DragStartY = 0.0f;
    // 0 after a horizontal scroll, 1 after a vertical one.
    int LastScrollAxis = 0;
    RectF DragFrame;
    double DragScale = 1.0;
    double DragAngle = 0.0;
    int DragLabelX = 0;
    int DragLabelY = 0;
    BOOL DragShowAngle = FALSE;
    BOOL DragPreviewValid = FALSE;
    int CaretTicks = 0;

private:
    // Press, release and wheel steps.
    BOOL InPageArea(PointF point) const;
    int HalfPageSide(float x) const;
    void PressPolylinePoint(UINT flags, PointF point);
    BOOL PressPlacementTool(PointF point);
    void PressSelect(UINT flags, POINT client, PointF point);
    void AnnounceSelection(PointF point);
    void PressInEditedText(PointF point);
    BOOL LocateCaret(CRendImage* element, BOOL reselect);
    // Places the caret at the canvas point in the element's text: a fresh search by point.
    BOOL LocateCaretAt(CRendImage* element, PointF point, BOOL reselect);
    // Places the caret in the calendar item or comic text under the point (the focus element's) and
    // starts editing it; editing ends when there is none.
    void PickItemText(CRendImage* element, PointF point);
    // The picture an outline-handle drag shows inside the dragged outline: the shown part of the source
    // with the element's overlay, mask and transparency.
    std::unique_ptr<Gdiplus::Bitmap> MakeAdjustSource(CRendImage& element);
    void FinishPointInput();
    // Ends spline or polyline input with a new shape drawn along the input points, selected; false (and
    // nothing changed) when there are too few points for the tool.
    bool AddShapeFromInputPoints(bool closed);
    BOOL WheelCrop(CRendImage* element, int sign);
    void WheelScroll(int sign);
    void CommitMove(PointF point);
    void CommitEdge(PointF point);
    void CommitCorner(PointF point);
    void CommitRotate(PointF point);
    void CommitPlacement(UINT flags, PointF point);
    void CommitBand(PointF point);
    void CommitZoomRect(PointF point);
    void CommitRecordedDrag(PointF point);
    void StartCaretTimer();
    void SetPrompt(const char* text);
    RectF DragRectTo(PointF point) const;
    // The grid the release snaps to: cell and offsets; Cell 0 when there is none.
    struct SnapGrid
    {
        float Cell = 0.0f;
        float OffsetX = 0.0f;
        float OffsetY = 0.0f;
        BOOL Allowed = FALSE;
    };
    SnapGrid ReleaseGrid();
    // Wheel angle not yet acted on (a notch is 120 units).
    int m_wheelRest = 0;

    // Arrange helpers: the usable selected objects in selection order, the page side of a new object
    // made from the selection, edge alignment and spacing on one axis.
    std::vector<CRendImage*> UsableSelection();
    void AlignEdges(int edge);
    void AlignCentre(bool vertical);
    void SpaceEvenly(bool vertical);
    void MakeSameSize(bool width, bool height);
    // The focus object when it is editable, else null.
    CRendImage* EditableFocus();
    void FinishSplineInput(bool closed);
    void SetCompoundFillMode(int mode);
    void Flip(bool vertical);
    // The text being edited in place, or null.
    CArtfont* EditedText();
    CanvasMenu BuildCartoonMenu(CCartoonImage& comic, int part);
    // Puts a clone of an object freed from a group into the page at the z-order position p.
    void InsertBrokenMember(CRendImage& member, int position);

    // theEnvParam.UndoLevels, a negative value counting as 0.
    static int UndoLevels();
    // The album of the open document and its current page.
    static CAlbumData* DocumentAlbum();
    static int DocumentPage();
    // The pages generation of the open document's album (CAlbumData::PagesGeneration); 0 without one.
    static unsigned long long DocumentPagesGeneration();
    // Gives the ring UndoLevels + 1 slots, keeping what fits.
    void SizeUndoRing();
    // ApplySnapshot; liveStatesFrozen: every live object's SnapshotVersion is known to hold its present
    // state (a snapshot of the page was just taken), so it need not be checked.
    void ApplySnapshot(const CCanvasUndo* snapshot, bool liveStatesFrozen);
    void PostUndoState(WPARAM wParam, LPARAM lParam);
    // Scroll sizes and bar ranges of the page at a zoom other than 1.
    void SetZoomedScrollExtents(BOOL redraw);
    // ScrollX (SB_HORZ) or ScrollY (SB_VERT) from the bar's position: the page point at the centre of the
    // main view's client area.
    void UpdateScrollCentre(int bar);
    // Shared part of OnHScroll and OnVScroll.
    void ScrollBy(int bar, UINT code, UINT position);
    // After a new layout (zoom and ruler changes): the page redrawn, the window moved to the rectangle,
    // the bars set and the page index remembered.
    void PlaceWindow(const RECT& rect);
    // Empties the page: bitmaps, objects, areas, template objects, order and selection.
    void FreePage();
    // The element at the index when it exists and is editable, else null.
    CRendImage* EditableElement(int index) const;
    BOOL IsSelected(int index) const;
    // Composition parts of PaintView (CCanvasViewOverlay.cpp); (ox, oy) is the page's top-left corner in
    // ViewImage.
    void DrawGrid(Gdiplus::Graphics& g, int ox, int oy, BOOL transformPreview);
    void DrawEditOverlay(Gdiplus::Graphics& g, int ox, int oy, BOOL transformPreview, float x, float y,
                         float w, float h, double scaleX, double scaleY, double angle);
    void DrawPointInput(Gdiplus::Graphics& g, int ox, int oy);
    void DrawBand(Gdiplus::Graphics& g, int ox, int oy, BOOL transformPreview, float x, float y, float w,
                  float h);
    void DrawCaret(Gdiplus::Graphics& g, int ox, int oy);
    void DrawRulers(QImage& image, int ox, int oy);
    // Leaves out of g's clip the hit regions of the editable objects from ZOrder position first on;
    // during a transform preview the selected ones stay in.
    void ExcludeObjects(Gdiplus::Graphics& g, int first, int ox, int oy, BOOL transformPreview);
    // Makes a page taken from a record safe to index and divide by.
    void RepairAppliedPage();

    CanvasHosts m_hosts;
    // What a composition of the view was made for: the window's client size, the page's place in it and
    // the content of the page bitmap.
    struct ViewState
    {
        int ClientWidth = 0;
        int ClientHeight = 0;
        int PageLeft = 0;
        int PageTop = 0;
        qint64 PageContent = 0;
        bool operator==(const ViewState&) const = default;
    };
    ViewState CurrentViewState() const;
    // PaintView composed ViewImage outside a paint for this state. The next paint shows it as it is while
    // the state still holds; once the window is resized, the page moved or its bitmap rebuilt, the paint
    // composes the view again.
    std::optional<ViewState> m_viewComposedFor;
    bool m_inPaint = false;
    // WM_DOCUMENTLOADED went out for the current load.
    bool m_documentLoadedPosted = false;
    // The document's LoadOrigin asks the main view to hand a new (1) or opened (2) document over.
    bool IsDocumentPending() const;

    // In-place text editing and keys (CCanvasViewText.cpp).
public:
    // The caret record for the ribbon: the hit point, the caret line, the cell and Found cleared in out;
    // the whole caret copied while a text of the focus object is edited. Returns out.
    CaretInfo* GetCaretInfo(CaretInfo* out);
    // Command 410 of the text context menu: deletes the selected text of the focus object.
    void OnTextDelete();

private:
    // Keys and characters go to the edited text: caret editing of a valid EditElement while the focus
    // object is word art, a calendar block or a comic shape.
    BOOL KeysEditText();
    // The text keys and characters edit; null when KeysEditText does not hold or the object has none.
    CArtfont* KeyboardText();
    void OnTextKey(CArtfont& text, UINT key);
    // After a typed character or an editing key: the caret shown at once, the text re-rendered, the
    // selection empty at the caret; with endEdit the edit ends (EndTextEdit redraws).
    void FinishTextChange(CArtfont& text, bool endEdit = false);
    // The arrows without an edited text: nudge the selection or scroll the page.
    void NudgeSelection(UINT key);

    // Drag tracking (CCanvasViewDrag.cpp): what a pointer move shows and the drags that edit the model as
    // the pointer moves.
public:
    // The hover kind (HOVER_) at a page point: the grid lines first, then the topmost object's handles.
    int HitTestCursor(float x, float y);
    // Records the frame a running move, resize or rotate drag shows, for RefreshView while captured.
    void SetTransformDrag(float x, float y, float w, float h, double scale, double angle, int labelX,
                          int labelY, BOOL showAngle);
    // The prompt of the placement tool; nothing while the mouse is captured.
    void ShowToolPrompt();
    // One step of a comic text-box or leader-point drag to the page point; nothing for a null element.
    void DragCartoonPart(CRendImage* element, float x, float y);

    // A caret place in a text: line and column.
    struct CaretPosition
    {
        int Line = 0;
        int Column = 0;
    };
    // Where the press of a text-selection drag put the caret; the moves select from it to the pointer.
    CaretPosition CaretAnchor;

private:
    // Screen renders refused for want of render memory: the objects (compared with Elements only, never
    // read through) and the smallest bitmap refused, made again once that many pixels are free.
    void NoteRefusedRender(const CRendImage& element);
    // Keeps the live objects of the page being left for a page switch back (m_parkedPages).
    void ParkLiveObjects();
    // A parked live object in the state of the frozen copy, taken out of the parked pages; null when none.
    std::unique_ptr<CRendImage> TakeParkedObject(const CRendImage* version);
    bool HasRoomForRefusedRenders() const;
    void MarkRefusedRendersDirty();
    std::vector<const CRendImage*> m_refusedRenders;
    double m_refusedRenderPixels = 0.0;
    // The live objects of the pages shown last, newest first, each under the frozen copy whose state it
    // is in: a page shown again takes them back with their renderings instead of rendering anew. They
    // give way whenever the page shown needs their room.
    std::deque<std::unordered_map<const CRendImage*, std::unique_ptr<CRendImage>>> m_parkedPages;
    // The pages (CAlbumData::PagesGeneration) the parked pages belong to, and those of the page shown, as
    // LoadUndoHistory loaded it: pages of another document, or of the same album reset by New, are never
    // shown again.
    unsigned long long m_parkedPagesOf = 0;
    unsigned long long m_livePagesOf = 0;
    // The selection choice of the last RedrawPage, which a redraw at paint time keeps.
    BOOL m_lastRedrawWithSelection = TRUE;

    // The cursor for the hover kind at the pointer over the element hit there.
    void ChooseCursor(int hover, int hit);
    void SetCursorShape(int cursor);
    // Status panes, in millimetres of the page scale; nothing without a panes host.
    void ShowCursorPosition(PointF point);
    void ShowShapeSize(float w, float h, BOOL show);
    // PaintView of a transform preview followed by SetTransformDrag of the same values.
    void RepaintPreview(const RectF& frame, double scaleX, double scaleY, double angle, PointF pointer);
    void PreviewMove(CRendImage& focus, PointF point);
    void PreviewResize(CRendImage& focus, PointF point);
    void PreviewRotate(CRendImage& focus, PointF point);
    void PreviewNewText(CRendImage& focus, PointF point);
    void PreviewNewShape(CRendImage& focus, UINT flags, PointF point);
    void DragGridLines(PointF point);
    void PreviewBand(PointF point);
    void DragAdjustHandle(CRendImage& focus, PointF point);
    // The outline-handle preview of a picture: the drag source clipped by the live outline, as its cache.
    void ComposeAdjustPreview(CRendImage& picture);
    void TrackPointInput(UINT flags, PointF point);
    void DragCaret(PointF point);
    void DragGlyph(CRendImage& focus, PointF point);
    void DragPartHandleStep(CRendImage& focus, PointF point);
    void DragLeaderWidth(CRendImage& focus, PointF point);
    // The pointer and the drag start in the element's object space, current first, as FreehandPoints.
    void RecordDragPair(CRendImage& element, PointF point);
};
