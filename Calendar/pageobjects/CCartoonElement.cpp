#include "Calendar/pageobjects/CCartoonElement.h"

#include "Calendar/outlines/CBSpline.h"
#include "Calendar/outlines/CDrumShape.h"
#include "Calendar/outlines/CExplosion.h"
#include "Calendar/outlines/CExplosionOne.h"
#include "Calendar/outlines/CExplosionTwo.h"
#include "Calendar/outlines/CFontArc.h"
#include "Calendar/outlines/CFontBezier.h"
#include "Calendar/outlines/CFontEllipse.h"
#include "Calendar/outlines/CFontPolyline.h"
#include "Calendar/outlines/CHeart.h"
#include "Calendar/outlines/CHexagon.h"
#include "Calendar/outlines/COctagon.h"
#include "Calendar/outlines/CParallelQuad.h"
#include "Calendar/outlines/CPentagon.h"
#include "Calendar/outlines/CPolyShape.h"
#include "Calendar/outlines/CRoundRectangle.h"
#include "Calendar/outlines/CStar.h"
#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/GeometryHelpers.h"
#include "Calendar/settings/RecordErrors.h"
#include "platform/core/CArchive.h"
#include "platform/graphics/CRgn.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_RUNTIME_CLASS(CCartoonElement, CObject, VERSIONABLE_SCHEMA | 6)

namespace
{
// The record version written: the leader type travels as version x 100 + type.
constexpr int RecordVersion = 6;
// Version 5 carried one more word before the outline's type id.
constexpr int VersionWithSpareWord = 5;
// Line alignment of a part's text: centred horizontally and vertically.
constexpr unsigned CentredAlign = 4;
constexpr double QuarterTurn = 1.570796326795;

// A point handle is a diamond hanging below its point: the point is its top vertex. A handle or a point
// that is no number (a damaged outline's, or one turned by such a rotation) hits nothing; far-off values
// become far-off whole units.
bool InDiamond(PointF handle, float x, float y)
{
    if (!std::isfinite(handle.X) || !std::isfinite(handle.Y) || !std::isfinite(x) || !std::isfinite(y))
        return false;
    const POINT corners[4] = {
        {TruncateToLong(handle.X), TruncateToLong(handle.Y)},
        {TruncateToLong(handle.X - 5.656f), TruncateToLong(handle.Y + 5.656f)},
        {TruncateToLong(handle.X), TruncateToLong(handle.Y + 11.312f)},
        {TruncateToLong(handle.X + 5.656f), TruncateToLong(handle.Y + 5.656f)},
    };
    CRgn region;
    region.CreatePolygonRgn(corners, 4, ALTERNATE);
    return region.PtInRegion(TruncateToLong(x), TruncateToLong(y)) != FALSE;
}

std::unique_ptr<CArtfont> NewPartText()
{
    auto text = std::make_unique<CArtfont>();
    text->LineAligns.Add(CentredAlign);
    text->FitToFrame = FALSE;
    return text;
}

RectF Normalized(RectF rect)
{
    NormalizeRectF(rect);
    return rect;
}
} // namespace

std::unique_ptr<CFontElement> CreateElementByTypeId(int typeId)
{
    switch (typeId)
    {
    case FE_POLYLINE:
        return std::make_unique<CFontPolyline>();
    case FE_ARC:
        return std::make_unique<CFontArc>();
    case FE_BEZIER:
        return std::make_unique<CFontBezier>();
    case FE_3PARC:
        return std::make_unique<CFont3parc>();
    case FE_3PCIRCLE:
        return std::make_unique<CFont3pCircle>();
    case FE_ELLIPSE:
        return std::make_unique<CFontEllipse>();
    case FE_BSPLINE:
        return std::make_unique<CBSpline>();
    case FE_ROUNDRECT:
        return std::make_unique<CRoundRectangle>();
    case FE_PARALLELQUAD:
        return std::make_unique<CParallelQuad>();
    case FE_PENTAGON:
        return std::make_unique<CPentagon>();
    case FE_HEXAGON:
        return std::make_unique<CHexagon>();
    case FE_OCTAGON:
        return std::make_unique<COctagon>();
    case FE_HEART:
        return std::make_unique<CHeart>();
    case FE_STAR:
        return std::make_unique<CStar>();
    case FE_EXPLOSIONONE:
        return std::make_unique<CExplosionOne>();
    case FE_EXPLOSIONTWO:
        return std::make_unique<CExplosionTwo>();
    case FE_DRUMSHAPE:
        return std::make_unique<CDrumShape>();
    case FE_EXPLOSION:
        return std::make_unique<CExplosion>();
    case FE_POLYSHAPE:
        return std::make_unique<CPolyShape>();
    default:
        return nullptr;
    }
}

