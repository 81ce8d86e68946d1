#pragma once
// The canvas reaches its surroundings only through these small interfaces: the shell implements them
// with its windows, the widget adapter with Qt, tests with fakes. A host left null is simply absent:
// calls to it do nothing and questions to it get neutral answers.

#include "Calendar/canvas/CanvasMessages.h"
#include "platform/core/Geometry.h"

#include <vector>

// The parent window (the main view): messages in the order the canvas issues them. A sent message is
// handled before the call returns; a posted one after the current handler.
class CanvasParent
{
public:
    virtual ~CanvasParent() = default;
    virtual LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual void PostMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// What the canvas needs of the open document beyond its album (theEnvParam.CurrentDocument).
class CanvasDocument
{
public:
    virtual ~CanvasDocument() = default;
    // 1 new, 2 opened, while the first paint has not handed over to the main view yet; else -1 or 0.
    virtual int LoadOrigin() const = 0;
    virtual void SetModifiedFlag(BOOL modified) = 0;
};

// The canvas window inside the main view's client area, with its two scroll bars.
class CanvasWindow
{
public:
    virtual ~CanvasWindow() = default;
    // The drawing area of the window, scroll bars excluded, at (0, 0).
    virtual RECT GetClientRect() const = 0;
    // Places the window in the parent's client area.
    virtual void MoveWindow(const RECT& rect, BOOL repaint) = 0;
    // Asks for one full repaint.
    virtual void Invalidate() = 0;
    // Scroll extents in view pixels: the whole content, a page step and a line step.
    virtual void SetScrollSizes(SIZE total, SIZE page, SIZE line) = 0;
    // The range of a bar (SB_HORZ or SB_VERT); its positions run from min to max less the visible extent.
    virtual void SetScrollRange(int bar, int min, int max, BOOL redraw) = 0;
    // Moves a bar, clamped to its range; returns the previous position.
    virtual int SetScrollPos(int bar, int position, BOOL redraw) = 0;
    virtual int GetScrollPos(int bar) const = 0;
    // The system's room for a bar: the height of the horizontal one, the width of the vertical one.
    virtual int ScrollBarExtent(int bar) const = 0;
};

// Mouse cursors.
class CanvasCursors
{
public:
    virtual ~CanvasCursors() = default;
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
};

// Mouse capture, timers, the keyboard state, screen coordinates and the main frame's prompt pane.
class CanvasInput
{
public:
    virtual ~CanvasInput() = default;
    virtual void SetCapture() = 0;
    virtual void ReleaseCapture() = 0;
    virtual void SetTimer(UINT id, UINT milliseconds) = 0;
    virtual void KillTimer(UINT id) = 0;
    // Whether a key (VK_SHIFT, VK_CONTROL) is held at the key or character being handled.
    virtual BOOL IsKeyDown(UINT virtualKey) const = 0;
    virtual POINT ScreenToClient(POINT screen) const = 0;
    virtual void SetPromptText(const char* text) = 0;
};

// A context or popup menu as the canvas builds it: items in order, each with its command id, label,
// state and the submenu it belongs to (empty for the popup itself).
struct CanvasMenuItem
{
    UINT Id = 0;
    // Static texts in code page 936.
    const char* Label = "";
    BOOL Enabled = TRUE;
    BOOL Checked = FALSE;
    const char* Submenu = "";
};

struct CanvasMenu
{
    UINT MenuId = 0;
    const char* Title = "";
    std::vector<CanvasMenuItem> Items;
    // The item of that id, or null.
    CanvasMenuItem* Find(UINT id)
    {
        for (CanvasMenuItem& item : Items)
            if (item.Id == id)
                return &item;
        return nullptr;
    }
};

// Shows a menu at a screen point and answers the chosen command, 0 when the menu was dismissed; and tells
// which formats the clipboard offers ("AlbumImage", or CF_TEXT as "CF_TEXT").
class CanvasMenuChooser
{
public:
    virtual ~CanvasMenuChooser() = default;
    virtual UINT TrackPopup(const CanvasMenu& menu, POINT screen) = 0;
    virtual BOOL ClipboardOffers(const char* format) const = 0;
    // A point of the canvas window on the screen, for popups the canvas places itself.
    virtual POINT ClientToScreen(POINT client) const = 0;
};

class CCanvasView;

// Modal windows the canvas opens over the main window: the full-screen preview of the document's
// current page. Returns once the window has closed.
class CanvasModalPreview
{
public:
    virtual ~CanvasModalPreview() = default;
    virtual void RunPagePreview(CCanvasView& canvas) = 0;
};

struct CanvasHosts
{
    CanvasParent* Parent = nullptr;
    CanvasDocument* Document = nullptr;
    CanvasWindow* Window = nullptr;
    CanvasCursors* Cursors = nullptr;
    CanvasInput* Input = nullptr;
    CanvasMenuChooser* Menus = nullptr;
    CanvasModalPreview* Preview = nullptr;
};
