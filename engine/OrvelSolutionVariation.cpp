/*
 * Ties one variation of a solution to its files on disk and to the network solutions built from
 * them. RefreshFileNames sets a base name, from which BuildFileNames derives a path in the temp
 * folder and one in the results folder; adding .sdf or .log gives the result and log files.
 * GetNetworkSolution obtains the port references, reads the result file through GetSolutionData
 * and keeps what it builds under the variation key. The references and that cache are stored in
 * the variation's block of the solution file, and ClearNetworkData drops both.
 */
#include "engine/OrvelSolutionVariation.h"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/OrvelBaseSimulationSetup.h"
#include "engine/OrvelSimSolutionMgr.h"
#include "module/CSCircuit.h"
#include "module/IOrvelDesign.h"
#include "module/ModuleDesktop.h"
#include "module/PortReferenceDesign.h"
#include "network/NetworkModalSolution.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/core/TabFile.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/DesignParameters.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/EditorServices.h"
#include "platform/host/report/ReportDefinition.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/host/values/Sweep.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/VariableValues.h"
#include "setups/AnalysisKind.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/OrvelSolutionNetwork.h"

namespace {
const char* const kSource = "OrvelSolutionVariation";
const wchar_t* const kFile = L"File";
const wchar_t* const kImpedances = L"Impedances";
const wchar_t* const kCache = L"Cache";

// The module's message library and the entries this class posts.
constexpr int kMessageLibrary = 24000;
// Each id is the library number plus the index less one: 24000 + 3 - 1 = 24002, and 24000 + 8 - 1
// = 24007. An index and its id must be changed together.
constexpr int kLoadFailedIndex = 3;
constexpr int kLoadFailedId = 24002;
constexpr int kTemperatureIndex = 8;
constexpr int kTemperatureId = 24007;
constexpr int kElementType = 6;

// Without a message window the message is dropped silently, so callers need no check of their own.
void Post(const BrevixMessage& message)
{
    if (MessageWindow* window = GetDesktopMessageHandler()) window->Post(message);
}

// For text that has no entry in the message library: library, index and id stay 0.
void PostText(int severity, const AString& text)
{
    BrevixMessage message(severity, 0, 0, 0, kElementType);
    message.SetMessageText(text);
    Post(message);
}

// Null for a solution that is not the product's; ManagerOf goes through the host's interface
// instead and so works for those too.
OrvelBaseSimulationSetup* SetupOf(const BaseSolution* solution)
{
    const auto* product = dynamic_cast<const OrvelBaseSolution*>(solution);
    return product ? product->GetSimulationSetup() : nullptr;
}

BaseSolutionManager* ManagerOf(const BaseSolution* solution)
{
    const BaseSimulationSetup* setup = solution ? solution->GetISimulationSetup() : nullptr;
    return setup ? setup->GetISolutionMgr() : nullptr;
}

IOrvelDesign* DesignOf(const BaseSolution* solution)
{
    const OrvelBaseSimulationSetup* setup = SetupOf(solution);
    return setup ? setup->GetDesign() : nullptr;
}

// The design's own variables (its schematic's scope), or null.
const IVariableServer* DesignVariablesOf(IOrvelDesign* design)
{
    auto* base = dynamic_cast<DesignBase*>(design);
    ICircuit* circuit = base ? base->GetICircuit() : nullptr;
    return circuit ? circuit->GetVariableScope() : nullptr;
}

// The empty path is answered here, before a file name is made of it.
bool FileExists(const AString& path) { return !path.empty() && LongFileName(path).Exists(); }

// The size and change time of a file; false when it cannot be read.
bool FileStamp(const AString& path, long long& size, long long& changed)
{
    std::error_code error;
    const std::filesystem::path native(LongFileName(path).NativePath());
    const auto bytes = std::filesystem::file_size(native, error);
    if (error) return false;
    const auto time = std::filesystem::last_write_time(native, error);
    if (error) return false;
    size = static_cast<long long>(bytes);
    changed = static_cast<long long>(time.time_since_epoch().count());
    return true;
}

// Reads every nested block of `holder` into a new solution made by `make`; one that does not
// read is dropped.
template <class Map, class Make>
void ReadSolutions(const io::CBlock& holder, Map& map, Make make)
{
    map.clear();
    for (auto it = holder.begin(); it != holder.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        if (item->ItemKind() != io::CBlock_item::kBlock) continue;
        std::unique_ptr<CNetworkModalSolution> solution = make();
        if (solution->Read(static_cast<const io::CBlock&>(*item)) != io::kReadOK) continue;
        map[item->Name()] = std::move(solution);
    }
}

// Writes one nested block per entry, named by its key; nothing when the map is empty.
template <class Map>
bool WriteSolutions(io::CBlock& block, const wchar_t* name, const Map& map)
{
    if (map.empty()) return true;
    io::CBlock holder{AString(name)};
    for (const auto& [key, solution] : map) {
        if (!solution) continue;
        io::CBlock nested{key};
        if (!solution->Write(nested, false)) return false;
        holder << nested;
    }
    block << holder;
    return !block.Error();
}
}  // namespace

