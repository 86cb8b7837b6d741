// Token streams: the text and binary encodings of tokens.
//
// Text encoding (UTF-8):
//   { 'Name'   } 'Name'              block begin and end marks, each on its own line
//   'text'                             quoted text; escapes \\ \' \n \r \t and \u{hex}
//   word   @'any text'                 a bare word; @'...' for words that are not labels
//   true false                         bools
//   12  12u  12L                       int, unsigned, long
//   1.5  -0.0  1e+300  inf  -inf       doubles (always with '.', 'e', inf or nan)
//   nan(0x7ff8000000000001)            a NaN with its bits
//   ( ) = , ...                        symbols
// Blanks, tabs and line ends separate tokens; a record ends with a line end.
//
// Binary encoding: one tag byte per token, then its data (see Tag below). Integers are
// LEB128 varints (signed ones zig-zag), doubles 8 bytes little-endian, texts a varint
// count of characters followed by one varint per character.
#include "platform/host/core/Token.h"

#include "platform/host/core/BlockPool.h"
#include "platform/host/core/Utf8.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace io {

namespace {

// These values are stored in the binary stream and shared by the writers and LexBinary, so
// renumbering one makes existing binary data unreadable. A byte with no entry here, such as 0x03,
// ends in LexBinary's "unknown tag" fault.
enum Tag : unsigned char {
    kTagBegin = 0x01,
    kTagEnd = 0x02,
    kTagSymbol = 0x04,
    kTagWord = 0x05,
    kTagString = 0x06,
    kTagFalse = 0x07,
    kTagTrue = 0x08,
    kTagInt = 0x09,
    kTagUnsigned = 0x0A,
    kTagLong = 0x0B,
    kTagDouble = 0x0C,
};

// Explicit ASCII ranges rather than isalpha, so the current locale cannot change what counts as a
// label. The writer (IsBareWord) and the reader (LexText, ScanNumber) share these tests, which
// keeps both sides agreed on where a word ends.
inline bool IsLabelStart(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
inline bool IsLabelChar(unsigned char c) { return IsLabelStart(c) || (c >= '0' && c <= '9'); }
inline bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool IsSymbolChar(uint32_t c)
{
    // Printable ASCII punctuation that has no other meaning in the text encoding.
    return c > 32 && c < 127 && !IsLabelChar(static_cast<unsigned char>(c)) && c != '\'' && c != '$' && c != '@' &&
           c != '\\' && c != '"' && c != '{' && c != '}';
}

// True for words that LexText would turn into a bool or a double. The match is case-sensitive, as
// in the lexer: "true" is reserved, "True" is an ordinary word.
bool IsReservedWord(std::wstring_view w)
{
    // The view carries no terminator, so the length is compared first and the literal's length is
    // passed by hand. A wrong count would make the word never match or read past the literal.
    auto is = [&](const char* word, size_t n) {
        if (w.size() != n) return false;
        for (size_t i = 0; i < n; ++i)
            if (w[i] != static_cast<wchar_t>(word[i])) return false;
        return true;
    };
    return is("true", 4) || is("false", 5) || is("inf", 3) || is("nan", 3);
}

// A word that reads back as a bare word.
bool IsBareWord(std::wstring_view w)
{
    // The range test has to come before the narrowing cast. The character 0x141 cut to one byte is
    // 0x41, 'A', and would otherwise pass as a label start.
    if (w.empty() || w[0] > 127 || !IsLabelStart(static_cast<unsigned char>(w[0]))) return false;
    for (wchar_t c : w)
        if (static_cast<uint32_t>(c) > 127 || !IsLabelChar(static_cast<unsigned char>(c))) return false;
    // A reserved word has the shape of a label but would come back as another token type, so
    // Keyword writes it as @'true' and Name as 'true'.
    return !IsReservedWord(w);
}

// Copies the representation instead of converting the value, so the sign of -0.0 and the payload
// of a NaN survive. BitsDouble is the inverse.
uint64_t DoubleBits(double v)
{
    uint64_t b;
    std::memcpy(&b, &v, 8);
    return b;
}

double BitsDouble(uint64_t b)
{
    double v;
    std::memcpy(&v, &b, 8);
    return v;
}

// Buffers from this size on are written once from start to end: huge pages, where the
// system has them, save a page fault per small page.
constexpr size_t kLargeBuffer = size_t(4) << 20;

// Call it after reserve and before the first write: the advice is of use for pages that have not
// been touched yet, and resize already touches them by filling the new characters. Smaller buffers
// are left alone.
void AdviseLarge(const void* data, size_t bytes)
{
    if (bytes >= kLargeBuffer) AdviseHugePages(reinterpret_cast<uintptr_t>(data), bytes);
}

// UTF-8 to wide text: runs of ASCII widened in one pass, the rest decoded.
AString WidenUtf8(std::string_view bytes)
{
    const size_t n = bytes.size();
    AString s;
    // A UTF-8 sequence of one to four bytes makes one character, so n characters are enough room
    // for the widened text.
    s.reserve(n);
    AdviseLarge(s.data(), n * sizeof(wchar_t));
    s.resize(n);
    size_t i = 0;
    for (; i < n && static_cast<unsigned char>(bytes[i]) < 0x80; ++i) s[i] = static_cast<wchar_t>(bytes[i]);
    if (i < n) {
        // The loop stopped at the first non-ASCII byte. All bytes before it are complete
        // characters, so the tail starts on a sequence boundary and can be decoded by itself; the
        // resize drops the unfilled rest before the tail is appended.
        s.resize(i);
        s.append(AString::FromUTF8(bytes.substr(i)));
    }
    return s;
}

}  // namespace

// Replaces the contents of out. ASCII text is narrowed in one pass at one byte per character; from
// the first other character on, the tail goes through the encoder and out may grow beyond the n
// bytes reserved here.
void TextToUtf8(std::wstring_view text, std::string& out)
{
    const size_t n = text.size();
    out.reserve(n);
    AdviseLarge(out.data(), n);
    out.resize(n);
    size_t i = 0;
    for (; i < n && static_cast<uint32_t>(text[i]) < 0x80; ++i) out[i] = static_cast<char>(text[i]);
    if (i < n) {
        out.resize(i);
        out += utf8::Encode(text.substr(i));
    }
}

namespace {

// Names a byte for an error message: 'x' for printable ASCII, otherwise its hex value, so that a
// control byte or half of a UTF-8 sequence does not end up raw in the message.
std::string Printable(unsigned char c)
{
    char buf[16];
    if (c >= 32 && c < 127)
        std::snprintf(buf, sizeof buf, "'%c'", c);
    else
        std::snprintf(buf, sizeof buf, "byte 0x%02x", c);
    return buf;
}

}  // namespace

// ---------------------------------------------------------------- CToken

bool CToken::IsValue() const
{
    switch (m_type) {
    case kBool: case kInt: case kUnsigned: case kLong: case kDouble: case kString: case kWord: return true;
    default: return false;
    }
}

// Writes the token through a temporary text stream, so a message shows it just as it would appear
// in the text encoding: 12u, 'a\nb', @'true'. The stream ends block marks with a line end, which
// the Trim below removes; blanks inside a text are protected by its quotes.
AString CToken::Describe() const
{
    CAbstract_ostream out(false);
    switch (m_type) {
    case kNone: return L"nothing";
    case kEof: return L"the end of the input";
    case kBool: out << m_bool; break;
    case kInt: out << static_cast<int>(m_int); break;
    case kUnsigned: out << static_cast<unsigned>(m_unsigned); break;
    case kLong: out << static_cast<long>(m_long); break;
    case kDouble: out << m_double; break;
    case kString: out.String(m_text); break;
    case kWord: out.Keyword(m_text); break;
    case kSymbol: out.Symbol(m_symbol); break;
    case kBeginBlock: out.BeginBlock(m_text); break;
    case kEndBlock: out.EndBlock(m_text); break;
    }
    AString s = AString::FromUTF8(out.Bytes());
    s.Trim();
    return s;
}

// ---------------------------------------------------------------- output

CAbstract_ostream::CAbstract_ostream(bool binary, size_t capacity) : m_binary(binary)
{
    if (capacity) {
        m_out.reserve(capacity);
        AdviseLarge(m_out.data(), capacity);
    }
}

// Takes over a caller's string for its storage; the old contents are dropped, so output starts
// empty.
CAbstract_ostream::CAbstract_ostream(bool binary, std::string&& buffer) : m_out(std::move(buffer)), m_binary(binary)
{
    m_out.clear();
}

CAbstract_ostream::~CAbstract_ostream() = default;

// Text encoding only: writes what must stand between the previous token and the next one. At the
// start of a line that is one tab per open block, after a comma a blank, and between two word-like
// tokens a blank, because 12 and 34 would otherwise read back as 1234. It must run before the
// token's own characters, since it also updates the state the next call depends on.
void CAbstract_ostream::BeforeToken(bool wordLike)
{
    if (m_lineStart) {
        m_out.append(static_cast<size_t>(m_depth), '\t');
        m_lineStart = false;
    } else if (m_afterComma || (wordLike && m_lastWordLike)) {
        m_out.push_back(' ');
    }
    m_afterComma = false;
    m_lastWordLike = wordLike;
}

// Seven bits per byte, lowest group first, with the top bit set on every byte but the last. 300
// gives 0xAC 0x02: 0x2C with the mark, then 300 >> 7 = 2. Zero takes one byte.
void CAbstract_ostream::PutVarint(uint64_t v)
{
    while (v >= 0x80) {
        m_out.push_back(static_cast<char>(0x80 | (v & 0x7F)));
        v >>= 7;
    }
    m_out.push_back(static_cast<char>(v));
}

// The count is in characters, not bytes, which is what LexBinaryText expects. Values below 0x80
// are their own one-byte varint, so the shortcut writes the same bytes as PutVarint would.
void CAbstract_ostream::PutText(std::wstring_view text)
{
    PutVarint(text.size());
    for (wchar_t c : text) {
        const uint32_t u = static_cast<uint32_t>(c);
        if (u < 0x80)
            m_out.push_back(static_cast<char>(u));
        else
            PutVarint(u);
    }
}

void CAbstract_ostream::PutQuoted(std::wstring_view text)
{
    m_out.push_back('\'');
    for (wchar_t wc : text) {
        const uint32_t c = static_cast<uint32_t>(wc);
        if (c >= 32 && c < 127) {
            if (c == '\'' || c == '\\') m_out.push_back('\\');
            m_out.push_back(static_cast<char>(c));
        } else if (c == '\n') {
            m_out += "\\n";
        } else if (c == '\r') {
            m_out += "\\r";
        } else if (c == '\t') {
            m_out += "\\t";
        } else if (c >= 0xA0 && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF)) {
            utf8::Append(m_out, c);
        } else {
            // Control characters, surrogates and values beyond Unicode: escaped.
            char buf[16];
            std::snprintf(buf, sizeof buf, "\\u{%x}", c);
            m_out += buf;
        }
    }
    m_out.push_back('\'');
}

