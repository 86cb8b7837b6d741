#include "extract/ImportedNportDataExtractor.h"

#include <limits>

#include "network/NetworkData.h"
#include "network/NetworkDataPostProcessor.h"
#include "network/NetworkDataQuantityParser.h"
#include "network/NetworkModalSolution.h"
#include "platform/host/report/PointSet.h"
#include "platform/host/solution/ImportData.h"
#include "platform/host/values/Variable.h"

namespace {

const wchar_t kFrequency[] = L"F";
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Reports find the extractor of imported N-port data through the host.
const bool g_registered = (SetImportDataExtractorMaker(&ImportedNportDataExtractor::Make), true);

// A modal solution of the data's ports (an unnamed port is named by its number) holding a
// copy of the matrices of the data's first point: what the quantity parser lists and reads
// names against.
std::unique_ptr<CNetworkModalSolution> ShapeOf(const CNetworkDataSolution& data)
{
    std::vector<AString> ports;
    for (int i = 0; i < data.GetMatrixSize(); ++i) {
        const NetworkMatrixEntry* entry = data.GetMatrixEntry(static_cast<unsigned>(i));
        const AString name = entry ? entry->PortName.Trimmed() : AString();
        // Numbers start at 1: an unnamed entry at index 0 becomes port "1". A missing matrix entry
        // is treated like a blank name.
        ports.push_back(name.IsEmpty() ? AString::Format(L"%d", i + 1) : name);
    }
    auto shape = std::make_unique<CNetworkModalSolution>(ports, std::vector<int>(ports.size(), 1));
    // Without data points the shape still has its ports, just no matrices.
    if (data.DataPointsBegin() == data.DataPointsEnd()) return shape;
    CNetworkData* first = data.DataPointsBegin()->second;
    auto* point = dynamic_cast<CNetworkModalData*>(shape->GetOrCreateDataPoint(data.DataPointsBegin()->first));
    if (!first || !point) return shape;
    if (ComplexMatrix* s = first->GetSMatrix(true)) point->SetSMatrix(s, true);
    // Y and Z are copied only when the point hands them out; a null matrix is skipped.
    if (ComplexMatrix* y = first->GetYMatrix(false)) point->SetYMatrix(y, true);
    if (ComplexMatrix* z = first->GetZMatrix(false)) point->SetZMatrix(z, true);
    return shape;
}

}  // namespace

ImportedNportDataExtractor::ImportedNportDataExtractor(BaseSolutionManager* manager, NportImportDataSolution* solution)
    : HFSimDataExtractor(manager, solution), m_solution(solution)
{
    // The sweep has to exist under this name before the first Sync, which looks it up by name to
    // fill in the frequencies.
    CreateSpecialSweep(AString(kFrequency), val::kDoubleParam, Units::kHz);
}

ImportedNportDataExtractor::~ImportedNportDataExtractor()
{
    // The post-processor only looks at the data's solution: it lets go first.
    if (CNetworkDataPostProcessor* processor = GetNetworkDataPostProcessor()) processor->SetSolutions({}, true);
}

ISimDataExtractor* ImportedNportDataExtractor::Make(BaseSolutionManager* manager, NportImportDataSolution* solution)
{
    return solution ? new ImportedNportDataExtractor(manager, solution) : nullptr;
}