// The instance key starts as the design's variation key and stays so until SetInstanceVariationKey
// gives another. The file names are computed last, since they need the solution and key held by
// the base class.
OrvelSolutionVariation::OrvelSolutionVariation(BaseSolution* solution, const AString& key, long version)
    : HFSolutionVariation(solution, key, version), m_instanceKey(key)
{
    RefreshFileNames();
}

// Defined here, where OrvelSolutionData is a complete type, as deleting it through its unique_ptr
// requires.
OrvelSolutionVariation::~OrvelSolutionVariation() = default;

// Accepts a name that can only mean a file directly inside a folder. "DV1_S2_V3.cir" passes;
// "../a.cir" fails on its slash, "c:a.cir" on its colon. The names "." and ".." hold no separator
// and are therefore refused by themselves.
bool OrvelSolutionVariation::IsPlainFileName(const AString& name)
{
    if (name.empty() || name == AString(L".") || name == AString(L"..")) return false;
    for (const wchar_t c : name)
        if (c == L'/' || c == L'\\' || c == L':' || c < 0x20 || c == 0x7f) return false;
    return true;
}

// File names are appended to the returned path as it is, so it has to end in a separator. Empty
// means that no folder is known.
AString OrvelSolutionVariation::ResultsFolder() const
{
    const BaseSolutionManager* manager = ManagerOf(GetSolution());
    if (!manager) return AString();
    if (const auto* product = dynamic_cast<const OrvelSolutionMgr*>(manager))
        if (!product->GetResultsFolder().IsEmpty()) return product->GetResultsFolder().FilePath();
    // Folders not computed yet (a manager of the host's own, or a design read before its
    // name was known): the working copy of the solution file is kept in the design's
    // results folder, and follows the project's name.
    const LongFileName& working = manager->GetSolutionFileManager().GetWorkingCopy();
    return working.IsEmpty() ? AString() : working.DirPath();
}

AString OrvelSolutionVariation::TempFolder() const
{
    // The manager's temp folder counts only when its results folder is set as well, so that both
    // paths come from the same source. Otherwise the temp folder is derived from whatever
    // ResultsFolder finds.
    const BaseSolutionManager* manager = ManagerOf(GetSolution());
    if (const auto* product = dynamic_cast<const OrvelSolutionMgr*>(manager))
        if (!product->GetResultsFolder().IsEmpty() && !product->GetTempFolder().IsEmpty())
            return product->GetTempFolder().FilePath();
    const AString results = ResultsFolder();
    return results.empty() ? AString() : results + AString(L"temp/");
}

// Must run again after each change of the base name or of the folders: both paths are stored, not
// computed on use.
void OrvelSolutionVariation::BuildFileNames()
{
    // Without a folder there is no file of the design to name: a bare name would land in
    // whatever folder the process runs in.
    const AString results = ResultsFolder();
    const AString temp = TempFolder();
    m_resultsFile = results.empty() ? LongFileName() : LongFileName(results + m_baseName);
    m_tempFile = temp.empty() ? LongFileName() : LongFileName(temp + m_baseName);
}

// Recomputes the base name and both paths from the current ids and folders. Without a manager the
// names stay as they were.
void OrvelSolutionVariation::RefreshFileNames()
{
    BaseSolution* solution = GetSolution();
    BaseSolutionManager* manager = ManagerOf(solution);
    if (!manager) return;
    const long variationId = manager->GetVariationID(GetDesignVariationKey());
    long solutionId = solution->GetID();
    long version = GetVersion();
    const OrvelBaseSimulationSetup* setup = SetupOf(solution);
    // All solutions of a setup share the files of its main solution, so that one's id and version
    // go into the name. For design variation 3 and main solution 5 at version 2, with the
    // extension cir, the name is DV3_S5_V2.cir and the result file DV3_S5_V2.cir.sdf.
    if (const OrvelBaseSolution* main = setup ? setup->GetSolution() : nullptr; main && main != solution) {
        solutionId = main->GetID();
        version = main->GetVersionID();
    }
    const IOrvelDesign* design = setup ? setup->GetDesign() : nullptr;
    const AString extension = design ? design->GetNetlistFileExtension() : AString(L"cir");
    m_baseName = AString::Format(L"DV%ld_S%ld_V%ld.%s", variationId, solutionId, version, extension);
    BuildFileNames();
}

