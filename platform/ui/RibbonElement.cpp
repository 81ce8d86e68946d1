/*
 * Holds the state shared by the ribbon's elements and shows it on either a widget, made through
 * Create, or a menu action, made through CreateMenuItem. An update pass enters through
 * ApplyUpdate, whose setters store a value and call the virtual StateChanged to redraw. User input
 * takes the opposite path: Emit or EmitFrom raises Invoked, and each parent passes on the signals
 * of its sub-items, so a listener on the top element hears the whole tree.
 */
#include "platform/ui/RibbonElement.h"

#include "platform/ui/CCmdUI.h"
#include "platform/ui/RibbonButton.h"
#include "platform/ui/RibbonCheckBox.h"
#include "platform/ui/RibbonComboBox.h"
#include "platform/ui/RibbonGallery.h"
#include "platform/ui/RibbonToolButton.h"

#include <QAction>
#include <QActionGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QToolButton>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace
{

// The label as shown in a tooltip: without the mnemonic marker and a trailing "(&X)".
QString PlainLabel(QString label)
{
    // The suffix has to go before the single markers: "Save(&S)" becomes "Save", while dropping
    // the ampersand first would leave "Save(S)". "&Save" also gives "Save".
    static const QRegularExpression mnemonicSuffix(u"\\(&.\\)"_s);
    label.remove(mnemonicSuffix);
    label.remove(u'&');
    return label;
}

} // namespace

// Callers must expect null for the status-bar kinds. The items of a group are used without such a
// test, so they must be of kinds built here.
RibbonElement* RibbonElement::Create(const RibbonElementDef& definition, const RibbonBuildContext& context,
                                     QWidget* parent)
{
    RibbonElement* element = nullptr;
    switch (definition.Kind)
    {
    case RibbonKind::Button:
        element = new RibbonButton(definition, context, parent);
        break;
    case RibbonKind::Gallery:
        element = new RibbonGallery(definition, context, parent);
        break;
    case RibbonKind::ComboBox:
    case RibbonKind::FontComboBox:
        element = new RibbonComboBox(definition, context, parent);
        break;
    case RibbonKind::CheckBox:
        element = new RibbonCheckBox(definition, context, parent);
        break;
    case RibbonKind::Label:
    {
        element = new RibbonElement(definition, context, parent);
        auto* label = new QLabel(definition.Label, parent);
        label->setObjectName(u"RibbonLabel"_s);
        element->SetWidget(label);
        break;
    }
    case RibbonKind::Separator:
    {
        element = new RibbonElement(definition, context, parent);
        auto* line = new QFrame(parent);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        element->SetWidget(line);
        break;
    }
    case RibbonKind::Group:
    {
        // A row of small image buttons without labels.
        element = new RibbonElement(definition, context, parent);
        auto* row = new QWidget(parent);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (const RibbonElementDef& itemDefinition : definition.Items)
        {
            // The definition is const, so a copy is changed; clearing Large makes the item take
            // its icon and size from the small image strip.
            RibbonElementDef small = itemDefinition;
            small.Large = false;
            RibbonElement* item = Create(small, context, row);
            if (auto* button = qobject_cast<RibbonButton*>(item))
                button->SetShowLabel(false);
            // Create parented the item to the row widget; this hands ownership to the group
            // element, as AddSubItem only records and connects it. The item's widget stays in the
            // row.
            item->setParent(element);
            element->AddSubItem(item);
            layout->addWidget(item->Widget());
        }
        element->SetWidget(row);
        break;
    }
    case RibbonKind::StatusPane:
    case RibbonKind::Slider:
        // Status-bar elements are built by the status bar.
        return nullptr;
    }
    // The first drawing waits until here because a virtual call in the base constructor would not
    // reach the derived class, and the widget is not set by then.
    if (element != nullptr)
        element->StateChanged();
    return element;
}

