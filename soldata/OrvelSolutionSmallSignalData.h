// The result data of small-signal analyses: every stored point holds a whole frequency sweep of
// outputs and network parameters. The base reads the small-signal header from point 0 (analysis
// frequencies, output and port names, whether noise and group-delay results exist), offers the
// frequency as the variable "F" and selects the samples of a point by frequency. The linear
// network analysis ("LNA") and the AC analysis ("AC") build on it.
//
// Everything is read at construction; afterwards the objects only answer queries. The reader's
// errors may pass through the reading operations; OrvelSolutionData catches them.
#pragma once

#include "soldata/OrvelSolutionBaseData.h"

#include <cstdint>
#include <utility>
#include <vector>

class OrvelSolutionSmallSignalData : public OrvelSolutionBaseData {
public:
    // Reads nothing: the subclass constructors read the header, the catalogue and the sweeps.
    OrvelSolutionSmallSignalData(int analysisIndex, orvel::sdf_reader_interface* reader, int analysisKind);
    ~OrvelSolutionSmallSignalData() override;

    // The points of the variation, and in each the samples at the frequencies asked for (along
    // "F": every stored frequency when none is asked for), each value at its own frequency (or,
    // along another sweep, at the x its point matched).
    int GetRealCurve(const AString& domain, const AString& quantity, const Variation& variation,
                     const AString& sweep, const std::vector<double>& xValues, std::vector<double>& xOut,
                     std::vector<double>& yOut) override;
    int GetComplexCurve(const AString& domain, const AString& quantity, const Variation& variation,
                        const AString& sweep, const std::vector<double>& xValues, std::vector<double>& xOut,
                        std::vector<double>& reOut, std::vector<double>& imOut) override;
    int GetComplexCurveValues(const AString& domain, const AString& quantity, const Variation& variation,
                              const AString& sweep, const std::vector<double>& xValues, std::vector<double>& xOut,
                              std::vector<std::complex<double>>& values) override;
    bool HasNoiseData() override { return m_noise; }
    bool HasGroupDelay() override { return m_group_delay; }
    int GetPortCount() override { return m_port_count; }
    int GetOutputCount() override { return m_output_count; }
    // Appends the port names; returns the size of the output.
    int GetPortNames(std::vector<AString>& names) override;
    int GetMatrixSize() override { return m_matrix_size; }
    // The base's, and no frequencies.
    std::string MissingResults() override;
    // Its frequencies: the other values of a small-signal analysis (noise figures, the
    // transfer functions a time-varying noise analysis does not know) may rightly be none.
    std::string NonFiniteResults() override;

    // The sample index of each requested frequency that a stored frequency matches, in request
    // order: the x values along the sweep "F", else the variation's "F". A stored frequency r
    // matches q when |q - r| < (|r| + |q|) * 5e-10 + 1e-20; of several, the first stored one.
    // `matched` (when given) receives the requested frequency of each index.
    int MatchFrequencies(const Variation& variation, const AString& xSweep, const std::vector<double>& xValues,
                         std::vector<unsigned>& indices, std::vector<double>* matched = nullptr);

    const std::vector<double>& GetFrequencies() const { return m_frequencies; }
    const std::vector<AString>& GetOutputNames() const { return m_output_names; }
    using OrvelSolutionBaseData::GetOutputNames;
    const std::vector<AString>& GetHeaderPortNames() const { return m_port_names; }

protected:
    // Small-signal catalogue: currents and voltages of the output names, S, Y, Z and group delay.
    void BuildQuantityLists() override;
    // ("F", frequencies) first, then the file's sweeps.
    void LoadSweeps() override;
    // Frequencies, output and port names and the noise and group-delay flags from point 0.
    virtual void ReadSmallSignalHeader();

    // Port impedance of a header port name (AC and LNA).
    bool PortImpedanceOfHeaderPort(const AString& port, double& real, double& imaginary);
    // Whether the quantity matrix (category, index) of point 0 exists and holds data.
    bool HasQuantityMatrix(int category, int index);
    // The quantity matrix (category, index) of a point, or -1 when the point has none or it is
    // empty.
    int FindQuantityMatrix(uint32_t point, int category, int index);
    // The whole matrix as doubles (complex values as re, im pairs) with its dimensions; false
    // when it cannot be read.
    bool ReadWholeMatrix(uint32_t point, uint32_t matrix, std::vector<double>& buffer, std::vector<uint32_t>& dims);
    // The whole matrices of a real table quantity ("NF", "K", ...) at the matching points, with
    // their dimensions (appended; the points without the matrix add nothing). A name that is no
    // real table quantity asserts "false" for `source` and gives 0.
    int ReadTableDataBlocks(const char* source, const AString& quantity, const Variation& variation,
                            const AString& sweep, const std::vector<double>& xValues,
                            std::vector<std::vector<double>>& buffers, std::vector<std::vector<uint32_t>>& dims);
    // The whole matrices of a real noise-contribution array ("NCONTRIP") at the points of the
    // combination, with their dimensions (appended); an unknown array name gives 0.
    int ReadNoiseContributionArrays(const AString& array, const Variation& combination,
                                    std::vector<std::vector<double>>& arrays, std::vector<std::vector<uint32_t>>& dims);
    // The text sequence of the metadata structure "PARAMETERS" (empty when absent).
    std::vector<std::string> ParameterTexts(const char* name);
    // n when the catalogue lists the names of n × n matrices, else 0: a matrix size of more
    // than kMaxCatalogueMatrix (a damaged or hostile file) would make millions of names. Curves
    // of such matrices are still read by name.
    static int CatalogueMatrixSize(int n);
    static constexpr int kMaxCatalogueMatrix = 128;

    bool m_noise = false;
    bool m_group_delay = false;
    std::vector<AString> m_port_names;
    std::vector<AString> m_output_names;
    std::vector<double> m_frequencies;
    int m_port_count = 0;
    int m_output_count = 0;
    int m_matrix_size = 0;

private:
    // Creates the quantity and hands `samples` each matching point with the sample indices of
    // the requested frequencies (it appends the values and answers how many; `drop(first,
    // last)` removes values again); x out receives the x of every value. `reserve(count)`
    // first learns how many values the curve holds at most.
    template <class Reserve, class Samples, class Drop>
    void SampleCurve(const AString& domain, const AString& quantity, const Variation& variation,
                     const AString& sweep, const std::vector<double>& xValues, std::vector<double>& xOut,
                     Reserve reserve, Samples samples, Drop drop);

    // The sample indices of a list of frequencies asked along "F" (every frequency for an
    // empty list) with the frequency of each, from the few lists asked last: the curves of one
    // report ask with the same list again and again, and are matched once.
    struct FrequencyMatch {
        std::vector<double> asked;
        std::vector<unsigned> indices;
        std::vector<double> frequencies;
    };
    const FrequencyMatch& MatchAlongF(const std::vector<double>& asked);

    // The frequencies that are numbers, ascending, with their sample index (for the matching).
    std::vector<std::pair<double, unsigned>> m_sorted_frequencies;
    bool m_sorted = false;
    std::vector<FrequencyMatch> m_matches;  // the most recent last
    static constexpr size_t kKeptMatches = 4;
};
