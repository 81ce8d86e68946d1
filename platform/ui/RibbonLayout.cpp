/*
 * Turns the ribbon's XML into the definition structures the widgets are built from, and offers
 * lookups on the result. LoadFromText empties the layout and hands it to a LayoutReader, whose
 * Read sends each child of the root to a method that consumes that child up to its end tag. The
 * first failure travels back as false through all callers, and the half-filled layout is then
 * discarded with only the error text kept. FindElement and StripIcon work apart from the parsing.
 */
#include "platform/ui/RibbonLayout.h"

#include <QFile>
#include <QPixmapCache>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace
{

// Walks the XML once, forwards only. The attribute helpers look at the start tag the stream stands
// on, so a method has to take its attributes before it moves on to child elements. One reader
// serves one text.
class LayoutReader
{
public:
    explicit LayoutReader(const QByteArray& xml) : m_xml(xml) {}

    bool Read(RibbonLayout& layout);
    QString Error() const
    {
        // A message from Fail wins. When it is empty the XML itself was malformed, and the
        // stream's own error is reported.
        return m_error.isEmpty()
                   ? m_xml.errorString() + u" (line "_s + QString::number(m_xml.lineNumber()) + u')'
                   : m_error;
    }

private:
    QString Text(QLatin1StringView name) const { return m_xml.attributes().value(name).toString(); }
    int Int(QLatin1StringView name, int defaultValue) const
    {
        const QStringView value = m_xml.attributes().value(name);
        bool ok = false;
        const int number = value.toInt(&ok);
        // A missing attribute and one that is not a whole number are treated alike: width="12px"
        // gives the default, not 12.
        return ok ? number : defaultValue;
    }
    UINT Id() const { return static_cast<UINT>(Int("id"_L1, 0)); }
    bool Flag(QLatin1StringView name, bool defaultValue) const
    {
        // Flags are numbers, so "0" is false and any other integer true; the word "true" does not
        // parse and gives the default.
        return Int(name, defaultValue ? 1 : 0) != 0;
    }
    bool Fail(const QString& message)
    {
        m_error = message + u" (line "_s + QString::number(m_xml.lineNumber()) + u')';
        return false;
    }

    bool ReadElement(RibbonElementDef& definition, int depth);
    bool ReadElementList(QList<RibbonElementDef>& list, int depth);
    bool ReadApplication(RibbonApplicationDef& definition);
    bool ReadTab(RibbonTabDef& tab);
    bool ReadStatusBar(QList<RibbonStatusDef>& items);
    bool ReadQuickAccess(QList<RibbonQuickAccessDef>& items);

    QXmlStreamReader m_xml;
    QString m_error;
};

// Leaves kind untouched when the name is unknown. StatusPane and Slider are absent from the table,
// so an element in the XML cannot ask for them; the comparison is case-sensitive.
bool ParseKind(QStringView text, RibbonKind& kind)
{
    static const struct
    {
        QStringView Name;
        RibbonKind Kind;
    } kinds[] = {{u"button", RibbonKind::Button},       {u"gallery", RibbonKind::Gallery},
                 {u"combo", RibbonKind::ComboBox},      {u"fontcombo", RibbonKind::FontComboBox},
                 {u"checkbox", RibbonKind::CheckBox},   {u"label", RibbonKind::Label},
                 {u"separator", RibbonKind::Separator}, {u"group", RibbonKind::Group}};
    // An element without a kind attribute is a button.
    if (text.isEmpty())
    {
        kind = RibbonKind::Button;
        return true;
    }
    for (const auto& entry : kinds)
        if (entry.Name == text)
        {
            kind = entry.Kind;
            return true;
        }
    return false;
}

// Nesting deeper than a few menus is never meant; the limit keeps a damaged layout from recursing deeply.
constexpr int MaxDepth = 8;

bool LayoutReader::ReadElement(RibbonElementDef& definition, int depth)
{
    // Panel elements and those right of the tabs start at depth 0, application elements at 1. With
    // the limit of 8, the former can nest nine levels and the latter eight.
    if (depth > MaxDepth)
        return Fail(u"elements nested too deeply"_s);
    if (!ParseKind(m_xml.attributes().value("kind"_L1), definition.Kind))
        return Fail(u"unknown element kind \""_s + Text("kind"_L1) + u'"');
    definition.Id = Id();
    definition.Label = Text("label"_L1);
    // Upper case, because RibbonKeyTips raises typed text to upper case and compares exactly.
    definition.KeyTip = Text("keytip"_L1).toUpper();
    definition.Image = Int("image"_L1, -1);
    definition.ToolTip = Text("tooltip"_L1);
    definition.Description = Text("description"_L1);
    definition.Width = Int("width"_L1, 0);
    definition.Large = Flag("large"_L1, false);
    definition.MenuOnly = Flag("menuonly"_L1, false);
    definition.Editable = Flag("editable"_L1, true);
    definition.Columns = Int("columns"_L1, 0);
    // readNextStartElement returns false both at this element's end tag and on an XML error, so
    // the result after the loop has to come from hasError.
    while (m_xml.readNextStartElement())
    {
        if (m_xml.name() == u"element")
        {
            RibbonElementDef item;
            if (!ReadElement(item, depth + 1))
                return false;
            definition.Items.append(item);
        }
        else if (m_xml.name() == u"item")
        {
            RibbonElementDef item;
            item.Kind = RibbonKind::Label;
            item.Label = Text("label"_L1);
            definition.Items.append(item);
            // Moves past the item's end tag. Without it the next readNextStartElement would meet
            // that tag, return false and end the loop before the remaining siblings are read.
            m_xml.skipCurrentElement();
        }
        else if (m_xml.name() == u"icons")
        {
            RibbonIconGroupDef group;
            group.Label = Text("label"_L1);
            group.Image = Text("image"_L1);
            group.Size = Int("size"_L1, 16);
            group.Count = Int("count"_L1, 0);
            // Checked after the defaults are filled in, so leaving out both attributes passes with
            // size 16 and count 0, while size="0" fails.
            if (group.Size <= 0 || group.Count < 0)
                return Fail(u"bad icon group"_s);
            definition.IconGroups.append(group);
            m_xml.skipCurrentElement();
        }
        else
            return Fail(u"unexpected <"_s + m_xml.name().toString() + u"> in an element"_s);
    }
    return !m_xml.hasError();
}

// Reads children up to the parent's end tag and accepts nothing but <element>. The depth is that
// of the listed elements themselves; ReadElement adds one for each level below.
bool LayoutReader::ReadElementList(QList<RibbonElementDef>& list, int depth)
{
    while (m_xml.readNextStartElement())
    {
        if (m_xml.name() != u"element")
            return Fail(u"unexpected <"_s + m_xml.name().toString() + u'>');
        RibbonElementDef definition;
        if (!ReadElement(definition, depth))
            return false;
        list.append(definition);
    }
    return !m_xml.hasError();
}

bool LayoutReader::ReadApplication(RibbonApplicationDef& definition)
{
    definition.Label = Text("label"_L1);
    definition.KeyTip = Text("keytip"_L1).toUpper();
    while (m_xml.readNextStartElement())
    {
        if (m_xml.name() == u"element")
        {
            RibbonElementDef item;
            if (!ReadElement(item, 1))
                return false;
            definition.Items.append(item);
        }
        else if (m_xml.name() == u"bottom")
        {
            if (!ReadElementList(definition.BottomItems, 1))
                return false;
        }
        else if (m_xml.name() == u"recent")
        {
            // The presence of the tag turns the list on, even when it has no attributes.
            definition.HasRecentList = true;
            definition.RecentLabel = Text("label"_L1);
            definition.RecentWidth = Int("width"_L1, 300);
            m_xml.skipCurrentElement();
        }
        else
            return Fail(u"unexpected <"_s + m_xml.name().toString() + u"> in <application>"_s);
    }
    return !m_xml.hasError();
}

bool LayoutReader::ReadTab(RibbonTabDef& tab)
{
    tab.Label = Text("label"_L1);
    tab.KeyTip = Text("keytip"_L1).toUpper();
    while (m_xml.readNextStartElement())
    {
        if (m_xml.name() != u"panel")
            return Fail(u"unexpected <"_s + m_xml.name().toString() + u"> in <tab>"_s);
        RibbonPanelDef panel;
        panel.Label = Text("label"_L1);
        panel.KeyTip = Text("keytip"_L1).toUpper();
        if (!ReadElementList(panel.Elements, 0))
            return false;
        // Appended only once its elements are read, as the list stores a copy.
        tab.Panels.append(panel);
    }
    return !m_xml.hasError();
}

bool LayoutReader::ReadStatusBar(QList<RibbonStatusDef>& items)
{
    while (m_xml.readNextStartElement())
    {
        RibbonStatusDef item;
        if (m_xml.name() == u"pane")
            item.Kind = RibbonStatusKind::Pane;
        else if (m_xml.name() == u"separator")
            item.Kind = RibbonStatusKind::Separator;
        else if (m_xml.name() == u"slider")
            item.Kind = RibbonStatusKind::Slider;
        else
            return Fail(u"unexpected <"_s + m_xml.name().toString() + u"> in <statusbar>"_s);
        item.Id = Id();
        item.Text = Text("text"_L1);
        item.Template = Text("template"_L1);
        item.Icon = Text("icon"_L1);
        item.Label = Text("label"_L1);
        item.ToolTip = Text("tooltip"_L1);
        // Every value other than "right", a missing one included, puts the item on the left.
        item.RightSide = Text("side"_L1) == u"right";
        item.Width = Int("width"_L1, 100);
        item.Minimum = Int("min"_L1, 0);
        item.Maximum = Int("max"_L1, 100);
        // Without pos the slider starts at its minimum: min="10" alone gives position 10, not 0.
        item.Position = Int("pos"_L1, item.Minimum);
        item.ZoomButtons = Flag("buttons"_L1, false);
        // Applies to panes and separators too. The default maximum counts here: min="120" without
        // max compares 100 with 120 and fails.
        if (item.Maximum < item.Minimum)
            return Fail(u"slider range reversed"_s);
        items.append(item);
        m_xml.skipCurrentElement();
    }
    return !m_xml.hasError();
}

bool LayoutReader::ReadQuickAccess(QList<RibbonQuickAccessDef>& items)
{
    while (m_xml.readNextStartElement())
    {
        if (m_xml.name() != u"command")
            return Fail(u"unexpected <"_s + m_xml.name().toString() + u"> in <quickaccess>"_s);
        items.append({Id(), Flag("shown"_L1, true)});
        m_xml.skipCurrentElement();
    }
    return !m_xml.hasError();
}

bool LayoutReader::Read(RibbonLayout& layout)
{
    // On malformed XML m_error stays empty, so that Error reports the stream's message instead of
    // a misleading one about the root tag.
    if (!m_xml.readNextStartElement() || m_xml.name() != u"ribbon")
        return m_xml.hasError() ? false : Fail(u"the layout does not begin with <ribbon>"_s);
    layout.SmallImages = Text("smallimages"_L1);
    layout.SmallImageSize = Int("smallsize"_L1, 16);
    layout.LargeImages = Text("largeimages"_L1);
    layout.LargeImageSize = Int("largesize"_L1, 32);
    while (m_xml.readNextStartElement())
    {
        // A view into the stream's data, to be used only before a reader method moves the stream
        // on.
        const QStringView name = m_xml.name();
        bool ok = true;
        if (name == u"application")
            ok = ReadApplication(layout.Application);
        else if (name == u"quickaccess")
            ok = ReadQuickAccess(layout.QuickAccess);
        else if (name == u"tabright")
            ok = ReadElementList(layout.TabRight, 0);
        else if (name == u"tab")
        {
            RibbonTabDef tab;
            ok = ReadTab(tab);
            layout.Tabs.append(tab);
        }
        else if (name == u"statusbar")
            ok = ReadStatusBar(layout.StatusBar);
        else
            ok = Fail(u"unexpected <"_s + name.toString() + u"> in <ribbon>"_s);
        if (!ok)
            return false;
    }
    return !m_xml.hasError();
}

// Searches depth first, an element before its sub-elements and those before its next sibling; the
// first of several equal ids wins. The pointer refers into the list and dangles once the list is
// changed or the layout reloaded.
const RibbonElementDef* FindIn(const QList<RibbonElementDef>& list, UINT id)
{
    for (const RibbonElementDef& definition : list)
    {
        if (definition.Id == id)
            return &definition;
        if (const RibbonElementDef* found = FindIn(definition.Items, id))
            return found;
    }
    return nullptr;
}

} // namespace

