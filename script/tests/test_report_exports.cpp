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

#include <array>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using script_testing::Args;
using script_testing::Block;
using script_testing::Call;
using script_testing::Outcome;
using script_testing::Texts;
using cd = std::complex<double>;

// These must match the sweep "LIN 1GHz 3GHz 1GHz" given to the setups. The index f used by S, Y
// and the checks is a position in this list.
const std::vector<double> kFrequencies{1e9, 2e9, 3e9};

// The S-parameters of the analysis at frequency index f, and the Y matrix they give at 50 ohms.
cd S(size_t f, int i, int j)
{
    // The matrix is deliberately checkable by position: S21 is far from S12, so a file that swaps
    // the two is noticed, and S11 and S21 vary with f, so a wrong row is noticed too. At index 2,
    // S21 is 2.0 - 0.6 - j(0.5 + 0.2) = 1.4 - 0.7j.
    const double x = double(f);
    const cd m[2][2] = {{cd(0.2, 0.1 * x), cd(0.05, 0.01)}, {cd(2.0 - 0.3 * x, -0.5 - 0.1 * x), cd(0.3, -0.2)}};
    return m[i][j];
}

// Y = (1/z0) (I - S)(I + S)^-1 of a two-port.
void YOfS(const cd s[2][2], double z0, cd y[2][2])
{
    // a, b, c and d are the entries of I + S, whose inverse is written out through its
    // determinant. A zero determinant is not caught, so S must not make I + S singular.
    const cd a = 1.0 + s[0][0], b = s[0][1], c = s[1][0], d = 1.0 + s[1][1];
    const cd det = a * d - b * c;
    const cd inv[2][2] = {{d / det, -b / det}, {-c / det, a / det}};
    const cd m[2][2] = {{1.0 - s[0][0], -s[0][1]}, {-s[1][0], 1.0 - s[1][1]}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) y[i][j] = (m[i][0] * inv[0][j] + m[i][1] * inv[1][j]) / z0;
}

cd Y(size_t f, int i, int j)
{
    // The whole matrix is built for each entry asked for, because one entry of Y depends on all
    // four of S.
    const cd s[2][2] = {{S(f, 0, 0), S(f, 0, 1)}, {S(f, 1, 0), S(f, 1, 1)}};
    cd y[2][2];
    YOfS(s, 50.0, y);
    return y[i][j];
}

std::vector<std::string> Lines(const std::filesystem::path& path)
{
    // A file that cannot be opened gives an empty list, so callers have to check the number of
    // lines before indexing.
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<double> Numbers(const std::string& line, char separator = ' ')
{
    std::vector<double> values;
    std::stringstream in(line);
    // Empty cells are dropped, so runs of blanks between columns do no harm; a missing value in a
    // comma table would instead make the row shorter, which the callers' size checks catch. A cell
    // that does not begin with a number makes std::stod throw.
    for (std::string cell; std::getline(in, cell, separator);)
        if (!cell.empty()) values.push_back(std::stod(cell));
    return values;
}

// The tolerance is relative for values above 1 and absolute below. With 1e-5 it allows 1e4 at a
// frequency of 1e9, but 1e-5 for a magnitude of 0.05.
bool Near(double a, double b, double relative) { return std::fabs(a - b) <= relative * std::max(1.0, std::fabs(b)); }

using M2 = std::array<std::array<cd, 2>, 2>;

M2 Mul(const M2& a, const M2& b)
{
    M2 c{};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) c[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j];
    return c;
}

M2 Inverse(const M2& a)
{
    // There is no test for a zero determinant; such a matrix would give infinities or NaN, which
    // the error comparisons do not let pass.
    const cd det = a[0][0] * a[1][1] - a[0][1] * a[1][0];
    return M2{{{a[1][1] / det, -a[0][1] / det}, {-a[1][0] / det, a[0][0] / det}}};
}

// The sign belongs to the matrix and not to the identity: -1 gives I - a and +1 gives I + a, the
// two factors needed by both conversions below.
M2 PlusIdentity(const M2& a, double sign)
{
    M2 c{};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) c[i][j] = sign * a[i][j] + (i == j ? 1.0 : 0.0);
    return c;
}

// The admittances of S at real port references r: Yn = (I - S)(I + S)^-1, Y = r^-1/2 Yn r^-1/2.
M2 AdmittanceOf(const M2& s, const std::array<double, 2>& r)
{
    // The normalised admittances come first, then each entry is divided by the root of the product
    // of its two references. With 50 and 75 ohms the off-diagonal entries are divided by
    // sqrt(3750), about 61.24; with 50 at both ports this is the plain division by 50 made in
    // YOfS.
    M2 y = Mul(PlusIdentity(s, -1.0), Inverse(PlusIdentity(s, 1.0)));
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) y[i][j] /= std::sqrt(r[i] * r[j]);
    return y;
}

