// Blocks written in either encoding read back item for item: name, order, kind and
// value (doubles bit for bit), for a table of awkward cases.
#include <gtest/gtest.h>

#include "platform/host/core/Block.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace io;

namespace {

// Copying the bytes keeps the exact pattern, including the sign and payload of a NaN, which a
// numeric conversion would not.
double FromBits(uint64_t b)
{
    double d;
    std::memcpy(&d, &b, 8);
    return d;
}

// Needed because == cannot judge a round trip: a NaN differs from itself, and 0.0 equals -0.0.
uint64_t ToBits(double d)
{
    uint64_t b;
    std::memcpy(&b, &d, 8);
    return b;
}

// The block is built by a function, so each test that runs the case gets a fresh one. The name
// also becomes part of the gtest name, see the suite's instantiation.
struct RoundTripCase {
    const char* name;
    std::function<CBlock()> make;
};

CBlock Values()
{
    CBlock b(L"Values");
    b << CBlock_named_value(L"t", true) << CBlock_named_value(L"f", false);
    // The smallest int is the awkward one: its digits without the minus sign are one above the
    // largest int, so a reader that parses first and negates later would overflow.
    b << CBlock_named_value(L"i0", 0) << CBlock_named_value(L"imin", std::numeric_limits<int>::min())
      << CBlock_named_value(L"imax", std::numeric_limits<int>::max()) << CBlock_named_value(L"ineg", -1);
    // Zero appears as int, unsigned and long, since the number type has to survive as well as the
    // number.
    b << CBlock_named_value(L"u", 0u) << CBlock_named_value(L"umax", std::numeric_limits<unsigned>::max());
    b << CBlock_named_value(L"lmin", std::numeric_limits<long>::min())
      << CBlock_named_value(L"lmax", std::numeric_limits<long>::max()) << CBlock_named_value(L"l0", 0L);
    // The same kind of text in both forms: a quoted string and a bare word, which is written
    // without quotes.
    b << CBlock_named_value(L"s", CBlock_value(AString(L"text"))) << CBlock_named_value(L"w", CBlock_value(AString(L"FFT"), CToken::kWord));
    return b;
}

CBlock Doubles()
{
    CBlock b(L"Doubles");
    // 0.1 and 1/3 have no exact binary form, so the text must carry enough digits to find the same
    // double again; the patterns given as bits cannot be written as ordinary literals.
    const double values[] = {0.0,
                             -0.0,
                             1.0,
                             -1.5,
                             0.1,
                             1.0 / 3.0,
                             1e300,
                             -1e-300,
                             1e21,
                             123456789012345678.0,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::denorm_min(),
                             FromBits(0x000fffffffffffffull),  // largest subnormal
                             HUGE_VAL,
                             -HUGE_VAL,
                             std::numeric_limits<double>::quiet_NaN(),
                             FromBits(0x7ff0000000000001ull),  // signalling NaN with payload
                             FromBits(0xfff8000000000abcull),  // negative NaN with payload
                             FromBits(0x7fffffffffffffffull)};
    int k = 0;
    // The names run from d0 to d19, so a mismatch can be traced to its value.
    for (double v : values) b << CBlock_named_value(AString::Format(L"d%d", k++), v);
    CBlock_func f(L"all");
    // The same values once more as positional arguments, where a comma or bracket follows the
    // number instead of a line end.
    for (double v : values) f << CBlock_value(v);
    b << f;
    return b;
}

CBlock Texts()
{
    CBlock b(L"Texts");
    AString odd;
    // Built character by character, since a wide literal turned into a string would end at the
    // zero.
    odd.push_back(L'\0');
    odd.push_back(static_cast<wchar_t>(0x01));
    odd.push_back(static_cast<wchar_t>(0x7f));
    odd.push_back(static_cast<wchar_t>(0x85));
    odd.push_back(static_cast<wchar_t>(0xD800));  // lone surrogate
    // This and the next value need a four-byte wchar_t, as on Linux.
    odd.push_back(static_cast<wchar_t>(0x110000));  // beyond Unicode
    odd.push_back(static_cast<wchar_t>(0xFFFFFFFFu));
    odd.push_back(L'x');
    // One text looks like this block's own closing line, and others end in a backslash or hold one
    // before a quote; unescaped, they would end the string or the block early.
    const AString texts[] = {L"",
                             L"it's",
                             L"back\\slash\\",
                             L"two\nlines\r\n\ttabbed",
                             L"Ω µ 日本語 \U0001F600",
                             L"'",
                             L"\\'",
                             L"} 'Texts'",
                             odd};
    int k = 0;
    for (const AString& t : texts) {
        // Each text goes in twice, as a quoted string (s0, s1, ...) and as a word (w0, w1, ...),
        // and the kind must come back too.
        b << CBlock_named_value(AString::Format(L"s%d", k), CBlock_value(t));
        b << CBlock_named_value(AString::Format(L"w%d", k), CBlock_value(t, CToken::kWord));
        ++k;
    }
    // Words that are not bare words, and words that look like other tokens.
    for (const wchar_t* w : {L"true", L"false", L"nan", L"inf", L"1abc", L"has space", L"_ok", L"x-y"})
        b << CBlock_named_value(L"word", CBlock_value(AString(w), CToken::kWord));
    return b;
}

CBlock Names()
{
    // A block's name is written at both its opening and its closing line, so the quotes and the
    // line end have to be escaped alike in both places.
    CBlock b(L"Name with 'quotes' and\nline end Ω");
    // An empty name, literals, blanks, punctuation and a leading digit: written bare, these would
    // be read as something other than a name.
    for (const wchar_t* n : {L"", L"true", L"nan", L"with space", L"quote'", L"Ω", L"a=b", L"f(x)", L"9lives", L"{"})
        b << CBlock_named_value(n, 1);
    CBlock_func f(L"named args");
    f << CBlock_named_value(L"", 1) << CBlock_named_value(L"true", false) << CBlock_named_value(L"a b", AString(L"v"));
    b << f;
    b << CBlock(L"");
    // Unescaped, this single backslash would swallow the closing quote of the name.
    b << CBlock(L"\\");
    return b;
}

CBlock Functions()
{
    CBlock b(L"Functions");
    b << CBlock_func(L"empty");
    CBlock_func mixed(L"Alter");
    // Positional and named arguments alternate with differing value types, so order, naming and
    // type are all checked in one list.
    mixed << CBlock_value(AString(L"first")) << CBlock_named_value(L"V", AString(L"R1=50")) << 3 << 2.5 << true
          << CBlock_value(AString(L"word"), CToken::kWord) << CBlock_named_value(L"W", CBlock_value(AString(L"x"), CToken::kWord))
          << 7u << 8L;
    b << mixed;
    // A positional word argument followed by a named one must not merge.
    CBlock_func words(L"words");
    // Written as words(a, b, c=d): the comma is what keeps b apart from the name c.
    words << CBlock_value(AString(L"a"), CToken::kWord) << CBlock_value(AString(L"b"), CToken::kWord)
          << CBlock_named_value(L"c", CBlock_value(AString(L"d"), CToken::kWord));
    b << words;
    // Same names, different kinds, kept in order.
    b << CBlock_named_value(L"portmgr", AString(L"P1 P2")) << (CBlock_func(L"portmgr") << AString(L"P1"))
      << CBlock(L"portmgr");
    return b;
}

// The depth includes the root: Deep(3) gives level0, level1 and level2. The case table passes
// kMaxBlockDepth, so the deepest tree is exactly at the limit and must still be read.
CBlock Deep(int depth)
{
    CBlock root(L"level0");
    CBlock* cur = &root;
    for (int i = 1; i < depth; ++i) {
        CBlockPtr child(AString::Format(L"level%d", i));
        *child << CBlock_named_value(L"depth", i);
        *cur << child;
        // The pointer stays good after child goes out of scope because the parent shares the
        // block. The next round adds to it through cur, so an append that copied would lose the
        // deeper levels.
        cur = child.get();
    }
    return root;
}

CBlock Wide()
{
    CBlock b(L"Wide");
    for (int i = 0; i < 300; ++i) {
        CBlock s(L"Item");
        // Index tells the equally named blocks apart, so a swap would be noticed. With every
        // fourth block Value is a whole number (4 * 0.25 = 1), which still has to come back as a
        // double.
        s << CBlock_named_value(L"Index", i) << CBlock_named_value(L"Value", i * 0.25);
        b << s;
    }
    return b;
}

const RoundTripCase kCases[] = {
    {"empty block", [] { return CBlock(L"Empty"); }},
    {"every value kind", Values},
    {"doubles bit for bit", Doubles},
    {"texts with quotes, escapes and non-ASCII", Texts},
    {"names that need quoting", Names},
    {"function items", Functions},
    {"deep nesting", [] { return Deep(kMaxBlockDepth); }},
    {"many nested blocks", Wide},
};

class BlockRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Comparing the trees shows that nothing was lost; writing the result again shows that the text is
// stable, so a file does not change by being read and saved.
TEST_P(BlockRoundTrip, Text)
{
    const CBlock original = GetParam().make();
    const std::string text = WriteBlockText(original);
    CBlock back;
    const CBlockReadResult r = ReadBlockText(text, back);
    ASSERT_TRUE(r.ok) << r.message << "\n" << text;
    EXPECT_TRUE(back == original) << text;
    EXPECT_EQ(WriteBlockText(back), text);
}

// The same two checks as for text, here on the encoded bytes.
TEST_P(BlockRoundTrip, Binary)
{
    const CBlock original = GetParam().make();
    const std::string bytes = WriteBlockBinary(original);
    CBlock back;
    const CBlockReadResult r = ReadBlockBinary(bytes, back);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_TRUE(back == original);
    EXPECT_EQ(WriteBlockBinary(back), bytes);
}

// Packed into a wide string (as packed objects travel) and back.
TEST_P(BlockRoundTrip, ThroughWideStrings)
{
    const CBlock original = GetParam().make();
    for (bool binary : {false, true}) {
        CToken_ostring out(0, binary);
        out << original;
        // The reader must be told the same encoding as the writer.
        CToken_istring in(out.Str(), binary);
        CBlock back;
        ASSERT_TRUE(ReadBlock(in, back)) << in.ErrorMessage();
        EXPECT_TRUE(back == original) << "binary=" << binary;
        // Reading a block stops at its end, so this shows that the writer left nothing after it.
        EXPECT_TRUE(in.AtEof());
    }
}

// Written in pieces (as large files are written): the same text, cut anywhere between
// items, and a writer that refuses a piece ends the writing.
TEST_P(BlockRoundTrip, InPieces)
{
    const CBlock original = GetParam().make();
    const std::string whole = WriteBlockText(original);
    // From a limit so small that the text is cut as often as possible up to 64 KiB, which a small
    // block does not fill.
    for (size_t pieceBytes : {size_t{1}, size_t{13}, size_t{64} << 10}) {
        std::string joined;
        size_t pieces = 0;
        EXPECT_TRUE(WriteBlockText(original, [&](std::string_view piece) {
            joined.append(piece);
            ++pieces;
            return true;
        }, pieceBytes));
        EXPECT_EQ(joined, whole) << "pieces of " << pieceBytes;
        // With a single piece there is no second one to refuse.
        if (pieces < 2) continue;
        size_t asked = 0;
        // The first call counts to 1 and accepts, the second counts to 2 and refuses. A writer
        // that carried on would push the count past 2.
        EXPECT_FALSE(WriteBlockText(original, [&](std::string_view) { return ++asked < 2; }, pieceBytes));
        EXPECT_EQ(asked, 2u);
    }
}

// A block whose items are made as it is written (one part per item here, then an item of
// its own) writes what the block holding those items writes, in either encoding and in
// pieces; each part is made into an empty block, in order, once per writing.
TEST_P(BlockRoundTrip, MadeOnWriteWritesAsTheBlockItStandsFor)
{
    const CBlock original = GetParam().make();
    // These pointers share the items of the original, so the plain list and the parts made on
    // writing hold the very same ones.
    const std::vector<std::shared_ptr<CBlock_item>> items(original.begin(), original.end());
    CBlock plain(L"Doc");
    auto list = std::make_shared<CBlock>(AString(L"List"));
    for (const auto& item : items) list->Append(item);
    *list << CBlock_named_value(L"own", 1);
    plain.Append(list);

    // Both this and items are captured by reference below, so they must be declared before the
    // block that calls the function and outlive it.
    std::vector<size_t> made;
    auto streamed = std::make_shared<CBlockMadeOnWrite>(AString(L"List"), items.size(), [&](size_t part, CBlock& into) {
        EXPECT_TRUE(into.Empty()) << part;
        made.push_back(part);
        into.Append(items[part]);
    });
    *streamed << CBlock_named_value(L"own", 1);
    CBlock doc(L"Doc");
    doc.Append(streamed);

    // The expected calls for one writing: 0, 1, 2 and so on, each once. For the empty block the
    // list is empty and just the block's own item is written.
    std::vector<size_t> inOrder(items.size());
    for (size_t i = 0; i < inOrder.size(); ++i) inOrder[i] = i;
    EXPECT_EQ(WriteBlockText(doc), WriteBlockText(plain));
    // Only doc adds to the record, as the plain block has no parts to make. It is cleared between
    // writings, since each one makes the parts anew.
    EXPECT_EQ(made, inOrder);
    made.clear();
    EXPECT_EQ(WriteBlockBinary(doc), WriteBlockBinary(plain));
    EXPECT_EQ(made, inOrder);
    made.clear();
    std::string joined;
    EXPECT_TRUE(WriteBlockText(doc, [&](std::string_view piece) {
        joined.append(piece);
        return true;
    }, 13));
    EXPECT_EQ(joined, WriteBlockText(plain));
    EXPECT_EQ(made, inOrder);
    // To anything but a writer it holds its own item alone.
    EXPECT_EQ(streamed->Size(), 1u);
    // A copy does not run the function either: it gets the one item appended directly.
    EXPECT_EQ(CBlock(*streamed).Size(), 1u);
}

// gtest accepts only letters, digits and underscores in a case name, so other characters become
// underscores: "doubles bit for bit" turns into doubles_bit_for_bit. Case names must still differ
// after that.
INSTANTIATE_TEST_SUITE_P(Cases, BlockRoundTrip, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) {
                             std::string n;
                             // The cast matters because isalnum is undefined for negative char
                             // values.
                             for (const char* p = info.param.name; *p; ++p)
                                 n.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
                             return n;
                         });

