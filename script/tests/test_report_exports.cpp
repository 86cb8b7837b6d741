// Reports made by a script from an argument block, their export as text tables, and the
// export of a solved linear network's data (a Touchstone-like table and an NMF model),
// driven through the design scripting object's dispatch interface on a solved analysis.
#include "extract/tests/report_fixture.h"
#include "script/tests/ScriptTestFixture.h"

#include "network/ComplexMatrix.h"
#include "network/NetworkData.h"
#include "network/NetworkDataSolution.h"
#include "network/NmfReader.h"
#include "platform/host/report/DesignReports.h"
#include "platform/host/report/Report2D.h"
#include "platform/host/report/Trace.h"
#include "platform/host/report/Column.h"
#include "setups/LNASetup.h"

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

using script_testing::Args;
using script_testing::Block;
using script_testing::Call;
using script_testing::Outcome;
using script_testing::Texts;
using cd = std::complex<double>;

const std::vector<double> kFrequencies{1e9, 2e9, 3e9};

// The S-parameters of the analysis at frequency index f, and the Y matrix they give at 50 ohms.
cd S(size_t f, int i, int j)
{
    const double x = double(f);
    const cd m[2][2] = {{cd(0.2, 0.1 * x), cd(0.05, 0.01)}, {cd(2.0 - 0.3 * x, -0.5 - 0.1 * x), cd(0.3, -0.2)}};
    return m[i][j];
}

// Y = (1/z0) (I - S)(I + S)^-1 of a two-port.
void YOfS(const cd s[2][2], double z0, cd y[2][2])
{
    const cd a = 1.0 + s[0][0], b = s[0][1], c = s[1][0], d = 1.0 + s[1][1];
    const cd det = a * d - b * c;
    const cd inv[2][2] = {{d / det, -b / det}, {-c / det, a / det}};
    const cd m[2][2] = {{1.0 - s[0][0], -s[0][1]}, {-s[1][0], 1.0 - s[1][1]}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) y[i][j] = (m[i][0] * inv[0][j] + m[i][1] * inv[1][j]) / z0;
}

cd Y(size_t f, int i, int j)
{
    const cd s[2][2] = {{S(f, 0, 0), S(f, 0, 1)}, {S(f, 1, 0), S(f, 1, 1)}};
    cd y[2][2];
    YOfS(s, 50.0, y);
    return y[i][j];
}

std::vector<std::string> Lines(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<double> Numbers(const std::string& line, char separator = ' ')
{
    std::vector<double> values;
    std::stringstream in(line);
    for (std::string cell; std::getline(in, cell, separator);)
        if (!cell.empty()) values.push_back(std::stod(cell));
    return values;
}

bool Near(double a, double b, double relative) { return std::fabs(a - b) <= relative * std::max(1.0, std::fabs(b)); }

class ReportExportTest : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        PlacePort(L"In", L"1");
        PlacePort(L"Out", L"2");
        IUnknown* unknown = instance->GetScriptObject();
        ASSERT_NE(unknown, nullptr);
        ASSERT_EQ(unknown->QueryInterface(IidOf<IDispatch>(), reinterpret_cast<void**>(&script)), S_OK);
        unknown->Release();
        folder = std::filesystem::temp_directory_path() /
                 ("tarvic_report_exports_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        if (script) script->Release();
        std::filesystem::remove_all(folder);
        ReportFixture::TearDown();
    }

    // A linear network setup, solved over 1, 2 and 3 GHz with consistent S and Y matrices and a
    // noise factor of 1.5, 1.6, 1.7; or left unsolved.
    OrvelBaseSolution* LNA(const wchar_t* name, bool solved = true)
    {
        OrvelBaseSolution* solution = AddSetup<CLNASetup>(name, {{L"F", L"LIN 1GHz 3GHz 1GHz"}});
        if (auto* setup = dynamic_cast<CLNASetup*>(DataBlockOf(solution))) setup->SetNoise(true);
        if (!solved) return solution;
        smallsig::Shape shape;
        shape.ports = {"In", "Out"};
        shape.frequencies = kFrequencies;
        shape.s = [](size_t, size_t f, int i, int j) { return S(f, i, j); };
        shape.y = [](size_t, size_t f, int i, int j) { return Y(f, i, j); };
        shape.nf = [](size_t, size_t f) { return 1.5 + 0.1 * double(f); };
        EXPECT_NE(Solve(solution, shape), nullptr);
        return solution;
    }

    CComVariant GainBlock(const wchar_t* name, const wchar_t* solution, const wchar_t* y, Args more = {})
    {
        Args items{L"Solution:=", solution, L"Domain:=", L"Sweep"};
        items.insert(items.end(), more.begin(), more.end());
        items.push_back(Block(L"Traces", {Block(L"Trace", {L"X:=", L"F", L"Y:=", y})}));
        return Block(name, items);
    }

    Report2D* Shown(const wchar_t* name) const
    {
        DesignReports* reports = DesignReports::Of(design, false);
        return reports ? reports->FindReport(instance, name) : nullptr;
    }

    std::vector<std::wstring> ReportNames() { return Texts(Call(script, L"GetReportNames").result); }

    size_t FilesIn(const std::filesystem::path& dir) const
    {
        size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir)) n += e.is_regular_file() ? 1 : 0;
        return n;
    }

    // The network solution's S-parameter (i, j) at a frequency.
    cd NetworkS(OrvelBaseSolution* solution, double f, int i, int j)
    {
        const CNetworkDataSolution* network = solution->GetNetworkDataSolution(instance->GetCurrentVariationKey(), -1);
        EXPECT_NE(network, nullptr);
        if (!network) return {};
        std::unique_ptr<CNetworkDataSolution> copy(network->Clone());
        CNetworkData* point = copy->GetDataPoint(f, 0.0, false);
        ComplexMatrix* s = point ? point->GetSMatrix(true) : nullptr;
        EXPECT_NE(s, nullptr);
        if (!s) return {};
        const AComplex z = (*s)[i][j];
        return {z.re, z.im};
    }

    IDispatch* script = nullptr;
    std::filesystem::path folder;
};

