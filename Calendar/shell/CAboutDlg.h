#pragma once
// CAboutDlg: the "联系我们" box: the product name with the program version, the maker's contact lines and
// the rights line.

#include <QDialog>

class QLabel;

class CAboutDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    // The line with the product name and version (control 358).
    QLabel* VersionLabel() const { return m_version; }

private:
    void OnInitDialog();

    QLabel* m_version = nullptr;
};
