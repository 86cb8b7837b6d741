// Block lookups, value conversions, function arguments, enumerations, token streams
// and block-streamed objects.
#include <gtest/gtest.h>

#include "platform/host/core/Block.h"
#include "platform/host/core/Streamio.h"

#include <cmath>
#include <limits>

using namespace io;

namespace {

// Six items covering the three kinds. The name "portmgr" occurs twice, once as a named value and
// once as a function, so that lookups have to tell kinds apart.
CBlock Sample()
{
    CBlock b(L"Design");
    b << CBlock_named_value(L"Name", AString(L"amp"));
    b << CBlock_named_value(L"Count", 3);
    CBlock_func f(L"Alter");
    f << AString(L"first") << CBlock_named_value(L"V", AString(L"R1=50"));
    b << f;
    CBlock sub(L"ControlBlocks");
    sub << CBlock_named_value(L"x", 1.5);
    b << sub;
    b << CBlock_named_value(L"portmgr", AString(L"P1 P2"));
    CBlock_func pm(L"portmgr");
    pm << AString(L"P1") << AString(L"P2");
    b << pm;
    return b;
}

TEST(BlockLookup, ByNameIgnoringCaseWithFoundFlag)
{
    const CBlock b = Sample();
    EXPECT_EQ(b.Size(), 6u);

    // The target of the read operator carries the name to look for, and a hit fills in its value.
    CBlock_named_value count(L"COUNT");
    b >> count;
    EXPECT_TRUE(b.Found());
    int n = 0;
    EXPECT_TRUE(count.Value().Query(n));
    EXPECT_EQ(n, 3);

    CBlock_named_value missing(L"Absent", 42);
    b >> missing;
    EXPECT_FALSE(b.Found());
    EXPECT_TRUE(missing.Value() == CBlock_value(42));  // untouched

    // Lookups are by kind: the named value and the function item "portmgr" are told apart.
    CBlock_func pm(L"PortMgr");
    b >> pm;
    EXPECT_TRUE(b.Found());
    EXPECT_EQ(pm.Size(), 2u);
    AString text;
    // Fatal on null, because the next line dereferences the result.
    ASSERT_NE(b.FindValue(L"portmgr"), nullptr);
    EXPECT_TRUE(b.FindValue(L"portmgr")->Value().Query(text));
    EXPECT_EQ(text, AString(L"P1 P2"));

    // "Present but not a function item" is visible through FindItem.
    const CBlock_item* any = b.FindItem(L"count");
    ASSERT_NE(any, nullptr);
    EXPECT_EQ(any->ItemKind(), CBlock_item::kNamedValue);
    EXPECT_EQ(b.FindFunc(L"Count"), nullptr);
    // Found() speaks of the latest lookup. The FindFunc miss has cleared it, although FindItem
    // found an item of that name just before.
    EXPECT_FALSE(b.Found());
}

TEST(BlockLookup, NestedBlocksThroughPointersAndCopies)
{
    const CBlock b = Sample();
    CBlockPtr p(AString(L"controlblocks"));
    b >> p;
    EXPECT_TRUE(b.Found());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Size(), 1u);
    // The pointer was made with a lower-case name but now shows the name as stored in the block.
    EXPECT_EQ(p->Name(), AString(L"ControlBlocks"));

    // An absent nested block reads as an empty block of that name.
    CBlockPtr q(AString(L"SimSetups"));
    b >> q;
    EXPECT_FALSE(b.Found());
    ASSERT_TRUE(q);
    EXPECT_TRUE(q->Empty());
    EXPECT_EQ(q->Name(), AString(L"SimSetups"));

    CBlock copy(L"CONTROLBLOCKS");
    b >> copy;
    EXPECT_TRUE(b.Found());
    EXPECT_EQ(copy.Size(), 1u);
    // A missing block empties a block target, so the old item must go. This differs from a named
    // value, which keeps its value on a miss.
    CBlock none(L"none");
    none << CBlock_named_value(L"old", 1);
    b >> none;
    EXPECT_FALSE(b.Found());
    EXPECT_TRUE(none.Empty());
}

