/*
 * Parses NMF text into models. ReadLine joins physical lines into logical ones, Tokenize splits
 * them, and the statement parsers consume them, pushing a line back when it belongs to the next
 * stage. A block is a header followed by data sets; the header fixes the kind, parameters and
 * columns by which its data sets are then checked and scaled. Values go into the model's store in
 * memory mode, or are checked and dropped in file mode, leaving a text offset. A refused statement
 * gives its message, then throws BlockFailure, which Run turns into an empty result.
 */
#include "network/NmfReader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>

#include "platform/host/core/TabFile.h"

namespace {

// ---------------------------------------------------------------------------------------
// Words and numbers

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// Plain ASCII tests, independent of the locale and defined for negative char values, unlike the
// functions of <cctype>.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// `lower` is in lower case.
bool Is(std::string_view word, std::string_view lower)
{
    if (word.size() != lower.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (Lower(word[i]) != lower[i])
            return false;
    return true;
}

// A value written with the suffix is multiplied by scale: 5 "/cm" becomes 500. Suffixes that share
// a unitClass differ by scale alone, so values of one class can be compared after scaling.
struct UnitSuffix {
    const char* name;
    int unitClass;
    double scale;
};

// Compared ignoring case; the first match wins.
constexpr UnitSuffix kUnitSuffixes[] = {
    {"dBm", 0, 1},       {"dBw", 1, 1},        {"dB", 12, 1},        {"Deg", 2, 1},       {"Rad", 3, 1},
    {"%", 4, 0.01},      {"Pct", 4, 0.01},     {"Kel", 5, 1},        {"Cel", 6, 1},       {"Fah", 7, 1},
    {"In", 21, 0.0254},  {"mil", 22, 2.54e-5}, {"Hz", 13, 1},        {"KHz", 13, 1e3},    {"MHz", 13, 1e6},
    {"GHz", 13, 1e9},    {"THz", 13, 1e12},    {"Oh", 14, 1},        {"KOh", 14, 1e3},    {"MOh", 14, 1e6},
    {"GOh", 14, 1e9},    {"TOh", 14, 1e12},    {"F", 15, 1},         {"mF", 15, 1e-3},    {"uF", 15, 1e-6},
    {"nF", 15, 1e-9},    {"pF", 15, 1e-12},    {"fF", 15, 1e-15},    {"aF", 15, 1e-18},   {"H", 16, 1},
    {"mH", 16, 1e-3},    {"uH", 16, 1e-6},     {"nH", 16, 1e-9},     {"pH", 16, 1e-12},   {"fH", 16, 1e-15},
    {"aH", 16, 1e-18},   {"m", 17, 1},         {"cm", 17, 0.01},     {"mm", 17, 1e-3},    {"um", 17, 1e-6},
    {"nm", 17, 1e-9},    {"pm", 17, 1e-12},    {"fm", 17, 1e-15},    {"am", 17, 1e-18},   {"V", 18, 1},
    {"mV", 18, 1e-3},    {"uV", 18, 1e-6},     {"nV", 18, 1e-9},     {"pV", 18, 1e-12},   {"fV", 18, 1e-15},
    {"aV", 18, 1e-18},   {"A", 19, 1},         {"mA", 19, 1e-3},     {"uA", 19, 1e-6},    {"nA", 19, 1e-9},
    {"pA", 19, 1e-12},   {"fA", 19, 1e-15},    {"aA", 19, 1e-18},    {"S", 20, 1},        {"mS", 20, 1e-3},
    {"uS", 20, 1e-6},    {"nS", 20, 1e-9},     {"pS", 20, 1e-12},    {"fS", 20, 1e-15},   {"aS", 20, 1e-18},
    {"/Oh", 8, 1},       {"/KOh", 8, 1e-3},    {"/MOh", 8, 1e-6},    {"/GOh", 8, 1e-9},   {"/m", 9, 1},
    {"/cm", 9, 100},     {"/mm", 9, 1e3},      {"/um", 9, 1e6},      {"/nm", 9, 1e9},     {"/pm", 9, 1e12},
    {"/fm", 9, 1e15},    {"/am", 9, 1e18},     {"/In", 23, 39.37007874}, {"/mil", 24, 39370.07874},
    {"/V", 10, 1},       {"/mV", 10, 1e3},     {"/uV", 10, 1e6},     {"/nV", 10, 1e9},    {"/pV", 10, 1e12},
    {"/fV", 10, 1e15},   {"/aV", 10, 1e18},    {"/A", 11, 1},        {"/mA", 11, 1e3},    {"/uA", 11, 1e6},
    {"/nA", 11, 1e9},    {"/pA", 11, 1e12},    {"/fA", 11, 1e15},    {"/aA", 11, 1e18},
};
// Stops the build when a row is added or lost without a deliberate change of this count.
static_assert(std::size(kUnitSuffixes) == 93);

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    // Folds both sides, so it suits names that come from the text on either side; Is folds its
    // first argument alone.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

// Numbers written with a Fortran exponent ("1.5d3") read with an "e".
bool ToDouble(std::string_view text, double& value, bool fortranExponent = true)
{
    char buf[64];
    const char* first = text.data();
    const char* last = first + text.size();
    // std::from_chars refuses a leading "+", so it is stepped over; a "-" is left for it to read.
    if (!text.empty() && text[0] == '+')
        ++first;
    // std::from_chars knows just "e" as exponent mark, so the text is copied with "d" replaced:
    // "1.5d3" is read as "1.5e3". A text of 64 characters or more that needs the copy is refused,
    // which keeps the write inside buf.
    if (fortranExponent && std::find_if(first, last, [](char c) { return c == 'd' || c == 'D'; }) != last) {
        const size_t n = static_cast<size_t>(last - first);
        if (n >= sizeof buf)
            return false;
        for (size_t i = 0; i < n; ++i)
            buf[i] = first[i] == 'd' || first[i] == 'D' ? 'e' : first[i];
        first = buf;
        last = buf + n;
    }
    // On out_of_range std::from_chars leaves value unchanged, which is why that case needs a
    // second conversion.
    const auto r = std::from_chars(first, last, value);
    if (r.ec == std::errc::result_out_of_range) {
        // Beyond the range of doubles: infinite or zero as the text says.
        value = std::strtod(std::string(first, last).c_str(), nullptr);
        return r.ptr == last;
    }
    // The whole text must be consumed, so trailing characters make it no number.
    return r.ec == std::errc() && r.ptr == last;
}

// "1e300" and more in magnitude are kept inside the sentinel's range.
double ClampStrict(double v)
{
    if (v >= 1e300)
        return 9.999e299;
    if (v < -1e300)
        return -9.999e299;
    return v;
}

// Optional blanks and sign, digits with at most one ".", an optional exponent, blanks.
bool ParseStrictNumber(std::string_view text, double& value)
{
    // Unlike ParseNmfNumber this takes no unit suffix: " -1.5e3 " gives -1500, while "50Oh" is
    // refused. Used for the termination values, which are cut from the raw line and may therefore
    // have blanks around them.
    size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
    };
    skipBlanks();
    const size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    int digits = 0, dots = 0;
    for (; i < text.size(); ++i) {
        if (IsDigit(text[i]))
            ++digits;
        else if (text[i] == '.' && dots == 0)
            ++dots;
        else
            break;
    }
    // A sign or a point without a digit is no number.
    if (digits == 0)
        return false;
    if (i < text.size() && (Lower(text[i]) == 'e' || Lower(text[i]) == 'd')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        const size_t expStart = i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
        // An exponent mark must have digits here; there is no unit lookup that could take the
        // letter instead.
        if (i == expStart)
            return false;
    }
    const size_t end = i;
    skipBlanks();
    // Blanks are passed over after the number, and whatever still follows refuses the text.
    if (i != text.size() || !ToDouble(text.substr(start, end - start), value))
        return false;
    value = ClampStrict(value);
    return true;
}

bool IsKeywordList(const std::vector<std::string_view>& tokens, std::initializer_list<std::string_view> words)
{
    // The equal size is what keeps tokens[i++] in range below. The match is exact in count and
    // order, so "begin block x" is not "begin block".
    if (tokens.size() != words.size())
        return false;
    size_t i = 0;
    for (std::string_view w : words)
        if (!Is(tokens[i++], w))
            return false;
    return true;
}

// The two factors are reciprocals of each other to about double precision, so an angle converted
// to radians and back keeps its value. Change them together.
constexpr double kDegreesPerRadian = 57.29577951307855;
constexpr double kRadiansPerDegree = 0.017453292519944444;

// Converts one complex value between the formats MA, RI, DB and DBM (DB and DBM both hold
// 20·log10 of the magnitude).
void ConvertPair(int from, int to, double& a, double& b)
{
    const bool fromLog = from == kNmfFormatDB || from == kNmfFormatDBM;
    const bool toLog = to == kNmfFormatDB || to == kNmfFormatDBM;
    // Equal formats, and DB against DBM, leave the numbers untouched, with no rounding from a
    // round trip.
    if (from == to || (fromLog && toLog))
        return;
    // Everything else passes through magnitude and angle in degrees. The RI pair 3, 4 becomes 5 at
    // 53.13 degrees, and going on to DB gives 13.979 at 53.13.
    double mag = a, ang = b;
    if (from == kNmfFormatRI) {
        mag = std::hypot(a, b);
        ang = std::atan2(b, a) * kDegreesPerRadian;
    } else if (fromLog) {
        mag = std::pow(10.0, a / 20.0);
    }
    if (to == kNmfFormatRI) {
        a = mag * std::cos(ang * kRadiansPerDegree);
        b = mag * std::sin(ang * kRadiansPerDegree);
        return;
    }
    if (toLog) {
        // A negative magnitude, which an MA pair can hold, has no logarithm. The sign moves into
        // the angle by half a turn, towards zero: -2 at 30 becomes 2 at -150, and -2 at -30
        // becomes 2 at 150.
        if (mag < 0) {
            mag = -mag;
            ang += ang > 0 ? -180.0 : 180.0;
        }
        // Zero would give minus infinity; a large finite negative number stands for it.
        mag = mag == 0 ? -1e300 : 20.0 * std::log10(mag);
    }
    a = mag;
    b = ang;
}

// What a "var modeltype" line implies for a model. With implicitColumn set, the one dependent
// column is made from this row, and its data sets need no "%" line; otherwise format and unitClass
// are not consulted. The suffix is appended to the model's name.
struct SpecialModel {
    const char* name;
    int kind;
    bool implicitColumn;
    int format;
    int unitClass;
    const char* suffix;
};

// Two spellings can share a kind, as "ip3" and "oip3" do, but the implicit column takes its name
// from the spelling used, giving "_ip3" or "_oip3".
constexpr SpecialModel kSpecialModels[] = {
    {"mixerspurs", kNmfMixerSpurs, false, kNmfFormatReal, kNmfUnitNone, "*_MIXERSPURS"},
    {"nf", kNmfNoiseFigure, true, kNmfFormatReal, kNmfUnitDB, "*_NF"},
    {"pout", kNmfPout, true, kNmfFormatDBM, kNmfUnitDBm, "*_POUT"},
    {"psat", kNmfPsat, true, kNmfFormatReal, kNmfUnitDBm, "*_PSAT"},
    {"ip3", kNmfIP3, true, kNmfFormatReal, kNmfUnitDBm, "*_OIP3"},
    {"oip3", kNmfIP3, true, kNmfFormatReal, kNmfUnitDBm, "*_OIP3"},
    {"noise", kNmfNoise, false, kNmfFormatReal, kNmfUnitNone, ""},
};

// Longest accepted parameter name, port count and parenthesised column part.
constexpr size_t kMaxParameterName = 15;
// Also the upper limit of the mixer spur order. It keeps the row width 2·n·n + 1 within int: 10000
// ports give 200000001.
constexpr int kMaxPorts = 10000;
// Counts the characters between the parentheses, not the parentheses themselves.
constexpr size_t kMaxColumnTextLength = 126;
constexpr size_t kMaxTerminationText = 79;

// A failed block: the message has been given.
struct BlockFailure {};

// ---------------------------------------------------------------------------------------
// The parse: a line reader, a token reader and the statement parsers of the model kinds.

class NmfParse {
public:
    // The text is held as a view and the hook as a reference, so both must outlive the parser; the
    // name is copied.
    NmfParse(std::string_view text, int storageMode, const NmfDiagnosticHook& hook, std::string name)
        : m_text(text), m_mode(storageMode), m_hook(hook), m_path(std::move(name))
    {
    }

