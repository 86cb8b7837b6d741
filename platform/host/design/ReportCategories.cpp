#include "platform/host/design/ReportCategories.h"

#include "platform/host/design/UIResStrings.h"

namespace rep {

int GetCategoryID(const AString& name)
{
    static const struct {
        int id;
        unsigned text;
    } kCategories[] = {
        {3, kUIStrSCategory},        {4, kUIStrYCategory},          {5, kUIStrZCategory},
        {14, kUIStrPMatrixCategory}, {26, kUIStrGammaCategory},     {27, kUIStrZoCategory},
        {33, kUIStrTMatrixCategory}, {34, kUIStrTermSCategory},     {35, kUIStrTermYCategory},
        {36, kUIStrTermZCategory},   {37, kUIStrTermGammaCategory}, {38, kUIStrTermZoCategory},
        {75, kUIStrPortReal2Category}, {76, kUIStrPortReal1Category},
    };
    if (name.IsEmpty())
        return 0;
    for (const auto& c : kCategories)
        if (GetUIResString(c.text).EqualsNoCase(name))
            return c.id;
    // The VSWR listing category has no name resource of its own.
    if (name.EqualsNoCase(AString(L"VSWR")))
        return 44;
    return 0;
}

} // namespace rep
