// Behavioural-model data: the builder, the stream and NMF file forms, and the reader of
// the stream form.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "network/ENMFData.h"
#include "platform/host/core/Token.h"

namespace {

// The copy into std::wstring lets the result be compared with, and printed beside, plain wide
// literals.
std::wstring Stream(CENMFData& data) { return std::wstring(data.Pack()); }

std::wstring NmfFile(CENMFData& data)
{
    io::CToken_ostring out;
    out.Format(false);
    // This form is assembled block by block from the finished blocks; one still open is not in
    // GetBlocks() and would be absent here. The argument true selects the NMF layout.
    for (const auto& block : data.GetBlocks())
        block->WriteText(out, true);
    return std::wstring(out.Str());
}

// A block as the harmonic-balance export makes one: four definitions (one without a
// unit), the last the independent variable, one data set with two columns and two rows.
void BuildAmplifier(CENMFData& data, const AString& name = L"Amp")
{
    // The steps act on whatever block and data set are current, so the block must be begun first
    // and the data set before its row of values, columns and points. AddVarDef takes the name, a
    // unit index (13 is Hz, 6 is Cel, 0 is dBm, -1 is none), the interpolation flag and a flag for
    // the independent variable.
    data.BeginBlock(name);
    data.SetModelType(1);
    data.AddVarDef(L"Tone1", 13, true, false);
    data.AddVarDef(L"Temp", 6, false, false);
    data.AddVarDef(L"X", -1, false, false);
    data.AddVarDef(L"P1", 0, true, false);
    data.BeginDataSet();
    // The three values belong, by position, to Tone1, Temp and X. P1 gets none, because it becomes
    // the independent variable and its values arrive as the first argument of each data point.
    data.AddDataRow({1e9, 25, 0.5});
    data.GetCurrentBlock()->SetIndependentVar(L"P1");
    // Format 2 (MA) takes two numbers per row and format 0 (REAL) takes one, so the three values
    // of a point fill two columns: 1.5 and -2.25 go to the first, 0.5 to NF.
    data.AddFormatSpec(L"ampm2<h1>", 2, 0);
    data.AddFormatSpec(L"NF", 0, 12);
    data.AddDataPoint(-10, {1.5, -2.25, 0.5});
    // These values show how the two forms differ in precision: one third is written with 15 digits
    // in the stream form and 6 in the NMF form, and 123456789012 becomes 1.23457e+11 in the
    // latter.
    data.AddDataPoint(0.5, {1.0 / 3.0, 123456789012.0, 1e-300});
    data.EndBlock();
}

// The lines both forms share: the definitions, and the parameter values of the data set.
#define AMPLIFIER_DEFINITIONS                                              \
    L"VAR\tPARAMETER\t= Tone1  Unit:Hz  INTERPOLATION:Yes\n"               \
    L"VAR\tPARAMETER\t= Temp  Unit:Cel  INTERPOLATION:No\n"                \
    L"VAR\tPARAMETER\t= X  INTERPOLATION:No\n"                             \
    L"VAR\tPARAMETER\t= P1  Unit:dBm  INTERPOLATION:Yes\n"                 \
    L"\nVAR Tone1 = 1e+09\nVAR Temp = 25.0\nVAR X = 0.5\n"                \
    L"\nBEGIN DATA\n"

// The shared part is a macro because adjacent string literals are joined at compile time, which a
// constant would not allow. Whole parameter values are written with a decimal part (25.0), whole
// numbers in data rows without one (-10).
const wchar_t* const kAmplifierStream =
    L"\n* BLOCKID = Amp\n\nBEGIN BLOCK\n"
    L"VAR\tMODELTYPE = ENMF\n"
    AMPLIFIER_DEFINITIONS
    L"\t% P1\tampm2<h1> MA dBm\tNF REAL dB\t\n"
    L"\t -10 \t 1.5 \t -2.25 \t 0.5 \n"
    L"\t 0.5 \t 0.333333333333333 \t 123456789012 \t 1e-300 \n"
    L"END\n\n"
    L"END BLOCK\n\n";

// This form leaves out the model-type line for the amplifier, and right-aligns each number in 14
// characters followed by a space. The column labels carry their own tabs and spaces.
const wchar_t* const kAmplifierNmf =
    L"\n* BLOCKID = Amp\n\nBEGIN BLOCK\n"
    AMPLIFIER_DEFINITIONS
    L"\t% P1\t\t\t  \tampm2<h1>(dBm)\t\t\t\t\t  NF(Unit:dB)\t\t\n"
    L"           -10            1.5          -2.25            0.5 \n"
    L"           0.5       0.333333    1.23457e+11         1e-300 \n"
    L"END\n\n"
    L"END BLOCK\n\n";

// A mixer-spur block of maximum order 2 with one data set.
void BuildMixer(CENMFData& data)
{
    // Model type 12 goes with the spur settings: order 2, then the two flags for reference and
    // single-sided, both off, which are written as ABS and DOUBLE_SIDED. The settings are made
    // before the data set begins, and the set then reports the same order.
    data.BeginBlock(L"Mix");
    data.SetModelType(12);
    data.SetSpurInfo(2, false, false);
    data.AddVarDef(L"LO", 0, true, false);
    data.BeginDataSet();
    // The first argument is stored at the front of the row, so this point is the row {1, 2}.
    data.AddDataPoint(1, {2});
    data.EndBlock();
}

std::vector<std::wstring> Names(const CENMFData& data)
{
    std::vector<std::wstring> names;
    for (const auto& b : data.GetBlocks()) names.push_back(b->GetName());
    return names;
}

}  // namespace