    NmfModelList Run();

private:
    // ---- lines
    int ReadLine();
    // Sets a flag and leaves m_line as it is, so one line can be given back and the next ReadLine
    // delivers it again. The caller then splits it anew, perhaps with another special delimiter.
    void PushBack() { m_pushed = true; }
    // While a line is pushed back it counts as not yet read, so a message then names the line
    // before it.
    int LineNumber() const { return m_pushed ? m_lines - 1 : m_lines; }
    void SkipBlanks()
    {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t'))
            ++m_pos;
    }
    bool PeekEnd() const;

    // ---- tokens
    // Splits the current line at " \t=,[]:"; a token followed by an odd number of the
    // special delimiter is a key.
    void Tokenize(char special);
    // Asked by ParseStandardHeader alone, to insist on the "=" after a key; the other statements
    // are matched by their words.
    bool IsKey(size_t i) const { return i < m_keys.size() && m_keys[i]; }
    bool ReadTokens(char special)
    {
        // False at the end of the text or at "$end"; the tokens of the line before are then still
        // in place, but their line may be gone.
        if (ReadLine() < 0)
            return false;
        Tokenize(special);
        return true;
    }

    // ---- messages
    void Message(const std::string& text) const
    {
        if (m_hook)
            m_hook(LineNumber(), text);
    }
    // Reports first, then unwinds to Run. No statement parser needs to return an error, and code
    // after a call to it can rely on the tested condition.
    [[noreturn]] void Fail(const std::string& text) const
    {
        Message(text);
        throw BlockFailure{};
    }
    [[noreturn]] void Syntax(const char* text) const { Fail(std::string("Syntax error: ") + text); }

    // ---- blocks
    std::unique_ptr<NmfModel> ParseBlock(bool& endBlock);
    void ParseSpecialHeader(NmfModel& model);
    void ParseParameterDefinition(NmfModel& model, std::vector<NmfParameter>& params, size_t first);
    void FinishParameters(NmfModel& model, std::vector<NmfParameter>& params);
    bool ParseSpecialDataSet(NmfModel& model, bool firstSet);
    std::vector<double> ParseParameterValues(NmfModel& model);
    void ParseColumns(std::string_view text, std::vector<NmfColumn>& columns);
    void ParseStandardHeader(NmfModel& model);
    void ParseStandardDataSet(NmfModel& model);
    // Where a set's values go: the model's store (memory mode) or a scratch buffer.
    std::vector<double>& Target(NmfModel& model);
    // Files the set whose values were appended to Target from `start` on.
    void StoreSet(NmfModel& model, std::vector<NmfDataSetRecord>& sets, NmfDataSetRecord record, size_t start,
                  bool noise);

    // Numbers of the current line's tokens into `row`; false at the first token that is none.
    bool RowNumbers(std::vector<NmfNumber>& row) const;

    std::string_view m_text;
    int m_mode;
    const NmfDiagnosticHook& m_hook;
    std::string m_path;

    // First character of the text not yet consumed. It may stand past the line feed and leading
    // blanks of the next line, because ReadLine looks ahead for a continuation.
    size_t m_pos = 0;
    std::string m_line;
    // Where the current logical line begins in the text, after leading blanks; with continuation
    // lines it stays at the first of them. File mode records it as the place of a set's data.
    size_t m_lineOffset = 0;
    // Physical lines consumed, comment and blank lines included, so that messages match the
    // numbering of the text.
    int m_lines = 0;
    bool m_pushed = false;
    // Set once "$end" is met; no further text is read after that, though a pushed-back line is
    // still delivered.
    bool m_ended = false;

