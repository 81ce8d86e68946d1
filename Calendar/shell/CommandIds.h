/*
 * Gives the designer's commands, ribbon elements and status panes one number each, as compile-time
 * constants that can serve as case labels. The values run from 120 to 57681 and no two are equal,
 * so a number alone identifies its element. The headings group by purpose, not by value: the text
 * alignment ids 35232 to 35235 lie between the calendar ids 35231 and 35236. A new id therefore
 * has to be checked against the whole list, and a changed one has to be changed in the ribbon
 * layout as well.
 */
#pragma once
// Command ids of the designer's main window: the ribbon's elements, the status bar's panes and the
// commands the frame forwards. The ribbon layout (Calendar/res/MainFrameRibbon.xml) uses the same numbers.

#include "platform/core/WinTypes.h"
#include "platform/ui/RecentFileList.h"
#include "platform/ui/RibbonFrame.h"

// Application button.
inline constexpr UINT IDD_FILE_NEW = 1003;
inline constexpr UINT IDD_FILE_OPEN = 1004;
inline constexpr UINT IDD_SAVE_SELECTED = 1005;
inline constexpr UINT IDD_FILE_SAVE = 1006;
inline constexpr UINT IDD_FILE_SAVE_AS = 1007;
inline constexpr UINT IDD_SAVEAS_PNG = 1008;
// The three ID_FILE_PRINT ids carry MFC's standard values, for example 0xE107 = 57607 for
// printing.
inline constexpr UINT ID_FILE_PRINT = 57607;
inline constexpr UINT ID_FILE_PRINT_SETUP = 57606;
inline constexpr UINT ID_FILE_PRINT_PREVIEW = 57609;
// Separate commands from ID_FILE_PRINT and ID_FILE_PRINT_PREVIEW despite the similar names: 431
// and 430 here, 57607 and 57609 there. A handler matched on one number is not reached by the
// other.
inline constexpr UINT IDC_FILE_PRINT_DIRECT = 431;
inline constexpr UINT IDC_FILE_PRINT_PREVIEW = 430;
inline constexpr UINT IDC_CANVASATTR = 32868;
inline constexpr UINT ID_APP_ABOUT = 57664;
// F6 and Shift+F6: the next and previous pane of the main window.
inline constexpr UINT ID_NEXT_PANE = 57680;
inline constexpr UINT ID_PREV_PANE = 57681;
// The document commands the frame sends the main view for the application button's New, Open, Save and
// Save As.
inline constexpr UINT IDC_DOC_NEW = 423;
inline constexpr UINT IDC_DOC_OPEN = 424;
// The distance to the application button's ids changes here, because IDD_SAVE_SELECTED takes 1005.
// New and Open differ by 580 (1003 to 423, 1004 to 424), Save and Save As by 581 (1006 to 425,
// 1007 to 426), so one subtraction cannot translate all four.
inline constexpr UINT IDC_DOC_SAVE = 425;
inline constexpr UINT IDC_DOC_SAVEAS = 426;

// Right of the tabs: the minimise toggle and the looks.
inline constexpr UINT IDC_TOGGLEPANEL = 33000;
// Lies ten below the first look listed, so subtracting it gives 10 for the blue look (215) and 14
// for ID_VIEW_APPLOOK_WINDOWS_7 (219), not an index that starts at zero.
inline constexpr UINT ID_VIEW_APPLOOK_FIRST = 205;
inline constexpr UINT ID_VIEW_APPLOOK_OFF_2007_BLUE = 215;
inline constexpr UINT ID_VIEW_APPLOOK_OFF_2007_BLACK = 216;
inline constexpr UINT ID_VIEW_APPLOOK_OFF_2007_SILVER = 217;
inline constexpr UINT ID_VIEW_APPLOOK_OFF_2007_AQUA = 218;
inline constexpr UINT ID_VIEW_APPLOOK_WINDOWS_7 = 219;

// Clipboard and editing.
inline constexpr UINT ID_EDIT_CLEAR = 57632;
// The ID_EDIT ids of this group keep MFC's standard values, so the gaps between them are not free
// numbers: 57633, for instance, is MFC's ID_EDIT_CLEAR_ALL.
inline constexpr UINT ID_EDIT_COPY = 57634;
inline constexpr UINT ID_EDIT_CUT = 57635;
inline constexpr UINT ID_EDIT_PASTE = 57637;
inline constexpr UINT ID_EDIT_SELECT_ALL = 57642;
inline constexpr UINT ID_EDIT_UNDO = 57643;
inline constexpr UINT ID_EDIT_REDO = 57644;
inline constexpr UINT IDC_EDIT_ZUHE = 432;
inline constexpr UINT IDD_FILLMODEALTERNATE = 33010;
inline constexpr UINT IDD_FILLMODEOUTLINE = 33011;
inline constexpr UINT IDD_FILLMODECOMBINE = 33012;
inline constexpr UINT IDD_FILLMODEBREAK = 33013;
inline constexpr UINT IDC_ROTATE = 819;
inline constexpr UINT IDC_ROTATE90 = 820;
inline constexpr UINT IDC_REVROTATE90 = 821;
inline constexpr UINT IDC_ROTATE180 = 822;
inline constexpr UINT IDC_HORZFLIP = 823;
inline constexpr UINT IDC_VERTFLIP = 824;

// Insert.
inline constexpr UINT IDC_CALENDARINSERT = 35244;
inline constexpr UINT IDC_FONTINSERT = 32809;
inline constexpr UINT IDC_SHAPEINSERT = 32810;

