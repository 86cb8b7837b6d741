/*
 * Writes the shown traces of a 2-D report as a text table with one row per x value. Each curve
 * first becomes one or two columns that refer to the curve's list of x values; the lists are then
 * merged into shared rows, and a field stays blank where a column has no value. Complex curves are
 * reduced by their trace's function or split into real and imaginary columns. Exporting checks the
 * format and the target path before the text is built, and writes only a completed table.
 */
#include "platform/host/report/ReportTable.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <unordered_map>
#include <vector>

#include "platform/host/core/OutputFiles.h"
#include "platform/host/core/TabFile.h"
#include "platform/host/report/Column.h"
#include "platform/host/report/Report2D.h"
#include "platform/host/report/Trace.h"
#include "platform/host/values/Units.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The host's conversion functions by id (see val::GetFunctionName).
enum : int {
    kNone = 0,
    kAbs = 1,
    kDB10 = 2,
    kDB20 = 3,
    kLn = 4,
    kLog10 = 5,
    kMag = 10,
    kAngDeg = 11,
    kAngRad = 12,
    // ResolveReportQuantity reaches these two by adding 11 to ids 2 and 3 for complex quantities,
    // so the numbers must stay in step with it.
    kComplexDB10 = 13,
    kComplexDB20 = 14,
    kRe = 17,
    kIm = 26,
};

AString UnitText(int units)
{
    // No unit, the "none" unit and an unknown unit all give an empty text, which WithUnit takes as
    // a sign to leave out the brackets.
    if (units == Units::kNoUnit || units == Units::kNoneUnit || !Units::GetUnitDef(units)) return AString();
    return Units::GetUnitString(units);
}