    // Views into m_line: reading or changing the line leaves them dangling, so a token that must
    // last has to be copied.
    std::vector<std::string_view> m_tokens;
    std::vector<bool> m_keys;
    std::vector<NmfNumber> m_row;
    // Buffer for a standard set as written, before conversion. It is a member so that its memory
    // is reused from set to set.
    std::vector<double> m_values;
    std::vector<double> m_scratch;
};

bool NmfParse::PeekEnd() const
{
    // Looks at the next word without consuming it, so ReadLine can stop in front of "$end" before
    // it gathers a line.
    size_t end = m_pos;
    while (end < m_text.size() && m_text[end] != ' ' && m_text[end] != '\t' && m_text[end] != '=' &&
           m_text[end] != '\n' && m_text[end] != '\r')
        ++end;
    return Is(m_text.substr(m_pos, end - m_pos), "$end");
}

int NmfParse::ReadLine()
{
    // A pushed-back line comes before the end test, so a line that held "$end" behind its tokens
    // can still be read again.
    if (m_pushed) {
        m_pushed = false;
        return 0;
    }
    if (m_ended)
        return -1;
    m_line.clear();
    SkipBlanks();
    for (;;) {
        if (m_pos >= m_text.size())
            break;
        // Runs while the logical line has no text yet. Here "*" or "!" makes a whole comment line;
        // once a line is being continued, "*" is ordinary text.
        if (m_line.empty()) {
            m_lineOffset = m_pos;
            if (PeekEnd()) {
                m_ended = true;
                return -1;
            }
            const char c = m_text[m_pos];
            if (c == '*' || c == '!') {
                const size_t eol = m_text.find('\n', m_pos);
                m_pos = eol == std::string_view::npos ? m_text.size() : eol + 1;
                ++m_lines;
                SkipBlanks();
                continue;
            }
        }
        // The rest of the physical line, up to a trailing comment; carriage returns dropped.
        size_t eol = m_text.find('\n', m_pos);
        if (eol == std::string_view::npos)
            eol = m_text.size();
        std::string_view part = m_text.substr(m_pos, eol - m_pos);
        bool carriageReturn = false;
        // The scan stops at the comment mark, so a carriage return inside a comment does not force
        // the slower character-by-character copy below.
        for (size_t k = 0; k < part.size(); ++k) {
            const char c = part[k];
            if (c == ';' || c == '!') {
                part = part.substr(0, k);
                break;
            }
            carriageReturn |= c == '\r';
        }
        if (!carriageReturn) {
            m_line.append(part);
        } else {
            for (char c : part)
                if (c != '\r')
                    m_line.push_back(c);
        }
        m_pos = eol;
        // The last line need not end in a line feed; it still counts as a line, and the test after
        // the loop decides whether it held something.
        if (m_pos >= m_text.size()) {
            ++m_lines;
            break;
        }
        ++m_pos;  // the line feed
        ++m_lines;
        SkipBlanks();
        // A line with nothing but blanks or a trailing comment is dropped here. Clearing m_line
        // also makes the next pass take a fresh m_lineOffset and look for comment lines and "$end"
        // again.
        if (m_line.find_first_not_of(" \t") == std::string::npos) {
            m_line.clear();  // an empty logical line: go on reading
            continue;
        }
        // A next line whose first nonblank character is "+" continues this one; "1 2" followed by
        // "+ 3" is read as a single row of three numbers. The blank keeps the last and first words
        // apart. A comment line in between ends the logical line, because just the directly
        // following line is looked at.
        if (m_pos < m_text.size() && m_text[m_pos] == '+') {
            m_line.push_back(' ');
            ++m_pos;
            continue;
        }
        return 0;
    }
    // The text ran out: leftover words still form a line, blanks alone mean the end.
    if (m_line.find_first_not_of(" \t") == std::string::npos)
        return -1;
    return 0;
}

void NmfParse::Tokenize(char special)
{
    m_tokens.clear();
    m_keys.clear();
    const std::string_view line = m_line;
    // Built at compile time and indexed through unsigned char, since a plain char above 127 may be
    // negative and would index before the table.
    static constexpr auto kDelimiters = [] {
        std::array<bool, 256> table{};
        for (char c : std::string_view(" \t=,[]:"))
            table[static_cast<unsigned char>(c)] = true;
        return table;
    }();
    auto isDelimiter = [](char c) { return kDelimiters[static_cast<unsigned char>(c)]; };
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isDelimiter(line[i]))
            ++i;
        if (i >= line.size())
            break;
        const size_t start = i;
        while (i < line.size() && !isDelimiter(line[i]))
            ++i;
        const std::string_view token = line.substr(start, i - start);
        // Words in front of "$end" remain as tokens of a last line; the flag stops the reading
        // after it.
        if (Is(token, "$end")) {
            m_ended = true;
            break;
        }
        // The whole run of delimiters behind the token is consumed and the special ones in it are
        // counted. With "=", the token a is a key in "a = 1" (one) but not in "a == 1" (two) or "a
        // 1" (none).
        int specials = 0;
        while (i < line.size() && isDelimiter(line[i]))
            specials += line[i++] == special ? 1 : 0;
        m_tokens.push_back(token);
        m_keys.push_back(specials % 2 == 1);
    }
}

bool NmfParse::RowNumbers(std::vector<NmfNumber>& row) const
{
    // On failure the row keeps the numbers in front of the bad token, so callers use it on success
    // alone. A line without tokens succeeds with an empty row.
    row.clear();
    for (std::string_view token : m_tokens) {
        NmfNumber n;
        if (!ParseNmfNumber(token, n))
            return false;
        row.push_back(n);
    }
    return true;
}

NmfModelList NmfParse::Run()
{
    NmfModelList list;
    // A text without a statement gives an empty list and no message.
    if (ReadLine() < 0)
        return list;
    Tokenize('=');
    // A first line "begin block" announces a sequence of blocks; otherwise that line already
    // belongs to the single block and is pushed back.
    const bool multi = IsKeywordList(m_tokens, {"begin", "block"});
    if (!multi)
        PushBack();
    for (;;) {
        bool endBlock = false;
        std::unique_ptr<NmfModel> model;
        try {
            model = ParseBlock(endBlock);
        } catch (const BlockFailure&) {
            // One failed block discards the models read before it as well, so a caller gets either
            // the models of a clean parse or none.
            return {};
        }
        if (!model)
            return {};
        list.push_back(std::move(model));
        // Another block follows only after an "end block" and a new "begin block". Other text
        // behind a finished block ends the parse quietly and keeps the models.
        if (!multi || !endBlock || !ReadTokens('=') || !IsKeywordList(m_tokens, {"begin", "block"}))
            break;
    }
    return list;
}