CNetworkDataSolution* ImportedNportDataExtractor::Sync()
{
    CNetworkDataSolution* current = m_solution ? m_solution->GetDataObject().GetSolution(false) : nullptr;
    const long version = m_solution ? m_solution->GetDataVersion() : 0;
    // The version catches data edited behind an unchanged solution pointer. Requiring a
    // post-processor makes the first call go through even when there is no solution, so code
    // running after Sync can use the post-processor without a null test.
    if (current == m_synced && version == m_syncedVersion && GetNetworkDataPostProcessor()) return current;
    // The parser was built on a raw pointer to the shape, so it is dropped before the shape it
    // points to.
    m_parser.reset();
    m_shape.reset();
    // Modal data go to the post-processor (which also renormalises and de-embeds); no
    // design variables choose among the data: the one solution stands for every variation.
    std::map<AString, CNetworkDataSolution*> solutions;
    // Only modal data enter the map. For other data, or none, it stays empty, and the
    // post-processor is told to let go of the solutions it held before.
    if (dynamic_cast<CNetworkModalSolution*>(current)) {
        solutions.emplace(AString(), current);
    } else if (current) {
        m_shape = ShapeOf(*current);
        m_parser = std::make_unique<NetworkDataQuantityParser>(m_shape.get(), true);
    }
    if (CNetworkDataPostProcessor* processor = GetNetworkDataPostProcessor())
        processor->SetSolutions(solutions, true);
    else
        SetNetworkDataPostProcessor(std::make_shared<CNetworkDataPostProcessor>(solutions, true));
    // Without a solution this list stays empty, which also clears the frequencies of the previous
    // data from the sweep.
    std::vector<double> frequencies;
    if (current) current->GetFrequencies(frequencies, false);
    if (auto* sweep = dynamic_cast<SpecialSweep*>(GetSpecialSweep(AString(kFrequency))))
        sweep->SetValues(std::move(frequencies));
    m_synced = current;
    m_syncedVersion = version;
    return current;
}

bool ImportedNportDataExtractor::Parse(const AString& quantity, int& kind, int& row, int& col)
{
    // Sync comes first because it may create or drop m_parser, which the next test relies on.
    if (!Sync()) return false;
    std::vector<ComplexValue> impedances, distances;
    // A name that parses but carries reference impedances or distances is refused here, since
    // ValueAt reads the stored points directly and would ignore them.
    if (m_parser)  // terminal data: no options (reference impedances, distances)
        return m_parser->ParseQuantity(quantity, kind, row, col, impedances, distances) && impedances.empty() &&
               distances.empty();
    return GetNetworkDataPostProcessor()->ParseQuantity(quantity, kind, row, col, impedances, distances);
}

// Expects a completed Sync with a solution: the branch without a parser uses the post-processor
// unchecked. FillPointSetData ensures this before its loop.
std::complex<double> ImportedNportDataExtractor::ValueAt(const SimValue& value, double frequency)
{
    int kind = 0, row = 0, col = 0;
    if (!m_parser) {
        // The post-processor reads the frequency from the intrinsic variable.
        Variable* f = Value::GetIntrinsicVariable(AString(kFrequency));
        if (!f) return {kNaN, kNaN};
        // The intrinsic variable is shared with other code, so its value is saved here and put
        // back once the quantity has been read.
        const double before = f->GetValue();
        f->SetValue(frequency);
        CNetworkDataPostProcessor& processor = *GetNetworkDataPostProcessor();
        // The column type picks the getter; a real quantity comes back with imaginary part 0.
        const AComplex v = value.GetColumn().GetComplexColumn() ? processor.GetComplexValue(value)
                                                                 : AComplex(processor.GetRealValue(value), 0.0);
        f->SetValue(before);
        return {v.re, v.im};
    }
    // NaN results in three cases: no solution, a name that does not parse, or no data point found
    // at this frequency. kind, row and col are valid only after Parse has succeeded.
    CNetworkData* point = m_synced && Parse(value.GetQuantityName(), kind, row, col)
                              ? m_synced->FindDataPoint(frequency, 0.0, true)
                              : nullptr;
    if (!point) return {kNaN, kNaN};
    const AComplex v = point->GetQuantityValue(kind, row, col);
    return {v.re, v.im};
}

AString ImportedNportDataExtractor::GetSolutionDisplayName() const
{
    return m_solution ? m_solution->GetSolutionName() : AString();
}

void ImportedNportDataExtractor::GetCategoryNames(int, const AString&, std::vector<AString>& names) const
{
    names.clear();
    // Listing may have to take up changed data first, which modifies the extractor, hence the
    // cast. The list is cleared before that, so it is empty when there is no solution.
    auto* self = const_cast<ImportedNportDataExtractor*>(this);
    if (!self->Sync()) return;
    if (self->m_parser)
        self->m_parser->GetCategories(nullptr, 0, names, nullptr);
    else
        self->GetNetworkDataPostProcessor()->GetCategories(nullptr, 0, names, nullptr);
}

