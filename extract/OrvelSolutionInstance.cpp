#include "extract/OrvelSolutionInstance.h"

#include "engine/OrvelBaseSimulationSetup.h"
#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSolutionVariation.h"
#include "extract/OrvelSimDataExtractor.h"
#include "extract/OrvelSimDataExtractorCU.h"
#include "module/ModuleDesktop.h"
#include "network/PortRenormalizationTools.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/IDServer.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/report/Column.h"
#include "platform/host/report/ReportCurves.h"
#include "platform/host/report/ReportDefinition.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/Variable.h"
#include "platform/host/values/VariableValues.h"
#include "setups/AnalysisKind.h"
#include "soldata/ColumnBufferPool.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/OrvelSolutionUtility.h"
#include "soldata/SubsweepHandler.h"

#include <algorithm>
#include <climits>

namespace {

constexpr const char* kSource = "OrvelSolutionInstance";
constexpr int kMessageElementType = 6;

// A copy of a definition as a derived-data definition (null when the copy is of another kind).
std::unique_ptr<IDerivedDataDefinition> CopyDefinition(const IDerivedDataDefinition* definition)
{
    if (!definition) return nullptr;
    std::unique_ptr<IClonableDefinition> copy(definition->Clone());
    auto* derived = dynamic_cast<IDerivedDataDefinition*>(copy.get());
    if (!derived) return nullptr;
    copy.release();
    return std::unique_ptr<IDerivedDataDefinition>(derived);
}

// Says once for a quantity of a load that its result lacks some of the points the report
// asks for (they stay empty): the quantity, how many points lack and of how many.
void PostLackingPoints(const AString& quantity, const AString& solution, size_t lacking, size_t asked)
{
    BrevixMessage message(BrevixMessage::kWarning, 0, 0, 0, kMessageElementType);
    message.SetMessageText(AString::Format(L"%s of %s: the result holds no value at %d of the %d sweep points "
                                           L"asked for; they stay empty.",
                                           quantity, solution, static_cast<long long>(lacking),
                                           static_cast<long long>(asked)));
    message.AddArgument(quantity, 0);
    message.AddArgument(static_cast<int>(std::min<size_t>(lacking, INT_MAX)), 1);
    if (MessageWindow* window = GetDesktopMessageHandler()) window->Post(message);
}

// Says that the result of a load holds nothing of a quantity: no analysis of the name the
// solution reads, or the analysis holds no such quantity. The quantity stays without curves.
void PostMissingQuantity(const AString& quantity, const AString& solution, const AString& analysis, bool noAnalysis)
{
    BrevixMessage message(BrevixMessage::kError, 0, 0, 0, kMessageElementType);
    message.SetMessageText(noAnalysis ? AString::Format(L"%s of %s: the result holds no analysis %s; analyze the "
                                                        L"setup again.",
                                                        quantity, solution, analysis)
                                      : AString::Format(L"%s of %s: the result of analysis %s holds no such quantity.",
                                                        quantity, solution, analysis));
    message.AddArgument(quantity, 0);
    if (MessageWindow* window = GetDesktopMessageHandler()) window->Post(message);
}

// Says that the result holds a quantity the solution's design does not offer: it stays without
// curves.
void PostUnofferedQuantity(const AString& quantity, const AString& solution)
{
    BrevixMessage message(BrevixMessage::kError, 0, 0, 0, kMessageElementType);
    message.SetMessageText(AString::Format(L"%s of %s: the design offers no such quantity, though the result holds "
                                           L"one; the report shows none of it.",
                                           quantity, solution));
    message.AddArgument(quantity, 0);
    if (MessageWindow* window = GetDesktopMessageHandler()) window->Post(message);
}

}  // namespace

OrvelSolutionInstance::OrvelSolutionInstance(OrvelSimDataExtractorCU* owner, OrvelSolutionVariation* variation,
                                             OrvelBaseSolution* solution, const IDerivedDataDefinition* definition)
    : m_owner(owner), m_variation(variation), m_solution(solution), m_definition(CopyDefinition(definition))
{
}

OrvelSolutionInstance::~OrvelSolutionInstance() = default;

long OrvelSolutionInstance::GetVersion() const
{
    if (!m_solution) return id::invalidID;
    const long alias = m_solution->GetAliasVersion();
    if (m_variation && m_variation->IsVariationValid() && alias != id::invalidID) return alias;
    return m_solution->GetVersionID();
}

void OrvelSolutionInstance::GetDefinition(IDerivedDataDefinition*& definition) const
{
    definition = CopyDefinition(m_definition.get()).release();
}