// S of the admittances at real port references r: S = (I - Yn)(I + Yn)^-1, Yn = r^1/2 Y r^1/2.
M2 ScatteringOf(const M2& y, const std::array<double, 2>& r)
{
    // The two roots are multiplied in one after the other on purpose. For references of 1e300 the
    // product of both would overflow, and for 1e-300 it would vanish to zero, whereas the roots
    // 1e150 and 1e-150 are ordinary numbers.
    M2 yn{};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) yn[i][j] = y[i][j] * std::sqrt(r[i]) * std::sqrt(r[j]);
    return Mul(PlusIdentity(yn, -1.0), Inverse(PlusIdentity(yn, 1.0)));
}

// The reference for the export checks: admittances do not depend on port references, so files
// written at different impedances can all be compared with this.
M2 AnalysisY(size_t f)
{
    M2 y{};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) y[i][j] = Y(f, i, j);
    return y;
}

// A two-port Touchstone file as a reader that honours its declarations reads it: the option
// line (its "R", 50 ohms without one), the version 2 keywords "[Reference]" and "[Two-Port
// Data Order]", "!" comments anywhere; each point's S matrix in the file's own references.
struct TouchstoneFile {
    // One reference per port, so that a file with unequal ports can be held. Without a declaration
    // both stay at 50.
    std::array<double, 2> references{50.0, 50.0};
    std::vector<double> frequencies;
    std::vector<M2> s;
    bool version2 = false;
};

TouchstoneFile ReadTouchstone(const std::filesystem::path& path)
{
    TouchstoneFile file;
    // These are the values that hold when the file says nothing: magnitude and angle, and for a
    // two-port the order 11, 21, 12, 22.
    std::string format = "MA";
    bool order21 = true;
    for (std::string line : Lines(path)) {
        // The comment is removed before the line is split, so a line holding nothing else becomes
        // empty and is skipped below, and a trailing comment does not add values to a data line.
        if (const size_t bang = line.find('!'); bang != std::string::npos) line.erase(bang);
        std::stringstream words(line);
        std::string first;
        if (!(words >> first)) continue;
        if (first == "[Version]") {
            // Only the presence of the keyword is noted; the version number after it is not
            // examined.
            file.version2 = true;
        } else if (first == "#") {
            for (std::string w; words >> w;) {
                // The option line has room for one reference, so it is copied to both ports. A
                // later [Reference] line replaces both. The unit and parameter words are passed
                // over, so frequencies are taken as the file writes them.
                if (w == "R") words >> file.references[0], file.references[1] = file.references[0];
                else if (w == "MA" || w == "RI" || w == "DB") format = w;
            }
        } else if (first == "[Reference]") {
            words >> file.references[0] >> file.references[1];
        } else if (first == "[Two-Port") {
            // Splitting at blanks has already cut the keyword apart: "Data" and "Order]" are read
            // away to get at the value, and anything other than 21_12 is taken as the order 12,
            // 21.
            std::string data, orderWord, order;  // "[Two-Port Data Order] 21_12"
            words >> data >> orderWord >> order;
            order21 = order == "21_12";
        } else if (first.starts_with("[")) {
            // Other keywords are passed over together with whatever stands on their line.
            continue;
        } else {
            const std::vector<double> v = Numbers(line);
            // One frequency and four pairs make nine values. Throwing on another count keeps a
            // wrapped or shortened line from being read as wrong entries.
            if (v.size() != 9) throw std::runtime_error("a data line of " + std::to_string(v.size()) + " values");
            file.frequencies.push_back(v[0]);
            cd e[4];
            for (int k = 0; k < 4; ++k) {
                // Pair k stands at positions 1 + 2k and 2 + 2k; the third pair, k = 2, is v[5] and
                // v[6].
                const double a = v[1 + 2 * k], b = v[2 + 2 * k];
                // In the other two formats the second number is an angle in degrees. Decibels are
                // undone as an amplitude, so 20 dB is a magnitude of 10.
                if (format == "RI") e[k] = cd(a, b);
                else if (format == "DB") e[k] = std::polar(std::pow(10.0, a / 20.0), b * std::numbers::pi / 180.0);
                else e[k] = std::polar(a, b * std::numbers::pi / 180.0);
            }
            M2 m{};
            m[0][0] = e[0];
            m[1][1] = e[3];
            // With the order 21_12 the second pair of the line is S21, which belongs in row 1,
            // column 0.
            m[1][0] = order21 ? e[1] : e[2];
            m[0][1] = order21 ? e[2] : e[1];
            file.s.push_back(m);
        }
    }
    return file;
}

double RelativeError(const M2& got, const M2& expected)
{
    // The largest deviation is set against the largest expected entry and not entry by entry, so a
    // tiny entry does not demand more digits than the matrix as a whole carries. The expected
    // matrix must not be all zero.
    double worst = 0, scale = 0;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            worst = std::max(worst, std::abs(got[i][j] - expected[i][j]));
            scale = std::max(scale, std::abs(expected[i][j]));
        }
    return worst / scale;
}