CCartoonElement::CCartoonElement() : Text(NewPartText()) {}

CCartoonElement::~CCartoonElement() = default;

void CCartoonElement::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        // A part always writes an outline and a text, so that its record reads back.
        if (!Text)
            Text = NewPartText();
        if (!Shape)
            Shape = std::make_unique<CFontPolyline>();
        ar << TextBox.X << TextBox.Y << TextBox.Width << TextBox.Height;
        ar << RecordVersion * 100 + LeaderType << LeaderWidth << Shape->TypeId;
        Points.Serialize(ar);
        Shape->Serialize(ar);
        Text->Serialize(ar);
        return;
    }

    int versionAndType = 0;
    ar >> TextBox.X >> TextBox.Y >> TextBox.Width >> TextBox.Height >> versionAndType;
    // No writer stores a negative word; its leader type could not be written back as one.
    if (versionAndType < 0)
    {
        theEnvParam.LoadError = 1;
        ThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
    }
    LeaderType = versionAndType % 100;
    const int version = versionAndType / 100;
    ar >> LeaderWidth;
    if (version == VersionWithSpareWord)
    {
        int spare = 0;
        ar >> spare;
    }
    int typeId = 0;
    ar >> typeId;
    Points.Serialize(ar);
    // The box, the leader width and the points become pixels at every render and hit test.
    bool inPage = IsStoredExtent(TextBox.X) && IsStoredExtent(TextBox.Y) && IsStoredExtent(TextBox.Width) &&
                  IsStoredExtent(TextBox.Height) && IsStoredExtent(LeaderWidth);
    for (const PointF& p : Points)
        inPage = inPage && IsStoredExtent(p.X) && IsStoredExtent(p.Y);
    if (!inPage)
        EndLoadAfterMessage(CRendImage::FormatMessage);
    Shape = CreateElementByTypeId(typeId);
    if (!Shape)
    {
        // Nothing after an outline the part cannot make is part data any more.
        theEnvParam.LoadError = 1;
        ThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
    }
    // The part asks the archive for no schema, so the outline reader receives the part's.
    Shape->Serialize(ar);
    // The type word is written from the outline's own type id, which its record carries. A damaged record
    // whose outline names another type than the word that made it would be written back as a part no
    // reader can follow: the word that was read, which made this class, is kept instead.
    const std::unique_ptr<CFontElement> named = CreateElementByTypeId(Shape->TypeId);
    if (!named || named->GetRuntimeClass() != Shape->GetRuntimeClass())
        Shape->TypeId = typeId;
    if (version == RecordVersion)
    {
        // The record replaces the default text whole; a fresh object takes it without the defaults'
        // line alignment in front of the stored ones.
        auto text = std::make_unique<CArtfont>();
        text->Serialize(ar);
        Text = std::move(text);
    }
}

void CCartoonElement::SetPointAt(int i, float x, float y)
{
    if (i < 0)
        ThrowInvalidArgException();
    if (Points.GetSize() <= i)
        Points.SetSize(i + 1);
    Points[i] = PointF(x, y);
}

void CCartoonElement::RemovePointAt(int i)
{
    Points.RemoveAt(i);
}

void CCartoonElement::ResetPoints(float x, float y)
{
    Points.RemoveAll();
    Points.Add(PointF(x, y));
}

std::unique_ptr<CCartoonElement> CCartoonElement::Clone() const
{
    auto copy = std::make_unique<CCartoonElement>();
    if (Shape)
        copy->Shape = Shape->Clone();
    if (Text)
    {
        std::unique_ptr<CRendImage> text = Text->Clone();
        copy->Text.reset(static_cast<CArtfont*>(text.release()));
    }
    else
        copy->Text.reset();
    copy->LeaderType = LeaderType;
    copy->TextBox = TextBox;
    copy->LeaderWidth = LeaderWidth;
    copy->Points.Copy(Points);
    return copy;
}

