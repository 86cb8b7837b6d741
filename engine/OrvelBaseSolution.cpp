/*
 * Connects a host setup to the result data and files of its solved variations. Most questions
 * arrive as an instance or a key text, are turned into a design-variation key plus version, and
 * are answered by the variation found in the host's table. Result data is then searched by the
 * setup's analysis name, and the report extractor supplies the sweeps for a net voltage. The setup
 * is reached through a shared handle that can become empty while the solution lives on, so each
 * path tests it first. Work on files that the setup's solutions share is done only by the default
 * solution.
 */
#include "engine/OrvelBaseSolution.h"

#include <algorithm>

#include "engine/OrvelSimulationSetup.h"
#include "engine/OrvelSolutionVariation.h"
#include "extract/OrvelSimDataExtractor.h"
#include "module/IOrvelDesign.h"
#include "platform/host/core/Assert.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/report/ReportDefinition.h"
#include "platform/host/values/VariableValues.h"
#include "setups/AnalysisKind.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/OrvelSolutionExport.h"

namespace {
const char* const kSource = "OrvelBaseSolution";

// Copies the shared handle, not the raw pointer. When the setup clears the pointer inside the
// handle, this solution sees null instead of a dangling address.
std::shared_ptr<OrvelBaseSimulationSetup*> HandleOf(OrvelBaseSimulationSetup* setup)
{
    return setup ? setup->GetSelfHandle() : nullptr;
}

// The current design-variation key of an instance; false without one.
bool InstanceKey(const IDesignInstance* instance, AString& key)
{
    // The cast of a null instance is null too, so callers may pass one without testing it. The key
    // is left untouched when the answer is false.
    const auto* base = dynamic_cast<const DesignInstanceBase*>(instance);
    if (!base) return false;
    key = base->GetCurrentVariationKey();
    return true;
}

// Whether a design-variation key names a variation of a sub-design: split at backslashes, it
// gives two or more parts.
bool IsHierarchicalKey(const AString& key)
{
    // Counts non-empty parts, so leading, trailing and doubled backslashes add nothing: "a\b" and
    // "\a\\b" give 2 and are hierarchical, while "\a" and "a\" give 1 and are not.
    int parts = 0;
    bool inPart = false;
    for (const wchar_t c : key) {
        if (c == L'\\') {
            inPart = false;
        } else if (!inPart) {
            inPart = true;
            ++parts;
        }
    }
    return parts >= 2;
}
}  // namespace

OrvelBaseSolution::OrvelBaseSolution(OrvelBaseSimulationSetup* setup, long id, long versionID)
    : HFSolution(setup, id, versionID), m_setup(HandleOf(setup))
{
}

OrvelBaseSolution::OrvelBaseSolution(OrvelBaseSimulationSetup* setup, const AString& name)
    : HFSolution(setup, name), m_setup(HandleOf(setup))
{
}

// A true answer from IsDefaultSolution implies a live setup, so the setup pointer needs no second
// test. If the setup went first, the handle is empty and nothing is called back.
OrvelBaseSolution::~OrvelBaseSolution()
{
    m_activeVariation = nullptr;
    // Only the default solution is forgotten: an alter solution going leaves the setup's
    // default solution in place.
    if (IsDefaultSolution()) GetSimulationSetup()->ForgetSolution();
}

IOrvelDesign* OrvelBaseSolution::GetDesign() const
{
    const OrvelBaseSimulationSetup* setup = GetSimulationSetup();
    return setup ? setup->GetDesign() : nullptr;
}

bool OrvelBaseSolution::IsDefaultSolution() const
{
    const OrvelBaseSimulationSetup* setup = GetSimulationSetup();
    return setup && setup->GetSolution() == this;
}

io::ReadError OrvelBaseSolution::ReadDefinitionBlock(const io::CBlock& block)
{
    // Only the dropped-part result is turned into success; every other result of the host's read
    // reaches the caller unchanged.
    const io::ReadError result = HFSolution::ReadDefinitionBlock(block);
    return result == io::kReadPartDropped ? io::kReadOK : result;
}

void OrvelBaseSolution::ListCurrentVariations(std::list<AString>& current, std::list<AString>& other) const
{
    HFSolution::ListCurrentVariations(current, other);
    // Entries are packed keys, so the design-variation key has to be unpacked before it can be
    // judged. One that does not unpack stays among the current ones. The text is copied to the
    // other list before the erase destroys it, and erase gives the next position, so the iterator
    // is advanced by hand only in the other branch.
    for (auto it = current.begin(); it != current.end();) {
        SolutionVariationKey key;
        if (key.Unpack(*it) && IsHierarchicalKey(key.GetDesignVariationKey())) {
            other.push_back(*it);
            it = current.erase(it);
        } else {
            ++it;
        }
    }
}