// Reports and network exports are both driven through the script interface held here, and checked
// against the host's own objects or the files in the folder. Each test solves its own setups with
// LNA and begins with an empty folder.
class ReportExportTest : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        // The names In and Out become the terms of quantities such as S(Out,In), so they have to
        // agree with the port names given to the solved data in LNA.
        PlacePort(L"In", L"1");
        PlacePort(L"Out", L"2");
        IUnknown* unknown = instance->GetScriptObject();
        ASSERT_NE(unknown, nullptr);
        // QueryInterface gives a reference of its own, which the fixture keeps until TearDown. The
        // one held through the unknown pointer is released right after.
        ASSERT_EQ(unknown->QueryInterface(IidOf<IDispatch>(), reinterpret_cast<void**>(&script)), S_OK);
        unknown->Release();
        // Process id and test name together keep tests running side by side out of each other's
        // files.
        folder = std::filesystem::temp_directory_path() /
                 ("tarvic_report_exports_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers of an earlier run with the same id are removed first, because several tests
        // count the files in the folder.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        // TearDown also runs after a SetUp that stopped early, when the interface may not have
        // been obtained. It is given back before the base fixture takes down what it belongs to.
        if (script) script->Release();
        std::filesystem::remove_all(folder);
        ReportFixture::TearDown();
    }

    // A linear network setup, solved over 1, 2 and 3 GHz with consistent S and Y matrices and a
    // noise factor of 1.5, 1.6, 1.7; or left unsolved.
    OrvelBaseSolution* LNA(const wchar_t* name, bool solved = true)
    {
        OrvelBaseSolution* solution = AddSetup<CLNASetup>(name, {{L"F", L"LIN 1GHz 3GHz 1GHz"}});
        // Noise is switched on before solving, and also for setups left unsolved, so that the two
        // differ in having results and not in their settings.
        if (auto* setup = dynamic_cast<CLNASetup*>(DataBlockOf(solution))) setup->SetNoise(true);
        if (!solved) return solution;
        smallsig::Shape shape;
        shape.ports = {"In", "Out"};
        shape.frequencies = kFrequencies;
        // S and Y describe the same network at 50 ohms. If one were changed without the other, the
        // comparisons of files with admittances would no longer hold.
        shape.s = [](size_t, size_t f, int i, int j) { return S(f, i, j); };
        shape.y = [](size_t, size_t f, int i, int j) { return Y(f, i, j); };
        shape.nf = [](size_t, size_t f) { return 1.5 + 0.1 * double(f); };
        // A failed solve is reported here but the solution is still returned, so later checks in
        // the test may fail as a consequence.
        EXPECT_NE(Solve(solution, shape), nullptr);
        return solution;
    }

    CComVariant GainBlock(const wchar_t* name, const wchar_t* solution, const wchar_t* y, Args more = {})
    {
        // Extra items go between the fixed ones and the traces. An item given a second time, such
        // as a Domain of "Nowhere", therefore stands after the default "Sweep", and the refusal
        // cases count on it being noticed.
        Args items{L"Solution=", solution, L"Domain=", L"Sweep"};
        items.insert(items.end(), more.begin(), more.end());
        items.push_back(Block(L"Traces", {Block(L"Trace", {L"X=", L"F", L"Y=", y})}));
        return Block(name, items);
    }

    Report2D* Shown(const wchar_t* name) const
    {
        // Null stands both for a design without a report collection and for a name that is not
        // found, so tests can ask for a report before the first one is made.
        DesignReports* reports = DesignReports::Of(design, false);
        return reports ? reports->FindReport(instance, name) : nullptr;
    }

    // This asks through the script while Shown asks the host objects; using both shows that the
    // two views agree.
    std::vector<std::wstring> ReportNames() { return Texts(Call(script, L"GetReportNames").result); }

    size_t FilesIn(const std::filesystem::path& dir) const
    {
        // Subfolders are neither entered nor counted.
        size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir)) n += e.is_regular_file() ? 1 : 0;
        return n;
    }

    // The network solution's S-parameter (i, j) at a frequency.
    cd NetworkS(OrvelBaseSolution* solution, double f, int i, int j)
    {
        // The stored network data is read directly, so that an exported file can be compared with
        // what the solution holds and not just with the formula.
        const CNetworkDataSolution* network = solution->GetNetworkDataSolution(instance->GetCurrentVariationKey(), -1);
        EXPECT_NE(network, nullptr);
        // A function with a return value cannot use the fatal ASSERT macros, so it reports the
        // failure and returns zero.
        if (!network) return {};
        // The stored solution is const, so the point is looked up and its matrix asked for on a
        // private copy. The entry is taken out by value before that copy is destroyed.
        std::unique_ptr<CNetworkDataSolution> copy(network->Clone());
        CNetworkData* point = copy->GetDataPoint(f, 0.0, false);
        ComplexMatrix* s = point ? point->GetSMatrix(true) : nullptr;
        EXPECT_NE(s, nullptr);
        if (!s) return {};
        const AComplex z = (*s)[i][j];
        return {z.re, z.im};
    }

    // The solved network data of `solution` as if its ports had the references z: each point
    // gets them with the S-parameters the analysis's admittances give in them (real parts
    // only for S; complex references are for refusals).
    void GiveReferences(OrvelBaseSolution* solution, cd z1, cd z2)
    {
        // The constness is cast away to write into the stored data itself, since an export has to
        // see the new references. The solution must therefore be solved before this is called.
        auto* network = const_cast<CNetworkDataSolution*>(
            solution->GetNetworkDataSolution(instance->GetCurrentVariationKey(), -1));
        ASSERT_NE(network, nullptr);
        for (size_t f = 0; f < kFrequencies.size(); ++f) {
            auto* point = dynamic_cast<CNetworkModalData*>(network->GetDataPoint(kFrequencies[f], 0.0, false));
            ASSERT_NE(point, nullptr);
            auto* z = new ComplexVector(2);
            (*z)[0] = AComplex(z1.real(), z1.imag());
            (*z)[1] = AComplex(z2.real(), z2.imag());
            point->SetPortImpedance(z, false);
            // Port references and S are changed together: the new S is computed from the unchanged
            // admittances, so the network stays the same and just its description differs. With 50
            // and 75 ohms, a file is right if its S and its references lead back to AnalysisY.
            const M2 s = ScatteringOf(AnalysisY(f), {z1.real(), z2.real()});
            auto* held = new ComplexMatrix(2, 2);
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j) (*held)[i][j] = AComplex(s[i][j].real(), s[i][j].imag());
            point->SetSMatrix(held, false);
        }
    }

    // A counted COM reference in a plain pointer: taken in SetUp and released once in TearDown.
    IDispatch* script = nullptr;
    std::filesystem::path folder;
};

