// Malformed and truncated input: a clear error naming the line (text) or byte offset
// (binary), and the target block left as it was.
#include <gtest/gtest.h>

#include "platform/host/core/Block.h"

#include <string>

using namespace io;

namespace {

// A malformed text, the line its error must name, counted from 1, and a fragment of the message.
struct TextErrorCase {
    const char* name;
    std::string input;
    size_t line;
    const char* message;  // a part of the message
};

// Each begin mark has a line of its own, so block number n opens on line n. With one block more
// than kMaxBlockDepth, the error must fall on line kMaxBlockDepth + 1.
std::string Nested(int depth)
{
    std::string s;
    for (int i = 0; i < depth; ++i) s += "{ 'b'\n";
    for (int i = 0; i < depth; ++i) s += "} 'b'\n";
    return s;
}

const TextErrorCase kTextErrors[] = {
    {"empty", "", 1, "empty input, expected { 'Name'"},
    {"only blanks", "  \n\t\n", 3, "empty input"},
    {"not a block", "x=1\n", 1, "expected {"},
    {"old begin mark", "$beg" "in 'A'\n", 1, "unexpected '$'"},
    {"brace without a name", "{ 'A'\n{ B\n} 'A'\n", 2, "{ without a quoted block name"},
    {"closing brace without a name", "{ 'A'\n\tx=1\n}\n", 3, "} without a quoted block name"},
    {"brace after an item", "{ 'A'\n\tx=1 {\n} 'A'\n", 2, "{ without a quoted block name"},
    {"missing end mark", "{ 'A'\n\tx=1\n", 3, "inside block 'A', expected } 'A'"},
    {"begin without name", "{ A\n} 'A'\n", 1, "quoted block name"},
    {"truncated block", "{ 'A'\n\tx=1\n", 3, "end of input inside block 'A'"},
    {"truncated nested", "{ 'A'\n{ 'B'\n", 3, "inside block 'B'"},
    {"missing value", "{ 'A'\n\tx=\n} 'A'\n", 3, "expected a value after 'x'="},
    {"missing equals", "{ 'A'\n\tx 1\n} 'A'\n", 2, "expected '=' or '('"},
    {"unterminated text", "{ 'A'\n\tx='abc\n} 'A'\n", 2, "line end inside quoted text"},
    {"text cut at the end", "{ 'A'\n\tx='abc", 2, "unterminated"},
    {"bad escape", "{ 'A'\n\n\tx='a\\qb'\n} 'A'\n", 3, "unknown escape"},
    {"bad unicode escape", "{ 'A'\n\tx='\\u{zz}'\n} 'A'\n", 2, "\\u{...}"},
    {"unicode escape too long", "{ 'A'\n\tx='\\u{123456789}'\n} 'A'\n", 2, "\\u{...}"},
    {"raw control character", "{ 'A'\n\tx='a\x01'\n} 'A'\n", 2, "control character"},
    {"invalid UTF-8", "{ 'A'\n\tx='\xC3\x28'\n} 'A'\n", 2, "invalid UTF-8"},
    {"overlong UTF-8", "{ 'A'\n\tx='\xC0\xAF'\n} 'A'\n", 2, "invalid UTF-8"},
    {"encoded surrogate", "{ 'A'\n\tx='\xED\xA0\x80'\n} 'A'\n", 2, "invalid UTF-8"},
    {"stray byte", "{ 'A'\n\t\x01\n} 'A'\n", 2, "unexpected byte 0x01"},
    {"non-ASCII outside text", "{ 'A'\n\t\xC3\xA9=1\n} 'A'\n", 2, "unexpected byte 0xc3"},
    {"integer out of range", "{ 'A'\n\tx=2147483648\n} 'A'\n", 2, "integer out of range"},
    {"unsigned out of range", "{ 'A'\n\tx=4294967296u\n} 'A'\n", 2, "out of range"},
    {"double out of range", "{ 'A'\n\tx=1e999\n} 'A'\n", 2, "out of range"},
    {"malformed number", "{ 'A'\n\tx=12ab\n} 'A'\n", 2, "malformed number"},
    {"malformed exponent", "{ 'A'\n\tx=1e\n} 'A'\n", 2, "malformed number"},
    {"nan without NaN bits", "{ 'A'\n\tx=nan(0x1)\n} 'A'\n", 2, "not a NaN"},
    {"nan cut short", "{ 'A'\n\tx=nan(0x7ff8", 2, "nan(0x...)"},
    {"mismatched end", "{ 'A'\n{ 'B'\n} 'A'\n} 'A'\n", 3, "block 'B' is closed by } 'A'"},
    {"unclosed arguments", "{ 'A'\n\tf(1, 2\n} 'A'\n", 3, "expected ',' or ')'"},
    {"missing argument", "{ 'A'\n\tf(1, )\n} 'A'\n", 2, "expected an argument"},
    {"named argument without value", "{ 'A'\n\tf(V=)\n} 'A'\n", 2, "expected a value after 'V'="},
    {"block inside arguments", "{ 'A'\n\tf(\n{ 'B'\n", 3, "expected an argument"},
    {"symbol as item", "{ 'A'\n\t(=1\n} 'A'\n", 2, "expected an item"},
    {"content after the block", "{ 'A'\n} 'A'\nx=1\n", 3, "after the end of block 'A'"},
    {"second block", "{ 'A'\n} 'A'\n{ 'B'\n} 'B'\n", 3, "after the end"},
    {"too deep", Nested(kMaxBlockDepth + 1), static_cast<size_t>(kMaxBlockDepth + 1), "nested deeper"},
};

// Each row of the table runs as a test of its own, so one failing row does not hide the others.
class TextErrors : public ::testing::TestWithParam<TextErrorCase> {};

TEST_P(TextErrors, NameTheLineAndKeepTheTarget)
{
    const TextErrorCase& c = GetParam();
    CBlock target(L"Untouched");
    // The target holds an item, so a reader that cleared or partly filled it before failing would
    // be caught by the comparison at the end.
    target << CBlock_named_value(L"keep", 1);
    const CBlock before = target;
    const CBlockReadResult r = ReadBlockText(c.input, target);
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.position, c.line) << r.message;
    EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
    // rfind with start 0 can match only at the very beginning, so this checks that the message
    // opens with the line number.
    EXPECT_EQ(r.message.rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << r.message;
    EXPECT_TRUE(target == before);
}

// Test names may hold only letters, digits and underscores, so "invalid UTF-8" becomes
// "invalid_UTF_8". Case names must still differ after this change, or the suite cannot register
// them.
std::string CaseName(const char* name)
{
    std::string n;
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // hold.
    for (const char* p = name; *p; ++p) n.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
    return n;
}

INSTANTIATE_TEST_SUITE_P(Cases, TextErrors, ::testing::ValuesIn(kTextErrors),
                         [](const ::testing::TestParamInfo<TextErrorCase>& info) { return CaseName(info.param.name); });

// A malformed byte string and the offset, counted from 0, that its error must name. In "truncated
// double" the tag 0C is byte 8, so the error is placed at 9, where the number's bytes begin.
struct BinaryErrorCase {
    const char* name;
    std::string input;
    size_t offset;
    const char* message;
};

// Takes ints so that values such as 0xFF can be listed without a cast. Bytes are appended one at a
// time, which keeps zero bytes that a C string would end at.
std::string B(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

// Tags: 01 begin, 02 end, 04 symbol, 05 word, 06 text, 07 false, 08 true, 09 int,
// 0A unsigned, 0B long, 0C double.
const BinaryErrorCase kBinaryErrors[] = {
    {"empty", "", 0, "empty input"},
    {"begin without name", B({0x01}), 1, "truncated number"},
    {"name cut short", B({0x01, 0x03, 'A'}), 1, "beyond the end"},
    {"huge name length", B({0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'A'}), 1, "beyond the end"},
    {"length varint too long", B({0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}), 1, "too long"},
    {"character too large", B({0x01, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}), 2, "too large"},
    {"no end", B({0x01, 0x01, 'A'}), 3, "end of input inside block 'A'"},
    {"unknown tag", B({0x01, 0x01, 'A', 0x7F, 0x02}), 3, "unknown tag"},
    {"truncated double", B({0x01, 0x01, 'A', 0x05, 0x01, 'x', 0x04, '=', 0x0C, 1, 2, 3}), 9, "truncated double"},
    {"truncated int", B({0x01, 0x01, 'A', 0x05, 0x01, 'x', 0x04, '=', 0x09, 0x80}), 9, "truncated number"},
    {"int too large", B({0x01, 0x01, 'A', 0x05, 0x01, 'x', 0x04, '=', 0x09, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x02}), 9,
     "too large"},
    {"bad symbol", B({0x01, 0x01, 'A', 0x05, 0x01, 'x', 0x04, 'Q'}), 7, "invalid symbol"},
    {"value missing", B({0x01, 0x01, 'A', 0x05, 0x01, 'x', 0x04, '=', 0x02}), 9, "expected a value"},
    {"end first", B({0x02}), 1, "expected {"},
    {"bytes after the end", B({0x01, 0x00, 0x02, 0x08}), 4, "after the end"},
};

class BinaryErrors : public ::testing::TestWithParam<BinaryErrorCase> {};

TEST_P(BinaryErrors, NameTheOffsetAndKeepTheTarget)
{
    const BinaryErrorCase& c = GetParam();
    CBlock target(L"Untouched");
    const CBlockReadResult r = ReadBlockBinary(c.input, target);
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.position, c.offset) << r.message;
    EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
    EXPECT_EQ(r.message.rfind("offset " + std::to_string(c.offset) + ": ", 0), 0u) << r.message;
    // The name is checked along with the contents, because a block begun in the input could have
    // replaced either.
    EXPECT_EQ(target.Name(), AString(L"Untouched"));
    EXPECT_TRUE(target.Empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BinaryErrors, ::testing::ValuesIn(kBinaryErrors),
                         [](const ::testing::TestParamInfo<BinaryErrorCase>& info) { return CaseName(info.param.name); });

// Cuts a valid document at every length from 0 to one byte short of the whole, in both encodings.
// No cut may pass for a complete document, apart from the text that lacks just its last line end.
TEST(BlockErrors, EveryTruncationOfAValidDocumentFailsCleanly)
{
    CBlock b(L"Doc");
    // The text value holds a two-byte character, a quote and a line end, so some cuts fall inside
    // a UTF-8 sequence or an escape.
    b << CBlock_named_value(L"x", 1.5) << CBlock_named_value(L"s", AString(L"é'\n"));
    // A function with a named argument and a nested block let cuts fall inside argument lists and
    // inner blocks as well.
    CBlock_func f(L"f");
    f << 1 << CBlock_named_value(L"k", 2L);
    b << f;
    CBlock sub(L"sub");
    sub << CBlock_named_value(L"u", 5u);
    b << sub;
    for (bool binary : {false, true}) {
        const std::string full = binary ? WriteBlockBinary(b) : WriteBlockText(b);
        for (size_t n = 0; n < full.size(); ++n) {
            CBlock out;
            const CBlockReadResult r = binary ? ReadBlockBinary(full.substr(0, n), out) : ReadBlockText(full.substr(0, n), out);
            // A text cut right after the last "} 'Doc'" but before its line end is still whole.
            if (!binary && full.substr(0, n) + "\n" == full) {
                // This happens for one length only, the full size minus one, since the line end is
                // the last byte of the text.
                EXPECT_TRUE(r.ok);
                continue;
            }
            EXPECT_FALSE(r.ok) << "binary=" << binary << " length " << n;
            EXPECT_FALSE(r.message.empty());
            if (binary) {
                // An error offset may equal n, meaning the end of the input, but never points past
                // it.
                EXPECT_LE(r.position, n);
            }
        }
    }
}

// In a wide string of binary data each character stands for one byte. The value 0x141 is 321 and
// fits none, so it has to be refused, not cut down to 0x41, which would read as "A".
TEST(BlockErrors, BinaryWideStringWithCharacterAbove255)
{
    AString packed;
    // A begin tag, a name length of 1, then the bad character at index 2, which is the position
    // expected below.
    packed.push_back(0x01);
    packed.push_back(0x01);
    packed.push_back(0x141);  // not a byte
    CToken_istring in(packed, true);
    CBlock b;
    EXPECT_FALSE(ReadBlock(in, b));
    // Malformed data counts as bad input, unlike a sound token of the wrong type, which only sets
    // the fail state.
    EXPECT_TRUE(in.BadInput());
    EXPECT_EQ(in.ErrorPosition(), 2u);
    EXPECT_NE(in.ErrorMessage().find("above 255"), std::string::npos);
}

TEST(BlockErrors, StopOnFailThrowsStreamError)
{
    CToken_istring in(AString(L"{ 'A'\n x=\n"), false);
    // From here on a failure is thrown and not just returned as false. The item "x=" has no value,
    // so reading the block is bound to fail.
    in.StopOnFail(true);
    CBlock b;
    EXPECT_THROW(ReadBlock(in, b), CStreamError);
}

}  // namespace
