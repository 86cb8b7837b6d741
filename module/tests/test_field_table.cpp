/*
 * Checks which texts the stored fields of ports, tuners, sources, substrates and N-port data
 * accept. The first two tests find an entry by item and field name, hand it a text through
 * FieldFault and read the string that comes back: empty means the text is taken, otherwise it
 * holds the reason for the refusal. The last test holds the printed listing against the table
 * itself, by count and by three sample lines. The tests share no state and can run in any order.
 */
#include "module/FieldTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One text tried on one field. The refusal is searched for inside the full reason, so a row can
// pin only the part that matters to it.
struct Case {
    const wchar_t* item;
    const wchar_t* field;
    const wchar_t* text;
    const wchar_t* refusal;  // a piece of the refusal; null: taken
};

// Each entry takes what its kind and range take, and refuses the rest naming the field and
// the text.
TEST(FieldTable, EntriesTakeTheirKindAndRange)
{
    // U+0085 ends a line in Unicode, though it lies outside ASCII and is easily missed by a check
    // for '\n' alone.
    const wchar_t* const nel = L"1\u0085x";
    // With U+2028 taken as a line end, the rest of this value would stand on a line of its own, so
    // the refusal concerns the whole text and not one entry.
    const wchar_t* const ls = L"1e9,1\u2028.include evil";
    // List rows also pin the count: four noise entries pass and three do not, and "1e9," counts as
    // two entries with the second one empty. An empty text is a matter of the field: RefNode, HU
    // and TAND take it, pnum and file refuse it.
    const Case cases[] = {
        {L"port", L"pnum", L"1", nullptr},
        {L"port", L"pnum", L"12", nullptr},
        {L"port", L"pnum", L"0", L"the pnum: '0' is below the least value 1."},
        {L"port", L"pnum", L"-3", L"'-3' is below"},
        {L"port", L"pnum", L"1.5", L"'1.5' is not a whole number."},
        {L"port", L"pnum", L"nan", L"'nan' is not a finite number."},
        {L"port", L"pnum", L"", L"The value is empty."},
        {L"port", L"RefNode", L"", nullptr},
        {L"port", L"RefNode", L"n1", nullptr},
        {L"port", L"RefNode", L"a b", L"'a b' is not one node"},
        {L"port", L"RefNode", nel, L"control character"},
        {L"port", L"noisedata", L"1e9,1e-20,2e9,2e-20", nullptr},
        {L"port", L"noisedata", ls, L"'1e9,1\\u2028.include evil' holds a line break"},
        {L"port", L"noisedata", L"1e9,nan", L"entry 2: 'nan' is not a finite number."},
        {L"port", L"noisedata", L"1e9,5ns", L"entry 2: '5ns'"},
        {L"port", L"noisedata", L"1e9,1,5", L"3 entries"},
        {L"port", L"noisedata", L"-1,1", L"entry 1: '-1' is below the least value 0."},
        {L"port", L"noisedata", L"1e9,", L"entry 2: The value is empty."},
        {L"tuner IDEAL", L"values", L"0.5,30", nullptr},
        {L"tuner IDEAL", L"values", L"0.5", L"1 entry"},
        {L"tuner IDEAL", L"values", L"5,6,30", L"3 entries"},
        {L"tuner IDEAL", L"values", L"1e400,30", L"'1e400'"},
        {L"tuner IDEAL", L"values", L"0.5,5ns", L"'5ns' is not a number written in decimal."},
        {L"tuner IDEALA", L"values", L"1,2,3,4,5,6", nullptr},
        {L"tuner IDEALA", L"values", L"-1,30", L"'-1' is below"},
        {L"tuner DBSLUG", L"values", L"", nullptr},
        {L"tuner DBSLUG", L"values", L"10,0,50,0,0.025,0.025,0.025,0.025,50,0", nullptr},
        {L"tuner DBSLUG", L"values", L"0,0,50,0,0.025,0.025,0.025,0.025,50,0", L"'0' is not above 0."},
        {L"tuner DBSLUG", L"values", L"10,0,50", L"3 entries"},
        {L"N-port data", L"file", L"a.s2p", nullptr},
        {L"N-port data", L"file", L"", L"the file: The value is empty."},
        {L"source", L"hnum", L"2", nullptr},
        {L"source", L"hnum", L"nan", L"'nan' is not a finite number."},
        {L"substrate", L"H", L"0.5mm", nullptr},
        {L"substrate", L"H", L"nan", L"the H: 'nan' is not a finite number."},
        {L"substrate", L"H", L"5ns", L"the H: '5ns' is not a length."},
        {L"substrate", L"H", L"(5ns)", L"the H: '(5ns)'"},
        {L"substrate", L"H", L"2*5ns", L"the H: '2*5ns'"},
        {L"substrate", L"H", L"0mm", L"is not above 0."},
        {L"substrate", L"HU", L"", nullptr},
        {L"substrate", L"Er", L"2.2", nullptr},
        {L"substrate", L"Er", L"0.5", L"'0.5' is below the least value 1."},
        {L"substrate", L"Er", L"5ns", L"the Er: '5ns'"},
        {L"substrate", L"TAND", L"nan", L"the TAND: 'nan' is not a finite number."},
        {L"substrate", L"TAND", L"", nullptr},
    };
    for (const Case& c : cases) {
        const FieldEntry* entry = FindFieldEntry(AString(c.item), AString(c.field));
        ASSERT_NE(entry, nullptr) << AString(c.item).UTF8() << " " << AString(c.field).UTF8();
        const AString why = FieldFault(nullptr, *entry, AString(c.text));
        // Find gives -1 when the piece is absent, so any other result means that the reason
        // contains it.
        if (!c.refusal)
            EXPECT_TRUE(why.IsEmpty()) << AString(c.text).UTF8() << ": " << why.UTF8();
        else
            EXPECT_NE(why.Find(c.refusal), -1) << AString(c.text).UTF8() << ": " << why.UTF8();
    }
}

