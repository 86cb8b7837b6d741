// The result data of one solved design variation: one result file of the simulator engine,
// with one per-analysis data object per analysis it holds, kept under the analysis's name
// (without regard to case). Every other operation takes an analysis name, makes that analysis
// current in the reader all analyses share, and forwards the request to its data object.
//
// The reader maps the result file into memory and reads it lazily: an OrvelSolutionData keeps
// the file mapped from Load until it is destroyed, and nothing may overwrite or truncate the
// file meanwhile. The engine's next run of the variation replaces the file, so the owner must
// destroy (unload) the solution data before a new run writes its results.
//
// No exception leaves these operations: a failed read of the file answers the operation's empty
// result.
#pragma once

#include "platform/host/core/AString.h"
#include "soldata/OrvelSolutionBaseData.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvel {
class sdf_reader_interface;
}

// How Load creates the data object of one analysis type: (analysis index, reader with the
// analysis current) -> a new object, or null.
using SolutionDataMaker = OrvelSolutionBaseData* (*)(int analysisIndex, orvel::sdf_reader_interface* reader);

// The row of Load's type table for an analysis type text ("AC", "HB", "TRAN", ...; compared
// exactly). A null maker empties the row. A type without a row is skipped like an unknown one.
void RegisterSolutionDataClass(const std::string& type, SolutionDataMaker maker);
SolutionDataMaker FindSolutionDataClass(const std::string& type);
// The analysis types the engine writes: "DC", "OP", "AC", "LNA", "HB", "TRAN", "OSC",
// "TV_NOISE", "PXF", "ENVELOPE".
bool IsKnownAnalysisType(const std::string& type);

class OrvelSolutionData {
public:
    // What Load did with one analysis of the file, in file order.
    struct AnalysisRecord {
        enum Status {
            kLoaded,     // has a data object under `name`
            kSkipped,    // its type has no data class (unknown or not yet available)
            kUnreadable, // its data class could not read it
        };
        uint32_t index = 0;
        AString type;
        AString name; // the name Load gave it (loaded analyses only)
        Status status = kSkipped;
    };

    explicit OrvelSolutionData(const AString& path);
    ~OrvelSolutionData();
    OrvelSolutionData(const OrvelSolutionData&) = delete;
    OrvelSolutionData& operator=(const OrvelSolutionData&) = delete;

    // Opens the file and creates the data object of every analysis whose type has a class.
    // False only when the file cannot be opened or is not a result file. An analysis without an
    // "analysis_id" is named by its type, made unique with "_2", "_3", ... (zero-filled to the
    // digits of the analysis count); one whose id repeats an earlier name (without regard to
    // case) is made unique the same way instead of being dropped.
    bool Load();
    // The same with a reader opened elsewhere (a file held in memory); false for null.
    bool Load(std::unique_ptr<orvel::sdf_reader_interface> reader);

    // The data object of an analysis (without regard to case), or null.
    OrvelSolutionBaseData* FindAnalysis(const AString& name) const;
    // The same without reporting an analysis that is not there: for callers that tell the
    // user themselves.
    OrvelSolutionBaseData* LookupAnalysis(const AString& name) const;
    // What the named analysis lacks of what the reports of its kind read
    // (OrvelSolutionBaseData::MissingResults with it current; a reader error counts as
    // "unreadable data"); "no such analysis" when the data hold none of that name.
    std::string MissingResults(const AString& name);
    // What the named analysis holds that reports read and that is no finite number
    // (OrvelSolutionBaseData::NonFiniteResults with it current; a reader error counts as
    // "unreadable data"); "no such analysis" when the data hold none of that name.
    std::string NonFiniteResults(const AString& name);
    // The type texts of the file's analyses, in file order, read without creating any data
    // object; false (and why in `error`) when the file cannot be opened as a result file.
    static bool ReadAnalysisTypes(const AString& path, std::vector<std::string>& types, std::string& error);
    const AString& GetPath() const { return m_path; }
    bool IsLoaded() const { return m_reader != nullptr; }
    // Why the last Load could not open the file (the reader's message); empty after a load.
    const std::string& GetLoadError() const { return m_load_error; }
    const std::vector<AnalysisRecord>& GetAnalysisRecords() const { return m_records; }
    // The loaded analyses' names in name order.
    std::vector<AString> GetAnalysisNames() const;

