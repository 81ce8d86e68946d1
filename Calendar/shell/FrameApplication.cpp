/*
 * Creates the application's QPrinter at the first request and hands the same one to later callers.
 */
#include "Calendar/shell/FrameApplication.h"

#include <QPrinter>

FrameApplication::FrameApplication() = default;

FrameApplication::~FrameApplication() = default;

QPrinter& FrameApplication::Printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}