std::unique_ptr<NmfModel> NmfParse::ParseBlock(bool& endBlock)
{
    // The first line decides the kind: the fixed MODELFMT statement makes a standard model, a
    // MODELTYPE statement one of the special kinds, and another VAR statement a generic model.
    if (!ReadTokens('=')) {
        Message("Invalid statement or invalid EOF.");
        return nullptr;
    }
    auto model = std::make_unique<NmfModel>();
    model->storageMode = m_mode;
    model->name = m_path;
    if (IsKeywordList(m_tokens, {"var", "modelfmt", "mafet", "neutral", "model", "format"})) {
        model->kind = kNmfStandard;
    } else if (m_tokens.size() == 3 && Is(m_tokens[0], "var") && Is(m_tokens[1], "modeltype")) {
        const SpecialModel* special = nullptr;
        for (const SpecialModel& s : kSpecialModels)
            if (Is(m_tokens[2], s.name))
                special = &s;
        if (!special) {
            Message("Invalid model type specification statement.");
            return nullptr;
        }
        model->kind = special->kind;
        model->name += special->suffix;
        if (special->implicitColumn) {
            NmfColumn column;
            column.name = std::string("_") + special->name;
            column.format = special->format;
            column.unitClass = special->unitClass;
            model->columns.push_back(column);
            model->dependentColumns = 1;
            // Numbers per data row: the independent value plus one real number or one pair.
            model->numericColumns = special->format == kNmfFormatReal ? 2 : 3;
        }
    } else if (m_tokens.size() >= 2 && Is(m_tokens[0], "var") && !Is(m_tokens[1], "modeltype")) {
        // In a generic model this line is already a parameter definition, so the header parser has
        // to see it again.
        PushBack();
        model->kind = kNmfGeneric;
    } else {
        Message("In NMF file head the line not started with \"VAR\".");
        return nullptr;
    }

    if (model->kind == kNmfStandard) {
        ParseStandardHeader(*model);
    } else {
        ParseSpecialHeader(*model);
    }
    bool firstSet = true;
    for (;;) {
        // The end of the text closes the block as well as "end block" does, but leaves endBlock
        // false, so Run looks for no further block.
        if (!ReadTokens('='))
            break;
        if (IsKeywordList(m_tokens, {"end", "block"})) {
            endBlock = true;
            break;
        }
        // The line belongs to the data set, whose parser starts by reading its parameter values.
        PushBack();
        if (model->kind == kNmfStandard)
            ParseStandardDataSet(*model);
        else
            ParseSpecialDataSet(*model, firstSet);
        firstSet = false;
    }

    // Data sets in the order of the values of the parameters that are not interpolatable.
    size_t fixed = 0;
    // FinishParameters has put the parameters that are not interpolatable in front, so their
    // number is the length of this leading run.
    while (fixed < model->parameters.size() && !model->parameters[fixed].interpolation)
        ++fixed;
    auto before = [fixed](const NmfDataSetRecord& a, const NmfDataSetRecord& b) {
        // Compares parameter by parameter, the first being the most significant: (2,1), (1,5),
        // (2,0) are ordered (1,5), (2,0), (2,1). Values closer than 1e-20 count as equal, and the
        // stable sort then keeps the order of the text.
        for (size_t i = 0; i < fixed && i < a.parameterValues.size() && i < b.parameterValues.size(); ++i) {
            if (a.parameterValues[i] < b.parameterValues[i] - 1e-20)
                return true;
            if (a.parameterValues[i] > b.parameterValues[i] + 1e-20)
                return false;
        }
        return false;
    };
    // The sets of the other kinds stay in the order of the text. Sorting moves the records alone;
    // their values stay where they are in the store.
    if (model->kind == kNmfStandard) {
        std::stable_sort(model->networkSets.begin(), model->networkSets.end(), before);
        std::stable_sort(model->noiseSets.begin(), model->noiseSets.end(), before);
    }
    return model;
}

// ---- parameter definitions

void NmfParse::ParseParameterDefinition(NmfModel&, std::vector<NmfParameter>& params, size_t first)
{
    // tokens[first] is the name; then "unit" and "interpolation" keyed items.
    if (m_tokens.size() <= first)
        Fail("Invalid parameter specification statement.");
    // Nothing is added to params until the statement has been read to its end.
    NmfParameter p;
    p.name = std::string(m_tokens[first]);
    if (p.name.size() > kMaxParameterName)
        Fail("Invalid parameter specification statement.");
    // The rest are pairs of key and value, in free order; a repeated key overwrites the earlier
    // one, and a key without a value is refused.
    for (size_t i = first + 1; i < m_tokens.size(); i += 2) {
        if (i + 1 >= m_tokens.size())
            Fail("Invalid parameter specification statement.");
        const std::string_view key = m_tokens[i];
        const std::string_view value = m_tokens[i + 1];
        if (Is(key, "unit")) {
            // The lookup writes straight into p, whose scale later multiplies values of this
            // parameter that are written without a suffix.
            if (!LookupNmfUnit(value, p.unitClass, p.scale))
                Fail("Invalid parameter specification statement.");
        } else if (Is(key, "interpolation")) {
            if (Is(value, "yes") || Is(value, "on"))
                p.interpolation = true;
            else if (Is(value, "no") || Is(value, "off"))
                p.interpolation = false;
            else
                Fail("Invalid parameter specification statement.");
        } else {
            Fail("Invalid parameter specification statement.");
        }
    }
    // A wrong unit is corrected with a warning rather than refused, and the scale goes back to 1
    // along with the class. No unit at all is accepted as it is.
    if (Is(p.name, "freq") && p.unitClass != kNmfUnitNone && p.unitClass != kNmfUnitHertz) {
        Message("Warning:  encounter invalid unit for parameter FREQ, using Hertz instead.");
        p.unitClass = kNmfUnitHertz;
        p.scale = 1.0;
    }
    // The range test relies on the temperature classes having consecutive numbers from Kelvin to
    // Fahrenheit.
    if (Is(p.name, "temp") && p.unitClass != kNmfUnitNone &&
        (p.unitClass < kNmfUnitKelvin || p.unitClass > kNmfUnitFahrenheit)) {
        Message("Warning:  encounter invalid unit for parameter TEMP, using KELVIN instead.");
        p.unitClass = kNmfUnitKelvin;
        p.scale = 1.0;
    }
    params.push_back(std::move(p));
}

// The last definition becomes the independent variable (not for mixer spurs); the others
// are ordered with those that are not interpolatable first.
void NmfParse::FinishParameters(NmfModel& model, std::vector<NmfParameter>& params)
{
    if (model.kind != kNmfMixerSpurs) {
        if (params.empty())
            Fail("Not enough parameters specified.");
        // Moved out before the pop, which destroys the emptied element.
        model.independent = std::move(params.back());
        model.hasIndependent = true;
        params.pop_back();
    }
    // Stable, so the declared order survives within both groups: A (yes), B (no), C (no), FREQ
    // gives FREQ as independent variable and the parameters B, C, A. ParseBlock counts on this
    // order when it sorts the sets.
    std::stable_partition(params.begin(), params.end(), [](const NmfParameter& p) { return !p.interpolation; });
    model.parameters = std::move(params);
}

// ---- special models

void NmfParse::ParseSpecialHeader(NmfModel& model)
{
    if (model.kind == kNmfMixerSpurs) {
        bool haveOrder = false;
        // Reads option lines in free order until a line does not have the shape of an option or
        // has an unknown key. That line goes back, as it may be the first parameter definition.
        while (ReadTokens('=')) {
            if (m_tokens.size() != 3 || !Is(m_tokens[0], "var")) {
                PushBack();
                break;
            }
            const std::string_view key = m_tokens[1], value = m_tokens[2];
            if (Is(key, "format")) {
                if (Is(value, "real"))
                    model.numberFormat = kNmfFormatReal;
                else if (Is(value, "db"))
                    model.numberFormat = kNmfFormatDB;
                else
                    Fail("Invalid complex format specification statement.");
            } else if (Is(key, "maxorder")) {
                int order = 0;
                const auto r = std::from_chars(value.data(), value.data() + value.size(), order);
                // The number must fill the whole word and lie between 1 and 10000, which also
                // bounds the row width worked out from it in ParseSpecialDataSet.
                if (r.ec != std::errc() || r.ptr != value.data() + value.size() || order <= 0 || order > kMaxPorts)
                    Syntax("Invalid statement line.");
                model.maxOrder = order;
                haveOrder = true;
            } else if (Is(key, "matrixtype")) {
                if (Is(value, "single_sided"))
                    model.matrixType = 0;
                else if (Is(value, "double_sided"))
                    model.matrixType = 1;
                else
                    Syntax("Invalid statement line.");
            } else if (Is(key, "spurinfo")) {
                if (Is(value, "ref"))
                    model.spurReference = 0;
                else if (Is(value, "abs"))
                    model.spurReference = 1;
                else
                    Syntax("Invalid statement line.");
            } else {
                PushBack();
                break;
            }
        }
        // The order has no usable default, because the width of the data rows follows from it.
        if (!haveOrder)
            Syntax("Invalid statement line.");
    }
    std::vector<NmfParameter> params;
    // Definitions run up to the first other line, which is pushed back for the data set loop of
    // ParseBlock.
    while (ReadTokens(':')) {
        if (m_tokens.size() < 2 || !Is(m_tokens[0], "var") || !Is(m_tokens[1], "parameter")) {
            PushBack();
            break;
        }
        ParseParameterDefinition(model, params, 2);
    }
    FinishParameters(model, params);
}