// Asks for the temp folder at each call instead of using the stored path. When there is none, the
// bare base name is returned.
LongFileName OrvelSolutionVariation::GetNetlistFile() const
{
    // A design whose project has no folders yet still names the file of its run.
    return m_baseName.empty() ? LongFileName() : LongFileName(TempFolder() + m_baseName);
}

// A result still in the temp folder goes before the saved one. The saved path is returned without
// a check that the file is there, so callers must test for it.
LongFileName OrvelSolutionVariation::GetResultFileName() const
{
    const AString temp = m_tempFile.FilePath() + AString(L".sdf");
    if (!m_tempFile.IsEmpty() && FileExists(temp)) return LongFileName(temp);
    return m_resultsFile.IsEmpty() ? LongFileName() : LongFileName(m_resultsFile.FilePath() + AString(L".sdf"));
}

// Follows the same order as the result file: temp folder first, then the results folder unchecked.
LongFileName OrvelSolutionVariation::GetLogFileName() const
{
    const AString temp = m_tempFile.FilePath() + AString(L".log");
    if (!m_tempFile.IsEmpty() && FileExists(temp)) return LongFileName(temp);
    return m_resultsFile.IsEmpty() ? LongFileName() : LongFileName(m_resultsFile.FilePath() + AString(L".log"));
}

bool OrvelSolutionVariation::ResultFileExists() const { return GetResultFileName().Exists(); }

// ---- Result data --------------------------------------------------------------------------

OrvelSolutionData* OrvelSolutionVariation::GetSolutionData()
{
    LoadSolutionData();
    return m_data.get();
}

// Forgetting the failed load matters when null is passed: the next request then tries the file
// again.
void OrvelSolutionVariation::SetSolutionData(std::unique_ptr<OrvelSolutionData> data)
{
    m_data = std::move(data);
    m_failedLoad.reset();
}

// Also forgets a failed load, so a file that is still bad will be read and reported once more.
void OrvelSolutionVariation::UnloadSolutionData()
{
    m_data.reset();
    m_failedLoad.reset();
}

void OrvelSolutionVariation::LoadSolutionData()
{
    if (m_data) return;
    // Comes before the question whether the variation is kept in the solution file, because only a
    // variation stored there is expected to have a result file. For any other, a missing file is
    // normal and passes silently.
    LoadInstanceData();
    const bool stored = IsInstanceDataLoaded();
    const LongFileName file = GetResultFileName();
    if (!file.Exists()) {
        // A variation solved and kept in the solution file names a result file that is not
        // there (removed, or never copied): the user learns it once, until the file is back.
        if (!stored || file.IsEmpty()) return;
        // The path is part of the test: if the expected file moves to another folder and is
        // missing there too, the user is told again.
        if (m_failedLoad && m_failedLoad->path == file.FilePath() && m_failedLoad->missing) return;
        m_failedLoad = std::make_unique<FailedLoad>();
        m_failedLoad->path = file.FilePath();
        m_failedLoad->missing = true;
        PostLoadFailure(file, AString(L"the solved variation's result file is missing"));
        return;
    }
    long long size = -1, changed = 0;
    // When the stamp cannot be taken the file is never held to be unchanged, and a load is
    // attempted.
    const bool stamped = FileStamp(file.FilePath(), size, changed);
    // A file that failed to load is not read (and reported) again while it is unchanged:
    // reports refresh often, and each refresh would post the same error.
    if (m_failedLoad && !m_failedLoad->missing && stamped && m_failedLoad->path == file.FilePath() &&
        m_failedLoad->size == size && m_failedLoad->changed == changed)
        return;
    auto data = std::make_unique<OrvelSolutionData>(file.FilePath());
    if (data->Load()) {
        m_data = std::move(data);
        m_failedLoad.reset();
        return;
    }
    // Replaces any earlier record, also one of a missing file, so the next call compares against
    // this failure.
    m_failedLoad = std::make_unique<FailedLoad>();
    m_failedLoad->path = file.FilePath();
    if (stamped) {
        m_failedLoad->size = size;
        m_failedLoad->changed = changed;
    }
    AString problem = AString::FromUTF8(data->GetLoadError());
    if (problem.IsEmpty()) problem = AString(L"it is not a result file");
    PostLoadFailure(file, problem);
}

