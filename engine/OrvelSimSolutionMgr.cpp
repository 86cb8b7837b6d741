#include "engine/OrvelSimSolutionMgr.h"

#include <algorithm>
#include <memory>

#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSolutionVariation.h"
#include "extract/OrvelSimDataExtractor.h"
#include "module/IOrvelDesign.h"
#include "module/ModuleDesktop.h"
#include "module/OrvelSimDesign.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/Project.h"
#include "platform/host/solution/DesignDerivedDataManager.h"
#include "platform/host/values/Variable.h"

namespace {

const char* const kSource = "OrvelSolutionMgr";
const wchar_t* const kExtractors = L"SimDataExtractors";
const wchar_t* const kOutputVariables = L"OutputVariables";
// Items of the part that the host's collections read.
const wchar_t* const kReadItems[] = {L"NextUniqueID", kOutputVariables, kExtractors, L"ImportedData"};

bool IsReadItem(const AString& name)
{
    return std::any_of(std::begin(kReadItems), std::end(kReadItems),
                       [&](const wchar_t* read) { return name.EqualsNoCase(AString(read)); });
}

void PostSaveProblem(const AString& text)
{
    MessageWindow* window = GetDesktopMessageHandler();
    if (!window) return;
    BrevixMessage m(BrevixMessage::kError, 0, 0, 0, 0);
    m.SetMessageText(text);
    window->Post(m);
}

// A key of a solution's block (it names a solution), and a key of a variation's data block
// (it names a setup, a solution and a version).
bool IsValidSolutionKey(const SolutionVariationKey& key) { return key.GetSolutionKey() >= 0; }
bool IsValidVariationDataKey(const SolutionVariationKey& key)
{
    return key.GetSimSetupKey() >= 0 && key.GetSolutionKey() >= 0 && key.GetVersion() >= 0;
}

std::set<long> ToLongSet(const std::set<int>& ids) { return std::set<long>(ids.begin(), ids.end()); }

}  // namespace

OrvelSolutionMgr::OrvelSolutionMgr(IOrvelDesign* design)
    : HierarchySolutionManager(dynamic_cast<IDesign*>(design)), m_design(design)
{
}

OrvelSolutionMgr::~OrvelSolutionMgr()
{
    // The setups go while the manager is whole: their solutions tell it as they go.
    ClearSetupTable(kMainTable);
    ClearSetupTable(kSecondTable);
    if (m_ownsTempFolder) RemoveTempFolder();
}

// Reading and writing the design's part --------------------------------------------------

void OrvelSolutionMgr::CollectDesignIDs(std::set<long>& setupIDs, std::set<long>& defaultSolutionIDs) const
{
    if (!m_design) return;
    std::set<int> setups, solutions;
    m_design->CollectSimSetupIDs(setups);
    m_design->CollectDefaultSolutionIDs(solutions);
    setupIDs = ToLongSet(setups);
    defaultSolutionIDs = ToLongSet(solutions);
}

io::ReadError OrvelSolutionMgr::ReadFromDesignBlock(const io::CBlock& block, bool recover)
{
    const io::ReadError result = BuildUtilityCollections(block, recover && CanRecoverSolutions());
    if (result != io::kReadOK && result != io::kReadPartDropped) return result;
    m_kept.clear();
    for (auto it = block.begin(); it != block.end(); ++it)
        if (!IsReadItem(io::CBlock::Item(it)->Name())) m_kept.push_back(io::OwnedItem(*it));

    std::set<long> setupIDs, solutionIDs;
    CollectDesignIDs(setupIDs, solutionIDs);
    const bool setupMissing = std::any_of(setupIDs.begin(), setupIDs.end(),
                                          [&](long id) { return !GetISimulationSetupByID(id, false, false); });
    const bool solutionMissing = std::any_of(solutionIDs.begin(), solutionIDs.end(),
                                             [&](long id) { return !GetISolutionByID(id, false, false); });
    // Also when none is missing but setups were found: those read from the solution file take
    // the names the project file gives them.
    if (m_design && (setupMissing || solutionMissing || !setupIDs.empty())) m_design->EnsureSimulationSetups();
    // The solution file may still hold setups a save removed (kept until the project file
    // without them was in place): those the project file does not name go now, and their
    // blocks at the next save.
    m_placedSetupIDs = setupIDs;
    if (m_design) {
        std::vector<long> gone;
        for (const auto& [id, entry] : GetSetupTable(kMainTable))
            if (!setupIDs.count(id) && dynamic_cast<OrvelSimulationSetup*>(entry.setup)) gone.push_back(id);
        for (long id : gone) TakeSimulationSetup(id);
    }
    if (IsRecovered())
        RecoverUIDeletions(std::vector<long>(setupIDs.begin(), setupIDs.end()),
                           std::vector<long>(solutionIDs.begin(), solutionIDs.end()));

    if (const io::CBlockPtr extractors = block.FindBlock(AString(kExtractors)); extractors && block.Found())
        DesignFileRead(*extractors);
    else
        DesignFileRead(io::CBlock(AString(kExtractors)));
    return result;
}

