// The NMF file reader: lines, tokens and numbers with units, the standard network and noise
// models, the special models and the file form that CENMFData writes, and its messages.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "network/ENMFData.h"
#include "network/NmfReader.h"
#include "platform/host/core/Token.h"

namespace {

// Result of one parse. Parse adds to messages and lines together, so lines[i] is the line that
// messages[i] was reported for. A failed parse shows as an empty model list, and warnings can
// stand beside models that were read.
struct Parsed {
    NmfModelList models;
    std::vector<std::string> messages;
    std::vector<int> lines;
};

// Runs the reader on text in memory and collects its reports through the callback. The mode is
// handed on as the storage mode: 0 serves all the tests but the one that checks the refusal of an
// invalid value.
Parsed Parse(const std::string& text, int mode = 0)
{
    Parsed p;
    p.models = ParseNmfText(text, mode, [&](int line, const std::string& message) {
        p.messages.push_back(message);
        p.lines.push_back(line);
    });
    return p;
}

// The values of the model's first network data set.
std::vector<double> SetValues(const NmfModel& model, size_t set = 0, bool noise = false)
{
    // All sets of a model share one store, and a record only marks its range by first and count.
    // at() throws for a missing set, so the test fails instead of reading past the list. The
    // values must be in memory: a model left in its file has an empty store.
    const NmfDataSetRecord& r = noise ? model.noiseSets.at(set) : model.networkSets.at(set);
    return std::vector<double>(model.store.begin() + static_cast<std::ptrdiff_t>(r.first),
                               model.store.begin() + static_cast<std::ptrdiff_t>(r.first + r.count));
}

// A generic model of one parameter "f" and one real column "y"; `rows` are its data lines.
std::string Generic(const std::string& rows)
{
    // The "%" line names the columns, first the parameter and then y. END closes the set, so rows
    // that contain "$end" cut the text off before it and the parse fails.
    return "VAR PARAMETER = f\nBEGIN DATA\n% f y\n" + rows + "END\n";
}

// Writes all blocks one after another into one stream, so the reader meets them in the order they
// were added and returns its models in that order.
std::string NmfFileForm(const CENMFData& data)
{
    io::CToken_ostring out;
    out.Format(false);
    for (const auto& block : data.GetBlocks())
        block->WriteText(out, true);
    return out.Str().UTF8();
}

}  // namespace

TEST(NmfNumbers, UnitSuffixesAndExponents)
{
    struct Case {
        const char* token;
        bool ok;
        double value;
        int unitClass;
    };
    // A suffix gives both a scale and a unit class, and letter case does not matter: 1.5GHz
    // becomes 1.5e9, 50% becomes 0.5 and 4/cm becomes 400. Before an ohm suffix "m" counts as 1e6.
    // Decibel values are not scaled. A bare number has class 26. The letter d is an exponent in
    // 1.5d3 but starts a unit in 2db. An exponent without digits, an unknown unit or left-over
    // text makes the whole token fail.
    const Case cases[] = {
        {"1.5GHz", true, 1.5e9, 13},  {"10dbm", true, 10, 0},       {"2.5mOh", true, 2.5e6, 14},
        {"-3.5e2", true, -350, 26},   {"+.5", true, 0.5, 26},       {"1.5d3", true, 1500, 26},
        {"2db", true, 2, 12},         {"50%", true, 0.5, 4},        {"4/cm", true, 400, 9},
        {"3nH", true, 3e-9, 16},      {"1e", false, 0, 0},          {"1W", false, 0, 0},
        {"abc", false, 0, 0},         {"1.2.3", false, 0, 0},       {"-", false, 0, 0},
        {"1e5x", false, 0, 0},
    };
    for (const Case& c : cases) {
        NmfNumber n;
        ASSERT_EQ(ParseNmfNumber(c.token, n), c.ok) << c.token;
        // After a failure only the return value counts; what is left in n is not checked.
        if (!c.ok)
            continue;
        EXPECT_DOUBLE_EQ(n.value, c.value) << c.token;
        EXPECT_EQ(n.unitClass, c.unitClass) << c.token;
    }
}