void OrvelSolutionInstance::GetVariableValues(VariableValues& values) const
{
    if (m_variation) m_variation->GetVariableValues(values);
}

bool OrvelSolutionInstance::HasSolutionData(int, int)
{
    return m_variation && m_variation->GetSolutionData() != nullptr;
}

void OrvelSolutionInstance::ReleaseMemory()
{
    // The column memory kept for the next loads goes too.
    if (m_owner) m_owner->ReleaseColumnPool();
    if (!m_variation) return;
    // A locked variation is being read by a report: its data stays until it is unlocked.
    if (m_variation->ClearInstanceMemoryData()) m_variation->UnloadSolutionData();
}

bool OrvelSolutionInstance::LoadPointSet(IPointSetReceiver* sink, PointsetLoadRequest& request,
                                         IProgressMonitor* progress)
{
    bool decimated = false;
    const CSolutionDataDensity none;
    return LoadPointSetData(&decimated, &none, sink, request, progress);
}

void OrvelSolutionInstance::FillVariationKeyCaches(SubsweepHandler& handler, OrvelSolutionData* data,
                                                   const AString& analysis)
{
    OrvelBaseSimulationSetup* setup = m_solution->GetSimulationSetup();
    OrvelSimDataExtractor* extractor = m_solution->GetDataExtractor();
    if (!setup || !extractor) return;
    const bool probing = extractor->GetAnalysisKind() == kAnalysisOSC && handler.GetDomainID() != rep::kDomainSweep &&
                         !setup->UsesFrequencySweepInitialGuess();
    const bool extraKeys = handler.HasTrialVariables();
    if (!probing && !extraKeys) return;
    OrvelBaseSimulationSetup::TextCache& probes = setup->GetVariationKeyCache();
    OrvelBaseSimulationSetup::TextCache& trials = setup->GetSecondVariationKeyCache();
    std::vector<double> frequencies;
    for (int c = 0; c < handler.GetCombinationCount(); ++c) {
        handler.SetCurrentCombination(c);
        handler.ApplyCurrentCombination();
        const AString key = handler.GetValues().GetVariationKey(true);
        if (probing && probes.find(key) == probes.end()) {
            frequencies.clear();
            const Variation variation(handler.GetValueMap().begin(), handler.GetValueMap().end());
            if (data->GetOscillationFrequencies(analysis, variation, frequencies) > 0 && !frequencies.empty())
                probes.emplace(key, AString::Format("Probe Frequency = %f", frequencies.front()));
        }
        if (extraKeys && trials.find(key) == trials.end())
            trials.emplace(key, handler.GetValuesWithTrials().GetVariationKey(true));
    }
}

bool OrvelSolutionInstance::ResolveQuantity(OrvelSolutionData* data, const AString& analysis,
                                            const SubsweepHandler& handler, const AString& name,
                                            ResolvedQuantity& resolved) const
{
    resolved = ResolvedQuantity();
    const int domain = handler.GetDomainID();
    resolved.name = m_owner->GetResultQuantityName(name, domain);
    bool complex = false;
    AString category;
    // A result without the solution's analysis (one written before the setup changed kind)
    // has none of its quantities; the user is told, not the program's checks.
    const bool held = m_solution->FindOwnAnalysis(*data) != nullptr;
    const bool listed =
        held && data->GetQuantityInfo(analysis, rep::GetDomainName(domain), resolved.name, complex, category);
    if (!listed) {
        int kind = 0;
        if (ClassifyCircleQuantity(name, kind) && kind != 0) {
            resolved.circleKind = kind;
        } else if (m_owner->IsCharacteristicImpedanceName(name) || m_owner->IsDynamicLinkOutputName(name)) {
            resolved.name = name;
        } else {
            PostMissingQuantity(name, m_solution->GetGlobalSolutionName(), analysis, !held);
            return false;
        }
    }
    int dbKind = 1;
    if (!m_owner->ClassifyQuantity(name, domain, resolved.parameterType, resolved.unitType, dbKind)) {
        // A quantity of the result that the design offers no longer (a report kept from before
        // the design changed, a stored name) is told the user; one a filler computes is the
        // program's.
        if (listed) PostUnofferedQuantity(name, m_solution->GetGlobalSolutionName());
        else BRV_FAIL(kSource, "Quantity not valid!");
        return false;
    }
    return true;
}