// A refusal quotes a stored text with its line-ending characters as escapes: it never ends
// the message's line.
TEST(FieldTable, RefusalsShowLineEndsAsEscapes)
{
    for (const wchar_t* text : {L"1\u2028x", L"1\u0085x", L"1\u2029x", L"1\nx"}) {
        const FieldEntry* entry = FindFieldEntry(AString(L"port"), AString(L"noisedata"));
        ASSERT_NE(entry, nullptr);
        const AString why = FieldFault(nullptr, *entry, AString(text));
        ASSERT_FALSE(why.IsEmpty());
        // The whole message is scanned, since the quoted text may stand anywhere in it.
        for (wchar_t c : why) EXPECT_FALSE(c == L'\n' || c == 0x85 || c == 0x2028 || c == 0x2029);
    }
}

// The listing gives each entry one line of words: a list its count and places.
TEST(FieldTable, ListingHasALineForEachEntry)
{
    const AString listing = ListFieldTable();
    std::vector<AString> lines;
    listing.TokenizeString(AString(L"\n"), lines);
    size_t fieldLines = 0;
    // The listing ends with a line break, so an empty last piece is skipped rather than counted as
    // a field.
    for (const AString& line : lines)
        if (!line.IsEmpty()) {
            EXPECT_TRUE(line.StartsWith(L"field ")) << line.UTF8();
            ++fieldLines;
        }
    EXPECT_EQ(fieldLines, FieldTable().size());
    EXPECT_TRUE(listing.EndsWith(L"\n"));
    // A square bracket includes the bound and a round one leaves it out: pnum takes 1, while H
    // refuses 0.
    EXPECT_NE(listing.Find(L"field port pnum Count range=[1,inf) empty=no names=no\n"), -1);
    // The count is a multiple of ten and at most ten, so 0 or 10 entries pass; this agrees with
    // the DBSLUG rows of the first test, where 3 entries are refused.
    EXPECT_NE(listing.Find(L"field tuner-DBSLUG values List count=10n,max10 "), -1);
    EXPECT_NE(listing.Find(L"field substrate H Length range=(0,inf) empty=no names=yes\n"), -1);
}

}  // namespace
