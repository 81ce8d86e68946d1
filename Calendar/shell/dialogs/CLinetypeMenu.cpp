/*
 * Builds a column of five dash samples and turns a click on one into a change of
 * theEnvParam.CurrentStyle. A button's command id carries its row, and OnCommand uses that row to
 * look up the dash value.
 */
#include "Calendar/shell/dialogs/CLinetypeMenu.h"

#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/CFontstyle.h"

#include <QPainter>

bool CLinetypeMenu::Create(QWidget* parent)
{
    AttachTo(parent);
    resize(Width, Height);
    OnCreate();
    return true;
}

void CLinetypeMenu::OnCreate()
{
    for (int i = 0; i < 5; ++i)
    {
        CColorButton& button = DashButtons[i];
        button.setParent(this);
        button.setGeometry(ClientRect(3, 5 + 20 * i, 127, 25 + 20 * i));
        // Ids 10 to 14 stand for rows 0 to 4; OnCommand subtracts 10 again, so id 11 gives
        // DashValues[1], which is 2.
        button.CommandId = 10 + i;
        button.LineMode = 1;
        button.DashStyle = DashValues[i];
        button.SwatchMode = button.AutoMode = 0;
        button.setFocusPolicy(Qt::NoFocus);
        connect(&button, &QAbstractButton::clicked, this,
                [this, id = button.CommandId] { OnCommand(id, true); });
        button.show();
    }
}

bool CLinetypeMenu::OnCommand(int id, bool fromControl)
{
    if (!fromControl || id < 10 || id > 14)
        return false;
    // Once its dialog has ended the popup writes nothing into the current style.
    if (!OwnerShowing())
        return true;
    theEnvParam.CurrentStyle->LineStyle = DashValues[id - 10];
    // Both flags are raised before the owner's immediate repaint, so they are already set while it
    // paints.
    theEnvParam.LineStyleChanged = 1;
    theEnvParam.StyleChanged = 1;
    if (QWidget* owner = parentWidget())
        owner->repaint();
    hide();
    return true;
}

void CLinetypeMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintFrameAndFace(painter);
}