TEST(ENMFWrite, GoldenTextsOfBothForms)
{
    CENMFData data;
    BuildAmplifier(data);
    // The stream form is packed before and after the NMF text, so a writer that altered the object
    // would show up as a difference between the two.
    EXPECT_EQ(Stream(data), kAmplifierStream);
    EXPECT_EQ(NmfFile(data), kAmplifierNmf);

    // Writing changes nothing.
    EXPECT_EQ(Stream(data), kAmplifierStream);
    const CENMFDataBlock& block = *data.GetBlocks()[0];
    EXPECT_EQ(block.GetIndependentName(), L"P1");
    ASSERT_NE(block.GetIndependentVarDef(), nullptr);
    EXPECT_EQ(block.GetIndependentVarDef()->GetUnit(), 0);
    // Naming P1 as independent took it out of this list; the others keep the order in which they
    // were defined.
    EXPECT_EQ(block.GetDependentNames(), (std::vector<AString>{L"Tone1", L"Temp", L"X"}));
}

TEST(ENMFWrite, ModelTypeLinesAndMixerSpurs)
{
    struct Case {
        int modelType;
        const wchar_t* stream;  // the model-type line of the stream form, "" for none
        const wchar_t* nmf;
    };
    // For these types the model-type line appears in the stream form alone. Type -1 means none was
    // set, and 13 is one past the last known type, 12.
    const Case cases[] = {
        {-1, L"", L""},
        {0, L"VAR\tMODELTYPE = NMF\n", L""},
        {1, L"VAR\tMODELTYPE = ENMF\n", L""},
        {11, L"VAR\tMODELTYPE = PSAT\n", L""},
        {13, L"", L""},  // outside the table: no word to write
    };
    for (const Case& c : cases) {
        CENMFData data;
        data.BeginBlock(L"B");
        data.SetModelType(c.modelType);
        data.EndBlock();
        // A block without definitions or data sets has nothing between its head and its end except
        // the model-type line, if there is one.
        const std::wstring head = L"\n* BLOCKID = B\n\nBEGIN BLOCK\n";
        EXPECT_EQ(Stream(data), head + c.stream + L"END BLOCK\n\n") << c.modelType;
        EXPECT_EQ(NmfFile(data), head + c.nmf + L"END BLOCK\n\n") << c.modelType;
    }

    CENMFData mixer;
    BuildMixer(mixer);
    // Both forms share this text. The empty lines before BEGIN DATA appear because the set has no
    // parameter values, and the index line counts from 0 to the maximum order, here 0, 1, 2.
    const std::wstring spur =
        L"VAR\tSPURINFO = ABS\nVAR\tMATRIXTYPE = DOUBLE_SIDED\nVAR\tMAXORDER = 2\n"
        L"VAR\tPARAMETER\t= LO  Unit:dBm  INTERPOLATION:Yes\n"
        L"\n\nBEGIN DATA\n\t% MIXERSPURS  MAXORDER = 2\n\t*0\t1\t2\t\n";
    EXPECT_EQ(Stream(mixer), L"\n* BLOCKID = Mix\n\nBEGIN BLOCK\nVAR\tMODELTYPE = MIXERSPURS\n" + spur +
                                 L"\t 1 \t 2 \nEND\n\nEND BLOCK\n\n");
    // Unlike the types in the table above, this one has its model-type line in the NMF form too,
    // with a space after VAR where the stream form has a tab.
    EXPECT_EQ(NmfFile(mixer), L"\n* BLOCKID = Mix\n\nBEGIN BLOCK\nVAR MODELTYPE = MIXERSPURS\n" + spur +
                                  L"             1              2 \nEND\n\nEND BLOCK\n\n");
    const CENMFDataSet& set = *mixer.GetBlocks()[0]->GetDataSets()[0];
    EXPECT_TRUE(set.IsMixerSpurs());
    EXPECT_EQ(set.GetMaxOrder(), 2);
    EXPECT_FALSE(set.GetSpurReference());
    EXPECT_FALSE(set.GetSingleSided());
}

