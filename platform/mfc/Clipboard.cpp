/*
 * Keeps a clipboard in memory for the process, as bytes stored by format. Emptying, setting and
 * closing work only between a successful open and its close, and return FALSE otherwise.
 */
#include "platform/mfc/Clipboard.h"

#include <map>

namespace {

struct Clipboard {
    bool open = false;
    bool available = true;
    std::map<UINT, std::string> data;
};

Clipboard& TheClipboard()
{
    static Clipboard clipboard;
    return clipboard;
}

}  // namespace

BOOL OpenClipboard(CWnd*)
{
    Clipboard& c = TheClipboard();
    // Availability is checked only here, so a clipboard already open stays usable.
    if (c.open || !c.available) return FALSE;
    c.open = true;
    return TRUE;
}

BOOL EmptyClipboard()
{
    Clipboard& c = TheClipboard();
    if (!c.open) return FALSE;
    c.data.clear();
    return TRUE;
}

BOOL SetClipboardData(UINT format, const std::string& bytes)
{
    Clipboard& c = TheClipboard();
    if (!c.open) return FALSE;
    c.data[format] = bytes;
    return TRUE;
}

BOOL CloseClipboard()
{
    Clipboard& c = TheClipboard();
    if (!c.open) return FALSE;
    c.open = false;
    return TRUE;
}

std::string GetClipboardBytes(UINT format)
{
    const Clipboard& c = TheClipboard();
    // Reading needs no open clipboard; a format that is absent gives an empty string, just like
    // one stored without bytes.
    auto it = c.data.find(format);
    return it == c.data.end() ? std::string() : it->second;
}

void SetClipboardAvailable(bool available) { TheClipboard().available = available; }
