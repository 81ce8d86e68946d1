#pragma once
// The window messages, command ids and mode values the canvas exchanges with the main view and the
// main frame. Messages keep their window-message numbers; the shell turns them into its own events.

#include "platform/core/WinTypes.h"

#include <cstdint>

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

constexpr UINT WM_USER = 0x0400;
// Canvas to main view: undo availability in wParam's low word, redo in its high word (0 unavailable,
// 1 available, 100 unchanged).
constexpr UINT WM_UNDOSTATECHANGED = WM_USER + 101;
// Canvas to main view after a redraw with notification: the selection category in wParam.
constexpr UINT WM_SELECTIONCHANGED = WM_USER + 106;
// Canvas to main view on the first paint after New or Open.
constexpr UINT WM_DOCUMENTLOADED = WM_USER + 107;
constexpr UINT WM_COMMAND = 0x0111;

// Commands the canvas handles or sends on.
constexpr UINT IDC_ZOOM_FIT = 406;
constexpr UINT IDC_CANVAS_RULER = 416;
constexpr UINT IDC_CANVAS_GRID = 417;

// Scroll-bar request codes (the same values serve the vertical bar: up, down).
constexpr UINT SB_LINELEFT = 0;
constexpr UINT SB_LINERIGHT = 1;
constexpr UINT SB_PAGELEFT = 2;
constexpr UINT SB_PAGERIGHT = 3;
constexpr UINT SB_THUMBPOSITION = 4;
constexpr UINT SB_THUMBTRACK = 5;
constexpr UINT SB_ENDSCROLL = 8;
constexpr UINT SB_LINEUP = SB_LINELEFT;
constexpr UINT SB_LINEDOWN = SB_LINERIGHT;
constexpr UINT SB_PAGEUP = SB_PAGELEFT;
constexpr UINT SB_PAGEDOWN = SB_PAGERIGHT;

// Scroll bars.
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;

// Mouse and key state flags of the mouse handlers.
constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;

// Tool and drag modes the canvas's own commands set.
constexpr int TOOL_SELECT = 0;
constexpr int DRAG_PICTURE_MARK = 7;
constexpr int DRAG_ADJUST = 13;
constexpr int TOOL_FREEPATH = 14;
constexpr int TOOL_ZOOMRECT = 20;
constexpr int TOOL_SPLINE = 24;
constexpr int TOOL_POLYLINE = 26;

// Virtual-key codes of the keys the canvas distinguishes.
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_PRIOR = 0x21;
constexpr UINT VK_NEXT = 0x22;
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_INSERT = 0x2D;
constexpr UINT VK_DELETE = 0x2E;
