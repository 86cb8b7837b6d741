// Stands for the host's MultiLine, the builder of netlist statements that run over several
// lines: text added to the current line, and continuation lines that begin with "\n+".
#pragma once

#include "platform/host/core/AString.h"

class MultiLine {
public:
    // Appends the text to the current line.
    void AddString(const AString& text) { m_text += text; }
    // Starts a continuation line ("\n+") holding the text.
    void AddNewLine(const AString& text)
    {
        m_text += L"\n+";
        m_text += text;
    }
    const AString& GetString() const { return m_text; }

private:
    AString m_text;
};