// The two arguments are positional in the library's message: the file first, then the cause.
void OrvelSolutionVariation::PostLoadFailure(const LongFileName& file, const AString& problem)
{
    BrevixMessage message(BrevixMessage::kError, kMessageLibrary, kLoadFailedIndex, kLoadFailedId, kElementType);
    message.AddArgument(file.FilePath());
    message.AddArgument(problem);
    Post(message);
}

// ---- Variation block ----------------------------------------------------------------------

io::ReadError OrvelSolutionVariation::ReadVariationDataBlock(const io::CBlock& block)
{
    // A part dropped by the base class does not stop the reading; any other error does. Once set,
    // the dropped state is kept to the end, even if everything below reads well.
    io::ReadError result = HFSolutionVariation::ReadVariationDataBlock(block);
    if (result != io::kReadOK && result != io::kReadPartDropped) return result;

    if (const io::CBlock_named_value* file = block.FindValue(AString(kFile))) {
        AString name;
        if (!file->Value().Query(name)) {
            result = io::kReadPartDropped;
        } else if (name != m_baseName) {
            // Only the name is stored in the block, so both paths are rebuilt from it with the
            // folders of the present project.
            if (IsPlainFileName(name)) {
                m_baseName = name;
                BuildFileNames();
            } else {
                // The name comes from the solution file: it must not lead the variation's
                // files (and the copies and deletions made on them) out of the design's folders.
                PostText(BrevixMessage::kWarning,
                         AString(L"The stored result file name of a solution variation is not a plain file "
                                 L"name and is ignored: ") +
                             name);
                result = io::kReadPartDropped;
            }
        }
    } else {
        // Without a stored name the one computed by RefreshFileNames stays in use.
        result = io::kReadPartDropped;
    }

    // A missing block leaves the references in memory untouched; one that is present replaces them
    // all.
    if (io::CBlockPtr impedances = block.FindBlock(AString(kImpedances)))
        ReadSolutions(*impedances, m_portImpedances, [] { return std::make_unique<CNetworkModalSolution>(); });

    if (io::CBlockPtr cache = block.FindBlock(AString(kCache))) {
        const IOrvelDesign* design = DesignOf(GetSolution());
        // The design's S-parameter definition picks the class the cached solutions are read into,
        // so it must be known before the first one is made.
        const bool circuit = design && design->GetUseCircuitSparamDefinition();
        ReadSolutions(*cache, m_cache, [circuit]() -> std::unique_ptr<CNetworkModalSolution> {
            if (circuit) return std::make_unique<CCircuitNetworkModalSolution>();
            return std::make_unique<CNetworkModalSolution>();
        });
    }
    return result;
}

// The file name is always written, the references and the cache only when they hold something. Any
// failure makes the whole block unusable for the caller.
bool OrvelSolutionVariation::WriteVariationDataBlock(io::CBlock& block)
{
    if (!HFSolutionVariation::WriteVariationDataBlock(block)) return false;
    block << io::CBlock_named_value(AString(kFile), io::CBlock_value(m_baseName));
    return WriteSolutions(block, kImpedances, m_portImpedances) && WriteSolutions(block, kCache, m_cache);
}

// The block is named by the packed variation key and handed over by itself. A failed write returns
// before the solution file is touched.
bool OrvelSolutionVariation::SaveVariationBlock()
{
    io::CBlock block{GetSolutionVariationKey().Pack()};
    if (!WriteVariationDataBlock(block)) return false;
    BaseSolutionManager* manager = ManagerOf(GetSolution());
    if (!block.Empty() && manager) manager->GetSolutionFileManager().SaveSingleBlock(block);
    return true;
}

// When the base class declines to clear, the references and cached solutions are kept too.
bool OrvelSolutionVariation::ClearInstanceMemoryData()
{
    if (!HFSolutionVariation::ClearInstanceMemoryData()) return false;
    ClearNetworkData();
    return true;
}

