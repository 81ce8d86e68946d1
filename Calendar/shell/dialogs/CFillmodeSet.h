#pragma once
// The fill-effects dialog: a gradient, a texture or a pattern for the fill of the current style, on
// three tab pages that edit one working copy, with a sample of the result. OK writes the working copy
// into the current style; Cancel puts the style back as it was at opening.

#include "Calendar/settings/CFontstyle.h"
#include "Calendar/shell/dialogs/CDlgButton.h"
#include "Calendar/shell/dialogs/CGradientSet.h"
#include "Calendar/shell/dialogs/CHatchDlg.h"
#include "Calendar/shell/dialogs/CTextureDlg.h"

#include <QDialog>
#include <QTabBar>

#include <memory>

class CFillmodeSet : public QDialog
{
    Q_OBJECT
public:
    explicit CFillmodeSet(QWidget* parent = nullptr);
    ~CFillmodeSet() override;

    // Runs the dialog modally on the current style; QDialog::Accepted after OK.
    int DoModal();
    // Builds the run's pages from the current style (done by DoModal; tests show the dialog after it).
    void OnInitDialog();
    // Shows the page of a tab (0 gradient, 1 texture, 2 pattern) and sets the working fill type.
    void OnTabChanged(int tab);

    // The sample's rectangle in the dialog, and the rectangle of its caption "示例" above it.
    QRect SampleRect() const;
    QRect SampleCaptionRect() const;

    // Each run makes its pages anew.
    std::unique_ptr<CGradientSet> GradientPage;
    std::unique_ptr<CHatchDlg> PatternPage;
    std::unique_ptr<CTextureDlg> TexturePage;
    CFontstyle WorkStyle;
    CFontstyle SavedStyle;
    QTabBar Tabs{this};
    CDlgButton OkButton{this};
    CDlgButton CancelButton{this};

protected:
    void accept() override;
    void reject() override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRect m_tabFrame;
};