TEST(BlockLookup, ItemsWalkInOrderToldApartByClass)
{
    const CBlock b = Sample();
    std::vector<CBlock_item::Kind> kinds;
    std::vector<AString> names;
    for (CBlock::const_iterator it = b.begin(); it != b.end(); ++it) {
        const CBlock_item* item = CBlock::Item(it);
        names.push_back(item->Name());
        // The class found by dynamic_cast has to agree with ItemKind(), so callers may use either
        // to tell items apart.
        if (dynamic_cast<const CBlock_named_value*>(item)) kinds.push_back(CBlock_item::kNamedValue);
        else if (dynamic_cast<const CBlock_func*>(item)) kinds.push_back(CBlock_item::kFunc);
        else if (dynamic_cast<const CBlock*>(item)) kinds.push_back(CBlock_item::kBlock);
        EXPECT_EQ(kinds.back(), item->ItemKind());
    }
    EXPECT_EQ(names, (std::vector<AString>{L"Name", L"Count", L"Alter", L"ControlBlocks", L"portmgr", L"portmgr"}));
}

TEST(BlockLookup, CopiesAreDeepAndPointersShare)
{
    CBlock b(L"B");
    CBlockPtr shared(AString(L"S"));
    // Appending a CBlockPtr stores the pointed-to block itself, not a copy, so items added through
    // the pointer afterwards show up inside b.
    b << shared;
    *shared << CBlock_named_value(L"late", 1);  // reaches b: shared
    EXPECT_NE(b.FindBlock(L"S")->FindValue(L"late"), nullptr);
    // Copying a block also copies its nested blocks. The copy keeps the single item present now,
    // while b goes on to hold two.
    CBlock copy = b;
    *shared << CBlock_named_value(L"later", 2);  // does not reach the copy
    EXPECT_EQ(copy.FindBlock(L"S")->Size(), 1u);
    EXPECT_EQ(b.FindBlock(L"S")->Size(), 2u);
}

TEST(BlockLookup, ErrorStateOnFailedAppends)
{
    CBlock b(L"B");
    EXPECT_FALSE(b.Error());
    // Appending an empty pointer adds no item and only sets the error state.
    b << CBlockPtr();
    // Passing true reads the error state and clears it, which is why the next call reports no
    // error.
    EXPECT_TRUE(b.Error(true));
    EXPECT_FALSE(b.Error());
    EXPECT_TRUE(b.Empty());
}

// One value and, for each overload of Query, whether the conversion must succeed.
struct QueryRow {
    CBlock_value value;
    bool asBool, asInt, asUnsigned, asLong, asDouble, asText;
};

