#pragma once
// The one rule every level of a picture is made by: a 2 x 2 box average with colours weighted by alpha
// and rounded to nearest, applied a pair of rows at a time, so that a decoder giving rows one after
// another and a whole picture in memory reach the same pixels.

#include <QImage>
#include <QSize>
#include <vector>

namespace Gdiplus
{

// Halves one pair of rows of width pixels into PictureLevelSize(width, 2) pixels of out: each the average
// of the 2 x 2 pixels it covers; a last odd column is dropped, and a one-pixel row is not averaged along
// its length. bottom may be top itself, for a picture one row high. Colours are weighted by alpha unless
// the pixels are all opaque (RGB32). Pixels are non-premultiplied ARGB.
void HalveRowPair(const QRgb* top, const QRgb* bottom, int width, bool opaque, QRgb* out);

// The picture halved `halvings` times by HalvingChain: the same pixels as a decoder streaming its rows
// through the chain gives. The picture itself when there is nothing to halve.
QImage HalvePictureTimes(QImage picture, int halvings);

// Halvings applied to rows as they come: one stage a halving, each holding the row that waits for its
// pair. Rows of the full size go in from the top, the level comes out, made as HalvePicture made
// `halvings` times would make it, holding only the level and a row a stage.
class HalvingChain
{
public:
    // An empty level (null) when its pixels cannot be had.
    HalvingChain(QSize fullSize, int halvings, QImage::Format format);

    bool IsNull() const { return m_level.isNull(); }
    // The next row of the full size, width pixels.
    void AddRow(const QRgb* row);
    // The level once every row went in.
    QImage TakeLevel() { return std::move(m_level); }
    // The bytes the chain holds beside the level: a waiting row and a halved row a stage.
    static size_t RowBytes(QSize fullSize, int halvings);

private:
    struct Stage
    {
        QSize InputSize;
        int RowsIn = 0;
        std::vector<QRgb> Waiting;
        std::vector<QRgb> Halved;
    };
    void Feed(size_t stage, const QRgb* row);
    void Emit(const QRgb* row);

    std::vector<Stage> m_stages;
    QImage m_level;
    int m_levelRows = 0;
    bool m_opaque;
};

} // namespace Gdiplus
