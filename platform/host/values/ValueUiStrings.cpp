/*
 * Adds the two texts of the box for an invalid value to the string tables under "HostValueUi", the
 * first time it is called.
 */
#include "platform/host/values/ValueUiStrings.h"

#include <iterator>

#include "platform/host/core/StringTable.h"

namespace {

const StringTableEntry kValueUiStrings[] = {
    {1148, L"'%s' is not a valid value for this field."},
    {1149, L"Invalid Value"},
};

}  // namespace

void RegisterValueUiStrings()
{
    // The initialiser of a local static runs once, even with several threads calling.
    static const bool registered = [] {
        RegisterStringTable("HostValueUi", kValueUiStrings, std::size(kValueUiStrings));
        return true;
    }();
    (void)registered;
}
