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
// The full-screen preview of the page (the ribbon's "全屏").
constexpr UINT IDC_CANVAS_FULLSCREEN = 422;
constexpr UINT IDC_CANVAS_RULER = 416;
constexpr UINT IDC_CANVAS_GRID = 417;

// Arrange commands of the canvas window and its context menus.
constexpr UINT IDC_CANVAS_DELETE = 135;
constexpr UINT IDC_CANVAS_BRINGTOFRONT = 32844;
constexpr UINT IDC_CANVAS_SENDTOBACK = 32845;
constexpr UINT IDC_CANVAS_BRINGFORWARD = 32846;
constexpr UINT IDC_CANVAS_SENDBACKWARD = 32847;
// Context-menu and object commands.
constexpr UINT IDC_CANVAS_FINISHSPLINE = 407;
constexpr UINT IDC_CANVAS_CLOSESPLINE = 408;
constexpr UINT IDC_CANVAS_CANCELSPLINE = 409;
constexpr UINT IDC_CANVAS_TEXTDELETE = 410;
constexpr UINT IDC_CANVAS_TEXTCOPY = 411;
constexpr UINT IDC_CANVAS_TEXTCUT = 412;
constexpr UINT IDC_CANVAS_TEXTPASTE = 413;
constexpr UINT IDC_CANVAS_CUT = 418;
constexpr UINT IDC_CANVAS_COPY = 419;
constexpr UINT IDC_CANVAS_PASTE = 420;
constexpr UINT IDC_CANVAS_SELECTALL = 421;
constexpr UINT IDC_CANVAS_EDITTEXT = 435;
constexpr UINT IDC_CANVAS_INSERTNODE = 830;
constexpr UINT IDC_CANVAS_DELETENODE = 831;
constexpr UINT IDC_CANVAS_SPLINECLOSED = 832;
constexpr UINT IDC_CANVAS_FILLMODEWINDING = 835;
constexpr UINT IDC_CANVAS_FILLMODEALTERNATE = 836;
constexpr UINT IDC_CANVAS_FILLMODEOUTLINE = 837;
constexpr UINT IDC_CANVAS_FILLMODECOMBINE = 838;
constexpr UINT IDC_CANVAS_TOCARTOON = 32883;
constexpr UINT IDC_CANVAS_SPLINESTEPBACK = 32884;
constexpr UINT IDC_CANVAS_PHOTOCLIPSWITCH = 35283;
// The comic part popup.
constexpr UINT IDC_CARTOON_ADDLEADER = 32888;
constexpr UINT IDC_CARTOON_LEADERLINE = 32889;
constexpr UINT IDC_CARTOON_LEADERARC = 32890;
constexpr UINT IDC_CARTOON_LEADERBEADS = 32891;
constexpr UINT IDC_CARTOON_DELETELEADER = 32892;
constexpr UINT IDC_CARTOON_LOCKSHAPE = 32893;
constexpr UINT IDC_CARTOON_DELETEPART = 32913;
// Context menus.
constexpr UINT IDR_MENU_TEXTEDIT = 32879;
constexpr UINT IDR_MENU_POINTINPUT = 32878;
constexpr UINT IDR_MENU_SHAPE = 32881;
constexpr UINT IDR_MENU_SHAPEBLOCK = 32882;
constexpr UINT IDR_MENU_ARTFONT = 32915;
constexpr UINT IDR_MENU_CANVAS = 32916;
constexpr UINT IDR_MENU_CARTOON = 1502;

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
constexpr int TOOL_ZOOMRECT = 20;

// Tools the ribbon chooses and drags a press starts (values 27 to 33, 45, 46 and 49 are unused).
constexpr int DRAG_MOVE = 1;
constexpr int DRAG_EDGE_LEFT = 2;
constexpr int DRAG_EDGE_RIGHT = 3;
constexpr int DRAG_EDGE_TOP = 4;
constexpr int DRAG_EDGE_BOTTOM = 5;
constexpr int DRAG_ROTATE = 6;
constexpr int DRAG_PICTURE_MARK = 7;
constexpr int TOOL_TEXT = 8;
constexpr int DRAG_GRIDLINE_H = 9;
constexpr int DRAG_GRIDLINE_V = 10;
constexpr int DRAG_GRIDLINES = 11;
constexpr int DRAG_RUBBERBAND = 12;
constexpr int DRAG_ADJUST = 13;
constexpr int TOOL_FREEPATH = 14;
constexpr int DRAG_CARET = 15;
constexpr int DRAG_CORNER_TL = 16;
constexpr int DRAG_CORNER_TR = 17;
constexpr int DRAG_CORNER_BL = 18;
constexpr int DRAG_CORNER_BR = 19;
constexpr int TOOL_SHAPE = 21;
constexpr int DRAG_GLYPH_A = 22;
constexpr int DRAG_GLYPH_B = 23;
constexpr int TOOL_SPLINE = 24;
constexpr int TOOL_INSERTNODE = 25;
constexpr int TOOL_POLYLINE = 26;
constexpr int DRAG_PART_HANDLE = 34;
constexpr int DRAG_PART_BOX = 35;
constexpr int DRAG_PART_POINT = 44;
constexpr int CLICK_PART_KNOB = 47;
constexpr int DRAG_PART = 48;
constexpr int TOOL_CALENDAR = 50;
constexpr int TOOL_CALENDARITEM = 51;

// What a press on one object hits (0 is not used, nor is 5).
constexpr int HIT_NONE = -1;
constexpr int HIT_EDGE_LEFT = 1;
constexpr int HIT_EDGE_RIGHT = 2;
constexpr int HIT_EDGE_TOP = 3;
constexpr int HIT_EDGE_BOTTOM = 4;
constexpr int HIT_INSIDE = 6;
constexpr int HIT_PICTURE_CENTRE = 7;
constexpr int HIT_ADJUST = 8;
constexpr int HIT_ROTATE = 9;
constexpr int HIT_CORNER_TL = 10;
constexpr int HIT_CORNER_TR = 11;
constexpr int HIT_CORNER_BL = 12;
constexpr int HIT_CORNER_BR = 13;
constexpr int HIT_TEXT_BORDER = 14;
constexpr int HIT_GLYPH_POINT = 15;
constexpr int HIT_GLYPH = 16;
// Comic parts: the leader-width diamond, the text-box marker, the nine text-box handles (left, right,
// top, bottom, top-left, top-right, bottom-left, bottom-right, centre), a shape handle, a leader point.
constexpr int HIT_PART_LEADER_WIDTH = 99;
constexpr int HIT_PART_MARKER = 100;
constexpr int HIT_PART_BOX = 101;
constexpr int HIT_PART_BOX_CENTRE = 109;
constexpr int HIT_PART_HANDLE = 110;
constexpr int HIT_PART_POINT = 1200;

// The caret blink timer.
constexpr UINT IDT_CARETBLINK = 4;
constexpr UINT CARETBLINK_INTERVAL = 100;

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
