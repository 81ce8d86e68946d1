#include "Calendar/shell/dialogs/FillEffectsPage.h"

#include "Calendar/settings/CEnvParam.h"
#include "Calendar/shell/dialogs/DialogLayout.h"
#include "Calendar/shell/dialogs/DialogMessages.h"

#include <QMouseEvent>

FillEffectsPage::FillEffectsPage(QWidget* dialog) : QWidget(dialog)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);
    setMouseTracking(true);
}

QRect FillEffectsPage::DialogRect(int x, int y, int width, int height) const
{
    return DialogUnitsToPixels(font(), x, y, width, height);
}

void FillEffectsPage::OpenPalette(QPointer<CColorMenu>& menu, const QPoint& clientPoint, int target)
{
    if (!menu)
    {
        menu = new CColorMenu;
        const int showFlags[5] = {0, 0, 0, 1, 0};
        const CString captions[3] = {CString("无填充颜色"), CString("其它颜色..."), CString("填充效果...")};
        menu->SetOptions(showFlags, captions, theEnvParam.StandardColors[4], target);
        menu->Create(this);
    }
    const int height = 56 + (theEnvParam.RecentColorCount > 0 ? 28 : 0);
    menu->ShowAt(mapToGlobal(clientPoint), CColorMenu::Width, height);
}

void FillEffectsPage::NotifySampleChanged()
{
    PostWindowMessage(parentWidget(), WM_SAMPLECHANGED);
}

void FillEffectsPage::mouseMoveEvent(QMouseEvent* event)
{
    HidePalettes();
    QWidget::mouseMoveEvent(event);
}

bool FillEffectsPage::event(QEvent* event)
{
    if (WindowMessageEvent::MessageOf(event) == WM_COLORMENUCLOSED)
    {
        OnColorMenuClosed();
        return true;
    }
    return QWidget::event(event);
}
