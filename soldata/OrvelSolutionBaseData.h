// The result data of one analysis of a result file: the base that every analysis type's data
// builds on. It holds the reader that all analyses of the file share, the analysis's index and
// kind, its quantity catalogue (domain bucket -> category -> quantity names) and its sweep model
// (sweep names and values), finds the stored point that belongs to a design variation, and
// produces curves through quantity objects.
//
// Every reading operation expects the analysis to be current in the shared reader: call
// SelectInReader first (OrvelSolutionData's forwarding operations do). Operations read outside
// input: names, sizes and values of the result file are checked, and missing data gives an
// empty answer. The reader's errors (orvel::sdf_reader_interface::sdf_reader_interface_error)
// may pass through the operations that read matrices or metadata; OrvelSolutionData catches them.
#pragma once

#include "platform/host/core/AString.h"

#include <complex>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace orvel {
class sdf_reader_interface;
}
class ComplexMatrix;

// A design variation: sweep-variable name (without regard to case) -> value.
using Variation = std::map<AString, double, AStringLessNoCase>;

class OrvelSolutionBaseData {
public:
    // category -> quantity names, in the order added.
    using CategoryMap = std::map<AString, std::vector<AString>, AStringLessNoCase>;
    // domain bucket -> categories.
    using QuantityMap = std::map<AString, CategoryMap, AStringLessNoCase>;

    // Stores the three values; the subclass constructor builds the catalogue and the sweep model
    // (BuildQuantityLists, then LoadSweeps) once its own members are set.
    OrvelSolutionBaseData(int analysisIndex, orvel::sdf_reader_interface* reader, int analysisKind);
    virtual ~OrvelSolutionBaseData();
    OrvelSolutionBaseData(const OrvelSolutionBaseData&) = delete;
    OrvelSolutionBaseData& operator=(const OrvelSolutionBaseData&) = delete;

    // Catalogue. Domain and category are trimmed. Category "All" lists the bucket "All" (for a
    // standard domain) and then the domain's own bucket; another category is the bucket "All"'s
    // list for a standard domain that has it, else the domain bucket's list. Returns the count.
    virtual int GetQuantityNames(const AString& domain, const AString& category, std::vector<AString>& names);
    // Whether the quantity is in the catalogue (category set then) and whether its data are complex.
    virtual bool GetQuantityInfo(const AString& domain, const AString& quantity, bool& complex, AString& category);
    // The analysis's own variables, then its sweeps; the domain is not consulted.
    virtual int GetVariableNames(const AString& domain, std::vector<AString>& names);
    virtual int GetSweepValues(const AString& sweep, std::vector<double>& values);
    // The number of values of the sweep; for a name that is no sweep, the first dimension of
    // matrix 0 of point 0. Only the sweep is consulted.
    virtual int GetSweepPointCount(const AString& analysis, const AString& domain, const AString& sweep);
    virtual void GetTimeSpan(const AString& analysis, const AString& domain, const AString& sweep, double& start,
                             double& stop);

    // Curves over the points that match the variation (and, along the x-axis sweep, each x value).
    // A requested x list means "these points, where the data hold them" (matched within a
    // relative 1e-9; those the data lack are left out); an empty list asks for every point.
    // x out pairs with the values one to one, in the same order: each value's own x (its
    // point's axis value, the x value its point or sample matched). Values that lie at no x at
    // all (one point, no axis, no single x asked for) come with an empty x out.
    virtual int GetDecimatedCurve(const AString& domain, const AString& quantity, const Variation& variation,
                                  const AString& sweep, const std::vector<double>& xValues, std::vector<double>& xOut,
                                  std::vector<double>& yOut, double a, double b, double c);
    virtual int GetRealCurve(const AString& domain, const AString& quantity, const Variation& variation,
                             const AString& sweep, const std::vector<double>& xValues, std::vector<double>& xOut,
                             std::vector<double>& yOut);
    virtual int GetComplexCurve(const AString& domain, const AString& quantity, const Variation& variation,
                                const AString& sweep, const std::vector<double>& xValues, std::vector<double>& xOut,
                                std::vector<double>& reOut, std::vector<double>& imOut);
    // GetComplexCurve's values as complex numbers (an imaginary part it does not give is 0);
    // returns their number. This one asks GetComplexCurve; a class that reads the values
    // itself overrides it, and a class below that one which overrides GetComplexCurve
    // answers through this one again.
    virtual int GetComplexCurveValues(const AString& domain, const AString& quantity, const Variation& variation,
                                      const AString& sweep, const std::vector<double>& xValues,
                                      std::vector<double>& xOut, std::vector<std::complex<double>>& values);

