// The name record of one row and column of a network solution's matrices: the port (and
// mode or terminal) the row stands for and its index.
#pragma once

#include "platform/host/core/AString.h"

namespace io {
class CBlock_func;
}

struct NetworkMatrixEntry {
    AString ModalEntryName;
    AString TerminalEntryName;
    AString PortName;
    int Mode = 0;  // 1-based mode number, 0 when the entry names no mode
    AString ModeName;
    AString TerminalName;
    AString ParameterName;
    unsigned int MatrixIndex = 0;

    NetworkMatrixEntry() = default;
    // The three entry names set to name.
    NetworkMatrixEntry(const AString& name, unsigned int index);
    NetworkMatrixEntry(const AString& name, int mode, unsigned int index);

    // Whether this entry answers the query (by entry names, else by port and mode, mode
    // name or terminal name; letter case ignored).
    bool Matches(const NetworkMatrixEntry& query) const;

    // The entry's named values inside a function item "Port".
    bool Write(io::CBlock_func& item) const;
    // Reads the named values present in the item; always 0.
    int Read(const io::CBlock_func& item);
};