void CAbstract_ostream::PutDouble(double v)
{
    char buf[64];
    // NaNs are written with all their bits, sign included, so that the reader can rebuild the same
    // one; a formatted "nan" would lose the payload.
    if (std::isnan(v)) {
        std::snprintf(buf, sizeof buf, "nan(0x%016llx)", static_cast<unsigned long long>(DoubleBits(v)));
        m_out += buf;
        return;
    }
    if (std::isinf(v)) {
        m_out += v < 0 ? "-inf" : "inf";
        return;
    }
    std::to_chars_result r;
    // Precision 0 means the shortest digits that read back as exactly the same double. A set
    // precision may round the value.
    if (m_precision == 0)
        r = std::to_chars(buf, buf + sizeof buf, v);
    else if (m_scientific)
        r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, m_precision);
    else
        r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, m_precision);
    // to_chars writes 3.0 as "3", which the lexer would read as an int. Without a '.' or an 'e' in
    // the digits, ".0" is added, so 3.0 becomes "3.0" and -0.0 stays a double as "-0.0".
    bool marked = false;
    for (const char* q = buf; q < r.ptr; ++q)
        if (*q == '.' || *q == 'e') {
            marked = true;
            break;
        }
    m_out.append(buf, r.ptr);
    if (!marked) m_out.append(".0", 2);
}

// In text the mark gets its own line: a line in progress is ended first, and the mark is indented
// at the depth outside the block. The depth grows last, so the contents are indented one tab
// further.
void CAbstract_ostream::BeginBlock(const AString& name)
{
    if (m_binary) {
        m_out.push_back(static_cast<char>(kTagBegin));
        PutText(name);
    } else {
        if (!m_lineStart) m_out.push_back('\n');
        m_out.append(static_cast<size_t>(m_depth), '\t');
        m_out += "{ ";
        PutQuoted(name);
        m_out.push_back('\n');
        m_lineStart = true;
        m_afterComma = m_lastWordLike = false;
    }
    ++m_depth;
}