TEST(BlockValue, QueryConversions)
{
    // Conversions succeed only when the value survives exactly. 4000000000 is above the int limit
    // of 2147483647 but below the unsigned limit of 4294967295; 5000000000 exceeds both and needs
    // a long. A double of 2.0 does not turn into an integer, nor the text "12" into a number.
    const QueryRow rows[] = {
        {CBlock_value(true), true, true, true, true, false, false},
        {CBlock_value(1), true, true, true, true, true, false},
        {CBlock_value(7), false, true, true, true, true, false},
        {CBlock_value(-7), false, true, false, true, true, false},
        {CBlock_value(4000000000u), false, false, true, true, true, false},
        {CBlock_value(5000000000L), false, false, false, true, true, false},
        {CBlock_value(9007199254740993L), false, false, false, true, false, false},  // not exact as a double
        {CBlock_value(2.0), false, false, false, false, true, false},
        {CBlock_value(AString(L"12")), false, false, false, false, false, true},
        {CBlock_value(AString(L"FFT"), CToken::kWord), false, false, false, false, false, true},
    };
    for (const QueryRow& r : rows) {
        bool b = false;
        // No row holds the start values of the numbers and the text, so an unwanted write by a
        // failed conversion would show.
        int i = -99;
        unsigned u = 99;
        long l = -99;
        double d = -99;
        AString s = L"keep";
        EXPECT_EQ(r.value.Query(b), r.asBool);
        EXPECT_EQ(r.value.Query(i), r.asInt);
        EXPECT_EQ(r.value.Query(u), r.asUnsigned);
        EXPECT_EQ(r.value.Query(l), r.asLong);
        EXPECT_EQ(r.value.Query(d), r.asDouble);
        EXPECT_EQ(r.value.Query(s), r.asText);
        if (!r.asInt) {
            EXPECT_EQ(i, -99);  // a failed conversion leaves the target
        }
        if (!r.asText) {
            EXPECT_EQ(s, AString(L"keep"));
        }
    }
    int i = 0;
    EXPECT_TRUE(CBlock_value(-7).Query(i));
    EXPECT_EQ(i, -7);
    // Wide C strings of the platform are UTF-16.
    const unsigned short utf16[] = {0x41, 0xD83D, 0xDE00, 0};
    // The pair 0xD83D, 0xDE00 joins to one character: 0x3D times 0x400 plus 0x200 plus 0x10000 is
    // 0x1F600. The closing 0 ends the string.
    AString s;
    EXPECT_TRUE(CBlock_value(utf16).Query(s));
    EXPECT_EQ(s, AString(L"A\U0001F600"));
}

TEST(BlockFunc, UnnamedArgumentsAndNamedLookup)
{
    CBlock_func f(L"HBnTone");
    // The four arguments are, in order, an int, a text, a named value and a double; the calls
    // below rely on that order.
    f << 3 << AString(L"method") << CBlock_named_value(L"V", AString(L"x")) << 2.5;
    CBlock_func::const_iterator it = f.begin();
    int n = 0;
    AString s;
    double d = 0;
    // Each call moves the iterator one argument on, whether or not the conversion succeeds, so
    // four calls use up the four arguments.
    EXPECT_TRUE(QueryUnamedValues(it, n));
    EXPECT_EQ(n, 3);
    EXPECT_FALSE(QueryUnamedValues(it, n));  // a text: fails, moves on
    EXPECT_FALSE(QueryUnamedValues(it, s));  // a named argument is not an unnamed value
    EXPECT_TRUE(QueryUnamedValues(it, d));
    EXPECT_EQ(d, 2.5);
    EXPECT_TRUE(it == f.end());
    EXPECT_FALSE(QueryUnamedValues(it, d));  // at the end: stays there
    EXPECT_TRUE(it.AtEnd());

    // A named argument is found by name wherever it stands and whatever its case, independently of
    // the iterator walk above.
    CBlock_named_value v(L"v");
    f >> v;
    EXPECT_TRUE(f.Found());
    EXPECT_TRUE(v.Value().Query(s));
    EXPECT_EQ(s, AString(L"x"));
    CBlock_named_value w(L"W");
    f >> w;
    EXPECT_FALSE(f.Found());
}

