// The one rule for a stored text that goes unquoted into a netlist line as a single value
// (an ".OPTIONS" item's value, a field of an analysis statement): it must be one word of
// the line. A text that holds a line break or another control character, a blank or "=",
// or that is empty, could end its line, start a statement of its own or run into the next
// item; it is never written (nor changed into something else), and the caller tells why.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/core/ControlCharacter.h"

enum class NetlistWordFault { kNone, kEmpty, kControlChar, kBlank, kEquals };

// The first fault of the text as a netlist word, or kNone.
NetlistWordFault FindNetlistWordFault(const AString& text);
// Why the text is not written, as a message says it ("its text holds a line break or
// another control character"); empty for kNone.
AString NetlistWordFaultText(NetlistWordFault fault);
// A stored text as a message shows it: ShownText of ControlCharacter.h.