// Calendar.
inline constexpr UINT IDC_CALENDARYEAR = 35230;
inline constexpr UINT IDC_CALENDARMONTH = 35231;
inline constexpr UINT IDC_CALENDARSETUP = 35236;
inline constexpr UINT IDC_SIMPLECALENDAR = 35239;
inline constexpr UINT IDC_CALENDAR_WEEK = 35250;
inline constexpr UINT IDC_WEEK_SINGLE = 35251;
inline constexpr UINT IDC_WEEK_TWO = 35252;
inline constexpr UINT IDC_WEEK_THREE = 35253;
inline constexpr UINT IDC_WEEK_ALL = 35254;

// Calendar colour galleries and their "其它颜色(&C)" commands.
inline constexpr UINT IDC_CALENDAR_MAIN_COLOR = 35270;
inline constexpr UINT IDC_WEEKEND_COLOR = 35271;
inline constexpr UINT IDC_HOLIDAY_COLOR = 35272;
// Each of these commands is its gallery's id plus 3: 35270 and 35273, 35271 and 35274, 35272 and
// 35275. Keep the order of both runs the same if code relies on that distance.
inline constexpr UINT IDC_CALENDAR_MAIN_MORECOLOR = 35273;
inline constexpr UINT IDC_WEEKEND_MORECOLOR = 35274;
inline constexpr UINT IDC_HOLIDAY_MORECOLOR = 35275;

// Font and text.
inline constexpr UINT ID_COMBO2 = 1412; // font face
inline constexpr UINT ID_COMBO3 = 1413; // font size
inline constexpr UINT IDC_FONTBOLD = 32807;
inline constexpr UINT IDC_ARTSHAPE = 32808; // text-path gallery (not in the layout)
inline constexpr UINT IDC_FONTITALIC = 32813;
inline constexpr UINT IDC_FONTSTYLE = 32815;
inline constexpr UINT IDC_FONTEDIT = 32817;
inline constexpr UINT IDC_FONTMORPH = 32820;
inline constexpr UINT IDC_FONTGAP = 32823;
inline constexpr UINT IDC_FONTFORMAT = 32826;
// Differs from IDD_SAMEHEIGHT (808) in the arrange group only by the prefix. Both are UINT
// constants, so using one for the other compiles without a warning.
inline constexpr UINT IDC_SAMEHEIGHT = 32829;
inline constexpr UINT IDC_FONTBACKGRD = 32843;
inline constexpr UINT IDC_TEXTALIGNMENT = 35232;
inline constexpr UINT IDC_TEXTALIGNMENT_TOP = 35233;
inline constexpr UINT IDC_TEXTALIGNMENT_MID = 35234;
inline constexpr UINT IDC_TEXTALIGNMENT_BOTTOM = 35235;
inline constexpr UINT IDC_AUTOADJUST = 35237; // not in the layout
// This run starts at 35240 and is apart from the IDC_TEXTALIGNMENT run at 35232; the numbers
// between them include calendar commands, so one range test cannot cover both.
inline constexpr UINT IDC_FONTALIGNMENT = 35240;
inline constexpr UINT IDC_FONTALIGNLEFT = 35241;
inline constexpr UINT IDC_FONTALIGNMID = 35242;
inline constexpr UINT IDC_FONTALIGNRIGHT = 35243;

// Crop.
inline constexpr UINT IDC_PHOTOCLIP = 35290;
inline constexpr UINT IDC_PHOTOCLIPSWITCH = 35291;

// Style and arrange.
inline constexpr UINT IDC_SHAPESTYLE = 32816;
inline constexpr UINT IDC_PAILIE = 32842;
inline constexpr UINT IDC_MOVETOP = 32862;
inline constexpr UINT IDC_MOVEBOTTOM = 32863;
inline constexpr UINT IDC_MOVEUP = 32864;
inline constexpr UINT IDC_MOVEDOWN = 32865;
inline constexpr UINT IDD_ALIGNLEFT = 800;
inline constexpr UINT IDD_ALIGNMID = 801;
inline constexpr UINT IDD_ALIGNRIGHT = 802;
inline constexpr UINT IDD_ALIGNTOP = 803;
inline constexpr UINT IDD_ALIGNCENTER = 804;
// The sizing commands 805, 808 and 809 sit among the aligning ones, so a test for 800 to 810
// matches both sorts.
inline constexpr UINT IDD_SAMEWIDTH = 805;
inline constexpr UINT IDD_ALIGNBOTTOM = 806;
inline constexpr UINT IDD_ALIGNDOWN = 807;
inline constexpr UINT IDD_SAMEHEIGHT = 808;
inline constexpr UINT IDD_SAMESIZE = 809;
inline constexpr UINT IDD_ALIGNCROSS = 810;

// View tab.
inline constexpr UINT IDC_FULLSCREEN = 32870;
inline constexpr UINT IDC_VIEWALL = 32871;
inline constexpr UINT IDC_VIEWDT = 32872;
inline constexpr UINT IDC_ZOOMIN = 32873;  // reduces
inline constexpr UINT IDC_ZOOMOUT = 32874; // enlarges
inline constexpr UINT IDC_GRID = 32875;
inline constexpr UINT IDC_RULER = 32876;

// Status bar.
inline constexpr UINT ID_STATUS_CURSORPOS = 120;
inline constexpr UINT ID_STATUS_SHAPESIZE = 121;
inline constexpr UINT ID_STATUS_CANVASSIZE = 122;
inline constexpr UINT ID_STATUS_PROMPT = 123;
inline constexpr UINT ID_STATUS_ZOOM = 124;
inline constexpr UINT ID_STATUS_ZOOMSLIDER = 125;
