// Stands for the host's making of a 2-D report from a script's argument block: the block is
// read into a request, and the request is played through the solution's data extractor as
// the report dialog plays it (a reporter set up with the request's settings, whose traces
// the extractor creates).
#pragma once

#include <memory>
#include <vector>

#include "platform/host/core/AString.h"
#include "platform/host/core/ScriptArgInfo.h"

class BaseSimDataExtractor;
class IDesignInstance;
class ISolution;
class Report2D;
class SimValueContext;

// The host's report-type code of a report type's name ("Standard" 0, "Eye Diagram",
// "Constellation", "Load Pull"; ignoring case); -1 for another name.
int ReportTypeCodeOf(const AString& name);

// A quantity text of a report's axis as the report system takes it: a quantity the solution
// offers in the context for the report type, or a function round one ("dB(S(2,1))": "S(2,1)"
// in dB, 10 or 20 times the logarithm as the quantity's kind of decibels asks), giving the
// quantity and the function id (0 for none). False, with `error` saying why, when the
// solution offers no such quantity in the context or the function does not apply to it.
bool ResolveReportQuantity(BaseSimDataExtractor& extractor, const AString& text, const SimValueContext& context,
                           int reportType, int displayType, AString& quantity, int& function, AString& error);

// One trace entry of the block: the x quantity, the y quantities (one trace each, or with
// z quantities one 3-D trace per y and z) and the sweep choices.
struct ScriptReportTrace {
    AString x;
    std::vector<AString> y;
    std::vector<AString> z;
    // Sweep name -> the values chosen ("All": every value; a number or a list of numbers).
    std::vector<ScriptArgInfo> sweeps;
};

struct ScriptReportRequest {
    AString name;
    AString reportType = AString(L"Standard");
    int displayType = 1;  // a rectangular plot
    AString solution;
    ScriptArgInfo domain;  // a domain id or name; empty: "Sweep"
    // The settings items of the report's pages ("page.P", "item.N", "text.P.N", ...).
    std::vector<ScriptArgInfo> context;
    std::vector<ScriptReportTrace> traces;
};

// Reads the argument block of a report (see DesignInstanceBase::DoCreateNewReportFromScript
// for its layout). False, with `error` set, for an argument that is no such block.
bool ReadScriptReportBlock(const ScriptArgInfo& block, ScriptReportRequest& request, AString& error);

// The report of the request for the instance over the solution's data extractor, its traces
// computed when the solution has valid data (else marked dirty). Null, with `error` set, when
// the report system refuses: an unknown report type, display type or domain, a quantity or
// function the solution does not offer in the domain, a sweep it does not have or a value
// that sweep does not take, a settings item that does not apply, no trace made, or a trace
// to which the solution's results give no value.
std::unique_ptr<Report2D> MakeScriptReport(IDesignInstance* instance, ISolution* solution,
                                           const ScriptReportRequest& request, AString& error);
