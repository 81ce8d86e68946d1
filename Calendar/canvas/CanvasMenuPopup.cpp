/*
 * Builds a short-lived QMenu from the canvas's menu model, blocks until it closes, and returns the
 * command id stored in the chosen action. Clipboard questions consult a name-to-MIME table that
 * SetClipboardFormat fills, so a name must be registered before a question relies on its mapping.
 */
#include "Calendar/canvas/CanvasMenuPopup.h"

#include "platform/core/CString.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QWidget>

#include <cstring>

UINT CanvasMenuPopup::TrackPopup(const CanvasMenu& menu, POINT screen)
{
    // Owned here, not by the canvas window, so that a window closed while the menu runs cannot delete it.
    QMenu popup;
    popup.setTitle(ToQString(CString(menu.Title)));
    std::map<std::string, QMenu*> submenus;
    for (const CanvasMenuItem& item : menu.Items)
    {
        QMenu* target = &popup;
        if (item.Submenu && *item.Submenu)
        {
            // The reference writes the new menu back into the map, so later items with this name
            // join it, even when other items stand between them.
            QMenu*& submenu = submenus[item.Submenu];
            if (!submenu)
                submenu = popup.addMenu(ToQString(CString(item.Submenu)));
            target = submenu;
        }
        QAction* action = target->addAction(ToQString(CString(item.Label ? item.Label : "")));
        action->setData(item.Id);
        action->setEnabled(item.Enabled != FALSE);
        if (item.Checked)
        {
            // Qt ignores setChecked on an action that is not checkable.
            action->setCheckable(true);
            action->setChecked(true);
        }
    }
    QAction* chosen = popup.exec(QPoint(screen.x, screen.y));
    if (!chosen || !chosen->isEnabled())
        return 0;
    // An item with id 0 would be indistinguishable from a dismissed menu.
    return chosen->data().toUInt();
}

BOOL CanvasMenuPopup::ClipboardOffers(const char* format) const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !format)
        return FALSE;
    if (std::strcmp(format, "CF_TEXT") == 0)
        return data->hasText() ? TRUE : FALSE;
    const auto known = m_formats.find(format);
    // A name registered with an empty type answers FALSE instead of falling back to the name
    // itself.
    const QString mimeType = known != m_formats.end() ? known->second : QString::fromLatin1(format);
    return !mimeType.isEmpty() && data->hasFormat(mimeType) ? TRUE : FALSE;
}

POINT CanvasMenuPopup::ClientToScreen(POINT client) const
{
    if (!m_client)
        return client;
    const QPoint screen = m_client->mapToGlobal(QPoint(client.x, client.y));
    return POINT{screen.x(), screen.y()};
}

void CanvasMenuPopup::SetClipboardFormat(const char* name, const QString& mimeType)
{
    // Registering a name again replaces its earlier type.
    m_formats[name ? name : ""] = mimeType;
}
