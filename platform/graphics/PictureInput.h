#pragma once
// What a row decoder reads and gives: the picture's bytes as the decoder asks for them (the head already
// read to recognise the picture, then the rest of the device), and the level it makes.

#include "platform/graphics/ImageCodec.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <algorithm>
#include <cstring>

namespace Gdiplus
{

class PictureInput
{
public:
    PictureInput(QIODevice& device, const QByteArray& head) : m_device(device), m_head(head) {}

    // Up to size bytes; fewer only at the end of the picture.
    qint64 Read(char* data, qint64 size)
    {
        qint64 done = 0;
        if (m_headUsed < m_head.size())
        {
            done = std::min<qint64>(size, m_head.size() - m_headUsed);
            std::memcpy(data, m_head.constData() + m_headUsed, size_t(done));
            m_headUsed += done;
        }
        while (done < size)
        {
            const qint64 got = m_device.read(data + done, size - done);
            if (got <= 0)
                break;
            done += got;
        }
        return done;
    }

private:
    QIODevice& m_device;
    const QByteArray& m_head;
    qint64 m_headUsed = 0;
};

// A picture that a decoder reads anywhere in, from its start: the device itself, or, for a device that
// cannot go back, the picture's bytes (the head already read and the rest) read whole into a buffer.
class SeekablePicture
{
public:
    SeekablePicture(QIODevice& source, qint64 start, const QByteArray& head)
        : m_device(&source), m_start(start)
    {
        if (!source.isSequential())
            return;
        m_bytes = head + source.readAll();
        m_buffer.setBuffer(&m_bytes);
        m_buffer.open(QIODevice::ReadOnly);
        m_device = &m_buffer;
        m_start = 0;
    }
    SeekablePicture(const SeekablePicture&) = delete;
    SeekablePicture& operator=(const SeekablePicture&) = delete;

    QIODevice& Device() { return *m_device; }
    // Where the picture begins on Device().
    qint64 Start() const { return m_start; }

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    QIODevice* m_device;
    qint64 m_start;
};

// A decode to a level: the level (null when the picture could not be decoded), and what came of it.
struct LevelDecode
{
    QImage Level;
    DecodeResult Result = DecodeResult::Damaged;

    // The level taken as decoded, or, when it is null, as its pixels could not be had.
    static LevelDecode Of(QImage level)
    {
        const DecodeResult result = level.isNull() ? DecodeResult::OutOfMemory : DecodeResult::Decoded;
        return {std::move(level), result};
    }
};

} // namespace Gdiplus