void OrvelSolutionMgr::WriteCollections(io::CBlock& block) const
{
    // The id server goes with the solution file, whose objects hold the ids.
    WriteImportedData(block);
    if (!GetOutputVariables().empty()) {
        io::CBlock variables{AString(kOutputVariables)};
        for (const OutputVariable& v : GetOutputVariables())
            variables << io::CBlock_named_value(v.name, io::CBlock_value(v.expression));
        block << variables;
    }
    for (const auto& item : m_kept) block.Append(item);
}

bool OrvelSolutionMgr::SaveDefinitions(BaseSimulationSetup& setup)
{
    SolutionFileManager& files = GetSolutionFileManager();
    bool saved = true;
    for (const auto& [id, solution] : setup.GetSolutions()) {
        io::CBlock solutionBlock(solution->GetBlockDefinitionName());
        saved = solution->WriteDefinitionBlock(solutionBlock) &&
                files.SaveDefinition(solutionBlock) == SolutionFileManager::kOK && saved;
    }
    io::CBlock setupBlock(setup.GetBlockDefinitionName());
    return setup.WriteDefinitionBlock(setupBlock) && files.SaveDefinition(setupBlock) == SolutionFileManager::kOK &&
           saved;
}

bool OrvelSolutionMgr::WriteToDesignBlock(io::CBlock& block, bool saving)
{
    if (!m_design) return false;
    SaveResults(saving);
    std::shared_ptr<io::CBlock> extractors = MakeExtractorsBlock();
    WriteCollections(block);
    if (extractors) block.Append(std::move(extractors));
    return true;
}

int OrvelSolutionMgr::PrepareSolutionFile()
{
    return m_design ? PrepareResults(true) : HierarchySolutionManager::PrepareSolutionFile();
}

int OrvelSolutionMgr::CommitSolutionFile()
{
    return m_design ? CommitResults() : HierarchySolutionManager::CommitSolutionFile();
}

int OrvelSolutionMgr::SaveResults(bool saving)
{
    const int prepared = PrepareResults(saving);
    return prepared == SolutionFileManager::kOK ? CommitResults() : prepared;
}

int OrvelSolutionMgr::PrepareResults(bool saving)
{
    ReSyncSolutionFileName(true);
    const LongFileName results = BuildResultsFolder();
    const bool resultsFolderChanged = results != m_resultsFolder;
    m_resultsFolder = results;

    std::set<long> setupIDs, solutionIDs;
    CollectDesignIDs(setupIDs, solutionIDs);
    m_savedSetupIDs = setupIDs;
    m_keptSetupIDs.clear();
    // The variations still name their files in the folders they were run or saved in, so
    // that a save under a new name copies the current result files from there into the new
    // results folder; they follow the new folders once the files are placed.
    m_resultFilesPlaced = true;
    m_resultsNotPlaced.clear();
    m_othersToDelete.clear();
    if (saving) CleanUpSolutionBlocks(setupIDs, solutionIDs, resultsFolderChanged);
    // After the clean-up: the setups whose blocks it kept keep their entries.
    WriteDefinitionBlock(m_keptSetupIDs);

    CopySssFiles(m_tempFolder, m_resultsFolder);
    // The temp folder holds the runs not saved: it is emptied only once a save that placed
    // every current result file is in place (CommitResults).
    m_savingAside = saving;
    if (resultsFolderChanged && !(saving && m_resultFilesPlaced)) m_tempFolder = BuildTempFolder();

    for (OrvelSimulationSetup* setup : GetSimulationSetups()) {
        OrvelBaseSolution* solution = setup->GetSolution();
        if (!solution) continue;
        RefreshFileNames(*solution);
        // Every solution of the setup, so that a reopened project has its alteration
        // solutions too, then the setup that lists them.
        if (solutionIDs.count(solution->GetID())) SaveDefinitions(*setup);
    }
    return GetSolutionFileManager().WriteOriginalAside();
}

