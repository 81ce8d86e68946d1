#pragma once
// Shared pieces of the canvas tests: fakes of the canvas's hosts that record what the canvas asks of
// them, and a fixture with an open document whose album the canvas lays out, the global settings put
// back after each test.

#include "Calendar/canvas/CCanvasView.h"
#include "Calendar/canvas/CanvasHosts.h"
#include "Calendar/pageobjects/CAlbumData.h"
#include "Calendar/pageobjects/CBlockImage.h"
#include "Calendar/pageobjects/CBlockRImage.h"
#include "Calendar/pageobjects/CRendImage.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DesignerDocument.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <memory>
#include <vector>

// The application object of the canvas tests (widgets and fonts need one), made at first use.
inline QApplication& App()
{
    static int argc = 1;
    static char name[] = "canvas_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: tearing Qt down after main has returned is not safe.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// A group of the objects, made as the canvas makes one: a member for each object, the frame around them,
// one default style, dirty. The members are copies; the objects stay the caller's.
inline std::unique_ptr<CBlockImage> GroupOf(const std::vector<std::unique_ptr<CRendImage>>& objects)
{
    auto group = std::make_unique<CBlockImage>();
    for (const auto& object : objects)
        group->Members.Add(std::make_unique<CBlockRImage>(object.get()));
    group->UpdateBounds();
    group->CropRect = group->Frame;
    group->Styles.Add(std::make_unique<CFontstyle>());
    group->Dirty = TRUE;
    return group;
}

struct ParentMessage
{
    bool Posted = false;
    UINT Message = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    bool operator==(const ParentMessage&) const = default;
};

class FakeParent : public CanvasParent
{
public:
    LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        Messages.push_back({false, message, wParam, lParam});
        return 0;
    }
    void PostMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        Messages.push_back({true, message, wParam, lParam});
    }
    std::vector<ParentMessage> Of(UINT message) const
    {
        std::vector<ParentMessage> found;
        std::copy_if(Messages.begin(), Messages.end(), std::back_inserter(found),
                     [message](const ParentMessage& m) { return m.Message == message; });
        return found;
    }
    // The undo-availability notices, without the selection notices that leave both availabilities
    // unchanged.
    std::vector<ParentMessage> UndoSteps() const
    {
        std::vector<ParentMessage> found;
        std::copy_if(Messages.begin(), Messages.end(), std::back_inserter(found),
                     [](const ParentMessage& m)
                     { return m.Message == WM_UNDOSTATECHANGED && m.WParam != 0x00640064; });
        return found;
    }
    std::vector<ParentMessage> Messages;
};

class FakeDocument : public CanvasDocument
{
public:
    int LoadOrigin() const override { return Origin; }
    void SetModifiedFlag(BOOL modified) override { Modified = modified; }
    int Origin = -1;
    BOOL Modified = FALSE;
};

// A window whose bars behave like a window's: positions run from 0 to the range's end less the visible
// extent.
class FakeWindow : public CanvasWindow
{
public:
    RECT GetClientRect() const override { return Client; }
    void MoveWindow(const RECT& rect, BOOL) override { Placed = rect; }
    void Invalidate() override { ++Invalidations; }
    void SetScrollSizes(SIZE total, SIZE, SIZE) override
    {
        Total = total;
        RangeMax[0] = total.cx - 1;
        RangeMax[1] = total.cy - 1;
        Clamp();
    }
    void SetScrollRange(int bar, int, int max, BOOL) override
    {
        RangeMax[bar] = max;
        Clamp();
    }
    int SetScrollPos(int bar, int position, BOOL) override
    {
        const int previous = Position[bar];
        Position[bar] = position;
        Clamp();
        return previous;
    }
    int GetScrollPos(int bar) const override { return Position[bar]; }
    int ScrollBarExtent(int bar) const override { return bar == SB_HORZ ? 15 : 17; }

