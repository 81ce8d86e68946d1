#pragma once
// A document with its temporary storage set as the settings object's current document for one test,
// and an empty stream-rename map and load-error flag; and the same with the calendar settings of a
// February 2027 block.

#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/DesignerDocument.h"
#include "platform/storage/CompoundStorage.h"
#include "platform/storage/StorageStream.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

class DocumentFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = theEnvParam.CurrentDocument;
        m_document = std::make_unique<DesignerDocument>();
        ASSERT_TRUE(m_document->TempStorage);
        theEnvParam.CurrentDocument = m_document.get();
        theEnvParam.ClearStreamRenames();
        theEnvParam.LoadError = 0;
    }
    void TearDown() override
    {
        theEnvParam.CurrentDocument = m_previous;
        theEnvParam.ClearStreamRenames();
        theEnvParam.LoadError = 0;
    }
    CompoundStorage* Storage() { return m_document->TempStorage.get(); }

    std::vector<std::uint8_t> StreamBytes(const CString& name)
    {
        std::unique_ptr<StorageStream> stream = Storage()->OpenStream(name);
        if (!stream)
            return {};
        const QByteArray data = stream->ReadAll();
        return {data.begin(), data.end()};
    }
    void PutStream(const CString& name, const std::vector<std::uint8_t>& bytes)
    {
        std::unique_ptr<StorageStream> stream = Storage()->CreateStream(name);
        ASSERT_TRUE(stream);
        stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()));
    }

    // A small picture file's bytes: w x h filled with one colour.
    static std::vector<std::uint8_t> PictureBytes(int w, int h, QRgb colour, const char* format = "PNG")
    {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return {bytes.begin(), bytes.end()};
    }

    std::unique_ptr<DesignerDocument> m_document;
    DesignerDocument* m_previous = nullptr;
};

// The document fixture with the default calendar settings for February 2027 with lunar texts, and no
// current view: the calendar blocks a test builds show that month.
class CalendarDocumentFixture : public DocumentFixture
{
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        theEnvParam.SetCalendarDefaults();
        theEnvParam.CalendarParams.Year = 2027;
        theEnvParam.CalendarParams.Month = 2;
        theEnvParam.CalendarParams.ShowLunar = 1;
        theEnvParam.CurrentView = nullptr;
    }
};
