/*
 * Builds the popup's widgets once from the definition; afterwards only the recent-file buttons are
 * rebuilt, each time the popup opens. Commands from items and recent entries both pass through
 * Choose, which hides the popup and then emits Invoked. UpdateRequested goes out before the popup
 * is shown and when an element announces its own popup, so that the receiver can refresh the
 * element states.
 */
#include "platform/ui/RibbonApplicationMenu.h"

#include "platform/ui/RecentFileList.h"
#include "platform/ui/RibbonElement.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{

// The letter after "&" in a label, upper case, or an empty string.
QString Mnemonic(const QString& label)
{
    // The loop ends one short so that a character always follows the ampersand. A doubled
    // ampersand is literal text and is skipped as a pair: "Save && E&xit" gives "X".
    for (qsizetype i = 0; i + 1 < label.size(); ++i)
        if (label[i] == u'&')
        {
            if (label[i + 1] != u'&')
                return QString(label[i + 1]).toUpper();
            ++i;
        }
    return QString();
}

} // namespace

RibbonApplicationMenu::RibbonApplicationMenu(const RibbonApplicationDef& definition,
                                             const RibbonBuildContext& context, QWidget* parent)
    : QFrame(parent, Qt::Popup)
{
    setObjectName(u"RibbonApplicationMenu"_s);
    setFrameShape(QFrame::StyledPanel);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    auto* columns = new QHBoxLayout;
    outer->addLayout(columns);

    auto* items = new QVBoxLayout;
    items->setSpacing(0);
    for (const RibbonElementDef& itemDefinition : definition.Items)
    {
        RibbonElement* element = RibbonElement::Create(itemDefinition, context, this);
        if (element == nullptr)
            continue;
        if (auto* button = qobject_cast<QToolButton*>(element->Widget()))
        {
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            button->setMinimumWidth(160);
        }
        items->addWidget(element->Widget());
        AddElement(element);
    }
    items->addStretch();
    columns->addLayout(items);

    // Without a recent list m_recentLayout stays null, and RefreshRecentList then does nothing.
    if (definition.HasRecentList)
    {
        auto* recent = new QWidget(this);
        recent->setObjectName(u"RibbonRecentList"_s);
        recent->setFixedWidth(definition.RecentWidth);
        m_recentLayout = new QVBoxLayout(recent);
        m_recentLayout->setContentsMargins(6, 0, 0, 0);
        m_recentLayout->setSpacing(0);
        auto* heading = new QLabel(definition.RecentLabel, recent);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        m_recentLayout->addWidget(heading);
        m_recentLayout->addStretch();
        columns->addWidget(recent);
    }

    if (!definition.BottomItems.isEmpty())
    {
        auto* bottom = new QHBoxLayout;
        bottom->addStretch();
        for (const RibbonElementDef& itemDefinition : definition.BottomItems)
        {
            RibbonElement* element = RibbonElement::Create(itemDefinition, context, this);
            if (element == nullptr)
                continue;
            bottom->addWidget(element->Widget());
            AddElement(element);
        }
        outer->addLayout(bottom);
    }
}

// Only top-level elements are stored; sub-items are reached through their parent's AllElements.
void RibbonApplicationMenu::AddElement(RibbonElement* element)
{
    m_elements.append(element);
    connect(element, &RibbonElement::Invoked, this, &RibbonApplicationMenu::Choose);
    connect(element, &RibbonElement::PopupOpening, this,
            [this](RibbonElement* opening) { emit UpdateRequested(opening->AllElements()); });
}

QList<RibbonElement*> RibbonApplicationMenu::AllElements() const
{
    QList<RibbonElement*> all;
    for (RibbonElement* element : m_elements)
        all += element->AllElements();
    return all;
}

void RibbonApplicationMenu::Choose(const CommandEvent& event)
{
    // A command may open a dialog or quit: the popup goes first.
    hide();
    emit Invoked(event);
}

void RibbonApplicationMenu::RefreshRecentList()
{
    if (m_recentLayout == nullptr)
        return;
    // Deleting the buttons also takes them out of the layout, so the insert positions below start
    // again from heading and stretch. This must not run inside the click of a recent button, which
    // would be deleted while still handling it.
    qDeleteAll(m_recentButtons);
    m_recentButtons.clear();
    const int count = m_recentFiles != nullptr ? m_recentFiles->GetSize() : 0;
    for (int i = 0; i < count; ++i)
    {
        auto* button = new QToolButton(m_recentLayout->parentWidget());
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setText(m_recentFiles->GetDisplayName(i));
        button->setToolTip(ToQString(m_recentFiles->GetAt(i)));
        // Entry 0 sends 57616 and entry 2 sends 57618. The list holds at most 16 entries, so the
        // last possible ID is ID_FILE_MRU_FILE16.
        const UINT id = ID_FILE_MRU_FILE1 + static_cast<UINT>(i);
        connect(button, &QToolButton::clicked, this,
                [this, id] {
                    Choose(CommandEvent{id, CommandCode::Command, CommandSource::Click});
                });
        // Below the heading, above the stretch.
        m_recentLayout->insertWidget(1 + i, button);
        m_recentButtons.append(button);
    }
}

void RibbonApplicationMenu::Popup(const QPoint& globalPosition)
{
    // The recent buttons and the element states are brought up to date before adjustSize, because
    // both can change the size needed.
    RefreshRecentList();
    emit UpdateRequested(AllElements());
    adjustSize();
    move(globalPosition);
    show();
    // The popup itself takes the focus so that typed letters and digits reach keyPressEvent.
    setFocus(Qt::PopupFocusReason);
}

void RibbonApplicationMenu::keyPressEvent(QKeyEvent* event)
{
    const QString key = event->text().toUpper();
    if (event->key() == Qt::Key_Escape)
    {
        hide();
        return;
    }
    // Digits try the recent list first: 3 clicks the button at index 2. When there is no such
    // entry, the digit goes on to the key tips below.
    if (key.size() == 1 && key[0].isDigit() && key[0] != u'0')
    {
        const int index = key[0].digitValue() - 1;
        if (index < m_recentButtons.size())
        {
            m_recentButtons[index]->click();
            return;
        }
    }
    // Only the typed key is converted to upper case, so a key tip has to be upper case to match.
    // Disabled elements are passed over, and the first enabled match in order runs.
    if (key.size() == 1 && key[0].isLetterOrNumber())
        for (RibbonElement* element : std::as_const(m_elements))
            if (element->IsEnabled() && (element->GetKeys() == key || Mnemonic(element->GetText()) == key))
            {
                element->RunKeyTip();
                return;
            }
    QFrame::keyPressEvent(event);
}
