// Token streams of the host's block format: the lexical layer under blocks, packed
// objects and the project file, in a readable text encoding and a binary encoding.
#pragma once

#include "platform/host/core/AString.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace io {

// Stand-in for the host's stream token.
// One lexical unit of a token stream: its type and, by type, a number, a text or a symbol.
class CToken {
public:
    enum TTokenType {
        kNone = 0,
        kEof = 1,         // end of the input (or an input error)
        kBool = 2,
        kInt = 3,         // 32-bit signed
        kUnsigned = 4,    // 32-bit unsigned
        kLong = 5,        // 64-bit signed
        kDouble = 6,
        kString = 7,      // quoted text
        kSymbol = 8,      // one punctuation character: ( ) = , and the like
        kBeginBlock = 9,  // begin of a named block; Text() is the name
        kEndBlock = 10,   // end of a block; Text() is the name (empty in binary)
        kWord = 15,       // a bare word (keyword, enumeration name); Text() is the word
    };

    CToken() : m_type(kNone), m_long(0) {}

    TTokenType Type() const { return m_type; }
    bool Is(TTokenType t) const { return m_type == t; }
    bool IsSymbol(wchar_t ch) const { return m_type == kSymbol && m_symbol == ch; }
    bool IsValue() const;  // bool, a number, a string or a word
    bool IsNumber() const { return m_type >= kInt && m_type <= kDouble; }

    bool Bool() const { return m_bool; }
    int32_t Int() const { return m_int; }
    uint32_t Unsigned() const { return m_unsigned; }
    int64_t Long() const { return m_long; }
    double Double() const { return m_double; }
    wchar_t Symbol() const { return m_symbol; }
    const AString& Text() const { return m_text; }
    AString& Text() { return m_text; }

    void SetBool(bool v) { m_type = kBool; m_long = 0; m_bool = v; }
    void SetInt(int32_t v) { m_type = kInt; m_long = 0; m_int = v; }
    void SetUnsigned(uint32_t v) { m_type = kUnsigned; m_long = 0; m_unsigned = v; }
    void SetLong(int64_t v) { m_type = kLong; m_long = v; }
    void SetDouble(double v) { m_type = kDouble; m_double = v; }
    void SetSymbol(wchar_t ch) { m_type = kSymbol; m_long = 0; m_symbol = ch; }
    void SetType(TTokenType t) { m_type = t; }  // for the text-carrying types

    // A readable rendering for messages: 'text', 12, =, { 'X', } 'X' ...
    AString Describe() const;

private:
    TTokenType m_type;
    union {
        bool m_bool;
        int32_t m_int;
        uint32_t m_unsigned;
        int64_t m_long;
        double m_double;
        wchar_t m_symbol;
    };
    AString m_text;
};

// Thrown by a stream that stops on failure (StopOnFail(true)) when it fails.
class CStreamError : public std::runtime_error {
public:
    explicit CStreamError(const std::string& what) : std::runtime_error(what) {}
};

// Stand-in for the host's abstract output stream of tokens.
// Writes tokens into a byte buffer, in the text encoding (UTF-8, one item per line) or the binary one.
class CAbstract_ostream {
public:
    explicit CAbstract_ostream(bool binary = false, size_t capacity = 0);
    // Writes into `buffer`'s storage (cleared first), so repeated writes reuse it.
    CAbstract_ostream(bool binary, std::string&& buffer);
    virtual ~CAbstract_ostream();
    CAbstract_ostream(const CAbstract_ostream&) = delete;
    CAbstract_ostream& operator=(const CAbstract_ostream&) = delete;

    bool IsBinary() const { return m_binary; }

    // Doubles: 0 (the default) writes the shortest text that reads back to the same
    // bits; n > 0 writes n digits (after the point when scientific).
    void SetPrecision(int digits) { m_precision = digits < 0 ? 0 : (digits > 40 ? 40 : digits); }
    int Precision() const { return m_precision; }
    void Scientific(bool on) { m_scientific = on; }