std::vector<double> NmfParse::ParseParameterValues(NmfModel& model)
{
    // The current line is the first "var" line (or none).
    std::vector<double> values(model.parameters.size(), 0.0);
    // Tells a value that was given as 0 from one that was not given, and catches a parameter set
    // twice.
    std::vector<bool> given(model.parameters.size(), false);
    for (;;) {
        if (!ReadTokens('='))
            Fail("Invalid statement or invalid EOF.");
        // The line that ends the values is not pushed back: its tokens stay in m_tokens, and the
        // calling data set parser checks them as the BEGIN line.
        if (m_tokens.empty() || !Is(m_tokens[0], "var"))
            break;
        if (m_tokens.size() < 2)
            Syntax("Invalid token following VAR keyword.");
        size_t p = 0;
        // Found by name, so the values may come in another order than the definitions; they are
        // stored in the order of model.parameters.
        while (p < model.parameters.size() && !EqualsNoCase(model.parameters[p].name, m_tokens[1]))
            ++p;
        if (p == model.parameters.size() || given[p])
            Syntax("Invalid parameter name in VAR statement in data set.");
        NmfNumber n;
        if (m_tokens.size() < 3 || !ParseNmfNumber(m_tokens[2], n))
            Syntax("Invalid parameter value in VAR statement in data set.");
        if (m_tokens.size() > 3)
            Syntax("Invalid token following the parameter value in VAR statement in data set.");
        // A number with its own unit is already scaled and must not be scaled again: with a
        // parameter in GHz, "2" and "2GHz" both give 2e9.
        values[p] = n.endsInLetter ? n.value : n.value * model.parameters[p].scale;
        given[p] = true;
    }
    // There are no defaults; each data set has to name the value of every parameter.
    for (bool g : given)
        if (!g)
            Fail("Not enough parameter value specified in previous data set.");
    return values;
}

void NmfParse::ParseColumns(std::string_view text, std::vector<NmfColumn>& columns)
{
    // text follows the "%": the independent column, then the dependent ones.
    columns.clear();
    size_t i = 0;
    auto skip = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
    };
    bool independent = true;
    for (;;) {
        skip();
        if (i >= text.size())
            break;
        NmfColumn column;
        const size_t start = i;
        // Columns are separated by blanks; a character outside this set, such as a comma, leaves
        // the name empty and is refused.
        while (i < text.size() && (IsLetter(text[i]) || IsDigit(text[i]) || text[i] == '<' || text[i] == '>' ||
                                   text[i] == '_'))
            ++i;
        if (i == start)
            Syntax("Invalid token in format line.");
        column.name = std::string(text.substr(start, i - start));
        skip();
        if (i < text.size() && text[i] == '(') {
            const size_t close = text.find(')', i);
            // The distance close - i - 1 is the length of the text between the parentheses.
            if (close == std::string_view::npos || close - i - 1 > kMaxColumnTextLength)
                Syntax("Invalid format line.");
            std::string inner(text.substr(i + 1, close - i - 1));
            for (char& c : inner)
                c = Lower(c);
            i = close + 1;
            // Words of the parenthesised part: a format word, "unit:" and a unit word.
            std::vector<std::string_view> words;
            // The words are views into inner, which therefore has to live until they have been
            // matched below.
            const std::string_view in = inner;
            size_t k = 0;
            while (k < in.size()) {
                while (k < in.size() && (in[k] == ' ' || in[k] == '\t' || in[k] == ':' || in[k] == ','))
                    ++k;
                const size_t s = k;
                while (k < in.size() && !(in[k] == ' ' || in[k] == '\t' || in[k] == ':' || in[k] == ','))
                    ++k;
                if (k > s)
                    words.push_back(in.substr(s, k - s));
            }
            // For "V(ma unit:mV)" the words are ma, unit and mv, giving format MA and scale 1e-3.
            // The word after "unit" is taken along with it, and a later format word overrides an
            // earlier one.
            for (size_t w = 0; w < words.size(); ++w) {
                if (words[w] == "unit") {
                    if (w + 1 >= words.size() || !LookupNmfUnit(words[w + 1], column.unitClass, column.scale))
                        Syntax("Invalid format line.");
                    ++w;
                } else if (words[w] == "real") {
                    column.format = kNmfFormatReal;
                } else if (words[w] == "ri") {
                    column.format = kNmfFormatRI;
                } else if (words[w] == "ma") {
                    column.format = kNmfFormatMA;
                } else if (words[w] == "db") {
                    column.format = kNmfFormatDB;
                } else if (words[w] == "dbm") {
                    column.format = kNmfFormatDBM;
                } else {
                    Syntax("Invalid format line.");
                }
            }
        }
        // The first column is checked like the others but not kept, since the model's independent
        // parameter already describes it. So "%F V I" gives two columns.
        if (!independent)
            columns.push_back(std::move(column));
        independent = false;
    }
    if (columns.empty())
        Syntax("Invalid format line.");
}

bool NmfParse::ParseSpecialDataSet(NmfModel& model, bool firstSet)
{
    NmfDataSetRecord record;
    record.parameterValues = ParseParameterValues(model);
    // The line that ended the values must open the data.
    if (m_ended || !IsKeywordList(m_tokens, {"begin", "data"}))
        Fail("Line can not be in current position.");

    // The column line.
    if (ReadLine() < 0)
        Fail("Invalid statement or invalid EOF.");
    // These two kinds have no implicit columns, so the text must name them; the other kinds pass
    // over a "%" line unread.
    const bool columnsFromLine = model.kind == kNmfGeneric || model.kind == kNmfNoise;
    if (!m_line.empty() && m_line[0] == '%') {
        if (columnsFromLine && (firstSet || model.kind == kNmfGeneric)) {
            std::vector<NmfColumn> columns;
            ParseColumns(std::string_view(m_line).substr(1), columns);
            // The first set defines the model's columns. The row width is counted from 1 for the
            // independent value, and the column names are added to the model's name, as in
            // "path*V*I".
            if (firstSet) {
                model.columns = columns;
                model.dependentColumns = static_cast<int>(columns.size());
                model.numericColumns = 1;
                for (const NmfColumn& c : columns) {
                    model.numericColumns += c.format == kNmfFormatReal ? 1 : 2;
                    model.name += "*" + c.name;
                }
            } else {
                // Later sets share the column list of the model, so a repeated line has to agree
                // in names, formats and units; otherwise their values would be scaled and read
                // wrongly.
                bool same = columns.size() == model.columns.size();
                for (size_t c = 0; same && c < columns.size(); ++c)
                    same = EqualsNoCase(columns[c].name, model.columns[c].name) &&
                           columns[c].format == model.columns[c].format &&
                           columns[c].unitClass == model.columns[c].unitClass &&
                           columns[c].scale == model.columns[c].scale;
                if (!same)
                    Syntax("Invalid format line.");
            }
        }
    } else {
        // Without this line in the first set the row width would be unknown; later sets may leave
        // it out.
        if (columnsFromLine && firstSet)
            Syntax("Invalid format line.");
        // The line read was already the first data row.
        PushBack();
    }

    // Scale and width of every numeric column.
    std::vector<double> scales;
    int width = model.numericColumns;
    int step = 0;
    if (model.kind == kNmfMixerSpurs) {
        // A DB model has two numbers per order, a REAL one has one, and each row has one more
        // number in front. A single-sided table loses one order per row: maximum order 3 in REAL
        // format has rows of 4, 3, 2 and 1 numbers. A double-sided one keeps its width.
        const int w = model.numberFormat == kNmfFormatDB ? 2 : 1;
        width = model.maxOrder * w + 1;
        step = model.matrixType == 0 ? w : 0;
    } else {
        // One factor for each number of a row. In a pair the second number shares the column's
        // scale, except in MA, where it is an angle and stays as written. Mixer spurs leave the
        // list empty, which means a factor of 1 below.
        scales.push_back(model.independent.scale);
        for (const NmfColumn& c : model.columns) {
            scales.push_back(c.scale);
            if (c.format != kNmfFormatReal)
                scales.push_back(c.format == kNmfFormatMA ? 1.0 : c.scale);
        }
    }

    std::vector<double>& values = Target(model);
    // Remembers where this set begins, since the target may already hold earlier sets.
    const size_t start = values.size();
    record.first = m_lineOffset;
    // Shrinking rows have no common width; 0 tells readers of the record so.
    record.rowWidth = step == 0 ? width : 0;
    bool firstRow = true;
    for (;;) {
        if (!ReadTokens('='))
            Fail("Invalid statement or invalid EOF.");
        // The set's place is its first data line, or the END line when it has no rows.
        if (firstRow)
            record.first = m_lineOffset;
        firstRow = false;
        if (m_tokens.size() == 1 && Is(m_tokens[0], "end"))
            break;
        if (!RowNumbers(m_row))
            Syntax("Invalid token in data line.");
        // The second test matters once a single-sided table has shrunk to nothing: a further row
        // is refused.
        if (static_cast<int>(m_row.size()) != width || width < 1)
            Fail("Invalid data number");
        for (size_t k = 0; k < m_row.size(); ++k) {
            // A number with its own unit suffix is already scaled, so the column's factor is left
            // out.
            const double scale = k < scales.size() && !m_row[k].endsInLetter ? scales[k] : 1.0;
            values.push_back(m_row[k].value * scale);
        }
        width -= step;
    }
    StoreSet(model, model.networkSets, std::move(record), start, false);
    return true;
}