// Both go together because the cached solutions were renormalized to these references. Pointers
// handed out by GetNetworkSolution end here.
void OrvelSolutionVariation::ClearNetworkData()
{
    m_portImpedances.clear();
    m_cache.clear();
}

// A null instance changes nothing. An instance that gives no key of its own falls back to the
// design's variation key.
void OrvelSolutionVariation::SetInstanceVariationKey(IDesignInstance* instance)
{
    if (!instance) return;
    const auto* base = dynamic_cast<const DesignInstanceBase*>(instance);
    const AString key = base ? CDesignParameters::BuildVariationKey(base->GetProps()) : AString();
    m_instanceKey = key.empty() ? GetDesignVariationKey() : key;
}

// ---- Port references ----------------------------------------------------------------------

void OrvelSolutionVariation::SetPortImpedances(PortRenormalization::ReferenceMap impedances)
{
    if (!m_portImpedances.empty()) ClearInstanceMemoryData();
    // The references held before go in any case: the variation owns only the new ones.
    m_portImpedances = std::move(impedances);
}

// Tries the cheapest source first: memory, then the stored instance data, then the design. The map
// is tested again at the end, so true means that references are really held.
bool OrvelSolutionVariation::EnsurePortImpedances()
{
    if (m_portImpedances.empty()) {
        LoadInstanceData();
        if (m_portImpedances.empty()) {
            IOrvelDesign* design = DesignOf(GetSolution());
            if (BRV_ASSERT_TEXT(kSource, design, "idesign")) design->UpdateVariationPortImpedances(this);
        }
    }
    return !m_portImpedances.empty();
}

// Without references it returns false and leaves the solutions as they are.
bool OrvelSolutionVariation::RenormalizePorts(PortRenormalization::SolutionMap& solutions)
{
    if (!EnsurePortImpedances()) return false;
    return PortRenormalization::ApplyReferenceImpedances(solutions, m_portImpedances);
}

// The answer is worked out on the first call and kept: negative means not asked yet, 0 no, 1 yes.
bool OrvelSolutionVariation::NeedsPortRenormalization()
{
    if (m_renormalizationNeeded < 0) {
        auto* design = dynamic_cast<DesignBase*>(DesignOf(GetSolution()));
        m_renormalizationNeeded = PortRenormalization::AnyPortHasComplexReference(design) ? 1 : 0;
    }
    return m_renormalizationNeeded == 1;
}

// ---- Network solutions --------------------------------------------------------------------

const CNetworkDataSolution* OrvelSolutionVariation::GetOwnNetworkSolution(const IDesignInstance*, long)
{
    return GetNetworkSolution(GetDesignVariationKey());
}

// Null removes the entry. Replacing or removing one destroys the solution held before, along with
// any pointer a caller still has to it.
void OrvelSolutionVariation::CacheNetworkSolution(const AString& key, std::unique_ptr<CNetworkModalSolution> solution)
{
    if (solution)
        m_cache[key] = std::move(solution);
    else
        m_cache.erase(key);
}