TEST(BlockRoundTrip, DoubleBitsSurviveText)
{
    // The comparison above is bitwise already; this names the hard values explicitly.
    const uint64_t bits[] = {0x8000000000000000ull, 0x0000000000000001ull, 0x7ff0000000000001ull, 0xfff8000000000abcull};
    // Negative zero, the smallest subnormal, a signalling NaN and a negative NaN with a payload.
    for (uint64_t b : bits) {
        CBlock block(L"B");
        block << CBlock_named_value(L"x", FromBits(b));
        CBlock back;
        ASSERT_TRUE(ReadBlockText(WriteBlockText(block), back).ok);
        double d = 0;
        ASSERT_TRUE(back.FindValue(L"x")->Value().Query(d));
        EXPECT_EQ(ToBits(d), b);
    }
}

// Pins the exact text, which the round trips cannot: they would also pass if writer and reader
// changed the layout together.
TEST(BlockRoundTrip, TextLayoutIsOneItemPerLine)
{
    CBlock b(L"Setup");
    b << CBlock_named_value(L"Name", AString(L"LNA 1")) << CBlock_named_value(L"Count", 3)
      << CBlock_named_value(L"Method", CBlock_value(AString(L"FFT"), CToken::kWord));
    CBlock_func f(L"Data");
    // 1e-3 is expected back as 0.001, so the number's spelling is pinned as well.
    f << true << 1e-3 << CBlock_named_value(L"V", AString(L"x"));
    b << f;
    b << CBlock(L"Sub");
    EXPECT_EQ(WriteBlockText(b),
              "{ 'Setup'\n"
              "\tName='LNA 1'\n"
              "\tCount=3\n"
              "\tMethod=FFT\n"
              "\tData(true, 0.001, V='x')\n"
              "\t{ 'Sub'\n"
              "\t} 'Sub'\n"
              "} 'Setup'\n");
}

