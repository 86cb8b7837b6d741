/*
 * Keeps one process-wide list of window pointers without owning them, so a window must be removed
 * before it is destroyed.
 */
#include "platform/host/design/ModelessWindows.h"

#include <algorithm>

namespace desktop_windows {

namespace {

std::vector<CDialog*>& Windows()
{
    // Built on first use, whatever the initialization order.
    static std::vector<CDialog*> windows;
    return windows;
}

}  // namespace

void Add(CDialog* window)
{
    if (window && std::find(Windows().begin(), Windows().end(), window) == Windows().end()) Windows().push_back(window);
}

void Remove(CDialog* window) { std::erase(Windows(), window); }

const std::vector<CDialog*>& List() { return Windows(); }

}  // namespace desktop_windows