TEST_F(ReportExportTest, AReportFromABlockHasItsTracesAndIsUndoable)
{
    LNA(L"Lin");
    // Cleared after the setup is made, so that the record checked below holds the report command
    // alone.
    design->GetCommandProcessor().ClearScriptRecord();
    const Outcome made = Call(script, L"CreateReport", {GainBlock(L"Gain", L"Lin", L"dB(S(Out,In))")});
    ASSERT_EQ(made.code, 0) << std::string(AString(made.text).UTF8());
    EXPECT_EQ(ReportNames(), std::vector<std::wstring>{L"Gain"});
    Report2D* report = Shown(L"Gain");
    ASSERT_NE(report, nullptr);
    ASSERT_EQ(report->GetTraces().size(), 1u);
    const Trace& trace = *report->GetTraces().front();
    EXPECT_EQ(trace.GetXComponent()->GetQuantityName(), AString(L"F"));
    // The text "dB(S(Out,In))" is split on reading: the quantity is kept without its function, and
    // dB is resolved to the function named dB20.
    EXPECT_EQ(trace.GetYComponent()->GetQuantityName(), AString(L"S(Out,In)"));
    EXPECT_EQ(val::GetFunctionName(trace.GetYComponent()->GetFunctionID()), AString(L"dB20"));
    ASSERT_EQ(trace.GetCurves().size(), 1u);
    // One curve with one point for each of the three frequencies.
    EXPECT_EQ(trace.GetCurves().front().y->GetCount(), 3);
    ASSERT_EQ(design->GetCommandProcessor().GetScriptRecord().size(), 1u);
    EXPECT_EQ(design->GetCommandProcessor().GetScriptRecord().front().command, AString(L"CreateReport"));

    // Two traces, one per Y, the sweep chosen to two of its values.
    const CComVariant both = Block(
        L"Both", {L"Solution=", L"Lin", L"DisplayType=", 5,
                  Block(L"Traces", {Block(L"Trace", {L"X=", L"F", L"Y=", CComVariant(Args{L"S(In,In)", L"S(Out,Out)"}),
                                                     Block(L"Sweeps", {L"F=", CComVariant(Args{1e9, 3e9})})})})});
    ASSERT_EQ(Call(script, L"CreateReport", {both}).code, 0);
    ASSERT_NE(Shown(L"Both"), nullptr);
    EXPECT_EQ(Shown(L"Both")->GetDisplayType(), 5);
    ASSERT_EQ(Shown(L"Both")->GetTraces().size(), 2u);
    // Of the three solved frequencies the Sweeps block keeps 1 and 3 GHz, so the curve has two
    // points.
    EXPECT_EQ(Shown(L"Both")->GetTraces()[1]->GetCurves().front().y->GetCount(), 2);

    // The newest report goes first and the older one stays, which shows that the block with two
    // traces was a single undo step.
    EXPECT_EQ(Call(script, L"Undo").code, 0);
    EXPECT_EQ(ReportNames(), std::vector<std::wstring>{L"Gain"});
    EXPECT_EQ(Shown(L"Both"), nullptr);
    EXPECT_EQ(Call(script, L"Undo").code, 0);
    EXPECT_TRUE(ReportNames().empty());
    EXPECT_EQ(Shown(L"Gain"), nullptr);
    EXPECT_EQ(Call(script, L"Redo").code, 0);
    EXPECT_EQ(ReportNames(), std::vector<std::wstring>{L"Gain"});
    // The report is looked up again after the redo, and its trace has to come back with it, not
    // just its name.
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
    // The collection itself still exists once its reports are gone, and is empty for this
    // instance.
    EXPECT_TRUE(DesignReports::Of(design, false)->GetReports(instance).empty());
}