TEST(NmfLines, EndCommentsAndContinuations)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<double> values;  // the first set's values, empty when parsing fails
    };
    // A star starts a comment only as the first character after any indentation; inside a line it
    // spoils the token, and the parse fails. ";" and "!" cut off the rest of a line. A leading "+"
    // joins the line to the one before, with or without a space after it, so "1" and "+2" form the
    // row 1 2. Carriage returns and blank lines make no difference.
    const Case cases[] = {
        {"plain", Generic("1 2\n3 4\n"), {1, 2, 3, 4}},
        {"$end ends the rows", Generic("1 2\n$end\n3 4\n"), {}},
        {"comment lines", Generic("* a note\n1 2\n! another\n  * indented\n3 4\n"), {1, 2, 3, 4}},
        {"trailing comments", Generic("1 ; 9 9\n+ 2 ! more\n"), {1, 2}},
        {"continuation", Generic("1\n+2\n3\r\n+ 4\r\n"), {1, 2, 3, 4}},
        {"blank lines", Generic("\n\n1 2\n\t\n3 4\n"), {1, 2, 3, 4}},
        {"a star inside a line", Generic("1 2*\n"), {}},
    };
    for (const Case& c : cases) {
        const Parsed p = Parse(c.text);
        if (c.values.empty()) {
            EXPECT_TRUE(p.models.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(p.models.size(), 1u) << c.name;
        EXPECT_EQ(SetValues(*p.models[0]), c.values) << c.name;
    }
    // "$END" on the second line: what precedes it is read, nothing after it.
    const Parsed end = Parse("VAR PARAMETER = f\n$END\nBEGIN DATA\n% f y\n1 2\nEND\n");
    ASSERT_EQ(end.models.size(), 1u);
    EXPECT_EQ(end.models[0]->independent.name, "f");
    EXPECT_TRUE(end.models[0]->networkSets.empty());
}

TEST(NmfSpecial, WriterFileFormParsesAsGenericModel)
{
    CENMFData data;
    data.BeginBlock(L"Amp");
    data.SetModelType(1);
    // Tone1 is in GHz, so its 1.5 is read back as 1.5e9. The row added below holds the values in
    // the order of these definitions, without P1, which becomes the independent variable.
    data.AddVarDef(L"Tone1", 15, true, false);
    data.AddVarDef(L"Temp", 6, false, false);
    data.AddVarDef(L"X", -1, false, false);
    data.AddVarDef(L"P1", 0, true, false);
    data.BeginDataSet();
    data.AddDataRow({1.5, 25, 0.5});
    data.GetCurrentBlock()->SetIndependentVar(L"P1");
    // The first two specs have a unit and the last has none. ampm2 and S21 take two numbers each
    // and NF takes one, so a data point has five values after the P1 value.
    data.AddFormatSpec(L"ampm2<h1>", 2, 0);
    data.AddFormatSpec(L"NF", 0, 12);
    data.AddFormatSpec(L"S21", 1, -1);
    data.AddDataPoint(-10, {1.5, -2.25, 0.5, 1, 2});
    data.AddDataPoint(0.5, {1.0 / 3.0, 123456789012.0, 1e-300, 3, 4});
    data.BeginDataSet();
    data.AddDataRow({2, 30, 0.25});
    // The names differ from those of the first set only in letter case, which must not split the
    // model or be taken for other columns. The model keeps the spelling of the first set.
    data.AddFormatSpec(L"AMPM2<H1>", 2, 0);
    data.AddFormatSpec(L"nf", 0, 12);
    data.AddFormatSpec(L"S21", 1, -1);
    data.AddDataPoint(-5, {1, 2, 3, 4, 5});
    data.EndBlock();
    // A second block with a single variable: it becomes the independent one, so this model has no
    // parameters and its set has no parameter values.
    data.BeginBlock(L"Second");
    data.AddVarDef(L"F", 13, true, true);
    data.BeginDataSet();
    data.AddFormatSpec(L"g", 0, -1);
    data.AddDataPoint(1, {2});
    data.EndBlock();

    const Parsed p = Parse(NmfFileForm(data));
    ASSERT_EQ(p.models.size(), 2u) << (p.messages.empty() ? "" : p.messages[0]);
    const NmfModel& m = *p.models[0];
    EXPECT_EQ(m.kind, kNmfGeneric);
    // The name is built from the column names, each after a "*". Text parsed from memory has no
    // path to put in front of them.
    EXPECT_EQ(m.name, "*ampm2<h1>*NF*S21");
    ASSERT_TRUE(m.hasIndependent);
    EXPECT_EQ(m.independent.name, "P1");
    EXPECT_EQ(m.independent.unitClass, kNmfUnitDBm);
    // Parameters that are not interpolatable come first.
    ASSERT_EQ(m.parameters.size(), 3u);
    EXPECT_EQ(m.parameters[0].name, "Temp");
    EXPECT_EQ(m.parameters[1].name, "X");
    EXPECT_EQ(m.parameters[2].name, "Tone1");
    EXPECT_EQ(m.parameters[2].unitClass, kNmfUnitHertz);
    EXPECT_FALSE(m.parameters[0].interpolation);
    // Values scaled by their parameter's unit (GHz).
    EXPECT_EQ(m.networkSets[0].parameterValues, (std::vector<double>{25, 0.5, 1.5e9}));
    // The range covers both sets, 1.5 GHz from the first and 2 GHz from the second.
    EXPECT_EQ(m.parameters[2].maxNetwork, 2e9);
    EXPECT_EQ(m.parameters[2].minNetwork, 1.5e9);
    // The AMPM column labelled "(dBm)" is DBM without a unit; NF is a real column in dB.
    ASSERT_EQ(m.columns.size(), 3u);
    EXPECT_EQ(m.columns[0].format, kNmfFormatDBM);
    EXPECT_EQ(m.columns[0].unitClass, kNmfUnitNone);
    EXPECT_EQ(m.columns[1].format, kNmfFormatReal);
    EXPECT_EQ(m.columns[1].unitClass, kNmfUnitDB);
    EXPECT_EQ(m.columns[2].format, kNmfFormatRI);
    // Columns are counted by name, three here, while the numbers in a row are 1 + 2 + 1 + 2 = 6
    // with the independent value.
    EXPECT_EQ(m.dependentColumns, 3);
    EXPECT_EQ(m.numericColumns, 6);
    // Values to the precision of " %13g ".
    const std::vector<double> v = SetValues(m);
    // Six significant digits survive the writer: 1/3 comes back as 0.333333 and 123456789012 as
    // 1.23457e+11. The expected values are therefore the rounded ones, not those passed to
    // AddDataPoint.
    const std::vector<double> expected = {-10, 1.5, -2.25, 0.5, 1, 2, 0.5, 0.333333, 1.23457e+11, 1e-300, 3, 4};
    EXPECT_EQ(v, expected);
    EXPECT_EQ(SetValues(m, 1), (std::vector<double>{-5, 1, 2, 3, 4, 5}));
    // A 1e300 follows the values of the set in the store as an end mark. It is not part of count,
    // so code that lays out or walks the store has to allow for one more number per set.
    EXPECT_EQ(m.store[m.networkSets[0].first + m.networkSets[0].count], 1e300);

    const NmfModel& second = *p.models[1];
    EXPECT_TRUE(second.parameters.empty());
    EXPECT_EQ(second.independent.name, "F");
    EXPECT_EQ(SetValues(second), (std::vector<double>{1, 2}));
}

TEST(NmfSpecial, MixerSpursAndImplicitColumns)
{
    // The writer's mixer-spur form: the "%" line is ignored, the "*" index line is a comment.
    CENMFData data;
    data.BeginBlock(L"Mix");
    data.SetModelType(12);
    // The three settings are read back below as maxOrder 2, matrixType 0 and spurReference 1.
    data.SetSpurInfo(2, false, true);
    data.AddVarDef(L"LO", 0, true, false);
    data.BeginDataSet();
    data.AddDataRow({7});
    // Rows get shorter as their index grows: with order 2, row 0 has two values, row 1 has one and
    // row 2 has none.
    data.AddDataPoint(0, {-10, -20});
    data.AddDataPoint(1, {-30});
    data.AddDataPoint(2, {});
    data.EndBlock();
    const Parsed mix = Parse(NmfFileForm(data));
    ASSERT_EQ(mix.models.size(), 1u) << (mix.messages.empty() ? "" : mix.messages[0]);
    const NmfModel& m = *mix.models[0];
    EXPECT_EQ(m.kind, kNmfMixerSpurs);
    EXPECT_EQ(m.name, "*_MIXERSPURS");
    EXPECT_EQ(m.maxOrder, 2);
    EXPECT_EQ(m.spurReference, 1);
    EXPECT_EQ(m.matrixType, 0);
    EXPECT_FALSE(m.hasIndependent);
    EXPECT_EQ(m.networkSets[0].parameterValues, (std::vector<double>{7}));
    // Each row is stored as its index followed by its values, so the rows have different widths,
    // and the empty last row still leaves its 2.
    EXPECT_EQ(SetValues(m), (std::vector<double>{0, -10, -20, 1, -30, 2}));

    struct Case {
        const char* type;
        int kind;
        const char* row;
        int format;
        std::vector<double> values;
    };
    // These types need no "%" line, since the type itself fixes the single column and the width of
    // a row: three numbers for pout, two for the others. Type names ignore letter case. The
    // frequency is in GHz, so 1 is stored as 1e9. A kind of -1 marks a row that must be refused.
    const Case cases[] = {
        {"NF", kNmfNoiseFigure, "1 2", kNmfFormatReal, {1e9, 2}},
        {"pout", kNmfPout, "1 2 3", kNmfFormatDBM, {1e9, 2, 3}},
        {"PSAT", kNmfPsat, "1 2", kNmfFormatReal, {1e9, 2}},
        {"oip3", kNmfIP3, "1 2", kNmfFormatReal, {1e9, 2}},
        {"pout", -1, "1 2", 0, {}},  // a row of the wrong width
    };
    for (const Case& c : cases) {
        const std::string text = std::string("VAR MODELTYPE = ") + c.type +
                                 "\nVAR PARAMETER = Freq Unit:GHz\nBEGIN DATA\n" + c.row + "\nEND\n";
        const Parsed p = Parse(text);
        if (c.kind < 0) {
            EXPECT_TRUE(p.models.empty()) << c.type;
            // The whole list is compared, so the error must be reported exactly once and with
            // nothing else.
            EXPECT_EQ(p.messages, std::vector<std::string>{"Invalid data number"});
            continue;
        }
        ASSERT_EQ(p.models.size(), 1u) << c.type;
        EXPECT_EQ(p.models[0]->kind, c.kind);
        ASSERT_EQ(p.models[0]->columns.size(), 1u);
        EXPECT_EQ(p.models[0]->columns[0].format, c.format);
        EXPECT_EQ(SetValues(*p.models[0]), c.values) << c.type;
    }
}

TEST(NmfSpecial, ParameterUnitsAndWarnings)
{
    struct Case {
        const char* definition;
        bool ok;
        int unitClass;
        const char* warning;
    };
    // A name may have 15 characters but not 16. An unknown or empty unit is an error, whereas FREQ
    // and TEMP with a known unit of the wrong sort only give a warning and fall back to their own
    // unit. For cases that fail, the warning field holds the error text.
    const Case cases[] = {
        {"VAR PARAMETER = f Unit:W", false, 0, "Invalid parameter specification statement."},
        {"VAR PARAMETER = f Unit:  INTERPOLATION:No", false, 0, "Invalid parameter specification statement."},
        {"VAR PARAMETER = f INTERPOLATION:maybe", false, 0, "Invalid parameter specification statement."},
        {"VAR PARAMETER = abcdefghijklmnop", false, 0, "Invalid parameter specification statement."},
        {"VAR PARAMETER = abcdefghijklmno Unit:V", true, 18, nullptr},
        {"VAR PARAMETER = FREQ Unit:V", true, kNmfUnitHertz,
         "Warning:  encounter invalid unit for parameter FREQ, using Hertz instead."},
        {"VAR PARAMETER = temp Unit:Hz", true, kNmfUnitKelvin,
         "Warning:  encounter invalid unit for parameter TEMP, using KELVIN instead."},
        {"VAR PARAMETER = Temp Unit:Cel INTERPOLATION:off", true, 6, nullptr},
    };
    for (const Case& c : cases) {
        // The first column is called x whatever the parameter's name is, so the names need not
        // agree for the data to be read.
        const Parsed p = Parse(std::string(c.definition) + "\nBEGIN DATA\n% x y\n1 2\nEND\n");
        ASSERT_EQ(!p.models.empty(), c.ok) << c.definition;
        if (c.ok) {
            EXPECT_EQ(p.models[0]->independent.unitClass, c.unitClass) << c.definition;
        }
        if (c.warning) {
            EXPECT_EQ(p.messages, std::vector<std::string>{c.warning}) << c.definition;
        } else if (c.ok) {
            EXPECT_TRUE(p.messages.empty()) << c.definition;
        }
    }
}

namespace {

// A standard model that mixes the accepted forms. R = 75 applies to each port, and Z2 then
// replaces it for port 2. The bias of 3 is given before 2, so the reader has to sort. The first
// set lists all eight numbers of the 2 by 2 matrix, with the format line continued by "+"; the
// second lists six, the upper triangle. Each set has its own option line, so units and complex
// formats differ from the header's GHz and MA.
const char* const kStandard =
    "! a two-port with bias sets\n"
    "VAR MODELFMT = MAFET NEUTRAL MODEL FORMAT\n"
    "VAR NPORTS = 2\n"
    "VAR MODELTYPE = S\n"
    "VAR FORMAT = MA\n"
    "VAR INTERPOLATION = LINEAR\n"
    "VAR R = 75\n"
    "VAR Z2 = (25, -5)\n"
    "VAR PARAMETER = BIAS UNIT:V INTERPOLATION:NO\n"
    "VAR PARAMETER = FREQ UNIT:GHZ\n"
    "VAR BIAS = 3\n"
    "BEGIN ACDATA\n"
    "# GHZ S RI R 50\n"
    "% F n11x n11y n21x n21y\n"
    "+ n12x n12y n22x n22y\n"
    "1.0 0.5 0 0 2 0 -1 -0.5 0\n"
    "END\n"
    "VAR BIAS = 2\n"
    "BEGIN ACDATA\n"
    "# MHZ S DB\n"
    "% F a b c d e f\n"
    "1000 -6.0206 90 0 45 -20 -90\n"
    "2000 0 0 0 0 0 0\n"
    "END\n"
    "VAR BIAS = 2\n"
    "BEGIN NDATA\n"
    "# GHZ NPARAM MA\n"
    "% F NFMIN MAG ANG RN\n"
    "1 0.5 0.2 30 0.1\n"
    "END\n";

}  // namespace

TEST(NmfStandard, NetworkAndNoiseSets)
{
    // The text has no errors and its last parameter is FREQ, so not even a warning may appear.
    const Parsed p = Parse(kStandard);
    ASSERT_EQ(p.models.size(), 1u) << (p.messages.empty() ? "" : p.messages[0]);
    EXPECT_TRUE(p.messages.empty());
    const NmfModel& m = *p.models[0];
    EXPECT_EQ(m.kind, kNmfStandard);
    EXPECT_EQ(m.ports, 2);
    EXPECT_EQ(m.networkType, kNmfNetworkS);
    EXPECT_EQ(m.format, kNmfFormatMA);
    ASSERT_EQ(m.referenceImpedances.size(), 2u);
    EXPECT_EQ(m.referenceImpedances[0], std::complex<double>(75, 0));
    EXPECT_EQ(m.referenceImpedances[1], std::complex<double>(25, -5));
    ASSERT_EQ(m.networkSets.size(), 2u);
    ASSERT_EQ(m.noiseSets.size(), 1u);
    // Sorted by the bias; frequencies in GHz; RI, DB and the upper triangle into MA.
    EXPECT_EQ(m.networkSets[0].parameterValues, std::vector<double>{2});
    EXPECT_EQ(m.networkSets[1].parameterValues, std::vector<double>{3});
    EXPECT_EQ(m.parameters[0].minNetwork, 2);
    EXPECT_EQ(m.parameters[0].maxNetwork, 3);
    const std::vector<double> db = SetValues(m, 0);
    // 1000 MHz is stored as 1 GHz. -6.0206 dB becomes a magnitude of 0.5, 0 dB becomes 1 and -20
    // dB becomes 0.1, while the angles stay. The middle pair of the triangle, 1 at 45 degrees, is
    // stored twice to complete the matrix, so seven numbers in the file become nine.
    const std::vector<double> expectDb = {1, 0.5, 90, 1, 45, 1, 45, 0.1, -90, 2, 1, 0, 1, 0, 1, 0, 1, 0};
    ASSERT_EQ(db.size(), expectDb.size());
    // -6.0206 dB is itself a rounded figure, so the comparison is looser than for the RI set
    // below.
    for (size_t i = 0; i < db.size(); ++i)
        EXPECT_NEAR(db[i], expectDb[i], 1e-5) << i;
    const std::vector<double> ri = SetValues(m, 1);
    // Real and imaginary parts become magnitude and angle in degrees: (0, 2) gives 2 at 90, (0,
    // -1) gives 1 at -90 and (-0.5, 0) gives 0.5 at 180.
    const std::vector<double> expectRi = {1, 0.5, 0, 2, 90, 1, -90, 0.5, 180};
    ASSERT_EQ(ri.size(), expectRi.size());
    for (size_t i = 0; i < ri.size(); ++i)
        EXPECT_NEAR(ri[i], expectRi[i], 1e-9) << i;  // pi taken as 3.14159265359
    // "R 50" in the option line belongs to this set alone; the header's 75 stays in
    // referenceImpedances.
    EXPECT_EQ(m.networkSets[1].reference, 50);
    // The noise row is already in GHz and MA, so it is stored as written. Its bias line comes
    // before BEGIN NDATA, just as for network data.
    EXPECT_EQ(SetValues(m, 0, true), (std::vector<double>{1, 0.5, 0.2, 30, 0.1}));
}

TEST(NmfStandard, FailuresGiveTheirMessages)
{
    const std::string head = "VAR MODELFMT = MAFET NEUTRAL MODEL FORMAT\n";
    // A complete data set that is accepted by itself: one frequency and eight numbers, which suit
    // the two ports assumed without an NPORTS line. A failure in a case that ends with it
    // therefore comes from the line put in front.
    const std::string tail = "VAR PARAMETER = FREQ UNIT:GHZ\nBEGIN ACDATA\n% F a b c d e f g h\n1 1 0 0 0 0 0 1 0\nEND\n";
    struct Case {
        std::string text;
        std::string message;
    };
    // Each text breaks one rule. Errors in single lines are reported where they occur; checks that
    // need the whole set, such as row width against the format line or port count, run once the
    // set is closed, which is why those messages speak of the previous set. The texts are compared
    // letter for letter, so rewording one in the reader means changing it here as well.
    const Case cases[] = {
        {head + "VAR NPORTS = 2x\n" + tail, "Invalid port number specification statement."},
        {head + "VAR NPORTS = 0\n" + tail, "Invalid port number specification statement."},
        {head + "VAR MODELTYPE = H\n" + tail, "Invalid model type specification statement."},
        {head + "VAR FORMAT = XY\n" + tail, "Invalid complex format specification statement."},
        {head + "VAR INTERPOLATION = SPLINE\n" + tail, "Invalid interpolation type specification statement."},
        {head + "VAR Z = 50\n" + tail, "Invalid termination specification statement."},
        {head + "VAR R3 = 50\n" + tail, "In a termination specification port number larger than that in NPORTS statement."},
        {head + "VAR R0 = 50\n" + tail, "Port number can not be 0 or negative."},
        {head + "VAR R = " + std::string(80, '1') + "\n" + tail, "termination value token is too long to process."},
        {head + "NPORTS = 2\n" + tail, "In NMF file head the line not started with \"VAR\"."},
        {head + "VAR QQ 2\n" + tail, "Encounter invalid token \"QQ\" or missing \"=\"."},
        {head + "VAR PARAMETER = FREQ INTERPOLATION:NO\nBEGIN ACDATA\nEND\n", "Last parameter must be interpolatable."},
        {head + "BEGIN ACDATA\nEND\n", "Not enough parameters specified."},
        {head + "VAR PARAMETER = FREQ UNIT:GHZ\nBEGIN ACDATA\nEND\n", "No data in previous data set."},
        {head + "VAR PARAMETER = FREQ UNIT:GHZ\nBEGIN ACDATA\n% F a b\n1 2 3\nEND\n",
         "Port number not match the data number specified in format line of previous data set."},
        {head + "VAR PARAMETER = FREQ UNIT:GHZ\nBEGIN ACDATA\n% F a b c d e f\n1 2 3\nEND\n",
         "Network data number not match format line in previous set."},
        {head + "VAR PARAMETER = FREQ UNIT:GHZ\nBEGIN ACDATA\n# V S MA\n1 0 0 0 0 0 0 0 0\nEND\n",
         "Invalid unit type in optional format line in previous dataset."},
        {head + "VAR PARAMETER = FREQ UNIT:GHZ\nBEGIN NDATA\n# GHZ NPARAM DB\n1 2 3 4 5\nEND\n",
         "In previous dataset, complex type can not be DB when noise type is NPARAM."},
        {head + "VAR NPORTS = 1\nVAR PARAMETER = FREQ UNIT:GHZ\nBEGIN NDATA\n# GHZ NPARAM MA\n1 2 3 4 5\nEND\n",
         "Noice type not match port number or data number in previous dataset."},
        {head + "VAR PARAMETER = FREQ UNIT:GHZ\nBEGIN NDATA\n# GHZ ICOR MA\n% F a b\n1 2 3\nEND\n",
         "Port number not match the noise data number specified in format line of previous data set."},
        {head + "VAR PARAMETER = FREQ UNIT:GHZ\nBEGIN NDATA\n% F a b c d\n1 2 3 4 5 6\nEND\n",
         "Noise data number not match format line in previous set."},
        {head + "VAR PARAMETER = B INTERPOLATION:NO\n" + tail,
         "Not enough parameter value specified in previous data set."},
        {head + "VAR PARAMETER = FREQ UNIT:GHZ\nBEGIN XDATA\nEND\n", "Syntax error: Invalid BIGIN statemen."},
        {head + "VAR PARAMETER = FREQ UNIT:GHZ\nVAR G = 1\nBEGIN ACDATA\n# GHZ Q MA\nEND\n",
         "Syntax error: Invalid network or noise option line."},
        {head + "VAR PARAMETER = FREQ UNIT:GHZ\nBEGIN ACDATA\n% F 1 2\nEND\n", "Syntax error: Invalid token in format line."},
        {head + "VAR PARAMETER = FREQ UNIT:GHZ\nBEGIN ACDATA\n1 2 x\nEND\n", "Syntax error: Invalid token in data line."},
        {head + "VAR PARAMETER = FREQ UNIT:GHZ\nBEGIN ACDATA\n% F a\nb 3\nEND\n",
         "Syntax error: Invalid token in continue format line."},
        {head + "VAR PARAMETER = FREQ UNIT:GHZ\nBEGIN ACDATA\nfoo\nEND\n", "Syntax error: Invalid statement line."},
        {head + tail + "VAR F2 = 1\nBEGIN ACDATA\nEND\n",
         "Syntax error: Invalid parameter name in VAR statement in data set."},
        {head + "VAR PARAMETER = B INTERPOLATION:NO\nVAR PARAMETER = FREQ UNIT:GHZ\nVAR B = x\n",
         "Syntax error: Invalid parameter value in VAR statement in data set."},
        {head + "VAR PARAMETER = B INTERPOLATION:NO\nVAR PARAMETER = FREQ UNIT:GHZ\nVAR B = 1 2\n",
         "Syntax error: Invalid token following the parameter value in VAR statement in data set."},
        {head + "VAR PARAMETER = FREQ UNIT:GHZ\nBEGIN ACDATA\n1 1 0 0 0 0 0 1 0\n", "Invalid statement or invalid EOF."},
        // Points of another network type than the header's are refused, not stored unconverted.
        {head + "VAR PARAMETER = FREQ UNIT:GHZ\nBEGIN ACDATA\n# GHZ Y RI\n1 1 0 0 0 0 0 1 0\nEND\n",
         "Syntax error: Invalid network or noise option line."},
        {"VAR MODELTYPE = ENMF\n", "Invalid model type specification statement."},
        {"hello\n", "In NMF file head the line not started with \"VAR\"."},
    };
    for (const Case& c : cases) {
        const Parsed p = Parse(c.text);
        EXPECT_TRUE(p.models.empty()) << c.message;
        ASSERT_FALSE(p.messages.empty()) << c.message;
        // Only the last message is compared, because a warning may come before the error that ends
        // the parse.
        EXPECT_EQ(p.messages.back(), c.message) << c.text;
    }
    // The line number of the message is the line that failed.
    const Parsed p = Parse(head + "VAR NPORTS = 2\nVAR FORMAT = XY\n");
    ASSERT_EQ(p.lines.size(), 1u);
    EXPECT_EQ(p.lines[0], 3);
    // Without FREQ last a warning, and the model is read.
    const Parsed w = Parse(head + "VAR PARAMETER = F UNIT:GHZ\nBEGIN ACDATA\n1 1 0 0 0 0 0 1 0\nEND\n");
    ASSERT_EQ(w.models.size(), 1u);
    EXPECT_EQ(w.messages, std::vector<std::string>{"Warning:  Usually last parameter should be FREQ."});
}

TEST(NmfBlocks, SeveralBlocksAndStorageModes)
{
    // BEGIN BLOCK and END BLOCK wrap a whole model, so repeating this text gives one model per
    // copy.
    const std::string block = "BEGIN BLOCK\nVAR PARAMETER = f\nBEGIN DATA\n% f y\n1 2\nEND\nEND BLOCK\n";
    EXPECT_EQ(Parse(block + block + block).models.size(), 3u);
    // After a block, anything but BEGIN BLOCK ends the list.
    EXPECT_EQ(Parse(block + "VAR x = 1\n" + block).models.size(), 1u);
    // A failing block fails the parse.
    EXPECT_TRUE(Parse(block + "BEGIN BLOCK\nVAR MODELTYPE = what\nEND BLOCK\n").models.empty());
    EXPECT_TRUE(Parse("").models.empty());
    EXPECT_TRUE(Parse("* only a comment\n").models.empty());
    // The text itself is valid, so the failure comes from the storage mode alone.
    const Parsed bad = Parse(block, 3);
    EXPECT_TRUE(bad.models.empty());
    EXPECT_EQ(bad.messages, std::vector<std::string>{"Invalid STOREMOD value."});

    // 480000 bytes are read into memory; 480001 are left in the file.
    const std::string dir = ::testing::TempDir();
    for (size_t size : {size_t{480000}, size_t{480001}}) {
        const std::string body = Generic("1 2\n");
        // The padding is one long line of stars, which the reader skips as a comment. The 1
        // subtracted is for its line break, so the text comes out at exactly the wanted size.
        const std::string text = std::string(size - body.size() - 1, '*') + "\n" + body;
        ASSERT_EQ(text.size(), size);
        const std::string path = dir + "nmf_size_" + std::to_string(size) + ".nmf";
        // Binary mode keeps line breaks from being translated, which would change the size. The
        // stream is a temporary, so it is closed at the end of this statement, before the file is
        // read.
        std::ofstream(path, std::ios::binary) << text;
        const NmfModelList models = ParseNmfFile(path, 0);
        ASSERT_EQ(models.size(), 1u) << size;
        EXPECT_EQ(models[0]->storageMode, size == 480000 ? kNmfStoreMemory : kNmfStoreFile);
        // For a file, its absolute path stands in front of the column names.
        EXPECT_EQ(models[0]->name, std::filesystem::absolute(path).string() + "*y");
        // A model left in its file has nothing in store, so SetValues must not be used on it.
        EXPECT_EQ(models[0]->store.empty(), size != 480000);
        // Compiling reads the file into memory whatever its size.
        CENMFData data;
        // ReadNmfFile returns 0 on success and 1 on failure, the reverse of a truth value.
        ASSERT_EQ(data.ReadNmfFile(AString::FromUTF8(path)), 0);
        EXPECT_EQ(data.GetCurrentModel()->storageMode, kNmfStoreMemory);
        EXPECT_EQ(SetValues(*data.GetCurrentModel()), (std::vector<double>{1, 2}));
        std::filesystem::remove(path);
    }
    EXPECT_TRUE(ParseNmfFile(dir + "no_such_file.nmf", 0).empty());
    CENMFData data;
    // The name of 300 characters is longer than common file systems allow for one path component.
    EXPECT_EQ(data.ReadNmfFile(AString::FromUTF8(dir + std::string(300, 'a'))), 1);
}

TEST(NmfBlocks, FuzzSeedsParse)
{
    struct Case {
        const char* seed;
        // The kinds are expected in file order, one for each model, so a model that is lost, added
        // or moved fails the comparison.
        std::vector<int> kinds;
    };
    const Case cases[] = {
        {"standard", {kNmfStandard}},
        {"special", {kNmfMixerSpurs, kNmfNoiseFigure, kNmfPout, kNmfPsat, kNmfIP3, kNmfNoise}},
        {"writer_file_form", {kNmfGeneric, kNmfMixerSpurs}},
    };
    for (const Case& c : cases) {
        // The directory comes from a macro set by the build, so the test does not depend on where
        // it is started.
        const std::string path = std::string(TARVIC_FOLDER_DIR) + "/fuzz/seeds/nmf_file/" + c.seed;
        Parsed p;
        // Line numbers are dropped here; the messages serve only to explain a failed comparison.
        p.models = ParseNmfFile(path, 0, [&](int, const std::string& m) { p.messages.push_back(m); });
        std::vector<int> kinds;
        for (const auto& m : p.models)
            kinds.push_back(m->kind);
        EXPECT_EQ(kinds, c.kinds) << c.seed << ": " << (p.messages.empty() ? "" : p.messages.back());
        // An empty networkSets would mean that a model was recognized but its data were not read.
        // This holds for the kNmfNoise model too.
        for (const auto& m : p.models)
            EXPECT_FALSE(m->networkSets.empty()) << c.seed << " " << m->name;
    }
}