void CAbstract_ostream::EndBlock(const AString& name)
{
    // The depth goes down before the indentation, so the end mark lines up with its begin mark.
    // The test keeps an unmatched end from making it negative, which as a size_t would ask for a
    // huge run of tabs.
    if (m_depth > 0) --m_depth;
    if (m_binary) {
        // The binary end mark has no name; LexBinary returns it with an empty text. Code that
        // reads both encodings therefore can't rely on the name of an end mark.
        m_out.push_back(static_cast<char>(kTagEnd));
    } else {
        if (!m_lineStart) m_out.push_back('\n');
        m_out.append(static_cast<size_t>(m_depth), '\t');
        m_out += "} ";
        PutQuoted(name);
        m_out.push_back('\n');
        m_lineStart = true;
        m_afterComma = m_lastWordLike = false;
    }
}

// Writes a token that reads back as kWord in both encodings. In text, words that are no labels,
// the empty one and reserved ones get the @'...' form.
void CAbstract_ostream::Keyword(std::wstring_view word)
{
    if (m_binary) {
        m_out.push_back(static_cast<char>(kTagWord));
        PutText(word);
        return;
    }
    BeforeToken(true);
    if (IsBareWord(word)) {
        PutBareWord(word);
    } else {
        m_out.push_back('@');
        PutQuoted(word);
    }
}

// The word must have passed IsBareWord: each character is then ASCII and fits one byte, which is
// why the size can be set in advance.
void CAbstract_ostream::PutBareWord(std::wstring_view word)
{
    const size_t old = m_out.size();
    m_out.resize(old + word.size());
    char* d = m_out.data() + old;
    for (wchar_t c : word) *d++ = static_cast<char>(c);
}

// In text, a name that is no bare word is written as a quoted text, without the '@', and so reads
// back as kString instead of kWord. ReadKeyword and the AString read accept both types for that
// reason.
void CAbstract_ostream::Name(std::wstring_view name)
{
    if (m_binary) {
        Keyword(name);
    } else if (IsBareWord(name)) {
        BeforeToken(true);
        PutBareWord(name);
    } else {
        String(name);
    }
}

void CAbstract_ostream::String(std::wstring_view text)
{
    if (m_binary) {
        m_out.push_back(static_cast<char>(kTagString));
        PutText(text);
        return;
    }
    BeforeToken(true);
    PutQuoted(text);
}

// A symbol is not word-like, so no blank is put before it unless it follows a comma. The comma is
// remembered for the next token: f ( 1 , 2 ) written token by token comes out as f(1, 2).
void CAbstract_ostream::Symbol(wchar_t ch)
{
    const uint32_t c = static_cast<uint32_t>(ch);
    if (!IsSymbolChar(c)) return;  // not a symbol of the encoding: nothing is written
    if (m_binary) {
        m_out.push_back(static_cast<char>(kTagSymbol));
        m_out.push_back(static_cast<char>(c));
        return;
    }
    BeforeToken(false);
    m_out.push_back(static_cast<char>(c));
    m_afterComma = (c == ',');
}

// Ends the current line in text. At a line start it does nothing, so repeated calls, or a call
// right after a block mark, leave no empty lines. The binary encoding has no record mark.
void CAbstract_ostream::EndRecord()
{
    if (m_binary || m_lineStart) return;
    m_out.push_back('\n');
    m_lineStart = true;
    m_afterComma = m_lastWordLike = false;
}

CAbstract_ostream& CAbstract_ostream::operator<<(bool v)
{
    if (m_binary) {
        m_out.push_back(static_cast<char>(v ? kTagTrue : kTagFalse));
    } else {
        BeforeToken(true);
        m_out += v ? "true" : "false";
    }
    return *this;
}

// In plain mode the characters go out as bare UTF-8, with no quotes, escapes or separating blanks;
// otherwise this is the same as String. Plain output is thus not meant to be split into tokens
// again.
void CAbstract_ostream::Text(std::wstring_view text)
{
    if (!m_plain) {
        String(text);
        return;
    }
    for (wchar_t c : text) {
        const uint32_t u = static_cast<uint32_t>(c);
        if (u < 0x80)
            m_out.push_back(static_cast<char>(u));
        else
            utf8::Append(m_out, u);
    }
    AfterPlain();
}

// As Text, for input that is UTF-8 already: plain mode copies the bytes unchanged, the other modes
// decode them first because String takes wide text.
void CAbstract_ostream::PlainText(std::string_view utf8)
{
    if (!m_plain) {
        String(AString::FromUTF8(utf8));
        return;
    }
    m_out.append(utf8);
    AfterPlain();
}

void CAbstract_ostream::AfterPlain()
{
    // Tokens written after plain text start as at the start of a line or after a blank.
    m_lineStart = m_out.empty() || m_out.back() == '\n';
    m_lastWordLike = false;
    m_afterComma = false;
}

CAbstract_ostream& CAbstract_ostream::operator<<(int v)
{
    if (m_plain) {
        char buf[16];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        m_out.append(buf, r.ptr);
        AfterPlain();
    } else if (m_binary) {
        m_out.push_back(static_cast<char>(kTagInt));
        const uint32_t u = static_cast<uint32_t>(v);
        // Zig-zag keeps small negative numbers short by moving the sign to bit 0: 0, -1, 1, -2
        // become 0, 1, 2, 3. For -2, u << 1 is 0xFFFFFFFC and v >> 31 is all ones, so the XOR
        // gives 3. The shift is done on the unsigned copy, where lost high bits are well defined.
        PutVarint((u << 1) ^ static_cast<uint32_t>(v >> 31));
    } else {
        BeforeToken(true);
        char buf[16];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        m_out.append(buf, r.ptr);
    }
    return *this;
}

CAbstract_ostream& CAbstract_ostream::operator<<(unsigned v)
{
    if (m_binary) {
        m_out.push_back(static_cast<char>(kTagUnsigned));
        PutVarint(v);
    } else {
        BeforeToken(true);
        char buf[16];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        m_out.append(buf, r.ptr);
        // The suffix carries the type. Without it the reader would see an int, and values above
        // 2147483647 would be refused as out of range.
        m_out.push_back('u');
    }
    return *this;
}

