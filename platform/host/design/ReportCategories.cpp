/*
 * Translates between report category ids and names. Both directions search the resource-named
 * table, then VSWR, then the circuit table, and the first match wins. Only the way from id to name
 * goes on to the custom categories.
 */
#include "platform/host/design/ReportCategories.h"

#include "platform/host/design/Report.h"
#include "platform/host/design/UIResStrings.h"

namespace rep {

namespace {

const struct {
    int id;
    // Holds resource ids instead of texts; the name is fetched at each lookup.
    unsigned text;
} kCategories[] = {
    {3, kUIStrSCategory},        {4, kUIStrYCategory},          {5, kUIStrZCategory},
    {14, kUIStrPMatrixCategory}, {26, kUIStrGammaCategory},     {27, kUIStrZoCategory},
    {33, kUIStrTMatrixCategory}, {34, kUIStrTermSCategory},     {35, kUIStrTermYCategory},
    {36, kUIStrTermZCategory},   {37, kUIStrTermGammaCategory}, {38, kUIStrTermZoCategory},
    {75, kUIStrPortReal2Category}, {76, kUIStrPortReal1Category},
};

// The report system's categories of circuit quantities, named by the report system itself.
const struct {
    int id;
    const wchar_t* name;
} kCircuitCategories[] = {
    {6, L"Group Delay"}, {7, L"ABCD Parameter"}, {8, L"H Parameter"},  {9, L"G Parameter"},
    {11, L"Noise"},      {12, L"Voltage"},       {13, L"Current"},     {17, L"Transducer Gain"},
    {20, L"Reflection"}, {24, L"Matching"},      {25, L"All"},         {28, L"Gain"},
    {66, L"Stability"},  {67, L"Oscillator Design"},
};

// The VSWR listing category has no name resource of its own.
constexpr int kVSWRCategory = 44;
constexpr const wchar_t* kVSWRName = L"VSWR";

}  // namespace

// Ignores case, so "vswr" gives 44. Zero means no match, which includes an empty name and names
// registered as custom categories.
int GetCategoryID(const AString& name)
{
    if (name.IsEmpty())
        return 0;
    for (const auto& c : kCategories)
        if (GetUIResString(c.text).EqualsNoCase(name))
            return c.id;
    if (name.EqualsNoCase(AString(kVSWRName)))
        return kVSWRCategory;
    for (const auto& c : kCircuitCategories)
        if (name.EqualsNoCase(AString(c.name)))
            return c.id;
    return 0;
}

AString GetCategoryName(int id)
{
    for (const auto& c : kCategories)
        if (c.id == id)
            return GetUIResString(c.text);
    if (id == kVSWRCategory)
        return AString(kVSWRName);
    for (const auto& c : kCircuitCategories)
        if (c.id == id)
            return AString(c.name);
    // Asked last, so a custom category registered under an id of the tables above, such as 3, does
    // not rename it. An unknown id gives an empty name.
    return GetCustomCategoryName(id);
}

} // namespace rep
