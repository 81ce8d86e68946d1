#pragma once
// RibbonLayout: the ribbon window's layout read from an XML text of ours (normally a Qt resource):
// the application button (items with sub-items, bottom bar, recent-file list), the quick-access bar,
// the elements right of the tabs, the tabs with their panels and elements, and the status bar's panes
// and slider. RibbonBar and RibbonStatusBar build their widgets from it.
//
//   <ribbon smallimages=":/img/small.svg" smallsize="16" largeimages=":/img/large.svg" largesize="32">
//     <application label="文件" keytip="F">
//       <element id="1003" label="新建(&amp;N)" image="0"/>
//       <element id="57607" label="打印" keytip="P">
//         <element kind="label" label="预览并打印文档"/>
//         <element id="431" label="快速打印(&amp;Q)"/>
//       </element>
//       <bottom><element id="57665" label="退出(&amp;X)"/></bottom>
//       <recent label="最近使用的文档" width="300"/>
//     </application>
//     <quickaccess><command id="1003"/><command id="57644" shown="0"/></quickaccess>
//     <tabright><element id="33000" keytip="T"/></tabright>
//     <tab label="主页" keytip="H">
//       <panel label="剪贴板" keytip="D">
//         <element id="57637" kind="button" large="1" label="粘贴" keytip="V" image="0"/>
//         <element id="35231" kind="combo" label="月" width="40"><item label="1月"/></element>
//         <element id="32810" kind="gallery" label="图形" columns="4">
//           <icons label="" image=":/img/shapes.svg" size="20" count="26"/>
//         </element>
//       </panel>
//     </tab>
//     <statusbar>
//       <pane id="120" text="光标：" template="哈哈哈哈" icon=":/img/cursor.svg" label="光标位置"/>
//       <separator/>
//       <slider id="125" width="100" min="0" max="50" pos="0" buttons="1" side="right"/>
//     </statusbar>
//   </ribbon>
//
// Element kinds: button (large="1" for a large one; sub-elements make a split button, menuonly="1" a
// button that only opens its menu), gallery (a split button over a palette of icon groups; its
// sub-elements are buttons below the palette), combo and fontcombo (items; editable="0" for a list
// only), checkbox, label, separator and group (a row of small buttons, its sub-elements).

#include "platform/core/WinTypes.h"
#include "platform/ui/CommandTarget.h"

#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QString>

enum class RibbonKind
{
    Button,
    Gallery,
    ComboBox,
    FontComboBox,
    CheckBox,
    Label,
    Separator,
    Group,
    StatusPane, // status bar only
    Slider      // status bar only
};

// One group of a gallery's palette: a strip of square icons.
struct RibbonIconGroupDef
{
    QString Label;
    QString Image; // resource or file path of the strip
    int Size = 16;
    int Count = 0;
};

struct RibbonElementDef
{
    RibbonKind Kind = RibbonKind::Button;
    UINT Id = 0;
    QString Label;
    QString KeyTip;
    int Image = -1; // index into the small or large image strip; -1 none
    QString ToolTip;
    QString Description;
    int Width = 0; // combo boxes: width of the edit part in pixels
    bool Large = false;
    bool MenuOnly = false;
    bool Editable = true;                  // combo boxes
    int Columns = 0;                       // galleries: icons per row
    QList<RibbonElementDef> Items;        // sub-elements, menu items or combo items (their labels)
    QList<RibbonIconGroupDef> IconGroups; // galleries
};

struct RibbonPanelDef
{
    QString Label;
    QString KeyTip;
    QList<RibbonElementDef> Elements;
};

struct RibbonTabDef
{
    QString Label;
    QString KeyTip;
    QList<RibbonPanelDef> Panels;
};

struct RibbonQuickAccessDef
{
    UINT Id = 0;
    bool Shown = true;
};

enum class RibbonStatusKind
{
    Pane,
    Separator,
    Slider
};

struct RibbonStatusDef
{
    RibbonStatusKind Kind = RibbonStatusKind::Pane;
    UINT Id = 0;
    QString Text;     // panes: initial text
    QString Template; // panes: the text whose width the pane takes; empty: as wide as its text
    QString Icon;     // panes: resource or file path
    QString Label;
    QString ToolTip;
    bool RightSide = false;
    int Width = 0; // slider
    int Minimum = 0;
    int Maximum = 100;
    int Position = 0;
    bool ZoomButtons = false;
};

// The element a status-bar pane or slider is: a pane's label is its initial text, a slider's its label;
// the tooltip title is the tooltip text, else the label.
RibbonElementDef StatusElementDef(const RibbonStatusDef& definition);

struct RibbonApplicationDef
{
    QString Label;
    QString KeyTip;
    QList<RibbonElementDef> Items;
    QList<RibbonElementDef> BottomItems;
    bool HasRecentList = false;
    QString RecentLabel;
    int RecentWidth = 300;
};

// Where an element is built and which image strips its image indices refer to.
struct RibbonBuildContext
{
    QString SmallImages;
    int SmallImageSize = 16;
    QString LargeImages;
    int LargeImageSize = 32;
    CommandSource Source = CommandSource::Click; // QuickAccess for the quick-access bar's copies
};

class RibbonLayout
{
public:
    // Reads the layout; false with ErrorText() set when the text is not a well-formed layout.
    bool Load(const QString& path);
    bool LoadFromText(const QByteArray& xml);
    const QString& ErrorText() const { return m_error; }

    // The first element with the id anywhere in the layout (application button, right of the tabs,
    // tabs), or null.
    const RibbonElementDef* FindElement(UINT id) const;
    // An icon of an image strip: the index'th square of the strip's height, or a null icon.
    static QIcon StripIcon(const QString& stripPath, int size, int index);

    QString SmallImages;
    int SmallImageSize = 16;
    QString LargeImages;
    int LargeImageSize = 32;
    RibbonApplicationDef Application;
    QList<RibbonQuickAccessDef> QuickAccess;
    QList<RibbonElementDef> TabRight;
    QList<RibbonTabDef> Tabs;
    QList<RibbonStatusDef> StatusBar;

private:
    QString m_error;
};