TEST(BlockRoundTrip, HandWrittenTextWithFreeLayout)
{
    // Blanks, tabs and CR-LF line ends are free; names may be bare or quoted.
    const char* text = "  { 'P'\r\n x = 1 ,\r\n";  // trailing junk makes it invalid
    // The same block takes the failed reading and then the good one; the size checked below shows
    // that nothing of the first is left in it.
    CBlock b;
    EXPECT_FALSE(ReadBlockText(text, b).ok);
    // Items need no line of their own: x, 'y z', f and the block Q make four, with only blanks
    // between them.
    text = "{ 'P'\r\n  x =  1\r\n 'y z'=2.5 f ( 1 , k = 'v' )\r\n{ 'Q'  } 'Q' } 'P'";
    ASSERT_TRUE(ReadBlockText(text, b).ok);
    EXPECT_EQ(b.Size(), 4u);
    int x = 0;
    // Lookups by name ignore case for values, functions and blocks alike.
    ASSERT_NE(b.FindValue(L"X"), nullptr);
    EXPECT_TRUE(b.FindValue(L"x")->Value().Query(x));
    EXPECT_EQ(x, 1);
    EXPECT_NE(b.FindValue(L"Y Z"), nullptr);
    ASSERT_NE(b.FindFunc(L"F"), nullptr);
    EXPECT_EQ(b.FindFunc(L"f")->Size(), 2u);
    EXPECT_TRUE(b.FindBlock(L"q"));
}

}  // namespace