TEST(ENMFWrite, ColumnLabels)
{
    struct Case {
        const wchar_t* name;
        int format;
        int unit;
        const wchar_t* stream;
        const wchar_t* nmf;
    };
    // In the NMF form a REAL column drops its format word and ends in two tabs, while the paired
    // formats get a leading tab and five trailing ones. The name matters as well: AmPm1, like
    // ampm2<h1> in the amplifier, shows just its unit, while AMP with the same format and unit as
    // ampm2<h1> spells out both. An unknown format falls back to REAL and an unknown unit to no
    // unit.
    const Case cases[] = {
        {L"a", 0, -1, L"a REAL NoUnit", L"  a\t\t"},
        {L"b", 1, -1, L"b RI NoUnit", L"  \tb(RI)\t\t\t\t\t"},
        {L"c", 0, 13, L"c REAL Hz", L"  c(Unit:Hz)\t\t"},
        {L"S11", 2, 2, L"S11 MA Deg", L"  \tS11(MA Unit:Deg)\t\t\t\t\t"},
        {L"AmPm1", 3, 0, L"AmPm1 DB dBm", L"  \tAmPm1(dBm)\t\t\t\t\t"},
        {L"AMP", 2, 0, L"AMP MA dBm", L"  \tAMP(MA Unit:dBm)\t\t\t\t\t"},
        {L"d", 0, 28, L"d REAL NoUnit", L"  d(Unit: )\t\t"},  // a blank unit word keeps its place
        {L"e", 7, 99, L"e REAL NoUnit", L"  e\t\t"},          // indexes outside the tables
    };
    for (const Case& c : cases) {
        const CENMFFormatSpec spec(c.name, c.format, c.unit);
        for (bool nmf : {false, true}) {
            io::CToken_ostring out;
            out.Format(false);
            spec.WriteText(out, nmf);
            EXPECT_EQ(std::wstring(out.Str()), nmf ? c.nmf : c.stream) << c.name;
        }
    }
}

TEST(ENMFBuild, NamesStatesAndWrongOrder)
{
    CENMFData data;
    // Without a current block or data set the steps change nothing and answer 0.
    EXPECT_EQ(data.SetModelType(3), 0);
    EXPECT_EQ(data.SetSpurInfo(2, false, false), 0);
    EXPECT_EQ(data.AddVarDef(L"x", 1, true, true), 0);
    EXPECT_EQ(data.BeginDataSet(), 0);
    EXPECT_EQ(data.AddDataRow({1}), 0);
    EXPECT_EQ(data.AddFormatSpec(L"c", 0, -1), 0);
    EXPECT_EQ(data.AddDataPoint(1, {2}), 0);
    EXPECT_EQ(data.EndBlock(), 0);
    EXPECT_TRUE(data.GetBlocks().empty());
    EXPECT_EQ(data.GetCurrentBlock(), nullptr);

    // An empty name is replaced by a numbered one, counted from the finished blocks: with none
    // finished this is Block_1, and with two finished the next is Block_3.
    data.BeginBlock(L"");
    // The point is dropped, not stored for a later set; the check on the empty data set list below
    // depends on that.
    data.AddDataPoint(1, {2});  // no data set yet
    data.BeginBlock(L"");       // files the first
    data.EndBlock();
    data.BeginBlock(L"");
    EXPECT_EQ(data.GetCurrentBlock()->GetName(), L"Block_3");
    EXPECT_EQ(Names(data), (std::vector<std::wstring>{L"Block_1", L"Block_2"}));
    EXPECT_TRUE(data.GetBlocks()[0]->GetDataSets().empty());

    CENMFDataBlock& block = *data.GetCurrentBlock();
    // The last flag makes f the independent variable at once, without a call to SetIndependentVar.
    data.AddVarDef(L"f", 13, true, true);
    data.AddVarDef(L"a", -1, false, false);
    data.AddVarDef(L"b", -1, false, false);
    data.AddVarDef(L"a", -1, false, false);
    EXPECT_EQ(block.GetIndependentName(), L"f");
    // Of the two definitions named a, the first one, at index 1, becomes the independent
    // definition. The former independent variable f does not return to the dependent names, which
    // leaves b alone.
    block.SetIndependentVar(L"a");  // every "a" leaves the dependent names
    EXPECT_EQ(block.GetDependentNames(), (std::vector<AString>{L"b"}));
    EXPECT_EQ(block.GetIndependentVarDef(), block.GetVarDefs()[1].get());
    // After this the name and the definition disagree: the name is zz while the definition is
    // still a. Code that uses both must not assume that they match.
    block.SetIndependentVar(L"zz");  // no such definition: only the name changes
    EXPECT_EQ(block.GetIndependentName(), L"zz");
    EXPECT_EQ(block.GetIndependentVarDef(), block.GetVarDefs()[1].get());

    EXPECT_EQ(data.BeginDataSet(), 0);
    CENMFDataSet* set = data.GetCurrentDataSet();
    ASSERT_NE(set, nullptr);
    // The state is -1 until the first data point arrives and 0 afterwards.
    EXPECT_EQ(set->GetState(), -1);
    EXPECT_FALSE(set->IsMixerSpurs());
    data.AddDataPoint(2, {3, 4});
    EXPECT_EQ(set->GetState(), 0);
    EXPECT_EQ(set->GetRows(), (std::vector<std::vector<double>>{{2, 3, 4}}));
    // No column has been added to this set, so lookups by index or by name find nothing and answer
    // with an empty list.
    EXPECT_TRUE(set->GetValues(0, 0, 0).empty());
    EXPECT_TRUE(set->GetValues(L"zz").empty());
    EXPECT_EQ(data.GetItemName(), L"ENMFDataDef");
}

