// Stands for the host's export of a 2-D report as a text table: the curves of its shown
// traces side by side, one row per x value.
#pragma once

#include <complex>
#include <string>

#include "platform/host/core/AString.h"

class Report2D;

// The value a report draws of a curve's value through the trace component's conversion
// function (the host's function ids: abs, dB10, dB20, ln, log10, mag, ang_deg, ang_rad, re,
// im; 0 the value itself, a complex one as its real part). NaN for an id of no function of
// numbers.
double ApplyReportFunction(int functionId, std::complex<double> value);
// The unit text of a function's values: "dB" for the decibel functions, "deg" and "rad" for
// angles, none for ln and log10, else `valueUnit`.
AString ReportFunctionUnit(int functionId, const AString& valueUnit);

// The table of the report's shown traces, cells separated by `separator`:
//  - a header row: the x quantity of the first trace, then one column per curve named by its
//    quantity (in its function, e.g. "dB20(S(2,1))"), followed by the values of the family's
//    running variables in brackets ("S(2,1) [$w=1]"); each name followed by its unit in
//    square brackets when it has one ("F [Hz]");
//  - one row per x value, the x values of all curves in the order first met; a curve without
//    a value at an x leaves its cell empty.
// A complex value without a function takes two columns, "re(...)" and "im(...)". Values are
// written with 15 significant digits, in the units of their columns. A name holding the
// separator, a double quote or a line end is written in double quotes (quotes doubled).
// Circle and region traces have no columns. False, with `error` set, when no shown curve
// has a value.
bool FormatReportTable(const Report2D& report, wchar_t separator, std::string& text, AString& error);

// Writes the table into the file (format "csv": commas, "tab": tabs; compared ignoring
// case) through a temporary file beside it that replaces it whole, so that a failed export
// leaves no part of a file. False, with `error` set, for another format, a report without
// values or a file that cannot be written.
bool ExportReportTable(const Report2D& report, const AString& path, const AString& format, AString& error);