TEST_F(ReportExportTest, AReportFromABlockHasItsTracesAndIsUndoable)
{
    LNA(L"Lin");
    design->GetCommandProcessor().ClearScriptRecord();
    const Outcome made = Call(script, L"CreateReport", {GainBlock(L"Gain", L"Lin", L"dB(S(Out,In))")});
    ASSERT_EQ(made.code, 0) << std::string(AString(made.text).UTF8());
    EXPECT_EQ(ReportNames(), std::vector<std::wstring>{L"Gain"});
    Report2D* report = Shown(L"Gain");
    ASSERT_NE(report, nullptr);
    ASSERT_EQ(report->GetTraces().size(), 1u);
    const Trace& trace = *report->GetTraces().front();
    EXPECT_EQ(trace.GetXComponent()->GetQuantityName(), AString(L"F"));
    EXPECT_EQ(trace.GetYComponent()->GetQuantityName(), AString(L"S(Out,In)"));
    EXPECT_EQ(val::GetFunctionName(trace.GetYComponent()->GetFunctionID()), AString(L"dB20"));
    ASSERT_EQ(trace.GetCurves().size(), 1u);
    EXPECT_EQ(trace.GetCurves().front().y->GetCount(), 3);
    ASSERT_EQ(design->GetCommandProcessor().GetScriptRecord().size(), 1u);
    EXPECT_EQ(design->GetCommandProcessor().GetScriptRecord().front().command, AString(L"CreateReport"));

    // Two traces, one per Y, the sweep chosen to two of its values.
    const CComVariant both = Block(
        L"Both", {L"Solution:=", L"Lin", L"DisplayType:=", 5,
                  Block(L"Traces", {Block(L"Trace", {L"X:=", L"F", L"Y:=", CComVariant(Args{L"S(In,In)", L"S(Out,Out)"}),
                                                     Block(L"Sweeps", {L"F:=", CComVariant(Args{1e9, 3e9})})})})});
    ASSERT_EQ(Call(script, L"CreateReport", {both}).code, 0);
    ASSERT_NE(Shown(L"Both"), nullptr);
    EXPECT_EQ(Shown(L"Both")->GetDisplayType(), 5);
    ASSERT_EQ(Shown(L"Both")->GetTraces().size(), 2u);
    EXPECT_EQ(Shown(L"Both")->GetTraces()[1]->GetCurves().front().y->GetCount(), 2);

    EXPECT_EQ(Call(script, L"Undo").code, 0);
    EXPECT_EQ(ReportNames(), std::vector<std::wstring>{L"Gain"});
    EXPECT_EQ(Shown(L"Both"), nullptr);
    EXPECT_EQ(Call(script, L"Undo").code, 0);
    EXPECT_TRUE(ReportNames().empty());
    EXPECT_EQ(Shown(L"Gain"), nullptr);
    EXPECT_EQ(Call(script, L"Redo").code, 0);
    EXPECT_EQ(ReportNames(), std::vector<std::wstring>{L"Gain"});
    ASSERT_NE(Shown(L"Gain"), nullptr);
    EXPECT_EQ(Shown(L"Gain")->GetTraces().size(), 1u);

    // Deleting the report (its name between blanks) deletes the report it stands for; deleting
    // all of them every one.
    EXPECT_EQ(Call(script, L"DeleteReport", {L" Gain  "}).code, 0);
    EXPECT_EQ(Shown(L"Gain"), nullptr);
    EXPECT_TRUE(ReportNames().empty());
    ASSERT_EQ(Call(script, L"CreateReport", {GainBlock(L"One", L"Lin", L"S(In,In)")}).code, 0);
    ASSERT_EQ(Call(script, L"CreateReport", {GainBlock(L"Two", L"Lin", L"S(In,In)")}).code, 0);
    EXPECT_EQ(ReportNames().size(), 2u);
    EXPECT_EQ(Call(script, L"DeleteAllReports").code, 0);
    EXPECT_TRUE(ReportNames().empty());
    EXPECT_TRUE(DesignReports::Of(design, false)->GetReports(instance).empty());
}

