/*
 * Keeps the registered file types in one process-wide list, in the order their ids were first
 * added.
 */
#include "platform/host/design/FileTypes.h"

namespace {

std::vector<CFileType>& Types()
{
    static std::vector<CFileType> types;
    return types;
}

} // namespace

AString GetProductEditionName() { return L"Brevix Design Suite"; }

bool AddCustomFileExtension(const CFileType& type)
{
    if (type.pattern.empty()) return false;
    for (auto& t : Types())
        if (t.id == type.id) {
            // Replacing in place keeps the type's position and leaves one entry per id.
            t = type;
            return true;
        }
    Types().push_back(type);
    return true;
}

const std::vector<CFileType>& GetCustomFileTypes() { return Types(); }