    void BeginBlock(const AString& name);
    void EndBlock(const AString& name);
    void Keyword(std::wstring_view word);  // a word token (type 15)
    void Symbol(wchar_t ch);               // printable ASCII punctuation only
    void EndRecord();                      // a line end in text; nothing in binary
    // A key or item name: a bare word when it reads back as one, else a quoted text.
    void Name(std::wstring_view name);
    void String(std::wstring_view text);   // always a quoted text

    CAbstract_ostream& operator<<(bool v);
    CAbstract_ostream& operator<<(int v);
    CAbstract_ostream& operator<<(unsigned v);
    CAbstract_ostream& operator<<(long v);
    CAbstract_ostream& operator<<(double v);
    CAbstract_ostream& operator<<(const AString& text) { Text(text); return *this; }
    CAbstract_ostream& operator<<(const wchar_t* text) { Text(text ? text : L""); return *this; }
    // Manipulators: out << EndRecord and the like.
    CAbstract_ostream& operator<<(CAbstract_ostream& (*manip)(CAbstract_ostream&)) { return manip(*this); }

    // Upper bounds for sizing the buffer before writing, at the stream's current mode and
    // precision: the most bytes one token of the type takes, with the blank or the line
    // indentation of `depth` levels before it; `length` is the character count of a text,
    // word, name or block name (begin and end marks count their line ends).
    size_t MaxTokenBytes(CToken::TTokenType type, size_t length = 0, int depth = 0) const;
    size_t MaxRecordEndBytes() const { return m_binary ? 0 : 1; }

    // Format(false) makes the stream plain text: texts are written as they are (UTF-8),
    // int and double as bare numbers, with nothing between items; Format(true) goes back
    // to tokens. Models and reports write their own text formats this way.
    void Format(bool tokens) { m_plain = !tokens; }
    bool IsPlain() const { return m_plain; }
    // UTF-8 text written as it is in plain mode (a quoted text in token mode).
    void PlainText(std::string_view utf8);

    void Reserve(size_t bytes) { if (m_out.capacity() < bytes) m_out.reserve(bytes); }
    size_t Capacity() const { return m_out.capacity(); }
    // The bytes written so far.
    const std::string& Bytes() const { return m_out; }
    std::string TakeBytes() { return std::move(m_out); }
    int Depth() const { return m_depth; }

protected:
    void BeforeToken(bool wordLike);
    void PutVarint(uint64_t v);
    void PutText(std::wstring_view text);  // binary: count and characters
    void PutQuoted(std::wstring_view text);
    void PutBareWord(std::wstring_view word);
    void PutDouble(double v);
    void Text(std::wstring_view text);
    void AfterPlain();

    std::string m_out;
    bool m_binary;
    bool m_plain = false;
    bool m_lineStart = true;
    bool m_lastWordLike = false;  // the last token was a word, a number or a quoted text
    bool m_afterComma = false;
    int m_depth = 0;
    int m_precision = 0;
    bool m_scientific = false;
};

// Stand-in for the host's abstract input stream of tokens.
// Reads tokens from bytes in either encoding; bad input fails it with the line or offset.
class CAbstract_istream {
public:
    // The bytes must outlive the stream (CToken_istring keeps its own copy).
    explicit CAbstract_istream(std::string_view bytes = {}, bool binary = false);
    virtual ~CAbstract_istream();
    CAbstract_istream(const CAbstract_istream&) = delete;
    CAbstract_istream& operator=(const CAbstract_istream&) = delete;

    bool IsBinary() const { return m_binary; }

    // The next token (put-back tokens first). At the end of input, or when the stream
    // has failed, the token is kEof and the answer false.
    bool NextToken(CToken& token);
    bool PeekToken(CToken& token);
    // Puts a token back; the next reads return put-back tokens, last first.
    void PutBack(const CToken& token) { m_putBack.push_back(token); }
    void PutBack(CToken&& token) { m_putBack.push_back(std::move(token)); }
    bool NextIsSymbol(wchar_t ch);

