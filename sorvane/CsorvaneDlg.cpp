#include "CsorvaneDlg.h"

#include "TempCompoundFiles.h"
#include "WriteRegString.h"
#include "platform/core/CFile.h"
#include "platform/system/Folders.h"
#include "platform/system/MessageBox.h"
#include "platform/system/RegistryKey.h"
#include "platform/system/SingleInstanceLock.h"
#include "shared/CommandLineCode.h"
#include "shared/ProductLocks.h"
#include "shared/UpdatePack.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The installer's products. Product 7's pack has the name the updater downloads it under
// ("OVupdatepack.pak"), so that the installer finds it.
const CsorvaneDlg::Product Products[] = {
    {1, "Harvelo\\path", "VelmoSoftware\\HarveloRecord", "updatepack.pak", nullptr},
    {2, "VelmoGlimmark\\path", "VelmoSoftware\\GlimmarkRecord", "GKupdatepack.pak", nullptr},
    {3, "Quennel\\path", "VelmoSoftware\\QuennelRecord", "QLupdatepack.pak", nullptr},
    {7, "Ostriva\\path", "VelmoSoftware\\OstrivaRecord", "OVupdatepack.pak", nullptr},
    {10, "VelmoCalendar\\path", "VelmoSoftware\\CalendarRecord", "CAupdatepack.pak", CalendarDesignerLock},
};