CAbstract_ostream& CAbstract_ostream::operator<<(long v)
{
    // Widened to 64 bits first, so the encoding does not depend on how wide long is on the
    // platform.
    const int64_t w = v;
    if (m_binary) {
        m_out.push_back(static_cast<char>(kTagLong));
        const uint64_t u = static_cast<uint64_t>(w);
        PutVarint((u << 1) ^ static_cast<uint64_t>(w >> 63));
    } else {
        BeforeToken(true);
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, w);
        m_out.append(buf, r.ptr);
        m_out.push_back('L');
    }
    return *this;
}

CAbstract_ostream& CAbstract_ostream::operator<<(double v)
{
    if (m_plain) {
        PutDouble(v);
        AfterPlain();
    } else if (m_binary) {
        m_out.push_back(static_cast<char>(kTagDouble));
        uint64_t b = DoubleBits(v);
        char bytes[8];
        // Shifts pick the bytes lowest first, so the stored order is little-endian on any host.
        // LexBinary puts them together the same way.
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((b >> (8 * i)) & 0xFF);
        m_out.append(bytes, 8);
    } else {
        BeforeToken(true);
        PutDouble(v);
    }
    return *this;
}

// An upper bound on what one token adds to the output, for callers that need the room beforehand.
// It mirrors the writers above: a change to an escape, suffix, separator or tag there must be
// carried over here. The length is in characters.
size_t CAbstract_ostream::MaxTokenBytes(CToken::TTokenType type, size_t length, int depth) const
{
    // Worst cases: a character of a quoted text takes an escape of 12 bytes, one of a binary
    // text a 5-byte varint; a double "-2.2250738585072014e-308" or its digits at the set
    // precision with sign, point, exponent and a ".0" mark.
    const size_t lead = static_cast<size_t>(depth > 0 ? depth : 0) + 1;
    if (m_binary) {
        switch (type) {
        case CToken::kBool: return 1;
        case CToken::kInt: case CToken::kUnsigned: return 6;
        // One tag byte and a varint: 32 bits need up to 5 bytes (5 * 7 = 35), 64 bits up to 10. In
        // the default case the 11 is again the tag and a 10-byte count.
        case CToken::kLong: return 11;
        case CToken::kDouble: return 9;
        case CToken::kSymbol: return 2;
        case CToken::kEndBlock: return 1;
        default: return 11 + 5 * length;  // begin mark, word, text
        }
    }
    const size_t quoted = 2 + 12 * length;
    switch (type) {
    case CToken::kBool: return lead + 5;
    case CToken::kInt: case CToken::kUnsigned: return lead + 12;
    case CToken::kLong: return lead + 21;
    // 24 covers the longest shortest-form double and also nan(0x...) with its 23 characters. A set
    // precision needs its digits and 10 more once that exceeds 24, so from precision 15 on.
    case CToken::kDouble: return lead + (m_precision + 10 > 24 ? static_cast<size_t>(m_precision) + 10 : 24);
    case CToken::kSymbol: return lead + 1;
    case CToken::kBeginBlock: case CToken::kEndBlock: return lead + 3 + quoted + 1;
    default: return lead + 1 + quoted;  // a word (bare, or @'...'), a text or a name
    }
}

AString CToken_ostring::Str() const
{
    // Text and plain output is UTF-8 and gets decoded. Binary output is not text: below, each byte
    // becomes one character from 0 to 255, the form that the wide CToken_istring constructor turns
    // back into bytes.
    if (!m_binary || m_plain) return WidenUtf8(m_out);
    AString s;
    s.reserve(m_out.size());
    AdviseLarge(s.data(), m_out.size() * sizeof(wchar_t));
    s.resize(m_out.size());
    // The step through unsigned char prevents sign extension. A byte 0x80 in a signed char would
    // otherwise widen to a huge character value, which CToken_istring refuses as above 255.
    for (size_t i = 0; i < m_out.size(); ++i) s[i] = static_cast<wchar_t>(static_cast<unsigned char>(m_out[i]));
    return s;
}

// ---------------------------------------------------------------- input

CAbstract_istream::CAbstract_istream(std::string_view bytes, bool binary) : m_in(bytes), m_binary(binary) {}

CAbstract_istream::~CAbstract_istream() = default;

// Marks a failed read, which need not mean malformed input: a well-formed token of the wrong type
// ends here too. With m_stopOnFail set it throws, so callers must have put back tokens and
// recorded the error details before they call it.
void CAbstract_istream::SetFail()
{
    m_fail = true;
    if (m_stopOnFail) throw CStreamError(m_bad ? m_errorMessage : std::string("token stream: read failed"));
}

// As SetBadInput, but for a fault at a position other than the current one. The first error is
// kept; later ones fail the stream without replacing its message or position.
void CAbstract_istream::SetBadInputAt(size_t position, const std::string& message)
{
    if (!m_bad) {
        m_bad = true;
        m_errorPosition = position;
        m_errorMessage = (m_binary ? "offset " : "line ") + std::to_string(m_errorPosition) + ": " + message;
    }
    SetFail();
}

void CAbstract_istream::SetBadInput(const std::string& message)
{
    if (!m_bad) {
        m_bad = true;
        // The position is taken at the moment of the call. That is why the lexers move m_pos to
        // the faulty spot before they call Fail.
        m_errorPosition = Position();
        m_errorMessage = (m_binary ? "offset " : "line ") + std::to_string(m_errorPosition) + ": " + message;
    }
    SetFail();
}

// Returns false so that a lexer can report and leave in one statement, return Fail(...).
bool CAbstract_istream::Fail(const char* message)
{
    SetBadInput(message);
    return false;
}

// Tokens put back come first, the last one put back before the others, and are delivered even
// after an error. Without one, the result is false with a kEof token both at the end of the input
// and after malformed input; a plain end does not set the fail state, which is left to the readers
// that needed a token.
bool CAbstract_istream::NextToken(CToken& token)
{
    if (!m_putBack.empty()) {
        token = std::move(m_putBack.back());
        m_putBack.pop_back();
        return true;
    }
    if (m_bad) {
        token.SetType(CToken::kEof);
        return false;
    }
    if (!Lex(token)) {
        token.SetType(CToken::kEof);
        return false;
    }
    return true;
}

// Lexes the next token and then restores position and line, so the following NextToken lexes the
// same bytes again. Malformed input is reported during the peek already, and the position then
// stays at the fault.
bool CAbstract_istream::PeekToken(CToken& token)
{
    if (!m_putBack.empty()) {
        token = m_putBack.back();
        return true;
    }
    if (m_bad) {
        token.SetType(CToken::kEof);
        return false;
    }
    const size_t pos = m_pos, line = m_line;
    const bool ok = Lex(token);
    if (!ok) {
        if (m_bad) return false;  // the error stays reported at its own place
        token.SetType(CToken::kEof);
    }
    m_pos = pos;
    m_line = line;
    return ok;
}