int OrvelSolutionMgr::CommitResults()
{
    const int saved = GetSolutionFileManager().PutOriginalInPlace();
    std::vector<std::pair<OrvelBaseSolution*, std::list<AString>>> others;
    others.swap(m_othersToDelete);
    if (saved != SolutionFileManager::kOK) return saved;
    for (auto& [solution, keys] : others) solution->DeleteOtherResultFiles(keys);
    if (m_savingAside && m_resultFilesPlaced) {
        if (!m_tempFolder.IsEmpty() && LFN_Exists(m_tempFolder)) RemoveTempFolder();
        m_tempFolder = BuildTempFolder();
    }
    if (IProject* project = GetIDesign() ? GetIDesign()->GetIProject() : nullptr)
        project->OnSolutionsSaved(m_resultFilesPlaced);
    return saved;
}

// Solution-file blocks -------------------------------------------------------------------

void OrvelSolutionMgr::SaveVariationResults(const SolutionVariationKey& key)
{
    auto* setup = dynamic_cast<OrvelBaseSimulationSetup*>(GetISimulationSetupByID(key.GetSimSetupKey(), true, false));
    if (!BRV_ASSERT_TEXT(kSource, setup, "setup")) return;
    long solutionID = key.GetSolutionKey();
    if (solutionID == id::invalidID) solutionID = setup->GetSolution() ? setup->GetSolution()->GetID() : id::invalidID;
    auto* solution = dynamic_cast<OrvelBaseSolution*>(setup->GetISolutionByID(solutionID, false));
    if (!solution) return;
    OrvelSolutionVariation* variation = solution->GetVariation(key.GetDesignVariationKey(), key.GetVersion());
    BRV_ASSERT_TEXT(kSource, variation, "the_var");

    const SolutionVariationKey stored(key.GetSimSetupKey(), key.GetDesignVariationKey(),
                                      static_cast<int>(solution->GetID()), key.GetVersion());
    io::CBlock keyBlock(stored.Pack());
    if (variation) variation->WriteVariationDataBlock(keyBlock);
    io::CBlock solutionBlock(solution->GetBlockDefinitionName());
    io::CBlock setupBlock(setup->GetBlockDefinitionName());
    solution->WriteDefinitionBlock(solutionBlock);
    setup->WriteDefinitionBlock(setupBlock);
    io::CBlock container{AString(kContainerBlock)};
    container << keyBlock << solutionBlock << setupBlock;
    if (GetSolutionFileManager().SaveBlocks(container) != SolutionFileManager::kOK)
        PostSaveProblem(L"The results of '" + setup->GetName() +
                        L"' could not be registered in the design's solution file: they will not be found after "
                        L"the project is closed.");
    // The solution's reports see the new results: its extractor rebuilds its port data.
    if (OrvelSimDataExtractor* extractor = solution->GetDataExtractor()) extractor->InvalidateCachedVersion();
    if (m_design) m_design->UpdateSparamDisplayData(solution, key.GetDesignVariationKey());
}