TEST_F(ReportExportTest, BlocksTheReportSystemRefusesOrThatDoNotReadAddNothing)
{
    LNA(L"Lin");
    LNA(L"Unsolved", false);
    design->GetCommandProcessor().ClearScriptRecord();
    struct Case {
        const char* what;
        CComVariant block;
        long code;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"unknown quantity", GainBlock(L"R", L"Lin", L"S(Out,Nowhere)"), 516, L"no quantity 'S(Out,Nowhere)'"},
        {"unknown solution", GainBlock(L"R", L"Nope", L"S(Out,In)"), 516, L"no solution 'Nope'"},
        {"unknown solution of a setup", GainBlock(L"R", L"Lin : Other", L"S(Out,In)"), 516, L"no solution"},
        {"function of no such kind", GainBlock(L"R", L"Lin", L"ang_deg(K)"), 516, L"does not apply"},
        {"unknown display type", GainBlock(L"R", L"Lin", L"S(Out,In)", {L"DisplayType:=", 9}), 516, L"display type 9"},
        {"unknown domain", GainBlock(L"R", L"Lin", L"S(Out,In)", {L"Domain:=", L"Nowhere"}), 516, L"domain"},
        {"unknown report type", GainBlock(L"R", L"Lin", L"S(Out,In)", {L"ReportType:=", L"Pie"}), 516, L"report type"},
        {"unknown settings item", GainBlock(L"R", L"Lin", L"S(Out,In)", {Block(L"Context", {L"colour.1:=", L"red"})}),
         516, L"no settings item"},
        {"unknown sweep",
         Block(L"R", {L"Solution:=", L"Lin",
                      Block(L"Traces", {Block(L"Trace", {L"Y:=", L"S(Out,In)", Block(L"Sweeps", {L"Q:=", L"All"})})})}),
         516, L"no sweep 'Q'"},
        {"a value the sweep does not take",
         Block(L"R", {L"Solution:=", L"Lin",
                      Block(L"Traces", {Block(L"Trace", {L"Y:=", L"S(Out,In)", Block(L"Sweeps", {L"F:=", 1.5e9})})})}),
         516, L"does not take the value"},
        {"no block", CComVariant(Args{1, 2}), 9, L"a report is given as a block"},
        {"no traces", Block(L"R", {L"Solution:=", L"Lin"}), 9, L"no \"NAME:Traces\""},
        {"no solution named", Block(L"R", {Block(L"Traces", {Block(L"Trace", {L"Y:=", L"S(Out,In)"})})}), 9,
         L"names no Solution"},
        {"a trace item of no meaning",
         Block(L"R", {L"Solution:=", L"Lin", Block(L"Traces", {Block(L"Trace", {L"Y:=", L"S(Out,In)", L"W:=", 1})})}),
         9, L"'W'"},
        {"a display type as text", GainBlock(L"R", L"Lin", L"S(Out,In)", {L"DisplayType:=", L"Smith"}), 9,
         L"wrong kind"},
    };
    for (const Case& c : cases) {
        const Outcome o = Call(script, L"CreateReport", {c.block});
        EXPECT_EQ(o.code, c.code) << c.what;
        EXPECT_NE(o.text.find(c.text), std::wstring::npos) << c.what << ": " << AString(o.text).UTF8();
        EXPECT_TRUE(ReportNames().empty()) << c.what;
        EXPECT_EQ(Shown(L"R"), nullptr) << c.what;
    }
    EXPECT_TRUE(design->GetCommandProcessor().GetScriptRecord().empty());
    ASSERT_EQ(Call(script, L"CreateReport", {GainBlock(L"R", L"Lin", L"S(Out,In)")}).code, 0);
    const Outcome again = Call(script, L"CreateReport", {GainBlock(L"r", L"Lin", L"S(In,In)")});
    EXPECT_EQ(again.code, 516) << "a name taken";
    EXPECT_EQ(ReportNames().size(), 1u);
}

