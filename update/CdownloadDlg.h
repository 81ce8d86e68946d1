#pragma once
// The progress popup: a small always-on-top window without caption holding "正在下载升级软件......" and a
// progress bar (0 to 200) that follows CEnvParam::Progress every 100 ms. Once placed at PinnedRect it
// stays there: a resize or move puts it back, so it cannot be resized.

#include "CEnvParam.h"

#include <QDialog>
#include <QRect>

class QProgressBar;
class QTimer;

class CdownloadDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int IDD = 311;
    static constexpr int IDC_PROGRESS = 1001;
    static constexpr int IDT_PROGRESS = 1;
    static constexpr int ProgressTimerMs = 100;

    CdownloadDlg(CEnvParam& env, QWidget* owner);

    // Holds the popup to rect (screen coordinates), moves it there and shows it.
    void PlaceAt(const QRect& rect);
    void SetProgress(int position);
    int ProgressPosition() const;

    QProgressBar* ProgressBar = nullptr;
    QRect PinnedRect;

protected:
    void OnTimer(int timerId);
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void KeepPinned();
    void ApplyBorder();

    CEnvParam& m_env;
    QTimer* m_timer = nullptr;
};