    virtual void SetTransientSpectrumSettings(double start, double stop, int maxHarmonic, int samples,
                                              int integrationType);
    virtual void SetHarmonicCycles(int cycles);
    virtual bool HasProbeData();
    virtual int GetOscillationFrequencies(const Variation& variation, std::vector<double>& values);
    virtual int GetNoiseFrequencies(const Variation& variation, std::vector<double>& values);
    virtual bool HasNoiseData();
    virtual bool HasGroupDelay();
    virtual int GetPortCount();
    virtual int GetOutputCount();
    virtual int GetPortNames(std::vector<AString>& names);
    virtual int GetMatrixSize();
    // Network matrices per point and frequency; the caller owns them.
    virtual int GetMatrixCurve(const AString& domain, const AString& quantity, const Variation& variation,
                               const AString& sweep, const std::vector<double>& xValues,
                               std::vector<std::unique_ptr<ComplexMatrix>>& matrices);
    // Whole matrices of the matching points as doubles (complex values as re, im pairs) with
    // their dimensions, first dimension first.
    virtual int GetDataBlocks(const AString& domain, const AString& quantity, const Variation& variation,
                              const AString& sweep, const std::vector<double>& xValues,
                              std::vector<std::vector<double>>& buffers, std::vector<std::vector<uint32_t>>& dims);
    virtual int GetOutputProbeNames(std::vector<AString>& names);
    virtual int GetNoiseContributionFrequencies(const Variation& variation, const AString& sweep,
                                                const std::vector<double>& xValues,
                                                std::vector<std::vector<double>>& arrays,
                                                std::vector<std::vector<uint32_t>>& dims);
    virtual int GetNoiseOutputNames(std::vector<AString>& names);

    // Noise contributions, as the noise-contributor tools read them.
    // The names of the analysis's sweep variables, the independent variable (its sweep model
    // has values) first; the text is not consulted. Returns their number.
    virtual int GetOutputNames(const AString& ignored, std::vector<AString>& names);
    // The entries that precede the noise output devices in the output dimension of the
    // contribution array; none here (time-varying noise data has them).
    virtual int GetAnalysisOutputNames(std::vector<AString>& names);
    // The frequency points of one combination of the other sweeps; 0 here (oscillator data
    // answers).
    virtual int GetCombinationFrequencies(const Variation& combination, std::vector<double>& values);
    // For every point of the combination, the named contribution array ("NCONTRIP") as one
    // flat array of doubles (first dimension fastest) with its dimensions (appended). The
    // analysis name is not consulted. 0 here.
    virtual int GetNoiseContributionArrays(const AString& analysis, const AString& array,
                                           const Variation& combination, const AString& sweep,
                                           const std::vector<double>& frequencies,
                                           std::vector<std::vector<double>>& arrays,
                                           std::vector<std::vector<uint32_t>>& dims);
    // The sideband frequencies of the contributions ("NCONTRIF"; [frequencies, sidebands, 1],
    // in hertz) of every point of the combination (appended). 0 here.
    virtual int GetSidebandFrequencyArrays(const Variation& combination, const AString& sweep,
                                           const std::vector<double>& frequencies,
                                           std::vector<std::vector<double>>& arrays,
                                           std::vector<std::vector<uint32_t>>& dims);
    // The noise output devices (GetNoiseOutputNames); returns their number.
    int GetNoiseOutputDevices(std::vector<AString>& names) { return GetNoiseOutputNames(names); }
    // The reference impedance of a port (a power output name, without regard to case) from the
    // analysis metadata's "PORT_INFO" "impedances"; false (outputs unchanged) when the port is
    // not a power output or has no impedance at its position.
    virtual bool GetPortImpedance(const AString& port, double& real, double& imaginary);
    // What the analysis lacks of what the reports of its kind read, in a few words ("" when it
    // lacks nothing): every analysis its stored points; the small-signal ones their frequencies
    // too, a linear network analysis also its ports and its network matrix. Expects the
    // analysis current in the reader.
    virtual std::string MissingResults();
    // What reports would read of the analysis's results that is no finite number, in a few
    // words ("" when every value is finite): "a value of S that is not a number", "an infinite
    // value". Here every real and complex matrix of every stored point; a class whose data
    // hold values that are rightly not finite (figures the engine writes as infinite or
    // unknown) names the ones its quantities read. Expects the analysis current in the reader.
    virtual std::string NonFiniteResults();

    // Makes this analysis current in the shared reader (when the file holds several).
    void SelectInReader();

    void AddQuantityList(const AString& domain, const AString& category, const std::vector<AString>& names);
    void AddCommonQuantityList(const AString& category, const std::vector<AString>& names);
    // The category of a quantity: the bucket "All" first, then the domain's bucket.
    bool FindCategory(const AString& domain, const AString& quantity, AString& category) const;
    // The same for the name rewritten as its first character, "(", the rest and ")" (V1 -> V(1)).
    bool FindCategoryBracketed(const AString& domain, const AString& quantity, AString& category) const;

    // The stored points for a variation: along the x-axis sweep one point per x value that has
    // one (in the order of the x values), else the one point of the variation, if any. The
    // answer is the one a per-value point search gives; the point table is read once.
    std::vector<uint32_t> MatchPoints(const Variation& variation, const AString& xSweep,
                                      const std::vector<double>& xValues);
    // The same with the x value of each point: along the x-axis sweep the x value it matched;
    // else the one x value asked for, or NaN (a point at no x) when none or several were asked.
    std::vector<uint32_t> MatchPoints(const Variation& variation, const AString& xSweep,
                                      const std::vector<double>& xValues, std::vector<double>& pointX);
    // The point of a variation, or -1 when no stored point matches it (never another
    // variation's point). A sweep the variation lacks is matched at 0.
    int MatchVariationPoint(const Variation& variation);
    // The point whose every sweep value lies within its bounds (vectors in sweep order); of
    // several, the one nearest the bounds' middles (the first on a tie). False when none.
    bool FindPoint(const std::vector<double>& lower, const std::vector<double>& upper, uint32_t& point);

