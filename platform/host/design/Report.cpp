/*
 * Keeps two separate lists of id and name pairs, one for categories and one for domains, served by
 * the same Add and Find helpers. Each registration is also noted as a startup step.
 */
#include "platform/host/design/Report.h"

#include "platform/host/design/HostLibraries.h"

namespace rep {

namespace {

std::vector<Registration>& Categories()
{
    // Created at the first call, so code that registers during static initialisation finds the
    // list ready.
    static std::vector<Registration> v;
    return v;
}

std::vector<Registration>& Domains()
{
    static std::vector<Registration> v;
    return v;
}

bool Add(std::vector<Registration>& list, int id, const AString& name)
{
    if (name.empty()) return false;
    for (auto& r : list)
        if (r.first == id) {
            r.second = name;
            return true;
        }
    list.emplace_back(id, name);
    return true;
}

AString Find(const std::vector<Registration>& list, int id)
{
    for (const auto& r : list)
        if (r.first == id) return r.second;
    return AString();
}

} // namespace

bool AddCustomCategory(int id, const AString& name)
{
    // Noted before Add looks at the name, so a refused empty name leaves a step too.
    host::RecordStartupStep(L"category " + AString(std::to_wstring(id)) + L" " + name);
    return Add(Categories(), id, name);
}

bool AddCustomDomain(int id, const AString& name)
{
    host::RecordStartupStep(L"domain " + AString(std::to_wstring(id)) + L" " + name);
    return Add(Domains(), id, name);
}

const std::vector<Registration>& GetCustomCategories() { return Categories(); }
const std::vector<Registration>& GetCustomDomains() { return Domains(); }
AString GetCustomCategoryName(int id) { return Find(Categories(), id); }
AString GetCustomDomainName(int id) { return Find(Domains(), id); }

} // namespace rep