std::vector<double>& NmfParse::Target(NmfModel& model)
{
    if (m_mode != kNmfStoreMemory) {
        // Emptied for each set, because in file mode the values are needed just for checking and
        // counting; the set then starts at 0.
        m_scratch.clear();
        return m_scratch;
    }
    // Reserved for the first set alone, as the capacity is no longer 0 afterwards. The limit of
    // 2^24 doubles, 128 MiB, bounds the request for a large text.
    if (model.store.capacity() == 0) {
        // Room for the numbers the rest of the text can hold (at least two characters each),
        // so that the store does not move while it fills.
        constexpr size_t kMaxReserve = size_t{1} << 24;
        model.store.reserve(std::min((m_text.size() - std::min(m_pos, m_text.size())) / 2 + 16, kMaxReserve));
    }
    return model.store;
}

void NmfParse::StoreSet(NmfModel& model, std::vector<NmfDataSetRecord>& sets, NmfDataSetRecord record, size_t start,
                        bool noise)
{
    // Widens each parameter's range, kept apart for noise and network sets. It needs one value per
    // parameter, which ParseParameterValues guarantees.
    for (size_t p = 0; p < model.parameters.size(); ++p) {
        NmfParameter& param = model.parameters[p];
        const double v = record.parameterValues[p];
        double& hi = noise ? param.maxNoise : param.maxNetwork;
        double& lo = noise ? param.minNoise : param.minNetwork;
        hi = std::max(hi, v);
        lo = std::min(lo, v);
    }
    if (m_mode == kNmfStoreMemory) {
        // In memory mode the text offset gives way to an index into the store, so the meaning of
        // first depends on the storage mode.
        record.first = start;
        record.count = model.store.size() - start;
        // An end mark behind the set, not included in count. A first set of 10 values occupies 0
        // to 9, the mark sits at 10, and the next set starts at 11.
        model.store.push_back(1e300);
    } else {
        record.count = m_scratch.size() - start;
    }
    sets.push_back(std::move(record));
}

// ---- standard models

void NmfParse::ParseStandardHeader(NmfModel& model)
{
    struct Termination {
        char kind;
        int port;
        std::complex<double> value;
        int line;
    };
    // Collected and applied after the loop, because NPORTS may come after a termination that names
    // a port.
    std::vector<Termination> terminations;
    std::vector<NmfParameter> params;
    while (ReadTokens('=')) {
        if (!m_tokens.empty() && Is(m_tokens[0], "begin")) {
            PushBack();
            break;
        }
        if (m_tokens.empty() || !Is(m_tokens[0], "var"))
            Fail("In NMF file head the line not started with \"VAR\".");
        // IsKey holds when an odd number of "=" follows the word, so "var nports 2" is refused.
        if (m_tokens.size() < 2 || !IsKey(1))
            Fail("Encounter invalid token \"" + std::string(m_tokens.size() < 2 ? "" : m_tokens[1]) +
                 "\" or missing \"=\".");
        const std::string_view key = m_tokens[1];
        const std::string_view value = m_tokens.size() > 2 ? m_tokens[2] : std::string_view();
        const bool single = m_tokens.size() == 3;
        // The value of a declared parameter opens the first data set.
        if (std::any_of(params.begin(), params.end(), [&](const NmfParameter& p) { return EqualsNoCase(p.name, key); })) {
            PushBack();
            break;
        }
        if (Is(key, "nports")) {
            int n = 0;
            const auto r = std::from_chars(value.data(), value.data() + value.size(), n);
            // std::from_chars would take a "-", hence the sign test. Zero passes here and is
            // refused after the loop, together with a missing statement.
            if (!single || value.empty() || value[0] == '-' || value[0] == '+' || r.ec != std::errc() ||
                r.ptr != value.data() + value.size() || n > kMaxPorts)
                Fail("Invalid port number specification statement.");
            model.ports = n;
        } else if (Is(key, "modeltype")) {
            if (single && Is(value, "s"))
                model.networkType = kNmfNetworkS;
            else if (single && Is(value, "y"))
                model.networkType = kNmfNetworkY;
            else if (single && Is(value, "z"))
                model.networkType = kNmfNetworkZ;
            else
                Fail("Invalid model type specification statement.");
        } else if (Is(key, "format")) {
            if (single && Is(value, "ri"))
                model.format = kNmfFormatRI;
            else if (single && Is(value, "ma"))
                model.format = kNmfFormatMA;
            else if (single && Is(value, "db"))
                model.format = kNmfFormatDB;
            else if (single && Is(value, "dbm"))
                model.format = kNmfFormatDBM;
            else
                Fail("Invalid complex format specification statement.");
        } else if (Is(key, "interpolation")) {
            if (!single || !Is(value, "linear"))
                Fail("Invalid interpolation type specification statement.");
            model.interpolation = 2;
        } else if (Is(key, "parameter")) {
            ParseParameterDefinition(model, params, 2);
        } else {
            // A termination: G, R, Y or Z and an optional port number.
            const char kind = Lower(key[0]);
            // 0 means that no port was named and the value applies to all of them; a written 0 is
            // refused below to keep the two apart.
            int port = 0;
            const std::string_view digits = key.substr(1);
            if (kind != 'g' && kind != 'r' && kind != 'y' && kind != 'z')
                Fail("Encounter invalid token \"" + std::string(key) + "\" or missing \"=\".");
            if (!digits.empty()) {
                const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), port);
                if (r.ec != std::errc() || r.ptr != digits.data() + digits.size() || digits[0] == '-')
                    Fail("Invalid termination specification statement.");
                if (port <= 0)
                    Fail("Port number can not be 0 or negative.");
            }
            // The value is the text after the "=".
            const size_t eq = m_line.find('=');
            std::string_view text = std::string_view(m_line).substr(eq + 1);
            while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
                text.remove_prefix(1);
            while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
                text.remove_suffix(1);
            if (text.size() > kMaxTerminationText)
                Fail("termination value token is too long to process.");
            std::complex<double> v;
            if (kind == 'g' || kind == 'r') {
                double re = 0;
                if (!ParseStrictNumber(text, re))
                    Fail("Invalid termination specification statement.");
                v = re;
            } else {
                const size_t comma = text.find(',');
                double re = 0, im = 0;
                // The form is "(re,im)". The first piece runs from behind the parenthesis to the
                // comma, the second from behind the comma to the closing parenthesis.
                if (text.size() < 2 || text.front() != '(' || text.back() != ')' || comma == std::string_view::npos ||
                    !ParseStrictNumber(text.substr(1, comma - 1), re) ||
                    !ParseStrictNumber(text.substr(comma + 1, text.size() - comma - 2), im))
                    Fail("Invalid termination specification statement.");
                v = {re, im};
            }
            // G and Y are inverted into impedances below, so zero has to be refused before the
            // division.
            if ((kind == 'g' || kind == 'y') && v == std::complex<double>())
                Fail("Invalid termination specification statement.");
            terminations.push_back({kind, port, v, LineNumber()});
        }
    }
    if (model.ports <= 0)
        Fail("Invalid port number specification statement.");
    // Ports without a termination keep 50 ohms.
    model.referenceImpedances.assign(static_cast<size_t>(model.ports), 50.0);
    for (const Termination& t : terminations) {
        if (t.port > model.ports)
            Fail("In a termination specification port number larger than that in NPORTS statement.");
        // An admittance turns into an impedance: "g = 0.02" gives 50.
        const std::complex<double> z = t.kind == 'g' || t.kind == 'y' ? 1.0 / t.value : t.value;
        // Applied in the order of the text, so a later one wins: "r = 75" after "r2 = 25" sets
        // port 2 to 75 as well.
        if (t.port == 0)
            std::fill(model.referenceImpedances.begin(), model.referenceImpedances.end(), z);
        else
            model.referenceImpedances[static_cast<size_t>(t.port - 1)] = z;
    }
    if (params.empty())
        Fail("Not enough parameters specified.");
    // The last parameter becomes the independent variable, along which the rows of a set run. This
    // has to be tested before FinishParameters moves it out of params.
    if (!params.back().interpolation)
        Fail("Last parameter must be interpolatable.");
    if (!Is(params.back().name, "freq"))
        Message("Warning:  Usually last parameter should be FREQ.");
    FinishParameters(model, params);
}