TEST(BlockEnum, ExchangesByName)
{
    const wchar_t* const words[] = {L"Fourier Integration", L"FFT"};
    CBlock b(L"B");
    int value = 1;
    // With false the value is written and with true it is read. The 0 and 2 are the first value
    // and the number of words, so value 1 picks words[1], "FFT".
    EXPECT_EQ(DoDataExchangeEnum(b, false, L"IntegrationMethod", 0, 2, words, value, 0), kReadOK);
    AString text;
    ASSERT_NE(b.FindValue(L"IntegrationMethod"), nullptr);
    EXPECT_TRUE(b.FindValue(L"IntegrationMethod")->Value().Query(text));
    EXPECT_EQ(text, AString(L"FFT"));

    int back = 0;
    EXPECT_EQ(DoDataExchangeEnum(b, true, L"integrationmethod", 0, 2, words, back, 0), kReadOK);
    EXPECT_EQ(back, 1);

    int untouched = 5;
    // A missing item has a result of its own, so a caller can keep a default and still tell
    // absence from bad data.
    EXPECT_EQ(DoDataExchangeEnum(b, true, L"Missing", 0, 2, words, untouched, 0), kReadMissing);
    EXPECT_EQ(untouched, 5);
    // Two kinds of bad data: a text that is none of the words, and a number where a word is
    // expected, even though 1 would be a valid value.
    b << CBlock_named_value(L"Bad", AString(L"Trapezoid")) << CBlock_named_value(L"Num", 1);
    EXPECT_EQ(DoDataExchangeEnum(b, true, L"Bad", 0, 2, words, untouched, 0), kReadBadData);
    EXPECT_EQ(DoDataExchangeEnum(b, true, L"Num", 0, 2, words, untouched, 0), kReadBadData);
    EXPECT_EQ(untouched, 5);

    CBlock w(L"W");
    // Valid values are 0 and 1, so 2 has no word. The write must add nothing and leave the error
    // state set.
    int out = 2;
    EXPECT_EQ(DoDataExchangeEnum(w, false, L"K", 0, 2, words, out, 0), kReadBadData);
    EXPECT_TRUE(w.Empty());
    // Also clears the error, so that the block can be used again for the exchange below.
    EXPECT_TRUE(w.Error(true));
    // A first value other than 0, and words written as word tokens.
    const AString kinds[] = {AString(L"Modal"), AString(L"Terminal")};
    // With a first value of 10, value 11 takes index 1, "Terminal".
    int kind = 11;
    EXPECT_EQ(DoDataExchangeEnum(w, false, L"K", 10, 2, kinds, kind, kEnumAsWord), kReadOK);
    EXPECT_EQ(w.FindValue(L"K")->Value().Type(), CToken::kWord);
    int kindBack = 0;
    // Reading needs no kEnumAsWord: a word token is accepted as well as a quoted text.
    EXPECT_EQ(DoDataExchangeEnum(w, true, L"K", 10, 2, kinds, kindBack, 0), kReadOK);
    EXPECT_EQ(kindBack, 11);
}