// The program's icon: a box with an arrow into it.
QIcon MakeIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48})
    {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal unit = size / 16.0;
        painter.scale(unit, unit);
        painter.setBrush(QColor(43, 106, 190));
        painter.drawRoundedRect(QRectF(1, 8, 14, 7), 1.5, 1.5);
        QPainterPath arrow;
        arrow.moveTo(6, 1);
        arrow.lineTo(10, 1);
        arrow.lineTo(10, 6);
        arrow.lineTo(13, 6);
        arrow.lineTo(8, 12);
        arrow.lineTo(3, 6);
        arrow.lineTo(6, 6);
        arrow.closeSubpath();
        painter.setBrush(QColor(255, 255, 255));
        painter.setPen(QPen(QColor(43, 106, 190), 0.8));
        painter.drawPath(arrow);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// True when the pack can be opened for reading as a regular file.
bool IsPackReadable(const CString& packPath)
{
    const std::string local = CFile::LocalPath(packPath);
    const int fd = ::open(local.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st
    {
    };
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}

CString PackPath(const CsorvaneDlg::Product& product)
{
    const CString folder = GetTempFolder();
    return folder.IsEmpty() ? CString() : folder + product.PackName;
}
} // namespace

const CsorvaneDlg::Product* CsorvaneDlg::FindProduct(int code)
{
    for (const Product& product : Products)
    {
        if (product.Code == code)
            return &product;
    }
    return nullptr;
}

CsorvaneDlg::CsorvaneDlg(const CString& commandLine, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), CommandLine(commandLine)
{
    setWindowTitle(QStringLiteral(u"sorvane"));
    auto* text = new QLabel(ToQString("正在安装系统升级文件......"), this);
    text->setAlignment(Qt::AlignCenter);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->addWidget(text);
    setFixedSize(320, 72);
}

CsorvaneDlg::~CsorvaneDlg()
{
    if (InstallThread.joinable())
        InstallThread.join();
}

int CsorvaneDlg::DoModal()
{
    OnInitDialog();
    if (m_ended)
        return m_result;
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

BOOL CsorvaneDlg::OnInitDialog()
{
    Icon = MakeIcon();
    setWindowIcon(Icon);

    // A code that is not plain digits, or does not fit, installs nothing.
    ProductCode = CommandLine.IsEmpty() ? 1 : ReadCommandLineCode(CommandLine).value_or(0);
    m_product = FindProduct(ProductCode);
    if (!m_product)
    {
        EndDialog(IDOK);
        return TRUE;
    }
    const int comma = CommandLine.Find(',');
    UpdateDate = comma < 0 ? CString() : CommandLine.Mid(comma + 1);

    // Without its private temporary folder the installer has neither its lock nor the pack: it says why.
    if (const CString refusal = TempFolderRefusal(); !refusal.IsEmpty())
    {
        ShowMessageBox(refusal, MB_ICONERROR);
        EndDialog(IDOK);
        return TRUE;
    }

    // One installer per product at a time: a second one started meanwhile (by the designer and the
    // updater both) ends at once and leaves the work to the first.
    m_installerLock = std::make_unique<SingleInstanceLock>(InstallerLockName(ProductCode));
    if (!m_installerLock->TryLock())
    {
        EndDialog(IDOK);
        return TRUE;
    }

    CleanTempCompoundFiles(GetTempFolder());

    RegistryKey record;
    CString updated;
    if (record.Open(m_product->RecordKey) != ERROR_SUCCESS ||
        record.QueryStringValue("UPDATED", updated, 260) != ERROR_SUCCESS)
    {
        EndDialog(IDOK);
        return TRUE;
    }
    record.Close();

    if (std::atoi(updated.GetString()) == 0)
        EndDialog(IDOK);
    else if (!IsPackReadable(PackPath(*m_product)))
    {
        // Without its pack the update cannot be installed: clear the mark, so that the designer starts
        // the updater again instead of asking here at every exit.
        WriteRegString("0", m_product->RecordKey, "UPDATED");
        EndDialog(IDOK);
    }
    else if (!TakeDesignersLocks())
    {
        // A designer runs: its program is not replaced under it. The update stays waiting, and the
        // designer's exit starts the installer again.
        EndDialog(IDOK);
    }
    else if (ShowMessageBox("系统已经为您准备了升级文件，是否安装?", "系统升级提示", MB_YESNO) == IDYES)
    {
        m_installing = true;
        InstallThread = std::thread(&CsorvaneDlg::InstallThreadProc, this);
    }
    else
        EndDialog(IDOK);
    return TRUE;
}

bool CsorvaneDlg::TakeDesignersLocks()
{
    if (m_product->DesignerLock == nullptr)
        return true;
    // The designer that takes handed paths, and every designer started beside it.
    m_designerLock = std::make_unique<SingleInstanceLock>(CString(m_product->DesignerLock));
    m_besideLock = std::make_unique<SingleInstanceLock>(DesignersBesideLockName(m_product->DesignerLock));
    return m_designerLock->TryLock() && m_besideLock->TryLock();
}

void CsorvaneDlg::InstallThreadProc()
{
    const CString packPath = PackPath(*m_product);
    CString productFolder;
    RegistryKey pathKey;
    if (pathKey.Open(m_product->PathKey) == ERROR_SUCCESS &&
        pathKey.QueryStringValue("PATH", productFolder, 260) == ERROR_SUCCESS && !productFolder.IsEmpty())
        productFolder = AppendSeparator(productFolder);
    else
        productFolder.Empty();
    pathKey.Close();

    m_installWait();
    if (!productFolder.IsEmpty() && !UpdateDate.IsEmpty() && !packPath.IsEmpty())
    {
        const BOOL installed = ExtractPack(packPath, productFolder, PackBuild::Installer);
        WriteRegString(installed ? "0" : "1", m_product->RecordKey, "UPDATED");
        if (installed)
            WriteRegString(UpdateDate, m_product->RecordKey, "UPDATEDATE");
    }
    m_installWait();

    // The window belongs to the user-interface thread: it is ended there.
    QMetaObject::invokeMethod(
        this, [this] { OnInstallFinished(); }, Qt::QueuedConnection);
}

void CsorvaneDlg::OnInstallFinished()
{
    if (InstallThread.joinable())
        InstallThread.join();
    m_installing = false;
    EndDialog(IDOK);
}

void CsorvaneDlg::EndDialog(int result)
{
    // No install thread runs any more: a designer may start.
    m_designerLock.reset();
    m_besideLock.reset();
    m_ended = true;
    m_result = result;
    if (isVisible())
        done(result == IDOK ? QDialog::Accepted : QDialog::Rejected);
}

void CsorvaneDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape would end the dialog while the pack is being unpacked.
    if (m_installing &&
        (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter))
    {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CsorvaneDlg::closeEvent(QCloseEvent* event)
{
    if (m_installing)
    {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CsorvaneDlg::reject()
{
    if (!m_installing)
        QDialog::reject();
}

void CsorvaneDlg::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // The window has no frame of the window manager: it draws its own border.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