// The resulting element has an action and no widget. Separators and headings return early, so they
// are neither connected nor able to send a command.
RibbonElement* RibbonElement::CreateMenuItem(const RibbonElementDef& definition,
                                             const RibbonBuildContext& context, QMenu* menu, QObject* owner)
{
    auto* element = new RibbonElement(definition, context, owner);
    if (definition.Kind == RibbonKind::Separator)
    {
        element->m_action = menu->addSeparator();
        return element;
    }
    element->m_action = menu->addAction(element->Icon(), definition.Label);
    if (definition.Kind == RibbonKind::Label)
    {
        // A heading inside a menu: bold and not clickable.
        QFont font = element->m_action->font();
        font.setBold(true);
        element->m_action->setFont(font);
        // This lasts, because StateChanged skips the actions of headings and a later SetEnabled
        // does not reach them.
        element->m_action->setEnabled(false);
        return element;
    }
    if (!definition.Items.isEmpty())
    {
        auto* subMenu = new QMenu(menu);
        subMenu->setToolTipsVisible(true);
        element->m_menu = subMenu;
        // BuildMenu calls CreateMenuItem for each item, so menus nest to the depth of the
        // definition. An entry with a submenu is not connected to Emit and just opens it.
        element->BuildMenu(subMenu);
        element->m_action->setMenu(subMenu);
    }
    else
        connect(element->m_action, &QAction::triggered, element, [element] { element->Emit(); });
    element->StateChanged();
    return element;
}

// Text, description and image start from the definition and are then changed in their own members;
// m_definition keeps the values the element was built with.
RibbonElement::RibbonElement(const RibbonElementDef& definition, const RibbonBuildContext& context,
                             QObject* parent)
    : QObject(parent), m_definition(definition), m_context(context), m_text(definition.Label),
      m_description(definition.Description), m_imageIndex(definition.Image)
{
}

RibbonElement::~RibbonElement() = default;

void RibbonElement::SetWidget(QWidget* widget)
{
    m_widget = widget;
}

void RibbonElement::AddSubItem(RibbonElement* item)
{
    m_subItems.append(item);
    connect(item, &RibbonElement::Invoked, this, &RibbonElement::Invoked);
    connect(item, &RibbonElement::PopupOpening, this, &RibbonElement::PopupOpening);
}

void RibbonElement::RemoveSubItems()
{
    for (RibbonElement* item : std::as_const(m_subItems))
    {
        // The action belongs to the menu, so deleting the item alone would leave its entry there.
        // Deletion is deferred, which lets an item that is still delivering a signal finish first.
        if (item->m_action != nullptr)
            item->m_action->deleteLater();
        item->deleteLater();
    }
    m_subItems.clear();
}

void RibbonElement::BuildMenu(QMenu* menu)
{
    for (const RibbonElementDef& itemDefinition : m_definition.Items)
        AddSubItem(CreateMenuItem(itemDefinition, m_context, menu, this));
    // Sent before the menu appears, so a listener can still bring the items up to date.
    connect(menu, &QMenu::aboutToShow, this, [this] { emit PopupOpening(this); });
}

QList<RibbonElement*> RibbonElement::AllElements()
{
    // The element comes first, then each sub-item followed by its own: a button with items A and
    // B, where A holds A1, gives button, A, A1, B.
    QList<RibbonElement*> all{this};
    for (RibbonElement* item : std::as_const(m_subItems))
        all += item->AllElements();
    return all;
}

bool RibbonElement::IsVisibleOnScreen() const
{
    return m_widget != nullptr && m_widget->isVisible();
}

QIcon RibbonElement::Icon() const
{
    if (m_definition.Large)
        return RibbonLayout::StripIcon(m_context.LargeImages, m_context.LargeImageSize, m_imageIndex);
    return RibbonLayout::StripIcon(m_context.SmallImages, m_context.SmallImageSize, m_imageIndex);
}

QToolButton* RibbonElement::MakeToolButton(QWidget* parent, const QString& objectName) const
{
    auto* button = new RibbonToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    const int size = m_definition.Large ? m_context.LargeImageSize : m_context.SmallImageSize;
    button->setIconSize(QSize(size, size));
    if (m_definition.Large)
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    return button;
}

void RibbonElement::ShowOnToolButton(QToolButton* button, bool showLabel) const
{
    const QIcon icon = Icon();
    button->setIcon(icon);
    button->setText(m_text);
    // An element without an image shows its text even when labels are off, since it would
    // otherwise be blank.
    if (icon.isNull())
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    else if (!showLabel)
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    else
        button->setToolButtonStyle(m_definition.Large ? Qt::ToolButtonTextUnderIcon
                                                      : Qt::ToolButtonTextBesideIcon);
}