// The record form of packed data: keywords, symbols, numbers at a set precision and
// record ends inside blocks, read back token by token.
TEST(TokenStream, RecordsInBlocksBothEncodings)
{
    for (bool binary : {false, true}) {
        CToken_ostring out(256, binary);
        // In scientific form the precision counts digits after the point, so 1e9 is written with
        // fifteen zeros there.
        out.SetPrecision(15);
        out.Scientific(true);
        out.BeginBlock(L"SolutionData");
        CBlock_func header(L"A");
        header << 1 << 0 << AString(L"sol") << 2;
        out << header;
        out.EndRecord();
        out.BeginBlock(L"Fs");
        for (int k = 0; k < 2; ++k) {
            out.Keyword(L"F");
            out.Symbol(L'(');
            out << 1e9 * (k + 1);
            // Only the text form gets commas between the numbers. The reading loop therefore
            // treats a comma as optional.
            if (!binary) out.Symbol(L',');
            out << 1;
            if (!binary) out.Symbol(L',');
            out << 0.1;
            out.Symbol(L')');
            out.EndRecord();
        }
        out.EndBlock(L"Fs");
        out.EndBlock(L"SolutionData");
        if (!binary) {
            const std::string text = out.Bytes();
            // The stream puts the space after each comma and a line end after the record by
            // itself; no call above asks for them.
            EXPECT_NE(text.find("F(1.000000000000000e+09, 1, 1.000000000000000e-01)\n"), std::string::npos) << text;
        }

        CToken_istring in(out.Str(), binary);
        // Matches the block name without regard to case and leaves the stream just behind the
        // begin mark, at the header.
        ASSERT_TRUE(in.SkipToBeginBlock(L"solutiondata"));
        // Takes the whole item A(1, 0, 'sol', 2) in one step, which gives the four arguments
        // checked below.
        std::unique_ptr<CBlock_item> item = ReadBlockItem(in);
        ASSERT_TRUE(item);
        const auto* f = dynamic_cast<const CBlock_func*>(item.get());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Size(), 4u);
        ASSERT_TRUE(in.SkipToBeginBlock(L"Fs"));
        int records = 0;
        while (!in.AtEndBlock()) {
            // Without this stop, a stream that ended before the end mark would be taken for yet
            // another record.
            ASSERT_FALSE(in.AtEof());
            double freq = 0, v = 0;
            int flag = 0;
            EXPECT_TRUE(in.ReadKeyword(L"F"));
            EXPECT_TRUE(in.ReadSymbol(L'('));
            in >> freq;
            // Looking ahead leaves the token in place, so the binary form, which has no comma
            // here, goes straight on to the number.
            if (in.NextIsSymbol(L',')) in.ReadSymbol(L',');
            in >> flag;
            if (in.NextIsSymbol(L',')) in.ReadSymbol(L',');
            in >> v;
            EXPECT_TRUE(in.ReadSymbol(L')'));
            ASSERT_TRUE(in.good());
            EXPECT_EQ(freq, 1e9 * (records + 1));
            EXPECT_EQ(flag, 1);
            EXPECT_DOUBLE_EQ(v, 0.1);
            ++records;
        }
        EXPECT_EQ(records, 2);
        // Closes Fs; the call after it closes SolutionData, innermost first.
        EXPECT_TRUE(in.ReadEndBlock());
        EXPECT_TRUE(in.ReadEndBlock());
        EXPECT_TRUE(in.AtEof());
        // A search that runs out of input returns false and also sets the fail state.
        EXPECT_FALSE(in.SkipToBeginBlock(L"PP"));
        EXPECT_TRUE(in.fail());
    }
}

TEST(TokenStream, FailedTypedReadsPutTheTokenBack)
{
    CToken_istring in(AString(L"'text' 12 ="), false);
    int i = 0;
    in >> i;
    // The token is a sound text, only not an int. That sets the fail state but does not count as
    // bad input.
    EXPECT_TRUE(in.fail());
    EXPECT_FALSE(in.BadInput());
    // The fail state has to be cleared before reading goes on; the text token is still there for
    // the next read.
    in.ClearFail();
    AString s;
    in >> s >> i;
    EXPECT_TRUE(in.good());
    EXPECT_EQ(s, AString(L"text"));
    EXPECT_EQ(i, 12);
    CToken t;
    ASSERT_TRUE(in.NextToken(t));
    EXPECT_TRUE(t.IsSymbol(L'='));
    // Tokens put back form a stack: "=" goes first and "key" on top of it, so they are read as
    // "key", then "=".
    in.PutBack(t);
    CToken k;
    k.SetType(CToken::kWord);
    k.Text() = L"key";
    in.PutBack(k);  // last put back, first read
    ASSERT_TRUE(in.NextToken(t));
    EXPECT_EQ(t.Text(), AString(L"key"));
    EXPECT_TRUE(in.ReadSymbol(L'='));
    EXPECT_TRUE(in.AtEof());
    EXPECT_FALSE(in.NextToken(t));
    // At the end of input the token is still set, to kEof, even though the call returns false.
    EXPECT_EQ(t.Type(), CToken::kEof);
}