// Whole documents are decoded without the token path: they must read exactly as the token
// stream reads them, in both encodings, good or bad.
TEST(BlockDocuments, ReadAsTheTokenStreamReadsThem)
{
    // The table gives no expected results: each document is judged only by whether both readers
    // agree on it, so a new one can be added without saying if it is valid.
    const char* const docs[] = {
        "{ 'a'\n x=1\n y=-2\n z=3u\n w=4L\n d=0.5\n e=-1e+300\n i=inf\n j=-inf\n n=nan\n } 'a'\n",
        "{ 'a'\n m=nan(0x7ff8000000000001)\n t=true f=false\n} 'a'",
        "{ 'a b'\n\t'quoted name'='it\\'s \\u{3a9} \xce\xa9\\n'\n @'odd word'=@'another one'\n} 'a b'\n",
        "{ 'a'\n f()\n g(1, 'x', y=2, 'z w'=@'v', k=l, -3)\n h(x = 1 , y= 'q')\n} 'a'\n",
        "{ 'a'\n { 'b'\n  { 'c'\n  } 'c'\n } 'b'\n x=1\n} 'a'\n\n  \n",
        "{ 'a'\n x=1 junk\n} 'a'\n",
        "{ 'a'\n x=\n} 'a'\n",
        "{ 'a'\n } 'b'\n",
        "{ 'a'\n} 'a'\nx=1\n",
        "{ 'a'\n f(1,)\n} 'a'\n",
        "{ 'a'\n true=1\n} 'a'\n",
        "{ 'a'\n x=1.\n y=12abc\n} 'a'\n",
        "{ 'a'\n x='bad \xc0\x80'\n} 'a'\n",
        "{ 'a'\n x=99999999999\n} 'a'\n",
        "{ 'a'\n x=-\n} 'a'\n",
        "{'a'\n}\t'a'",
        "{x 'a'\n} 'a'\n",
        "{ 'a'\n x=1 {\n} 'a'\n",
        "{ 'a'\n }\n",
        "{ 'a'\n} 'a' {\n",
        "",
    };
    for (const char* doc : docs) {
        for (bool binary : {false, true}) {
            std::string bytes = doc;
            if (binary) {
                io::CBlock parsed;
                // A refused text yields no tree to encode, so malformed documents are compared in
                // the text encoding only.
                if (!io::ReadBlockText(doc, parsed).ok) continue;
                bytes = io::WriteBlockBinary(parsed);
            }
            io::CBlock whole;
            const io::CBlockReadResult r = binary ? io::ReadBlockBinary(bytes, whole) : io::ReadBlockText(bytes, whole);
            io::CAbstract_istream in(bytes, binary);
            io::CBlock streamed;
            // ReadBlock stops after the first block, while the document readers take the whole
            // input. The end check makes the two comparable: with x=1 after the closing line, the
            // stream would otherwise report success.
            const bool read = io::ReadBlock(in, streamed) && in.AtEof() && !in.BadInput();
            EXPECT_EQ(r.ok, read) << doc << (binary ? " (binary)" : "");
            // After a refusal the trees are not compared, as their content is left open.
            if (r.ok && read) {
                EXPECT_TRUE(whole == streamed) << doc;
            }
        }
    }
}

// Trees are write-only on the thread of a live scope only; scopes nest.
TEST(BlockMadeOnWrite, WriteOnlyScopeHoldsOnItsThreadWhileItLives)
{
    EXPECT_FALSE(CWriteOnlyTreeScope::Active());
    {
        const CWriteOnlyTreeScope outer;
        EXPECT_TRUE(CWriteOnlyTreeScope::Active());
        {
            const CWriteOnlyTreeScope inner;
            EXPECT_TRUE(CWriteOnlyTreeScope::Active());
        }
        // The end of the inner scope must not end the outer one, which a plain flag cleared on
        // leaving would do.
        EXPECT_TRUE(CWriteOnlyTreeScope::Active());
        // Starts as true, so the check passes only if the other thread really stored false; the
        // join makes reading it here free of a race.
        bool elsewhere = true;
        std::thread([&] { elsewhere = CWriteOnlyTreeScope::Active(); }).join();
        EXPECT_FALSE(elsewhere);
    }
    EXPECT_FALSE(CWriteOnlyTreeScope::Active());
}
