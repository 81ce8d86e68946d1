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
class CTextImage;
class MeasuringContext;
namespace Gdiplus
{
class GraphicsPath;
}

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
    // The margins of the base grown by the characters' outlines and shadows and the text box's shadow.
    RectF* GetEffectBounds(RectF* out, float left, float top, float right, float bottom) override;

    // Lays the text out and, with a Graphics, draws the text box and the characters at RenderScale;
    // refits the frame where the text asks for it. Returns bounds, set to the page area drawn. option is
    // non-zero while the text is edited in place (the selection is highlighted, the frame follows the text).
    RectF* RenderText(Gdiplus::Graphics* g, RectF* bounds, int option);
    // Draws straight into g at the scale, turned by Angle about the frame centre; the cache follows.
    void DrawRotated(Gdiplus::Graphics* g, float scale, int option);
    // Turns by Angle about the centre.
    std::unique_ptr<Gdiplus::Matrix> CreateRotationMatrix(float centreX, float centreY);
    // Renders CacheBitmap and RenderRect anew at RenderScale.
    void RenderBitmap(int option);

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

    // Of the character at that line and column: 1 selected, -1 not selected, 0 nothing is selected.
    int SelectionState(int line, int column) const;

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
};