TEST_F(ReportExportTest, TheCsvHoldsOneRowPerPointOfTheReport)
{
    LNA(L"Lin");
    ASSERT_EQ(Call(script, L"CreateReport", {GainBlock(L"Gain", L"Lin", L"dB(S(Out,In))")}).code, 0);
    const std::filesystem::path csv = folder / "gain.csv";
    const Outcome o = Call(script, L"ExportReport", {L"Gain", std::wstring(AString(csv.string())), L"csv"});
    EXPECT_EQ(o.code, 0);
    LONG written = 0;
    ASSERT_TRUE(o.result.GetLong(written));
    EXPECT_EQ(written, 1);
    const std::vector<std::string> lines = Lines(csv);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "F [Hz],\"dB20(S(Out,In)) [dB]\"") << "a name with a comma in quotes";
    const CurveRecord& curve = Shown(L"Gain")->GetTraces().front()->GetCurves().front();
    const auto& values = curve.y->GetComplexColumn()->GetValues();
    for (size_t f = 0; f < kFrequencies.size(); ++f) {
        const std::vector<double> row = Numbers(lines[f + 1], ',');
        ASSERT_EQ(row.size(), 2u) << lines[f + 1];
        EXPECT_DOUBLE_EQ(row[0], kFrequencies[f]);
        EXPECT_TRUE(Near(row[1], 20.0 * std::log10(std::abs(values[f])), 1e-12)) << lines[f + 1];
        EXPECT_TRUE(Near(row[1], 20.0 * std::log10(std::abs(S(f, 1, 0))), 1e-9)) << lines[f + 1];
    }

    // The tab form; a complex trace without a function in two columns.
    ASSERT_EQ(Call(script, L"CreateReport", {GainBlock(L"Match", L"Lin", L"S(In,In)")}).code, 0);
    const std::filesystem::path tab = folder / "match.txt";
    ASSERT_EQ(Call(script, L"ExportReport", {L"Match", std::wstring(AString(tab.string())), L"TAB"}).result.lVal, 1);
    const std::vector<std::string> tabbed = Lines(tab);
    ASSERT_EQ(tabbed.size(), 4u);
    EXPECT_EQ(tabbed[0], "F [Hz]\tre(S(In,In))\tim(S(In,In))");
    const std::vector<double> first = Numbers(tabbed[1], '\t');
    ASSERT_EQ(first.size(), 3u);
    EXPECT_TRUE(Near(first[1], S(0, 0, 0).real(), 1e-12) && Near(first[2], S(0, 0, 0).imag(), 1e-12)) << tabbed[1];

    // Failures are results of 0, not errors, and leave no file.
    struct Case {
        const char* what;
        std::wstring report, path, format;
    };
    const std::wstring missingFolder = std::wstring(AString((folder / "none" / "gain.csv").string()));
    const std::wstring other = std::wstring(AString((folder / "other.csv").string()));
    const Case failures[] = {
        {"a folder that does not exist", L"Gain", missingFolder, L"csv"},
        {"an unknown format", L"Gain", other, L"xls"},
        {"an unknown report", L"Loss", other, L"csv"},
    };
    for (const Case& c : failures) {
        const Outcome failed = Call(script, L"ExportReport", {c.report, c.path, c.format});
        EXPECT_EQ(failed.code, 0) << c.what;
        EXPECT_EQ(failed.result.lVal, 0) << c.what;
    }
    EXPECT_EQ(FilesIn(folder), 2u);
}

TEST_F(ReportExportTest, AReportOfAnUnsolvedSetupExportsNothing)
{
    LNA(L"Later", false);
    ASSERT_EQ(Call(script, L"CreateReport", {GainBlock(L"Gain", L"Later", L"S(Out,In)")}).code, 0);
    const Outcome o =
        Call(script, L"ExportReport", {L"Gain", std::wstring(AString((folder / "g.csv").string())), L"csv"});
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.result.lVal, 0);
    EXPECT_EQ(FilesIn(folder), 0u);
}