void NmfParse::ParseStandardDataSet(NmfModel& model)
{
    NmfDataSetRecord record;
    record.parameterValues = ParseParameterValues(model);
    if (m_ended || m_tokens.size() != 2 || !Is(m_tokens[0], "begin") ||
        !(Is(m_tokens[1], "acdata") || Is(m_tokens[1], "ndata")))
        Syntax("Invalid BIGIN statemen.");
    const bool noise = Is(m_tokens[1], "ndata");
    const int n = model.ports;

    // Options: the frequency unit, the network (or noise) type, the format, the reference.
    int unitClass = model.independent.unitClass;
    // Local copies of the header's settings, so an option line affects this set and not the ones
    // after it.
    double unitScale = model.independent.scale;
    int type = noise ? (n == 2 ? 0 : 1) : model.networkType;  // noise: 0 NPARAM, 1 ICOR
    int format = model.format;
    // Negative until a "%" line has given the number of words per row.
    int words = -1;
    std::vector<double>& values = m_values;
    values.clear();
    bool firstRow = true;
    bool inColumns = false;
    for (;;) {
        if (ReadLine() < 0)
            Fail("Invalid statement or invalid EOF.");
        if (m_line[0] == '#') {
            const std::string rest = m_line.substr(1);
            // The mark is cut off through a copy, and Tokenize runs after the change because its
            // tokens point into m_line.
            m_line = rest;
            Tokenize('=');
            bool ok = true;
            size_t i = 0;
            // An option line has a group of three words, a reference clause, or both: "# GHz S MA
            // R 50" or "# R 50". The index i then stands where the clause has to begin, and an
            // empty line changes nothing.
            if (!m_tokens.empty() && !Is(m_tokens[0], "r")) {
                ok = m_tokens.size() >= 3 && LookupNmfUnit(m_tokens[0], unitClass, unitScale);
                if (ok && !noise) {
                    if (Is(m_tokens[1], "s"))
                        type = kNmfNetworkS;
                    else if (Is(m_tokens[1], "y"))
                        type = kNmfNetworkY;
                    else if (Is(m_tokens[1], "z"))
                        type = kNmfNetworkZ;
                    else
                        ok = false;
                } else if (ok) {
                    if (Is(m_tokens[1], "nparam"))
                        type = 0;
                    else if (Is(m_tokens[1], "icor"))
                        type = 1;
                    else
                        ok = false;
                }
                if (ok) {
                    if (Is(m_tokens[2], "ri"))
                        format = kNmfFormatRI;
                    else if (Is(m_tokens[2], "ma"))
                        format = kNmfFormatMA;
                    else if (Is(m_tokens[2], "db"))
                        format = kNmfFormatDB;  // refused below for NPARAM noise
                    else if (Is(m_tokens[2], "dbm"))
                        format = kNmfFormatDBM;
                    else
                        ok = false;
                }
                i = 3;
            }
            if (ok && i < m_tokens.size()) {
                NmfNumber r;
                // Exactly two words may remain, so text behind the reference value is refused.
                ok = m_tokens.size() == i + 2 && Is(m_tokens[i], "r") && ParseNmfNumber(m_tokens[i + 1], r);
                record.reference = r.value;
            }
            if (!ok)
                Syntax("Invalid network or noise option line.");
            inColumns = false;
            continue;
        }
        if (m_line[0] == '%') {
            m_line = m_line.substr(1);
            Tokenize('=');
            // A column line holds names alone; their number is what counts, and the names
            // themselves are not kept.
            for (std::string_view t : m_tokens) {
                NmfNumber num;
                if (ParseNmfNumber(t, num))
                    Syntax("Invalid token in format line.");
            }
            words = static_cast<int>(m_tokens.size());
            inColumns = true;
            continue;
        }
        Tokenize('=');
        if (m_tokens.size() == 1 && Is(m_tokens[0], "end"))
            break;
        if (m_tokens.empty())
            Syntax("Invalid statement line.");
        NmfNumber probe;
        // A line that starts with no number can only carry on the column names, and just directly
        // behind a "%" line or such a continuation. The first data row or option line closes that
        // possibility.
        if (!ParseNmfNumber(m_tokens[0], probe)) {
            if (!inColumns)
                Syntax("Invalid statement line.");
            for (std::string_view t : m_tokens)
                if (ParseNmfNumber(t, probe))
                    Syntax("Invalid token in continue format line.");
            words += static_cast<int>(m_tokens.size());
            continue;
        }
        inColumns = false;
        if (firstRow)
            record.first = m_lineOffset;
        firstRow = false;
        if (!RowNumbers(m_row))
            Syntax("Invalid token in data line.");
        // Numbers are gathered without regard to line ends, so one matrix row may spread over
        // several lines. The division into rows comes from words, after the set has been read.
        for (const NmfNumber& v : m_row)
            values.push_back(v.value);
    }

    // Checks of the finished set.
    const int full = 2 * n * n + 1;
    // A row holds the frequency and a pair per entry, for the whole matrix or its upper triangle:
    // two ports give 9 or 7 numbers, one port gives 3 either way.
    const int upper = n * (n + 1) + 1;
    // Without a "%" line the full matrix is assumed, or five numbers for NPARAM noise.
    if (words < 0)
        words = noise && type == 0 ? 5 : full;
    if (values.empty())
        Fail("No data in previous data set.");
    if (!noise) {
        if (words != full && words != upper)
            Fail("Port number not match the data number specified in format line of previous data set.");
        // The numbers must make whole rows, or the loops below would read past the end of values.
        if (values.size() % static_cast<size_t>(words) != 0)
            Fail("Network data number not match format line in previous set.");
        // An option line may repeat the header's network type but not change it; entries are
        // converted between number formats, not between S, Y and Z.
        if (type != model.networkType)
            Syntax("Invalid network or noise option line.");
    } else {
        if (type == 0 && (n != 2 || words != 5))
            Fail("Noice type not match port number or data number in previous dataset.");
        if (type == 1 && words != full)
            Fail("Port number not match the noise data number specified in format line of previous data set.");
        if (values.size() % static_cast<size_t>(words) != 0)
            Fail("Noise data number not match format line in previous set.");
        if (type == 0 && format == kNmfFormatDB)
            Fail("In previous dataset, complex type can not be DB when noise type is NPARAM.");
    }
    // The ratio of two scales means something just within one unit class.
    if (unitClass != model.independent.unitClass)
        Fail("Invalid unit type in optional format line in previous dataset.");

    // Rows in the header's format, the frequency in the independent variable's unit, an upper
    // triangle mirrored into the full matrix.
    const double frequencyScale = unitScale / model.independent.scale;
    // Network rows are stored full even when the text gave a triangle, so readers see one layout;
    // noise rows keep their own width.
    record.rowWidth = noise ? words : full;
    std::vector<double>& stored = Target(model);
    const size_t start = stored.size();
    const size_t rows = values.size() / static_cast<size_t>(words);
    // Keeps stored numbers below the 1e300 that marks the end of a set; infinity is caught as
    // well.
    auto cap = [](double v) { return v >= 1e300 ? 9.99e299 : v; };
    for (size_t r = 0; r < rows; ++r) {
        const double* row = values.data() + r * static_cast<size_t>(words);
        // With the header in GHz and the set in MHz the factor is 1e-3, so 500 is stored as 0.5.
        stored.push_back(cap(row[0] * frequencyScale));
        // Noise numbers keep the format of the text; conversion applies to network entries.
        if (noise) {
            for (int k = 1; k < words; ++k)
                stored.push_back(cap(row[k]));
            continue;
        }
        const size_t base = stored.size();
        // The row's full space is made first, because a mirrored entry is written ahead of the
        // position reached so far.
        stored.resize(base + static_cast<size_t>(full - 1));
        int at = 1;
        for (int i = 0; i < n; ++i) {
            // A triangle lists (0,0), (0,1), (1,1) for two ports: each row starts at its diagonal,
            // while at simply runs through the numbers given.
            for (int j = words == full ? 0 : i; j < n; ++j) {
                double a = row[at], b = row[at + 1];
                at += 2;
                ConvertPair(format, model.format, a, b);
                const size_t ij = base + 2 * static_cast<size_t>(i * n + j);
                stored[ij] = cap(a);
                stored[ij + 1] = cap(b);
                if (words != full) {
                    // The mirrored copy makes the matrix symmetric; on the diagonal it writes the
                    // entry onto itself.
                    const size_t ji = base + 2 * static_cast<size_t>(j * n + i);
                    stored[ji] = stored[ij];
                    stored[ji + 1] = stored[ij + 1];
                }
            }
        }
    }
    StoreSet(model, noise ? model.noiseSets : model.networkSets, std::move(record), start, noise);
}

}  // namespace

