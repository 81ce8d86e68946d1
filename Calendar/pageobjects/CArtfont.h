#pragma once
// CArtfont: word-art text. Every byte of the text carries its own style (a double-byte character is
// measured and drawn with the style of its second byte); the text is laid out inside the frame or along
// one or two outline paths. Calendar blocks use word art for their title, weekday and day cells, and
// comic parts for their texts.
//
// The text engine works in text space: the unscaled layout of the lines as the measuring context measures
// them, x to the right and y downwards from the top left of the text block. The mappings below carry text
// space onto the page.

#include "Calendar/pageobjects/CRendImage.h"
#include "Calendar/pageobjects/CaretInfo.h"
#include "platform/fonts/FontTypes.h"

class CCalendarImage;
class CharFontMetrics;
namespace ArtfontText
{
struct TextChar;
}
class CTextImage;
class MeasuringContext;
namespace Gdiplus
{
class Graphics;
class GraphicsPath;
} // namespace Gdiplus

// Item kinds a calendar block gives its word-art cells; the column class is added to the weekday and day
// kinds (+1 Sunday, +2 Saturday, and for days +3 festival).
enum CalendarItemKind
{
    ITEM_BLANK = 0,
    ITEM_TITLE = 10,
    ITEM_WEEKDAY = 20,
    ITEM_DAY = 30,
};

// The measuring context of the main view, or one of the process's own while there is no view.
MeasuringContext& GetViewMeasuringContext();

class CArtfont : public CRendImage
{
    DECLARE_RUNTIME_CLASS(CArtfont)
public:
    CArtfont();
    // Word art made from a legacy text object (the caller keeps and deletes it); the text is measured on
    // the main view's measuring context.
    explicit CArtfont(const CTextImage* legacy);
    ~CArtfont() override;

    // The base record, then the word-art tail; reads every older tail by the base record's version.
    void Serialize(CArchive& ar) override;
    Gdiplus::Bitmap* GetBitmap(int left, int top, int right, int bottom, float scale,
                               Gdiplus::Bitmap* picture, int option) override;
    std::unique_ptr<CRendImage> Clone() override;
    void WriteRuntimeState(CArchive& ar) override;
    // The one pass that lays out and draws the text: with a null graphics it only measures, lays out and
    // refits the frame. Returns bounds, filled with the bounds of what was (or would be) drawn.
    RectF* RenderText(Gdiplus::Graphics* graphics, RectF* bounds, int option);
    // The margins of the base grown by the characters' outlines and shadows and the text box's shadow.
    RectF* GetEffectBounds(RectF* out, float left, float top, float right, float bottom) override;
    // Draws straight into the graphics at the scale, turned by Angle about the frame centre; the cache
    // follows.
    void DrawRotated(Gdiplus::Graphics* graphics, float scale, int option);
    // Turns by Angle about the centre.
    std::unique_ptr<Gdiplus::Matrix> CreateRotationMatrix(float centreX, float centreY);
    // Renders CacheBitmap and RenderRect anew at RenderScale.
    void RenderBitmap(int option);
    // The texture photos the render at the scale fills the text box and the characters with, each with
    // the tile its fill asks for (a rectangle of its own for each character), with the text laid out in
    // that frame as the render lays it out; the object itself is left as it is.
    void CollectPictures(float scale, std::vector<PictureNeed>& needs) const override;
    void CollectPicturesInFrame(float scale, const RectF& frame, std::vector<PictureNeed>& needs) const;

    // The style of the byte at that column of that line. Styles missing at the end of the array are
    // created (black, without outline) up to and including that byte. A negative index raises an
    // invalid-argument error.
    CFontstyle* GetCharStyle(int line, int col);

    // Height of a line: the tallest font among its bytes; an empty line after the first takes the line
    // before it; 0 past the last line.
    int GetLineHeight(MeasuringContext* dc, int line);
    // Lays out text with the styles of the given line, starting at (x0, y0): width and layout height.
    // With a caret record, locates the caret by point (mode 1) or by column (mode 2).
    SizeF LayoutLine(int line, MeasuringContext* dc, const CString& text, CaretInfo* caret = nullptr,
                     float x0 = 0.0f, float y0 = 0.0f);
    // Size of the whole text block; with a caret record, also the caret search over all lines.
    SizeF MeasureText(MeasuringContext* dc, CaretInfo* caret = nullptr);

