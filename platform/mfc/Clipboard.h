// Stands for the Windows clipboard (OpenClipboard, EmptyClipboard, SetClipboardData,
// CloseClipboard) as modules put plain text on it: one process-wide clipboard in memory.
#pragma once

#include "platform/win/WinTypes.h"

#include <string>

class CWnd;

constexpr UINT CF_TEXT = 1;

// Opens the clipboard for the window; FALSE while it is open or made unavailable.
BOOL OpenClipboard(CWnd* owner);
// Empties the open clipboard; FALSE when it is not open.
BOOL EmptyClipboard();
// Puts the bytes (a narrow text with its terminating zero for CF_TEXT) on the open
// clipboard under the format; FALSE when it is not open.
BOOL SetClipboardData(UINT format, const std::string& bytes);
BOOL CloseClipboard();

// What the clipboard holds under a format (empty when nothing), and whether it can be
// opened at all (another program holding it).
std::string GetClipboardBytes(UINT format);
void SetClipboardAvailable(bool available);
