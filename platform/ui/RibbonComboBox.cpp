/*
 * Puts a label and a combo box in one row and turns user picks and confirmed text into commands.
 * m_curSel records the selection apart from the combo box's own index: picks, Enter and SelectItem
 * write it, and AddItem uses it to put the combo box back. A handler should read GetCurSel first
 * and, when it is -1, GetEditText.
 */
#include "platform/ui/RibbonComboBox.h"

#include "platform/core/CString.h"
#include "platform/fonts/FontDatabase.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace
{

// The drop-down arrow beside the edit part.
constexpr int ArrowWidth = 20;

} // namespace

RibbonComboBox::RibbonComboBox(const RibbonElementDef& definition, const RibbonBuildContext& context,
                               QWidget* parent)
    : RibbonElement(definition, context, parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_label = new QLabel(box);
    layout->addWidget(m_label);
    m_combo = new QComboBox(box);
    m_combo->setEditable(definition.Editable);
    // Without this Qt would add typed text to the list when Enter is pressed.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setMaxVisibleItems(20);
    if (m_combo->lineEdit() != nullptr)
        m_combo->setCompleter(nullptr); // typed text stays as typed; no completion to an item
    if (definition.Width > 0)
        m_combo->setFixedWidth(definition.Width + ArrowWidth);
    layout->addWidget(m_combo);

    if (definition.Kind == RibbonKind::FontComboBox)
    {
        const CStringArray families = FontDatabase::Instance().GetScalableFamilies();
        for (int i = 0; i < families.GetSize(); ++i)
            m_combo->addItem(ToQString(families[i]));
    }
    for (const RibbonElementDef& item : definition.Items)
        m_combo->addItem(item.Label);
    // Qt selects the first item added to an empty combo box, so the selection is cleared again to
    // agree with m_curSel, which starts at -1.
    m_combo->setCurrentIndex(-1);

    // activated fires for user picks only, not for setCurrentIndex, which is what keeps SelectItem
    // and AddItem silent.
    connect(m_combo, &QComboBox::activated, this,
            [this](int index)
            {
                m_curSel = index;
                Emit(CommandCode::SelectionChanged);
            });
    if (QLineEdit* edit = m_combo->lineEdit())
        connect(edit, &QLineEdit::returnPressed, this,
                [this]
                {
                    // Text equal to an item has just been reported as that item's pick.
                    if (FindItem(m_combo->currentText()) >= 0)
                        return;
                    // Cleared before Emit so that a handler already sees no selection.
                    m_curSel = -1;
                    Emit(CommandCode::TextEntered);
                });
    SetWidget(box);
}

int RibbonComboBox::AddItem(const QString& text)
{
    const QString edit = m_combo->currentText();
    m_combo->addItem(text);
    // Adding must not select: the selection is the code's or the user's.
    m_combo->setCurrentIndex(m_curSel);
    // Setting index -1 empties the edit part, so half-typed text is saved above and put back here.
    if (m_curSel < 0 && m_combo->isEditable())
        m_combo->setEditText(edit);
    return m_combo->count() - 1;
}

void RibbonComboBox::RemoveAllItems()
{
    m_combo->clear();
    m_curSel = -1;
}

int RibbonComboBox::GetCount() const
{
    return m_combo->count();
}

QString RibbonComboBox::GetItem(int index) const
{
    return index >= 0 && index < m_combo->count() ? m_combo->itemText(index) : QString();
}

int RibbonComboBox::FindItem(const QString& text) const
{
    return m_combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

bool RibbonComboBox::SelectItem(int index)
{
    // With 3 items, -1 to 2 are accepted; 3 returns false and leaves the selection as it was.
    if (index < -1 || index >= m_combo->count())
        return false;
    m_curSel = index;
    m_combo->setCurrentIndex(index);
    if (index < 0 && m_combo->isEditable())
        m_combo->setEditText(QString());
    return true;
}

bool RibbonComboBox::SelectItem(const QString& text)
{
    const int index = FindItem(text);
    // Unknown text arrives here as -1, which clears the old selection instead of keeping it.
    SelectItem(index);
    return index >= 0;
}

QString RibbonComboBox::GetEditText() const
{
    return m_combo->currentText();
}

void RibbonComboBox::SetEditText(const QString& text)
{
    if (m_combo->isEditable())
        m_combo->setEditText(text);
}

void RibbonComboBox::RunKeyTip()
{
    if (!m_enabled)
        return;
    m_combo->setFocus(Qt::ShortcutFocusReason);
    // An editable box gets its text selected so that typing replaces it; a fixed list opens
    // instead.
    if (QLineEdit* edit = m_combo->lineEdit())
        edit->selectAll();
    else
        m_combo->showPopup();
}

void RibbonComboBox::StateChanged()
{
    RibbonElement::StateChanged();
    if (m_label == nullptr)
        return;
    m_label->setText(m_text);
    m_label->setVisible(!m_text.isEmpty());
}
