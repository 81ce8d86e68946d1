/*
 * Takes over as message-box handler on construction, records each box and answers from a queue.
 * One mutex guards queue and records, because boxes may arrive on any thread. Nested recorders
 * must end in reverse order of creation, since each puts back the handler it displaced.
 */
#include "RecordingMessageBox.h"

RecordingMessageBox::RecordingMessageBox()
{
    m_previous = SetMessageBoxHandler(this);
}

RecordingMessageBox::~RecordingMessageBox()
{
    SetMessageBoxHandler(m_previous);
}

void RecordingMessageBox::Answer(std::initializer_list<int> answers)
{
    std::lock_guard lock(m_mutex);
    m_script.insert(m_script.end(), answers.begin(), answers.end());
}

int RecordingMessageBox::Show(const CString& text, const CString& caption, UINT type)
{
    std::lock_guard lock(m_mutex);
    // Recorded before the script is consulted, so a box answered by default is listed too.
    m_records.push_back({text, caption, type, std::this_thread::get_id()});
    if (m_script.empty())
        return DefaultAnswer(type);
    const int answer = m_script.front();
    m_script.pop_front();
    return answer;
}

std::vector<RecordingMessageBox::Record> RecordingMessageBox::Records() const
{
    std::lock_guard lock(m_mutex);
    return m_records;
}

std::vector<CString> RecordingMessageBox::Texts() const
{
    std::lock_guard lock(m_mutex);
    std::vector<CString> texts;
    for (const Record& record : m_records)
        texts.push_back(record.Text);
    return texts;
}

void RecordingMessageBox::Clear()
{
    std::lock_guard lock(m_mutex);
    m_records.clear();
    m_script.clear();
}