RibbonElementDef StatusElementDef(const RibbonStatusDef& definition)
{
    RibbonElementDef element;
    // Everything but a slider maps to a pane; RibbonStatusBar makes separators without calling
    // this. Range, position and side have no place in the element and are read from the status
    // definition.
    element.Kind = definition.Kind == RibbonStatusKind::Slider ? RibbonKind::Slider : RibbonKind::StatusPane;
    element.Id = definition.Id;
    element.Label = element.Kind == RibbonKind::Slider ? definition.Label : definition.Text;
    element.ToolTip = definition.ToolTip.isEmpty() ? definition.Label : definition.ToolTip;
    element.Width = definition.Width;
    return element;
}

bool RibbonLayout::Load(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened changes only the error text; the contents loaded earlier stay.
    // A parsing failure, by contrast, empties the layout.
    if (!file.open(QIODevice::ReadOnly))
    {
        m_error = u"cannot open "_s + path;
        return false;
    }
    return LoadFromText(file.readAll());
}

bool RibbonLayout::LoadFromText(const QByteArray& xml)
{
    *this = RibbonLayout();
    LayoutReader reader(xml);
    if (reader.Read(*this))
        return true;
    const QString error = reader.Error();
    *this = RibbonLayout();
    // Set after the reset, which clears m_error along with the rest.
    m_error = error;
    return false;
}

