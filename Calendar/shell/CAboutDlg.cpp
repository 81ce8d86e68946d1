/*
 * The constructor stacks the labels and an OK button, then has OnInitDialog fill the version label
 * from the global settings.
 */
#include "Calendar/shell/CAboutDlg.h"

#include "Calendar/settings/CEnvParam.h"
#include "platform/core/CString.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(ToQString("联系我们"));
    auto* layout = new QVBoxLayout(this);
    m_version = new QLabel(this);
    m_version->setObjectName(QStringLiteral("358"));
    layout->addWidget(m_version);
    layout->addWidget(new QLabel(ToQString("Velmo 软件工作室"), this));
    layout->addWidget(new QLabel(ToQString("版权所有 (C) Velmo 软件工作室。保留所有权利。"), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // The button box only emits accepted; without this connection OK would not close the dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    // Comes after m_version is created, as OnInitDialog writes through that pointer unchecked.
    OnInitDialog();
}

void CAboutDlg::OnInitDialog()
{
    m_version->setText(ToQString(CString("Velmo日历制作 ") + theEnvParam.ProgramVersion));
}
