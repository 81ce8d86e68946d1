// Page rendering: the page bitmap the screen shows (page objects only, at the zoom), the page bitmap in
// its output form (exports, thumbnails, printing, the full-screen preview), and the notices to the main
// view of what is selected.

#include "Calendar/canvas/CCanvasView.h"
#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/PictureSource.h"
#include "Calendar/pageobjects/RenderHelpers.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/CFontstyle.h"
#include "Calendar/settings/DecodedPictures.h"
#include "Calendar/settings/DesignerDocument.h"
#include "Calendar/settings/FillBrush.h"
#include "Calendar/settings/GeometryHelpers.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/HatchBrush.h"
#include "platform/graphics/Pen.h"
#include "platform/graphics/TextureBrush.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
using Gdiplus::ARGB;
using Gdiplus::REAL;

constexpr ARGB White = 0xFFFFFFFF;

// A new bitmap of trunc(width) x trunc(height) pixels cleared to the colour, or null when the size is
// beyond the render limit (page sizes and zoom factors come from documents) or the pixels cannot be had.
std::unique_ptr<Gdiplus::Bitmap> NewBitmap(double width, double height, ARGB clear)
{
    if (!FitsRenderLimit(width, height))
        return nullptr;
    std::unique_ptr<Gdiplus::Bitmap> bitmap;
    try
    {
        bitmap = std::make_unique<Gdiplus::Bitmap>(static_cast<int>(width), static_cast<int>(height));
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
    if (bitmap->Image().isNull())
        return nullptr;
    bitmap->ImageForWriting().fill(clear);
    return bitmap;
}

bool IsSkewed(const CRendImage& element)
{
    return element.SkewX >= 1.0 || element.SkewY >= 1.0 || element.SkewZ >= 1.0;
}

// Draws an element's bitmap at the scale: upright turned by angle about the scaled frame centre into the
// scaled RenderRect, skewed through the element's parallelogram.
void DrawElementBitmap(Gdiplus::Graphics& g, CRendImage& element, const Gdiplus::Bitmap* bitmap, float scale,
                       double angle, bool skewed)
{
    if (skewed)
    {
        PointF corners[3];
        element.GetDrawParallelogram(corners, scale);
        g.DrawImage(bitmap, corners, 3);
        return;
    }
    const RectF& frame = element.Frame;
    const float cx = (frame.X + frame.Width * 0.5f) * scale;
    const float cy = (frame.Y + frame.Height * 0.5f) * scale;
    g.TranslateTransform(cx, cy);
    g.RotateTransform(static_cast<Gdiplus::REAL>(angle));
    g.TranslateTransform(-cx, -cy);
    const RectF& r = element.RenderRect;
    g.DrawImage(bitmap, RectF(r.X * scale, r.Y * scale, r.Width * scale, r.Height * scale));
}

// The model area an element's picture is linked to, when the area exists and is not locked.
const CModelArea* LinkedModelArea(const COwnedObArray<CModelArea>& areas, const CRendImage& element)
{
    const int index = element.ModelAreaIndex;
    if (index < 0 || index >= areas.GetSize() || !areas[index] || areas[index]->Locked)
        return nullptr;
    return areas[index];
}

// The pixels of a page background of the full size that the output draws it with: scaled by q for the
// tiles (page mode 3) and the centred picture (1), the part of the page's aspect ratio stretched over the
// page (2). Empty for another page mode or no size.
QSize BackgroundNeed(QSize full, int pageMode, float q, float W, float H)
{
    if (full.isEmpty() || !(q > 0.0f))
        return {};
    double factor = 0.0;
    if (pageMode == 1 || pageMode == 3)
        factor = q;
    else if (pageMode == 2)
    {
        const RectF source =
            FitRectFKeepAspect(0.0f, 0.0f, float(full.width()), float(full.height()), 0.0f, 0.0f, W, H);
        factor = source.Width > 0.0f ? W / source.Width : 0.0;
    }
    if (!(factor > 0.0))
        return {};
    factor = std::min(factor, 1.0);
    // At least a pixel each way: a tile of less is drawn as one pixel.
    return QSize(std::max(1, int(std::ceil(full.width() * factor))),
                 std::max(1, int(std::ceil(full.height() * factor))));
}

bool KeepsTextEditOption(int kind)
{
    return kind == KIND_ARTFONT || kind == KIND_CARTOON || kind == KIND_CALENDAR;
}
} // namespace