    // The reader's power and input-power names, sorted by byte order.
    int GetPowerNames(std::vector<std::string>& names);
    int GetInputPowerNames(std::vector<std::string>& names);
    AString GetInputReferredNoiseName();
    int GetNoiseComponents(std::vector<std::string>& components, std::vector<std::string>& topologies);
    int GetNoiseContributorIndices(std::vector<int32_t>& indices, std::vector<std::string>& names);

    int GetAnalysisIndex() const { return m_analysis_index; }
    int GetAnalysisKind() const { return m_analysis_kind; }
    const QuantityMap& GetCatalogue() const { return m_quantity_map; }
    const std::vector<AString>& GetSweepNames() const { return m_sweep_names; }
    // The values of a sweep of the data (without regard to case; a small-signal analysis's
    // frequencies are its sweep "F"), or null when the data have no sweep of that name.
    const std::vector<double>* FindSweepValues(const AString& sweep) const
    {
        const auto found = m_sweep_map.find(sweep);
        return found == m_sweep_map.end() ? nullptr : &found->second;
    }
    const std::set<AString, AStringLessNoCase>& GetMonteCarloSweeps() const { return m_monte_carlo_sweeps; }

    // The tolerance bounds of a value: x -+ |x * 1e-9|, at least 1e-20.
    static void ToleranceBounds(double x, double& lower, double& upper);

protected:
    // Whether matrix m of point s holds only finite numbers; else `what` says of which
    // values (`of`: " of S", or empty) the first one that is not. An integer matrix, one that
    // cannot be read and an empty one pass.
    bool MatrixIsFinite(uint32_t s, uint32_t m, const std::string& of, std::string& what);
    // The same for a list of values ("frequency" for `noun`: "a frequency that is not a number").
    static bool ValuesAreFinite(const std::vector<double>& values, const std::string& noun, std::string& what);

    // The base catalogue: "Current", "Voltage", "Power" and "Device Properties" in bucket "All".
    virtual void BuildQuantityLists();
    // The sweep model; Monte Carlo sweeps list their distinct trial values in point order.
    virtual void LoadSweeps();
    // The impedance at the port's position among `ports` (without regard to case) in the
    // analysis metadata's "PORT_INFO" "impedances"; false (outputs unchanged) when the port is
    // not listed or has no impedance at its position.
    bool PortImpedanceAt(const std::vector<AString>& ports, const AString& port, double& real, double& imaginary);

    orvel::sdf_reader_interface* m_reader;
    int m_analysis_index;
    int m_analysis_kind;
    QuantityMap m_quantity_map;
    std::map<AString, std::vector<double>, AStringLessNoCase> m_sweep_map;
    std::vector<AString> m_variable_names;
    std::vector<AString> m_sweep_names;
    std::vector<std::vector<double>> m_point_cache;
    std::set<AString, AStringLessNoCase> m_monte_carlo_sweeps;

private:
    // Bounds of every sweep from the variation; the sweep named *xSweep (when given) gets
    // [0, 0] and its position in xPosition (-1 when none). A sweep the variation lacks gets
    // [0, 0], reported when an x-axis sweep is given.
    void VariationBounds(const Variation& variation, const AString* xSweep, std::vector<double>& lower,
                         std::vector<double>& upper, int& xPosition) const;
    // The point table, one row of sweep values per point; read on first use.
    const std::vector<double>& PointTable();
    // The candidate of `candidates` (in order) nearest the middle of the bounds.
    uint32_t NearestCandidate(const uint32_t* candidates, size_t count, const std::vector<double>& lower,
                              const std::vector<double>& upper, const std::vector<double>* table);
    // MatchPoints along the sweep at xPosition from one relaxed selection; false when the point
    // table cannot serve it.
    bool MatchAlongSweep(std::vector<double>& lower, std::vector<double>& upper, size_t xPosition,
                         const std::vector<double>& xValues, std::vector<uint32_t>& points,
                         std::vector<double>& pointX);
    // Reads the matching points with `add` (which appends the point's values and answers how
    // many; `drop(first, last)` removes values again) and pairs each value with its x: the
    // point's axis values when they pair with its values, else the point's x. Values that
    // cannot be paired are dropped, unless no value has an x at all (x out stays empty then).
    template <class Curve, class Drop>
    void CollectCurve(const AString& domain, const AString& quantity, const Variation& variation,
                      const AString& sweep, const std::vector<double>& xValues, std::vector<double>& xOut, Curve add,
                      Drop drop);

    bool m_point_table_read = false;
    std::vector<double> m_point_table;
};