bool LookupNmfUnit(std::string_view word, int& unitClass, double& scale)
{
    // On failure unitClass and scale keep their values, so a caller's defaults survive a word that
    // is no unit.
    for (const UnitSuffix& u : kUnitSuffixes)
        if (EqualsNoCase(word, u.name)) {
            unitClass = u.unitClass;
            scale = u.scale;
            return true;
        }
    return false;
}

bool ParseNmfNumber(std::string_view token, NmfNumber& number)
{
    if (token.empty())
        return false;
    const char c0 = token[0];
    // Quick refusal of words. The parsers use this function to tell names from numbers, so a word
    // that starts with a letter is never a number here.
    if (!IsDigit(c0) && c0 != '+' && c0 != '-' && c0 != '.')
        return false;
    size_t i = 0;
    if (c0 == '+' || c0 == '-')
        ++i;
    int digits = 0;
    bool dot = false;
    for (; i < token.size(); ++i) {
        if (IsDigit(token[i]))
            ++digits;
        else if (token[i] == '.' && !dot)
            dot = true;
        else
            break;
    }
    if (digits == 0)
        return false;
    // An exponent: "e", or "d" not followed by "b", an optional sign and a digit.
    bool fortran = false;
    if (i < token.size()) {
        const char e = Lower(token[i]);
        // "3d5" is a Fortran exponent and gives 3e5, while in "3dB" the "b" marks a unit.
        const bool marker = e == 'e' || (e == 'd' && !(i + 1 < token.size() && Lower(token[i + 1]) == 'b'));
        size_t k = i + 1;
        if (marker && k < token.size() && (token[k] == '+' || token[k] == '-'))
            ++k;
        // The mark counts as an exponent when a digit follows; otherwise i stays put and the
        // letters go to the unit lookup, which refuses "5e".
        if (marker && k < token.size() && IsDigit(token[k])) {
            while (k < token.size() && IsDigit(token[k]))
                ++k;
            i = k;
            fortran = e == 'd';
        }
    }
    double value = 0;
    // Gets the number without its suffix. The flag is set just when a "d" exponent was found, so
    // the copy with a replaced letter is made when needed.
    if (!ToDouble(token.substr(0, i), value, fortran))
        return false;
    number.scale = 1.0;
    number.unitClass = kNmfUnitNone;
    number.endsInLetter = false;
    if (i < token.size()) {
        // The entire rest must be a known unit: "10mV" gives 0.01, "2e3GHz" gives 2e12, and
        // "10xyz" is refused.
        if (!LookupNmfUnit(token.substr(i), number.unitClass, number.scale))
            return false;
        // Tells callers that the value carries its own scale, so that they leave out that of the
        // column or parameter. A "%" is no letter and leaves the flag false.
        number.endsInLetter = IsLetter(token.back());
    }
    number.value = value * number.scale;
    return true;
}

NmfModelList ParseNmfText(std::string_view text, int storageMode, const NmfDiagnosticHook& hook,
                          const std::string& name)
{
    // Mode 0 means automatic: values are kept in memory up to the size limit and left in the text
    // beyond it.
    if (storageMode == 0)
        storageMode = text.size() <= kNmfMemoryLimitBytes ? kNmfStoreMemory : kNmfStoreFile;
    if (storageMode != kNmfStoreMemory && storageMode != kNmfStoreFile) {
        if (hook)
            hook(-1, "Invalid STOREMOD value.");
        return {};
    }
    try {
        NmfParse parse(text, storageMode, hook, name);
        // A refused statement does not arrive here, since Run catches BlockFailure itself; what
        // remains are standard exceptions such as a failed allocation. The hook gets line -1, as
        // no line is to blame.
        return parse.Run();
    } catch (const std::exception&) {
        if (hook)
            hook(-1, "Not enough memory to allocate parser buffer.");
        return {};
    }
}

NmfModelList ParseNmfFile(const std::string& path, int storageMode, const NmfDiagnosticHook& hook)
{
    // Tested before the file is opened, so a wrong mode costs no read; 0 is let through for
    // ParseNmfText to resolve.
    if (storageMode < 0 || storageMode > kNmfStoreFile) {
        if (hook)
            hook(-1, "Invalid STOREMOD value.");
        return {};
    }
    std::error_code ec;
    // The absolute path becomes the base of the model names, so they do not depend on the working
    // directory of a later reader.
    const std::string full = std::filesystem::absolute(path, ec).string();
    if (ec)
        return {};
    std::string bytes;
    constexpr std::uintmax_t kMaxBytes = std::uintmax_t{1} << 30;
    // Up to 1 GiB is read. A failed read gives an empty list without calling the hook, so a caller
    // who needs the cause has to test the file itself.
    if (tabfile::ReadWhole(full, kMaxBytes, bytes) != tabfile::ReadStatus::kRead)
        return {};
    return ParseNmfText(bytes, storageMode, hook, full);
}