TEST(ENMFWrite, DataSetsWithAndWithoutParameterValues)
{
    CENMFData data;
    data.BeginBlock(L"B");
    data.AddVarDef(L"a", -1, true, false);
    data.AddVarDef(L"b", -1, true, false);
    // With f independent, the dependent names are a and b, and the values of a data row are
    // matched to these two by position.
    data.AddVarDef(L"f", 13, true, true);
    data.BeginDataSet();  // no parameter values
    data.BeginDataSet();
    // The 3 has no name to go with and is not written.
    data.AddDataRow({1, 2, 3});  // one value more than there are names
    data.BeginDataSet();
    // Here 7 goes to a, and b gets no line at all in place of a default value.
    data.AddDataRow({7});  // one value fewer
    data.EndBlock();
    const std::wstring text = Stream(data);
    const std::wstring defs = L"VAR\tPARAMETER\t= a  INTERPOLATION:Yes\nVAR\tPARAMETER\t= b  INTERPOLATION:Yes\n"
                              L"VAR\tPARAMETER\t= f  Unit:Hz  INTERPOLATION:Yes\n";
    // With no columns and no rows, the header holds just the independent name and END follows
    // directly.
    const std::wstring header = L"BEGIN DATA\n\t% f\t\nEND\n\n";
    // The first set has two bare line breaks where the others have their VAR lines between them,
    // so the set's place stays recognisable without any values.
    EXPECT_EQ(text, L"\n* BLOCKID = B\n\nBEGIN BLOCK\n" + defs + L"\n\n" + header +
                        L"\nVAR a = 1.0\nVAR b = 2.0\n\n" + header + L"\nVAR a = 7.0\n\n" + header +
                        L"END BLOCK\n\n");
}

TEST(ENMFWrite, AnOpenBlockIsWrittenAfterTheFinishedOnes)
{
    CENMFData data;
    BuildAmplifier(data, L"Done");
    data.BeginBlock(L"Open");
    data.AddVarDef(L"f", 13, true, true);
    const std::wstring text = Stream(data);
    // Both searches must succeed before the positions are compared: a missing Open would give
    // npos, the largest value, and the order check would pass by mistake.
    EXPECT_NE(text.find(L"* BLOCKID = Done"), std::wstring::npos);
    EXPECT_NE(text.find(L"* BLOCKID = Open"), std::wstring::npos);
    EXPECT_LT(text.find(L"Done"), text.find(L"Open"));
    EXPECT_NE(data.GetCurrentBlock(), nullptr);  // writing changes nothing
    // The open block is written, but it does not join the finished ones.
    EXPECT_EQ(data.GetBlocks().size(), 1u);
}

