#pragma once
// A dialog handler for tests: it records every dialog asked for and answers from a script. While it
// exists it is the installed handler; its destructor puts the previous handler back.

#include "platform/ui/DialogService.h"

#include <deque>
#include <functional>
#include <vector>

class RecordingDialogs : public DialogHandler
{
public:
    struct Reply
    {
        bool Ok = false;
        COLORREF Color = 0;
        QString Path;
    };
    struct Record
    {
        bool ColorDialog = false;
        COLORREF InitialColor = 0;
        FileDialogKind Kind = FileDialogKind::Open;
        QString Title;
        QString Filter;
        QString InitialPath;
    };

    RecordingDialogs();
    ~RecordingDialogs() override;
    RecordingDialogs(const RecordingDialogs&) = delete;
    RecordingDialogs& operator=(const RecordingDialogs&) = delete;

    // Appends answers; dialogs take them in order. A dialog beyond the script is cancelled.
    void Answer(std::initializer_list<Reply> answers);
    // Runs while a dialog is open, before it answers (a test can inspect the windows then).
    void OnOpen(std::function<void()> callback) { m_onOpen = std::move(callback); }

    bool ChooseColor(COLORREF initial, COLORREF& chosen) override;
    bool ChooseFile(FileDialogKind kind, const QString& title, const QString& filter,
                    const QString& initialPath, QString& chosen) override;

    const std::vector<Record>& Records() const { return m_records; }

private:
    RecordingDialogs::Reply Next();

    std::deque<Reply> m_script;
    std::vector<Record> m_records;
    std::function<void()> m_onOpen;
    DialogHandler* m_previous = nullptr;
};
