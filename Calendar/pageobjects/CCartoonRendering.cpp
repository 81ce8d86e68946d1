// How a comic shape draws itself: the union of its bubbles and leaders filled and outlined with its one
// style (with the shapes' drop shadow), the text of every part over it, and the editing handles.

#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/CCartoonImage.h"
#include "Calendar/pageobjects/DropShadow.h"
#include "Calendar/pageobjects/ShapeRendering.h"
#include "Calendar/settings/BuiltInBitmaps.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/GeometryHelpers.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/GraphicsPath.h"
#include "platform/graphics/Matrix.h"
#include "platform/graphics/Pen.h"
#include "platform/graphics/SolidBrush.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int NoLine = 5;
// Twelve bytes: one style each.
const char* const Placeholder = "双击输入文字";
constexpr COLORREF PlaceholderColor = 0xC0C0C0;

// Draws word art at the scale with its editing flag, turned about its frame centre.
void DrawTextObject(Gdiplus::Graphics& graphics, CArtfont& text, float scale, int option)
{
    text.Dirty = TRUE;
    Gdiplus::Bitmap* bitmap = text.GetBitmap(0, 0, 0, 0, scale, nullptr, option);
    if (!bitmap)
        return;
    const RectF& area = text.RenderRect;
    const float centreX = (text.Frame.X + text.Frame.Width / 2) * scale;
    const float centreY = (text.Frame.Y + text.Frame.Height / 2) * scale;
    const Gdiplus::GraphicsState state = graphics.Save();
    graphics.TranslateTransform(centreX, centreY);
    graphics.RotateTransform(static_cast<float>(text.Angle));
    graphics.TranslateTransform(-centreX, -centreY);
    graphics.DrawImage(bitmap,
                       RectF(area.X * scale, area.Y * scale, area.Width * scale, area.Height * scale));
    graphics.Restore(state);
}

// Shows the grey hint in a part whose text is empty: the text takes the hint with one style per byte for
// the drawing and is left empty, without styles, afterwards.
void DrawPlaceholder(Gdiplus::Graphics& graphics, CArtfont& text, float scale)
{
    text.Styles.RemoveAll();
    text.Text = Placeholder;
    for (int i = 0; i < text.Text.GetLength(); ++i)
    {
        auto style = std::make_unique<CFontstyle>();
        style->LineStyle = NoLine;
        style->FillColor = PlaceholderColor;
        // A damaged text box may be of any size, or none.
        style->LogFont.lfHeight = TruncateToLong(text.Frame.Height * 0.25);
        text.Styles.Add(std::move(style));
    }
    DrawTextObject(graphics, text, scale, 0);
    text.Text.Empty();
    text.Styles.RemoveAll();
}

void AddDiamond(Gdiplus::GraphicsPath& path, PointF p, float sx, float sy)
{
    const PointF corners[4] = {p, PointF(p.X - 4 * sx, p.Y + 4 * sy), PointF(p.X, p.Y + 8 * sy),
                               PointF(p.X + 4 * sx, p.Y + 4 * sy)};
    path.AddPolygon(corners, 4);
}
} // namespace

void CCartoonImage::LinkParts()
{
    for (int i = 1; i < Parts.GetSize(); ++i)
    {
        CCartoonElement& part = *Parts[i];
        if (part.Points.IsEmpty())
            part.Points.SetSize(1);
        part.Points[0] = Parts[i - 1]->BoxCenter();
    }
}

void CCartoonImage::BuildUnionPath(Gdiplus::GraphicsPath& path, BOOL orientationTest)
{
    LinkParts();
    for (int i = 0; i < Parts.GetSize(); ++i)
        Parts[i]->BuildPath(path, orientationTest && i == 0 && ShapeId == SHAPEID_FREEFORM_CARTOON);
}

RectF* CCartoonImage::GetEffectBounds(RectF* out, float x, float y, float w, float h)
{
    if (Styles.IsEmpty() || !Styles[0])
    {
        *out = RectF(x, y, w, h);
        return out;
    }
    const CFontstyle& style = *Styles[0];
    if (style.LineStyle != NoLine)
    {
        Gdiplus::GraphicsPath path(Gdiplus::FillModeWinding);
        BuildUnionPath(path, FALSE);
        const float penWidth = style.LineWidth + 1;
        float left = -penWidth, top = -penWidth, right = penWidth, bottom = penWidth;
        const Gdiplus::Pen pen(Gdiplus::Color(0xFFFFFFFF), penWidth);
        RectF bounds;
        if (path.GetPointCount() > 0 && path.GetBounds(&bounds, nullptr, &pen) == Gdiplus::Ok)
        {
            // A sliver keeps the plain margins: its widened bounds say little.
            if (CropRect.Width > 6)
            {
                left = bounds.X;
                right = bounds.X + bounds.Width - CropRect.Width;
            }
            if (CropRect.Height > 6)
            {
                top = bounds.Y;
                bottom = bounds.Y + bounds.Height - CropRect.Height;
            }
        }
        x = std::min(x, left);
        y = std::min(y, top);
        w = std::max(w, right);
        h = std::max(h, bottom);
    }
    if (style.ShadowType != 0)
    {
        const PointF offset = DropShadowOffset(style, 1.0f, Frame.Height);
        if (offset.X < 0)
            x += offset.X;
        if (offset.Y < 0)
            y += offset.Y;
        if (offset.X > 0)
            w += offset.X;
        if (offset.Y > 0)
            h += offset.Y;
    }
    *out = RectF(x, y, w, h);
    return out;
}