void OrvelSolutionMgr::CleanUpSolutionBlocks(std::set<long>& setupIDs, std::set<long>& /*defaultSolutionIDs*/,
                                             bool resultsFolderChanged)
{
    std::list<AString> keys;
    if (GetSolutionFileManager().IndexKeyList(keys, false) != SolutionFileManager::kOK) return;
    std::set<AString> deleted;
    std::set<const OrvelBaseSolution*> handled;
    std::vector<AString> problems;
    for (const AString& packed : keys) {
        SolutionVariationKey key;
        // A key that does not unpack names nothing of the design's: its block goes.
        if (!key.Unpack(packed)) {
            deleted.insert(packed);
            continue;
        }
        if (key.GetSimSetupKey() < 0) continue;
        const auto& table = GetSetupTable(kMainTable);
        const auto entry = table.find(key.GetSimSetupKey());
        if (!setupIDs.count(key.GetSimSetupKey()) || entry == table.end()) {
            // A setup gone since the project file in place was saved: that file still names
            // it, so its results stay until a project file without it is in place.
            if (m_placedSetupIDs.count(key.GetSimSetupKey()) && !setupIDs.count(key.GetSimSetupKey()))
                m_keptSetupIDs.insert(key.GetSimSetupKey());
            else
                deleted.insert(packed);
            continue;
        }
        BaseSimulationSetup* setup = entry->second.setup;
        if (!BRV_ASSERT_TEXT(kSource, setup, "setup")) continue;
        if (!IsValidSolutionKey(key)) {
            if (setup->GetVersionID() != key.GetVersion()) deleted.insert(packed);
            continue;
        }
        auto* solution = dynamic_cast<OrvelBaseSolution*>(setup->GetISolutionByID(key.GetSolutionKey(), false));
        if (!solution) {
            deleted.insert(packed);
            continue;
        }
        if (key.GetVersion() != solution->GetVersionID()) {
            deleted.insert(packed);
            if (!IsValidVariationDataKey(key)) continue;
        }
        if (!handled.insert(solution).second) continue;
        std::list<AString> current, other;
        solution->ListCurrentVariations(current, other);
        deleted.insert(other.begin(), other.end());
        m_resultFilesPlaced =
            PlaceResultFiles(*solution, current, other, false, problems) && m_resultFilesPlaced;
        // The files of the other variations go once the solution file that no longer names
        // them is in place: a save that does not go through leaves the earlier one whole.
        if (!resultsFolderChanged && !other.empty()) m_othersToDelete.emplace_back(solution, std::move(other));
    }
    GetSolutionFileManager().DeleteOldBlocks(deleted);
    if (m_resultFilesPlaced) return;
    for (const AString& problem : problems)
        m_resultsNotPlaced += (m_resultsNotPlaced.IsEmpty() ? AString() : AString(L"; ")) + problem;
    // The temp folder goes with the design: the new results outlive the project's closing
    // only when a later save places them. Whether one can follow is the host's to say.
    PostSaveProblem(L"The result files of design '" + (GetIDesign() ? GetIDesign()->GetName() : AString()) +
                    L"' could not be copied to its results folder '" + m_resultsFolder.FilePath() + L"': " +
                    m_resultsNotPlaced +
                    L". The results folder keeps the earlier results; those of runs not saved yet are only in the "
                    L"design's temp folder, which goes when the project is closed.");
}

// After an edit and for the host ----------------------------------------------------------

bool OrvelSolutionMgr::SelectBestVariations(BrevixCommand* command)
{
    const std::vector<OrvelSimulationSetup*> setups = GetSimulationSetups();
    if (GetSetupTable(kMainTable).empty()) return false;
    std::vector<Variable*> variables;
    if (auto* design = dynamic_cast<DesignBase*>(GetIDesign())) design->GetVariables(variables, true);
    for (const auto& [id, entry] : GetSetupTable(kMainTable)) {
        auto* setup = dynamic_cast<OrvelBaseSimulationSetup*>(entry.setup);
        if (!BRV_ASSERT_TEXT(kSource, setup, "simSetup")) continue;
        const OrvelBaseSolution* solution = setup->GetSolution();
        if (!solution) continue;
        std::vector<AString> available;
        solution->ListAvailableVariations(available, id::invalidID);
        const AString* best = available.empty() ? nullptr : solution->GetBestVariation(available.front(), false);
        if (!best) continue;
        // Results of a variation that does not name every variable cannot stand for the
        // design as it is now.
        for (const Variable* variable : variables) {
            AString value;
            bool isComplex = false;
            if (variable && !SolutionVariationKey::GetValueString(*best, variable->GetName(), value, isComplex)) {
                Invalidate(command, 0xffff);
                return true;
            }
        }
        break;
    }
    for (OrvelSimulationSetup* setup : setups) setup->RemoveCatalog();
    return true;
}

