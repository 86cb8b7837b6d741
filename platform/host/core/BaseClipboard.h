// Stands for the host's clipboard of a circuit manager (BaseClipboard): what a paste of
// schematic elements is named after. Reading a design in full makes the design's name the
// paste name again.
#pragma once

#include "platform/host/core/AString.h"

class BaseClipboard {
public:
    void ResetPasteName(const AString& name)
    {
        m_pasteName = name;
        ++m_resets;
    }
    const AString& GetPasteName() const { return m_pasteName; }
    int GetResetCount() const { return m_resets; }

private:
    AString m_pasteName;
    int m_resets = 0;
};
