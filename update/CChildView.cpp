/*
 * Lays out the download list as positioned texts and paints them, rebuilding the list from the
 * shared environment on every paint, so a change shows at the next repaint.
 */
#include "CChildView.h"

#include <QPainter>

CChildView::CChildView(CEnvParam& env, QWidget* parent) : QWidget(parent), m_env(env)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::StrongFocus);
}

std::vector<CChildView::PaintedText> CChildView::Texts() const
{
    std::vector<PaintedText> texts;
    texts.push_back({10, 10, m_env.MainPackWanted ? "主程序下载： 下载重要更新" : "主程序下载： 无更新"});
    texts.push_back({10, 50, "资源下载清单"});
    texts.push_back({10, 70, "资源名称           资源类别       "});
    // Rows start below the headings and are 20 pixels apart, the third at 130; with nothing
    // pending only the three fixed texts remain.
    int y = 90;
    for (int i = 0; i < m_env.PendingResources.GetSize(); ++i, y += 20)
    {
        const tagRESPARAM& resource = m_env.PendingResources[i];
        texts.push_back({10, y, resource.ResName});
        texts.push_back({120, y, resource.Category});
        texts.push_back({220, y, resource.UpdateDate});
        texts.push_back({340, y, resource.DirAttribute});
    }
    return texts;
}

void CChildView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    // drawText takes the baseline, hence the ascent added to each top position.
    const QFontMetrics metrics(font());
    // Positions are the top left of each text, as a window's text output places it.
    for (const PaintedText& text : Texts())
        painter.drawText(QPoint(text.X, text.Y + metrics.ascent()), ToQString(text.Text));
}