CRendImage* CCanvasView::EditableElement(int index) const
{
    if (index < 0 || index >= Elements.GetSize())
        return nullptr;
    CRendImage* element = Elements[index];
    return element && element->IsEditable() ? element : nullptr;
}

BOOL CCanvasView::IsSelected(int index) const
{
    return std::find(Selection.begin(), Selection.end(), static_cast<UINT>(index)) != Selection.end();
}

void CCanvasView::RedrawPage(BOOL repaint, BOOL withSelection, BOOL notify)
{
    const RECT& page = PageParams.PageRect;
    if (page.Width() <= 0 || page.Height() <= 0)
        return;
    if (TextEditState != 0 && EditElement != FocusIndex)
        EndTextEdit();

    // Renders refused earlier for want of memory are made again once there is room for them.
    if (HasRoomForRefusedRenders())
        MarkRefusedRendersDirty();
    m_lastRedrawWithSelection = withSelection;

    const float z = ZoomFactor();
    const double width = std::trunc(static_cast<double>(page.Width()) * z);
    const double height = std::trunc(static_cast<double>(page.Height()) * z);
    // A page bitmap of the same size is cleared and drawn over again: at a high zoom it is tens of
    // megabytes, which cost more to allocate than to clear, press after press.
    if (PageBitmap && double(PageBitmap->GetWidth()) == width && double(PageBitmap->GetHeight()) == height)
        PageBitmap->ClearTo(Gdiplus::Color(White));
    else
    {
        PageBitmap.reset();
        PageBitmap = NewBitmap(width, height, White);
    }
    if (PageBitmap)
    {
        // The objects' bitmaps are drawn into this one: they may hold a multiple of its pixels.
        SetRenderTargetPixels(double(PageBitmap->GetWidth()) * double(PageBitmap->GetHeight()));
        PageBitmap->SetResolution(theEnvParam.ScreenDpiX, theEnvParam.ScreenDpiY);
        Gdiplus::Graphics g(PageBitmap.get());
        DecodePagePicturesAhead(z, false);
        for (UINT entry : ZOrder)
            if (static_cast<int>(entry) < Elements.GetSize())
                RenderElement(static_cast<int>(entry), &g, withSelection);
    }
    if (repaint)
        RefreshView(FALSE);
    NotifySelection(notify);
}

void CCanvasView::CollectObjectPictures(float scale, bool everyObject, std::vector<PictureNeed>& needs) const
{
    for (UINT entry : ZOrder)
    {
        const CRendImage* element = EditableElement(static_cast<int>(entry));
        // An object whose rendering is kept draws nothing anew.
        if (element && (everyObject || !element->CacheFits(scale)))
            element->CollectPictures(scale, needs);
    }
}

void CCanvasView::DecodePagePicturesAhead(float scale, bool everyObject)
{
    std::vector<PictureNeed> needs;
    CollectObjectPictures(scale, everyObject, needs);
    DecodePicturesAhead(needs);
}