void OrvelBaseSolution::ValidateSparamDisplay()
{
    IOrvelDesign* design = GetDesign();
    if (BRV_ASSERT_TEXT(kSource, design, "design")) design->ValidateSparamDisplayItem();
}

void OrvelBaseSolution::DeleteNetlistFiles()
{
    if (!IsDefaultSolution()) return;
    for (const auto& entry : GetVariationTable())
        if (auto* variation = dynamic_cast<OrvelSolutionVariation*>(entry.second.get())) variation->DeleteBaseNameFiles();
}

OrvelSolutionVariation* OrvelBaseSolution::GetVariation(const AString& key, long versionID) const
{
    return dynamic_cast<OrvelSolutionVariation*>(FindVariation(key, versionID));
}

BaseSolutionVariation* OrvelBaseSolution::CreateSolutionVariation(const AString& key, long versionID)
{
    // Looking first keeps one variation per key and version: a repeated call answers the entry
    // already there instead of making a second one over the same results.
    if (BaseSolutionVariation* existing = GetBaseSolutionVariation(key, versionID)) return existing;
    return AdoptVariation(new OrvelSolutionVariation(this, key, versionID));
}

OrvelSolutionData* OrvelBaseSolution::GetSolutionDataForKey(const AString& key, long versionID) const
{
    // An explicit version is answered exactly or with null; it never falls back to an older one.
    // Only the invalid id starts the search through earlier versions.
    if (versionID != id::invalidID) {
        BaseSolutionVariation* entry = GetBaseSolutionVariation(key, versionID);
        if (!entry) return nullptr;
        auto* variation = dynamic_cast<OrvelSolutionVariation*>(entry);
        if (!BRV_ASSERT_TEXT(kSource, variation, "the_variation")) return nullptr;
        return variation->GetSolutionData();
    }
    // From the current version down: the table keeps a key's versions together in ascending
    // order, so the walk visits only the versions that exist.
    const long current = GetVersionID();
    if (current < 0) return nullptr;
    const VariationTable& table = GetVariationTable();
    // upper_bound gives the first entry after (key, current), so one step back lands on the
    // current version or the nearest lower one. With versions 2, 5 and 9 of the key and current
    // version 6, it points at 9 and the first step back reaches 5.
    auto it = table.upper_bound(VariationIDIndex(key, current));
    while (it != table.begin()) {
        --it;
        // Another key or a negative version means that the key's usable versions are used up.
        if (it->first.GetVariation() != key || it->first.GetVersionID() < 0) break;
        auto* variation = dynamic_cast<OrvelSolutionVariation*>(it->second.get());
        // The newest variation found decides, even when its data is null: older versions are not
        // tried after a failed load. The walk goes on only past an entry of another type.
        if (BRV_ASSERT_TEXT(kSource, variation, "the_variation")) return variation->GetSolutionData();
    }
    return nullptr;
}

AString OrvelBaseSolution::GetAnalysisName() const
{
    OrvelBaseSimulationSetup* setup = GetSimulationSetup();
    return GetAnalysisKindName(setup ? setup->GetAnalysisKind() : kAnalysisUnknown);
}

OrvelSolutionBaseData* OrvelBaseSolution::FindOwnAnalysis(const OrvelSolutionData& data) const
{
    return data.LookupAnalysis(GetAnalysisName());
}

AString OrvelBaseSolution::GetGlobalSolutionName() const
{
    if (IsDefaultSolution()) return GetSimulationSetup()->GetName();
    return HFSolution::GetGlobalSolutionName();
}

OrvelSimDataExtractor* OrvelBaseSolution::GetDataExtractor()
{
    // The qualified call is essential: the override of GetISimDataExtractor in this class calls
    // back here, and an unqualified call would recurse without end. A held extractor of another
    // type fails the cast and is replaced by a new one.
    if (auto* held = dynamic_cast<OrvelSimDataExtractor*>(HFSolution::GetISimDataExtractor())) return held;
    OrvelBaseSimulationSetup* setup = GetSimulationSetup();
    auto* extractor = new OrvelSimDataExtractor(setup ? setup->GetISolutionMgr() : nullptr, this);
    SetDataExtractor(extractor);
    return extractor;
}

ISimDataExtractor* OrvelBaseSolution::GetISimDataExtractor() const
{
    // Made on first use: the setup finds its analysis setup only once both are in place.
    return const_cast<OrvelBaseSolution*>(this)->GetDataExtractor();
}

