/*
 * Shows groups of icons as a grid inside a split button's menu and turns a click on an icon into
 * the element's command. The gallery owns the state (groups, column count, selected and last
 * picked item), and the palette widget, its friend, reads that state directly when it measures and
 * paints. Any change to groups or columns must therefore be followed by Relayout, while a change
 * of selection needs only a repaint. A left-button release travels from the palette's hit test to
 * Pick, which records the item, closes the menu and emits the command.
 */
#include "platform/ui/RibbonGallery.h"

#include "platform/ui/RibbonHoverWidget.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QWidgetAction>

using namespace Qt::StringLiterals;

namespace
{

// Space on each side of an icon; CellSize adds it twice and painting takes it off again, so the
// two must agree.
constexpr int CellPadding = 3;
constexpr int HeaderHeight = 20;
constexpr int Margin = 2;

} // namespace

// The palette: group headings over rows of icon cells, the selected item highlighted.
class RibbonGalleryPalette : public RibbonHoverWidget
{
public:
    explicit RibbonGalleryPalette(RibbonGallery* gallery) : m_gallery(gallery) { setAttribute(Qt::WA_Hover); }

    // Cell rectangles and heading rectangles, computed from the groups.
    void Relayout()
    {
        // The cells form one flat list across all groups, so a position in it is the item number
        // used by hit testing, painting and selection.
        m_cells.clear();
        m_headings.clear();
        const int cell = CellSize();
        const int columns = std::max(1, m_gallery->m_columns);
        int y = Margin;
        for (const RibbonGallery::Group& group : std::as_const(m_gallery->m_groups))
        {
            if (!group.Label.isEmpty())
            {
                m_headings.append({QRect(Margin, y, columns * cell, HeaderHeight), group.Label});
                y += HeaderHeight;
            }
            // With 4 columns, icon 9 of a group lands in column 1 (9 % 4) of row 2 (9 / 4),
            // counted from 0.
            for (int i = 0; i < group.Icons.size(); ++i)
                m_cells.append(QRect(Margin + (i % columns) * cell, y + (i / columns) * cell, cell, cell));
            // Rounds up to whole rows, so the next group starts on a fresh one: 10 icons in 4
            // columns take (10 + 3) / 4 = 3 rows, and an empty group takes none.
            y += ((static_cast<int>(group.Icons.size()) + columns - 1) / columns) * cell;
        }
        m_size = QSize(2 * Margin + columns * cell, y + Margin);
        updateGeometry();
        resize(m_size);
        update();
    }

    QSize sizeHint() const override { return m_size; }
    QSize minimumSizeHint() const override { return m_size; }
    QRect CellRect(int index) const
    {
        return index >= 0 && index < m_cells.size() ? m_cells[index] : QRect();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().base());
        for (const auto& [area, label] : std::as_const(m_headings))
        {
            painter.fillRect(area, palette().alternateBase());
            painter.setPen(palette().color(QPalette::Text));
            QFont bold = font();
            bold.setBold(true);
            painter.setFont(bold);
            painter.drawText(area.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, label);
        }
        const int iconSize = CellSize() - 2 * CellPadding;
        int index = 0;
        for (const RibbonGallery::Group& group : std::as_const(m_gallery->m_groups))
            for (const QIcon& icon : group.Icons)
            {
                // Counts through the groups in the same order as Relayout, which keeps each icon
                // matched to its cell.
                const QRect cell = m_cells.value(index);
                if (index == m_gallery->m_selected || index == HoverIndex())
                {
                    // The selected item gets a filled frame, a merely hovered one just the
                    // outline.
                    painter.setPen(palette().color(QPalette::Highlight));
                    painter.setBrush(index == m_gallery->m_selected
                                         ? palette().color(QPalette::Highlight).lighter(170)
                                         : Qt::NoBrush);
                    // A one-pixel outline is drawn one pixel beyond the rectangle's right and
                    // bottom, hence the smaller rectangle.
                    painter.drawRect(cell.adjusted(0, 0, -1, -1));
                }
                icon.paint(&painter,
                           QRect(cell.left() + CellPadding, cell.top() + CellPadding, iconSize, iconSize));
                ++index;
            }
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        const int index = HitTest(event->position().toPoint());
        // A release on a heading, the margin or the blank end of a row hits no cell and leaves the
        // menu open.
        if (index >= 0)
            m_gallery->Pick(index);
    }

