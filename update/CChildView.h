#pragma once
// The main window's client: what this run downloads, the main pack and the list of pending resources.

#include "CEnvParam.h"

#include <QWidget>

class CChildView : public QWidget
{
    Q_OBJECT

public:
    CChildView(CEnvParam& env, QWidget* parent);

    // The texts painted, each with its position, in painting order.
    struct PaintedText
    {
        int X;
        int Y;
        CString Text;
    };
    std::vector<PaintedText> Texts() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CEnvParam& m_env;
};