void OrvelSolutionMgr::UpdateSolutionPointSets(int /*unused*/, bool /*force*/, long solutionID)
{
    if (auto* design = dynamic_cast<DesignBase*>(GetIDesign()))
        design->GetDerivedDataManager()->RegisterSolution(solutionID);
}

void OrvelSolutionMgr::CopyVariationData(IDesignInstance* instance, const AString& sourceKey,
                                         std::map<ISolution*, long>& solutions)
{
    const auto* base = dynamic_cast<const DesignInstanceBase*>(instance);
    for (OrvelSimulationSetup* setup : GetSimulationSetups()) {
        OrvelBaseSolution* solution = setup->GetSolution();
        if (!solution) continue;
        ClearActiveVariation(*solution);
        const auto listed = solutions.find(static_cast<ISolution*>(solution));
        if (listed != solutions.end() && base) {
            if (OrvelSolutionVariation* source = solution->GetVariation(sourceKey, listed->second)) {
                auto* target = dynamic_cast<OrvelSolutionVariation*>(
                    solution->CreateSolutionVariation(base->GetCurrentVariationKey(), solution->GetVersionID()));
                if (target && target != source) CopyResultFiles(*target, *source);
            }
        }
        UpdateSolutionPointSets(1, true, solution->GetID());
    }
}

// Host-side setups -------------------------------------------------------------------------

unsigned OrvelSolutionMgr::GetISimulationSetupList(std::vector<ISimulationSetup*>& out, bool a, bool b)
{
    const bool anySelected = !GetSetupTable(kMainTable).empty() || (b && !GetSetupTable(kSecondTable).empty()) ||
                             (a && (!GetSetupTable(kThirdTable).empty() || !GetSetupTable(kFourthTable).empty()));
    if (!anySelected) return 0;
    std::set<long> setupIDs, solutionIDs;
    CollectDesignIDs(setupIDs, solutionIDs);
    for (const auto& [id, entry] : GetSetupTable(kMainTable))
        if (setupIDs.count(id)) out.push_back(entry.setup);
    if (b)
        for (const auto& [id, entry] : GetSetupTable(kSecondTable)) out.push_back(entry.setup);
    if (a)
        for (int table : {int(kThirdTable), int(kFourthTable)})
            for (const auto& [id, entry] : GetSetupTable(table)) out.push_back(entry.setup);
    return static_cast<unsigned>(out.size());
}

BaseSimulationSetup* OrvelSolutionMgr::CreateSimulationSetup(long id, long versionID, const AString& typeName)
{
    if (typeName.EqualsNoCase(AString(BaseSimulationSetup::kBaseSimSetupType)))
        return HierarchySolutionManager::CreateSimulationSetup(id, versionID, typeName);
    auto* setup = new OrvelSimulationSetup(this, id, versionID);
    return AddSimulationSetup(id, AString(), setup, versionID) ? setup : nullptr;
}

BaseSimulationSetup* OrvelSolutionMgr::CreateSimulationSetupNamed(const AString& name, int /*unused*/)
{
    return m_design ? m_design->CreateSimulationSetupForManager(name) : nullptr;
}

BaseSimulationSetup* OrvelSolutionMgr::CreateSimulationSetupLike(const BaseSimulationSetup* setup)
{
    return setup ? CreateSimulationSetupNamed(static_cast<const ISimulationSetup*>(setup)->GetName(), 0) : nullptr;
}

