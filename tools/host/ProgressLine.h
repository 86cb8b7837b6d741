// The stand-in host's progress display: one terminal line per running operation, updated in
// place (caption, a bar, the percentage and the operation's text), ended when it closes.
#pragma once

#include "platform/host/ui/ProgressMonitor.h"

#include <cstdio>

namespace host {

class ProgressLine : public IProgressDisplay {
public:
    explicit ProgressLine(std::FILE* out = stderr) : m_out(out) {}
    void Open(const AString& caption) override;
    void Update(const AString& caption, double fraction, const AString& text) override;
    void Close(const AString& caption) override;

    // The line for an update (without the carriage return).
    static std::string Format(const AString& caption, double fraction, const AString& text);

private:
    std::FILE* m_out;
    size_t m_lastWidth = 0;
};

}  // namespace host