// Returns the cached solution for the key or builds one from the result file. The cache owns it,
// so callers must not delete it. A null result is not cached, so the next call goes through all
// the steps again.
CNetworkModalSolution* OrvelSolutionVariation::GetNetworkSolution(const AString& key)
{
    if (const auto found = m_cache.find(key); found != m_cache.end()) return found->second.get();
    if (!EnsurePortImpedances()) return nullptr;

    OrvelBaseSimulationSetup* setup = SetupOf(GetSolution());
    IOrvelDesign* design = setup ? setup->GetDesign() : nullptr;
    if (!setup || !design) return nullptr;
    const AString analysis = GetAnalysisKindName(setup->GetAnalysisKind());
    const AString domain = rep::GetDomainName(rep::kDomainSweep);

    // The frequency and temperature sweeps of the setup (a later definition replaces an
    // earlier one).
    const IVariableServer* variables = DesignVariablesOf(design);
    // Names are compared without regard to case, and sweeps over other variables are passed over:
    // their values come from the variation key.
    std::unique_ptr<Sweep> frequencySweep, temperatureSweep;
    for (const SweepDefinition* definition : setup->GetSweepDefinitions()) {
        if (!definition) continue;
        const AString& name = definition->GetVariableName();
        const bool frequency = name.EqualsNoCase(AString(val::kIntrinsicF)) ||
                               name.EqualsNoCase(AString(val::kIntrinsicFrequency));
        const bool temperature = name.EqualsNoCase(AString(val::kIntrinsicTemp));
        if (!frequency && !temperature) continue;
        std::unique_ptr<Sweep> sweep(definition->CreateSweep(variables, true));
        (frequency ? frequencySweep : temperatureSweep) = std::move(sweep);
    }
    // A network solution is a set of values over frequency, so without that sweep there is nothing
    // to build. Leaving here also spares reading the result file.
    if (!frequencySweep) return nullptr;

    std::vector<double> frequencies;
    std::vector<AString> texts;
    frequencySweep->GetValuesText(texts);
    for (const AString& text : texts) frequencies.push_back(FloatValue(text, Units::kNoUnit).GetValue());

    OrvelSolutionData* data = GetSolutionData();
    if (!data) return nullptr;

    std::vector<AString> ports;
    std::vector<AComplex> impedances;
    design->GetPortNamesAndImpedances(ports, impedances);

    // The point in the result data to read: each variable of the key with its value. Variables
    // without a value are left out.
    Variation point;
    VariableValues values;
    const VariationKeyVariableServer keyVariables(key);
    VariableValues::ResolveVariationKey(key, &keyVariables, values, nullptr, true);
    for (size_t i = 0; i < values.GetCount(); ++i) {
        const Variable* variable = values.GetVariable(i);
        const Value* value = variable ? values.GetVariableValue(variable) : nullptr;
        if (!value) continue;
        AString name = variable->GetName();
        // A name that starts with $ gets an underscore in front, so $w is looked up as _$w.
        if (!name.empty() && name.front() == L'$') name = AString(L"_") + name;
        point[name] = value->GetValue();
    }

    std::vector<AString> temperatures;
    if (temperatureSweep) temperatureSweep->GetValuesText(temperatures);
    // Only the first temperature is used below, and the user is told when the sweep has more.
    if (temperatures.size() > 1) {
        Post(BrevixMessage(BrevixMessage::kWarning, kMessageLibrary, kTemperatureIndex, kTemperatureId,
                           kElementType));
        // The warning is in the message window. Reports build network solutions while they
        // refresh: the box stops them once per variation, and only where someone can answer it.
        IDesktop* desktop = GetDesktop();
        if (desktop && !desktop->IsNonInteractive() && !m_temperatureAsked) {
            // Set before the box opens, so that a refresh while it is on screen does not open a
            // second one.
            m_temperatureAsked = true;
            desktop->MessageBox(AString(), AString(), MB_ICONEXCLAMATION);
        }
    }
    // The sweep's value is taken as SI and passed on in Celsius: 300.15 becomes 27. It replaces a
    // temperature the key may have given; without a temperature sweep the key's value stands.
    if (!temperatures.empty())
        point[AString(val::kIntrinsicTemp)] =
            Units::ConvertFromSI(FloatValue(temperatures.front(), Units::kNoUnit).GetValue(), Units::kCelsius);

    std::unique_ptr<CNetworkModalSolution> solution = BuildNetworkSolution(
        analysis, domain, point, frequencies, ports, design->GetUseCircuitSparamDefinition(), *data);
    if (!solution) return nullptr;

    // The map only borrows the pointer. The solution is renormalized in place before it enters the
    // cache, so a cached one is not renormalized again.
    PortRenormalization::SolutionMap renormalized{{key, solution.get()}};
    if (EnsurePortImpedances()) PortRenormalization::ApplyReferenceImpedances(renormalized, m_portImpedances);
    solution->SetSolutionType(CNetworkDataSolution::kDiscreteSweep);
    // Taken before the move, which leaves the local pointer null.
    CNetworkModalSolution* cached = solution.get();
    m_cache[key] = std::move(solution);
    return cached;
}

// Resolves the instance key into values, then removes the variables the setup sweeps: the sweep
// gives them many values, so the single one from the key must not stand for them.
void OrvelSolutionVariation::GetVariableValues(VariableValues& values) const
{
    OrvelBaseSimulationSetup* setup = SetupOf(GetSolution());
    IOrvelDesign* design = setup ? setup->GetDesign() : nullptr;
    const IVariableServer* designVariables = DesignVariablesOf(design);
    const IVariableServer* projectVariables =
        valueutils::GetProjectVariableServer(dynamic_cast<const DesignBase*>(design));
    VariableValues::ResolveVariationKey(m_instanceKey, designVariables, values, projectVariables, true);
    if (!setup || !designVariables) return;
    for (const SweepDefinition* definition : setup->GetSweepDefinitions())
        if (definition)
            if (Variable* variable = designVariables->ResolveVariable(definition->GetVariableName()))
                values.RemoveVariableValue(variable);
}

