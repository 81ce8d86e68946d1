#pragma once
// RibbonElement: one element of the ribbon window, found by its command id: a button, gallery, combo
// box, check box, label, separator or button group in a panel, right of the tabs, on the quick-access
// bar or in the application button; an item of an element's menu; a status-bar pane or the slider.
// It keeps what update rules set (enabled, check, radio, text, description) and shows it on its widget
// or menu action. Clicks and key tips come out as Invoked; the frame routes them.

#include "platform/core/WinTypes.h"
#include "platform/ui/CommandTarget.h"
#include "platform/ui/RibbonLayout.h"

#include <QAction>
#include <QIcon>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QToolButton;

class CCmdUI;

class RibbonElement : public QObject
{
    Q_OBJECT

public:
    // Builds the element for a widget place (a panel, right of the tabs, the quick-access bar, the
    // application button) with the widget under parent.
    static RibbonElement* Create(const RibbonElementDef& definition, const RibbonBuildContext& context,
                                 QWidget* parent);
    // Builds the element as an action of a menu (with a sub-menu when it has sub-items).
    static RibbonElement* CreateMenuItem(const RibbonElementDef& definition, const RibbonBuildContext& context,
                                         QMenu* menu, QObject* owner);

    ~RibbonElement() override;

    UINT GetID() const { return m_definition.Id; }
    RibbonKind GetKind() const { return m_definition.Kind; }
    const RibbonElementDef& Definition() const { return m_definition; }
    CommandSource Source() const { return m_context.Source; }

    QString GetText() const { return m_text; }
    void SetText(const QString& text);
    QString GetDescription() const { return m_description; }
    void SetDescription(const QString& description);
    QString GetKeys() const { return m_definition.KeyTip; }
    // The tooltip shown: the title (the layout's tooltip, else the label without its "&") in bold over
    // the description, 200 pixels wide.
    QString ToolTipHtml() const;

    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    int GetCheck() const { return m_check; }
    void SetCheck(int check);
    bool IsRadio() const { return m_radio; }
    void SetRadio(bool radio);

    // Swaps the image for another of the same strip.
    void SetImageIndex(int index);
    int GetImageIndex() const { return m_imageIndex; }

    const QList<RibbonElement*>& GetSubItems() const { return m_subItems; }
    // This element and every sub-item, depth first.
    QList<RibbonElement*> AllElements();
    // The menu of the element's sub-items, or null.
    QMenu* Menu() const { return m_menu; }
    // The element's widget (null for a menu item) and its menu action (null for a widget).
    QWidget* Widget() const { return m_widget; }
    QAction* Action() const { return m_action; }
    bool IsVisibleOnScreen() const;

    // Applies an update rule's answers.
    void ApplyUpdate(const CCmdUI& cmdUI);
    // Repaints the element after a change made by code.
    void Redraw();

    // What a key tip does: runs the command, or opens the menu or palette, or focuses the edit part.
    virtual void RunKeyTip();

signals:
    // The user invoked the element's command (or, with a code, reported a combo box notification).
    void Invoked(const CommandEvent& event);
    // A menu or palette of the element is about to open: its items want an update pass.
    void PopupOpening(RibbonElement* element);

protected:
    RibbonElement(const RibbonElementDef& definition, const RibbonBuildContext& context, QObject* parent);

    // Shows the state on the widget; subclasses refresh their own parts and call the base.
    virtual void StateChanged();
    void SetWidget(QWidget* widget);
    void Emit(CommandCode code = CommandCode::Command);
    void EmitFrom(CommandSource source, CommandCode code = CommandCode::Command);
    QIcon Icon() const;
    // A flat tool button for the element, sized for its image strip (large elements fill their column).
    QToolButton* MakeToolButton(QWidget* parent, const QString& objectName) const;
    // Shows the element's image and text on a tool button; without the label only the image, where
    // there is one.
    void ShowOnToolButton(QToolButton* button, bool showLabel = true) const;
    // Fills a menu with the sub-items, as actions.
    void BuildMenu(QMenu* menu);
    void AddSubItem(RibbonElement* item);
    void RemoveSubItems();

    RibbonElementDef m_definition;
    RibbonBuildContext m_context;
    QString m_text;
    QString m_description;
    bool m_enabled = true;
    int m_check = 0;
    bool m_radio = false;
    int m_imageIndex = -1;
    QList<RibbonElement*> m_subItems;
    QPointer<QWidget> m_widget;
    QPointer<QAction> m_action;
    QPointer<QMenu> m_menu;
};
