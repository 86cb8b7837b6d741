#include "tools/host/ProgressLine.h"

#include <cmath>
#include <string>

namespace host {

namespace {

constexpr int kBarWidth = 20;
// A line longer than this is cut, so that it stays one terminal line.
constexpr size_t kMaxLine = 120;

// Control characters of an engine's text would break the line.
std::string Printable(const AString& text)
{
    std::string out = text.UTF8();
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    return out;
}

}  // namespace

std::string ProgressLine::Format(const AString& caption, double fraction, const AString& text)
{
    const double f = std::isfinite(fraction) ? std::fmin(1.0, std::fmax(0.0, fraction)) : 0.0;
    const int filled = static_cast<int>(std::lround(f * kBarWidth));
    std::string line = Printable(caption) + " [" + std::string(filled, '#') + std::string(kBarWidth - filled, ' ') +
                       "] " + std::to_string(static_cast<int>(std::lround(f * 100))) + "%";
    const std::string what = Printable(text);
    if (!what.empty()) line += " " + what;
    if (line.size() > kMaxLine) line.resize(kMaxLine);
    return line;
}

void ProgressLine::Open(const AString& caption) { Update(caption, 0.0, AString()); }

void ProgressLine::Update(const AString& caption, double fraction, const AString& text)
{
    const std::string line = Format(caption, fraction, text);
    // Blanks wipe what a longer earlier line left behind.
    const size_t pad = m_lastWidth > line.size() ? m_lastWidth - line.size() : 0;
    std::fprintf(m_out, "\r%s%s", line.c_str(), std::string(pad, ' ').c_str());
    std::fflush(m_out);
    m_lastWidth = line.size();
}

void ProgressLine::Close(const AString&)
{
    if (m_lastWidth) std::fprintf(m_out, "\n");
    std::fflush(m_out);
    m_lastWidth = 0;
}

}  // namespace host
