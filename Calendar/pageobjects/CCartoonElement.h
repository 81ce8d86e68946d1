#pragma once
// CCartoonElement: one part of a comic shape, a speech bubble. Its outline element gives the bubble its
// form inside the text box, its word art sits in the same box, and each leader point is the tip of a leader
// that runs from the box centre to it. From the second part on, leader point 0 is held at the centre of the
// previous part's box, joining the bubble to the one before it. Every coordinate is local to the comic
// object: measured from its frame corner, each axis multiplied by the sign of the frame's extent.

#include "Calendar/outlines/CFontElement.h"
#include "platform/core/CObject.h"
#include "platform/core/Geometry.h"

#include <memory>

class CArtfont;
namespace Gdiplus
{
class GraphicsPath;
}

// Leader styles.
enum CartoonLeaderType
{
    LEADER_STRAIGHT = 1,
    LEADER_BEADS = 2,
    LEADER_ARC = 3,
};

// Hit codes of a part.
enum CartoonPartHit
{
    PARTHIT_NONE = -1,
    PARTHIT_WIDTH = 99,
    PARTHIT_KNOB = 100,
    PARTHIT_X0 = 101,
    PARTHIT_X1 = 102,
    PARTHIT_Y0 = 103,
    PARTHIT_Y1 = 104,
    PARTHIT_X0Y0 = 105,
    PARTHIT_X1Y0 = 106,
    PARTHIT_X0Y1 = 107,
    PARTHIT_X1Y1 = 108,
    PARTHIT_BOX = 109,
    PARTHIT_HANDLE = 110,
    PARTHIT_POINT = 1200,
};

class CCartoonElement : public CObject
{
    DECLARE_RUNTIME_CLASS(CCartoonElement)
public:
    CCartoonElement();
    ~CCartoonElement() override;
    CCartoonElement(const CCartoonElement&) = delete;
    CCartoonElement& operator=(const CCartoonElement&) = delete;

    // Writes the current record; reads every record version. An outline type id the part does not know
    // sets theEnvParam.LoadError and ends the load as a format error, without a message of the part's own.
    void Serialize(CArchive& ar) override;

    // Sets leader point i, growing the list with (0, 0) entries; a negative i raises an invalid-argument
    // error.
    void SetPointAt(int i, float x, float y);
    // Removes leader point i; nothing happens past the end.
    void RemovePointAt(int i);
    // The leader list becomes the one point.
    void ResetPoints(float x, float y);
    std::unique_ptr<CCartoonElement> Clone() const;

    // The hit code of a local point. On an outline-handle hit out receives the handle and the two ends of
    // its track. Leader point 0 is tested only for the first part (the others' is the link).
    int HitTest(PointF out[3], BOOL firstPart, float x, float y);
    // The bounds of the text box and of every leader point (with the bead radius at the tip).
    RectF GetBounds() const;
    // Appends the bubble and its leaders to the path. orientationTest makes the bubble wind the way its
    // first leader does (comics made from a hand-drawn outline). Corrects LeaderWidth into range first.
    void BuildPath(Gdiplus::GraphicsPath& path, BOOL orientationTest);

    // The centre of the text box.
    PointF BoxCenter() const;
    // The handle of the leader width: LeaderWidth from the box centre, square to the first leader.
    PointF WidthHandle() const;

    std::unique_ptr<CArtfont> Text;
    std::unique_ptr<CFontElement> Shape;
    RectF TextBox;
    CPointFArray Points;
    int LeaderType = LEADER_ARC;
    float LeaderWidth = 0.0f;

private:
    void AddStraightLeader(Gdiplus::GraphicsPath& path, PointF tip) const;
    void AddArcLeader(Gdiplus::GraphicsPath& path, PointF tip) const;
    void AddBeadLeader(Gdiplus::GraphicsPath& path, PointF tip) const;
    // The two base points of a leader whose base is turned by angle about the box centre.
    void LeaderBase(double angle, PointF& b1, PointF& b2) const;
};

// A new outline element of the stored type id, or null for an id no element has.
std::unique_ptr<CFontElement> CreateElementByTypeId(int typeId);
