/*
 * Replaces real dialogs with recorded requests and scripted replies. A request is recorded first,
 * then the open callback runs, then one reply is taken. Nested instances must be destroyed in
 * reverse order of creation, because each puts back the handler it found.
 */
#include "platform/ui/RecordingDialogs.h"

RecordingDialogs::RecordingDialogs() : m_previous(SetDialogHandler(this)) {}

RecordingDialogs::~RecordingDialogs()
{
    SetDialogHandler(m_previous);
}

void RecordingDialogs::Answer(std::initializer_list<Reply> answers)
{
    m_script.insert(m_script.end(), answers.begin(), answers.end());
}

RecordingDialogs::Reply RecordingDialogs::Next()
{
    // The callback runs before the script is checked, so it may still add the reply that this
    // dialog takes.
    if (m_onOpen)
        m_onOpen();
    if (m_script.empty())
        return {};
    RecordingDialogs::Reply answer = m_script.front();
    m_script.pop_front();
    return answer;
}

bool RecordingDialogs::ChooseColor(COLORREF initial, COLORREF& chosen)
{
    Record record;
    record.ColorDialog = true;
    record.InitialColor = initial;
    m_records.push_back(record);
    const RecordingDialogs::Reply answer = Next();
    // A cancelled dialog leaves the caller's value untouched.
    if (answer.Ok)
        chosen = answer.Color;
    return answer.Ok;
}

bool RecordingDialogs::ChooseFile(FileDialogKind kind, const QString& title, const QString& filter,
                                  const QString& initialPath, QString& chosen)
{
    m_records.push_back({false, 0, kind, title, filter, initialPath});
    const RecordingDialogs::Reply answer = Next();
    if (answer.Ok)
        chosen = answer.Path;
    return answer.Ok;
}
