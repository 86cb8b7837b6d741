/*
 * Serves the results of a linear network analysis on top of the small-signal base class.
 * Construction reads the header, which fixes the matrix size from the port count, and the
 * catalogue is then built from that size, the noise flag and the reader's output names. Matrix
 * requests resolve a quantity name to a category and index, and these pick the matrix to read at a
 * matching point. The two result checks extend the base class's own and return a text for the
 * first problem found, or an empty string.
 */
#include "soldata/OrvelSolutionLNAData.h"

#include "network/ComplexMatrix.h"
#include "platform/host/core/Assert.h"
#include "resultfile/sdf_reader_interface.h"
#include "setups/AnalysisKind.h"
#include "soldata/OrvelSolutionUtility.h"

#include <climits>
#include <utility>

namespace {

const char kSource[] = "OrvelSolutionLNAData";

} // namespace

OrvelSolutionLNAData::OrvelSolutionLNAData(int analysisIndex, orvel::sdf_reader_interface* reader)
    : OrvelSolutionSmallSignalData(analysisIndex, reader, kAnalysisLNA)
{
    // The header comes first because BuildQuantityLists sizes its lists from the m_matrix_size set
    // there. Virtual calls made while a base constructor runs do not reach this class's overrides,
    // so the steps are started here.
    ReadSmallSignalHeader();
    BuildQuantityLists();
    LoadSweeps();
}

OrvelSolutionLNAData::~OrvelSolutionLNAData() = default;

OrvelSolutionBaseData* OrvelSolutionLNAData::Create(int analysisIndex, orvel::sdf_reader_interface* reader)
{
    // The caller owns the returned object.
    return new OrvelSolutionLNAData(analysisIndex, reader);
}

void OrvelSolutionLNAData::ReadSmallSignalHeader()
{
    OrvelSolutionSmallSignalData::ReadSmallSignalHeader();
    // Set after the base call, so that the port count replaces whatever size the base class's
    // reading left.
    m_matrix_size = m_port_count;
}

// The old contents of names go only after the reader call, so the list stays as it was if that
// call throws. Returns the number of names, 0 for none.
int OrvelSolutionLNAData::GetNoiseOutputNames(std::vector<AString>& names)
{
    std::vector<std::string> narrow;
    m_reader->get_noise_output_names(narrow);
    names.clear();
    for (const std::string& t : narrow) names.push_back(AString::FromUTF8(t));
    return static_cast<int>(names.size());
}

bool OrvelSolutionLNAData::GetPortImpedance(const AString& port, double& real, double& imaginary)
{
    return PortImpedanceOfHeaderPort(port, real, imaginary);
}

void OrvelSolutionLNAData::BuildQuantityLists()
{
    OrvelSolutionSmallSignalData::BuildQuantityLists();
    // With n at 0 the port lists are left out; the two-port figures further down need exactly 2.
    const int n = CatalogueMatrixSize(m_matrix_size);
    std::vector<AString> names;
    if (n > 0) {
        AppendMatrixQuantityNames(names, L"RHO", n, 0);
        AppendMatrixQuantityNames(names, L"RTL", n, 0);
        AddCommonQuantityList(L"Return Loss", names);
        names.clear();
        AppendMatrixQuantityNames(names, L"VSWR", n, 0);
        AddCommonQuantityList(L"VSWR", names);
        if (m_noise) {
            names.clear();
            AppendMatrixQuantityNames(names, L"INoise", n, n);
            AppendMatrixQuantityNames(names, L"ONoise", n, n);
            if (n == 2)
                for (const wchar_t* q : {L"FMIN", L"NF", L"NT", L"RN", L"RNU", L"YOPT", L"ZOPT", L"GOPT", L"GFMN"})
                    names.push_back(q);
            AddCommonQuantityList(L"Noise", names);
        }
    }
    // Output noise hangs on the reader's output names alone, so it can be catalogued even with n
    // at 0 or m_noise unset.
    std::vector<AString> outputs;
    GetNoiseOutputNames(outputs);
    if (!outputs.empty()) {
        names.clear();
        AppendPrefixedNames(names, L"NO", outputs, true);
        AddCommonQuantityList(L"Noise Output", names);
        std::vector<std::string> inputReferred;
        m_reader->get_input_noise_names(inputReferred);
        if (!inputReferred.empty()) {
            names.clear();
            AppendPrefixedNames(names, L"IR", outputs, true);
            AddCommonQuantityList(L"Input Referred Noise", names);
        }
    }
    if (n == 2) {
        // std::pair deduces const wchar_t* from literals of any length, which gives the three
        // entries the one type a braced list needs.
        for (const auto& [category, prefix] : {std::pair{L"ABCD Parameter", L"ABCD"}, std::pair{L"H Parameter", L"H"},
                                               std::pair{L"G Parameter", L"G"}}) {
            names.clear();
            AppendMatrixQuantityNames(names, prefix, 2, 2);
            AddCommonQuantityList(category, names);
        }
        AddCommonQuantityList(L"Gain", {L"MSG", L"GMAX", L"UPG", L"GA", L"GP", L"GT", L"VGIO", L"VGSL", L"VGIN"});
        AddCommonQuantityList(L"Stability", {L"B1", L"K", L"MU", L"KCSR", L"KCLR", L"KCSO", L"KCLO"});
        AddCommonQuantityList(L"Others", {L"GMS", L"GML", L"YMS", L"YML", L"ZMS", L"ZML"});
    }
}