bool CAbstract_istream::NextIsSymbol(wchar_t ch)
{
    CToken t;
    return PeekToken(t) && t.IsSymbol(ch);
}

// Contract of both lexers: true with a token filled in, false with no error at the end of the
// input, false with the error recorded on malformed input. NextToken and PeekToken tell the last
// two apart by m_bad.
bool CAbstract_istream::Lex(CToken& token)
{
    return m_binary ? LexBinary(token) : LexText(token);
}

bool CAbstract_istream::AtEof()
{
    // A failed stream counts as ended, so a loop on !AtEof() stops after an error instead of
    // retrying the same token. The peek can meet malformed input itself; the result is true then
    // as well, and fail() shows the difference.
    if (fail()) return true;
    CToken t;
    return !PeekToken(t);
}

// Also false at the end of the input and after an error, so a loop over a block's contents has to
// test for those separately.
bool CAbstract_istream::AtEndBlock()
{
    CToken t;
    return PeekToken(t) && t.Is(CToken::kEndBlock);
}

// Drops tokens until the named begin mark, which is consumed as well. Nesting is ignored: a block
// of that name inside another block is found too. Names compare without regard to case. If there
// is none, the input is used up and the stream fails.
bool CAbstract_istream::SkipToBeginBlock(const AString& name)
{
    CToken t;
    while (NextToken(t)) {
        if (t.Is(CToken::kBeginBlock) && t.Text().EqualsNoCase(name)) return true;
    }
    if (!fail()) SetFail();
    return false;
}

bool CAbstract_istream::ReadBeginBlock(AString& name)
{
    CToken t;
    if (NextToken(t) && t.Is(CToken::kBeginBlock)) {
        name = std::move(t.Text());
        return true;
    }
    // The unexpected token is put back before SetFail, which may throw; in the other order it
    // would be lost. A kEof token is no part of the input and is not put back. The other Read
    // methods and the typed reads follow the same order.
    if (t.Type() != CToken::kEof) PutBack(std::move(t));
    SetFail();
    return false;
}

// Accepts any end mark without looking at its name, which the binary encoding does not store.
bool CAbstract_istream::ReadEndBlock()
{
    CToken t;
    if (NextToken(t) && t.Is(CToken::kEndBlock)) return true;
    if (t.Type() != CToken::kEof) PutBack(std::move(t));
    SetFail();
    return false;
}

bool CAbstract_istream::ReadSymbol(wchar_t ch)
{
    CToken t;
    if (NextToken(t) && t.IsSymbol(ch)) return true;
    if (t.Type() != CToken::kEof) PutBack(std::move(t));
    SetFail();
    return false;
}

bool CAbstract_istream::ReadKeyword(std::wstring_view word)
{
    CToken t;
    // Words and quoted texts are both accepted, because Name writes a name that is no label as a
    // quoted text. Case is ignored.
    if (NextToken(t) && (t.Is(CToken::kWord) || t.Is(CToken::kString)) && t.Text().EqualsNoCase(AString(word)))
        return true;
    if (t.Type() != CToken::kEof) PutBack(std::move(t));
    SetFail();
    return false;
}

// Typed reads: a token of the wrong type is put back and the stream fails.
CAbstract_istream& CAbstract_istream::operator>>(bool& v)
{
    CToken t;
    if (NextToken(t) && t.Is(CToken::kBool)) { v = t.Bool(); return *this; }
    if (t.Type() != CToken::kEof) PutBack(std::move(t));
    SetFail();
    return *this;
}

CAbstract_istream& CAbstract_istream::operator>>(int& v)
{
    CToken t;
    if (NextToken(t)) {
        if (t.Is(CToken::kInt)) { v = t.Int(); return *this; }
        // Integer types convert as long as the value fits: 5u and 5L read as the int 5, while
        // 3000000000u is put back and fails the read. Doubles are not accepted, not even 5.0.
        if (t.Is(CToken::kUnsigned) && t.Unsigned() <= 0x7FFFFFFFu) { v = static_cast<int>(t.Unsigned()); return *this; }
        if (t.Is(CToken::kLong) && t.Long() >= INT32_MIN && t.Long() <= INT32_MAX) { v = static_cast<int>(t.Long()); return *this; }
        PutBack(std::move(t));
    }
    SetFail();
    return *this;
}

CAbstract_istream& CAbstract_istream::operator>>(unsigned& v)
{
    CToken t;
    if (NextToken(t)) {
        if (t.Is(CToken::kUnsigned)) { v = t.Unsigned(); return *this; }
        // A negative int or long is refused here rather than wrapped: -1 does not become
        // 4294967295.
        if (t.Is(CToken::kInt) && t.Int() >= 0) { v = static_cast<unsigned>(t.Int()); return *this; }
        if (t.Is(CToken::kLong) && t.Long() >= 0 && t.Long() <= UINT32_MAX) { v = static_cast<unsigned>(t.Long()); return *this; }
        PutBack(std::move(t));
    }
    SetFail();
    return *this;
}

CAbstract_istream& CAbstract_istream::operator>>(long& v)
{
    CToken t;
    if (NextToken(t)) {
        if (t.Is(CToken::kLong)) { v = static_cast<long>(t.Long()); return *this; }
        if (t.Is(CToken::kInt)) { v = t.Int(); return *this; }
        if (t.Is(CToken::kUnsigned)) { v = static_cast<long>(t.Unsigned()); return *this; }
        PutBack(std::move(t));
    }
    SetFail();
    return *this;
}

CAbstract_istream& CAbstract_istream::operator>>(double& v)
{
    CToken t;
    if (NextToken(t)) {
        // Every numeric token is accepted, so a hand-written 3 works where 3.0 is meant. A long
        // beyond 2^53 may be rounded to the nearest double.
        if (t.Is(CToken::kDouble)) { v = t.Double(); return *this; }
        if (t.Is(CToken::kInt)) { v = t.Int(); return *this; }
        if (t.Is(CToken::kUnsigned)) { v = t.Unsigned(); return *this; }
        if (t.Is(CToken::kLong)) { v = static_cast<double>(t.Long()); return *this; }
        PutBack(std::move(t));
    }
    SetFail();
    return *this;
}