bool OrvelBaseSolution::HasResultFile(const IDesignInstance* instance, long versionID) const
{
    // With an instance, only its own current variation counts; there is no fallback to the other
    // variations of the version.
    if (instance) {
        AString key;
        return InstanceKey(instance, key) && HasVariationResultFile(key, versionID);
    }
    std::list<AString> keys;
    GetAvailableVariations(keys, versionID);
    for (const AString& key : keys) {
        const OrvelSolutionVariation* variation = GetVariation(key, versionID);
        if (variation && variation->ResultFileExists()) return true;
    }
    return false;
}

bool OrvelBaseSolution::HasVariationResultFile(const AString& key, long versionID) const
{
    if (!GetSimulationSetup()) return false;
    const OrvelSolutionVariation* variation = GetVariation(key, versionID);
    return variation && variation->ResultFileExists();
}

bool OrvelBaseSolution::IsValidWithResultFile(const AString& key, long versionID) const
{
    return IsValid() && HasVariationResultFile(key, versionID);
}

const CNetworkDataSolution* OrvelBaseSolution::GetNetworkDataSolution(const AString& key, long versionID)
{
    if (const CNetworkDataSolution* found = HFSolution::GetNetworkDataSolution(key, versionID)) return found;
    // Resolved only after the host's own lookup has been given the version as the caller passed
    // it.
    if (versionID == id::invalidID) versionID = GetClosestVersionWithData();
    for (const VariationTable* table : {&GetVariationTable(), &GetSecondVariationTable()}) {
        // The key is not compared with the table's index: each variation of the version is asked
        // in turn whether it can build a solution for that key.
        for (const auto& [index, entry] : *table) {
            if (index.GetVersionID() != versionID) continue;
            auto* variation = dynamic_cast<OrvelSolutionVariation*>(entry.get());
            if (!variation) continue;
            if (const CNetworkDataSolution* solution = variation->GetNetworkSolution(key)) return solution;
        }
    }
    return nullptr;
}

void* OrvelBaseSolution::GetInterface(int id)
{
    // The cast to the interface must come before the conversion to void*, because with two base
    // classes the addresses can differ. The caller has to cast the result back to
    // IHierarchySolution*.
    if (id == kIHierarchySolutionInterfaceID) return static_cast<IHierarchySolution*>(this);
    return HFSolution::GetInterface(id);
}

// Writes the result only on success, so the caller's value survives every false answer.
bool OrvelBaseSolution::GetNetVoltage(const AString& net, IDesignInstance* instance, double frequency,
                                      std::complex<double>& out)
{
    if (net.empty() || !instance || !HasValidSolutionData(instance, id::invalidID)) return false;
    OrvelSolutionVariation* variation = GetVariationForInstance(instance, id::invalidID);
    OrvelSolutionData* data = variation ? variation->GetSolutionData() : nullptr;
    if (!data) return false;

    OrvelSimDataExtractor* extractor = GetDataExtractor();
    std::vector<SweepBase*> sweeps;
    const SimValueContext context(rep::kDomainSweep, 0, 2, 0, 1.0, 1.0);
    if (!extractor || extractor->GetReportSweeps(sweeps, -1, &context, 0, true) == 0 || sweeps.empty()) return false;

    AString key;
    // The answer can be ignored here, since the variation found above already needed the same
    // instance's key.
    InstanceKey(instance, key);
    VariableValues values;
    const VariationKeyVariableServer keyVariables(key);
    VariableValues::ResolveVariationKey(key, &keyVariables, values, nullptr, true);
    Variation parameters;
    for (const SweepBase* sweep : sweeps) {
        if (!sweep) continue;
        if (sweep->GetParameterType() != 1) {
            BRV_ASSERT_TEXT(kSource, false, "Sweep variable is complex!");
            return false;
        }
        const AString& name = sweep->GetName();
        // A value from the variation key wins, even for a sweep named F; the requested frequency
        // is used only when the key gives F none. A sweep with neither is left out of the
        // parameters.
        if (const Value* value = values.GetVariableValue(name))
            parameters[name] = value->GetValue();
        else if (name.EqualsNoCase(AString(L"F")))
            parameters[name] = frequency;
    }
    std::vector<double> x, re, im;
    const int answer = data->GetComplexCurve(GetAnalysisName(), rep::GetDomainName(rep::kDomainSweep),
                                             AString::Format(L"V(%s)", net), parameters, AString(L"F"),
                                             std::vector<double>{frequency}, x, re, im);
    // The curve is asked for at a single frequency, so the first real and imaginary values are the
    // answer.
    if (answer != 1 || re.empty() || im.empty()) return false;
    out = std::complex<double>(re.front(), im.front());
    return true;
}

