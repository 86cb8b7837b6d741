// Stands for the host report system's registry of custom report categories and domains
// that modules add when they are loaded.
#pragma once

#include "platform/host/core/AString.h"

#include <utility>
#include <vector>

namespace rep {

using Registration = std::pair<int, AString>;

// Adds a category (or domain) in registration order; an id added again keeps its place
// and takes the new name. False for an empty name.
bool AddCustomCategory(int id, const AString& name);
bool AddCustomDomain(int id, const AString& name);
const std::vector<Registration>& GetCustomCategories();
const std::vector<Registration>& GetCustomDomains();
// The name of a category or domain id, empty when unknown.
AString GetCustomCategoryName(int id);
AString GetCustomDomainName(int id);

} // namespace rep
