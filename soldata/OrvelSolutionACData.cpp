/*
 * Loads the AC analysis of a result file on construction and adds H-parameter and noise quantities
 * to the small-signal ones. The header is read first because the quantity lists are sized from the
 * port and noise counts it stores.
 */
#include "soldata/OrvelSolutionACData.h"

#include "resultfile/sdf_reader_interface.h"
#include "setups/AnalysisKind.h"
#include "soldata/OrvelSolutionUtility.h"

OrvelSolutionACData::OrvelSolutionACData(int analysisIndex, orvel::sdf_reader_interface* reader)
    : OrvelSolutionSmallSignalData(analysisIndex, reader, kAnalysisAC)
{
    ReadSmallSignalHeader();
    BuildQuantityLists();
    LoadSweeps();
}

OrvelSolutionACData::~OrvelSolutionACData() = default;

OrvelSolutionBaseData* OrvelSolutionACData::Create(int analysisIndex, orvel::sdf_reader_interface* reader)
{
    // The caller receives a raw pointer to a new object and has to release it.
    return new OrvelSolutionACData(analysisIndex, reader);
}

void OrvelSolutionACData::ReadSmallSignalHeader()
{
    OrvelSolutionSmallSignalData::ReadSmallSignalHeader();
    const uint32_t metadata = m_reader->get_analysis_metadata();
    // Without a PARAMETERS member the matrix size and noise counts keep the values they had.
    if (m_reader->member_type(metadata, "PARAMETERS") == 0) return;
    std::vector<int32_t> ports;
    try {
        m_reader->member_values(m_reader->structure_index(metadata, "PARAMETERS"), "num_ports", ports);
    } catch (const orvel::sdf_reader_interface::type_mismatch_error&) {
        ports.clear(); // stored as anything but integers: not there
    }
    // An empty list, also the result of a type mismatch, keeps the matrix size from the base
    // class's header reading.
    if (!ports.empty()) m_matrix_size = ports.front();
    std::vector<AString> outputs;
    // Only the count is kept; the names are read again on each request.
    m_noise_output_count = GetNoiseOutputNames(outputs);
    m_noise_input_count = static_cast<int>(ParameterTexts("noise_input").size());
}

int OrvelSolutionACData::GetNoiseOutputNames(std::vector<AString>& names)
{
    names.clear();
    for (const std::string& t : ParameterTexts("noise_output")) names.push_back(AString::FromUTF8(t));
    return static_cast<int>(names.size());
}

bool OrvelSolutionACData::GetPortImpedance(const AString& port, double& real, double& imaginary)
{
    return PortImpedanceOfHeaderPort(port, real, imaginary);
}

void OrvelSolutionACData::BuildQuantityLists()
{
    OrvelSolutionSmallSignalData::BuildQuantityLists();
    const int n = CatalogueMatrixSize(m_matrix_size);
    if (n > 0) {
        std::vector<AString> names;
        AppendMatrixQuantityNames(names, L"H", n, n);
        AddCommonQuantityList(L"H Parameter", names);
    }
    const int outputs = CatalogueMatrixSize(m_noise_output_count);
    const int inputs = CatalogueMatrixSize(m_noise_input_count);
    // Noise names need at least one output. INoise pairs outputs with inputs and is left out
    // without inputs, while ONoise pairs outputs with outputs: 2 outputs and 3 inputs ask for a 2
    // by 3 and a 2 by 2 matrix.
    if (m_noise && outputs > 0) {
        std::vector<AString> names;
        if (inputs > 0) AppendMatrixQuantityNames(names, L"INoise", outputs, inputs);
        AppendMatrixQuantityNames(names, L"ONoise", outputs, outputs);
        AddCommonQuantityList(L"Noise", names);
    }
}