void OrvelSolutionMgr::SimulationSetupWasRenamed(const AString& oldName, const AString& newName)
{
    HierarchySolutionManager::SimulationSetupWasRenamed(oldName, newName);
    if (m_design) m_design->UpdateDisplayItemsUI();
}

void OrvelSolutionMgr::UpdateDisplayItems(int, int, int)
{
    if (m_design) m_design->UpdateDisplayItemsUI();
}

void OrvelSolutionMgr::AddSimulation(OrvelSimulationSetup* setup, BrevixCommand*)
{
    if (!setup) return;
    // A setup made with its stored id keeps it when no object of the design has it; the id
    // server may have been set back by a read, so an id in use is never handed out twice.
    const auto taken = [&](long id) { return GetISimulationSetupByID(id, true, true) || GetISolutionByID(id, true, true); };
    long id = setup->GetID();
    if (id < 0 || taken(id)) {
        id = NewUniqueID();
        while (taken(id)) id = NewUniqueID();
    }
    if (id >= FetchNextUniqueID()) {
        io::CBlock next(L"IDServer");
        next << io::CBlock_named_value(AString(L"NextUniqueID"), io::CBlock_value(id));
        ResetNextUniqueID(next);
    }
    if (!AddSimulationSetup(id, setup->GetName(), setup, setup->GetVersionID())) return;
    // Its solutions entered its table before it had an id: they are listed under it now.
    for (const auto& [solutionID, solution] : setup->GetSolutions()) RegisterSolution(id, solutionID, solution);
}

OrvelSimulationSetup* OrvelSolutionMgr::FindSimulationSetup(long id) const
{
    if (id == id::invalidID) return nullptr;
    const auto& table = GetSetupTable(kMainTable);
    const auto found = table.find(id);
    return found == table.end() ? nullptr : dynamic_cast<OrvelSimulationSetup*>(found->second.setup);
}

void OrvelSolutionMgr::FollowSetupName(long id, const AString& name)
{
    OrvelSimulationSetup* setup = FindSimulationSetup(id);
    if (!setup) return;
    SetSimulationSetupName(id, name);
    const AString old = setup->GetName();
    if (old != name) setup->SolutionWasRenamed(old, name);
}

bool OrvelSolutionMgr::DeleteSimulationSetup(long id, BrevixCommand*)
{
    return TakeSimulationSetup(id) != nullptr;
}

std::unique_ptr<OrvelSimulationSetup> OrvelSolutionMgr::TakeSimulationSetup(long id)
{
    if (!FindSimulationSetup(id)) return nullptr;
    std::unique_ptr<BaseSimulationSetup> taken = HierarchySolutionManager::TakeSimulationSetup(id);
    return std::unique_ptr<OrvelSimulationSetup>(static_cast<OrvelSimulationSetup*>(taken.release()));
}

void OrvelSolutionMgr::RestoreSimulationSetup(std::unique_ptr<OrvelSimulationSetup> setup)
{
    // An id taken meanwhile would be listed twice: such a setup is not put back.
    if (!setup || GetISimulationSetupByID(setup->GetID(), true, true)) return;
    OrvelSimulationSetup* restored = setup.get();
    if (!AddSimulationSetup(restored->GetID(), restored->GetName(), setup.release(), restored->GetVersionID())) return;
    for (const auto& [solutionID, solution] : restored->GetSolutions())
        RegisterSolution(restored->GetID(), solutionID, solution);
}

std::vector<OrvelSimulationSetup*> OrvelSolutionMgr::GetSimulationSetups() const
{
    std::vector<OrvelSimulationSetup*> setups;
    for (const auto& [id, entry] : GetSetupTable(kMainTable))
        if (auto* setup = dynamic_cast<OrvelSimulationSetup*>(entry.setup)) setups.push_back(setup);
    return setups;
}

OrvelSimulationSetup* OrvelSolutionMgr::MakeSimulationSetup(const AString& name)
{
    if (m_setupMaker)
        if (OrvelSimulationSetup* setup = m_setupMaker(this, name)) return setup;
    return new OrvelSimulationSetup(this, name);
}