TEST_F(ReportExportTest, NetworkDataReadsBackAsTheSolutionsSParameters)
{
    OrvelBaseSolution* solution = LNA(L"Lin");
    const std::filesystem::path path = folder / "amp.s2p";
    const Outcome o = Call(script, L"ExportNetworkData",
                           {L"Lin", L"", 12, std::wstring(AString(path.string())), CComVariant(Args{}), 0, 50.0, L""});
    ASSERT_EQ(o.code, 0) << AString(o.text).UTF8();
    const std::vector<std::string> lines = Lines(path);
    std::vector<std::vector<double>> rows;
    std::string option;
    for (const std::string& line : lines) {
        if (line.starts_with("#")) option = line;
        else if (!line.starts_with("!")) rows.push_back(Numbers(line));
    }
    EXPECT_EQ(option, "# HZ S MA R 50");
    ASSERT_EQ(rows.size(), kFrequencies.size());
    const int order[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};  // S11 S21 S12 S22
    for (size_t f = 0; f < rows.size(); ++f) {
        ASSERT_EQ(rows[f].size(), 9u);
        EXPECT_DOUBLE_EQ(rows[f][0], kFrequencies[f]);
        for (int k = 0; k < 4; ++k) {
            const cd expected = NetworkS(solution, kFrequencies[f], order[k][0], order[k][1]);
            const cd read = std::polar(rows[f][1 + 2 * k], rows[f][2 + 2 * k] * std::numbers::pi / 180.0);
            EXPECT_LT(std::abs(read - expected), 1e-9) << "f " << f << " entry " << k;
            EXPECT_LT(std::abs(expected - S(f, order[k][0], order[k][1])), 1e-9) << "the analysis's own S";
        }
    }

    // Renormalised to 25 ohms, in real and imaginary parts, at two of the frequencies: read
    // back at 25 ohms they give the same admittances.
    const std::filesystem::path at25 = folder / "amp25.s2p";
    ASSERT_EQ(Call(script, L"ExportNetworkData", {L"Lin", L"", 0, std::wstring(AString(at25.string())),
                                                   CComVariant(Args{3e9, 1e9}), 1, 25.0, L"ri"})
                  .code,
              0);
    rows.clear();
    for (const std::string& line : Lines(at25)) {
        if (line.starts_with("#")) option = line;
        else if (!line.starts_with("!")) rows.push_back(Numbers(line));
    }
    EXPECT_EQ(option, "# HZ S RI R 25");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_DOUBLE_EQ(rows[0][0], 3e9);
    const cd s[2][2] = {{cd(rows[0][1], rows[0][2]), cd(rows[0][5], rows[0][6])},
                        {cd(rows[0][3], rows[0][4]), cd(rows[0][7], rows[0][8])}};
    cd y[2][2];
    YOfS(s, 25.0, y);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) EXPECT_LT(std::abs(y[i][j] - Y(2, i, j)), 1e-9 * std::abs(Y(2, i, j)) + 1e-12);
}