void CCanvasView::RenderElement(int index, Gdiplus::Graphics* g, BOOL withSelection)
{
    if (!g || !PageBitmap || index < 0 || index >= Elements.GetSize())
        return;
    CRendImage* element = Elements[index];
    if (!element || element->Deleted)
        return;
    if (!withSelection && IsSelected(index))
        return;

    const float z = ZoomFactor();
    const int width = static_cast<int>(PageBitmap->GetWidth());
    const int height = static_cast<int>(PageBitmap->GetHeight());
    const Gdiplus::GraphicsState state = g->Save();
    RectF clip(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    const CAlbumData* album = DocumentAlbum();
    if (album && album->SplitSpreads && !FullPageClip && PageParams.PageNumber != 0)
    {
        const float half = static_cast<float>(width / 2);
        clip = element->PageSide == 1
                   ? RectF(0.0f, 0.0f, half, static_cast<float>(height))
                   : RectF(half, 0.0f, static_cast<float>(width) - half, static_cast<float>(height));
    }
    g->SetClip(clip);
    const RECT visible = PageParams.GetHalfPageRect();
    const float left = std::trunc(static_cast<float>(visible.left) * z);
    const float top = std::trunc(static_cast<float>(visible.top) * z);
    g->IntersectClip(RectF(left, top, std::trunc(static_cast<float>(visible.right) * z) - left,
                           std::trunc(static_cast<float>(visible.bottom) * z) - top));

    const int option = index == EditElement && KeepsTextEditOption(element->Kind) ? TextEditState : 0;
    const bool morph = index == FocusIndex && element->Kind == KIND_ARTFONT && MorphFlag;
    long long refusedBefore = RefusedRenderBitmaps();
    Gdiplus::Bitmap* bitmap = element->GetBitmap(0, 0, width, height, z, nullptr, option);
    if (RefusedRenderBitmaps() != refusedBefore && !m_parkedPages.empty())
    {
        // Renderings kept for pages shown before give way to the page shown.
        m_parkedPages.clear();
        element->Dirty = TRUE;
        refusedBefore = RefusedRenderBitmaps();
        bitmap = element->GetBitmap(0, 0, width, height, z, nullptr, option);
    }
    if (RefusedRenderBitmaps() != refusedBefore)
        NoteRefusedRender(*element);
    if (bitmap)
    {
        // Text being edited or reshaped is shown upright in its frame: a skew would move the caret and the
        // glyph handles off the glyphs.
        if (morph || option != 0)
            DrawElementBitmap(*g, *element, bitmap, z, element->Angle, false);
        else
            DrawElementBitmap(*g, *element, bitmap, z, element->Angle - element->SkewBase,
                              IsSkewed(*element));
    }
    g->Restore(state);
}

void CCanvasView::NotifySelection(BOOL notify)
{
    if (!notify || !m_hosts.Parent)
        return;
    CanvasParent& parent = *m_hosts.Parent;
    const WPARAM unchanged = 0x00640064;
    const LPARAM zoom = static_cast<LPARAM>(ZoomLevel) << 16;
    CRendImage* focus = EditableElement(FocusIndex);
    if (!focus)
    {
        parent.PostMessage(WM_UNDOSTATECHANGED, unchanged, zoom);
        parent.SendMessage(WM_SELECTIONCHANGED, 0, 0);
        return;
    }
    focus->CopyFormat();
    switch (focus->Kind)
    {
    case KIND_PICTURE:
        parent.SendMessage(WM_SELECTIONCHANGED, 1, 0);
        break;
    case KIND_ARTFONT:
        // A drag of selected text keeps the ribbon as it is.
        if (TextEditState != 3)
            parent.SendMessage(WM_SELECTIONCHANGED, 2, 0);
        break;
    case KIND_SHAPEIMAGE:
    case KIND_CARTOON:
    case KIND_SHAPEBLOCK:
        parent.SendMessage(WM_SELECTIONCHANGED, 3, 0);
        break;
    default:
        parent.SendMessage(WM_SELECTIONCHANGED, Selection.GetSize() < 2 ? 0 : 4, 0);
        break;
    }
    parent.SendMessage(WM_UNDOSTATECHANGED, unchanged, zoom | 1);
}

void CCanvasView::EndTextEdit()
{
    if (TextEditState == 0 || EditElement < 0 || EditElement >= Elements.GetSize() || !Elements[EditElement])
        return;
    CRendImage* element = Elements[EditElement];
    if (element->Kind != KIND_ARTFONT && element->Kind != KIND_CALENDAR && element->Kind != KIND_CARTOON)
        return;
    if (CArtfont* text = EditedTextOf(element))
    {
        if (element->Kind == KIND_ARTFONT && text->Text.IsEmpty())
            element->Deleted = TRUE;
        text->SelEndLine = text->SelStartLine;
        text->SelEndCol = text->SelStartCol;
    }
    MorphFlag = 0;
    TextEditState = 0;
    RedrawPage(TRUE, TRUE, TRUE);
}

std::unique_ptr<Gdiplus::Bitmap> CCanvasView::RenderPageBitmap(int width, int height, BOOL marks,
                                                               BOOL albumSize)
{
    std::unique_ptr<Gdiplus::Bitmap> output = RenderOutputPage(width, height, marks, albumSize);
    // The output renderings are gone with the output; a page on the screen renders its objects for the
    // screen again now, so that the objects hold what they held before and the next edit does not pay
    // for rendering all of them.
    if (PageBitmap)
        RedrawPage(FALSE, m_lastRedrawWithSelection, FALSE);
    return output;
}

std::unique_ptr<Gdiplus::Bitmap> CCanvasView::RenderOutputPage(int width, int height, BOOL marks,
                                                               BOOL albumSize)
{
    const RECT& page = PageParams.PageRect;
    CAlbumData* album = DocumentAlbum();
    if (page.Width() <= 0 || width <= 0 || height <= 0)
        return nullptr;
    const float dpiX = album ? album->DpiX : 300.0f;
    const float dpiY = album ? album->DpiY : 300.0f;
    float W = static_cast<float>(width);
    float H = static_cast<float>(height);
    if (albumSize)
    {
        W = dpiX * PageParams.PageSizeX / 25.4f;
        H = dpiY * PageParams.PageSizeY / 25.4f;
    }
    // An album's resolution and page size come from its file.
    if (!FitsRenderLimit(W, H))
        return nullptr;
    const qint64 iw = static_cast<qint64>(W);
    const qint64 ih = static_cast<qint64>(H);

    // Result size: an album-resolution page larger than asked is scaled down into it.
    float w = W;
    float h = H;
    if (iw > width || ih > height)
    {
        const RectF fitted = FitRectFKeepAspect(0.0f, 0.0f, static_cast<float>(width),
                                                static_cast<float>(height), 0.0f, 0.0f, W, H);
        w = fitted.Width;
        h = fitted.Height;
    }
    if (!FitsRenderLimit(w, h))
        return nullptr;

    std::unique_ptr<Gdiplus::Bitmap> page1 = NewBitmap(W, H, White);
    if (!page1)
        return nullptr;

    // The objects render their output form at the output scale while this page is made; each object's
    // output rendering is let go once it is drawn, so that the page needs no more than one object's
    // renders at a time besides the screen's.
    const OutputRenderScope output(double(iw) * double(ih));
    const long long failedBefore = FailedRenderBitmaps();
    const float k = W / static_cast<float>(page.Width());
    static constexpr float TileDivisors[4] = {400.0f, 300.0f, 200.0f, 150.0f};
    const float q = PageParams.PageSizeX > 0.0f ? W * 50.8f / PageParams.PageSizeX /
                                                      TileDivisors[std::clamp(BackgroundScaleIndex, 0, 3)]
                                                : 0.0f;
    std::unique_ptr<Gdiplus::Bitmap> templateLayer;
    {
        Gdiplus::Graphics g(page1.get());
        g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        const Gdiplus::GraphicsState unclipped = g.Save();
        RectF pageClip(0.0f, 0.0f, W, H);
        if (PageParams.PageKind == 2)
            pageClip = RectF(0.0f, 0.0f, W / 2.0f, H);
        else if (PageParams.PageKind == 3)
            pageClip = RectF(W / 2.0f, 0.0f, W / 2.0f, H);
        g.SetClip(pageClip);

        // The photos the page draws are decoded ahead, side by side: of the page fill, the background,
        // the templates and the objects.
        {
            std::vector<PictureNeed> needs;
            CollectTexturePicture(CurrentStyle, q, W, H, needs);
            CollectReferencePicture(
                Background,
                [mode = PageMode, q, W, H](QSize full) { return BackgroundNeed(full, mode, q, W, H); },
                needs);
            for (const auto& object : TemplateObjects)
                if (object)
                    object->CollectPictures(k, needs);
            CollectObjectPictures(k, true, needs);
            DecodePicturesAhead(needs);
        }

        if (std::unique_ptr<Gdiplus::Brush> fill = CreateFillBrush(TRUE, CurrentStyle, q, 0.0f, 0.0f, W, H))
            g.FillRectangle(fill.get(), 0.0f, 0.0f, W, H);

        // The background is decoded no larger than it is drawn, through the kept decoded pictures; its
        // geometry is that of its full size.
        ReferencePicture background(Background, DocumentStorage(), theEnvParam.ProgramFolder);
        const QSize full = q > 0.0f ? background.FullSize() : QSize();
        const QSize needed = BackgroundNeed(full, PageMode, q, W, H);
        std::unique_ptr<Gdiplus::Bitmap> picture =
            needed.isEmpty() ? nullptr : background.DecodeToCover(needed);
        if (picture && picture->GetWidth() > 0 && picture->GetHeight() > 0)
        {
            const float pw = static_cast<float>(full.width());
            const float ph = static_cast<float>(full.height());
            const float tw = pw * q;
            const float th = ph * q;
            if (PageMode == 3)
            {
                // The tile is at least one pixel each way, so that the tiling always covers the page.
                const double tileW = std::max(1.0, std::trunc(double(tw)));
                const double tileH = std::max(1.0, std::trunc(double(th)));
                if (std::unique_ptr<Gdiplus::Bitmap> tile = NewBitmap(tileW, tileH, 0))
                {
                    {
                        Gdiplus::Graphics tg(tile.get());
                        tg.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
                        tg.DrawImage(picture.get(),
                                     RectF(0.0f, 0.0f, static_cast<float>(tileW), static_cast<float>(tileH)));
                    }
                    Gdiplus::TextureBrush brush(tile.get());
                    g.FillRectangle(&brush, 0.0f, 0.0f, static_cast<float>(iw), static_cast<float>(ih));
                }
                else // Without its tile the background would be missing from the page.
                    CountFailedRenderBitmap();
            }
            else if (PageMode == 1)
                g.DrawImage(picture.get(), RectF((W - tw) / 2.0f, (H - th) / 2.0f, tw, th));
            else if (PageMode == 2)
            {
                const RectF source = FitRectFKeepAspect(0.0f, 0.0f, pw, ph, 0.0f, 0.0f, W, H);
                const float kx = static_cast<float>(picture->GetWidth()) / pw;
                const float ky = static_cast<float>(picture->GetHeight()) / ph;
                g.DrawImage(picture.get(), RectF(0.0f, 0.0f, W, H), source.X * kx, source.Y * ky,
                            source.Width * kx, source.Height * ky, Gdiplus::UnitPixel);
            }
        }

        for (const auto& object : TemplateObjects)
        {
            if (!object)
                continue;
            // The layer counts against the output's allowance; one that cannot be had fails the output, as
            // the pictures that show the page through themselves would miss it.
            if (!templateLayer)
                templateLayer = NewRenderBitmap(W, H);
            object->Draw(&g, k, nullptr, TRUE);
            if (templateLayer)
            {
                Gdiplus::Graphics layer(templateLayer.get());
                object->Draw(&layer, k, nullptr, TRUE);
            }
            object->DropRenderings();
        }
        g.Restore(unclipped);

        const bool split = album && album->SplitSpreads && !FullPageClip && PageParams.PageNumber != 0;
        const bool spread = album && !album->SinglePage;
        const float fw = static_cast<float>(iw);
        const float fh = static_cast<float>(ih);
        const float half = std::trunc(W / 2.0f);
        for (UINT entry : ZOrder)
        {
            CRendImage* element = EditableElement(static_cast<int>(entry));
            if (!element)
                continue;
            const Gdiplus::GraphicsState state = g.Save();
            RectF clip(0.0f, 0.0f, fw, fh);
            if (split)
                clip =
                    element->PageSide == 1 ? RectF(0.0f, 0.0f, half, fh) : RectF(half, 0.0f, fw - half, fh);
            g.SetClip(clip);
            if (spread)
                if (const CModelArea* area = LinkedModelArea(ModelAreas, *element);
                    area && area->AreaType == 3)
                {
                    if (area->AreaSide == 1)
                        g.IntersectClip(RectF(0.0f, 0.0f, half, fh));
                    else if (area->AreaSide == 2)
                        g.IntersectClip(RectF(half, 0.0f, fw - half, fh));
                }
            g.IntersectClip(pageClip);
            element->Dirty = TRUE;
            if (Gdiplus::Bitmap* bitmap = element->GetBitmap(0, 0, 0, 0, k, templateLayer.get(), 0))
                DrawElementBitmap(g, *element, bitmap, k, element->Angle - element->SkewBase,
                                  IsSkewed(*element));
            // The output form at the output scale is of no use to the screen, which renders anew; the
            // renderings of the members a group, a compound shape, a comic or a calendar holds go too.
            element->DropRenderings();
            g.Restore(state);
        }
    }
    templateLayer.reset();
    // An object whose bitmap could not be had would leave a hole: no page rather than an incomplete one.
    if (FailedRenderBitmaps() != failedBefore)
        return nullptr;

    std::unique_ptr<Gdiplus::Bitmap> result;
    if (static_cast<qint64>(w) == iw && static_cast<qint64>(h) == ih)
        result = std::move(page1);
    else if ((result = NewBitmap(w, h, 0)))
    {
        Gdiplus::Graphics g(result.get());
        g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        g.DrawImage(page1.get(), RectF(0.0f, 0.0f, w, h));
    }
    page1.reset();
    if (result)
    {
        result->SetResolution(dpiX, dpiY);
        if (marks && album && !album->SinglePage)
        {
            Gdiplus::Graphics g(result.get());
            g.SetClip(RectF(0.0f, 0.0f, w, h));
            Gdiplus::Pen pen(Gdiplus::Color(0xFF969696), 1.0f);
            Gdiplus::HatchBrush hatch(Gdiplus::HatchStyleBackwardDiagonal, Gdiplus::Color(0xFFE6E6E6),
                                      Gdiplus::Color(0x00FFFFFF));
            const float U = std::trunc(w * 0.5f);
            const float V = std::trunc(h);
            if (PageParams.PageNumber == 0)
            {
                const float c = PageParams.PageSizeX > 0.0f ? w / PageParams.PageSizeX : 0.0f;
                const float spine = static_cast<float>(PageParams.SpineWidth) * c;
                const float L = std::trunc((w - spine) * 0.5f);
                const float R2 = std::trunc((w + spine) * 0.5f);
                g.FillRectangle(&hatch, 0.0f, 0.0f, L, V);
                g.DrawLine(&pen, L, 0.0f, L, V);
                g.DrawLine(&pen, R2, 0.0f, R2, V);
            }
            else
            {
                if (PageParams.PageNumber == 1 && album->LayoutMode != 1)
                    g.FillRectangle(&hatch, 0.0f, 0.0f, U - 1.0f, V);
                if (PageParams.PageNumber == 1000 && album->LayoutMode != 1)
                    g.FillRectangle(&hatch, U + 1.0f, 0.0f, std::trunc(w) - U - 1.0f, V);
                g.DrawLine(&pen, U, 0.0f, U, V);
            }
        }
    }
    return result;
}

void CCanvasView::NoteRefusedRender(const CRendImage& element)
{
    const double pixels = LastRefusedRenderPixels();
    m_refusedRenderPixels = m_refusedRenders.empty() ? pixels : std::min(m_refusedRenderPixels, pixels);
    m_refusedRenders.push_back(&element);
}

bool CCanvasView::HasRoomForRefusedRenders() const
{
    // Only screen renders are retried: output renders are counted apart and never refused for them.
    return !m_refusedRenders.empty() && theEnvParam.RenderingOutput == 0 &&
           FreeRenderPixels() >= m_refusedRenderPixels;
}

void CCanvasView::MarkRefusedRendersDirty()
{
    // The list is only compared with the elements, never read through: an element may have gone since.
    for (const auto& element : Elements)
        if (element && std::find(m_refusedRenders.begin(), m_refusedRenders.end(), element.get()) !=
                           m_refusedRenders.end())
            element->Dirty = TRUE;
    m_refusedRenders.clear();
}

bool CCanvasView::RedrawRefusedRenders()
{
    if (!HasRoomForRefusedRenders())
        return false;
    RedrawPage(FALSE, m_lastRedrawWithSelection, FALSE);
    return true;
}
