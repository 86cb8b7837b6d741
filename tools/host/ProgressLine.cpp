#include "tools/host/ProgressLine.h"

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace host {

namespace {

constexpr int kBarWidth = 20;
// A line longer than this is cut, so that it stays one terminal line.
constexpr size_t kMaxLine = 120;
// Lines mode: a changed state is written after this long without a line.
constexpr auto kQuietTime = std::chrono::seconds(5);

// Control characters of an engine's text would break the line.
std::string Printable(const AString& text)
{
    std::string out = text.UTF8();
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    return out;
}

double Clamped(double fraction) { return std::isfinite(fraction) ? std::fmin(1.0, std::fmax(0.0, fraction)) : 0.0; }

}  // namespace

ProgressLine::ProgressLine(std::FILE* out, Mode mode) : m_out(out)
{
    m_terminal = mode == Mode::Terminal || (mode == Mode::Auto && out && isatty(fileno(out)));
}

std::string ProgressLine::Format(const AString& caption, double fraction, const AString& text)
{
    const double f = Clamped(fraction);
    const int filled = static_cast<int>(std::lround(f * kBarWidth));
    std::string line = Printable(caption) + " [" + std::string(filled, '#') + std::string(kBarWidth - filled, ' ') +
                       "] " + std::to_string(static_cast<int>(std::lround(f * 100))) + "%";
    const std::string what = Printable(text);
    if (!what.empty()) line += " " + what;
    if (line.size() > kMaxLine) line.resize(kMaxLine);
    return line;
}

void ProgressLine::WriteLine(const std::string& line)
{
    std::fprintf(m_out, "%s\n", line.c_str());
    std::fflush(m_out);
    m_lastWrite = std::chrono::steady_clock::now();
    m_pending.clear();
}

void ProgressLine::Open(const AString& caption)
{
    if (!m_terminal) {
        m_lastTenth = 0;
        WriteLine(Printable(caption));
        return;
    }
    Update(caption, 0.0, AString());
}

void ProgressLine::Update(const AString& caption, double fraction, const AString& text)
{
    const std::string line = Format(caption, fraction, text);
    if (!m_terminal) {
        const int tenth = static_cast<int>(std::floor(Clamped(fraction) * 10.0 + 1e-9));
        if (tenth > m_lastTenth || std::chrono::steady_clock::now() - m_lastWrite >= kQuietTime) {
            m_lastTenth = std::max(m_lastTenth, tenth);
            WriteLine(line);
        } else {
            m_pending = line;
        }
        return;
    }
    // Blanks wipe what a longer earlier line left behind.
    const size_t pad = m_lastWidth > line.size() ? m_lastWidth - line.size() : 0;
    std::fprintf(m_out, "\r%s%s", line.c_str(), std::string(pad, ' ').c_str());
    std::fflush(m_out);
    m_lastWidth = line.size();
}

void ProgressLine::Close(const AString& caption)
{
    if (!m_terminal) {
        // The last state, if it was held back, then the end.
        if (!m_pending.empty()) WriteLine(m_pending);
        WriteLine(Printable(caption) + ": ended");
        m_lastTenth = -1;
        return;
    }
    if (m_lastWidth) std::fprintf(m_out, "\n");
    std::fflush(m_out);
    m_lastWidth = 0;
}

}  // namespace host