TEST(ENMFWords, Lookups)
{
    // Each word is looked up in three separate tables; -1 says that the word is not in that table.
    struct Case {
        const wchar_t* word;
        int model, format, unit;
    };
    // Matching is exact, case included: ENMF is found and enmf is not. The tables overlap, so S is
    // both a model type and a unit, and a single blank is format 0 as well as unit 28. NoUnit,
    // written for a column without a unit, is no table word, so it reads back as -1, the same
    // index that produced it.
    const Case cases[] = {
        {L"NMF", 0, -1, -1},         {L"ENMF", 1, -1, -1},   {L"enmf", -1, -1, -1},      {L"MIXERSPURS", 12, -1, -1},
        {L"REAL", -1, 0, -1},        {L" ", -1, 0, 28},      {L"RI", -1, 1, -1},         {L"DB", -1, 3, -1},
        {L"db", -1, -1, -1},         {L"dBm", -1, -1, 0},    {L"m", -1, -1, 9},          {L"/mil", -1, -1, 26},
        {L"W", -1, -1, 27},          {L"NoUnit", -1, -1, -1}, {L"", -1, -1, -1},          {L"*", -1, -1, -1},
        {L"S", 2, -1, 22},           {L"dbm", -1, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EnmfModelTypeIndex(c.word), c.model) << c.word;
        EXPECT_EQ(EnmfFormatIndex(c.word), c.format) << c.word;
        EXPECT_EQ(EnmfUnitIndex(c.word), c.unit) << c.word;
    }
    // The exact word No is the one that switches interpolation off here. Other spellings and an
    // empty text count as yes, so a definition that lacks the field is interpolated.
    EXPECT_FALSE(EnmfParseYesNo(L"INTERPOLATION:No"));
    EXPECT_FALSE(EnmfParseYesNo(L"No"));
    EXPECT_TRUE(EnmfParseYesNo(L"INTERPOLATION:no"));
    EXPECT_TRUE(EnmfParseYesNo(L"INTERPOLATION:Yes"));
    EXPECT_TRUE(EnmfParseYesNo(L""));

    // The cursor is passed by reference and ends up one past the returned token: after a it is at
    // 1, and the next call skips the two empty tokens, returns b from index 3 and stops at 4. Once
    // at the end it stays there, so further calls are harmless and return an empty text.
    const std::vector<AString> tokens = {L"a", L"", L"", L"b", L""};
    auto cursor = tokens.cbegin();
    EXPECT_EQ(NextNonEmptyToken(cursor, tokens.cend()), L"a");
    EXPECT_EQ(NextNonEmptyToken(cursor, tokens.cend()), L"b");
    EXPECT_EQ(cursor, tokens.cbegin() + 4);
    EXPECT_EQ(NextNonEmptyToken(cursor, tokens.cend()), L"");  // the last, empty, with none left
    EXPECT_EQ(NextNonEmptyToken(cursor, tokens.cend()), L"");  // past the end
    EXPECT_EQ(cursor, tokens.cend());
}