PointF CCartoonElement::BoxCenter() const
{
    return PointF(TextBox.X + TextBox.Width * 0.5f, TextBox.Y + TextBox.Height * 0.5f);
}

PointF CCartoonElement::WidthHandle() const
{
    const PointF c = BoxCenter();
    const double angle = VectorAngle(c.X, c.Y, Points[0].X, Points[0].Y) + QuarterTurn;
    return RotatePoint(c.X, c.Y, c.X + LeaderWidth, c.Y, angle);
}

int CCartoonElement::HitTest(PointF out[3], BOOL firstPart, float x, float y)
{
    if (!Shape)
        return PARTHIT_NONE;

    CPointFArray handles, trackStarts, trackEnds;
    Shape->GetAdjustHandles(handles, trackStarts, trackEnds, TextBox.X, TextBox.Y, TextBox.Width,
                            TextBox.Height);
    for (int n = 0; n < handles.GetSize(); ++n)
        if (InDiamond(handles[n], x, y))
        {
            out[0] = handles[n];
            out[1] = n < trackStarts.GetSize() ? trackStarts[n] : handles[n];
            out[2] = n < trackEnds.GetSize() ? trackEnds[n] : handles[n];
            return PARTHIT_HANDLE + n;
        }

    if (!Points.IsEmpty() && InDiamond(WidthHandle(), x, y))
        return PARTHIT_WIDTH;
    for (int n = firstPart ? 0 : 1; n < Points.GetSize(); ++n)
        if (InDiamond(Points[n], x, y))
            return PARTHIT_POINT + n;

    // The corner codes name the stored corners, whatever the signs of the box's extent.
    const float x0 = TextBox.X, y0 = TextBox.Y;
    const float x1 = TextBox.X + TextBox.Width, y1 = TextBox.Y + TextBox.Height;
    const struct
    {
        float X, Y;
        int Code;
    } corners[] = {
        {x0, y0, PARTHIT_X0Y0}, {x0, y1, PARTHIT_X0Y1}, {x1, y1, PARTHIT_X1Y1}, {x1, y0, PARTHIT_X1Y0}};
    for (const auto& corner : corners)
        if (std::fabs(corner.X - x) < 4 && std::fabs(corner.Y - y) < 4)
            return corner.Code;

    const RectF box = Normalized(TextBox);
    const float left = box.X, top = box.Y, right = box.X + box.Width, bottom = box.Y + box.Height;
    const float midX = left + box.Width / 2, midY = top + box.Height / 2;
    const bool widthPositive = TextBox.Width > 0, heightPositive = TextBox.Height > 0;
    const struct
    {
        float X, Y;
        int Code;
    } edges[] = {
        {left, midY, widthPositive ? PARTHIT_X0 : PARTHIT_X1},
        {right, midY, widthPositive ? PARTHIT_X1 : PARTHIT_X0},
        {midX, top, heightPositive ? PARTHIT_Y0 : PARTHIT_Y1},
        {midX, bottom, heightPositive ? PARTHIT_Y1 : PARTHIT_Y0},
    };
    for (const auto& edge : edges)
        if (edge.X - 4 <= x && x < edge.X + 4 && edge.Y - 4 <= y && y < edge.Y + 4)
            return edge.Code;

    if (left + 4 <= x && x < right - 4 && top + 4 <= y && y < bottom - 4)
        return PARTHIT_BOX;
    return PARTHIT_NONE;
}

RectF CCartoonElement::GetBounds() const
{
    const RectF box = Normalized(TextBox);
    float left = box.X, top = box.Y, right = box.X + box.Width, bottom = box.Y + box.Height;
    // Beads at the tip reach 3 units round it.
    const float g = LeaderType == LEADER_BEADS ? 3.0f : 0.0f;
    for (const PointF& p : Points)
    {
        left = std::min(left, p.X - g);
        top = std::min(top, p.Y - g);
        right = std::max(right, p.X + g);
        bottom = std::max(bottom, p.Y + g);
    }
    return RectF(left, top, right - left, bottom - top);
}