QString RibbonElement::ToolTipHtml() const
{
    const QString title = m_definition.ToolTip.isEmpty() ? PlainLabel(m_text) : m_definition.ToolTip;
    if (title.isEmpty() && m_description.isEmpty())
        return QString();
    // Both texts are escaped, so a label such as "a < b" appears as written instead of being read
    // as markup.
    QString html = u"<table width=\"200\"><tr><td><b>"_s + title.toHtmlEscaped() + u"</b></td></tr>"_s;
    if (!m_description.isEmpty())
        html += u"<tr><td>"_s + m_description.toHtmlEscaped() + u"</td></tr>"_s;
    return html + u"</table>"_s;
}

// Like the setters below, returns early on an unchanged value, so repeated update passes cost no
// redraw.
void RibbonElement::SetText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    StateChanged();
}

void RibbonElement::SetDescription(const QString& description)
{
    if (description == m_description)
        return;
    m_description = description;
    StateChanged();
}

void RibbonElement::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    StateChanged();
}

void RibbonElement::SetCheck(int check)
{
    if (check == m_check)
        return;
    m_check = check;
    StateChanged();
}

void RibbonElement::SetRadio(bool radio)
{
    if (radio == m_radio)
        return;
    m_radio = radio;
    StateChanged();
}

void RibbonElement::SetImageIndex(int index)
{
    if (index == m_imageIndex)
        return;
    m_imageIndex = index;
    StateChanged();
}

// Values the update rule did not set keep their previous state. Radio comes after check and
// overrides it: check 0 with radio true ends with m_check at 1.
void RibbonElement::ApplyUpdate(const CCmdUI& cmdUI)
{
    if (cmdUI.EnabledSet())
        SetEnabled(*cmdUI.EnabledSet());
    if (cmdUI.CheckSet())
        SetCheck(*cmdUI.CheckSet());
    if (cmdUI.RadioSet())
    {
        SetRadio(*cmdUI.RadioSet());
        SetCheck(*cmdUI.RadioSet() ? 1 : 0);
    }
    if (cmdUI.TextSet())
        SetText(*cmdUI.TextSet());
    if (cmdUI.DescriptionSet())
        SetDescription(*cmdUI.DescriptionSet());
}

void RibbonElement::Redraw()
{
    if (m_widget != nullptr)
        m_widget->update();
}

void RibbonElement::StateChanged()
{
    if (m_action != nullptr && !m_action->isSeparator() && m_definition.Kind != RibbonKind::Label)
    {
        m_action->setText(m_text);
        m_action->setIcon(Icon());
        m_action->setEnabled(m_enabled);
        m_action->setToolTip(ToolTipHtml());
        // An action has no partial mark, so m_check 2 shows as checked. Radio with m_check 0 is
        // checkable but unchecked.
        const bool marked = m_check != 0 || m_radio;
        m_action->setCheckable(marked);
        // The test for an existing group keeps repeated calls from creating a new one each time.
        if (m_radio && m_action->actionGroup() == nullptr)
        {
            // A group of one draws the radio mark; exclusivity is the update rule's business.
            auto* group = new QActionGroup(m_action);
            group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
            group->addAction(m_action);
        }
        else if (!m_radio && m_action->actionGroup() != nullptr)
            m_action->actionGroup()->removeAction(m_action);
        m_action->setChecked(marked && m_check != 0);
    }
    if (m_widget != nullptr)
    {
        m_widget->setEnabled(m_enabled);
        m_widget->setToolTip(ToolTipHtml());
        if (auto* label = qobject_cast<QLabel*>(m_widget.data()))
            label->setText(m_text);
    }
}

void RibbonElement::Emit(CommandCode code)
{
    EmitFrom(m_context.Source, code);
}

void RibbonElement::EmitFrom(CommandSource source, CommandCode code)
{
    // Id 0 means no command, so such elements stay silent.
    if (m_definition.Id != 0)
        emit Invoked(CommandEvent{m_definition.Id, code, source});
}

void RibbonElement::RunKeyTip()
{
    if (m_action != nullptr)
    {
        // Triggering runs the same path as a click, so a menu item reports the source of its build
        // context, not KeyTip.
        if (m_enabled)
            m_action->trigger();
        return;
    }
    EmitFrom(CommandSource::KeyTip);
}
