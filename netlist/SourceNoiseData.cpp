#include "netlist/SourceNoiseData.h"

#include "module/ModuleDesktop.h"
#include "platform/host/core/ControlCharacter.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/LongFileName.h"
#include "platform/host/core/OutputFiles.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/ui/FileSelect.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/ValueKind.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace {

constexpr int kNoiseLibrary = 24000;
constexpr int kMsgNoiseFileUnreadable = 24005;
constexpr int kMsgNoiseValueInvalid = 24006;

bool IsComment(char c) { return c == '!' || c == '*' || c == ';'; }
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == ','; }

// Tokens of a noise file: runs of characters between separators, comments skipped to the
// line's end.
class NoiseTokens {
public:
    explicit NoiseTokens(std::string_view text) : m_text(text) {}

    // The next token; false at the end of the text.
    bool Next(std::string_view& token)
    {
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (IsComment(c)) {
                const size_t eol = m_text.find('\n', m_pos);
                m_pos = eol == std::string_view::npos ? m_text.size() : eol + 1;
            } else if (IsSeparator(c)) {
                ++m_pos;
            } else {
                break;
            }
        }
        if (m_pos >= m_text.size()) return false;
        const size_t begin = m_pos;
        while (m_pos < m_text.size() && !IsSeparator(m_text[m_pos]) && !IsComment(m_text[m_pos])) ++m_pos;
        token = m_text.substr(begin, m_pos - begin);
        return true;
    }
    size_t Position() const { return m_pos; }
    void Seek(size_t pos) { m_pos = pos; }

private:
    std::string_view m_text;
    size_t m_pos = 0;
};

bool ToFloat(std::string_view token, int units, double& value)
{
    return Units::TextToFloat(AString::FromUTF8(token), value, units) && std::isfinite(value);
}

// A density is a plain number: decimal, with at most a scale letter after it ("1e-20",
// "3n"); a unit after it ("5ns", a time) makes it none.
bool IsPlainNumber(std::string_view token)
{
    if (!token.empty() && std::strchr("fpnumkMGT", token.back()) && token.size() > 1) token.remove_suffix(1);
    double number = 0;
    return ReadDecimalNumber(AString::FromUTF8(token), number);
}

// The path as the user gave it, without one pair of surrounding double quotes.
AString Unquoted(const AString& path)
{
    AString p = path;
    if (!p.IsEmpty() && p.front() == L'"') p.erase(0, 1);
    if (!p.IsEmpty() && p.back() == L'"') p.pop_back();
    return p;
}

}  // namespace

CSourceNoiseData::CSourceNoiseData(IDesignMgr* designMgr, MessageWindow* messages)
    : m_designMgr(designMgr), m_messages(messages)
{
}

CSourceNoiseData::~CSourceNoiseData() = default;

void CSourceNoiseData::Post(int messageIndex, const AString& path) const
{
    MessageWindow* window = m_messages ? m_messages : GetDesktopMessageHandler();
    if (!window) return;
    BrevixMessage message(BrevixMessage::kError, kNoiseLibrary, messageIndex, kNoiseLibrary, 6);
    message.AddArgument(path);
    window->Post(message);
}

bool CSourceNoiseData::ReadFile(const AString& path)
{
    m_points.clear();
    // A location prefix or a name relative to the project folder gives the full path; a
    // prefix whose folder is not known leaves the name as it stands (and says so).
    const AString unquoted = Unquoted(path);
    AString problem;
    const AString resolved = unquoted.IsEmpty() ? unquoted : CFileSelect::ConvertVariablesToPath(m_designMgr, unquoted, &problem);
    if (!problem.IsEmpty()) {
        BrevixMessage m(BrevixMessage::kWarning, 0, 0, 0, 0);
        m.SetMessageText(problem);
        m.AddArgument(problem);
        if (MessageWindow* window = m_messages ? m_messages : GetDesktopMessageHandler()) window->Post(m);
    }
    // The file as this system names it; messages name it so.
    std::error_code ec;
    const std::filesystem::path file(resolved.IsEmpty() ? std::string() : LongFileName(resolved).NativePath());
    const AString fullPath = resolved.IsEmpty() ? resolved : AString::FromUTF8(std::filesystem::absolute(file, ec).string());
    // Only a regular file of bounded size is read: a device, a pipe or a directory named
    // as a noise file would block or never end.
    if (unquoted.IsEmpty() || unquoted.Find(L'\0') >= 0 || !std::filesystem::is_regular_file(file, ec)) {
        Post(kMsgNoiseFileUnreadable, fullPath);
        return false;
    }
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size == 0 || size > kMaxFileBytes) {
        Post(kMsgNoiseFileUnreadable, fullPath);
        return false;
    }
    // The netlist reads it: no netlist written later may go to it.
    outputfiles::NoteDesignFile(file.string(), "a noise table");
    std::ifstream in(file, std::ios::binary);
    std::string text(static_cast<size_t>(size), '\0');
    if (!in || !in.read(text.data(), static_cast<std::streamsize>(text.size()))) {
        Post(kMsgNoiseFileUnreadable, fullPath);
        return false;
    }
    return ReadText(text, fullPath);
}