// ---- Result files -------------------------------------------------------------------------

bool OrvelSolutionVariation::CopyResultFilesToResultsFolder(AString* problem)
{
    const AString results = ResultsFolder();
    if (results.empty() || m_baseName.empty()) return false;
    const AString target = results + m_baseName;
    // Prefers a fresh result in the temp folder. The stored results path may still point to a
    // former folder, while the target uses the present one; in that case the saved file is carried
    // over.
    AString source = m_tempFile.FilePath();
    if (m_tempFile.IsEmpty() || !FileExists(source + AString(L".sdf"))) source = m_resultsFile.FilePath();
    // Nothing to copy, or the file is in place already.
    if (source.empty() || !FileExists(source + AString(L".sdf")) || source == target) return true;
    // The copy goes to a new file that replaces the old one only when whole: a copy that
    // fails leaves the earlier result file as it was.
    const auto copy = [&](const wchar_t* extension) {
        // Cleared so that an error left by an earlier call is not reported as the cause of this
        // one.
        errno = 0;
        if (LFN_Copy(LongFileName(source + extension), LongFileName(target + extension), kLFNCopyReplace)) return true;
        // Read at once, because building the text below may change errno.
        const int cause = errno;
        if (problem)
            *problem = AString(L"'") + target + extension + AString(L"': ") +
                       AString::FromUTF8(cause ? tabfile::SystemCause(cause) : std::string("the copy failed"));
        return false;
    };
    if (!copy(L".sdf")) return false;
    // The log of an earlier run must not pass for the new result's: one that cannot follow
    // is removed.
    if (FileExists(source + AString(L".log")) && !copy(L".log")) {
        std::error_code error;
        const std::filesystem::path stale(LongFileName(target + AString(L".log")).NativePath());
        // Only a regular file is removed; a link or a folder of that name stays.
        if (std::filesystem::symlink_status(stale, error).type() == std::filesystem::file_type::regular)
            std::filesystem::remove(stale, error);
        // The result itself was copied, so the call succeeds and must not leave the log's error
        // behind.
        if (problem) problem->clear();
    }
    return true;
}

// Works between the temp folders of two variations only. The same path counts as done, a source
// without a result file as failure. A log that exists but cannot be copied also gives false,
// though the result is then already in place.
bool OrvelSolutionVariation::CopyResultFilesFrom(const OrvelSolutionVariation* source)
{
    if (!source || source->m_tempFile.IsEmpty() || m_tempFile.IsEmpty()) return false;
    const AString from = source->m_tempFile.FilePath();
    const AString to = m_tempFile.FilePath();
    if (from == to) return true;
    if (!FileExists(from + AString(L".sdf"))) return false;
    bool copied = LFN_Copy(LongFileName(from + AString(L".sdf")), LongFileName(to + AString(L".sdf")), kLFNCopyReplace);
    if (copied && FileExists(from + AString(L".log")))
        copied = LFN_Copy(LongFileName(from + AString(L".log")), LongFileName(to + AString(L".log")), kLFNCopyReplace);
    return copied;
}

// Concerns the saved result and its log, not the files in the temp folder. Having nothing to
// delete counts as success.
bool OrvelSolutionVariation::DeleteResultFiles()
{
    if (m_resultsFile.IsEmpty()) return true;
    const LongFileName result(m_resultsFile.FilePath() + AString(L".sdf"));
    if (!result.Exists()) return true;
    bool deleted = LFN_Delete(result);
    const LongFileName log(m_resultsFile.FilePath() + AString(L".log"));
    // The deletion stands before the && so that the log is removed even when the result file could
    // not be.
    if (log.Exists()) deleted = LFN_Delete(log) && deleted;
    return deleted;
}

// Deletes the files that bear the bare base name, in both folders; the .sdf and .log files beside
// them are left. A failure on the first does not keep the second from being tried.
bool OrvelSolutionVariation::DeleteBaseNameFiles()
{
    bool deleted = true;
    for (const LongFileName* file : {&m_resultsFile, &m_tempFile})
        if (!file->IsEmpty() && file->Exists()) deleted = LFN_Delete(*file) && deleted;
    return deleted;
}
