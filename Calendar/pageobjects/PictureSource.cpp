/*
 * Checks the pictures of loaded objects and lists the referenced pictures a render will need.
 */
#include "Calendar/pageobjects/PictureSource.h"

#include "Calendar/pageobjects/CRendImage.h"
#include "Calendar/settings/CEnvParam.h"
#include "Calendar/settings/CResImage.h"
#include "platform/system/MessageBox.h"

int ReportUnreadablePictures(CRendImage* const* objects, int count)
{
    int unreadable = 0;
    // Null entries are skipped and do not count as unreadable. Counting first and reporting after
    // the loop keeps it to one message, however many pictures fail.
    for (int i = 0; i < count; ++i)
        if (objects[i] && !objects[i]->CheckPictureSource())
            ++unreadable;
    if (unreadable > 0)
        ShowMessageBox("照片文件出现异常，本画册将有部分照片未载入", MB_OK);
    return unreadable;
}

void CollectReferencePicture(const CResImage& reference, std::function<QSize(QSize fullSize)> neededFor,
                             std::vector<PictureNeed>& needs)
{
    if (reference.StoreKind != STORE_FILE && reference.StoreKind != STORE_STREAM)
        return;
    // Locating may rewrite the reference (a texture takes its stream name); the object keeps its own.
    CResImage located = reference;
    CString name;
    int store = 0;
    // A picture that cannot be located adds no entry. neededFor is moved, so it is spent once the
    // entry is made.
    if (located.LocatePicture(DocumentStorage(), theEnvParam.ProgramFolder, name, store))
        needs.push_back({name, store, std::move(neededFor)});
}