void ImportedNportDataExtractor::GetQuantityNames(int, const AString&, const AString& category,
                                                  std::vector<AString>& names) const
{
    names.clear();
    auto* self = const_cast<ImportedNportDataExtractor*>(this);
    if (!self->Sync()) return;
    if (self->m_parser)
        self->m_parser->ListQuantityNames(category, AString(), names, false);
    else
        self->GetNetworkDataPostProcessor()->ListQuantityNames(category, AString(), names, false);
}

bool ImportedNportDataExtractor::GetQuantityValueStateInContext(const AString& quantity, const SimValueContext&,
                                                                ValueState& state)
{
    int kind = 0, row = 0, col = 0;
    if (!Parse(quantity, kind, row, col)) return false;
    // Only the parameter type depends on the quantity; unit, number and decibel kind are the same
    // for all. The state is left untouched when the name does not parse.
    const bool complex = CNetworkDataPostProcessor::IsComplexQuantity(quantity);
    state = ValueState(Units::kNoUnit, 15, val::kDB20, complex ? val::kComplexParam : val::kDoubleParam);
    return true;
}

int ImportedNportDataExtractor::GetReportSweeps(std::vector<SweepBase*>& sweeps, int reportType,
                                                const SimValueContext* context, int displayType, bool flag)
{
    Sync();
    return HFSimDataExtractor::GetReportSweeps(sweeps, reportType, context, displayType, flag);
}

bool ImportedNportDataExtractor::ActivatePointSet(SolutionPointSet* pointSet)
{
    // The index is rewound even if activation then fails for lack of data.
    m_index = 0;
    return Sync() != nullptr && HFSimDataExtractor::ActivatePointSet(pointSet);
}

void ImportedNportDataExtractor::ResetPointIteration()
{
    HFSimDataExtractor::ResetPointIteration();
    m_index = 0;
}

void ImportedNportDataExtractor::FillPointSetData(SolutionPointSet* pointSet, SimValue* value)
{
    if (!pointSet || !value || !Sync()) return;
    const std::vector<const Subsweep*> subsweeps = pointSet->GetSubsweepList();
    if (subsweeps.empty()) return;
    // Only the first sub-sweep is used; its values are the frequencies to evaluate.
    const std::vector<double>& xs = subsweeps[0]->values;
    Column& column = value->GetColumn();
    ComplexColumn* complexes = column.GetComplexColumn();
    DoubleColumn* doubles = column.GetDoubleColumn();
    if (!complexes && !doubles) return;
    // One slot more than the frequencies, for the placeholder at index 0. With three frequencies
    // the column ends up with four entries, and the values sit at indices 1 to 3. The placeholder
    // is added only to an empty column.
    column.Reserve(1 + xs.size());
    if (complexes && complexes->GetCount() == 0) complexes->AddValue({0, 0}, true);
    if (doubles && doubles->GetCount() == 0) doubles->AddValue(0, true);
    for (double x : xs) {
        const std::complex<double> v = ValueAt(*value, x);
        // The complex column has precedence; a real column gets the real part, so a missing value
        // arrives there as NaN too.
        if (complexes)
            complexes->AppendValue(v);
        else
            doubles->AppendValue(v.real());
    }
    // Several values can be filled for one point set, but its x values are added just once.
    if (!pointSet->HasXValues()) pointSet->AddCurve(xs);
}

double ImportedNportDataExtractor::GetRealValueAtPoint(const ValueBase* value)
{
    // A value that is not a SimValue has no column to index and reads as zero.
    auto* simValue = dynamic_cast<const SimValue*>(value);
    return simValue ? simValue->GetRealValueAt(m_index) : 0.0;
}

std::complex<double> ImportedNportDataExtractor::GetComplexValueAtPoint(const ValueBase* value)
{
    auto* simValue = dynamic_cast<const SimValue*>(value);
    return simValue ? simValue->GetComplexValueAt(m_index) : std::complex<double>();
}
