/*
 * Writes extreme tokens of each type, as text and as binary, and checks that none adds more bytes
 * than the output stream's own bound for that type. The size is measured as growth of the stream,
 * so a separator put before the token counts as well. A second test checks how many characters an
 * input stream says are left as tokens are read.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "platform/host/core/Token.h"

namespace {

// Bytes one write adds to a stream that already holds a token (so a blank may come first).
template <typename Write>
size_t Added(io::CToken_ostring& out, Write write)
{
    const size_t before = out.Bytes().size();
    write(out);
    return out.Bytes().size() - before;
}

}  // namespace

// The bounds used to size buffers before writing hold for the longest token of each type.
TEST(TokenBounds, LongestTokensFitTheirBounds)
{
    // Mixes a quote, a backslash, control characters, the highest Unicode code point and a value
    // beyond it, so that escapes and long encodings all add to the length.
    const AString worstText = AString(L"'\\\x01\x7f") + AString(1, static_cast<wchar_t>(0xFFFFFFFFu)) +
                              AString(1, static_cast<wchar_t>(0x10FFFF)) + AString(L"\U0010ffff");
    for (bool binary : {false, true}) {
        for (int precision : {0, 15, 40}) {
            io::CToken_ostring out(0, binary);
            out.SetPrecision(precision);
            out.Scientific(precision != 0);
            // Gives the stream a first token, so the ones measured next may need a separator.
            out << 1;
            const std::string what = (binary ? "binary " : "text ") + std::to_string(precision);
            // The values are negative so that the sign counts too. Written out in full, -DBL_MAX
            // has 309 digits before the point.
            for (double v : {-DBL_MIN, -DBL_MAX, -DBL_TRUE_MIN, -1.2345678901234567e-300, -0.0,
                             -std::numeric_limits<double>::infinity(), -std::nan("0x7ffffffffffff")})
                EXPECT_LE(Added(out, [&](auto& o) { o << v; }), out.MaxTokenBytes(io::CToken::kDouble)) << what << v;
            // The lowest int is the longest in text: -2147483648 has 11 characters, one more than
            // the highest unsigned value.
            EXPECT_LE(Added(out, [](auto& o) { o << INT32_MIN; }), out.MaxTokenBytes(io::CToken::kInt)) << what;
            EXPECT_LE(Added(out, [](auto& o) { o << UINT32_MAX; }), out.MaxTokenBytes(io::CToken::kUnsigned)) << what;
            EXPECT_LE(Added(out, [](auto& o) { o << static_cast<long>(INT64_MIN); }), out.MaxTokenBytes(io::CToken::kLong))
                << what;
            EXPECT_LE(Added(out, [](auto& o) { o << false; }), out.MaxTokenBytes(io::CToken::kBool)) << what;
            EXPECT_LE(Added(out, [&](auto& o) { o.String(worstText); }),
                      out.MaxTokenBytes(io::CToken::kString, worstText.size()))
                << what;
            EXPECT_LE(Added(out, [&](auto& o) { o.Keyword(worstText); }),
                      out.MaxTokenBytes(io::CToken::kWord, worstText.size()))
                << what;
            out.Symbol(L',');
            EXPECT_LE(Added(out, [](auto& o) { o.Symbol(L'('); }), out.MaxTokenBytes(io::CToken::kSymbol)) << what;
            EXPECT_LE(Added(out, [](auto& o) { o.EndRecord(); }), out.MaxRecordEndBytes()) << what;
            // The last argument is 0 for the opening, 1 for the value inside and 0 again for the
            // end, so these three writes must keep their order.
            EXPECT_LE(Added(out, [&](auto& o) { o.BeginBlock(worstText); }),
                      out.MaxTokenBytes(io::CToken::kBeginBlock, worstText.size(), 0))
                << what;
            EXPECT_LE(Added(out, [&](auto& o) { o << 1; }), out.MaxTokenBytes(io::CToken::kInt, 0, 1)) << what;
            EXPECT_LE(Added(out, [&](auto& o) { o.EndBlock(worstText); }),
                      out.MaxTokenBytes(io::CToken::kEndBlock, worstText.size(), 0))
                << what;
        }
    }
}

TEST(TokenBounds, RemainingInput)
{
    io::CToken_istring in(AString(L"12 'abc'"), false);
    EXPECT_EQ(in.Remaining(), 8u);
    int v = 0;
    in >> v;
    // Of the eight characters only the two digits are used up; the blank before the quoted text
    // still counts.
    EXPECT_EQ(in.Remaining(), 6u);
    AString s;
    in >> s;
    EXPECT_EQ(in.Remaining(), 0u);
}
