#pragma once
// The product's row of update information as the designer keeps it: the nine columns of the server's
// SYSTEMINFO row and whether the row was read completely. The settings object holds one; the shell
// fills it at start-up.

#include "platform/core/CString.h"

struct tagSYSTEMINFO
{
    CString VersionID;
    CString PressDate;
    int NeedDownload = 0;
    CString FTPAddress;
    CString FTPUser;
    CString FTPPassword;
    CString FTPAddress2;
    CString FTPUser2;
    CString FTPPassword2;
    // 1 when the row was read completely.
    int Valid = 0;
};