std::string OrvelSolutionLNAData::MissingResults()
{
    std::string missing = OrvelSolutionSmallSignalData::MissingResults();
    if (!missing.empty()) return missing;
    if (m_port_names.empty()) return "no ports";
    // The network solutions of the reports are built from the admittance matrix.
    int category = 0, index = 0;
    bool complex = false;
    // HasQuantityMatrix takes the category and index that the lookup fills in, so it runs only
    // after a successful one. An unknown Y and a Y without data give the same text.
    if (!LookupQuantityType(AString(L"Y"), category, index, complex) || !HasQuantityMatrix(category, index))
        return "no network matrix";
    return std::string();
}

std::string OrvelSolutionLNAData::NonFiniteResults()
{
    std::string what = OrvelSolutionSmallSignalData::NonFiniteResults();
    if (!what.empty()) return what;
    const uint32_t points = m_reader->get_point_count();
    // A quantity the lookup does not know, or a point without its matrix, is passed over and not
    // reported as non-finite. The search ends at the first matrix that fails.
    for (const wchar_t* name : {L"S", L"Y", L"Z", L"TF"}) {
        int category = 0, index = 0;
        bool complex = false;
        if (!LookupQuantityType(AString(name), category, index, complex)) continue;
        for (uint32_t point = 0; point < points; ++point) {
            const int matrix = FindQuantityMatrix(point, category, index);
            if (matrix < 0) continue;
            if (!MatrixIsFinite(point, static_cast<uint32_t>(matrix), " of " + AString(name).UTF8(), what)) return what;
        }
    }
    return what;
}

int OrvelSolutionLNAData::GetMatrixCurve(const AString&, const AString& quantity, const Variation& variation,
                                         const AString& sweep, const std::vector<double>& xValues,
                                         std::vector<std::unique_ptr<ComplexMatrix>>& matrices)
{
    matrices.clear();
    int category = 0, index = 0;
    bool complex = false;
    // complex is tested only after the lookup has filled it in. An unknown or real quantity fails
    // the check and yields 0, with matrices already emptied.
    if (!BRV_ASSERT_TEXT(kSource, LookupQuantityType(quantity, category, index, complex) && complex, "false"))
        return 0;
    const std::vector<uint32_t> points = MatchPoints(variation, sweep, xValues);
    std::vector<unsigned> frequencies;
    MatchFrequencies(variation, sweep, xValues, frequencies);
    std::vector<double> buffer;
    std::vector<uint32_t> dims;
    // Results run point by point, and by frequency within a point: 2 points and 3 frequencies give
    // up to 6 matrices. Skipped ones leave no gap, so a position alone does not identify its
    // point.
    for (uint32_t point : points) {
        const int matrix = FindQuantityMatrix(point, category, index);
        if (matrix < 0 || !ReadWholeMatrix(point, static_cast<uint32_t>(matrix), buffer, dims)) continue;
        if (dims.size() != 3) continue;
        // Samples fastest, then rows, then columns: (f, i, j) at f + d0·(i + rows·j). Every
        // position must lie in the data read.
        const uint64_t d0 = dims[0], rows = dims[1], columns = dims[2];
        // The test of rows * columns comes first: it keeps the int casts below in range and holds
        // the triple product of 32-bit sizes under 2^63, so it cannot wrap. The buffer holds two
        // doubles per complex value, hence the half.
        if (rows == 0 || columns == 0 || rows * columns > uint64_t(INT_MAX) ||
            d0 * rows * columns > buffer.size() / 2)
            continue;
        for (unsigned f : frequencies) {
            if (f >= d0) continue;
            auto m = std::make_unique<ComplexMatrix>(static_cast<int>(rows), static_cast<int>(columns));
            AComplex* out = m->Data();
            for (uint64_t i = 0; i < rows; ++i)
                for (uint64_t j = 0; j < columns; ++j) {
                    // With d0 = 3 and a 2 × 2 matrix, f = 1, i = 1, j = 0 gives value 1 + 3·1 = 4,
                    // doubles 8 and 9, stored row by row at out[2].
                    const size_t at = static_cast<size_t>(2 * (f + d0 * (i + rows * j)));
                    out[i * columns + j] = AComplex(buffer[at], buffer[at + 1]);
                }
            matrices.push_back(std::move(m));
        }
    }
    return static_cast<int>(matrices.size());
}

int OrvelSolutionLNAData::GetDataBlocks(const AString&, const AString& quantity, const Variation& variation,
                                        const AString& sweep, const std::vector<double>& xValues,
                                        std::vector<std::vector<double>>& buffers,
                                        std::vector<std::vector<uint32_t>>& dims)
{
    return ReadTableDataBlocks(kSource, quantity, variation, sweep, xValues, buffers, dims);
}