const RibbonElementDef* RibbonLayout::FindElement(UINT id) const
{
    // 0 means no id. Combo items and elements without an id attribute carry it, so a search for 0
    // would return an unrelated element.
    if (id == 0)
        return nullptr;
    if (const RibbonElementDef* found = FindIn(Application.Items, id))
        return found;
    if (const RibbonElementDef* found = FindIn(Application.BottomItems, id))
        return found;
    if (const RibbonElementDef* found = FindIn(TabRight, id))
        return found;
    for (const RibbonTabDef& tab : Tabs)
        for (const RibbonPanelDef& panel : tab.Panels)
            if (const RibbonElementDef* found = FindIn(panel.Elements, id))
                return found;
    return nullptr;
}

QIcon RibbonLayout::StripIcon(const QString& stripPath, int size, int index)
{
    if (stripPath.isEmpty() || index < 0 || size <= 0)
        return QIcon();
    QPixmap strip;
    // The whole strip is cached under its path alone, so requests for other indices or sizes share
    // one load.
    if (!QPixmapCache::find(stripPath, &strip))
    {
        strip.load(stripPath);
        QPixmapCache::insert(stripPath, strip);
    }
    // Strips are drawn for their height; a strip of another height is scaled to the icon size.
    if (strip.isNull() || strip.height() <= 0)
        return QIcon();
    const int cell = strip.height();
    // The cell has to lie wholly inside the strip. In a strip 80 wide and 20 high, index 3 needs
    // 80 and fits; index 4 needs 100 and gives a null icon.
    if ((index + 1) * cell > strip.width())
        return QIcon();
    QPixmap icon = strip.copy(index * cell, 0, cell, cell);
    if (cell != size)
        icon = icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return QIcon(icon);
}
