/*
 * Keeps the products in one constant table that is searched by code; results point into that
 * table, so they stay valid for the whole run and must not be freed.
 */
#include "ProductCode.h"

namespace
{

// Product 7's pack is "OVupdatepack.pak" for both the updater and the installer, so that what one
// downloads the other finds.
const ProductCode kProducts[] = {
    {1, "Harvelo.exe", "Harvelo\\path", "VelmoSoftware\\HarveloRecord", "updatepack.pak", "VelmoTessaro",
     "正在进行VelmoTessaro升级......", "正在下载VelmoTessaro升级数据......"},
    {2, "Glimmark.exe", "VelmoGlimmark\\path", "VelmoSoftware\\GlimmarkRecord", "GKupdatepack.pak",
     "Velmo艺术字", "正在进行Velmo艺术字升级数据......", "正在下载Velmo艺术字升级数据......"},
    {3, "Quennel.exe", "Quennel\\path", "VelmoSoftware\\QuennelRecord", "QLupdatepack.pak",
     "VelmoTessaro专业版", "正在进行VelmoTessaro专业版升级数据......",
     "正在下载VelmoTessaro专业版升级数据......"},
    {7, "Ostriva.exe", "Ostriva\\path", "VelmoSoftware\\OstrivaRecord", "OVupdatepack.pak",
     "VelmoTessaro家庭版", "正在进行VelmoTessaro家庭版升级......",
     "正在下载VelmoTessaro家庭版升级数据......"},
    {10, "Calendar.exe", "VelmoCalendar\\path", "VelmoSoftware\\CalendarRecord", "CAupdatepack.pak",
     "Velmo日历制作", "正在进行Velmo日历制作升级数据......", "正在下载Velmo日历制作升级数据......"},
};

} // namespace

// Compares codes row by row because they have gaps and are no index: 7 finds the fourth row, while
// 4 gives null. So does 0, the code ParseUpdateCommandLine stores for unreadable text, which makes
// InitInstance return FALSE.
const ProductCode* ProductCode::Find(LONG code)
{
    for (const ProductCode& product : kProducts)
        if (product.Code == code)
            return &product;
    return nullptr;
}

std::span<const ProductCode> ProductCode::All()
{
    return kProducts;
}
