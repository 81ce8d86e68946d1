/*
 * Runs three pages that all edit WorkStyle through a shared pointer, and shows the result in a
 * sample beside them. OnInitDialog copies the current style into WorkStyle and SavedStyle, builds
 * the pages and picks the tab; it has to run before the dialog is shown, which DoModal sees to. A
 * page that changes something sends WM_SAMPLECHANGED, and the dialog repaints the sample from
 * WorkStyle. Only accept and reject write the current style here, from WorkStyle or SavedStyle.
 */
#include "Calendar/shell/dialogs/CFillmodeSet.h"

#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/FillBrush.h"
#include "Calendar/shell/dialogs/DialogLayout.h"
#include "Calendar/shell/dialogs/DialogMessages.h"
#include "Calendar/shell/dialogs/FillEffectsPage.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Pen.h"

#include <QPainter>

CFillmodeSet::CFillmodeSet(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(ToQString(CString("填充效果")));
    setFont(DialogFont(10));
    const QFont dialogFont = font();
    resize(DialogUnitsToPixels(dialogFont, 0, 0, 219, 244).size());
    m_tabFrame = DialogUnitsToPixels(dialogFont, 7, 7, 164, 232);
    Tabs.setGeometry(m_tabFrame.x(), m_tabFrame.y(), m_tabFrame.width(), Tabs.sizeHint().height());
    for (const char* title : {"渐变", "纹理", "图案"})
        Tabs.addTab(ToQString(CString(title)));
    // Set a second time because the height hint depends on the tabs, which are in the bar only
    // now.
    Tabs.setGeometry(m_tabFrame.x(), m_tabFrame.y(), m_tabFrame.width(), Tabs.sizeHint().height());
    OkButton.setText(ToQString(CString("确定")));
    CancelButton.setText(ToQString(CString("取消")));
    OkButton.setDefault(true);
    OkButton.setGeometry(DialogUnitsToPixels(dialogFont, 177, 14, 36, 14));
    CancelButton.setGeometry(DialogUnitsToPixels(dialogFont, 177, 33, 36, 14));
    connect(&OkButton, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(&CancelButton, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(&Tabs, &QTabBar::currentChanged, this, [this](int tab) { OnTabChanged(tab); });
}

CFillmodeSet::~CFillmodeSet() = default;

QRect CFillmodeSet::SampleRect() const
{
    return DialogUnitsToPixels(font(), 175, 171, 40, 40);
}

QRect CFillmodeSet::SampleCaptionRect() const
{
    return DialogUnitsToPixels(font(), 175, 160, 40, 10);
}

int CFillmodeSet::DoModal()
{
    OnInitDialog();
    return exec();
}

void CFillmodeSet::OnInitDialog()
{
    // Both copies are taken before OnTabChanged below overwrites the working fill type, so
    // SavedStyle keeps the type the style came with.
    WorkStyle.Copy(*theEnvParam.CurrentStyle);
    SavedStyle.Copy(WorkStyle);

    // The pages sit inside the tab frame under the tabs, as placed from the first tab's rectangle.
    const QRect item = Tabs.tabRect(0);
    const QRect client(0, 0, m_tabFrame.width(), m_tabFrame.height());
    // For a first tab with left 0 and bottom 20 in a frame 300 by 400, the page starts at (12, 35)
    // and is 294 wide and 363 high. tabRect is relative to the tab bar while the page is placed in
    // the dialog, so 12 and 15 also take in the frame's own offset.
    const QRect pageRect(item.left() + 12, item.bottom() + 15, client.right() - item.left() - 5,
                         client.bottom() - item.bottom() - 16);

    GradientPage = std::make_unique<CGradientSet>(this);
    PatternPage = std::make_unique<CHatchDlg>(this);
    TexturePage = std::make_unique<CTextureDlg>(this);
    // The pages read EditedStyle while they set up their controls, so the pointer must be in place
    // before the OnInitDialog calls below.
    for (FillEffectsPage* page :
         std::initializer_list<FillEffectsPage*>{GradientPage.get(), PatternPage.get(), TexturePage.get()})
    {
        page->EditedStyle = &WorkStyle;
        page->setGeometry(pageRect);
        page->hide();
    }
    GradientPage->OnInitDialog();
    PatternPage->OnInitDialog();
    TexturePage->OnInitDialog();

    // Types other than 3 and 4 open on the gradient tab, and OnTabChanged then sets type 2; a
    // plain fill confirmed with OK is therefore stored as a gradient.
    int tab = 0;
    if (WorkStyle.FillType == 3)
        tab = 1;
    else if (WorkStyle.FillType == 4)
        tab = 2;
    {
        // The signal is blocked and OnTabChanged called by hand so that it runs exactly once, even
        // for tab 0, where the index may not change and no signal would come.
        const QSignalBlocker block(&Tabs);
        Tabs.setCurrentIndex(tab);
    }
    OnTabChanged(tab);
}

void CFillmodeSet::OnTabChanged(int tab)
{
    // The tab bar can report a change before the pages exist.
    if (!GradientPage)
        return;
    static constexpr int FillTypeOfTab[3] = {2, 3, 4};
    if (tab < 0 || tab > 2)
        return;
    WorkStyle.FillType = FillTypeOfTab[tab];
    GradientPage->setVisible(tab == 0);
    TexturePage->setVisible(tab == 1);
    PatternPage->setVisible(tab == 2);
    update(SampleRect());
}

void CFillmodeSet::accept()
{
    theEnvParam.CurrentStyle->Copy(WorkStyle);
    theEnvParam.FillChanged = 1;
    theEnvParam.StyleChanged = 1;
    QDialog::accept();
}

// A palette opened from a page writes its pick straight into the current style, so leaving without
// OK has to copy the saved one back rather than just drop WorkStyle.
void CFillmodeSet::reject()
{
    theEnvParam.CurrentStyle->Copy(SavedStyle);
    theEnvParam.StyleChanged = 0;
    QDialog::reject();
}

bool CFillmodeSet::event(QEvent* event)
{
    switch (WindowMessageEvent::MessageOf(event))
    {
    case WM_SAMPLECHANGED:
    {
        // Only the sample itself: repainting a page under it would make the page notify again.
        QRegion sample(SampleRect());
        for (const QWidget* page :
             {static_cast<QWidget*>(GradientPage.get()), static_cast<QWidget*>(PatternPage.get()),
              static_cast<QWidget*>(TexturePage.get())})
            if (page && page->isVisible())
                sample -= page->geometry();
        if (!sample.isEmpty())
            repaint(sample);
        return true;
    }
    // Both pages are told, and each has to decide whether the palette was its own; the gradient
    // page, for one, ignores the message unless the working fill type is 2.
    case WM_COLORMENUCLOSED:
        if (GradientPage)
            SendWindowMessage(GradientPage.get(), WM_COLORMENUCLOSED);
        if (PatternPage)
            SendWindowMessage(PatternPage.get(), WM_COLORMENUCLOSED);
        return true;
    default:
        return QDialog::event(event);
    }
}

void CFillmodeSet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QColor(137, 140, 149));
    // The frame's top line runs along the bottom of the tabs, not along the top of m_tabFrame.
    const int tabBottom = m_tabFrame.y() + Tabs.tabRect(0).bottom();
    painter.drawRect(
        QRect(m_tabFrame.x(), tabBottom, m_tabFrame.width() - 1, m_tabFrame.bottom() - tabBottom));
    painter.setPen(Qt::black);
    painter.drawText(SampleCaptionRect(), Qt::AlignLeft | Qt::AlignVCenter, ToQString(CString("示例")));

    const QRect sample = SampleRect();
    const QColor fallback(236, 233, 216);
    if (WorkStyle.FillType == 3)
    {
        // Made of the device pixels the sample covers, so that it is sharp on a screen of any pixel ratio.
        const QImage picture = TexturePreview(WorkStyle.Texture, sample.size(), devicePixelRatioF());
        if (!picture.isNull())
            painter.drawImage(sample.topLeft(), picture);
        else
            painter.fillRect(sample, fallback);
    }
    else
    {
        // The brush gets the sample's place in the dialog, not a rectangle at 0,0, so that the
        // gradient starts and ends with the square it fills.
        const auto brush = CreateFillBrush(FALSE, WorkStyle, 1.0f, float(sample.x()), float(sample.y()),
                                           float(sample.width()), float(sample.height()));
        if (brush)
        {
            Gdiplus::Graphics graphics(&painter);
            graphics.FillRectangle(brush.get(), float(sample.x()), float(sample.y()), float(sample.width()),
                                   float(sample.height()));
        }
        else
            painter.fillRect(sample, fallback);
    }
    Gdiplus::Graphics graphics(&painter);
    const Gdiplus::Pen pen(Gdiplus::Color(255, 0, 0, 0), 1.0f);
    graphics.DrawRectangle(&pen, float(sample.x()), float(sample.y()), float(sample.width()),
                           float(sample.height()));
}