    // Forwarding operations (OrvelSolutionBaseData). GetQuantityInfo does not change the
    // reader's current analysis; the others make the named analysis current first. The curve
    // queries answer each value with its own x (the points the data hold of those asked for;
    // every point for an empty list), never the x list asked for.
    bool GetQuantityInfo(const AString& analysis, const AString& domain, const AString& quantity, bool& complex,
                         AString& category);
    int GetSweepPointCount(const AString& analysis, const AString& domain, const AString& sweep);
    void GetTimeSpan(const AString& analysis, const AString& domain, const AString& sweep, double& start,
                     double& stop);
    int GetRealCurve(const AString& analysis, const AString& domain, const AString& quantity,
                     const Variation& variation, const AString& sweep, const std::vector<double>& xValues,
                     std::vector<double>& xOut, std::vector<double>& yOut);
    int GetDecimatedCurve(const AString& analysis, const AString& domain, const AString& quantity,
                          const Variation& variation, const AString& sweep, const std::vector<double>& xValues,
                          std::vector<double>& xOut, std::vector<double>& yOut, double a, double b, double c);
    int GetComplexCurve(const AString& analysis, const AString& domain, const AString& quantity,
                        const Variation& variation, const AString& sweep, const std::vector<double>& xValues,
                        std::vector<double>& xOut, std::vector<double>& reOut, std::vector<double>& imOut);
    // GetComplexCurve's values as complex numbers (an imaginary part it does not give is 0).
    int GetComplexCurveValues(const AString& analysis, const AString& domain, const AString& quantity,
                              const Variation& variation, const AString& sweep, const std::vector<double>& xValues,
                              std::vector<double>& xOut, std::vector<std::complex<double>>& values);
    int GetMatrixCurve(const AString& analysis, const AString& domain, const AString& quantity,
                       const Variation& variation, const AString& sweep, const std::vector<double>& xValues,
                       std::vector<std::unique_ptr<ComplexMatrix>>& matrices);
    int GetOscillationFrequencies(const AString& analysis, const Variation& variation, std::vector<double>& values);
    void SetTransientSpectrumSettings(const AString& analysis, double start, double stop, int maxHarmonic,
                                      int samples, int integrationType);
    void SetHarmonicCycles(const AString& analysis, int cycles);

    // Catalogue and sweep queries of one analysis, forwarded the same way.
    int GetQuantityNames(const AString& analysis, const AString& domain, const AString& category,
                         std::vector<AString>& names);
    int GetVariableNames(const AString& analysis, const AString& domain, std::vector<AString>& names);
    int GetSweepValues(const AString& analysis, const AString& sweep, std::vector<double>& values);
    std::vector<uint32_t> MatchPoints(const AString& analysis, const Variation& variation, const AString& sweep,
                                      const std::vector<double>& xValues);
    int MatchVariationPoint(const AString& analysis, const Variation& variation);
    bool GetPortImpedance(const AString& analysis, const AString& port, double& real, double& imaginary);
    // The number of stored points of the analysis.
    uint32_t GetPointCount(const AString& analysis);

private:
    // Finds the analysis (reporting "p_data" when missing), selects it unless told not to, and
    // runs `op`; a reader error or a failed allocation runs `reset` and answers `empty`.
    template <class R, class Op, class Reset>
    R Forward(const AString& analysis, bool select, R empty, Op op, Reset reset);
    AString UniqueName(const AString& candidate, unsigned width) const;
    // What `ask` answers of the named analysis with it current: "unreadable data" on a reader
    // error, "no such analysis" when the data hold none of that name.
    std::string AskAnalysis(const AString& name, std::string (OrvelSolutionBaseData::*ask)());

    AString m_path;
    std::unique_ptr<orvel::sdf_reader_interface> m_reader;
    std::map<AString, std::unique_ptr<OrvelSolutionBaseData>, AStringLessNoCase> m_analysis_map;
    std::vector<AnalysisRecord> m_records;
    std::string m_load_error;
};

// The definition of a canned output variable: an output quantity defined by an expression that
// setups offer in reports.
struct CannedOutputVarDef {
    AString expression;
    int units = 90;       // full unit type of the value
    int unitClass = 15;   // unit class of the value
    int flag = 1;         // stored flag; 1 for every variable the module defines
    int kind = 0;         // 2 push-excitation variables, 1 dynamic-link output variables
    void* owner = nullptr;  // object a dynamic-link output variable belongs to (not stored)
    AString sourceName;   // element the variable was made for (not stored)
    int categoryId = 0;   // report category (55810 push excitations, 55813 dynamic-link outputs; not stored)
};
