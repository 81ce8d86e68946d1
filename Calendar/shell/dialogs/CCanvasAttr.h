#pragma once
// The canvas attribute dialog "画布属性设置": page width, height and resolution of a new album, the size
// shown either in millimetres or in whole pixels at the resolution. The caller sets the three values in
// millimetres and dots per inch, calls OnInitDialog and runs the dialog; after OK it reads them back,
// always in millimetres.

#include "Calendar/shell/dialogs/CDlgButton.h"

#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QString>

class CCanvasAttr : public QDialog
{
    Q_OBJECT
public:
    enum
    {
        UNIT_MILLIMETRES = 0,
        UNIT_PIXELS = 1
    };

    explicit CCanvasAttr(QWidget* parent = nullptr);

    // Shows the caller's values in millimetres with "毫米" checked.
    void OnInitDialog();
    // "毫米" (1145) and "像素" (1146) clicked: the size is converted into the unit clicked when another
    // unit is shown; the three edits must hold numbers and the resolution must lie in its range, otherwise
    // the refusal is shown and the unit stays.
    void OnMillimetres();
    void OnPixels();

    // Page size in the unit shown while the dialog runs; millimetres before it and after OK.
    float Width = 0.0f;
    float Height = 0.0f;
    float Resolution = 0.0f; // dots per inch
    int Unit = UNIT_MILLIMETRES;

    QLineEdit Edits[3]; // 1300 width, 1301 height, 1302 resolution
    QGroupBox UnitBox{this};
    QRadioButton MillimetreButton{&UnitBox}; // 1145
    QRadioButton PixelButton{&UnitBox};      // 1146
    CDlgButton OkButton{this};
    CDlgButton CancelButton{this};

protected:
    // OK: width and height within 10 to 30000 in the unit shown and the resolution within 10 to 3000,
    // else the refusal and the dialog stays open; pixels are handed back as millimetres.
    void accept() override;

private:
    // Reads the three edits into the values; checkSizes also holds width and height to their range.
    bool ReadEdits(bool checkSizes);
    void ShowValue(int edit, double value);
    // The size converted into the unit when another one is shown, then the unit's button checked.
    void SwitchUnit(int unit);
    void CheckUnit(int unit);

    // The values as last shown with the texts showing them: an edit the user has not changed gives its
    // value back unrounded, so switching units back and forth does not wander.
    double m_values[3] = {};
    QString m_shownTexts[3];
};