    void Clamp()
    {
        const int visible[2] = {Client.Width(), Client.Height()};
        for (int bar = 0; bar < 2; ++bar)
            Position[bar] = std::clamp(Position[bar], 0, std::max(0, RangeMax[bar] + 1 - visible[bar]));
    }

    RECT Client{0, 0, 400, 300};
    RECT Placed{};
    SIZE Total{};
    int RangeMax[2] = {0, 0};
    int Position[2] = {0, 0};
    int Invalidations = 0;
};

// The settings the canvas reads and writes, put back after each test; an open document with an album of
// single 200 x 100 mm pages; a canvas on fake hosts in a main view whose client area is 400 x 300.
class CanvasFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedDocument = theEnvParam.CurrentDocument;
        m_savedUndoLevels = theEnvParam.UndoLevels;
        m_savedRulers = theEnvParam.ShowRulers;
        m_savedClient = theEnvParam.ViewClientRect;
        m_savedLastPage = theEnvParam.LastPageIndex;
        m_savedEdited = theEnvParam.DocumentEdited;
        std::copy(std::begin(theEnvParam.ZoomFactors), std::end(theEnvParam.ZoomFactors), m_savedZoom);

        Document = std::make_unique<DesignerDocument>();
        Document->Album = MakeAlbumData();
        Album().PageWidth = 200.0f;
        Album().PageHeight = 100.0f;
        Album().PageCount = 4;
        Album().SinglePage = TRUE;
        theEnvParam.CurrentDocument = Document.get();
        theEnvParam.UndoLevels = 3;
        theEnvParam.ShowRulers = 0;
        theEnvParam.ViewClientRect = RECT{0, 0, 400, 300};
        theEnvParam.DocumentEdited = 0;

        Canvas = std::make_unique<CCanvasView>(CanvasHosts{&Parent, &Doc, &Window, nullptr});
        Canvas->OnInitialUpdate();
    }
    void TearDown() override
    {
        Canvas.reset();
        theEnvParam.CurrentDocument = m_savedDocument;
        theEnvParam.UndoLevels = m_savedUndoLevels;
        theEnvParam.ShowRulers = m_savedRulers;
        theEnvParam.ViewClientRect = m_savedClient;
        theEnvParam.LastPageIndex = m_savedLastPage;
        theEnvParam.DocumentEdited = m_savedEdited;
        std::copy(std::begin(m_savedZoom), std::end(m_savedZoom), theEnvParam.ZoomFactors);
    }

    CAlbumData& Album() { return *Document->Album; }

    // Lays out the document's current page as the main view does.
    RECT Layout(int page = 0)
    {
        Document->CurrentPage = page;
        return Canvas->LayoutPage(&Album(), page, TRUE);
    }

    // A picture object known by its memo text, appended on top of the page.
    CRendImage* AddObject(const char* name, RectF frame = RectF(10.0f, 10.0f, 40.0f, 20.0f))
    {
        auto object = std::make_unique<CRendImage>();
        object->Memo = name;
        object->Frame = frame;
        object->Styles.Add(std::make_unique<CFontstyle>());
        CRendImage* raw = object.get();
        Canvas->ZOrder.Add(static_cast<UINT>(Canvas->Elements.Add(std::move(object))));
        return raw;
    }

    // The memo texts of the canvas's elements in paint order.
    std::vector<CString> PaintOrder() const
    {
        std::vector<CString> names;
        for (UINT z : Canvas->ZOrder)
            names.push_back(Canvas->Elements[static_cast<int>(z)]->Memo);
        return names;
    }

    std::unique_ptr<DesignerDocument> Document;
    FakeParent Parent;
    FakeDocument Doc;
    FakeWindow Window;
    std::unique_ptr<CCanvasView> Canvas;

private:
    DesignerDocument* m_savedDocument = nullptr;
    int m_savedUndoLevels = 0;
    int m_savedRulers = 0;
    RECT m_savedClient{};
    int m_savedLastPage = 0;
    int m_savedEdited = 0;
    float m_savedZoom[CEnvParam::ZoomLevelCount] = {};
};