TEST(ENMFRead, StreamFormReadsBackWhole)
{
    CENMFData written;
    BuildAmplifier(written);
    BuildMixer(written);
    // Its position would reveal mixer settings that the reader carried over from the block before.
    written.BeginBlock(L"Plain");  // after the mixer block, a block of no model type
    written.AddVarDef(L"f", 13, false, false);
    written.BeginDataSet();
    written.GetCurrentBlock()->SetIndependentVar(L"f");
    written.AddFormatSpec(L"v", 0, -1);
    // Most of these reciprocals have no short decimal form (i = 2 gives one third), so the rows
    // test what rounding to 15 digits does to the values.
    for (int i = 0; i < 50; ++i) written.AddDataPoint(i * 1.1e7, {1.0 / (i + 1)});
    written.EndBlock();
    const AString text = written.Pack();

    CENMFData read;
    EXPECT_EQ(read.ReadText(text), 0);
    ASSERT_EQ(read.GetBlocks().size(), 3u);
    EXPECT_EQ(read.GetCurrentBlock(), nullptr);
    for (size_t b = 0; b < 3; ++b) {
        const CENMFDataBlock& w = *written.GetBlocks()[b];
        const CENMFDataBlock& r = *read.GetBlocks()[b];
        // The block name is added to each failure message below, which would otherwise not tell
        // which of the three blocks differs.
        SCOPED_TRACE(std::wstring(w.GetName()));
        EXPECT_EQ(r.GetName(), w.GetName());
        EXPECT_EQ(r.GetModelType(), w.GetModelType());
        // The text has no MAXORDER line for the other model types, so the reader leaves their
        // order at -1, whatever the written block holds.
        EXPECT_EQ(r.GetMaxOrder(), w.GetModelType() == 12 ? w.GetMaxOrder() : -1);
        ASSERT_EQ(r.GetVarDefs().size(), w.GetVarDefs().size());
        for (size_t d = 0; d < w.GetVarDefs().size(); ++d) {
            EXPECT_EQ(r.GetVarDefs()[d]->GetName(), w.GetVarDefs()[d]->GetName());
            EXPECT_EQ(r.GetVarDefs()[d]->GetUnit(), w.GetVarDefs()[d]->GetUnit());
            EXPECT_EQ(r.GetVarDefs()[d]->GetInterpolation(), w.GetVarDefs()[d]->GetInterpolation());
        }
        // The reader learns the independent variable from the column header line. A mixer block
        // has a MIXERSPURS header there instead, which names no variable, so these names are not
        // compared for it.
        if (w.GetModelType() != 12) {
            EXPECT_EQ(r.GetIndependentName(), w.GetIndependentName());
            EXPECT_EQ(r.GetDependentNames(), w.GetDependentNames());
        }
        ASSERT_EQ(r.GetDataSets().size(), w.GetDataSets().size());
        for (size_t s = 0; s < w.GetDataSets().size(); ++s) {
            const CENMFDataSet& ws = *w.GetDataSets()[s];
            const CENMFDataSet& rs = *r.GetDataSets()[s];
            EXPECT_EQ(rs.GetParameterValues(), ws.GetParameterValues());
            EXPECT_EQ(rs.IsMixerSpurs(), ws.IsMixerSpurs());
            EXPECT_EQ(rs.GetSpurReference(), ws.GetSpurReference());
            EXPECT_EQ(rs.GetSingleSided(), ws.GetSingleSided());
            // The sizes are asserted before the loops because the indexes run over the written
            // object and would leave the read one if it were shorter.
            ASSERT_EQ(rs.GetColumns().size(), ws.GetColumns().size());
            for (size_t c = 0; c < ws.GetColumns().size(); ++c) {
                EXPECT_EQ(rs.GetColumns()[c]->GetName(), ws.GetColumns()[c]->GetName());
                EXPECT_EQ(rs.GetColumns()[c]->GetFormat(), ws.GetColumns()[c]->GetFormat());
                EXPECT_EQ(rs.GetColumns()[c]->GetUnit(), ws.GetColumns()[c]->GetUnit());
            }
            ASSERT_EQ(rs.GetRows().size(), ws.GetRows().size());
            for (size_t i = 0; i < ws.GetRows().size(); ++i) {
                ASSERT_EQ(rs.GetRows()[i].size(), ws.GetRows()[i].size());
                for (size_t k = 0; k < ws.GetRows()[i].size(); ++k) {
                    const double want = ws.GetRows()[i][k];
                    // The tolerance is relative, to suit values from 1e-300 to 1e11. One third
                    // written with 15 digits is off by about 3e-16, and about 3e-15 is allowed.
                    // For a value of zero the tolerance is zero too, so it must come back exactly.
                    EXPECT_NEAR(rs.GetRows()[i][k], want, std::abs(want) * 1e-14) << i << "," << k;
                }
            }
        }
    }
    // Written again, the read object gives the same text; Unpack reads the packed text.
    EXPECT_EQ(read.Pack(), text);
    // The two readers report success differently: ReadText answers 0, Unpack answers true.
    CENMFData unpacked;
    EXPECT_TRUE(unpacked.Unpack(text));
    EXPECT_EQ(unpacked.Pack(), text);
}

TEST(ENMFRead, LineRules)
{
    // A result of 0 means the text was accepted, even when it yielded no block; 1 means reading
    // failed.
    struct Case {
        const char* what;
        const wchar_t* text;
        int result;
        std::vector<std::wstring> blocks;  // names of the finished blocks
    };
    // BEGIN BLOCK is recognised in lower case and with letters after it, while END BLOCK needs
    // capitals; without it the block stays open and is missing from the finished names. A block id
    // stays in force for later blocks until another id line replaces it. When an empty id brings
    // numbering back, the finished block A still counts, so the next name is Block_2. A mixer data
    // set needs a usable maximum order, and failing that, the read stops with 1 and its block is
    // not filed.
    const Case cases[] = {
        {"lower-case begin block starts a block", L"begin block\nEND BLOCK\n", 0, {L"Block_1"}},
        {"BEGIN BLOCKS is a block too", L"BEGIN BLOCKS\nEND BLOCK\n", 0, {L"Block_1"}},
        {"sticky block id",
         L"BEGIN BLOCK\nEND BLOCK\n* BLOCKID = A\nBEGIN BLOCK\nEND BLOCK\nBEGIN BLOCK\nEND BLOCK\n", 0,
         {L"Block_1", L"A", L"A"}},
        {"a block id without a name goes back to numbering",
         L"* BLOCKID = A\nBEGIN BLOCK\nEND BLOCK\n* BLOCKID =\nBEGIN BLOCK\nEND BLOCK\n", 0, {L"A", L"Block_2"}},
        {"lower-case end block does not end it", L"BEGIN BLOCK\nend block\n", 0, {}},
        {"mixer spurs without a maximum order",
         L"BEGIN BLOCK\nVAR MODELTYPE = MIXERSPURS\nBEGIN DATA\nEND\nEND BLOCK\n", 1, {}},
        {"an order beyond any mixer's is none",
         L"BEGIN BLOCK\nVAR MODELTYPE = MIXERSPURS\nVAR MAXORDER = 100000\nBEGIN DATA\n", 1, {}},
        {"no block", L"VAR\tMODELTYPE = ENMF\n% f a REAL Hz\nBEGIN DATA\n1 2 3\nEND BLOCK\n", 0, {}},
        {"empty text", L"", 0, {}},
        {"blank lines and junk", L"\n \t \n=== \nhello world\n%\n*\n", 0, {}},
    };
    for (const Case& c : cases) {
        // Each case starts with a new object, since numbered names depend on the blocks already
        // finished.
        CENMFData data;
        EXPECT_EQ(data.ReadText(c.text), c.result) << c.what;
        EXPECT_EQ(Names(data), c.blocks) << c.what;
    }
}