bool OrvelBaseSolution::ExportModelBlock(const AString& key, const std::vector<AString>& names, AString& packed)
{
    OrvelSolutionVariation* variation = GetVariation(key, id::invalidID);
    OrvelSolutionData* data = variation ? variation->GetSolutionData() : nullptr;
    const AString analysis = GetAnalysisName();
    // The analysis name picks the exporter; for any other analysis the answer is false and the
    // packed text is not touched.
    if (analysis == AString(L"HB")) return ExportHBSolutionToENMF(analysis, GetDataExtractor(), data, names, packed);
    if (analysis == AString(L"LNA")) return ExportLNASolutionToENMF(analysis, GetDataExtractor(), data, names, packed);
    return false;
}

OrvelSolutionVariation* OrvelBaseSolution::GetVariationForInstance(const IDesignInstance* instance,
                                                                   long versionID) const
{
    AString key;
    return InstanceKey(instance, key) ? GetVariation(key, versionID) : nullptr;
}

bool OrvelBaseSolution::HasVariationForInstance(DesignInstanceBase* instance, long version) const
{
    const OrvelSolutionVariation* variation = GetVariationForInstance(instance, version);
    return variation && variation->ResultFileExists();
}

void OrvelBaseSolution::SetActiveVariation(OrvelSolutionVariation* variation)
{
    // A variation deleted from the table meanwhile is not followed.
    if (m_activeVariation) {
        // The held pointer is only compared until the table proves that the variation still
        // exists, and is dereferenced after that. Setting the variation that is already held
        // unloads its data as well.
        for (const auto& entry : GetVariationTable())
            if (entry.second.get() == m_activeVariation) {
                m_activeVariation->UnloadSolutionData();
                break;
            }
    }
    m_activeVariation = variation;
}

void OrvelBaseSolution::RefreshVariationFileNames()
{
    for (const auto& entry : GetVariationTable()) {
        auto* variation = dynamic_cast<OrvelSolutionVariation*>(entry.second.get());
        if (BRV_ASSERT_TEXT(kSource, variation, "instance")) variation->RefreshFileNames();
    }
}

OrvelSolutionVariation* OrvelBaseSolution::VariationOfPackedKey(const AString& packed) const
{
    SolutionVariationKey key;
    if (!key.Unpack(packed)) return nullptr;
    // Only the design-variation key and the version of the packed key are used. A key packed for
    // another solution therefore finds this solution's variation of the same key and version.
    return dynamic_cast<OrvelSolutionVariation*>(GetBaseSolutionVariation(key.GetDesignVariationKey(), key.GetVersion()));
}

void OrvelBaseSolution::DeleteOtherResultFiles(const std::list<AString>& packedKeys)
{
    if (!IsDefaultSolution()) return;
    for (const AString& packed : packedKeys)
        if (OrvelSolutionVariation* variation = VariationOfPackedKey(packed)) variation->DeleteResultFiles();
}

// One failed copy does not stop the loop: the remaining variations are still copied, and the
// answer is false if any reported a problem. Keys without a variation are passed over and do not
// count as failures. A solution that is not the default one answers true, having nothing to copy.
bool OrvelBaseSolution::CopyCurrentResultFiles(const std::list<AString>& packedKeys, std::vector<AString>* problems)
{
    if (!IsDefaultSolution()) return true;
    bool copied = true;
    for (const AString& packed : packedKeys) {
        OrvelSolutionVariation* variation = VariationOfPackedKey(packed);
        AString problem;
        // A variation that names no folders (its solution has no manager) has nothing to place.
        if (!variation || variation->CopyResultFilesToResultsFolder(&problem) || problem.IsEmpty()) continue;
        copied = false;
        if (problems) problems->push_back(problem);
    }
    return copied;
}

// Appends without clearing the list. A key solved at two versions appears twice when every version
// is asked for.
void OrvelBaseSolution::ListAvailableVariations(std::vector<AString>& keys, long version) const
{
    for (const auto& [key, solved] : m_available)
        if (version == id::invalidID || version == solved) keys.push_back(key);
}

// The pointer leads into the solution's own list, so a later AddAvailableVariation can invalidate
// it; copy the text if it must last longer.
const AString* OrvelBaseSolution::GetBestVariation(const AString& key, bool) const
{
    for (const auto& entry : m_available)
        if (entry.first == key) return &entry.first;
    return nullptr;
}