TEST_F(ReportExportTest, TheNmfModelReadsBackThroughTheNmfReader)
{
    OrvelBaseSolution* solution = LNA(L"Lin");
    const std::filesystem::path path = folder / "amp.nmf";
    const Outcome o = Call(script, L"ExportNMFData",
                           {L"", L"Lin", CComVariant(Args{}), std::wstring(AString(path.string())), 0, 50.0});
    ASSERT_EQ(o.code, 0) << AString(o.text).UTF8();
    NmfModelList models = ParseNmfFile(path.string(), kNmfStoreMemory);
    ASSERT_EQ(models.size(), 1u);
    const NmfModel& model = *models.front();
    ASSERT_EQ(model.columns.size(), 5u);
    EXPECT_EQ(model.columns[0].name, "S11");
    EXPECT_EQ(model.columns[0].format, kNmfFormatMA);
    EXPECT_EQ(model.columns[4].name, "NF");
    ASSERT_EQ(model.networkSets.size(), 1u);
    const NmfDataSetRecord& set = model.networkSets.front();
    ASSERT_EQ(set.count, kFrequencies.size() * 10);
    const int order[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};  // the columns S11 S12 S21 S22
    for (size_t f = 0; f < kFrequencies.size(); ++f) {
        const double* row = &model.store[set.first + f * 10];
        EXPECT_TRUE(Near(row[0], kFrequencies[f], 1e-5));
        for (int k = 0; k < 4; ++k) {
            const cd expected = NetworkS(solution, kFrequencies[f], order[k][0], order[k][1]);
            EXPECT_TRUE(Near(row[1 + 2 * k], std::abs(expected), 1e-5)) << "f " << f << " column " << k;
            EXPECT_TRUE(Near(row[2 + 2 * k], std::arg(expected) * 180.0 / std::numbers::pi, 1e-5));
        }
        EXPECT_TRUE(Near(row[9], 10.0 * std::log10(1.5 + 0.1 * double(f)), 1e-5));
    }

    // One frequency asked for: one row.
    const std::filesystem::path one = folder / "one.nmf";
    ASSERT_EQ(Call(script, L"ExportNMFData", {L"", L"Lin", 2e9, std::wstring(AString(one.string())), 0, 0.0}).code, 0);
    models = ParseNmfFile(one.string(), kNmfStoreMemory);
    ASSERT_EQ(models.size(), 1u);
    ASSERT_EQ(models.front()->networkSets.front().count, 10u);
    EXPECT_TRUE(Near(models.front()->store[models.front()->networkSets.front().first], 2e9, 1e-5));
}

TEST_F(ReportExportTest, NetworkExportsRefuseWhatTheyCannotHonourAndLeaveNoFile)
{
    LNA(L"Lin");
    LNA(L"Unsolved", false);
    const std::wstring file = std::wstring(AString((folder / "out.s2p").string()));
    const std::wstring unwritable = std::wstring(AString((folder / "none" / "out.s2p").string()));
    const CComVariant all{Args{}};
    struct Case {
        const char* what;
        const wchar_t* member;
        Args args;
        long code;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"no results", L"ExportNetworkData", {L"Unsolved", L"", 0, file, all, 0, 50.0, L""}, 515, L"analyse it first"},
        {"no such solution", L"ExportNetworkData", {L"Nope", L"", 0, file, all, 0, 50.0, L""}, 515, L"No solution"},
        {"unknown format", L"ExportNetworkData", {L"Lin", L"", 0, file, all, 0, 50.0, L"XY"}, 514, L"'XY'"},
        {"precision", L"ExportNetworkData", {L"Lin", L"", 30, file, all, 0, 50.0, L""}, 514, L"precision"},
        {"unsolved frequency", L"ExportNetworkData", {L"Lin", L"", 0, file, 1.5e9, 0, 50.0, L""}, 514,
         L"no solved point"},
        {"frequency as text", L"ExportNetworkData", {L"Lin", L"", 0, file, L"1GHz", 0, 50.0, L""}, 514, L"numbers"},
        {"negative impedance", L"ExportNetworkData", {L"Lin", L"", 0, file, all, 1, -5.0, L""}, 514, L"impedance"},
        {"variation as a number", L"ExportNetworkData", {L"Lin", 3, 0, file, all, 0, 50.0, L""}, 514, L"variation"},
        {"unknown variation", L"ExportNetworkData", {L"Lin", L"w='7'", 0, file, all, 0, 50.0, L""}, 515, L"w='7'"},
        {"unwritable path", L"ExportNetworkData", {L"Lin", L"", 0, unwritable, all, 0, 50.0, L""}, 518,
         L"Cannot open file"},
        {"no results", L"ExportNMFData", {L"", L"Unsolved", all, file, 0, 0.0}, 515, L"analyse it first"},
        {"renormalised", L"ExportNMFData", {L"", L"Lin", all, file, 1, 50.0}, 514, L"not renormalised"},
        {"unwritable path", L"ExportNMFData", {L"", L"Lin", all, unwritable, 0, 0.0}, 518, L"Cannot open file"},
    };
    for (const Case& c : cases) {
        const Outcome o = Call(script, c.member, c.args);
        EXPECT_EQ(o.code, c.code) << c.what << ": " << AString(o.text).UTF8();
        EXPECT_NE(o.text.find(c.text), std::wstring::npos) << c.what << ": " << AString(o.text).UTF8();
    }
    EXPECT_EQ(FilesIn(folder), 0u);
    EXPECT_EQ(Call(script, L"ExportNetworkData", {L"Lin", L"", L"ten", file, all, 0, 50.0, L""}).hr,
              DISP_E_TYPEMISMATCH);
}

}  // namespace
