// The stand-in host's progress display. On a terminal: one line per running operation, updated
// in place (caption, a bar, the percentage and the operation's text), ended when it closes.
// Elsewhere (a log, a pipe): whole lines only, the caption when the operation opens, a line at
// each further tenth or after a few quiet seconds, and one when it closes.
#pragma once

#include "platform/host/ui/ProgressMonitor.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace host {

class ProgressLine : public IProgressDisplay {
public:
    enum class Mode { Auto, Terminal, Lines };
    explicit ProgressLine(std::FILE* out = stderr, Mode mode = Mode::Auto);
    void Open(const AString& caption) override;
    void Update(const AString& caption, double fraction, const AString& text) override;
    void Close(const AString& caption) override;

    // The line for an update (without the carriage return).
    static std::string Format(const AString& caption, double fraction, const AString& text);

private:
    void WriteLine(const std::string& line);

    std::FILE* m_out;
    bool m_terminal;
    size_t m_lastWidth = 0;
    // Lines mode: the tenth last written, what is not written yet, and when the last line went out.
    int m_lastTenth = -1;
    std::string m_pending;
    std::chrono::steady_clock::time_point m_lastWrite{};
};

}  // namespace host