TEST(ENMFRead, DataSetsAndDefinitions)
{
    CENMFData data;
    // The lines mix valid and malformed input, and malformed parts are skipped without failing the
    // read. BEGIN DATA, unlike BEGIN BLOCK, is not recognised in lower case. The END after the
    // value 9 closes no data set but still discards the waiting value, and END BLOCK files the
    // second set although it has no END of its own.
    const AString text =
        L"BEGIN BLOCK\n"
        L"VAR\tPARAMETER\t= a  Unit:GHz  INTERPOLATION:No\n"
        L"VAR\tPARAMETER\t= b  INTERPOLATION:No\n"  // written without a unit
        L"VAR\tPARAMETER\t= c  Unit:Oh  INTERPOLATION:Yes\n"
        L"VAR\tPARAMETER\t= d  Unit:dBm\n"
        L"VAR\tPARAMETER\t= e\n"  // too short
        L"VAR a = 1.5\nVAR b = x\nVAR c\n"
        L"begin data\n"  // ignored: the values stay for the next set
        L"BEGIN DATA\n"
        L"\t% c\ta REAL GHz\tb MA /V\tleft over\n"
        L"\t 1 \t 2 \t x \t 3 \n"
        L"2e3 junk\n"
        L"x 1 2\n"
        L"END\n"
        L"VAR a = 9\nEND\n"
        L"BEGIN DATA\n"
        L"END BLOCK\n"
        L"BEGIN BLOCK\n";
    EXPECT_EQ(data.ReadText(text), 0);
    ASSERT_EQ(data.GetBlocks().size(), 1u);
    ASSERT_NE(data.GetCurrentBlock(), nullptr);  // still open at the end
    const CENMFDataBlock& b = *data.GetBlocks()[0];
    ASSERT_EQ(b.GetVarDefs().size(), 4u);
    // Each pair is the unit index and the interpolation flag. The definition of d has no
    // INTERPOLATION field and therefore counts as interpolated; e is too short and is not stored,
    // which makes four.
    const std::pair<int, bool> defs[] = {{15, false}, {-1, false}, {16, true}, {0, true}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(b.GetVarDefs()[i]->GetUnit(), defs[i].first) << i;
        EXPECT_EQ(b.GetVarDefs()[i]->GetInterpolation(), defs[i].second) << i;
    }
    // No definition line says which variable is independent; the name after the percent sign in
    // the header decides it and takes c out of the dependent names.
    EXPECT_EQ(b.GetIndependentName(), L"c");
    EXPECT_EQ(b.GetIndependentVarDef(), b.GetVarDefs()[2].get());
    EXPECT_EQ(b.GetDependentNames(), (std::vector<AString>{L"a", L"b", L"d"}));
    ASSERT_EQ(b.GetDataSets().size(), 2u);
    const CENMFDataSet& s = *b.GetDataSets()[0];
    // Of the three value lines, the one with x and the one without a value add nothing, so 1.5 is
    // left.
    EXPECT_EQ(s.GetParameterValues(), (std::vector<double>{1.5}));
    // A column needs a name, a format and a unit; the two words "left over" make none.
    ASSERT_EQ(s.GetColumns().size(), 2u);
    EXPECT_EQ(s.GetColumns()[1]->GetFormat(), 2);
    EXPECT_EQ(s.GetColumns()[1]->GetUnit(), 10);
    // A word that is no number is skipped inside a row, so 1, 2, x, 3 becomes {1, 2, 3} and the
    // junk after 2e3 is dropped. A line that starts with such a word gives no row at all, as with
    // x 1 2.
    EXPECT_EQ(s.GetRows(), (std::vector<std::vector<double>>{{1, 2, 3}, {2000}}));
    EXPECT_TRUE(b.GetDataSets()[1]->GetParameterValues().empty());  // END emptied the list
}