    // Failure state. SetFail marks the stream failed (and throws CStreamError when
    // the stream stops on failure); ClearFail clears the mark, not a bad-input error.
    bool fail() const { return m_fail || m_bad; }
    bool good() const { return !fail(); }
    void SetFail();
    void ClearFail() { m_fail = false; }
    void StopOnFail(bool stop) { m_stopOnFail = stop; }
    // Marks the input malformed at the current position (sticky).
    void SetBadInput(const std::string& message);
    bool BadInput() const { return m_bad; }
    const std::string& ErrorMessage() const { return m_errorMessage; }  // "line 3: ..." / "offset 17: ..."
    size_t ErrorPosition() const { return m_errorPosition; }           // line (text) or byte offset (binary)
    size_t Position() const { return m_binary ? m_pos : m_line; }
    // Bytes of input not read yet (put-back tokens not counted): a bound for counts read
    // from the input, since every token takes at least one byte.
    size_t Remaining() const { return m_in.size() - m_pos; }

    // True when no further token can be read (end of input or failure).
    bool AtEof();
    // True when the next token ends a block.
    bool AtEndBlock();
    // Skips tokens up to and including the begin of the block called name (ignoring
    // case); false (and failed) when the input ends first.
    bool SkipToBeginBlock(const AString& name);
    bool ReadBeginBlock(AString& name);
    bool ReadEndBlock();
    bool ReadSymbol(wchar_t ch);              // fails the stream when the next token differs
    bool ReadKeyword(std::wstring_view word);  // a word or text equal to word (ignoring case)

    // Format(false) makes the stream plain text: an AString extraction takes the rest of
    // the input (UTF-8) as it is. Format(true) goes back to tokens.
    void Format(bool tokens) { m_plain = !tokens; }

    CAbstract_istream& operator>>(bool& v);
    CAbstract_istream& operator>>(int& v);
    CAbstract_istream& operator>>(unsigned& v);
    CAbstract_istream& operator>>(long& v);
    CAbstract_istream& operator>>(double& v);
    CAbstract_istream& operator>>(AString& v);  // a quoted text or a word

protected:
    void SetInput(std::string_view bytes) { m_in = bytes; m_pos = 0; m_line = 1; }
    void SetBadInputAt(size_t position, const std::string& message);

private:
    bool Lex(CToken& token);
    bool LexText(CToken& token);
    bool LexBinary(CToken& token);
    bool LexQuoted(AString& out);
    bool LexNumber(CToken& token);
    bool LexBinaryText(AString& out);
    bool GetVarint(uint64_t& v, unsigned maxBytes);
    bool Fail(const char* message);

    std::string_view m_in;
    size_t m_pos = 0;
    size_t m_line = 1;
    bool m_binary;
    bool m_fail = false;
    bool m_bad = false;
    bool m_stopOnFail = false;
    bool m_plain = false;
    std::string m_errorMessage;
    size_t m_errorPosition = 0;
    std::vector<CToken> m_putBack;
};

// The lexical units of the text encoding that carry data, shared by the token reader and
// the whole-document reader: where the unit ends (or the fault is) and the fault, if any.
struct TextScan {
    const char* stop;
    const char* fault;  // null when the unit was read
};
// A quoted text at p (its opening quote): escapes \\ \' \n \r \t \u{hex}, strict UTF-8.
TextScan ScanQuotedText(const char* p, const char* end, AString& out);
// A number at p ('-' or a digit): an int, an unsigned ('u'), a long ('L'), a double, or -inf.
TextScan ScanNumber(const char* p, const char* end, CToken& token);

// Wide text as UTF-8 into out (its content replaced): runs of ASCII narrowed in one pass.
void TextToUtf8(std::wstring_view text, std::string& out);

// Stand-in for the host's token output string stream.
// Writes tokens into a string, in text or binary.
class CToken_ostring : public CAbstract_ostream {
public:
    explicit CToken_ostring(size_t capacity = 0, bool binary = false) : CAbstract_ostream(binary, capacity) {}
    // The written tokens as a wide string: the text itself, or in binary one
    // character per byte (0..255).
    AString Str() const;
};

// Stand-in for the host's token input string stream.
// Reads tokens from a string, in text or binary.
class CToken_istring : public CAbstract_istream {
public:
    // From a wide string: text, or in binary one byte per character (a character
    // above 255 makes the input malformed).
    explicit CToken_istring(const AString& text, bool binary = false);
    // From bytes: UTF-8 text, or the binary encoding.
    CToken_istring(std::string bytes, bool binary);

private:
    std::string m_bytes;
};

}  // namespace io