CAbstract_istream& CAbstract_istream::operator>>(AString& v)
{
    // In plain mode there are no tokens: the read takes all input that is left as one text. At the
    // end of the input that is an empty text, and the stream does not fail.
    if (m_plain) {
        if (fail()) return *this;
        v = AString::FromUTF8(m_in.substr(m_pos));
        m_pos = m_in.size();
        return *this;
    }
    CToken t;
    if (NextToken(t)) {
        if (t.Is(CToken::kString) || t.Is(CToken::kWord)) { v = std::move(t.Text()); return *this; }
        PutBack(std::move(t));
    }
    SetFail();
    return *this;
}

// ---- text lexer

bool CAbstract_istream::LexText(CToken& token)
{
    const char* p = m_in.data();
    const size_t n = m_in.size();
    size_t i = m_pos;
    for (;;) {
        while (i < n && (p[i] == ' ' || p[i] == '\t' || p[i] == '\r')) ++i;
        // This is the one place where lines are counted. It suffices because no token can span a
        // line end: ScanQuotedText refuses a raw one inside quotes.
        if (i < n && p[i] == '\n') {
            ++i;
            ++m_line;
            continue;
        }
        break;
    }
    // Moves past the blanks before lexing, so that an error in the token is reported on the
    // token's line and not where the blanks began.
    m_pos = i;
    if (i >= n) {
        token.SetType(CToken::kEof);
        return false;
    }
    const unsigned char c = static_cast<unsigned char>(p[i]);
    if (c == '\'') {
        token.SetType(CToken::kString);
        return LexQuoted(token.Text());
    }
    if (IsLabelStart(c)) {
        size_t j = i + 1;
        while (j < n && IsLabelChar(static_cast<unsigned char>(p[j]))) ++j;
        std::string_view w(p + i, j - i);
        m_pos = j;
        if (w == "true" || w == "false") {
            token.SetBool(w == "true");
        } else if (w == "inf") {
            token.SetDouble(HUGE_VAL);
        } else if (w == "nan") {
            // A nan without bits stands for the usual quiet NaN; a following parenthesis replaces
            // the value.
            uint64_t bits = 0x7ff8000000000000ull;
            if (m_pos < n && p[m_pos] == '(') {
                // nan(0x<hex bits>)
                size_t k = m_pos + 1;
                if (k + 2 > n || p[k] != '0' || (p[k + 1] != 'x' && p[k + 1] != 'X')) return Fail("malformed nan(0x...) value");
                k += 2;
                const char* first = p + k;
                // from_chars with base 16 takes no 0x prefix, hence the check and the skip by
                // hand. More than 16 significant digits overflow the 64 bits and are reported as
                // malformed.
                auto r = std::from_chars(first, p + n, bits, 16);
                if (r.ec != std::errc() || r.ptr == first || r.ptr >= p + n || *r.ptr != ')')
                    return Fail("malformed nan(0x...) value");
                m_pos = static_cast<size_t>(r.ptr - p) + 1;
                // Keeps the nan(...) form to real NaNs: 0x3ff0000000000000 are the bits of 1.0 and
                // are rejected.
                if (!std::isnan(BitsDouble(bits))) return Fail("nan(0x...) bits are not a NaN");
            }
            token.SetDouble(BitsDouble(bits));
        } else {
            token.SetType(CToken::kWord);
            AString& t = token.Text();
            t.resize(w.size());
            for (size_t k = 0; k < w.size(); ++k) t[k] = static_cast<wchar_t>(w[k]);
        }
        return true;
    }
    // A '-' begins a number when a digit or the 'i' of -inf follows. In other places it falls
    // through to the symbol case below.
    if (IsDigit(c) || (c == '-' && i + 1 < n && (IsDigit(static_cast<unsigned char>(p[i + 1])) || p[i + 1] == 'i')))
        return LexNumber(token);
    if (c == '{' || c == '}') {
        // A block mark: the brace, then the block's name as a quoted text.
        const CToken::TTokenType type = c == '{' ? CToken::kBeginBlock : CToken::kEndBlock;
        size_t j = i + 1;
        while (j < n && (p[j] == ' ' || p[j] == '\t')) ++j;
        m_pos = j;
        if (j >= n || p[j] != '\'') return Fail(c == '{' ? "{ without a quoted block name" : "} without a quoted block name");
        // The type is set before the name is scanned into the token's text, as in the other quoted
        // forms, so one scanner serves texts, words and block marks.
        token.SetType(type);
        return LexQuoted(token.Text());
    }
    if (c == '@') {
        m_pos = i + 1;
        if (m_pos >= n || p[m_pos] != '\'') return Fail("'@' must be followed by a quoted word");
        token.SetType(CToken::kWord);
        return LexQuoted(token.Text());
    }
    if (IsSymbolChar(c)) {
        token.SetSymbol(static_cast<wchar_t>(c));
        m_pos = i + 1;
        return true;
    }
    return Fail(("unexpected " + Printable(c)).c_str());
}

