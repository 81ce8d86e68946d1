#pragma once
// The canvas's context and popup menus shown as Qt menus: each menu model becomes a QMenu (submenus by
// name, greyed and checked items as the model says) run at a screen point until an item is chosen or the
// menu is dismissed. The clipboard questions are answered from the system clipboard.

#include "Calendar/canvas/CanvasHosts.h"

#include <QString>

#include <map>
#include <string>

class QWidget;

class CanvasMenuPopup : public CanvasMenuChooser
{
public:
    // client: the widget whose coordinates are the canvas's client coordinates.
    explicit CanvasMenuPopup(QWidget* client) : m_client(client) {}

    // The id of the chosen item, 0 when the menu was dismissed. A greyed item cannot be chosen.
    UINT TrackPopup(const CanvasMenu& menu, POINT screen) override;
    // "CF_TEXT" is any text; other names are looked up in the formats set below, else taken as the
    // clipboard's own format name.
    BOOL ClipboardOffers(const char* format) const override;
    POINT ClientToScreen(POINT client) const override;

    // The clipboard format (a MIME type) that stands for one of the canvas's format names, such as the
    // application's format for "AlbumImage".
    void SetClipboardFormat(const char* name, const QString& mimeType);

private:
    QWidget* m_client;
    std::map<std::string, QString> m_formats;
};
