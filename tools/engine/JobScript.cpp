/*
 * Turns the text of a job script into a list of checked steps, and describes a step as one line of
 * text. ParseJobScript cuts the text into lines and Tokenize cuts a line into words; a Parser made
 * for that line reads them as a step or, while a result block is open, as a line of that block.
 * Rules of a single line are checked at once, while rules that span lines wait for CheckResult at
 * the block's "end". The first problem stops the reading and is reported with a line number. The
 * checks share FormValue with the code that evaluates quantities.
 */
#include "tools/engine/JobScript.h"

#include "platform/win/CodePage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>
#include <tuple>

namespace engine_tool {

namespace {

// The quoted flag keeps a quoted word apart from a bare one with the same characters. An error
// argument 12 becomes an integer, whereas "12" in quotes stays text.
struct Token {
    std::wstring text;
    bool quoted = false;
};

void AppendUtf8Char(std::string& out, char32_t c)
{
    std::wstring w(1, static_cast<wchar_t>(c));
    out += win::WideToUtf8(w);
}

// The value of a hexadecimal digit, or -1 for any other character, so that callers can use the
// sign as the test for a digit.
int Hex(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Splits a line into words; false with a problem for an unclosed quote or a bad escape.
bool Tokenize(std::string_view line, std::vector<Token>& out, std::string& problem)
{
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // The carriage return counts as white space, so scripts with CRLF line ends read like
        // those with LF alone.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // A comment starts only where a word could start. In a#b the sign is part of the word,
        // because the loop below stops at white space and nothing else.
        if (c == '#') break;
        Token t;
        if (c != '"') {
            std::size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
            t.text = win::Utf8ToWide(line.substr(start, i - start));
            out.push_back(std::move(t));
            continue;
        }
        t.quoted = true;
        ++i;
        std::string bytes;
        bool closed = false;
        while (i < line.size()) {
            char d = line[i++];
            if (d == '"') {
                closed = true;
                break;
            }
            if (d != '\\') {
                bytes.push_back(d);
                continue;
            }
            // A backslash as the last character of the line leaves closed false and is reported as
            // an unclosed quote.
            if (i >= line.size()) break;
            char e = line[i++];
            switch (e) {
            case '"': bytes.push_back('"'); break;
            case '\\': bytes.push_back('\\'); break;
            case 'n': bytes.push_back('\n'); break;
            case 't': bytes.push_back('\t'); break;
            case '0': bytes.push_back('\0'); break;
            case 'x': {
                // The length is tested first, so that both digits can be read without running past
                // the line.
                if (i + 2 > line.size() || Hex(line[i]) < 0 || Hex(line[i + 1]) < 0) {
                    problem = "bad \\x escape";
                    return false;
                }
                // The two digits name a code point, not a raw byte: \xE9 is stored as the two
                // bytes C3 A9.
                AppendUtf8Char(bytes, static_cast<char32_t>(Hex(line[i]) * 16 + Hex(line[i + 1])));
                i += 2;
                break;
            }
            case 'u': {
                if (i >= line.size() || line[i] != '{') {
                    problem = "bad \\u escape";
                    return false;
                }
                ++i;
                std::uint32_t cp = 0;
                int digits = 0;
                // At most six digits are taken. A seventh then stands where the closing brace is
                // expected and makes the escape bad, and the value cannot overflow 32 bits.
                while (i < line.size() && Hex(line[i]) >= 0 && digits < 6) {
                    cp = cp * 16 + static_cast<std::uint32_t>(Hex(line[i++]));
                    ++digits;
                }
                // Besides a missing digit or brace, this refuses values above 10FFFF and the
                // surrogate range D800 to DFFF, which are no characters on their own.
                if (digits == 0 || i >= line.size() || line[i] != '}' || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
                    problem = "bad \\u escape";
                    return false;
                }
                ++i;
                AppendUtf8Char(bytes, cp);
                break;
            }
            default: problem = std::string("unknown escape \\") + e; return false;
            }
        }
        if (!closed) {
            problem = "unclosed quote";
            return false;
        }
        // Decoded per piece so that "\0" stays an embedded zero.
        std::wstring text;
        std::size_t from = 0;
        // The loop runs one step past the last byte so that the final piece is converted too. For
        // the bytes a, 0, b it converts "a" at k = 1, appends the zero, and converts "b" at k = 3.
        for (std::size_t k = 0; k <= bytes.size(); ++k) {
            if (k == bytes.size() || bytes[k] == '\0') {
                text += win::Utf8ToWide(std::string_view(bytes).substr(from, k - from));
                if (k < bytes.size()) text.push_back(L'\0');
                from = k + 1;
            }
        }
        t.text = std::move(text);
        out.push_back(std::move(t));
    }
    return true;
}

std::string Narrow(const std::wstring& w) { return win::WideToUtf8(w); }

// Accepts a decimal integer that fills the whole word, so "12a" fails, as does a value beyond 64
// bits. On failure v may still have been overwritten.
bool ToInteger(const std::wstring& w, long long& v)
{
    std::string s = Narrow(w);
    if (s.empty()) return false;
    const char* b = s.data();
    // std::from_chars takes a leading minus but no plus, so the plus is stepped over here.
    if (*b == '+') ++b;
    auto [end, ec] = std::from_chars(b, s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size();
}

bool ToReal(const std::wstring& w, double& v)
{
    std::string s = Narrow(w);
    if (s.empty()) return false;
    const char* b = s.data();
    if (*b == '+') ++b;
    auto [end, ec] = std::from_chars(b, s.data() + s.size(), v);
    // std::from_chars also reads "inf" and "nan"; the finiteness test keeps both out of the
    // script's numbers.
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(v);
}

// Holds the words of one line and is discarded with it. Its methods answer true, or false with the
// reason in problem, and the caller adds the line number. They take words[0] to be the name of the
// line, so an empty line must not get this far.
struct Parser {
    std::vector<Token> words;
    std::string problem;
    int line = 0;

    // Counts the arguments without the name in words[0]; both bounds are inclusive and SIZE_MAX
    // stands for no upper bound. The other methods index words without a test of their own, so
    // Count has to come before them.
    bool Count(std::size_t least, std::size_t most)
    {
        std::size_t n = words.size() - 1;
        if (n >= least && n <= most) return true;
        problem = "step '" + Narrow(words[0].text) + "' takes ";
        if (least == most)
            problem += std::to_string(least);
        else if (most == SIZE_MAX)
            problem.append("at least ").append(std::to_string(least));
        else
            problem.append(std::to_string(least)).append(" to ").append(std::to_string(most));
        problem += least == 1 && most == 1 ? " argument" : " arguments";
        return false;
    }
    // The bounds are inclusive. A number outside them still lands in v, so the value may be used
    // only when the answer is true.
    bool Integer(std::size_t i, long long lo, long long hi, long long& v, const char* what)
    {
        if (ToInteger(words[i].text, v) && v >= lo && v <= hi) return true;
        problem = std::string("bad ") + what + " '" + Narrow(words[i].text) + "'";
        return false;
    }
    bool Real(std::size_t i, double& v, const char* what)
    {
        if (ToReal(words[i].text, v)) return true;
        problem = std::string("bad ") + what + " '" + Narrow(words[i].text) + "'";
        return false;
    }
    // Takes a severity by name or as its number 0 to 2; "error" and "1" give the same value.
    bool Severity(std::size_t i, long long& v)
    {
        const std::wstring& s = words[i].text;
        if (s == L"warning") v = 0;
        else if (s == L"error") v = 1;
        else if (s == L"info") v = 2;
        else return Integer(i, 0, 2, v, "severity");
        return true;
    }
    // Decides an argument's type in three stages: a quoted word is text, a prefix such as short:
    // or float: fixes the type, and a bare word becomes the first of integer, real and text that
    // fits. So 12 is an integer, 3000000000 exceeds 32 bits and becomes a double, and 12V becomes
    // text.
    bool Argument(const Token& t, engine_messages::EngineArgument& a)
    {
        using engine_messages::EngineArgument;
        if (t.quoted) {
            a = EngineArgument::Text(Narrow(t.text));
            return true;
        }
        auto typed = [&](const wchar_t* prefix) { return t.text.rfind(prefix, 0) == 0; };
        long long i = 0;
        double d = 0;
        // Everything after the first colon, so text:a:b yields "a:b". It is used only by the
        // branches with a prefix; a bare word with a colon in it is kept whole.
        std::wstring rest = t.text.substr(t.text.find(L':') == std::wstring::npos ? 0 : t.text.find(L':') + 1);
        if (typed(L"int:")) {
            if (!ToInteger(rest, i) || i < INT32_MIN || i > INT32_MAX) return Bad(t);
            a = EngineArgument::Integer(i);
        } else if (typed(L"short:")) {
            if (!ToInteger(rest, i) || i < INT16_MIN || i > INT16_MAX) return Bad(t);
            a = EngineArgument::Short(static_cast<short>(i));
        } else if (typed(L"float:")) {
            // Keeps the value inside the range of a float before the cast, since converting a
            // larger double would be undefined.
            if (!ToReal(rest, d) || std::fabs(d) > 3.4e38) return Bad(t);
            a = EngineArgument::Float(static_cast<float>(d));
        } else if (typed(L"double:")) {
            if (!ToReal(rest, d)) return Bad(t);
            a = EngineArgument::Double(d);
        } else if (typed(L"text:")) {
            a = EngineArgument::Text(Narrow(rest));
        } else if (ToInteger(t.text, i) && i >= INT32_MIN && i <= INT32_MAX) {
            a = EngineArgument::Integer(i);
        } else if (ToReal(t.text, d)) {
            a = EngineArgument::Double(d);
        } else {
            a = EngineArgument::Text(Narrow(t.text));
        }
        return true;
    }
    // Answers false in every case, so a caller can record the bad word and leave in one statement.
    bool Bad(const Token& t)
    {
        problem = "bad value '" + Narrow(t.text) + "'";
        return false;
    }

    // Appends all words from the given index on, and succeeds with nothing added when there are
    // none. How many numbers a line needs is therefore left to the caller.
    bool Numbers(std::size_t from, std::vector<double>& out)
    {
        for (std::size_t i = from; i < words.size(); ++i) {
            double v = 0;
            if (!Real(i, v, "number")) return false;
            out.push_back(v);
        }
        return true;
    }

    // A sweep's values from words[at]: "values V..." or "linear A B N".
    bool Values(std::size_t at, std::vector<double>& out)
    {
        if (words[at].text == L"values") {
            if (words.size() < at + 2) {
                problem = "'values' needs at least one value";
                return false;
            }
            return Numbers(at + 1, out);
        }
        if (words[at].text == L"linear") {
            double from = 0, to = 0;
            long long n = 0;
            // The word itself and its three numbers must be the rest of the line, hence exactly
            // four words from here.
            if (words.size() != at + 4) {
                problem = "'linear' takes 3 numbers";
                return false;
            }
            if (!Real(at + 1, from, "start") || !Real(at + 2, to, "stop") ||
                !Integer(at + 3, 1, static_cast<long long>(kMaxResultPoints), n, "count"))
                return false;
            // Both ends are included: "linear 0 10 5" gives 0, 2.5, 5, 7.5 and 10. A count of 1
            // gives just the start, which avoids a division by n - 1 = 0.
            for (long long i = 0; i < n; ++i)
                out.push_back(n == 1 ? from : from + (to - from) * static_cast<double>(i) / static_cast<double>(n - 1));
            return true;
        }
        problem = "expected 'values' or 'linear', not '" + Narrow(words[at].text) + "'";
        return false;
    }

    // A quantity's form from words[at] and its numbers after it.
    bool Form(std::size_t at, ResultQuantity& q)
    {
        // Guards the callers whose optional words may have used up the line.
        if (at >= words.size()) {
            problem = "a form is missing";
            return false;
        }
        const std::wstring& form = words[at].text;
        if (!Numbers(at + 1, q.numbers)) return false;
        const std::size_t n = q.numbers.size();
        if (form == L"values") {
            q.form = ResultQuantity::kValues;
            if (n == 0) {
                problem = "'values' needs at least one value";
                return false;
            }
        } else if (form == L"constant") {
            q.form = ResultQuantity::kConstant;
            // Whether a second number is allowed depends on q.complex, so the caller must set that
            // field before it calls Form.
            if (n != 1 && !(q.complex && n == 2)) {
                problem = q.complex ? "'constant' takes 1 or 2 numbers" : "'constant' takes 1 number";
                return false;
            }
        } else if (form == L"linear" || form == L"pole") {
            q.form = form == L"linear" ? ResultQuantity::kLinear : ResultQuantity::kPole;
            if (n != 2) {
                problem = "'" + Narrow(form) + "' takes 2 numbers";
                return false;
            }
            // FormValue divides by the second number of a pole, so zero is refused here.
            if (q.form == ResultQuantity::kPole && q.numbers[1] == 0) {
                problem = "a pole at 0";
                return false;
            }
        } else {
            problem = "unknown form '" + Narrow(form) + "'";
            return false;
        }
        return true;
    }

    // "oscillation F...", "spectrum values V... | linear A B N" or "probe FORM" in an
    // oscillator analysis; each once.
    bool OscillatorLine(ResultAnalysis& a)
    {
        const std::wstring& k = words[0].text;
        if (a.type != "OSC") {
            problem = "'" + Narrow(k) + "' in an analysis that is no oscillator analysis (OSC)";
            return false;
        }
        if (a.IsNetwork()) {
            problem = "an oscillator analysis has no network data";
            return false;
        }
        const bool given = k == L"oscillation" ? !a.oscillation.empty() : k == L"spectrum" ? !a.spectrum.empty() : a.hasProbe;
        if (given) {
            problem = "'" + Narrow(k) + "' is given twice";
            return false;
        }
        if (k == L"probe") {
            if (!Count(1, SIZE_MAX)) return false;
            a.probe.name = "I(Probe)";
            a.probe.complex = true;
            a.probe.line = line;
            if (!Form(1, a.probe)) return false;
            a.hasProbe = true;
            return true;
        }
        if (k == L"spectrum") a.spectrumLine = line;
        std::vector<double>& out = k == L"oscillation" ? a.oscillation : a.spectrum;
        // An oscillation frequency can follow the name directly, whereas a spectrum needs the word
        // "values" or "linear" as well, hence at least 2 arguments.
        if (!Count(k == L"oscillation" ? 1 : 2, SIZE_MAX)) return false;
        if (!(k == L"oscillation" ? Numbers(1, out) : Values(1, out))) return false;
        for (double f : out)
            if (f < 0) {
                problem = "a negative frequency";
                return false;
            }
        return true;
    }

    // "noise FMIN-FORM RN-FORM GOPT-FORM": three forms, each a form's name and its numbers.
    bool NoiseLine(ResultAnalysis& a)
    {
        if (a.IsTVNoise()) {
            problem = "'noise' in a time-varying noise analysis (its noise is given by 'noise-figure', "
                      "'conversion-gain' and 'output-noise')";
            return false;
        }
        if (a.IsTone() || a.IsOscillator()) {
            problem = "'noise' in an analysis without network data";
            return false;
        }
        if (a.hasNoise) {
            problem = "'noise' is given twice";
            return false;
        }
        auto isForm = [](const std::wstring& w) {
            return w == L"values" || w == L"constant" || w == L"linear" || w == L"pole";
        };
        std::vector<std::size_t> starts;
        // Finds where each form begins by looking for bare form names. For "noise constant 1.2
        // linear 10 0.5 constant 0.3 0.1" the starts are 1, 3 and 6, and the parts run from 1 to
        // 3, 3 to 6 and 6 to 9, each end excluded.
        for (std::size_t i = 1; i < words.size(); ++i)
            if (!words[i].quoted && isForm(words[i].text)) starts.push_back(i);
        // The first argument has to be a form name, otherwise the words before the first start
        // would be dropped without a message.
        if (words.size() < 2 || starts.empty() || starts.front() != 1) {
            problem = words.size() < 2 ? "'noise' takes the forms of FMIN, RN and GOPT"
                                       : "expected a form, not '" + Narrow(words[1].text) + "'";
            return false;
        }
        if (starts.size() != 3) {
            problem = "'noise' takes 3 forms (FMIN, RN and GOPT), not " + std::to_string(starts.size());
            return false;
        }
        ResultQuantity* parts[] = {&a.fmin, &a.rn, &a.gopt};
        const char* names[] = {"FMIN", "RN", "GOPT"};
        for (std::size_t p = 0; p < 3; ++p) {
            const std::size_t end = p + 1 < starts.size() ? starts[p + 1] : words.size();
            // Each part is copied behind the line's name into a parser of its own. Form reads
            // numbers up to the end of its words, so it needs a line that stops where the next
            // part begins.
            Parser form;
            form.words.push_back(words[0]);
            form.words.insert(form.words.end(), words.begin() + static_cast<std::ptrdiff_t>(starts[p]),
                              words.begin() + static_cast<std::ptrdiff_t>(end));
            ResultQuantity& q = *parts[p];
            q = ResultQuantity();
            q.name = names[p];
            // GOPT is the complex one of the three, so its constant may have two numbers and its
            // listed values are pairs.
            q.complex = p == 2;
            q.line = line;
            if (!form.Form(1, q)) {
                problem = std::string(names[p]) + ": " + form.problem;
                return false;
            }
        }
        a.hasNoise = true;
        return true;
    }

    // "noise-output NAME...", "noise-component NAME TOPOLOGY" or "noise-source NAME [at
    // OUTPUT] FORM" in a network analysis.
    bool ContributionLine(ResultAnalysis& a)
    {
        const std::wstring& k = words[0].text;
        // A time-varying noise analysis has a tone and is still allowed contributions, so it is
        // excepted before the tone is tested.
        if (!a.IsTVNoise() && (a.IsTone() || a.IsOscillator())) {
            problem = "'" + Narrow(k) + "' in an analysis without network data";
            return false;
        }
        if (k == L"noise-output") {
            if (!Count(1, SIZE_MAX)) return false;
            // Keeps the first of possibly several lines, for problems that are found at the end of
            // the block.
            if (a.noiseOutputLine == 0) a.noiseOutputLine = line;
            for (std::size_t i = 1; i < words.size(); ++i) {
                const std::string name = Narrow(words[i].text);
                if (name.empty() || std::find(a.noiseOutputs.begin(), a.noiseOutputs.end(), name) != a.noiseOutputs.end()) {
                    problem = name.empty() ? "an empty noise output name" : "noise output '" + name + "' is given twice";
                    return false;
                }
                a.noiseOutputs.push_back(name);
            }
            return true;
        }
        if (k == L"noise-component") {
            if (!Count(2, 2)) return false;
            ResultNoiseComponent c;
            c.name = Narrow(words[1].text);
            c.topology = Narrow(words[2].text);
            c.line = line;
            for (const ResultNoiseComponent& other : a.noiseComponents)
                if (other.name == c.name) {
                    problem = "noise component '" + c.name + "' is given twice";
                    return false;
                }
            if (c.name.empty()) {
                problem = "an empty noise component name";
                return false;
            }
            a.noiseComponents.push_back(std::move(c));
            return true;
        }
        // A source belongs to the component named last before it, which is why the order of the
        // lines matters.
        if (a.noiseComponents.empty()) {
            problem = "'noise-source' before its 'noise-component'";
            return false;
        }
        if (!Count(2, SIZE_MAX)) return false;
        ResultNoiseSource source;
        source.name = Narrow(words[1].text);
        std::size_t at = 2;
        if (words[at].text == L"at" && !words[at].quoted) {
            // Asks for two more words and at least one after them, so words[at] is still valid
            // once at has moved on. In "noise-source shot at out constant 1" at goes from 2 to 4
            // and points at "constant".
            if (!Count(at + 2, SIZE_MAX)) return false;
            source.output = Narrow(words[at + 1].text);
            at += 2;
        }
        if (words[at].text == L"sideband" && !words[at].quoted) {
            if (!a.IsTVNoise()) {
                problem = "a noise source has sidebands only in a time-varying noise analysis (TV_NOISE)";
                return false;
            }
            long long k = 0;
            if (!Count(at + 2, SIZE_MAX) || !Integer(at + 1, -kMaxHarmonic, kMaxHarmonic, k, "sideband")) return false;
            source.oneSideband = true;
            source.sideband = static_cast<int>(k);
            at += 2;
        }
        ResultNoiseComponent& c = a.noiseComponents.back();
        // The name used in messages is that of the component and the source with a space between
        // them.
        source.value.name = c.name + " " + source.name;
        source.value.line = line;
        if (source.name.empty()) {
            problem = "an empty noise source name";
            return false;
        }
        if (!Form(at, source.value)) return false;
        // A source without an output stands for all outputs, and one without a sideband for all
        // sidebands, so it collides with any source of the same name. The same source may be given
        // at 'a' and again at 'b', but not at 'a' and again without an output.
        for (const ResultNoiseSource& other : c.sources) {
            const bool sameOutput = other.output.empty() || source.output.empty() || other.output == source.output;
            const bool sameSideband = !other.oneSideband || !source.oneSideband || other.sideband == source.sideband;
            if (other.name == source.name && sameOutput && sameSideband) {
                problem = "noise source '" + source.name + "' of '" + c.name + "' is given twice" +
                          (source.output.empty() ? "" : " at '" + source.output + "'") +
                          (source.oneSideband ? " at sideband " + std::to_string(source.sideband) : "");
                return false;
            }
        }
        c.sources.push_back(std::move(source));
        return true;
    }

    // "output-probe NAME", "input-probe NAME", "noise-figure|conversion-gain|output-noise
    // OUTPUT FORM" or "noise-sidebands K..." in a time-varying noise analysis.
    bool TVNoiseLine(ResultAnalysis& a)
    {
        const std::wstring& k = words[0].text;
        if (!a.IsTVNoise()) {
            problem = "'" + Narrow(k) + "' in an analysis that is no time-varying noise analysis (TV_NOISE)";
            return false;
        }
        if (k == L"output-probe" || k == L"input-probe") {
            if (!Count(1, 1)) return false;
            // A reference to the member the line names, so that the test for a repetition and the
            // assignment below serve both probes.
            std::string& probe = k == L"output-probe" ? a.outputProbe : a.inputProbe;
            if (!probe.empty()) {
                problem = "'" + Narrow(k) + "' is given twice";
                return false;
            }
            probe = Narrow(words[1].text);
            if (probe.empty()) {
                problem = "an empty probe name";
                return false;
            }
            (k == L"output-probe" ? a.outputProbeLine : a.inputProbeLine) = line;
            return true;
        }
        if (k == L"noise-sidebands") {
            if (!Count(1, SIZE_MAX)) return false;
            // Line numbers start at 1, so 0 means that no such line has been read yet.
            if (a.noiseSidebandLine != 0) {
                problem = "'noise-sidebands' is given twice";
                return false;
            }
            a.noiseSidebandLine = line;
            for (std::size_t i = 1; i < words.size(); ++i) {
                long long sideband = 0;
                if (!Integer(i, -kMaxHarmonic, kMaxHarmonic, sideband, "sideband")) return false;
                if (std::find(a.noiseSidebands.begin(), a.noiseSidebands.end(), sideband) != a.noiseSidebands.end()) {
                    problem = "sideband " + std::to_string(sideband) + " is given twice";
                    return false;
                }
                a.noiseSidebands.push_back(static_cast<int>(sideband));
            }
            return true;
        }
        if (!Count(2, SIZE_MAX)) return false;
        ResultNoiseQuantity q;
        q.output = Narrow(words[1].text);
        // The short names also steer the checks: CheckTVNoise compares them to pick a lower bound
        // and to ask for an input probe. Of the three quantities the output noise alone is
        // complex.
        q.value.name = k == L"noise-figure" ? "NF" : k == L"conversion-gain" ? "CG" : "ONoise";
        q.value.complex = k == L"output-noise";
        q.value.line = line;
        for (const ResultNoiseQuantity& other : a.noiseQuantities)
            if (other.value.name == q.value.name && other.output == q.output) {
                problem = "'" + Narrow(k) + "' of '" + q.output + "' is given twice";
                return false;
            }
        if (!Form(2, q.value)) return false;
        a.noiseQuantities.push_back(std::move(q));
        return true;
    }

    // A line of network data in a time-varying noise analysis.
    bool NotInTVNoise()
    {
        problem.assign(1, '\'').append(Narrow(words[0].text)).append("' in a time-varying noise analysis (its input is an 'input-probe')");
        return false;
    }

    bool Both()
    {
        problem = "an analysis has a tone or network data, not both";
        return false;
    }

    // One line inside a result block; done is set by its "end".
    bool ResultLine(ResultSpec& spec, bool& done)
    {
        const std::wstring& k = words[0].text;
        done = false;
        // The answer of Count decides: an "end" with arguments sets done and still fails, and the
        // caller looks at done only after success.
        if (k == L"end") {
            done = true;
            return Count(0, 0);
        }
        // Starts a new analysis; the lines that follow add to it until the next "analysis" or the
        // end of the block.
        if (k == L"analysis") {
            if (!Count(1, 2)) return false;
            ResultAnalysis a;
            a.line = line;
            a.type = Narrow(words[1].text);
            if (words.size() > 2) a.name = Narrow(words[2].text);
            spec.analyses.push_back(std::move(a));
            return true;
        }
        if (spec.analyses.empty()) {
            problem = "'" + Narrow(k) + "' before the first analysis";
            return false;
        }
        ResultAnalysis& a = spec.analyses.back();
        if (k == L"sweep") {
            if (!Count(2, SIZE_MAX)) return false;
            ResultSweep sw;
            sw.line = line;
            sw.parameter = Narrow(words[1].text);
            // Tested here rather than left to Values, so that the message speaks of a sweep.
            if (words[2].text != L"values" && words[2].text != L"linear") {
                problem = "a sweep takes 'values' or 'linear', not '" + Narrow(words[2].text) + "'";
                return false;
            }
            if (words[2].text == L"values" && words.size() < 4) {
                problem = "a sweep needs at least one value";
                return false;
            }
            if (!Values(2, sw.values)) return false;
            a.sweeps.push_back(std::move(sw));
            return true;
        }
        if (k == L"voltage" || k == L"current") {
            if (!Count(3, SIZE_MAX)) return false;
            ResultQuantity q;
            q.line = line;
            q.current = k == L"current";
            q.name = Narrow(words[1].text);
            std::size_t at = 2;
            // The optional harmonic shifts what follows by two words: the type then stands at
            // index 4 instead of 2. Five arguments leave room for the type and one word after it.
            if (words[2].text == L"harmonic") {
                long long h = 0;
                if (!Count(5, SIZE_MAX) || !Integer(3, 0, kMaxHarmonic, h, "harmonic")) return false;
                q.harmonic = static_cast<int>(h);
                at = 4;
            }
            if (words[at].text != L"real" && words[at].text != L"complex") {
                problem = "a quantity is 'real' or 'complex', not '" + Narrow(words[at].text) + "'";
                return false;
            }
            q.complex = words[at].text == L"complex";
            // "none" keeps the quantity in the analysis with written set to false and without
            // numbers; CheckValueCount then asks for no values.
            if (at + 1 < words.size() && words[at + 1].text == L"none") {
                if (!Count(at + 1, at + 1)) return false;
                q.written = false;
            } else if (!Form(at + 1, q)) {
                return false;
            }
            a.quantities.push_back(std::move(q));
            return true;
        }
        if (k == L"frequencies") {
            // Frequencies and a tone exclude each other, except in a time-varying noise analysis,
            // which needs both.
            if (a.IsTone() && !a.IsTVNoise()) return Both();
            if (!a.frequencies.empty()) {
                problem = "the frequencies are given twice";
                return false;
            }
            if (!Count(2, SIZE_MAX) || !Values(1, a.frequencies)) return false;
            for (double f : a.frequencies)
                if (f < 0) {
                    problem = "a negative frequency";
                    return false;
                }
            return true;
        }
        if (k == L"port") {
            if (a.IsTVNoise()) return NotInTVNoise();
            if (a.IsTone()) return Both();
            if (!Count(1, 2)) return false;
            ResultPort port;
            port.name = Narrow(words[1].text);
            // Real may succeed with zero or a negative impedance, so the message is set here for
            // either failure.
            if (words.size() > 2 && (!Real(2, port.ohms, "impedance") || port.ohms <= 0)) {
                problem = "bad impedance '" + Narrow(words[2].text) + "'";
                return false;
            }
            if (a.ports.size() >= kMaxPorts) {
                problem = "more than " + std::to_string(kMaxPorts) + " ports";
                return false;
            }
            a.ports.push_back(std::move(port));
            return true;
        }
        if (k == L"s" || k == L"y") {
            if (a.IsTVNoise()) return NotInTVNoise();
            if (a.IsTone()) return Both();
            if (!Count(4, SIZE_MAX)) return false;
            ResultNetworkEntry e;
            e.value.line = line;
            e.matrix = k == L"s" ? 'S' : 'Y';
            long long row = 0, column = 0;
            // Rows and columns count from 1. Here they are held against the largest port count
            // allowed; the analysis' own ports may still follow and are compared in CheckNetwork.
            if (!Integer(1, 1, kMaxPorts, row, "row") || !Integer(2, 1, kMaxPorts, column, "column")) return false;
            e.row = static_cast<int>(row);
            e.column = static_cast<int>(column);
            e.value.name = std::string(1, e.matrix) + "(" + std::to_string(row) + "," + std::to_string(column) + ")";
            e.value.complex = true;
            if (!Form(3, e.value)) return false;
            a.entries.push_back(std::move(e));
            return true;
        }
        if (k == L"oscillation" || k == L"spectrum" || k == L"probe") return OscillatorLine(a);
        if (k == L"noise") return NoiseLine(a);
        if (k == L"noise-output" || k == L"noise-component" || k == L"noise-source") return ContributionLine(a);
        if (k == L"output-probe" || k == L"input-probe" || k == L"noise-figure" || k == L"conversion-gain" ||
            k == L"output-noise" || k == L"noise-sidebands")
            return TVNoiseLine(a);
        if (k == L"times") {
            if (!a.IsEnvelope() && !a.IsTransient()) {
                problem = "'times' in an analysis that is neither an envelope (ENVELOPE) nor a transient (TRAN) analysis";
                return false;
            }
            if (!a.times.empty()) {
                problem = "the times are given twice";
                return false;
            }
            a.timesLine = line;
            if (!Count(2, SIZE_MAX) || !Values(1, a.times)) return false;
            // The times must rise strictly, so two equal neighbours are refused as well.
            for (std::size_t i = 1; i < a.times.size(); ++i)
                if (!(a.times[i] > a.times[i - 1])) {
                    problem = "the times of an envelope rise";
                    return false;
                }
            return true;
        }
        if (k == L"tone") {
            if (a.IsNetwork()) return Both();
            if (a.IsTone()) {
                problem = "an analysis has one tone";
                return false;
            }
            long long order = 0;
            if (!Count(2, 2) || !Real(1, a.tone, "frequency") || !Integer(2, 0, kMaxHarmonic, order, "order")) return false;
            a.order = static_cast<int>(order);
            return true;
        }
        problem = "unknown result line '" + Narrow(k) + "'";
        return false;
    }

    // One step from the words of a line.
    bool Step(ScriptStep& s, JobScript& script, bool& declaration)
    {
        const std::wstring& k = words[0].text;
        auto texts = [&](std::size_t from) {
            for (std::size_t i = from; i < words.size(); ++i) s.texts.push_back(words[i].text);
        };
        declaration = false;
        if (k == L"progress") {
            s.kind = ScriptStep::kProgress;
            if (!Count(1, 2) || !Real(1, s.fraction, "fraction")) return false;
            texts(2);
            return true;
        }
        if (k == L"wait") {
            s.kind = ScriptStep::kWait;
            return Count(1, 1) && Integer(1, 0, 3600000, s.number, "wait");
        }
        if (k == L"message" || k == L"text") {
            s.kind = k == L"message" ? ScriptStep::kMessage : ScriptStep::kTextRequest;
            // The severity goes into number and the message number into number2, the order in
            // which DescribeStep writes them back.
            if (!Count(2, SIZE_MAX) || !Severity(1, s.number) || !Integer(2, INT32_MIN, INT32_MAX, s.number2, "number"))
                return false;
            texts(3);
            return true;
        }
        if (k == L"raw") {
            s.kind = ScriptStep::kRaw;
            if (!Count(1, 1)) return false;
            texts(1);
            return true;
        }
        if (k == L"error") {
            s.kind = ScriptStep::kError;
            if (!Count(1, SIZE_MAX) || !Integer(1, INT32_MIN, INT32_MAX, s.number, "code")) return false;
            // The flags used when the line gives none.
            s.number2 = 8;
            std::size_t i = 2;
            // An optional first word such as flags=12, in decimal; the 6 below skips the prefix.
            // In quotes the same characters are an ordinary text argument.
            if (i < words.size() && !words[i].quoted && words[i].text.rfind(L"flags=", 0) == 0) {
                long long f = 0;
                if (!ToInteger(words[i].text.substr(6), f) || f < 0 || f > 0xFFFF) return Bad(words[i]);
                s.number2 = f;
                ++i;
            }
            // Count has made sure of at least two words, so i is no larger than the size and the
            // subtraction cannot wrap.
            if (words.size() - i > 64) {
                problem = "too many values";
                return false;
            }
            for (; i < words.size(); ++i) {
                engine_messages::EngineArgument a;
                if (!Argument(words[i], a)) return false;
                s.arguments.push_back(std::move(a));
            }
            return true;
        }
        if (k == L"result") {
            s.kind = ScriptStep::kResult;
            if (!Count(0, 1)) return false;
            // The step shares this still empty block; ParseJobScript fills it from the lines up to
            // "end".
            auto spec = std::make_shared<ResultSpec>();
            if (words.size() == 2) {
                if (words[1].text != L"little-endian") {
                    problem = "expected 'little-endian', not '" + Narrow(words[1].text) + "'";
                    return false;
                }
                spec->littleEndian = true;
            }
            s.result = spec;
            return true;
        }
        if (k == L"copy") {
            s.kind = ScriptStep::kCopy;
            if (!Count(1, 1)) return false;
            texts(1);
            return true;
        }
        if (k == L"truncate") {
            s.kind = ScriptStep::kTruncate;
            return Count(1, 1) && Integer(1, 0, INT64_MAX, s.number, "size");
        }
        if (k == L"damage") {
            s.kind = ScriptStep::kDamage;
            // -1 means that no byte was given, which lies outside the 0 to 255 the line accepts.
            // DescribeStep leaves it out in that case.
            s.number2 = -1;
            return Count(1, 2) && Integer(1, 0, INT64_MAX, s.number, "offset") &&
                   (words.size() < 3 || Integer(2, 0, 255, s.number2, "byte"));
        }
        if (k == L"export") {
            s.kind = ScriptStep::kExport;
            if (!Count(6, 7)) return false;
            if (words.size() == 8) {
                if (words[7].text != L"binary") {
                    problem = "expected 'binary', not '" + Narrow(words[7].text) + "'";
                    return false;
                }
                s.binary = true;
                // Removes the word "binary" once it is recorded in the flag, so that the texts
                // hold the same six entries with and without it.
                words.pop_back();
            }
            texts(1);
            return true;
        }
        if (k == L"resolve") {
            s.kind = ScriptStep::kResolve;
            if (!Count(3, 3)) return false;
            texts(1);
            return true;
        }
        if (k == L"cosim") {
            s.kind = ScriptStep::kCosim;
            return Count(1, 1) && Integer(1, INT32_MIN, INT32_MAX, s.number, "value");
        }
        if (k == L"done") {
            s.kind = ScriptStep::kDone;
            return Count(1, 1) && Integer(1, INT32_MIN, INT32_MAX, s.number, "status");
        }
        if (k == L"crash" || k == L"hang" || k == L"freeze") {
            s.kind = k == L"crash" ? ScriptStep::kCrash : k == L"hang" ? ScriptStep::kHang : ScriptStep::kFreeze;
            return Count(0, 0);
        }
        if (k == L"after-stop") {
            // Set before the checks because this line yields no step in any case. A later line of
            // the same kind replaces the status of an earlier one.
            declaration = true;
            if (!Count(2, 2)) return false;
            if (words[1].text != L"done") {
                problem = "after-stop takes 'done STATUS'";
                return false;
            }
            script.doneAfterStop = true;
            return Integer(2, INT32_MIN, INT32_MAX, script.statusAfterStop, "status");
        }
        problem = "unknown step '" + Narrow(k) + "'";
        return false;
    }
};

// What is wrong with a finished result block, and the script line that says it.
struct ResultProblem {
    int line = 0;
    std::string text;

    // True when there is something wrong, which lets a check be called and tested within one if
    // statement. An empty text means no problem.
    explicit operator bool() const { return !text.empty(); }
};

ResultProblem At(int line, std::string text) { return ResultProblem{line, std::move(text)}; }

// The counts of a quantity's listed values; no problem when they fit.
ResultProblem CheckValueCount(const ResultQuantity& q, std::size_t samples, const char* what)
{
    // The other forms are computed for whatever sample is asked, and a quantity that is not
    // written has no values to count.
    if (q.form != ResultQuantity::kValues || !q.written) return {};
    // A complex quantity lists a real and an imaginary number per sample, so 3 samples need 6
    // numbers.
    const std::size_t want = samples * (q.complex ? 2 : 1);
    if (q.numbers.size() == want) return {};
    return At(q.line, "quantity '" + q.name + "' has " + std::to_string(q.numbers.size()) + " values for " +
                          std::to_string(want) +
                          (q.complex ? " (re im pairs of " + std::to_string(samples) + " " + what + ")" : ""));
}

// The noise parameters of a network analysis: a two-port's, within their bounds at every
// frequency.
ResultProblem CheckNoise(const ResultAnalysis& a)
{
    const int line = a.fmin.line;
    if (a.ports.size() != 2)
        return At(line, "noise parameters need exactly 2 ports, not " + std::to_string(a.ports.size()));
    for (const ResultQuantity* q : {&a.fmin, &a.rn, &a.gopt})
        if (ResultProblem problem = CheckValueCount(*q, a.frequencies.size(), "frequencies")) return problem;
    // The bounds are tested on the computed values, not on the numbers in the script, because a
    // linear or pole form may leave its range at some of the frequencies.
    for (std::size_t f = 0; f < a.frequencies.size(); ++f) {
        const double x = a.frequencies[f];
        double fmin = 0, rn = 0, re = 0, im = 0, unused = 0;
        FormValue(a.fmin, x, f, fmin, unused);
        FormValue(a.rn, x, f, rn, unused);
        FormValue(a.gopt, x, f, re, im);
        char at[64];
        std::snprintf(at, sizeof at, " at F=%g", x);
        // Written as a negated comparison so that a value that is not a number fails too.
        if (!(fmin >= 1)) return At(line, std::string("FMIN is a noise factor, not below 1") + at);
        if (!(rn >= 0)) return At(line, std::string("RN is negative") + at);
        // The circle itself is excluded: 0.6 and 0.6 have a magnitude of about 0.85 and pass,
        // while 1 and 0 are refused.
        if (!(std::hypot(re, im) < 1)) return At(line, std::string("GOPT lies outside the unit circle") + at);
    }
    return {};
}

// The noise contributions of a network analysis with `points` points: outputs to contribute
// to, sources at known outputs, a value per frequency, none negative.
ResultProblem CheckContributions(const ResultAnalysis& a, std::size_t points)
{
    if (a.noiseOutputs.empty()) return At(a.noiseComponents.front().line, "noise components without a 'noise-output'");
    const std::size_t nf = a.frequencies.size();
    const std::vector<std::string> outputs = NoiseOutputEntries(a);
    const std::vector<int> sidebands = NoiseSidebands(a);
    std::size_t contributors = 0;
    for (const ResultNoiseComponent& c : a.noiseComponents) {
        if (c.sources.empty()) return At(c.line, "noise component '" + c.name + "' has no 'noise-source'");
        std::vector<std::string> names;
        for (const ResultNoiseSource& s : c.sources) {
            // A source given separately for several outputs or sidebands counts once, since the
            // product below already multiplies by the outputs and sidebands.
            if (std::find(names.begin(), names.end(), s.name) == names.end()) names.push_back(s.name);
            // Outputs and sidebands can be checked only now, because the lines that list them may
            // stand after the source.
            if (!s.output.empty() && std::find(outputs.begin(), outputs.end(), s.output) == outputs.end())
                return At(s.value.line, "no noise output '" + s.output + "'");
            if (s.oneSideband && std::find(sidebands.begin(), sidebands.end(), s.sideband) == sidebands.end())
                return At(s.value.line, "no noise sideband " + std::to_string(s.sideband) + " (see 'noise-sidebands')");
            if (ResultProblem problem = CheckValueCount(s.value, nf, "frequencies")) return problem;
            for (std::size_t f = 0; f < nf; ++f) {
                double value = 0, unused = 0;
                FormValue(s.value, a.frequencies[f], f, value, unused);
                if (!(value >= 0)) {
                    char at[64];
                    std::snprintf(at, sizeof at, " at F=%g", a.frequencies[f]);
                    return At(s.value.line, "a negative contribution of '" + s.value.name + "'" + at);
                }
            }
        }
        contributors += names.size();
    }
    const std::size_t perPoint = contributors * outputs.size() * sidebands.size();
    // The limit is divided rather than the counts multiplied, which could overflow. The first
    // comparison bounds nf * perPoint, so that product can be formed in the second one; the tests
    // for zero protect both divisions.
    if (perPoint > 0 && nf > 0 && (perPoint > kMaxResultValues / nf || points > kMaxResultValues / (nf * perPoint)))
        return At(a.noiseOutputLine, "analysis '" + a.type + "' has too many noise contributions");
    return {};
}

// The network data of an analysis with `points` points.
ResultProblem CheckNetwork(const ResultAnalysis& a, std::size_t points)
{
    if (a.ports.empty() || a.frequencies.empty()) return At(a.line, "a network analysis needs its frequencies and ports");
    const std::size_t n = a.ports.size(), nf = a.frequencies.size();
    // With 2 ports and one quantity this is (1 + 2 * 2) * 2 = 10 values per frequency. It cannot
    // be zero, as there is at least one port, so it can serve as a divisor.
    const std::size_t perFrequency = (std::max<std::size_t>(a.quantities.size(), 1) + 2 * n) * n;
    if (nf > kMaxResultValues / perFrequency || points > kMaxResultValues / (nf * perFrequency))
        return At(a.line, "analysis '" + a.type + "' has too many values");
    // One flag for every place of an S and a Y matrix, S first. With 2 ports S(2,1) has slot (2 -
    // 1) * 2 + 0 = 2 and Y(1,1) has slot 4.
    std::vector<bool> given(2 * n * n, false);
    for (const ResultNetworkEntry& e : a.entries) {
        const int line = e.value.line;
        if (e.matrix != a.entries.front().matrix) return At(line, "an analysis gives S or Y entries, not both");
        // Has to come before the slot is computed, which would otherwise reach outside the flags.
        if (static_cast<std::size_t>(e.row) > n || static_cast<std::size_t>(e.column) > n)
            return At(line, "entry " + e.value.name + " beyond the " + std::to_string(n) + " ports");
        const std::size_t slot = (e.matrix == 'S' ? 0 : n * n) + static_cast<std::size_t>(e.row - 1) * n +
                                 static_cast<std::size_t>(e.column - 1);
        if (given[slot]) return At(line, "entry " + e.value.name + " given twice");
        given[slot] = true;
        if (ResultProblem problem = CheckValueCount(e.value, nf, "frequencies")) return problem;
    }
    for (const ResultQuantity& q : a.quantities) {
        if (q.harmonic != 0) return At(q.line, "quantity '" + q.name + "' names a harmonic without a tone");
        if (ResultProblem problem = CheckValueCount(q, nf, "frequencies")) return problem;
    }
    if (a.HasContributions())
        if (ResultProblem problem = CheckContributions(a, points)) return problem;
    return a.hasNoise ? CheckNoise(a) : ResultProblem{};
}

// The harmonics of a one-tone analysis.
ResultProblem CheckTone(const ResultAnalysis& a, std::size_t points)
{
    // Every point holds its harmonics' values and their mixing indices.
    const std::size_t products = static_cast<std::size_t>(a.order) + 1;
    // With order 5 and 2 quantities a point takes 6 * (2 + 1) = 18 values; the added 1 is for the
    // mixing indices.
    if (points > kMaxResultValues / (products * (a.quantities.size() + 1)))
        return At(a.line, "analysis '" + a.type + "' has too many values");
    // The key includes whether it is a current, so a voltage and a current may share a name and a
    // harmonic.
    std::set<std::tuple<bool, std::string, int>> given;
    for (const ResultQuantity& q : a.quantities) {
        if (q.harmonic > a.order)
            return At(q.line, "quantity '" + q.name + "' at harmonic " + std::to_string(q.harmonic) +
                                  " beyond the order " + std::to_string(a.order));
        if (!given.emplace(q.current, q.name, q.harmonic).second)
            return At(q.line, "quantity '" + q.name + "' at harmonic " + std::to_string(q.harmonic) + " given twice");
    }
    return {};
}

// The noise data and the operating point of a time-varying noise analysis with `points`
// points.
ResultProblem CheckTVNoise(const ResultAnalysis& a, std::size_t points)
{
    if (a.frequencies.empty() || !a.IsTone())
        return At(a.line, "a time-varying noise analysis needs its frequencies and its tone");
    if (a.hasNoise) return At(a.fmin.line, "'noise' in a time-varying noise analysis");
    if (ResultProblem problem = CheckTone(a, points)) return problem;
    // The tone's quantities have one value per sweep point, unlike the noise quantities below,
    // which have one per frequency.
    for (const ResultQuantity& q : a.quantities)
        if (ResultProblem problem = CheckValueCount(q, points, "points")) return problem;
    // Per point: the noise quantities and the empty transfer functions of every output, the
    // sideband frequencies.
    const std::vector<std::string> outputs = NoiseOutputEntries(a);
    const std::size_t nf = a.frequencies.size();
    // One output and one sideband give 8 * 2 + 2 = 18. The added 1 keeps the divisor above zero
    // when no output is given.
    const std::size_t perFrequency = 8 * (outputs.size() + 1) + 2 * NoiseSidebands(a).size();
    if (nf > kMaxResultValues / perFrequency || points > kMaxResultValues / (nf * perFrequency))
        return At(a.line, "analysis '" + a.type + "' has too many values");
    // NoiseOutputEntries already puts the output probe in front of the noise outputs, so naming it
    // there as well would list it twice.
    if (!a.outputProbe.empty() &&
        std::find(a.noiseOutputs.begin(), a.noiseOutputs.end(), a.outputProbe) != a.noiseOutputs.end())
        return At(a.outputProbeLine, "the output probe '" + a.outputProbe + "' is a noise output too");
    for (const ResultNoiseQuantity& q : a.noiseQuantities) {
        if (std::find(outputs.begin(), outputs.end(), q.output) == outputs.end())
            return At(q.value.line, "no output '" + q.output + "' (an 'output-probe' or a 'noise-output')");
        if (q.value.name == "CG" && a.inputProbe.empty())
            return At(q.value.line, "a conversion gain needs an 'input-probe'");
        if (ResultProblem problem = CheckValueCount(q.value, nf, "frequencies")) return problem;
        // A noise factor is at least 1, a power gain not negative.
        const double least = q.value.name == "NF" ? 1 : 0;
        // The complex output noise has no lower bound and skips the loop altogether.
        for (std::size_t f = 0; f < nf && !q.value.complex; ++f) {
            double value = 0, unused = 0;
            FormValue(q.value, a.frequencies[f], f, value, unused);
            if (!(value >= least)) {
                char at[64];
                std::snprintf(at, sizeof at, " at F=%g", a.frequencies[f]);
                return At(q.value.line, (least == 1 ? std::string("NF is a noise factor, not below 1")
                                                    : std::string("CG is a power gain, not negative")) + at);
            }
        }
    }
    return a.HasContributions() ? CheckContributions(a, points) : ResultProblem{};
}

// The oscillator data of an analysis with `points` points.
ResultProblem CheckOscillator(const ResultAnalysis& a, std::size_t points)
{
    if (!a.IsTone()) return At(a.line, "an oscillator analysis needs its tone");
    // The comparison is true when exactly one of the two is given. The message points at whichever
    // one is there.
    if (a.hasProbe != !a.spectrum.empty())
        return At(a.hasProbe ? a.probe.line : a.spectrumLine, "the probe current and its spectrum go together");
    const std::size_t perPoint = a.oscillation.size() + 2 * a.spectrum.size();
    // Both lists may be empty, hence the test for zero before the division.
    if (perPoint > kMaxResultValues || (perPoint != 0 && points > kMaxResultValues / perPoint))
        return At(a.line, "analysis '" + a.type + "' has too many values");
    return a.hasProbe ? CheckValueCount(a.probe, a.spectrum.size(), "frequencies") : ResultProblem{};
}

// The times and the tone of an envelope analysis with `points` points.
ResultProblem CheckEnvelope(const ResultAnalysis& a, std::size_t points)
{
    if (!a.IsTone() || a.times.size() < 2)
        return At(a.line, "an envelope analysis needs its tone and at least two times");
    // Every point holds the envelope of every harmonic of every quantity over the times.
    const std::size_t perTime = (static_cast<std::size_t>(a.order) + 1) * (a.quantities.size() + 1);
    if (a.times.size() > kMaxResultValues / perTime || points > kMaxResultValues / (perTime * a.times.size()))
        return At(a.line, "analysis '" + a.type + "' has too many values");
    return {};
}

// The times of a transient analysis with `points` points.
ResultProblem CheckTransient(const ResultAnalysis& a, std::size_t points)
{
    if (a.times.size() < 2) return At(a.line, "a transient analysis needs at least two times");
    if (a.IsNetwork() || a.IsTone()) return At(a.line, "a transient analysis holds no network data and no tone");
    // Every point holds the waveform of every quantity over the times.
    const std::size_t perPoint = a.times.size() * std::max<std::size_t>(a.quantities.size(), 1);
    if (a.times.size() > kMaxResultValues || points > kMaxResultValues / perPoint)
        return At(a.line, "analysis '" + a.type + "' has too many values");
    return {};
}

// The counts of a finished result block.
ResultProblem CheckResult(const ResultSpec& spec)
{
    for (const ResultAnalysis& a : spec.analyses) {
        std::size_t points = 1;
        for (const ResultSweep& sw : a.sweeps) {
            // Tested before the multiplication, so points stays within the limit and cannot
            // overflow. The division is sound because a sweep line is accepted only with at least
            // one value, which keeps points at 1 or more.
            if (sw.values.size() > kMaxResultPoints / points)
                return At(sw.line, "analysis '" + a.type + "' has too many points");
            points *= sw.values.size();
        }
        // Envelope and transient analyses go on to the general checks below after their own. The
        // time-varying noise and network branches leave the loop body instead, since their checks
        // count the values themselves, partly per frequency.
        if (a.IsEnvelope())
            if (ResultProblem problem = CheckEnvelope(a, points)) return problem;
        if (a.IsTransient())
            if (ResultProblem problem = CheckTransient(a, points)) return problem;
        if (a.IsTVNoise()) {
            if (ResultProblem problem = CheckTVNoise(a, points)) return problem;
            continue;
        }
        if (a.IsNetwork()) {
            if (ResultProblem problem = CheckNetwork(a, points)) return problem;
            continue;
        }
        if (a.hasNoise) return At(a.fmin.line, "'noise' in an analysis without network data");
        // Points at the "noise-output" line if there is one, otherwise at the first component.
        if (a.HasContributions())
            return At(a.noiseOutputLine ? a.noiseOutputLine : a.noiseComponents.front().line,
                      "noise contributions in an analysis without network data");
        if (a.IsOscillator())
            if (ResultProblem problem = CheckOscillator(a, points)) return problem;
        if (a.IsTone()) {
            if (ResultProblem problem = CheckTone(a, points)) return problem;
        } else if (!a.quantities.empty() && points > kMaxResultValues / a.quantities.size()) {
            return At(a.line, "analysis '" + a.type + "' has too many values");
        }
        // Reached by the analyses without frequencies of their own; a listed quantity needs one
        // value, or one pair, for each sweep point.
        for (const ResultQuantity& q : a.quantities) {
            if (q.harmonic != 0 && !a.IsTone())
                return At(q.line, "quantity '" + q.name + "' names a harmonic without a tone");
            if (ResultProblem problem = CheckValueCount(q, points, "points")) return problem;
        }
    }
    return {};
}

// The steps after which no other step may follow. Hanging, freezing and crashing count as ends
// just like "done".
bool IsEnd(ScriptStep::Kind k)
{
    return k == ScriptStep::kDone || k == ScriptStep::kCrash || k == ScriptStep::kHang || k == ScriptStep::kFreeze;
}

// Writes a text in the form Tokenize reads: quotes and backslashes are escaped and control
// characters become \x escapes, a line feed for example \x0A. Other bytes, those of UTF-8
// sequences included, pass unchanged.
std::string Quote(const std::wstring& w)
{
    std::string out = "\"";
    for (char c : Narrow(w)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(c));
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

} // namespace

// The product of the sweep lengths, 1 without sweeps. It does not test for overflow itself;
// CheckResult has bounded the product for a block that parsed.
std::size_t PointCount(const ResultAnalysis& analysis)
{
    std::size_t points = 1;
    for (const ResultSweep& sw : analysis.sweeps) points *= sw.values.size();
    return points;
}

// The order is fixed: the output probe first, then the noise outputs as the script gives them.
// Outside a time-varying noise analysis the probe is left out.
std::vector<std::string> NoiseOutputEntries(const ResultAnalysis& analysis)
{
    std::vector<std::string> out;
    if (analysis.IsTVNoise() && !analysis.outputProbe.empty()) out.push_back(analysis.outputProbe);
    out.insert(out.end(), analysis.noiseOutputs.begin(), analysis.noiseOutputs.end());
    return out;
}

// Without a list there is the single sideband 0, so the result is not empty and can be used as a
// factor in the size checks.
std::vector<int> NoiseSidebands(const ResultAnalysis& analysis)
{
    return analysis.noiseSidebands.empty() ? std::vector<int>{0} : analysis.noiseSidebands;
}

// Evaluates a form at one sample. Listed values go by index and the other forms by x, so callers
// pass both. It relies on the counts Form has checked, as it reads the numbers of the computed
// forms without testing for them.
void FormValue(const ResultQuantity& q, double x, std::size_t index, double& re, double& im)
{
    re = im = 0;
    switch (q.form) {
    case ResultQuantity::kValues:
        // Complex values lie in pairs: index 1 reads numbers 2 and 3. An index past the list
        // leaves both results at 0.
        if (q.complex && 2 * index + 1 < q.numbers.size()) {
            re = q.numbers[2 * index];
            im = q.numbers[2 * index + 1];
        } else if (!q.complex && index < q.numbers.size()) {
            re = q.numbers[index];
        }
        break;
    case ResultQuantity::kConstant:
        re = q.numbers[0];
        if (q.complex && q.numbers.size() > 1) im = q.numbers[1];
        break;
    case ResultQuantity::kLinear: re = q.numbers[0] + q.numbers[1] * x; break;
    case ResultQuantity::kPole: {
        // GAIN / (1 + j x / FP)
        const double gain = q.numbers[0], r = x / q.numbers[1];
        // With a gain of 2, FP = 10 and x = 10, r is 1 and d is 2, which gives re = 1 and im = -1.
        const double d = 1 + r * r;
        re = gain / d;
        im = -gain * r / d;
        // A real quantity gets the magnitude instead of the real part, about 1.414 in the same
        // example.
        if (!q.complex) {
            re = std::hypot(re, im);
            im = 0;
        }
        break;
    }
    }
}

void QuantityValue(const ResultAnalysis& analysis, const ResultQuantity& q, std::size_t point, double& re, double& im)
{
    // Only the first sweep supplies x, and it runs fastest. With 3 values in it, point 4 uses its
    // value at 4 % 3 = 1. Without sweeps x stays 0, so a linear form gives its first number and a
    // pole its gain.
    double x = 0;
    if (!analysis.sweeps.empty() && !analysis.sweeps[0].values.empty())
        x = analysis.sweeps[0].values[point % analysis.sweeps[0].values.size()];
    FormValue(q, x, point, re, im);
}

bool ParseJobScript(std::string_view text, JobScript& script, std::string& error)
{
    // The caller's script is emptied first and filled as lines are read. After a failure it holds
    // the steps before the bad line, so it is complete only when the answer is true.
    script = JobScript();
    error.clear();
    if (text.size() > kMaxScriptBytes) {
        error = "the script is larger than " + std::to_string(kMaxScriptBytes) + " bytes";
        return false;
    }
    int lineNo = 0;
    bool ended = false;
    std::shared_ptr<ResultSpec> openResult; // the result block being read
    int resultLine = 0;
    std::size_t pos = 0;
    // The comparison includes the end of the text, so an empty text counts as one blank line and
    // gives a valid script without steps. After the last line pos is set one past the end, which
    // stops the loop.
    while (pos <= text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        Parser p;
        p.line = lineNo;
        if (!Tokenize(line, p.words, p.problem)) {
            error = "line " + std::to_string(lineNo) + ": " + p.problem;
            return false;
        }
        if (p.words.empty()) continue;
        // While a block is open every line belongs to it, even one that begins with the name of a
        // step.
        if (openResult) {
            bool done = false;
            // A quoted first word fails without setting problem, which is how the message below
            // tells the two failures apart.
            if (p.words[0].quoted || !p.ResultLine(*openResult, done)) {
                error = "line " + std::to_string(lineNo) + ": " + (p.problem.empty() ? "a line starts with its name" : p.problem);
                return false;
            }
            if (done) {
                if (ResultProblem problem = CheckResult(*openResult)) {
                    // The "result" line stands in when a problem carries no line of its own.
                    error = "line " + std::to_string(problem.line ? problem.line : resultLine) + ": " + problem.text;
                    return false;
                }
                openResult.reset();
            }
            continue;
        }
        if (p.words[0].quoted) {
            error = "line " + std::to_string(lineNo) + ": a step starts with its name";
            return false;
        }
        ScriptStep s;
        s.line = lineNo;
        bool declaration = false;
        if (!p.Step(s, script, declaration)) {
            error = "line " + std::to_string(lineNo) + ": " + p.problem;
            return false;
        }
        // Leaves before the test for an ended job, so "after-stop" may stand anywhere outside a
        // result block, even after the final step.
        if (declaration) continue;
        if (ended) {
            error = "line " + std::to_string(lineNo) + ": a step after the end of the job";
            return false;
        }
        // Tested before the step is added, so the list holds at most kMaxScriptSteps entries.
        if (script.steps.size() >= kMaxScriptSteps) {
            error = "line " + std::to_string(lineNo) + ": more than " + std::to_string(kMaxScriptSteps) + " steps";
            return false;
        }
        ended = IsEnd(s.kind);
        if (s.kind == ScriptStep::kResult) {
            // The step sees its block as const, but the lines to come still have to fill it. Both
            // pointers share one object, which was created non-const, so moving the step into the
            // list does not disturb the reading.
            openResult = std::const_pointer_cast<ResultSpec>(s.result);
            resultLine = lineNo;
        }
        script.steps.push_back(std::move(s));
    }
    // Blames the line that opened the block, as the end of the text says nothing about where "end"
    // was forgotten.
    if (openResult) {
        error = "line " + std::to_string(resultLine) + ": a result without its end";
        return false;
    }
    return true;
}

// Describes a step close to the syntax it was read from, with texts quoted and severities as
// numbers. A result is the exception: its block is summed up in brackets for each analysis and
// cannot be parsed again.
std::string DescribeStep(const ScriptStep& s)
{
    std::string out;
    auto texts = [&]() {
        for (const std::wstring& t : s.texts) {
            out += ' ';
            out += Quote(t);
        }
    };
    switch (s.kind) {
    case ScriptStep::kProgress: {
        char buf[64];
        std::snprintf(buf, sizeof buf, "progress %g", s.fraction);
        out = buf;
        texts();
        break;
    }
    case ScriptStep::kWait: out = "wait " + std::to_string(s.number); break;
    case ScriptStep::kMessage:
    case ScriptStep::kTextRequest:
        out = std::string(s.kind == ScriptStep::kMessage ? "message " : "text ") + std::to_string(s.number) + " " +
              std::to_string(s.number2);
        texts();
        break;
    case ScriptStep::kRaw: out = "raw"; texts(); break;
    case ScriptStep::kError:
        // The flags are written even when the script left them out, so "error 5" reads "error 5
        // flags=8".
        out = "error " + std::to_string(s.number) + " flags=" + std::to_string(s.number2);
        for (const auto& a : s.arguments) {
            using engine_messages::EngineArgument;
            switch (a.kind) {
            case EngineArgument::kInteger: out.append(" int:").append(std::to_string(a.integer)); break;
            case EngineArgument::kShort: out.append(" short:").append(std::to_string(a.integer)); break;
            case EngineArgument::kFloat: out.append(" float:").append(std::to_string(a.real)); break;
            case EngineArgument::kDouble: out.append(" double:").append(std::to_string(a.real)); break;
            // A string is quoted without a prefix, which Parser::Argument reads as text again,
            // whatever it looks like.
            case EngineArgument::kString: out.append(" ").append(Quote(win::Utf8ToWide(a.text))); break;
            }
        }
        break;
    case ScriptStep::kResult: {
        out = "result";
        if (s.result) {
            if (s.result->littleEndian) out += " little-endian";
            for (const ResultAnalysis& a : s.result->analyses) {
                out.append(" [").append(a.type).append(": ").append(std::to_string(PointCount(a))).append(" points, ")
                    .append(std::to_string(a.quantities.size())).append(" quantities");
                if (a.IsNetwork())
                    out.append(", ").append(std::to_string(a.ports.size())).append(" ports at ")
                        .append(std::to_string(a.frequencies.size())).append(" frequencies");
                if (a.hasNoise) out += ", noise parameters";
                if (a.IsTVNoise())
                    out.append(", noise at ").append(std::to_string(a.frequencies.size())).append(" frequencies and ")
                        .append(std::to_string(NoiseSidebands(a).size())).append(" sideband(s)");
                if (a.IsTone()) {
                    char tone[64];
                    std::snprintf(tone, sizeof tone, ", tone %g to harmonic %d", a.tone, a.order);
                    out += tone;
                }
                if (!a.times.empty()) out.append(", ").append(std::to_string(a.times.size())).append(" times");
                if (a.IsOscillator())
                    out.append(", ").append(std::to_string(a.oscillation.size())).append(" oscillation frequencies, ")
                        .append(a.hasProbe ? "probe" : "no probe").append(" at ")
                        .append(std::to_string(a.spectrum.size())).append(" frequencies");
                out += "]";
            }
        }
        break;
    }
    case ScriptStep::kCopy: out = "copy"; texts(); break;
    case ScriptStep::kTruncate: out = "truncate " + std::to_string(s.number); break;
    case ScriptStep::kDamage:
        out = "damage " + std::to_string(s.number);
        if (s.number2 >= 0) out.append(" ").append(std::to_string(s.number2));
        break;
    case ScriptStep::kExport: out = "export"; texts(); if (s.binary) out += " binary"; break;
    case ScriptStep::kResolve: out = "resolve"; texts(); break;
    case ScriptStep::kCosim: out = "cosim " + std::to_string(s.number); break;
    case ScriptStep::kDone: out = "done " + std::to_string(s.number); break;
    case ScriptStep::kCrash: out = "crash"; break;
    case ScriptStep::kHang: out = "hang"; break;
    case ScriptStep::kFreeze: out = "freeze"; break;
    }
    return out;
}

} // namespace engine_tool