bool OrvelSolutionInstance::LoadPointSetData(bool* decimated, const CSolutionDataDensity* density,
                                             IPointSetReceiver* sink, PointsetLoadRequest& request,
                                             IProgressMonitor* progress)
{
    if (decimated) *decimated = false;
    if (!m_owner || !m_variation || !m_solution) return false;
    PointsetExtendedLoadInfo* info = request.GetExtendedLoadInfo();
    if (!info) return false;

    // The definition is handed over here and goes when the load ends.
    std::unique_ptr<IClonableDefinition> quantityDefinition(info->GetQuantityDefinition());
    const auto* definition = dynamic_cast<const ReportTypeSolutionDefinition*>(quantityDefinition.get());
    OrvelSimDataExtractor* extractor = m_solution->GetDataExtractor();
    if (!definition || !extractor) return false;

    std::set<long> ids = info->GetQuantityIDs();
    bool added = false;
    if (ids.empty()) {
        const long first = FindFirstValidQuantityId(*extractor, *definition, static_cast<int>(GetVersion()));
        if (first == id::invalidID) return false;
        ids.insert(first);
        added = true;
    }

    OrvelSolutionData* data = m_variation->GetSolutionData();
    const AString analysis = m_solution->GetAnalysisName();
    if (info->GetSubsweepVector().GetCount() == 0) {
        BRV_FAIL(kSource, "No sweeps!");
        return false;
    }
    // Without result data nothing can be extracted.
    if (!data) return false;

    // The result-data names of network quantities number the ports of the solution's version.
    extractor->CheckSolutionVersion();
    // The columns are made in the memory of the columns of the loads before (see
    // ColumnBufferPool); the pool outlives the handler, which gives it its columns back.
    ColumnBufferPool pool;
    m_owner->SwapColumnPool(pool);
    m_buffers.x = pool.TakeDoubles();
    SubsweepHandler handler(extractor, info->GetSubsweepVector(), definition);
    handler.SetColumnPool(&pool);
    FillVariationKeyCaches(handler, data, analysis);

    Variable* primary = handler.GetSweepVariable(0);
    const std::vector<double>* primaryValues = handler.GetSweepValues(0);
    const int n = primaryValues ? static_cast<int>(primaryValues->size()) : 0;
    const bool primaryIsSweep = n > 0;
    const int columns = primaryIsSweep ? n : 1;
    VariableValues own;
    GetVariableValues(own);
    const bool xFromSweep = primaryIsSweep && primary && !own.GetVariableValue(primary->GetName());

    for (const long id : ids) {
        AString name;
        ResolvedQuantity quantity;
        if (!m_owner->GetQuantityName(id, name) || !ResolveQuantity(data, analysis, handler, name, quantity)) continue;
        const IPointSetReceiver::TraceKey key = CurveRecordSink::KeyOfId(id);
        auto makeCurve = [&]() {
            Column* column = Column::CreateColumn(quantity.parameterType, Units::GetDefaultUnits(quantity.unitType));
            if (!column) return;
            handler.ConvertTemperaturesFromSI();
            Column* xColumn = nullptr;
            if (FillQuantityColumn(handler, quantity.name, density, quantity.circleKind, xFromSweep, column, xColumn,
                                   decimated, progress))
                handler.AddCurve(xFromSweep, key, xColumn, column);
        };
        handler.TakeLackingPoints();
        const bool alongPrimary = handler.IsPrimaryVariable(primary);
        for (int c = 0; c < handler.GetCombinationCount(); ++c) {
            handler.SetCurrentCombination(c);
            handler.ApplyCurrentCombination();
            if (alongPrimary) {
                if (primaryIsSweep) handler.SetAllColumnValues(primary);
                makeCurve();
                continue;
            }
            for (int i = 0; i < columns; ++i) {
                // Each column starts from the combination's own values: the temperatures of
                // the last column's curve were converted already.
                if (i > 0) handler.ApplyCurrentCombination();
                if (primaryIsSweep)
                    handler.SetColumnValue(primary, i, true);
                else
                    BRV_FAIL(kSource, "primaryIsSweep");
                makeCurve();
            }
        }
        if (const auto [lacking, asked] = handler.TakeLackingPoints(); lacking > 0)
            PostLackingPoints(name, m_solution->GetGlobalSolutionName(), lacking, asked);
    }
    // What the load did not take again goes; the pool keeps this load's memory only.
    pool.Clear();
    handler.EmitCurves(added, sink, progress);
    pool.Keep(std::move(m_buffers.x));
    m_buffers = FillBuffers();
    m_owner->SwapColumnPool(pool);
    return true;
}