Gdiplus::Bitmap* CCartoonImage::GetBitmap(int, int, int, int, float scale, Gdiplus::Bitmap*, int option)
{
    const CFontstyle* style = Styles.IsEmpty() ? nullptr : Styles[0];
    // Without a shadow the comic renders on every call: the canvas turns the shadow off while it drags a
    // part, so that each step shows the part where it is.
    if (CacheFits(scale) && (!style || style->ShadowType != 0))
        return CacheBitmap.get();

    // The parts follow the frame; the picture fields take the frame's unsigned size.
    ScaleParts();
    const float kx = CropRect.Width != 0 ? std::fabs(Frame.Width) / CropRect.Width : 1.0f;
    const float ky = CropRect.Height != 0 ? std::fabs(Frame.Height) / CropRect.Height : 1.0f;
    RenderRect = Frame;
    CropRect = RectF(CropRect.X * kx, CropRect.Y * ky, std::fabs(Frame.Width), std::fabs(Frame.Height));
    CropBase = RectF(CropBase.X * kx, CropBase.Y * ky, CropBase.Width * kx, CropBase.Height * ky);
    SourceWidth *= kx;
    SourceHeight *= ky;
    PictureScale = 1.0f;

    // The union of all bubbles and leaders, in local units.
    Gdiplus::GraphicsPath figure(Gdiplus::FillModeWinding);
    BuildUnionPath(figure, TRUE);
    figure.Outline(nullptr, 0.25f);
    const float cropW = CropRect.Width, cropH = CropRect.Height;
    Gdiplus::Bitmap* bitmap = RenderShape(
        *this, scale,
        [&](Gdiplus::GraphicsPath& path, float x, float y, float w, float h)
        {
            Gdiplus::GraphicsPath placed(figure);
            const Gdiplus::Matrix toTarget(cropW != 0 ? w / cropW : scale, 0, 0,
                                           cropH != 0 ? h / cropH : scale, x, y);
            placed.Transform(&toTarget);
            path.AddPath(&placed, FALSE);
        },
        true, Gdiplus::FillModeWinding);
    if (!bitmap)
        return nullptr;

    Gdiplus::Graphics graphics(bitmap);
    DrawTexts(graphics, scale, option, SignX() * (Frame.X - RenderRect.X),
              SignY() * (Frame.Y - RenderRect.Y));
    Dirty = FALSE;
    return bitmap;
}

void CCartoonImage::DrawTexts(Gdiplus::Graphics& graphics, float scale, int option, float gx, float gy)
{
    for (int i = 0; i < Parts.GetSize(); ++i)
    {
        CArtfont* text = Parts[i]->Text.get();
        if (!text)
            continue;
        text->Frame.X += gx;
        text->Frame.Y += gy;
        const int flag = i == EditPart ? option : 0;
        // The hint is for the screen: saving, printing and previews leave an empty bubble empty.
        if (text->Text.IsEmpty() && flag == 0 && theEnvParam.RenderingOutput == 0)
            DrawPlaceholder(graphics, *text, scale);
        else
            DrawTextObject(graphics, *text, scale, flag);
        text->Frame.X -= gx;
        text->Frame.Y -= gy;
    }
}

void CCartoonImage::DrawOutline(Gdiplus::Graphics* graphics, float x, float y, float w, float h, BOOL handles)
{
    if (!handles || !graphics || Parts.IsEmpty() || Parts[0]->Points.IsEmpty() || Frame.Width == 0 ||
        Frame.Height == 0)
        return;
    const float sx = SignX(), sy = SignY();
    const Gdiplus::Matrix view(w / Frame.Width, 0, 0, h / Frame.Height, x - Frame.X * w / Frame.Width,
                               y - Frame.Y * h / Frame.Height);
    const auto toView = [&](PointF local)
    {
        PointF p = LocalToPage(local);
        if (OutlineMatrix)
            OutlineMatrix->TransformPoints(&p, 1);
        view.TransformPoints(&p, 1);
        return p;
    };

    const QImage knobImage = LoadBuiltInBitmap(IDB_CARTOON_KNOB);
    Gdiplus::Bitmap knob(knobImage);
    Gdiplus::GraphicsPath green, yellow;
    for (int j = 0; j < Parts.GetSize(); ++j)
    {
        CCartoonElement& part = *Parts[j];
        if (part.Shape)
        {
            CPointFArray points, starts, ends;
            part.Shape->GetAdjustHandles(points, starts, ends, part.TextBox.X, part.TextBox.Y,
                                         part.TextBox.Width, part.TextBox.Height);
            for (const PointF& p : points)
                AddDiamond(green, toView(p), sx, sy);
        }
        if (part.Points.IsEmpty())
            continue;
        AddDiamond(yellow, toView(part.WidthHandle()), sx, sy);
        if (!knobImage.isNull())
        {
            const PointF c = part.BoxCenter();
            const PointF k = toView(PointF((c.X + part.Points[0].X) / 2, (c.Y + part.Points[0].Y) / 2));
            graphics->DrawImage(&knob, k.X - 7, k.Y - 7, 14.0f, 14.0f);
        }
        for (int n = j == 0 ? 0 : 1; n < part.Points.GetSize(); ++n)
            AddDiamond(yellow, toView(part.Points[n]), sx, sy);
    }
    const Gdiplus::Pen pen(Gdiplus::Color(0xFFC8C800), 1.0f);
    const Gdiplus::SolidBrush yellowBrush(Gdiplus::Color(0xFFFFFF00));
    const Gdiplus::SolidBrush greenBrush(Gdiplus::Color(0xFF00FF00));
    graphics->FillPath(&yellowBrush, &yellow);
    graphics->DrawPath(&pen, &yellow);
    graphics->FillPath(&greenBrush, &green);
    graphics->DrawPath(&pen, &green);
}