TEST(TokenStream, PrecisionWritesReadableNumbers)
{
    CToken_ostring out;
    // Outside scientific form the precision counts significant digits, so 123456789 becomes
    // 1.23457e+08. In scientific form it counts digits after the point, so 0.5 becomes
    // 5.000000e-01.
    out.SetPrecision(6);
    out << 1.0 << 123456789.0;
    out.Scientific(true);
    out << 0.5;
    EXPECT_EQ(out.Bytes(), "1.0 1.23457e+08 5.000000e-01");
    CToken_istring in(out.Str(), false);
    double a = 0, b = 0, c = 0;
    in >> a >> b >> c;
    EXPECT_TRUE(in.good());
    EXPECT_EQ(a, 1.0);
    // Digits dropped by the precision are lost for good: 1.23457e+08 reads back as 123457000.
    EXPECT_EQ(b, 123457000.0);
    EXPECT_EQ(c, 0.5);
}

// A small block-streamed object: packs, unpacks and nests into blocks.
class Point : public CStreamio_block_object {
public:
    double x = 0;
    AString label;
    AString GetItemName() const override { return L"Point"; }
    ReadError Read(const CBlock& block) override
    {
        // X is required, and a missing or non-numeric one refuses the block. Label is optional and
        // keeps its former value when absent.
        const CBlock_named_value* v = block.FindValue(L"X");
        if (!v || !v->Value().Query(x)) return kReadBadData;
        if (const CBlock_named_value* l = block.FindValue(L"Label")) l->Value().Query(label);
        return kReadOK;
    }
    bool Write(CBlock& block) override
    {
        block << CBlock_named_value(L"X", x) << CBlock_named_value(L"Label", label);
        return true;
    }
};

TEST(StreamioObject, PackAndUnpackBothEncodings)
{
    Point p;
    // Negative zero compares equal to zero, so the sign is checked with signbit after the round
    // trip.
    p.x = -0.0;
    p.label = L"a 'b'\n";
    const AString text = p.Pack();
    // The quotes and the line end inside the label are escaped, which keeps the item on one line
    // of the text.
    EXPECT_EQ(text.UTF8(), "{ 'Point'\n\tX=-0.0\n\tLabel='a \\'b\\'\\n'\n} 'Point'\n");
    Point q;
    ASSERT_TRUE(q.Unpack(text));
    EXPECT_TRUE(std::signbit(q.x));
    EXPECT_EQ(q.label, p.label);

    p.x = 0.1;
    const AString bin = p.BinaryPack();
    // Binary data opens with the byte 0x01 where the text opens with a brace. Unpack is not told
    // which of the two it gets.
    EXPECT_EQ(bin[0], 0x01);
    EXPECT_EQ(p.BinarySize(), bin.size());
    Point r;
    ASSERT_TRUE(r.Unpack(bin));
    EXPECT_EQ(r.x, 0.1);

    Point bad;
    // The input is well formed but lacks X, so the refusal comes from Point::Read. The next two
    // are a cut-off block and an empty text.
    EXPECT_FALSE(bad.Unpack(L"{ 'Point'\n\tLabel='no x'\n} 'Point'\n"));
    EXPECT_FALSE(bad.Unpack(L"{ 'Point'\n\tX=1"));
    EXPECT_FALSE(bad.Unpack(L""));
}

TEST(StreamioObject, NestsIntoBlocksAndScriptArguments)
{
    Point p;
    p.x = 2;
    CBlock outer(L"Outer");
    // The object goes in as a nested block named by GetItemName(), and ReadObject looks for that
    // name.
    outer << p;
    EXPECT_FALSE(outer.Error());
    Point q;
    EXPECT_EQ(ReadObject(outer, q), kReadOK);
    EXPECT_TRUE(outer.Found());
    EXPECT_EQ(q.x, 2);
    CBlock empty(L"Empty");
    EXPECT_EQ(ReadObject(empty, q), kReadMissing);
    EXPECT_FALSE(empty.Found());

    CBlock args(L"args");
    EXPECT_TRUE(p.GetScriptArgBlock(args));
    // The scripting state must be off again once the argument block has been filled.
    EXPECT_FALSE(p.IsInScripting());
    Point s;
    EXPECT_TRUE(s.SetScriptArgBlock(args));
    EXPECT_EQ(s.x, 2);
}

}  // namespace