private:
    int CellSize() const
    {
        // All cells share the widest icon's size, at least 16 pixels; a 32-pixel icon gives cells
        // of 32 + 2 * 3 = 38. Icons that report no sizes don't count.
        int size = 16;
        for (const RibbonGallery::Group& group : std::as_const(m_gallery->m_groups))
            for (const QIcon& icon : group.Icons)
            {
                const QList<QSize> sizes = icon.availableSizes();
                if (!sizes.isEmpty())
                    size = std::max(size, sizes.first().width());
            }
        return size + 2 * CellPadding;
    }
    int HitTest(QPoint point) const override
    {
        for (int i = 0; i < m_cells.size(); ++i)
            if (m_cells[i].contains(point))
                return i;
        return -1;
    }

    RibbonGallery* m_gallery;
    QList<QRect> m_cells;
    QList<std::pair<QRect, QString>> m_headings;
    QSize m_size;
};

RibbonGallery::RibbonGallery(const RibbonElementDef& definition, const RibbonBuildContext& context,
                             QWidget* parent)
    : RibbonElement(definition, context, parent)
{
    if (definition.Columns > 0)
        m_columns = definition.Columns;
    m_button = MakeToolButton(parent, u"RibbonGallery"_s);
    m_button->setPopupMode(QToolButton::MenuButtonPopup);

    // setMenu takes no ownership, so the button is made the menu's parent and deletes it.
    m_menu = new QMenu(m_button);
    m_menu->setToolTipsVisible(true);
    m_paletteAction = new QWidgetAction(m_menu);
    // The action owns the palette. It must exist before the first AddGroup, whose Relayout reaches
    // the palette through it.
    m_paletteAction->setDefaultWidget(new RibbonGalleryPalette(this));
    m_menu->addAction(m_paletteAction);
    BuildMenu(m_menu);
    m_button->setMenu(m_menu);
    connect(m_button, &QToolButton::clicked, this,
            [this]
            {
                // Reset before the command goes out, so that its handler reads -1 and can tell the
                // button from an item; the selection stays as it was.
                m_lastPicked = -1;
                Emit();
            });
    for (const RibbonIconGroupDef& group : definition.IconGroups)
        AddGroup(group.Label, group.Image, group.Size, group.Count);
    SetWidget(m_button);
    Relayout();
}

QWidget* RibbonGallery::Palette() const
{
    return m_paletteAction->defaultWidget();
}

void RibbonGallery::Relayout()
{
    static_cast<RibbonGalleryPalette*>(Palette())->Relayout();
}

void RibbonGallery::AddGroup(const QString& label, const QList<QIcon>& icons)
{
    m_groups.append({label, icons});
    Relayout();
}

void RibbonGallery::AddGroup(const QString& label, const QString& stripPath, int size, int count)
{
    QList<QIcon> icons;
    for (int i = 0; i < count; ++i)
        icons.append(RibbonLayout::StripIcon(stripPath, size, i));
    AddGroup(label, icons);
}

void RibbonGallery::Clear()
{
    m_groups.clear();
    // The old item number would otherwise highlight an unrelated icon once new groups are added.
    m_selected = -1;
    Relayout();
}

void RibbonGallery::AddSubItem(const RibbonElementDef& definition)
{
    m_definition.Items.append(definition);
    // Qualified because this class's own AddSubItem hides the base's. The definition and the
    // element are both stored, and RemoveAllSubItems clears both.
    RibbonElement::AddSubItem(CreateMenuItem(definition, m_context, m_menu, this));
}

void RibbonGallery::RemoveAllSubItems()
{
    m_definition.Items.clear();
    RemoveSubItems();
}

void RibbonGallery::SetIconsInRow(int count)
{
    m_columns = std::max(1, count);
    Relayout();
}

int RibbonGallery::GetCount() const
{
    int count = 0;
    for (const Group& group : m_groups)
        count += static_cast<int>(group.Icons.size());
    return count;
}

void RibbonGallery::SelectItem(int index)
{
    // An index outside 0 to GetCount() - 1 clears the selection; no command is emitted.
    m_selected = index >= 0 && index < GetCount() ? index : -1;
    Palette()->update();
}

QRect RibbonGallery::ItemRect(int index) const
{
    return static_cast<RibbonGalleryPalette*>(Palette())->CellRect(index);
}

void RibbonGallery::Pick(int index)
{
    m_selected = index;
    m_lastPicked = index;
    // The picked item is recorded and the menu closed before the command is emitted, so a handler
    // sees the new selection and runs without the popup in its way.
    m_menu->close();
    Emit();
}

void RibbonGallery::RunKeyTip()
{
    // Opens the palette instead of running the command, since an item is still to be chosen;
    // showMenu returns only when the menu has closed.
    if (m_enabled)
        m_button->showMenu();
}

void RibbonGallery::StateChanged()
{
    RibbonElement::StateChanged();
    if (m_button == nullptr)
        return;
    ShowOnToolButton(m_button);
}