bool CSourceNoiseData::ReadText(std::string_view utf8, const AString& path)
{
    m_points.clear();
    NoiseTokens tokens(utf8);
    std::string_view token;
    if (!tokens.Next(token)) {
        Post(kMsgNoiseFileUnreadable, path);
        return false;
    }
    // The optional header: "#GHz", or "#" followed by the unit.
    AString unitText;
    if (token.front() == '#') {
        if (token.size() > 1) {
            unitText = AString::FromUTF8(token.substr(1));
        } else if (tokens.Next(token)) {
            unitText = AString::FromUTF8(token);
        }
    } else {
        tokens.Seek(0);
    }
    const UnitDefinition* freqUnit = Units::GetUnitDef(unitText, Units::kUnitless);
    const UnitDefinition* plainUnit = Units::GetUnitDef(AString(), Units::kUnitless);
    std::string_view freq, density;
    if (!tokens.Next(freq)) return true;
    if (!tokens.Next(density)) {
        Post(kMsgNoiseValueInvalid, path);
        return false;
    }
    // A header naming no unit the table knows leaves the frequencies unreadable.
    if (!freqUnit || !plainUnit) {
        Post(kMsgNoiseValueInvalid, path);
        return false;
    }
    while (true) {
        double f = 0, d = 0;
        if (!ToFloat(freq, freqUnit->GetFullUnitType(), f) || !IsPlainNumber(density) ||
            !ToFloat(density, plainUnit->GetFullUnitType(), d)) {
            m_points.clear();
            Post(kMsgNoiseValueInvalid, path);
            return false;
        }
        m_points.emplace_back(f, d);
        if (!tokens.Next(freq)) return true;
        // A frequency without its density (an odd count, a decimal comma) is no table.
        if (!tokens.Next(density)) {
            m_points.clear();
            Post(kMsgNoiseValueInvalid, path);
            return false;
        }
    }
}

AString CSourceNoiseData::GetDataText() const
{
    std::string text;
    text.reserve(m_points.size() * 48);
    char buffer[64];
    for (const auto& [f, d] : m_points) {
        if (!text.empty()) text += ',';
        const int n = std::snprintf(buffer, sizeof buffer, "%.15g,%.15g", f, d);
        text.append(buffer, n > 0 ? static_cast<size_t>(n) : 0);
    }
    return AString::FromUTF8(text);
}

AString QuoteNoiseDataText(const AString& text)
{
    std::vector<AString> parts;
    text.TokenizeString(AString(L","), parts);
    AString out;
    out.reserve(text.size() + 2 * parts.size());
    // A line break would end the statement: control characters become blanks, also in the
    // blanks a number may have around it.
    const auto append = [&out](const AString& part) {
        for (wchar_t c : part) {
            if (c == L'\'') continue;
            out += IsControlCharacter(c) ? L' ' : c;
        }
    };
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += L',';
        const AString& part = parts[i];
        if (part.IsEmpty() || part.IsNumber()) {
            append(part);
            continue;
        }
        // An expression in single quotes; a quote inside would end it, so quotes are dropped.
        out += L'\'';
        append(part);
        out += L'\'';
    }
    return out;
}