    // Text space to the frame (fx, fy, fw, fh) with the margins, and back.
    PointF TextPointToFrame(PointF point, float fx, float fy, float fw, float fh) const;
    PointF FramePointToText(PointF point, float fx, float fy, float fw, float fh) const;
    // Text space to Frame without margins, and back, in place.
    void TextRectToFrame(RectF& rect) const;
    void FrameRectToText(RectF& rect) const;
    // A text-space point of a character cell (origin cellOrigin, width advance) on the page: in the frame,
    // along one path, or between two paths.
    PointF MapPointToPath(int advance, PointF point, PointF cellOrigin);
    // A native glyph-outline point (16.16) of a character placed at the cell origin, on the page.
    PointF MapGlyphPointToPath(const GLYPHMETRICS& metrics, int referenceHeight, BOOL quarterTurn,
                               BOOL sameHeight, POINTFX point, float lineHeight, float cellX, float cellY);
    // Appends the glyph outline of the buffer, every point mapped onto the page, to the path.
    void AddGlyphOutline(BOOL sameHeight, const BYTE* buffer, DWORD bufferSize, const GLYPHMETRICS& metrics,
                         Gdiplus::GraphicsPath* path, int referenceHeight, BOOL quarterTurn, float lineWidth,
                         float lineHeight, float cellX, float cellY);

    // In-place editing. Selections are byte columns, the end exclusive; start equal to end selects
    // nothing. An operation that uses the selection first moves an end standing on the second byte of a
    // double-byte character to the character's start and clamps the columns to their lines.

    // Locates the caret: by point (Mode 1, HitX/HitY on the page) or by Line and Column (Mode 2). The
    // object's rotation is undone before the search. Does nothing for a null record.
    void HitTestCaret(CaretInfo* caret, MeasuringContext* dc);
    // 1 when the byte lies in the selection, 0 when nothing is selected, -1 outside it.
    int IsCharSelected(int column, int line) const;
    // Inserts the style of a newly typed byte at (line, column), inherited from its neighbour, or
    // removes the style there.
    void InsertCharStyle(int line, int column, BOOL insert);
    // Removes the selected bytes and their styles; with removeEmptyLines, the lines the deletion emptied
    // go with their line breaks and alignments. The selection collapses to its start. TRUE when any byte
    // was removed.
    BOOL DeleteSelection(BOOL removeEmptyLines);
    // The selected text, lines separated by "\r\n", and a copy of the style of every selected byte.
    CString GetSelectedText(CString& text, COwnedObArray<CFontstyle>& styles);
    // Inserts the text at the selection start, which then selects it. Given styles are copied, one per
    // byte that is not a line break, the last one repeated; without them every byte copies the style of
    // the byte before. Lines the text adds take the alignment of the line it is inserted into.
    void InsertText(const CString& text, const COwnedObArray<CFontstyle>* styles = nullptr);
    // The attributes the selected characters (all when nothing is selected) share; attributes that differ
    // take the default values. Sets the settings object's SelectionSameFace and SelectionSameSize.
    CFontstyle& GetSelectionStyle(CFontstyle& out);
    void CopyFormat() override;
    void ApplyFormat(BOOL rebuildOutline) override;
    void ApplyAdjustDrag() override;
    void FinishFreehandShape(int left, int top, int right, int bottom, float zoom, int closedMode) override;

    // Glyph editing of characters drawn from their stored outline, on the selected characters (all when
    // nothing is selected). 1 when (x, y) lies within 2 units of a control point, 2 when inside a glyph,
    // 0 otherwise; pickCharacter records the character (AdjustElement line, AdjustHandle column of its
    // last byte), pickPoint the control point in its style.
    int PtOnText(BOOL pickCharacter, BOOL pickPoint, float x, float y);
    // Draws the control points with the frame mapped onto (x, y, w, h) of the graphics.
    void DrawPathHandles(Gdiplus::Graphics* graphics, float x, float y, float w, float h);
    // Applies the glyph drag in FreehandPoints (current, previous) to the recorded character: the whole
    // glyph moves by the difference, or its picked point moves to the current position.
    void MoveCharByDrag(BOOL wholeGlyph);

    CString Text;
    float NaturalWidth = 0.0f;
    float NaturalHeight = 0.0f;
    RectF SelectionBounds;
    int SelStartLine = 0;
    int SelEndLine = 0;
    int SelStartCol = 0;
    int SelEndCol = 0;
    CFontstyle BackgroundStyle;
    CUIntArray LineAligns;
    BOOL FitToFrame = TRUE;
    int ItemKind = ITEM_BLANK;
    int TextDirection = 1;
    int LineSpacing = 20;
    float RenderScale = 1.0f;
    int MarginStart = 100;
    int MarginEnd = 100;
    CCalendarImage* ParentCalendar = nullptr;
    BOOL RefitPending = FALSE;
    BOOL LayoutPending = FALSE;

private:
    struct PathLengths;
    struct RenderPass;
    struct CharCell;