TEST_F(ReportExportTest, BlocksTheReportSystemRefusesOrThatDoNotReadAddNothing)
{
    LNA(L"Lin");
    // Added so that the design also holds a setup without results while the blocks are refused.
    LNA(L"Unsolved", false);
    design->GetCommandProcessor().ClearScriptRecord();
    struct Case {
        const char* what;
        CComVariant block;
        long code;
        const wchar_t* text;
    };
    // Code 9 stands for a block that does not read, 516 for one that reads but asks for something
    // the report system refuses. The display type shows the border: the number 9 reads and is
    // refused with 516, while the text "Smith" is of the wrong kind and gives 9. The sweep value
    // 1.5e9 lies between two solved points and is not rounded to either.
    const Case cases[] = {
        {"unknown quantity", GainBlock(L"R", L"Lin", L"S(Out,Nowhere)"), 516, L"no quantity 'S(Out,Nowhere)'"},
        {"unknown solution", GainBlock(L"R", L"Nope", L"S(Out,In)"), 516, L"no solution 'Nope'"},
        {"unknown solution of a setup", GainBlock(L"R", L"Lin : Other", L"S(Out,In)"), 516, L"no solution"},
        {"function of no such kind", GainBlock(L"R", L"Lin", L"ang_deg(K)"), 516, L"does not apply"},
        {"unknown display type", GainBlock(L"R", L"Lin", L"S(Out,In)", {L"DisplayType=", 9}), 516, L"display type 9"},
        {"unknown domain", GainBlock(L"R", L"Lin", L"S(Out,In)", {L"Domain=", L"Nowhere"}), 516, L"domain"},
        {"unknown report type", GainBlock(L"R", L"Lin", L"S(Out,In)", {L"ReportType=", L"Pie"}), 516, L"report type"},
        {"unknown settings item", GainBlock(L"R", L"Lin", L"S(Out,In)", {Block(L"Context", {L"colour.1=", L"red"})}),
         516, L"no settings item"},
        {"unknown sweep",
         Block(L"R", {L"Solution=", L"Lin",
                      Block(L"Traces", {Block(L"Trace", {L"Y=", L"S(Out,In)", Block(L"Sweeps", {L"Q=", L"All"})})})}),
         516, L"no sweep 'Q'"},
        {"a value the sweep does not take",
         Block(L"R", {L"Solution=", L"Lin",
                      Block(L"Traces", {Block(L"Trace", {L"Y=", L"S(Out,In)", Block(L"Sweeps", {L"F=", 1.5e9})})})}),
         516, L"does not take the value"},
        {"no block", CComVariant(Args{1, 2}), 9, L"a report is given as a block"},
        {"no traces", Block(L"R", {L"Solution=", L"Lin"}), 9, L"no \"@Traces\""},
        {"no solution named", Block(L"R", {Block(L"Traces", {Block(L"Trace", {L"Y=", L"S(Out,In)"})})}), 9,
         L"names no Solution"},
        {"a trace item of no meaning",
         Block(L"R", {L"Solution=", L"Lin", Block(L"Traces", {Block(L"Trace", {L"Y=", L"S(Out,In)", L"W=", 1})})}),
         9, L"'W'"},
        {"a display type as text", GainBlock(L"R", L"Lin", L"S(Out,In)", {L"DisplayType=", L"Smith"}), 9,
         L"wrong kind"},
    };
    for (const Case& c : cases) {
        const Outcome o = Call(script, L"CreateReport", {c.block});
        EXPECT_EQ(o.code, c.code) << c.what;
        // The expected text is a fragment that may stand anywhere in the message, so the rest of
        // the wording can change without breaking the case.
        EXPECT_NE(o.text.find(c.text), std::wstring::npos) << c.what << ": " << AString(o.text).UTF8();
        EXPECT_TRUE(ReportNames().empty()) << c.what;
        // The blocks that name a report name it R, so one left half made would be found here.
        EXPECT_EQ(Shown(L"R"), nullptr) << c.what;
    }
    // Refused calls must not enter the script record, or a replay of it would run into the same
    // errors.
    EXPECT_TRUE(design->GetCommandProcessor().GetScriptRecord().empty());
    // The name R is still free after all the refusals. The second report is then refused although
    // it is called "r", so names collide without regard to case.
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
    // The path passes through AString to become the wide text that the script argument needs.
    const Outcome o = Call(script, L"ExportReport", {L"Gain", std::wstring(AString(csv.string())), L"csv"});
    EXPECT_EQ(o.code, 0);
    LONG written = 0;
    // Success is told by a result of 1 beside the code 0, because a failed export also answers
    // with code 0.
    ASSERT_TRUE(o.result.GetLong(written));
    EXPECT_EQ(written, 1);
    const std::vector<std::string> lines = Lines(csv);
    // One header line and one row per frequency.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "F [Hz],\"dB20(S(Out,In)) [dB]\"") << "a name with a comma in quotes";
    const CurveRecord& curve = Shown(L"Gain")->GetTraces().front()->GetCurves().front();
    // The curve holds the complex values without the function applied, so the decibels are worked
    // out here to compare with the exported column.
    const auto& values = curve.y->GetComplexColumn()->GetValues();
    for (size_t f = 0; f < kFrequencies.size(); ++f) {
        const std::vector<double> row = Numbers(lines[f + 1], ',');
        ASSERT_EQ(row.size(), 2u) << lines[f + 1];
        EXPECT_DOUBLE_EQ(row[0], kFrequencies[f]);
        // Two comparisons with different tolerances: a tight one with what the curve holds, which
        // tests the writing of digits, and a wider one with the formula for S21, which tests the
        // whole path. At 1 GHz S21 is 2 - 0.5j, which gives about 6.28 dB.
        EXPECT_TRUE(Near(row[1], 20.0 * std::log10(std::abs(values[f])), 1e-12)) << lines[f + 1];
        EXPECT_TRUE(Near(row[1], 20.0 * std::log10(std::abs(S(f, 1, 0))), 1e-9)) << lines[f + 1];
    }

    // The tab form; a complex trace without a function in two columns.
    ASSERT_EQ(Call(script, L"CreateReport", {GainBlock(L"Match", L"Lin", L"S(In,In)")}).code, 0);
    const std::filesystem::path tab = folder / "match.txt";
    // The format is given in capitals here and in small letters above; both are accepted.
    ASSERT_EQ(Call(script, L"ExportReport", {L"Match", std::wstring(AString(tab.string())), L"TAB"}).result.lVal, 1);
    const std::vector<std::string> tabbed = Lines(tab);
    ASSERT_EQ(tabbed.size(), 4u);
    // The names hold commas but stand without quotes, as the separator is a tab.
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
    // Each case spoils one argument and leaves the other two usable, so the result of 0 can be put
    // down to that one.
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
    // The two files are those of the successful exports, gain.csv and match.txt.
    EXPECT_EQ(FilesIn(folder), 2u);
}

