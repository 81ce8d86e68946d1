#include "Calendar/pageobjects/PictureSource.h"

#include "Calendar/pageobjects/CRendImage.h"
#include "platform/system/MessageBox.h"

int ReportUnreadablePictures(CRendImage* const* objects, int count)
{
    int unreadable = 0;
    for (int i = 0; i < count; ++i)
        if (objects[i] && !objects[i]->CheckPictureSource())
            ++unreadable;
    if (unreadable > 0)
        ShowMessageBox("照片文件出现异常，本画册将有部分照片未载入", MB_OK);
    return unreadable;
}
