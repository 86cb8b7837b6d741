/*
 * Builds 2D reports with hand-made curves and checks how they become a text table or an exported
 * file. Each trace carries curves and a function id. The function is applied to the y values, and
 * the curves are then merged on their x values into one row per x. Export writes the same kind of
 * table to disk, and a failed export must leave nothing behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>

#include "platform/host/report/Column.h"
#include "platform/host/report/Report2D.h"
#include "platform/host/report/ReportTable.h"
#include "platform/host/report/Trace.h"
#include "platform/host/values/Units.h"
#include "platform/host/report/tests/curve_records.h"

namespace {

using Complex = std::complex<double>;

using curverecords::ValuesOf;

// The x column is marked kHz, yet the tables below print 1e9 as 1000000000 under Hz: the stored
// number is written unscaled with the base unit.
CurveRecord Curve(const wchar_t* quantity, std::vector<std::pair<AString, double>> running, std::vector<double> x,
                  std::unique_ptr<Column> y)
{
    return curverecords::Curve(quantity, std::move(running), ValuesOf<DoubleColumn>(x, Units::kHz), std::move(y));
}

// Holds one report per test. Traces are added first and Table is called last, as it formats what
// the report holds at that moment.
struct TableFixture {
    Report2D report;
    TableFixture()
    {
        io::CBlock settings(L"Report2D");
        settings << io::CBlock_named_value(L"Title", io::CBlock_value(AString(L"Gain")));
        AString error;
        EXPECT_TRUE(report.ReadSettings(settings, error));
    }
    void Add(const wchar_t* quantity, int function, std::vector<CurveRecord> curves, bool shown = true)
    {
        auto trace = std::make_unique<Trace2D>(nullptr, TraceComponent(L"F", 0, 0, false, Units::kNoUnit),
                                               TraceComponent(quantity, 0, function, false, Units::kNoUnit));
        // The curves go in before the trace is moved into the report, because the local pointer is
        // empty afterwards. The flag needs the id that AddTrace returns, so it comes last.
        trace->SetCurves(std::move(curves), false);
        const long id = report.AddTrace(std::move(trace));
        report.SetTraceFlags({{id, shown ? 1 : 0}});
    }
    std::string Table(wchar_t separator = L',')
    {
        std::string text;
        AString error;
        EXPECT_TRUE(FormatReportTable(report, separator, text, error)) << error.UTF8();
        return text;
    }
};

// Uses 3+4i because its magnitude is exactly 5 and its real and imaginary parts differ, so a
// mix-up of functions shows.
TEST(ReportTable, FunctionsGiveTheValuesAReportDraws)
{
    const Complex z(3, 4);
    struct Case {
        const wchar_t* name;
        int id;
        double expected;
    };
    // With no function a complex value gives its real part, 3. Both dB forms start from the
    // magnitude 5: dB20 is about 13.98 and dB10 about 6.99.
    const Case cases[] = {
        {L"<none>", 0, 3.0},          {L"mag", 10, 5.0},   {L"dB20", 14, 20.0 * std::log10(5.0)},
        {L"dB10", 13, 10.0 * std::log10(5.0)}, {L"re", 17, 3.0}, {L"im", 26, 4.0},
        {L"ang_deg", 11, std::atan2(4.0, 3.0) * 180.0 / 3.14159265358979323846},
        {L"ang_rad", 12, std::atan2(4.0, 3.0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(val::GetFunctionName(c.id), AString(c.name));
        EXPECT_NEAR(ApplyReportFunction(c.id, z), c.expected, 1e-12) << AString(c.name).UTF8();
    }
    EXPECT_NEAR(ApplyReportFunction(3, Complex(-0.1, 0)), -20.0, 1e-12) << "dB20 of a real value's magnitude";
    // An unknown function id gives NaN, not a number that could pass for a result.
    EXPECT_TRUE(std::isnan(ApplyReportFunction(99, z)));
    // A dB function replaces the unit of the quantity, re keeps it, and id 5 yields no unit.
    EXPECT_EQ(ReportFunctionUnit(14, AString(L"V")), AString(L"dB"));
    EXPECT_EQ(ReportFunctionUnit(17, AString(L"V")), AString(L"V"));
    EXPECT_TRUE(ReportFunctionUnit(5, AString(L"V")).IsEmpty());
}

// The two curves share only x = 2e9, so the table needs the union of their x values, three rows.
// Magnitudes 0.1, 1, 10 and 100 become -20, 0, 20 and 40 dB.
TEST(ReportTable, CurvesOfOtherPointsLeaveTheirCellsEmpty)
{
    TableFixture f;
    std::vector<CurveRecord> family;
    family.push_back(Curve(L"S(2,1)", {{AString(L"$w"), 1.0}}, {1e9, 2e9},
                           ValuesOf<ComplexColumn>(std::vector<Complex>{{0.1, 0}, {1, 0}})));
    family.push_back(Curve(L"S(2,1)", {{AString(L"$w"), 2.5}}, {2e9, 3e9},
                           ValuesOf<ComplexColumn>(std::vector<Complex>{{10, 0}, {100, 0}})));
    f.Add(L"S(2,1)", 14, std::move(family));
    std::vector<CurveRecord> hidden;
    hidden.push_back(Curve(L"K", {}, {5e9}, ValuesOf<DoubleColumn>(std::vector<double>{7})));
    // The hidden trace has a point at 5e9 that no other curve has, so it would betray itself by an
    // extra row as well as an extra column.
    f.Add(L"K", 0, std::move(hidden), false);
    EXPECT_EQ(f.Table(),
              "F [Hz],\"dB20(S(2,1)) [$w=1] [dB]\",\"dB20(S(2,1)) [$w=2.5] [dB]\"\n"
              "1000000000,-20,\n"
              "2000000000,0,20\n"
              "3000000000,,40\n");
}

TEST(ReportTable, TabsNeedNoQuotesAndComplexValuesTakeTwoColumns)
{
    TableFixture f;
    std::vector<CurveRecord> curves;
    curves.push_back(Curve(L"S(1,1)", {}, {1e9}, ValuesOf<ComplexColumn>(std::vector<Complex>{{0.25, -0.5}})));
    f.Add(L"S(1,1)", 0, std::move(curves));
    std::vector<CurveRecord> real;
    real.push_back(Curve(L"K", {}, {1e9}, ValuesOf<DoubleColumn>(std::vector<double>{1.0 / 3.0})));
    f.Add(L"K", 0, std::move(real));
    // Function 0 on a complex curve splits into re and im columns, while a real curve keeps one
    // under its plain name. Numbers carry 15 significant digits, as 1/3 shows.
    EXPECT_EQ(f.Table(L'\t'), "F [Hz]\tre(S(1,1))\tim(S(1,1))\tK\n1000000000\t0.25\t-0.5\t0.333333333333333\n");
}

TEST(ReportTable, ExportWritesWholeFilesOrNone)
{
    // The process id keeps test runs going on at the same time apart, and the removal clears what
    // an aborted run with the same id may have left.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tarvic_report_table_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    TableFixture f;
    AString error;
    const AString file(AString::FromUTF8((dir / "gain.csv").string()));
    EXPECT_FALSE(ExportReportTable(f.report, file, AString(L"csv"), error)) << "nothing to write";
    EXPECT_NE(error.find(L"holds no values"), AString::npos);
    std::vector<CurveRecord> curves;
    curves.push_back(Curve(L"K", {}, {1e9, 2e9}, ValuesOf<DoubleColumn>(std::vector<double>{1.5, 2.5})));
    f.Add(L"K", 0, std::move(curves));
    EXPECT_FALSE(ExportReportTable(f.report, file, AString(L"xml"), error));
    EXPECT_NE(error.find(L"'xml'"), AString::npos);
    EXPECT_FALSE(ExportReportTable(f.report, AString::FromUTF8((dir / "no" / "g.csv").string()), AString(L"csv"), error));
    // Covers the three refusals above at once: no values, an unknown format and a missing target
    // directory. None may leave even a partial file.
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    {
        // The old text is longer than the new table, so writing over it without cutting it off
        // would leave a tail. The inner block closes the stream before the export starts.
        std::ofstream old(dir / "gain.csv");
        old << "an older table, longer than the new one\n\n\n\n\n\n";
    }
    // The format name is accepted in capitals and with blanks around it.
    ASSERT_TRUE(ExportReportTable(f.report, file, AString(L" CSV "), error)) << error.UTF8();
    std::ifstream in(dir / "gain.csv");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "F [Hz],K\n1000000000,1.5\n2000000000,2.5\n");
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++files;
    EXPECT_EQ(files, 1u) << "no temporary file left";
    std::filesystem::remove_all(dir);
}

}  // namespace
