#pragma once
// A message-box handler for tests: it records every box and answers from a script. While it exists it is
// the installed handler; its destructor puts the previous handler back.

#include "MessageBox.h"

#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class RecordingMessageBox : public MessageBoxHandler
{
public:
    struct Record
    {
        CString Text;
        CString Caption;
        UINT Type = 0;
        std::thread::id Thread;
    };

    RecordingMessageBox();
    ~RecordingMessageBox() override;
    RecordingMessageBox(const RecordingMessageBox&) = delete;
    RecordingMessageBox& operator=(const RecordingMessageBox&) = delete;

    // Appends answers to the script; boxes take them in order. A box beyond the script gets
    // DefaultAnswer of its type.
    void Answer(std::initializer_list<int> answers);

    int Show(const CString& text, const CString& caption, UINT type) override;

    std::vector<Record> Records() const;
    // The texts of the boxes shown so far, in order.
    std::vector<CString> Texts() const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::deque<int> m_script;
    std::vector<Record> m_records;
    MessageBoxHandler* m_previous = nullptr;
};
