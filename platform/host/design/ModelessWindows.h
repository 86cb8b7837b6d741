// Stands for the desktop's list of its modeless tool windows: a window that a module opens
// without a parent window is listed from when it opens until it goes, so that the host can
// find it and bring it up (one list for the process, as there is one desktop).
#pragma once

#include <vector>

class CDialog;

namespace desktop_windows {

// Lists the window (once; null is ignored) / takes it off the list.
void Add(CDialog* window);
void Remove(CDialog* window);
// The windows listed, in the order they opened.
const std::vector<CDialog*>& List();

}  // namespace desktop_windows