// Reads one quoted text into out, replacing its contents. On success stop is just after the
// closing quote and fault is null; on a fault, stop is the place to report and out holds what was
// decoded so far. It does not touch the stream, so it can run on any byte range that starts with
// the quote.
TextScan ScanQuotedText(const char* p, const char* end, AString& out)
{
    // p is at the opening quote.
    auto fault = [](const char* at, const char* what) { return TextScan{at, what}; };
    const size_t n = static_cast<size_t>(end - p);
    size_t i = 1;
    out.clear();
    for (;;) {
        // Fast run of plain ASCII.
        size_t j = i;
        while (j < n) {
            const unsigned char c = static_cast<unsigned char>(p[j]);
            if (c < 32 || c >= 127 || c == '\'' || c == '\\') break;
            ++j;
        }
        if (j > i) {
            const size_t old = out.size();
            // Copies the whole run at once instead of one push_back per character. Bytes from 32
            // to 126 have the same value as wide characters.
            out.resize(old + (j - i));
            wchar_t* d = out.data() + old;
            for (size_t k = i; k < j; ++k) *d++ = static_cast<wchar_t>(p[k]);
            i = j;
        }
        if (i >= n) return fault(p + i, "unterminated quoted text");
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (c == '\'') return TextScan{p + i + 1, nullptr};
        if (c == '\\') {
            if (i + 1 >= n) return fault(p + i, "unterminated quoted text");
            const char e = p[i + 1];
            i += 2;
            switch (e) {
            case '\\': out.push_back(L'\\'); break;
            case '\'': out.push_back(L'\''); break;
            case 'n': out.push_back(L'\n'); break;
            case 'r': out.push_back(L'\r'); break;
            case 't': out.push_back(L'\t'); break;
            case 'u': {
                if (i >= n || p[i] != '{') return fault(p + i, "malformed \\u{...} escape");
                ++i;
                uint32_t v = 0;
                const char* first = p + i;
                // The window of nine characters holds eight hex digits, enough for 32 bits, and
                // the closing brace. from_chars reports larger values itself. The r.ptr >= end
                // test must precede the look at '}', as the text may stop right after the digits.
                const char* last = p + std::min(n, i + 9);
                auto r = std::from_chars(first, last, v, 16);
                if (r.ec != std::errc() || r.ptr == first || r.ptr >= end || *r.ptr != '}')
                    return fault(p + i, "malformed \\u{...} escape");
                i = static_cast<size_t>(r.ptr - p) + 1;
                out.push_back(static_cast<wchar_t>(v));
                break;
            }
            default: return fault(p + i, "unknown escape in quoted text");
            }
            continue;
        }
        if (c == '\n') return fault(p + i, "line end inside quoted text");
        if (c < 128) return fault(p + i, "control character inside quoted text (write it as an escape)");
        // UTF-8 sequence, checked strictly (no overlong forms, no surrogates).
        uint32_t cp;
        size_t len;
        // The lead byte gives the length and the top bits. Leads 0xC0 and 0xC1 could start
        // overlong forms alone and are left out, so two-byte sequences need no range check later;
        // above 0xF4 the value would be past 0x10FFFF.
        if (c >= 0xC2 && c <= 0xDF) { cp = c & 0x1F; len = 2; }
        else if (c >= 0xE0 && c <= 0xEF) { cp = c & 0x0F; len = 3; }
        else if (c >= 0xF0 && c <= 0xF4) { cp = c & 0x07; len = 4; }
        else return fault(p + i, "invalid UTF-8 in quoted text");
        if (i + len > n) return fault(p + i, "invalid UTF-8 in quoted text");
        for (size_t k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(p[i + k]);
            if ((cc & 0xC0) != 0x80) return fault(p + i, "invalid UTF-8 in quoted text");
            // Each continuation byte adds six bits. E2 82 AC gives 0x2, then 0x82, then 0x20AC.
            cp = (cp << 6) | (cc & 0x3F);
        }
        if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return fault(p + i, "invalid UTF-8 in quoted text");
        out.push_back(static_cast<wchar_t>(cp));
        i += len;
    }
}

// First finds the extent of the number and its type from its form, then converts exactly that
// range. The range must not be empty. On success stop is after the last character, suffix
// included.
TextScan ScanNumber(const char* p, const char* end, CToken& token)
{
    // p is at '-' or a digit. Faults are reported at the number's start.
    const size_t n = static_cast<size_t>(end - p);
    auto fault = [&](const char* what) { return TextScan{p, what}; };
    size_t i = 0;
    if (p[i] == '-') ++i;
    if (i < n && p[i] == 'i') {
        // The character after "inf" is checked, so -info is a fault and not -inf followed by a
        // word.
        if (i + 3 <= n && std::memcmp(p + i, "inf", 3) == 0 && (i + 3 == n || !IsLabelChar(static_cast<unsigned char>(p[i + 3])))) {
            token.SetDouble(-HUGE_VAL);
            return TextScan{p + i + 3, nullptr};
        }
        return fault("malformed number");
    }
    bool isDouble = false;
    while (i < n && IsDigit(static_cast<unsigned char>(p[i]))) ++i;
    if (i < n && p[i] == '.') {
        isDouble = true;
        ++i;
        while (i < n && IsDigit(static_cast<unsigned char>(p[i]))) ++i;
    }
    if (i < n && (p[i] == 'e' || p[i] == 'E')) {
        isDouble = true;
        ++i;
        if (i < n && (p[i] == '+' || p[i] == '-')) ++i;
        const size_t digits = i;
        while (i < n && IsDigit(static_cast<unsigned char>(p[i]))) ++i;
        if (i == digits) return fault("malformed number");
    }
    // The digits end here; the suffix stays outside the range given to from_chars, which must stop
    // exactly at this point for the number to count.
    const char* last = p + i;
    char suffix = 0;
    if (!isDouble && i < n && (p[i] == 'u' || p[i] == 'L')) suffix = p[i++];
    // A number must not run into a label or another point: 12abc, 1.2.3 and 1.5L (the suffixes
    // belong to integers) are faults instead of two tokens.
    if (i < n && (IsLabelChar(static_cast<unsigned char>(p[i])) || p[i] == '.')) return fault("malformed number");
    if (isDouble) {
        double v = 0;
        auto r = std::from_chars(p, last, v);
        if (r.ec != std::errc() || r.ptr != last) return fault("number out of range");
        token.SetDouble(v);
    } else if (suffix == 'u') {
        uint32_t v = 0;
        auto r = std::from_chars(p, last, v);
        // from_chars takes no minus sign for unsigned types, so -1u fails here as well as
        // 4294967296u.
        if (r.ec != std::errc() || r.ptr != last) return fault("unsigned number out of range");
        token.SetUnsigned(v);
    } else if (suffix == 'L') {
        int64_t v = 0;
        auto r = std::from_chars(p, last, v);
        if (r.ec != std::errc() || r.ptr != last) return fault("long number out of range");
        token.SetLong(v);
    } else {
        // Without a suffix the number has to fit 32 bits. 2147483648 is an error and is not
        // widened; it needs to be written 2147483648L or 2147483648u.
        int32_t v = 0;
        auto r = std::from_chars(p, last, v);
        if (r.ec != std::errc() || r.ptr != last) return fault("integer out of range");
        token.SetInt(v);
    }
    return TextScan{p + i, nullptr};
}

bool CAbstract_istream::LexQuoted(AString& out)
{
    // m_pos is at the opening quote.
    const TextScan s = ScanQuotedText(m_in.data() + m_pos, m_in.data() + m_in.size(), out);
    // Taken over on a fault too, and before Fail, so the error is reported where the scan stopped.
    // LexNumber does the same.
    m_pos = static_cast<size_t>(s.stop - m_in.data());
    return s.fault ? Fail(s.fault) : true;
}