    // The steps of RenderText, in order: the natural size (the frame of free word art follows it), the
    // text box's paths and drawing, every character, and the fitting matrix of the next render.
    void RunPass(RenderPass& pass);
    void FollowTextSize(RenderPass& pass);
    void BuildTextBoxPaths(RenderPass& pass);
    void PrepareGraphics(RenderPass& pass);
    void DrawTextBox(RenderPass& pass);
    void DrawCharacters(RenderPass& pass);
    void DrawCharacter(RenderPass& pass, CharFontMetrics& metrics, int line, const ArtfontText::TextChar& c,
                       int lineHeight, SizeF lineSize, float& x, float& y);
    // Measures the character in its style's font and refreshes the glyph the style stores; false when
    // the character takes no room.
    bool LoadCharGlyph(MeasuringContext& dc, CharFontMetrics& metrics, CFontstyle& style, UINT code,
                       GLYPHMETRICS& glyph, int& reference);
    // The cell of the character at the pen (x, y), the glyph placement glyph editing uses, and the pen
    // moved past it.
    void PlaceCharacter(CFontstyle& style, const GLYPHMETRICS& glyph, float lineLayoutHeight, int spacing,
                        CharCell& cell, float& x, float& y);
    Gdiplus::GraphicsPath CellBoxPath(const CharCell& cell, int spacing, float lineLayoutHeight);
    // The rectangle the glyph's fill is given: the style's fill rectangle, moved to the glyph when it
    // does not meet it (which the style keeps), joined with the glyph's ink.
    RectF GlyphFillArea(CFontstyle& style, const Gdiplus::GraphicsPath& glyphPath, bool moveFillDown);
    void FillGlyph(Gdiplus::Graphics& g, CFontstyle& style, const Gdiplus::GraphicsPath& glyphPath,
                   bool moveFillDown);
    // In a pass that reports its fills' photos: the texture photo of the fill with its rectangle.
    void ReportFill(RenderPass& pass, const CFontstyle& style, const RectF& area);
    // Measures the text and places it for a bitmap of its own at RenderScale: RenderRect takes what is
    // drawn grown by the effects, Frame the frame in the bitmap's coordinates. Returns the frame on the
    // page.
    RectF PlaceInBitmap(int option);
    void OutlineGlyph(Gdiplus::Graphics& g, const CFontstyle& style, const Gdiplus::GraphicsPath& glyphPath);
    void FitOutlineMatrix(const RenderPass& pass);
    // After the measuring pass: a frame it resized is turned about the centre it had before, so that a
    // rotated object stays in place.
    void KeepFrameInPlace(const RectF& measuredFrame, const PointF& centre);
    // The top of the first line: moved down by the vertical alignment when the text is not fitted.
    float TextBlockTop() const;
    // The alignment code of a line drawn; a line past the codes takes the last one, which is recorded.
    UINT RenderedLineAlign(int line);

    void ReadTail(CArchive& ar);
    void WriteTail(CArchive& ar);
    // The style at a flat byte index, created up to that index when missing (create); null when missing
    // without create.
    CFontstyle* StyleAtIndex(int index, bool create);
    int LineHeightOf(const CStringArray& lines, int line, CharFontMetrics& metrics);
    SizeF LayoutRun(int firstStyle, int lineHeight, const CString& text, CaretInfo* caret, float x0, float y0,
                    CharFontMetrics& metrics, bool createStyles);
    PointF MapPointToPathWith(const PathLengths& lengths, int advance, PointF point, PointF cellOrigin);
    PointF MapGlyphPointWith(const PathLengths& lengths, const GLYPHMETRICS& metrics, int referenceHeight,
                             BOOL quarterTurn, BOOL sameHeight, POINTFX point, float lineHeight, float cellX,
                             float cellY);
    PathLengths MeasurePaths();
    // Moves the selection ends off second bytes and into their lines.
    void SnapSelection(const CStringArray& lines);
    // The measuring pass of a render, which also refits the frame when RefitPending is set.
    void MeasuringRender();
    // The control points of a character's stored glyph on the page.
    void GlyphPagePoints(const CFontstyle& style, CArray<PointF>& points);
    // Calls visit(line, last byte column, style) for every character glyph editing works on.
    template <typename Visit> bool ForEachEditedChar(Visit visit);
};
