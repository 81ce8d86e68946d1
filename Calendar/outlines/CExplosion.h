#pragma once
// CExplosion: the editable burst. Its points start from one of three built-in tables; each point is a
// handle that can be dragged anywhere inside the design rectangle. Variants 1 and 2 draw a polygon,
// variant 3 a smooth closed chain.

#include "Calendar/outlines/CFontElement.h"

class CExplosion : public CFontElement
{
    DECLARE_RUNTIME_CLASS(CExplosion)
public:
    struct Table
    {
        RectF Frame;
        const PointF* Points;
        int Count;
    };
    // The built-in table of variant 1, 2 or 3; the fixed bursts draw the first two.
    static const Table& GetTable(int variant);

    CExplosion();
    // Loads the table of variant 1, 2 or 3; any other variant is stored without points.
    explicit CExplosion(int variant);

    void Serialize(CArchive& ar) override;
    BOOL GetAdjustHandles(CPointFArray& handles, CPointFArray& trackStarts, CPointFArray& trackEnds, float x,
                          float y, float w, float h) override;
    std::unique_ptr<CFontElement> Clone() const override;
    void AddToPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h) override;
    void AddAdjustedPath(Gdiplus::GraphicsPath* path, float x, float y, float w, float h, float curX,
                         float curY, float startX, float startY, int handle) override;
    void ApplyAdjust(float x, float y, float w, float h, float curX, float curY, float startX, float startY,
                     int handle) override;

    CPointFArray Points;
    int Variant = 1;

private:
    // The cursor in design units when it names a point and falls inside DesignRect.
    bool DraggedPoint(float x, float y, float w, float h, float curX, float curY, int handle,
                      PointF& out) const;
};