std::string Number(double value)
{
    char text[40];
    // Fifteen significant digits hide binary rounding, so 0.1 prints as 0.1, and the longest such
    // number fits well within 40 characters.
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

std::string Cell(const AString& name, wchar_t separator)
{
    std::string text = name.UTF8();
    const char sep = static_cast<char>(separator);
    // Quotes are added only where the text would break the table. "S(2,1)" is quoted in a comma
    // table but not in a tab table, and a quote inside is doubled.
    if (text.find_first_of(std::string{sep, '"', '\n', '\r'}) == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

AString WithUnit(const AString& name, const AString& unit)
{
    return unit.IsEmpty() ? name : name + AString(L" [") + unit + AString(L"]");
}

// One column of the table: its header and its value at each x of its curve.
struct TableColumn {
    AString header;
    size_t x = 0;  // its curve's x values among the table's
    std::vector<double> values;
};

std::vector<double> XValues(const Column& column)
{
    // A complex x column counts by its real parts. A column of neither kind gives no values, so
    // its curve adds no rows.
    if (const DoubleColumn* d = column.GetDoubleColumn()) return d->GetValues();
    std::vector<double> values;
    if (const ComplexColumn* c = column.GetComplexColumn())
        for (const std::complex<double>& v : c->GetValues()) values.push_back(v.real());
    return values;
}

}  // namespace

// Decibels and magnitude use the absolute value: 3+4i has magnitude 5, and a magnitude of 100
// gives 20 for dB10 and 40 for dB20. A magnitude of zero gives minus infinity in dB. The plain
// logarithms use the real part alone, so a negative one gives NaN, as does an unknown function id.
double ApplyReportFunction(int functionId, std::complex<double> value)
{
    switch (functionId) {
        case kNone:
        case kRe: return value.real();
        case kIm: return value.imag();
        case kAbs:
        case kMag: return std::abs(value);
        case kDB10:
        case kComplexDB10: return 10.0 * std::log10(std::abs(value));
        case kDB20:
        case kComplexDB20: return 20.0 * std::log10(std::abs(value));
        case kLn: return std::log(value.real());
        case kLog10: return std::log10(value.real());
        case kAngRad: return std::arg(value);
        case kAngDeg: return std::arg(value) * 180.0 / kPi;
        default: return std::numeric_limits<double>::quiet_NaN();
    }
}

AString ReportFunctionUnit(int functionId, const AString& valueUnit)
{
    switch (functionId) {
        case kDB10:
        case kDB20:
        case kComplexDB10:
        case kComplexDB20: return AString(L"dB");
        case kAngDeg: return AString(L"deg");
        case kAngRad: return AString(L"rad");
        case kLn:
        case kLog10: return AString();
        // Parts and magnitudes keep the unit of the value they were taken from.
        default: return valueUnit;
    }
}

bool FormatReportTable(const Report2D& report, wchar_t separator, std::string& text, AString& error)
{
    std::vector<std::vector<double>> xLists;
    std::vector<TableColumn> columns;
    AString xHeader;
    for (const auto& trace : report.GetTraces()) {
        if (report.GetTraceFlag(trace->GetID()) == 0) continue;
        // The function is taken from the trace's last component and applies to all of its curves.
        const TraceComponent* y = trace->GetComponent(trace->GetComponentCount() - 1);
        const int function = y ? y->GetFunctionID() : 0;
        for (const CurveRecord& curve : trace->GetCurves()) {
            if (!curve.x || !curve.y) continue;
            const DoubleColumn* real = curve.y->GetDoubleColumn();
            const ComplexColumn* complex = curve.y->GetComplexColumn();
            if (!real && !complex) continue;  // circles and regions
            // The first curve whose trace has an x component names the x column for the whole
            // table; later curves do not change it.
            if (xHeader.IsEmpty() && trace->GetXComponent())
                xHeader = WithUnit(trace->GetXComponent()->GetQuantityName(), UnitText(curve.x->GetUnits()));
            // Columns refer to their x values by index, so the real and imaginary columns of one
            // curve share a list, and growing `xLists` does not disturb them.
            const size_t x = xLists.size();
            xLists.push_back(XValues(*curve.x));

            AString family;
            // The running values tell the curves of a family apart in the headers, as in "Q [a=1,
            // b=2]", with the unit in brackets of its own after that.
            for (const auto& [name, value] : curve.running)
                family += (family.IsEmpty() ? AString(L" [") : AString(L", ")) + name + AString(L"=") +
                          AString::FromUTF8(Number(value));
            if (!family.IsEmpty()) family += AString(L"]");
            const AString unit = UnitText(curve.y->GetUnits());
            const auto add = [&](const AString& name, const AString& columnUnit, auto value) {
                TableColumn column{WithUnit(name + family, columnUnit), x, {}};
                // Real values are passed as complex ones with a zero imaginary part, so the same
                // functions serve both kinds of column.
                if (real)
                    for (double v : real->GetValues()) column.values.push_back(value(std::complex<double>(v, 0.0)));
                else
                    for (const std::complex<double>& v : complex->GetValues()) column.values.push_back(value(v));
                columns.push_back(std::move(column));
            };
            const AString& quantity = curve.quantity;
            if (function != kNone) {
                const AString name = val::GetFunctionName(function) + AString(L"(") + quantity + AString(L")");
                add(name, ReportFunctionUnit(function, unit),
                    [function](std::complex<double> v) { return ApplyReportFunction(function, v); });
            } else if (complex) {
                add(AString(L"re(") + quantity + AString(L")"), unit, [](std::complex<double> v) { return v.real(); });
                add(AString(L"im(") + quantity + AString(L")"), unit, [](std::complex<double> v) { return v.imag(); });
            } else {
                add(quantity, unit, [](std::complex<double> v) { return v.real(); });
            }
        }
    }
    // The rows: every x value once, in the order first met; each column's value of a row.
    std::vector<double> rows;
    // Rows are joined on exactly equal x values. Curves over 1, 2 and over 2, 3 give the rows 1,
    // 2, 3, the first curve blank at 3 and the second at 1.
    std::unordered_map<double, size_t> rowOf;
    // The cells point into the value lists of `columns`, so `columns` must not change from here
    // until the text is written.
    std::vector<std::vector<const double*>> cells(columns.size());
    for (size_t k = 0; k < columns.size(); ++k) {
        const std::vector<double>& x = xLists[columns[k].x];
        // The shorter list sets the limit, so an x without a value, or a value without an x, is
        // left out.
        for (size_t i = 0; i < std::min(x.size(), columns[k].values.size()); ++i) {
            const auto [at, added] = rowOf.emplace(x[i], rows.size());
            if (added) rows.push_back(x[i]);
            if (cells[k].size() <= at->second) cells[k].resize(at->second + 1, nullptr);
            // When an x value occurs twice in one curve, its first value stays in the table.
            if (!cells[k][at->second]) cells[k][at->second] = &columns[k].values[i];
        }
    }
    if (rows.empty()) {
        error = AString(L"the report '") + report.GetTitle() + AString(L"' holds no values");
        return false;
    }
    const std::string sep(1, static_cast<char>(separator));
    text = Cell(xHeader.IsEmpty() ? AString(L"x") : xHeader, separator);
    for (const TableColumn& c : columns) text += sep + Cell(c.header, separator);
    text += "\n";
    for (size_t r = 0; r < rows.size(); ++r) {
        text += Number(rows[r]);
        for (const std::vector<const double*>& column : cells) {
            text += sep;
            // A column's list may end before the last row, because it grows only as far as that
            // column's own x values reach; the missing end prints as blank fields.
            if (r < column.size() && column[r]) text += Number(*column[r]);
        }
        text += "\n";
    }
    return true;
}

bool ExportReportTable(const Report2D& report, const AString& path, const AString& format, AString& error)
{
    wchar_t separator = 0;
    if (format.Trimmed().EqualsNoCase(AString(L"csv")))
        separator = L',';
    else if (format.Trimmed().EqualsNoCase(AString(L"tab")))
        separator = L'\t';
    else {
        error = AString(L"no report export format '") + format + AString(L"' (csv or tab)");
        return false;
    }
    // A file the command reads or a project keeps is never written over.
    if (const std::string refusal = outputfiles::Refusal(path.UTF8()); !refusal.empty()) {
        error = AString(L"the report file ") + AString::FromUTF8(refusal) + AString(L"; nothing was written");
        return false;
    }
    std::string text;
    // The whole text is built in memory first, so a report without values fails before the file is
    // touched.
    if (!FormatReportTable(report, separator, text, error)) return false;
    std::string why;
    if (!tabfile::WriteAtomically(path.UTF8(), text, &why, tabfile::LinkAtPath::kReplace)) {
        error = AString::FromUTF8(why);
        return false;
    }
    return true;
}