TEST_F(ReportExportTest, AReportOfAnUnsolvedSetupExportsNothing)
{
    LNA(L"Later", false);
    // A report may be created before its setup has results. The lack of data shows up on export,
    // as a result of 0 and no file.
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
    // The arguments after the solution and the variation are the precision, the path, the
    // frequencies, the renormalise flag, the impedance and the format. An empty frequency array
    // asks for all solved points, and an empty format gives MA, as the option line below shows.
    const Outcome o = Call(script, L"ExportNetworkData",
                           {L"Lin", L"", 12, std::wstring(AString(path.string())), CComVariant(Args{}), 0, 50.0, L""});
    ASSERT_EQ(o.code, 0) << AString(o.text).UTF8();
    const std::vector<std::string> lines = Lines(path);
    std::vector<std::vector<double>> rows;
    std::string option;
    for (const std::string& line : lines) {
        // Lines are told apart by their first character: the option line is kept for comparison,
        // comments are dropped and the rest must be numbers.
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
            // The file holds magnitude and degrees, so each pair is turned back into a complex
            // number; comparing that avoids trouble with angles that differ by a full turn.
            const cd read = std::polar(rows[f][1 + 2 * k], rows[f][2 + 2 * k] * std::numbers::pi / 180.0);
            EXPECT_LT(std::abs(read - expected), 1e-9) << "f " << f << " entry " << k;
            // The second check ties the stored data to the formula. Without it, file and solution
            // could agree with each other and both be wrong.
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
    // The rows of the first file must go, or the count of two below would include them.
    rows.clear();
    for (const std::string& line : Lines(at25)) {
        if (line.starts_with("#")) option = line;
        else if (!line.starts_with("!")) rows.push_back(Numbers(line));
    }
    EXPECT_EQ(option, "# HZ S RI R 25");
    ASSERT_EQ(rows.size(), 2u);
    // The frequencies were asked for as 3 GHz, then 1 GHz, and the rows keep that order instead of
    // being sorted.
    EXPECT_DOUBLE_EQ(rows[0][0], 3e9);
    // The row runs 11, 21, 12, 22, so S12 is taken from cells 5 and 6 and S21 from cells 3 and 4.
    const cd s[2][2] = {{cd(rows[0][1], rows[0][2]), cd(rows[0][5], rows[0][6])},
                        {cd(rows[0][3], rows[0][4]), cd(rows[0][7], rows[0][8])}};
    cd y[2][2];
    // Reading the values at 25 ohms has to give the admittances at index 2, that is 3 GHz, which
    // were computed at 50 ohms.
    YOfS(s, 25.0, y);
    // The small absolute part of the bound keeps an entry near zero from demanding exact equality.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) EXPECT_LT(std::abs(y[i][j] - Y(2, i, j)), 1e-9 * std::abs(Y(2, i, j)) + 1e-12);
}

TEST_F(ReportExportTest, TheNmfModelReadsBackThroughTheNmfReader)
{
    OrvelBaseSolution* solution = LNA(L"Lin");
    const std::filesystem::path path = folder / "amp.nmf";
    // The order of the first arguments differs from ExportNetworkData: here the solution's name is
    // the second.
    const Outcome o = Call(script, L"ExportNMFData",
                           {L"", L"Lin", CComVariant(Args{}), std::wstring(AString(path.string())), 0, 50.0});
    ASSERT_EQ(o.code, 0) << AString(o.text).UTF8();
    NmfModelList models = ParseNmfFile(path.string(), kNmfStoreMemory);
    ASSERT_EQ(models.size(), 1u);
    const NmfModel& model = *models.front();
    // Four S columns of two numbers each and the noise column. With the frequency in front, a row
    // takes 1 + 4 * 2 + 1 = 10 numbers in the store.
    ASSERT_EQ(model.columns.size(), 5u);
    EXPECT_EQ(model.columns[0].name, "S11");
    EXPECT_EQ(model.columns[0].format, kNmfFormatMA);
    EXPECT_EQ(model.columns[4].name, "NF");
    ASSERT_EQ(model.networkSets.size(), 1u);
    const NmfDataSetRecord& set = model.networkSets.front();
    ASSERT_EQ(set.count, kFrequencies.size() * 10);
    // This file goes row by row, so S12 comes before S21, unlike the Touchstone file.
    const int order[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};  // the columns S11 S12 S21 S22
    for (size_t f = 0; f < kFrequencies.size(); ++f) {
        // The rows lie one after the other in the model's common store, beginning at the set's
        // first index; for f = 2 the row starts 20 numbers further on.
        const double* row = &model.store[set.first + f * 10];
        EXPECT_TRUE(Near(row[0], kFrequencies[f], 1e-5));
        for (int k = 0; k < 4; ++k) {
            const cd expected = NetworkS(solution, kFrequencies[f], order[k][0], order[k][1]);
            EXPECT_TRUE(Near(row[1 + 2 * k], std::abs(expected), 1e-5)) << "f " << f << " column " << k;
            EXPECT_TRUE(Near(row[2 + 2 * k], std::arg(expected) * 180.0 / std::numbers::pi, 1e-5));
        }
        // The analysis was given a noise factor, while the column is in decibels: 1.5 at the first
        // frequency becomes 10 * log10(1.5), about 1.76.
        EXPECT_TRUE(Near(row[9], 10.0 * std::log10(1.5 + 0.1 * double(f)), 1e-5));
    }

    // One frequency asked for: one row.
    const std::filesystem::path one = folder / "one.nmf";
    // A plain number is accepted in place of an array. The impedance of 0 does no harm here, since
    // no renormalisation is asked for.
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
    // The cases with a usable path share this one file, so a single count at the end shows whether
    // one of them wrote anything.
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
    // The codes tell what went wrong: 515 for a solution, result or variation that is absent, 514
    // for an argument with a value that is not accepted, 518 for a file that cannot be opened.
    // Each case has one bad argument. The variation given as the number 3 reaches the member and
    // gets its 514, in contrast to the last call of this test.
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
    // Counted after the whole table, so it covers refusals by argument as well as the failed
    // openings.
    EXPECT_EQ(FilesIn(folder), 0u);
    // A precision that is text without a number already fails in the conversion of the arguments.
    // The error is therefore the HRESULT of the call and not a code of the member.
    EXPECT_EQ(Call(script, L"ExportNetworkData", {L"Lin", L"", L"ten", file, all, 0, 50.0, L""}).hr,
              DISP_E_TYPEMISMATCH);
}

TEST_F(ReportExportTest, PortsOfDifferentReferencesAreDeclaredAsTheyAre)
{
    // The admittances stay those of the analysis, while the second port is now described at 75
    // ohms.
    GiveReferences(LNA(L"Lin"), 50.0, 75.0);
    const std::filesystem::path path = folder / "ma.s2p";
    for (const wchar_t* format : {L"RI", L"MA", L"DB"}) {
        // Seventeen significant digits are enough to give back a double exactly, which the
        // equality of frequencies and the bound of 1e-12 below depend on. Renormalising is off, so
        // the impedance of 50 must not be what the file declares.
        const Outcome o = Call(script, L"ExportNetworkData",
                               {L"Lin", L"", 17, std::wstring(AString(path.string())), CComVariant(Args{}), 0, 50.0, format});
        ASSERT_EQ(o.code, 0) << AString(o.text).UTF8();
        const TouchstoneFile file = ReadTouchstone(path);
        std::string whole;
        // The text of the file is gathered just for the failure messages.
        for (const std::string& line : Lines(path)) whole += line + "\n";
        // An option line can state a single reference, so unequal ports need the keywords of
        // version 2.
        EXPECT_TRUE(file.version2) << whole;
        EXPECT_EQ(file.references, (std::array<double, 2>{50.0, 75.0}));
        ASSERT_EQ(file.s.size(), kFrequencies.size());
        for (size_t f = 0; f < kFrequencies.size(); ++f) {
            EXPECT_EQ(file.frequencies[f], kFrequencies[f]);
            // The network the file describes, in its declared references, is the analysis's.
            EXPECT_LT(RelativeError(AdmittanceOf(file.s[f], file.references), AnalysisY(f)), 1e-12)
                << AString(format).UTF8() << " at " << kFrequencies[f] << "\n" << whole;
        }
    }
}

TEST_F(ReportExportTest, ComplexReferencesAreRefusedUnlessRenormalised)
{
    // One complex reference is enough to make the export refuse, even though the other port is
    // real.
    GiveReferences(LNA(L"Lin"), cd(50.0, 5.0), 75.0);
    const std::filesystem::path path = folder / "c.s2p";
    const Outcome o = Call(script, L"ExportNetworkData",
                           {L"Lin", L"", 17, std::wstring(AString(path.string())), CComVariant(Args{}), 0, 50.0, L"RI"});
    EXPECT_EQ(o.code, 514);
    // The message has to name the reference that stands in the way and the way out, which is then
    // taken below.
    EXPECT_NE(o.text.find(L"50+5j"), std::wstring::npos) << AString(o.text).UTF8();
    EXPECT_NE(o.text.find(L"renormalise"), std::wstring::npos) << AString(o.text).UTF8();
    EXPECT_EQ(FilesIn(folder), 0u);
    // The same call with the renormalise flag set succeeds, since both ports are then written at
    // 50 ohms.
    ASSERT_EQ(Call(script, L"ExportNetworkData",
                   {L"Lin", L"", 17, std::wstring(AString(path.string())), CComVariant(Args{}), 1, 50.0, L"RI"})
                  .code,
              0);
    const TouchstoneFile file = ReadTouchstone(path);
    // With the same real reference at both ports the plain option line is sufficient, so no
    // version 2 keywords appear.
    EXPECT_FALSE(file.version2);
    EXPECT_EQ(file.references, (std::array<double, 2>{50.0, 50.0}));
}

TEST_F(ReportExportTest, RenormalisedValuesHoldAtTheAskedImpedanceOrTheExportFails)
{
    // The ports start from different references, so even the case of 50 ohms changes the stored
    // values and is not a mere copy.
    GiveReferences(LNA(L"Lin"), 50.0, 75.0);
    const std::filesystem::path path = folder / "r.s2p";
    struct Case {
        double ohms;
        bool mustWrite;  // false: either written right or refused
    };
    // The middle values must be written. The two extremes may be refused, but if they are written
    // they go through the same checks as the others.
    const Case cases[] = {{1e-300, false}, {1e-9, true}, {1.0, true}, {50.0, true}, {1e9, true}, {1e300, false}};
    for (const Case& c : cases) {
        // The file of the case before has to be gone, or the count of zero after a refusal would
        // find it.
        std::filesystem::remove(path);
        const Outcome o = Call(script, L"ExportNetworkData", {L"Lin", L"", 17, std::wstring(AString(path.string())),
                                                              CComVariant(Args{}), 1, c.ohms, L"RI"});
        if (o.code != 0) {
            EXPECT_FALSE(c.mustWrite) << c.ohms << ": " << AString(o.text).UTF8();
            EXPECT_EQ(o.code, 514) << c.ohms;
            EXPECT_NE(o.text.find(L"renormalised to"), std::wstring::npos) << AString(o.text).UTF8();
            EXPECT_EQ(FilesIn(folder), 0u) << c.ohms;
            // A refusal leaves no file to read, so the checks of content are passed over.
            continue;
        }
        const TouchstoneFile file = ReadTouchstone(path);
        // The reference is compared exactly, which requires the option line to carry enough digits
        // for values such as 1e-9.
        EXPECT_EQ(file.references, (std::array<double, 2>{c.ohms, c.ohms})) << c.ohms;
        ASSERT_EQ(file.s.size(), kFrequencies.size()) << c.ohms;
        for (size_t f = 0; f < kFrequencies.size(); ++f) {
            // Relative to the matrix: an entry that nearly vanishes (S12 at 1e9 ohm is some
            // 1e-17 beside entries near 1) is a difference of large numbers in any arithmetic.
            const M2 expected = ScatteringOf(AnalysisY(f), {c.ohms, c.ohms});
            EXPECT_LT(RelativeError(file.s[f], expected), 1e-9) << c.ohms << " ohm at " << kFrequencies[f];
        }
    }
    // The one the arithmetic cannot reach is refused, naming the impedance.
    const Outcome tiny = Call(script, L"ExportNetworkData", {L"Lin", L"", 17, std::wstring(AString(path.string())),
                                                             CComVariant(Args{}), 1, 1e-300, L"RI"});
    EXPECT_EQ(tiny.code, 514);
    EXPECT_NE(tiny.text.find(L"1e-300 ohm"), std::wstring::npos) << AString(tiny.text).UTF8();
}

}  // namespace