bool CAbstract_istream::LexNumber(CToken& token)
{
    const TextScan s = ScanNumber(m_in.data() + m_pos, m_in.data() + m_in.size(), token);
    m_pos = static_cast<size_t>(s.stop - m_in.data());
    return s.fault ? Fail(s.fault) : true;
}

// ---- binary lexer

bool CAbstract_istream::GetVarint(uint64_t& v, unsigned maxBytes)
{
    // Errors are reported at the first byte of the number.
    const size_t start = m_pos;
    const size_t n = m_in.size();
    v = 0;
    for (unsigned k = 0; k < maxBytes; ++k) {
        if (m_pos >= n) {
            m_pos = start;
            return Fail("truncated number");
        }
        const unsigned char b = static_cast<unsigned char>(m_in[m_pos++]);
        v |= static_cast<uint64_t>(b & 0x7F) << (7 * k);
        if (!(b & 0x80)) {
            // Five bytes hold 35 bits, so the top three must be zero. FF FF FF FF 0F is 0xFFFFFFFF
            // and passes; FF FF FF FF 1F would be 0x1FFFFFFFF and is refused instead of being cut.
            if (maxBytes == 5 && v > 0xFFFFFFFFull) {
                m_pos = start;
                return Fail("number too large");
            }
            return true;
        }
    }
    m_pos = start;
    return Fail("number too long");
}

bool CAbstract_istream::LexBinaryText(AString& out)
{
    const size_t at = m_pos;
    uint64_t count;
    if (!GetVarint(count, 10)) return false;
    // Every character takes at least one byte: never trust a count beyond the input left.
    if (count > m_in.size() - m_pos) {
        m_pos = at;
        return Fail("text length beyond the end of the input");
    }
    // The count is known by now to be no larger than the bytes left, so a damaged count cannot
    // cause an allocation out of proportion to the input.
    out.resize(static_cast<size_t>(count));
    const unsigned char* p = reinterpret_cast<const unsigned char*>(m_in.data());
    for (size_t k = 0; k < count; ++k) {
        // Takes one-byte characters directly. At the end of the input the test fails and GetVarint
        // reports the truncation; that happens when earlier characters needed several bytes and
        // the count no longer fits.
        if (m_pos < m_in.size() && p[m_pos] < 0x80) {
            out[k] = static_cast<wchar_t>(p[m_pos++]);
            continue;
        }
        uint64_t c;
        if (!GetVarint(c, 5)) return false;
        out[k] = static_cast<wchar_t>(static_cast<uint32_t>(c));
    }
    return true;
}

bool CAbstract_istream::LexBinary(CToken& token)
{
    const size_t n = m_in.size();
    if (m_pos >= n) {
        token.SetType(CToken::kEof);
        return false;
    }
    const unsigned char tag = static_cast<unsigned char>(m_in[m_pos]);
    const size_t at = m_pos++;
    uint64_t v;
    switch (tag) {
    case kTagBegin: token.SetType(CToken::kBeginBlock); return LexBinaryText(token.Text());
    // The text is cleared because the caller may reuse a token that still holds an earlier one.
    case kTagEnd: token.SetType(CToken::kEndBlock); token.Text().clear(); return true;
    case kTagWord: token.SetType(CToken::kWord); return LexBinaryText(token.Text());
    case kTagString: token.SetType(CToken::kString); return LexBinaryText(token.Text());
    case kTagSymbol: {
        if (m_pos >= n) return Fail("truncated symbol");
        const unsigned char c = static_cast<unsigned char>(m_in[m_pos]);
        // The same test as in Symbol and LexText, so both encodings admit the same symbols. m_pos
        // moves on after it, which leaves a fault at the symbol's byte and not at its tag.
        if (!IsSymbolChar(c)) return Fail("invalid symbol");
        ++m_pos;
        token.SetSymbol(static_cast<wchar_t>(c));
        return true;
    }
    case kTagFalse: token.SetBool(false); return true;
    case kTagTrue: token.SetBool(true); return true;
    case kTagInt: {
        if (!GetVarint(v, 5)) return false;
        const uint32_t u = static_cast<uint32_t>(v);
        // Undoes the zig-zag: ~(u & 1) + 1 is 0 for even u and all ones for odd u. For u = 3 that
        // is 1 ^ 0xFFFFFFFF = 0xFFFFFFFE, which is -2. Negating in unsigned arithmetic avoids
        // signed overflow.
        token.SetInt(static_cast<int32_t>((u >> 1) ^ (~(u & 1) + 1)));
        return true;
    }
    case kTagUnsigned:
        if (!GetVarint(v, 5)) return false;
        token.SetUnsigned(static_cast<uint32_t>(v));
        return true;
    case kTagLong:
        if (!GetVarint(v, 10)) return false;
        token.SetLong(static_cast<int64_t>((v >> 1) ^ (~(v & 1) + 1)));
        return true;
    case kTagDouble: {
        if (n - m_pos < 8) return Fail("truncated double");
        uint64_t b = 0;
        for (int i = 0; i < 8; ++i) b |= static_cast<uint64_t>(static_cast<unsigned char>(m_in[m_pos + i])) << (8 * i);
        m_pos += 8;
        token.SetDouble(BitsDouble(b));
        return true;
    }
    default:
        // Back to the tag itself, so the reported offset is that of the unknown byte.
        m_pos = at;
        return Fail(("unknown tag " + Printable(tag)).c_str());
    }
}

// ---------------------------------------------------------------- string streams

CToken_istring::CToken_istring(const AString& text, bool binary) : CAbstract_istream({}, binary)
{
    if (!binary) {
        TextToUtf8(text, m_bytes);
        SetInput(m_bytes);
        return;
    }
    m_bytes.resize(text.size());
    size_t bad = text.size();
    for (size_t i = 0; i < text.size(); ++i) {
        const uint32_t c = static_cast<uint32_t>(text[i]);
        // Binary input held in wide text has one byte per character, as CToken_ostring::Str makes
        // it. A larger value cannot be a byte and is reported at its index, which equals the byte
        // offset, instead of being cut.
        if (c > 0xFF) {
            bad = i;
            break;
        }
        m_bytes[i] = static_cast<char>(c);
    }
    if (bad < text.size()) {
        m_bytes.resize(bad);
        SetInput(m_bytes);
        SetBadInputAt(bad, "character above 255 in binary input");
        return;
    }
    SetInput(m_bytes);
}

CToken_istring::CToken_istring(std::string bytes, bool binary) : CAbstract_istream({}, binary), m_bytes(std::move(bytes))
{
    SetInput(m_bytes);
}

}  // namespace io