TEST(ENMFRead, SpurSettingsAndRepeatedReads)
{
    // Each setting is given twice, to pin down what the second line does. The outcome is that of
    // the first line in all three: absolute spurs, double-sided, and order 3, which the unreadable
    // x does not reset.
    const AString text =
        L"BEGIN BLOCK\nVAR\tMODELTYPE = MIXERSPURS\nVAR\tSPURINFO = ABS\nVAR\tSPURINFO = REF\n"
        L"VAR\tMATRIXTYPE = DOUBLEX\nVAR\tMATRIXTYPE = SINGLE_SIDED\n"
        L"VAR\tMAXORDER = 3\nVAR\tMAXORDER = x\n"
        L"BEGIN DATA\n\t% MIXERSPURS  MAXORDER = 3\n\t*0\t1\t2\t3\t\n\t 1 \t 2 \nEND\nEND BLOCK\n";
    CENMFData data;
    EXPECT_EQ(data.ReadText(text), 0);
    ASSERT_EQ(data.GetBlocks().size(), 1u);
    const CENMFDataBlock& b = *data.GetBlocks()[0];
    EXPECT_EQ(b.GetModelType(), 12);
    ASSERT_EQ(b.GetDataSets().size(), 1u);
    const CENMFDataSet& s = *b.GetDataSets()[0];
    EXPECT_TRUE(s.IsMixerSpurs());
    EXPECT_EQ(s.GetMaxOrder(), 3);
    EXPECT_FALSE(s.GetSpurReference());  // REF after ABS leaves it off
    EXPECT_FALSE(s.GetSingleSided());
    EXPECT_TRUE(s.GetColumns().empty());  // the mixer-spur header and index line add nothing
    EXPECT_EQ(s.GetRows(), (std::vector<std::vector<double>>{{1, 2}}));
    EXPECT_TRUE(b.GetIndependentName().empty());

    // Reading appends and does not clear, so a caller who wants just the new content must start
    // with a new object.
    EXPECT_EQ(data.ReadText(text), 0);  // a second read adds the blocks again
    EXPECT_EQ(data.GetBlocks().size(), 2u);
}

TEST(ENMFFile, WritesTheNmfFormAndReportsFailures)
{
    // The process id in the folder name keeps test runs at the same time from sharing files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("enmf_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    CENMFData data;
    BuildAmplifier(data);
    const std::filesystem::path file = dir / "amp.nmf";
    EXPECT_EQ(data.WriteNmfFile(AString::FromUTF8(file.string())), 0);
    // Binary mode keeps the bytes as written, so a changed line ending would show in the
    // comparison.
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(AString::FromUTF8(bytes.str()), AString(kAmplifierNmf));

    // A file that cannot be written is a failure, and what was there stays.
    EXPECT_EQ(data.WriteNmfFile(AString::FromUTF8((dir / "no" / "such.nmf").string())), 1);
    EXPECT_EQ(data.WriteNmfFile(AString::FromUTF8(dir.string())), 1);
    EXPECT_TRUE(std::filesystem::is_directory(dir));

    // A project file, or a file in its results folder, is never written over; the cause is told.
    const std::string project = "{ 'TarvicProject'\n} 'TarvicProject'\n";
    // The temporary stream is closed at the end of this statement, so the project text is on disk
    // before the first attempt to write over it.
    std::ofstream(dir / "p.tvproj", std::ios::binary) << project;
    std::filesystem::create_directories(dir / "p.results");
    // The two targets are refused on different grounds: the first is the project file itself,
    // which exists; the second does not exist yet but would lie in the results folder beside that
    // project.
    for (const std::filesystem::path& kept : {dir / "p.tvproj", dir / "p.results" / "m.nmf"}) {
        std::string why;
        EXPECT_EQ(data.WriteNmfFile(AString::FromUTF8(kept.string()), &why), 1) << kept;
        // The message has to contain the full path in single quotes, so that the user can tell
        // which file was refused.
        std::string named(1, '\'');
        named.append(kept.string()).append(1, '\'');
        EXPECT_NE(why.find(named), std::string::npos) << why;
        EXPECT_NE(why.find("project"), std::string::npos) << why;
    }
    // Return codes alone would not prove that nothing was touched, so the project file is read
    // back byte for byte and the results folder is checked for a stray file.
    std::ifstream again(dir / "p.tvproj", std::ios::binary);
    std::stringstream kept;
    kept << again.rdbuf();
    EXPECT_EQ(kept.str(), project);
    EXPECT_FALSE(std::filesystem::exists(dir / "p.results" / "m.nmf"));
    // The checks in this test are all EXPECT, which do not end it, so the folder is removed even
    // after one of them fails.
    std::filesystem::remove_all(dir);
}
