#pragma once
// The updater application: reads the command line (a product code, optionally "," and a flag, 0 = no
// main update pack), refuses unknown products and a second instance silently and a refused private
// temporary folder with a message naming it, reads the product's folder
// and update row, and creates the hidden main window, which does the rest. The application ends when
// the main window has closed after the hand-off.

#include "CEnvParam.h"

#include "platform/system/SingleInstanceLock.h"

#include <QStringList>

#include <memory>

class CMainFrame;
class QtMessageBoxHandler;

// The command line's product code and main-pack flag.
struct UpdateCommandLine
{
    LONG ProductCode = 1;
    LONG MainPackWanted = 1;
    // The only argument when there was exactly one, else empty.
    CString TrayArgument;
};

// The command line as one text: the code is the digits before the first "," (0, which serves no product,
// when that text is not plain digits or does not fit); the flag is the number after the first "," (0 when
// it has no digits). An empty line keeps code 1 and flag 1.
UpdateCommandLine ParseUpdateCommandLine(const QStringList& arguments);

class CupdateApp
{
public:
    static constexpr char AppUserModelId[] = "update.VelmoTessaro.Version1.0";
    static constexpr char RegistryKeyName[] = "VelmoTessaro升级应用程序";

    explicit CupdateApp(CEnvParam& env = theEnvParam);
    ~CupdateApp();
    CupdateApp(const CupdateApp&) = delete;
    CupdateApp& operator=(const CupdateApp&) = delete;

    // arguments: the command line without the program name. FALSE: the program ends at once.
    BOOL InitInstance(const QStringList& arguments);
    int ExitInstance();

    CMainFrame* MainFrame() const { return m_frame.get(); }

private:
    CEnvParam& m_env;
    std::unique_ptr<SingleInstanceLock> m_instanceLock;
    std::unique_ptr<QtMessageBoxHandler> m_messageBoxes;
    std::unique_ptr<CMainFrame> m_frame;
};

// The program: a QApplication must exist. Returns the exit code.
int RunUpdater(const QStringList& arguments);
