#pragma once
// A canvas with a laid-out single page of 400 x 200 page units (200 x 100 mm) and an input host that
// records captures, timers and prompts and holds Shift when told; helpers that press, release and
// double-click at page points; a picture with one adjust handle and a frame comparison.

#include "CanvasTestSupport.h"

#include "Calendar/pageobjects/CArtfont.h"
#include "Calendar/pageobjects/CShapeImage.h"

#include <cmath>
#include <optional>
#include <string>

// A picture whose outline has one adjust handle at (60, 30), counting its applies.
class AdjustablePicture : public CRendImage
{
public:
    BOOL HitTestAdjustHandle(float x, float y) override
    {
        return std::fabs(x - 60.0f) < 2.0f && std::fabs(y - 30.0f) < 2.0f;
    }
    void ApplyAdjustDrag() override { ++Applied; }
    int Applied = 0;
};

inline void ExpectFrame(const RectF& actual, RectF expected)
{
    EXPECT_NEAR(actual.X, expected.X, 1e-3f);
    EXPECT_NEAR(actual.Y, expected.Y, 1e-3f);
    EXPECT_NEAR(actual.Width, expected.Width, 1e-3f);
    EXPECT_NEAR(actual.Height, expected.Height, 1e-3f);
}

class FakeInput : public CanvasInput
{
public:
    void SetCapture() override { Captured = true; }
    void ReleaseCapture() override { Captured = false; }
    void SetTimer(UINT id, UINT milliseconds) override { Timers.push_back({id, milliseconds}); }
    void KillTimer(UINT id) override { Killed.push_back(id); }
    BOOL IsKeyDown(UINT virtualKey) const override { return virtualKey == VK_SHIFT && Shift ? TRUE : FALSE; }
    POINT ScreenToClient(POINT screen) const override { return POINT{screen.x - 1000, screen.y - 500}; }
    void SetPromptText(const char* text) override { Prompts.emplace_back(text); }

    bool Captured = false;
    std::vector<std::pair<UINT, UINT>> Timers;
    std::vector<UINT> Killed;
    bool Shift = false;
    std::vector<std::string> Prompts;
};

// The status panes, recording the last position and size they were given.
class FakePanes : public CanvasStatusPanes
{
public:
    void SetCursorPosText(float x, float y) override { Position = PointF(x, y), ++Writes; }
    void SetShapeSizeText(float w, float h, BOOL show) override
    {
        Size = SizeF(w, h);
        SizeShown = show;
        ++Writes;
    }
    void SetPromptText(const CString& prompt) override { ++Writes; }
    std::optional<PointF> Position;
    SizeF Size;
    std::optional<BOOL> SizeShown;
    int Writes = 0;
};

class CanvasInputFixture : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        m_savedGrid = theEnvParam.ShowGrid;
        m_savedSpacing = theEnvParam.GridSpacing;
        m_savedShape = theEnvParam.CurrentShapeId;
        theEnvParam.ShowGrid = 0;
        theEnvParam.InputPoints.RemoveAll();
        theEnvParam.InputPointKinds.RemoveAll();
        Canvas->SetHosts(CanvasHosts{&Parent, &Doc, &Window, nullptr, &Input});
        Canvas->PageParams.PageRect = RECT{0, 0, 400, 200};
        Canvas->PageParams.PageSizeX = 200.0f;
        Canvas->PageParams.PageSizeY = 100.0f;
        Canvas->PageParams.PageKind = 1;
        Canvas->GridLineX = 500.0f;
        Canvas->GridLineY = 500.0f;
    }
    void TearDown() override
    {
        theEnvParam.ShowGrid = m_savedGrid;
        theEnvParam.GridSpacing = m_savedSpacing;
        theEnvParam.CurrentShapeId = m_savedShape;
        theEnvParam.InputPoints.RemoveAll();
        theEnvParam.InputPointKinds.RemoveAll();
        CanvasFixture::TearDown();
    }

    // Zoom level 6 with its factor set to z; the page at the window's origin.
    void Zoom(float z)
    {
        theEnvParam.ZoomFactors[6] = z;
        Canvas->ZoomLevel = 6;
    }

    POINT Client(float x, float y) const { return Canvas->CanvasToClient(x, y); }
    void Press(float x, float y, UINT flags = 0) { Canvas->OnLButtonDown(flags | MK_LBUTTON, Client(x, y)); }
    void Release(float x, float y, UINT flags = 0) { Canvas->OnLButtonUp(flags, Client(x, y)); }
    void Drag(PointF from, PointF to, UINT flags = 0)
    {
        Press(from.X, from.Y, flags);
        Release(to.X, to.Y, flags);
    }
    void DoubleClick(float x, float y) { Canvas->OnLButtonDblClk(MK_LBUTTON, Client(x, y)); }

    // Puts an object on top of the page; the canvas owns it.
    template <class T> T* Add(std::unique_ptr<T> object, RectF frame)
    {
        object->Frame = frame;
        if (object->Styles.IsEmpty())
            object->Styles.Add(std::make_unique<CFontstyle>());
        T* raw = object.get();
        Canvas->ZOrder.Add(static_cast<UINT>(Canvas->Elements.Add(std::move(object))));
        return raw;
    }
    CRendImage* AddPicture(RectF frame) { return Add(std::make_unique<CRendImage>(), frame); }
    int IndexOf(const CRendImage* object) const
    {
        for (int i = 0; i < Canvas->Elements.GetSize(); ++i)
            if (Canvas->Elements[i] == object)
                return i;
        return -1;
    }
    void Focus(const CRendImage* object)
    {
        Canvas->FocusIndex = IndexOf(object);
        Canvas->SelectElement(Canvas->FocusIndex, FALSE);
    }
    std::vector<int> Selected() const
    {
        std::vector<int> out;
        for (UINT i : Canvas->Selection)
            out.push_back(static_cast<int>(i));
        return out;
    }

    FakeInput Input;

private:
    int m_savedGrid = 0;
    int m_savedSpacing = 0;
    int m_savedShape = 0;
};
