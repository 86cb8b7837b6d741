/*
 * Keeps a design's simulation setups in a fixed set of tables keyed by id, next to an index of
 * solutions that points back at those setups by id, and moves both to and from storage. The tables
 * own their setups, while the solution index only refers to objects held elsewhere.
 * BuildUtilityCollections restores the state: the id counter, imported items and output variables
 * come from the project's block, then the solution file is opened and its setups, solutions and
 * variations are rebuilt in that order, since each step looks up what the one before created.
 * Saving runs PrepareSolutionFile and then CommitSolutionFile. Imported items share the tables but
 * are stored with the project, so the solution file code skips them.
 */
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/host/solution/ImportData.h"

#include <algorithm>
#include <list>

#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Factory.h"
#include "platform/host/design/Project.h"
#include "platform/host/solution/BaseSolution.h"
#include "platform/host/solution/SimulationSetup.h"
#include "platform/host/solution/SolutionVariation.h"
#include "platform/host/values/VariableValues.h"

const wchar_t* const BaseSolutionManager::kContainerBlock = L"SolutionBlocks";
const wchar_t* const BaseSolutionManager::kDefinitionBlock = L"SolutionManagerDefinition";

namespace {

// The same key is used in the project's block and in the solution file's definition. In both, the
// number written is one less than FetchNextUniqueID() answers.
const wchar_t* const kNextUniqueID = L"NextUniqueID";
const wchar_t* const kOutputVariables = L"OutputVariables";
const wchar_t* const kImportedData = L"ImportedData";

// GetSetupTable returns a reference, so an out-of-range index needs a map that outlives the call;
// the function-local static provides one shared by all such calls.
const std::map<long, BaseSolutionManager::SetupEntry>& EmptyTable()
{
    static const std::map<long, BaseSolutionManager::SetupEntry> empty;
    return empty;
}

}  // namespace

BaseSolutionManager::BaseSolutionManager(IDesign* design) : m_design(design) {}

// The tables hold raw pointers that they own, so the setups have to be deleted explicitly here.
BaseSolutionManager::~BaseSolutionManager()
{
    for (int table = 0; table < kTableCount; ++table) ClearSetupTable(table);
}

// Passing false means that changed file names are set and opened as they are, with no content
// moved over from the former names.
void BaseSolutionManager::InitializeFromDesign(bool /*flag*/)
{
    ++m_initializations;
    ReSyncSolutionFileName(false);
}

// Items are kept as they come, uninterpreted, for DesignFileWrite to append again in the same
// order. Clearing first makes a second read replace the first instead of adding to it.
io::ReadError BaseSolutionManager::DesignFileRead(const io::CBlock& block)
{
    m_extractors.clear();
    for (const auto& item : block) m_extractors.push_back(io::OwnedItem(item));
    return io::kReadOK;
}

// A false result means there was nothing to write, not that writing failed.
bool BaseSolutionManager::DesignFileWrite(io::CBlock& block)
{
    for (const auto& item : m_extractors) block.Append(item);
    return !m_extractors.empty();
}

// Results count only for a solution whose setup is in the main table; one whose setup sits in
// another table, or in none, is refused before the solution pointer is used. The flag is tested
// first because it is cheap, and the list of variations is asked for only when the flag is unset.
bool BaseSolutionManager::HoldsResults(const SolutionEntry& entry) const
{
    if (!m_tables[kMainTable].count(entry.setupID)) return false;
    if (entry.hasResults) return true;
    // A solution read back with the project, or solved by a run, lists its solved variations.
    std::list<AString> keys;
    entry.solution->GetAvailableVariations(keys, id::invalidID);
    return !keys.empty();
}

// The list is replaced, not extended, and comes out in order of solution id because the index is
// an ordered map.
void BaseSolutionManager::GetValidISolutionList(std::vector<ISolution*>& solutions)
{
    solutions.clear();
    for (const auto& [id, entry] : m_solutions)
        if (HoldsResults(entry)) solutions.push_back(entry.solution);
}

bool BaseSolutionManager::HasSolutions() const
{
    for (const auto& [id, entry] : m_solutions)
        if (HoldsResults(entry)) return true;
    return false;
}

// AddSimulationSetup refuses an id that is already in use, so an id is found in one table at most
// and the search order does not affect the answer. The result is -1 when no table has the id,
// which callers must test before using it as an index.
int BaseSolutionManager::FindTable(long id) const
{
    for (int table = 0; table < kTableCount; ++table)
        if (m_tables[table].count(id)) return table;
    return -1;
}

// The main table is open to every lookup; b adds the second table, a adds the third and fourth.
// With a = true and b = false, for instance, an id in the second table is treated as not found
// although FindTable sees it.
bool BaseSolutionManager::TableSelected(int table, bool a, bool b) const
{
    return table == kMainTable || (b && table == kSecondTable) || (a && (table == kThirdTable || table == kFourthTable));
}

// Takes ownership of the setup whatever the outcome: when the table is out of range or the id is
// in use anywhere, the setup is destroyed before false is returned, so the caller must not touch
// the pointer again. The entry records the name passed in, even when the setup already has a
// different one of its own.
bool BaseSolutionManager::AddSimulationSetup(long id, const AString& name, BaseSimulationSetup* setup, long version,
                                             int table)
{
    // Held here from the start so that the early return deletes the setup; release() hands it to
    // the table entry once the checks have passed.
    std::unique_ptr<BaseSimulationSetup> owned(setup);
    if (!setup || table < 0 || table >= kTableCount || FindTable(id) >= 0) return false;
    setup->SetID(id);
    if (setup->GetName().IsEmpty()) setup->SetName(name);
    if (!setup->GetISolutionMgr()) setup->SetSolutionManager(this);
    m_tables[table][id] = SetupEntry{owned.release(), name, version};
    return true;
}

// Records which variation each setup is now on. The id and the pointer must both match the table
// entry, so a null setup, an unknown id or a different object under a known id is left out of
// m_lastNotification and of the current variations.
void BaseSolutionManager::NotifyDesignInstance(IDesignInstance* instance, const AString& variationKey,
                                               const std::map<long, ISimulationSetup*>& setups)
{
    ++m_notifications;
    m_lastNotification = {instance, variationKey, {}};
    for (const auto& [id, setup] : setups) {
        const int table = FindTable(id);
        if (!setup || table < 0 || m_tables[table].at(id).setup != setup) continue;
        m_currentVariations[id] = variationKey;
        m_lastNotification.setupIDs.push_back(id);
    }
    if (auto* base = dynamic_cast<DesignInstanceBase*>(instance)) base->SetCurrentVariationKey(variationKey);
}

// Null means that no notification has named this setup yet. The pointer refers to the string
// inside the map, so a later notification for the same setup changes the text it shows.
const AString* BaseSolutionManager::GetCurrentVariation(long setupID) const
{
    const auto it = m_currentVariations.find(setupID);
    return it == m_currentVariations.end() ? nullptr : &it->second;
}

// Removes the entry without deleting the setup, which now belongs to the caller. ReadStoredSetup
// uses this to move a setup from one table to another.
std::unique_ptr<BaseSimulationSetup> BaseSolutionManager::TakeSimulationSetup(long id)
{
    const int table = FindTable(id);
    if (table < 0) return nullptr;
    std::unique_ptr<BaseSimulationSetup> setup(m_tables[table][id].setup);
    m_tables[table].erase(id);
    return setup;
}

const std::map<long, BaseSolutionManager::SetupEntry>& BaseSolutionManager::GetSetupTable(int table) const
{
    return table >= 0 && table < kTableCount ? m_tables[table] : EmptyTable();
}

void BaseSolutionManager::ClearSetupTable(int table)
{
    if (table < 0 || table >= kTableCount) return;
    std::map<long, SetupEntry> gone;
    // The table is emptied before any setup is deleted, so a lookup made while a destructor runs
    // finds no entry instead of a pointer to an object that is already gone.
    gone.swap(m_tables[table]);
    for (auto& [id, entry] : gone) delete entry.setup;
}

ISimulationSetup* BaseSolutionManager::GetISimulationSetupByID(long id, bool a, bool b) const
{
    const int table = FindTable(id);
    if (table < 0 || !TableSelected(table, a, b)) return nullptr;
    return m_tables[table].at(id).setup;
}

// Compares the entry's name without regard to case. Tables are searched in index order and entries
// in id order, so when several share the name the lowest table and then the lowest id wins.
ISimulationSetup* BaseSolutionManager::GetISimulationSetup(const AString& name, bool a, bool b) const
{
    for (int table = 0; table < kTableCount; ++table) {
        if (!TableSelected(table, a, b)) continue;
        for (const auto& [id, entry] : m_tables[table])
            if (entry.name.EqualsNoCase(name)) return entry.setup;
    }
    return nullptr;
}

long BaseSolutionManager::GetSimulationSetupID(const BaseSimulationSetup* setup) const
{
    for (const auto& table : m_tables)
        for (const auto& [id, entry] : table)
            if (setup && entry.setup == setup) return id;
    return id::invalidID;
}

// Changes only the names in the table entries, not the setups' own names. Each entry outside the
// imported table that matches the old name is changed, not just the first.
void BaseSolutionManager::SimulationSetupWasRenamed(const AString& oldName, const AString& newName)
{
    // Imported items are renamed through RenameImportedData: an item that shares the old
    // name with the setup (a project stored so) keeps its own.
    for (int table = 0; table < kTableCount; ++table) {
        if (table == kImportedDataTable) continue;
        for (auto& [id, entry] : m_tables[table])
            if (entry.name.EqualsNoCase(oldName)) entry.name = newName;
    }
}

bool BaseSolutionManager::SetSimulationSetupName(long id, const AString& name)
{
    const int table = FindTable(id);
    if (table < 0) return false;
    m_tables[table][id].name = name;
    return true;
}

// Registering an id again replaces its entry and sets hasResults back to false. The index does not
// own the solution, so the entry has to be unregistered before the solution is destroyed:
// HoldsResults calls through the pointer.
void BaseSolutionManager::RegisterSolution(long setupID, long solutionID, ISolution* solution)
{
    if (!solution) return;
    m_solutions[solutionID] = SolutionEntry{solution, setupID, false};
}

void BaseSolutionManager::UnregisterSolution(long solutionID)
{
    m_solutions.erase(solutionID);
}

// An id that is not registered is ignored; no entry is created for it.
void BaseSolutionManager::SetSolutionHasResults(long solutionID, bool hasResults)
{
    const auto found = m_solutions.find(solutionID);
    if (found != m_solutions.end()) found->second.hasResults = hasResults;
}

// A solution is as visible as its setup: the flags are applied to the table that holds the setup,
// and a solution whose setup is in no table is not returned.
ISolution* BaseSolutionManager::GetISolutionByID(long id, bool a, bool b) const
{
    const auto found = m_solutions.find(id);
    if (found == m_solutions.end()) return nullptr;
    const int table = FindTable(found->second.setupID);
    return table >= 0 && TableSelected(table, a, b) ? found->second.solution : nullptr;
}

// Only the base type name is accepted, in any case; others give null. The setup is registered in
// AddSimulationSetup's default table under an empty name, so a caller that knows the name sets it
// afterwards. If the id is taken, AddSimulationSetup has already destroyed the setup and null is
// returned.
BaseSimulationSetup* BaseSolutionManager::CreateSimulationSetup(long id, long versionID, const AString& typeName)
{
    if (!typeName.EqualsNoCase(AString(BaseSimulationSetup::kBaseSimSetupType))) return nullptr;
    auto* setup = new BaseSimulationSetup(this, id, versionID);
    return AddSimulationSetup(id, AString(), setup, versionID) ? setup : nullptr;
}

// Answers from the index of the solution file, without loading any variation. Keys that cannot be
// unpacked or belong to another solution are passed over, and emplace leaves an entry the caller
// already has untouched. The return value is the status of reading the index, not a count.
int BaseSolutionManager::GetStoredVariations(long solutionID, StoredVariations& variations) const
{
    std::list<AString> keys;
    const int result = m_files.IndexKeyList(keys, false);
    for (const AString& packed : keys) {
        SolutionVariationKey key;
        if (key.Unpack(packed) && key.GetSolutionKey() == solutionID)
            variations.emplace(VariationIDIndex(key.GetDesignVariationKey(), key.GetVersion()), StoredVariationData());
    }
    return result;
}

// Derives both file names from the results folder and the design's name and returns true only if
// either changed. A design called "a/b" gives "a_b.sol" and the working copy "a_b/a_b.sol.working"
// under that folder. Without a project, a results folder or a usable name, both names stay empty.
bool BaseSolutionManager::ReSyncSolutionFileName(bool keepContent)
{
    IProject* project = m_design ? m_design->GetIProject() : nullptr;
    const LongFileName results = project ? project->GetResultsFolder() : LongFileName();
    // The design's name comes from the project file: it names files inside the results
    // folder only.
    const AString name = DesignFileName(m_design ? m_design->GetName() : AString());
    LongFileName file, working;
    if (!results.IsEmpty() && !name.IsEmpty()) {
        file = LongFileName(results.FilePath() + name + L".sol");
        working = LongFileName(results.FilePath() + name + L"/" + name + L".sol.working");
    }
    if (file == m_files.GetSolutionFile() && working == m_files.GetWorkingCopy()) return false;
    // With keepContent the present content moves along to the new names; otherwise the names are
    // just switched and whatever exists under them is opened.
    if (keepContent) {
        m_files.MoveTo(file, working);
    } else {
        m_files.SetFileNames(file, working);
        m_files.Open(false);
    }
    return true;
}

// Separators become underscores, so "../x" turns into ".._x" and stays a single path component. A
// name that is just "." or ".." would still point at a folder, so it is cleared, which makes
// ReSyncSolutionFileName use empty file names.
AString BaseSolutionManager::DesignFileName(const AString& designName)
{
    AString name = designName;
    name.Replace(L'/', L'_');
    name.Replace(L'\\', L'_');
    if (name == AString(L".") || name == AString(L"..")) name.clear();
    return name;
}

// Returns kReadPartDropped when anything was left out, but goes on with the rest. The exception is
// a solution file that cannot be opened: this ends the method early, with the imported items and
// output variables already restored.
io::ReadError BaseSolutionManager::BuildUtilityCollections(const io::CBlock& block, bool recover)
{
    io::ReadError result = io::kReadOK;
    ResetNextUniqueID(block);
    // Imported items first: the solution file never lists them.
    for (ImportDataSetup* item : GetImportedData()) TakeImportedData(item->GetID());
    if (ReadImportedData(block) != io::kReadOK) result = io::kReadPartDropped;
    m_outputVariables.clear();
    if (io::CBlockPtr variables = block.FindBlock(AString(kOutputVariables))) {
        for (auto it = variables->begin(); it != variables->end(); ++it) {
            const io::CBlock_item* item = io::CBlock::Item(it);
            AString expression;
            // A variable is dropped if its value is not text, its name is no valid label, or an
            // earlier one has the same name in any case.
            if (item->ItemKind() != io::CBlock_item::kNamedValue ||
                !static_cast<const io::CBlock_named_value*>(item)->Value().Query(expression) ||
                !AddOutputVariable(item->Name(), expression))
                result = io::kReadPartDropped;
        }
    }
    ReSyncSolutionFileName(true);
    if (m_files.Open(recover) != SolutionFileManager::kOK) return io::kReadPartDropped;
    if (ReadSolutionDefinitions() != io::kReadOK) result = io::kReadPartDropped;
    return result;
}

io::ReadError BaseSolutionManager::ReadSolutionDefinitions()
{
    io::CBlock definition{AString(kDefinitionBlock)};
    if (m_files.LoadDefinition(definition) != SolutionFileManager::kOK) return io::kReadOK;  // nothing stored
    // The ids the solution file's objects hold are never handed out again.
    long last = 0;
    // The counter is only ever raised here. With 41 in the file and 30 as the next id, 41 >= 30
    // holds and the counter is reset from the file; with 42 as the next id it is already past the
    // file's ids and stays.
    if (const io::CBlock_named_value* next = definition.FindValue(AString(kNextUniqueID));
        next && next->Value().Query(last) && last >= FetchNextUniqueID())
        ResetNextUniqueID(definition);
    bool whole = true;
    for (auto it = definition.begin(); it != definition.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        if (item->ItemKind() == io::CBlock_item::kFunc && item->Name().EqualsNoCase(AString(L"Setup")))
            whole = ReadStoredSetup(*static_cast<const io::CBlock_func*>(item)) && whole;
    }
    std::list<AString> keys;
    if (m_files.IndexKeyList(keys, false) != SolutionFileManager::kOK) whole = false;
    // Variations come last because ReadStoredVariation finds its solution through the setups made
    // above.
    for (const AString& packed : keys) whole = ReadStoredVariation(packed) && whole;
    return whole ? io::kReadOK : io::kReadPartDropped;
}

// Rebuilds one setup from its entry in the manager's definition: the entry gives id, name, table
// and version, in the order WriteDefinitionBlock writes them, and the setup's own block gives type
// and content. Returning false does not always mean there is no setup: if only a solution or part
// of the block failed, the setup stays registered.
bool BaseSolutionManager::ReadStoredSetup(const io::CBlock_func& item)
{
    long id = 0, version = 0;
    AString name;
    int table = kMainTable;
    io::CBlock_func::const_iterator arg = item.begin();
    if (!io::QueryUnamedValues(arg, id) || !io::QueryUnamedValues(arg, name) || !io::QueryUnamedValues(arg, table) ||
        !io::QueryUnamedValues(arg, version) || table < 0 || table >= kTableCount)
        return false;
    if (FindTable(id) >= 0) return true;  // made already
    io::CBlock block{BaseSimulationSetup::DefinitionBlockName(id)};
    if (m_files.LoadDefinition(block) != SolutionFileManager::kOK) return false;
    AString type = BaseSimulationSetup::ReadSetupTypeName(block);
    if (type.IsEmpty()) type = AString(BaseSimulationSetup::kBaseSimSetupType);
    BaseSimulationSetup* setup = CreateSimulationSetup(id, version, type);
    if (!setup) return false;
    // The creator may have put the setup in the main table, or in none.
    const int made = FindTable(id);
    if (made >= 0 && m_tables[made][id].setup != setup) {
        delete setup;  // the creator answered a setup it did not register under the id
        return false;
    }
    // A setup made in a different table is taken out first, because AddSimulationSetup refuses an
    // id that any table still holds. If the creator registered it nowhere, the raw pointer is
    // handed over instead. On failure AddSimulationSetup deletes the setup, so nothing is left to
    // release here.
    if (made != table) {
        std::unique_ptr<BaseSimulationSetup> owned = made >= 0 ? TakeSimulationSetup(id) : nullptr;
        if (!AddSimulationSetup(id, name, owned ? owned.release() : setup, version, table)) return false;
    }
    // CreateSimulationSetup registers with an empty name, so the stored one is set here even when
    // the table was already right.
    m_tables[table][id].name = name;
    bool whole = true;
    std::vector<long> solutionIDs;
    if (!BaseSimulationSetup::ReadSolutionIDs(block, solutionIDs)) whole = false;
    for (long solutionID : solutionIDs) whole = ReadStoredSolution(setup, solutionID) && whole;
    const io::ReadError read = setup->ReadDefinitionBlock(block);
    // The id is the one the manager's entry and the block's name give: a block naming another
    // one is damaged (taken as it is, the setup would write over that setup's definition).
    if (setup->GetID() != id) {
        setup->SetID(id);
        return false;
    }
    return whole && read == io::kReadOK;
}

// The solution belongs to this method until the setup accepts it, so each early return destroys
// it. A block naming a different id is refused. A partly read solution is kept, yet the result is
// false so that the loss is reported.
bool BaseSolutionManager::ReadStoredSolution(BaseSimulationSetup* setup, long solutionID)
{
    io::CBlock block{BaseSolution::DefinitionBlockName(solutionID)};
    if (m_files.LoadDefinition(block) != SolutionFileManager::kOK) return false;
    std::unique_ptr<BaseSolution> solution(setup->CreateSolution(solutionID, BaseSolution::ReadStoredVersion(block)));
    if (!solution) return false;
    const io::ReadError read = solution->ReadDefinitionBlock(block);
    if ((read != io::kReadOK && read != io::kReadPartDropped) || solution->GetID() != solutionID) return false;
    if (!setup->AddSolution(solution.get(), nullptr)) return false;
    solution.release();
    return read == io::kReadOK;
}

// Recreates one variation from its packed index key. The key names the setup, the solution, the
// variation and the version, and the first two must already exist.
bool BaseSolutionManager::ReadStoredVariation(const AString& packedKey)
{
    SolutionVariationKey key;
    if (!key.Unpack(packedKey)) return false;
    // Blocks of a setup rather than of a solution's variation are not variations.
    if (key.GetSimSetupKey() < 0 || key.GetSolutionKey() == SolutionVariationKey::kInvalidID) return true;
    auto* setup = dynamic_cast<BaseSimulationSetup*>(GetISimulationSetupByID(key.GetSimSetupKey(), true, true));
    auto* solution = setup ? dynamic_cast<BaseSolution*>(setup->GetISolutionByID(key.GetSolutionKey(), false)) : nullptr;
    if (!solution) return false;  // an orphan: its solution is gone
    const AString& variationKey = key.GetDesignVariationKey();
    const long version = key.GetVersion();
    if (solution->GetBaseSolutionVariation(variationKey, version)) return true;  // made already
    BaseSolutionVariation* variation = solution->CreateSolutionVariation(variationKey, version);
    if (!variation) return false;
    io::CBlock block{packedKey};
    const io::ReadError read = m_files.LoadSingleBlock(block) == SolutionFileManager::kOK
                                   ? variation->ReadVariationDataBlock(block)
                                   : io::kReadMissing;
    if (read == io::kReadOK) return true;
    // A partly read variation is kept although false is returned; one whose block is missing or
    // unreadable is deleted again, so no empty variation is left behind in the solution.
    if (read != io::kReadPartDropped) solution->DeleteVariation(variationKey, version);
    return false;
}

// Each write stands left of && so that a failure does not stop the remaining setups and solutions
// from being stored.
bool BaseSolutionManager::WriteSolutionDefinitions()
{
    bool stored = true;
    for (const auto& table : m_tables) {
        for (const auto& [id, entry] : table) {
            if (dynamic_cast<const ImportDataSetup*>(entry.setup)) continue;  // kept with the project
            stored = entry.setup->WriteDefinitionBlock() && stored;
            for (const auto& [solutionID, solution] : entry.setup->GetSolutions())
                stored = solution->StoreDefinitionBlock() && stored;
        }
    }
    return stored;
}

void BaseSolutionManager::WriteUtilityCollections(io::CBlock& block) const
{
    block << io::CBlock_named_value(AString(kNextUniqueID), io::CBlock_value(FetchNextUniqueID() - 1));
    WriteImportedData(block);
    // No block is written when there are no variables; BuildUtilityCollections then finds none and
    // leaves the list empty.
    if (m_outputVariables.empty()) return;
    io::CBlock variables{AString(kOutputVariables)};
    for (const OutputVariable& v : m_outputVariables)
        variables << io::CBlock_named_value(v.name, io::CBlock_value(v.expression));
    block << variables;
}

// The commit runs only after a successful preparation; otherwise the preparation's error code is
// returned and the original file is not replaced.
int BaseSolutionManager::SaveSolutionFile()
{
    const int prepared = PrepareSolutionFile();
    return prepared == SolutionFileManager::kOK ? CommitSolutionFile() : prepared;
}

// First half of a save. The file names are brought up to date before anything is written, and the
// definitions must be stored before WriteOriginalAside so that they are part of what it writes.
int BaseSolutionManager::PrepareSolutionFile()
{
    ReSyncSolutionFileName(true);
    WriteDefinitionBlock();
    WriteSolutionDefinitions();
    return m_files.WriteOriginalAside();
}

// Second half of a save, to be called after PrepareSolutionFile has succeeded. The project hears
// of the save only if the file was put in place, and is also told whether GetResultsNotPlaced()
// came back empty.
int BaseSolutionManager::CommitSolutionFile()
{
    const int result = m_files.PutOriginalInPlace();
    IProject* project = m_design ? m_design->GetIProject() : nullptr;
    if (result == SolutionFileManager::kOK && project) project->OnSolutionsSaved(GetResultsNotPlaced().IsEmpty());
    return result;
}

// Deletes the stored blocks whose setup or solution is no longer wanted and returns how many keys
// were dropped, or 0 if the index cannot be read. A setup counts as kept only if it is in
// setupIDs, so the caller must list the live ones too; a solution is also kept if it is registered
// now.
int BaseSolutionManager::RecoverUIDeletions(const std::vector<long>& setupIDs, const std::vector<long>& solutionIDs)
{
    std::list<AString> keys;
    if (m_files.IndexKeyList(keys, false) != SolutionFileManager::kOK) return 0;
    std::set<AString> dropped;
    for (const AString& packed : keys) {
        SolutionVariationKey key;
        if (!key.Unpack(packed)) continue;
        const long setup = key.GetSimSetupKey(), solution = key.GetSolutionKey();
        if (setup < 0) continue;
        const bool setupKept = std::find(setupIDs.begin(), setupIDs.end(), setup) != setupIDs.end();
        // A block without a solution id belongs to the setup itself, so only the setup test
        // decides about it.
        const bool solutionKept = solution == id::invalidID || m_solutions.count(solution) ||
                                  std::find(solutionIDs.begin(), solutionIDs.end(), solution) != solutionIDs.end();
        if (!setupKept || !solutionKept) dropped.insert(packed);
    }
    m_files.DeleteOldBlocks(dropped);
    return static_cast<int>(dropped.size());
}

// Writes the list of setups that ReadSolutionDefinitions reads back. Ids in kept name setups that
// are in no table at present but whose stored entries must survive: with kept = {7}, a stored
// entry for 7 is copied over if no table has 7, while a stored entry for 8 is not.
bool BaseSolutionManager::WriteDefinitionBlock(const std::set<long>& kept)
{
    io::CBlock stored{AString(kDefinitionBlock)};
    if (!kept.empty() && m_files.LoadDefinition(stored) != SolutionFileManager::kOK) stored = io::CBlock();
    io::CBlock definition{AString(kDefinitionBlock)};
    definition << io::CBlock_named_value(AString(kNextUniqueID), io::CBlock_value(FetchNextUniqueID() - 1));
    for (int table = 0; table < kTableCount; ++table) {
        for (const auto& [id, entry] : m_tables[table]) {
            if (dynamic_cast<const ImportDataSetup*>(entry.setup)) continue;  // kept with the project
            io::CBlock_func setup{AString(L"Setup")};
            // ReadStoredSetup reads these values by position, so their order and number must stay
            // the same on both sides.
            setup << io::CBlock_value(id) << io::CBlock_value(entry.name) << io::CBlock_value(table)
                  << io::CBlock_value(entry.setup ? entry.setup->GetVersionID() : entry.version);
            definition << setup;
        }
    }
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        if (item->ItemKind() != io::CBlock_item::kFunc || !item->Name().EqualsNoCase(AString(L"Setup"))) continue;
        long id = 0;
        io::CBlock_func::const_iterator arg = static_cast<const io::CBlock_func*>(item)->begin();
        // The FindTable test prevents a second entry for a setup that the loop above has already
        // written from the tables.
        if (io::QueryUnamedValues(arg, id) && kept.count(id) && FindTable(id) < 0) definition.Append(io::OwnedItem(*it));
    }
    return m_files.SaveDefinition(definition) == SolutionFileManager::kOK;
}

bool BaseSolutionManager::AddImportedData(std::unique_ptr<ImportDataSetup> item)
{
    if (!item) return false;
    // Both values are read before the call because item.release() is one of its arguments and the
    // order in which arguments are evaluated is not fixed.
    const long id = item->GetID();
    const AString name = item->GetName();
    if (!AddSimulationSetup(id, name, item.release(), 0, kImportedDataTable)) return false;
    // The solution is listed under the item's id again.
    for (const auto& [solutionID, solution] : m_tables[kImportedDataTable][id].setup->GetSolutions())
        RegisterSolution(id, solutionID, solution);
    return true;
}

// Returns null if the id is not in the imported table or the entry is not an imported item. The
// item's solutions leave the index together with it, so the index keeps no pointers to them if the
// caller destroys the item.
std::unique_ptr<ImportDataSetup> BaseSolutionManager::TakeImportedData(long id)
{
    const auto found = m_tables[kImportedDataTable].find(id);
    if (found == m_tables[kImportedDataTable].end() || !dynamic_cast<ImportDataSetup*>(found->second.setup))
        return nullptr;
    std::unique_ptr<ImportDataSetup> item(static_cast<ImportDataSetup*>(found->second.setup));
    m_tables[kImportedDataTable].erase(found);
    for (const auto& [solutionID, solution] : item->GetSolutions()) UnregisterSolution(solutionID);
    return item;
}

std::vector<ImportDataSetup*> BaseSolutionManager::GetImportedData() const
{
    std::vector<ImportDataSetup*> items;
    for (const auto& [id, entry] : m_tables[kImportedDataTable])
        if (auto* item = dynamic_cast<ImportDataSetup*>(entry.setup)) items.push_back(item);
    return items;
}

// Entries are matched by pointer, not by name, so another setup that happens to share the old name
// is not renamed.
void BaseSolutionManager::RenameImportedData(ImportDataSetup* item, const AString& name)
{
    if (!item) return;
    item->SetName(name);
    for (auto& table : m_tables)
        for (auto& [id, entry] : table)
            if (entry.setup == item) entry.name = name;
}

// Looks through all tables, imported items included, and ignores case. Passing the setup being
// renamed as except lets it keep its own name or change only the case.
bool BaseSolutionManager::IsSetupNameTaken(const AString& name, const ISimulationSetup* except) const
{
    for (const auto& table : m_tables)
        for (const auto& [id, entry] : table)
            if (entry.setup != except && entry.name.EqualsNoCase(name)) return true;
    return false;
}

ImportDataSetup* BaseSolutionManager::FindImportedData(const AString& name) const
{
    for (const auto& [id, entry] : m_tables[kImportedDataTable])
        if (entry.name.EqualsNoCase(name))
            if (auto* item = dynamic_cast<ImportDataSetup*>(entry.setup)) return item;
    return nullptr;
}

// An item without a solution, or whose data cannot be written, is left out entirely and makes the
// result false; the others are still written. With no items at all, no list is added to the block.
bool BaseSolutionManager::WriteImportedData(io::CBlock& block) const
{
    const std::vector<ImportDataSetup*> items = GetImportedData();
    if (items.empty()) return true;
    bool whole = true;
    io::CBlock list{AString(kImportedData)};
    for (const ImportDataSetup* item : items) {
        const ImportDataSolution* solution = item->GetImportDataSolution();
        io::CBlock stored{AString(L"Item")};
        stored << io::CBlock_named_value(AString(L"ID"), io::CBlock_value(item->GetID()))
               << io::CBlock_named_value(AString(L"Name"), io::CBlock_value(item->GetName()));
        if (!solution) {
            whole = false;
            continue;
        }
        stored << io::CBlock_named_value(AString(L"SolutionID"), io::CBlock_value(solution->GetID()));
        stored << io::CBlock_named_value(AString(L"Kind"),
                                         io::CBlock_value(AString(ImportDataSolution::KindWord(solution->GetImportKind()))));
        io::CBlock data{AString(L"Data")};
        if (!solution->WriteData(data)) {
            whole = false;
            continue;
        }
        stored << data;
        list << stored;
    }
    block << list;
    return whole;
}

// Reads the list WriteImportedData produces. An item that is incomplete, of unknown kind, or
// clashes with an existing id or imported name is dropped on its own, and reading goes on with the
// next. A missing list is not an error.
io::ReadError BaseSolutionManager::ReadImportedData(const io::CBlock& block)
{
    const io::CBlockPtr list = block.FindBlock(AString(kImportedData));
    if (!list || !block.Found()) return io::kReadOK;
    io::ReadError result = io::kReadOK;
    for (auto it = list->begin(); it != list->end(); ++it) {
        const io::CBlock_item* entry = io::CBlock::Item(it);
        if (entry->ItemKind() != io::CBlock_item::kBlock) continue;
        const auto& stored = *static_cast<const io::CBlock*>(entry);
        long id = id::invalidID, solutionID = id::invalidID;
        AString name, kind, error;
        // The solution keeps its id when the item stored a free one.
        if (const io::CBlock_named_value* v = stored.FindValue(AString(L"SolutionID")))
            if (!v->Value().Query(solutionID) || solutionID <= 0 || solutionID == id || GetISolutionByID(solutionID, true, true))
                solutionID = id::invalidID;
        const io::CBlock_named_value* idValue = stored.FindValue(AString(L"ID"));
        const io::CBlock_named_value* nameValue = stored.FindValue(AString(L"Name"));
        const io::CBlock_named_value* kindValue = stored.FindValue(AString(L"Kind"));
        if (!idValue || !idValue->Value().Query(id) || id <= 0 || !nameValue || !nameValue->Value().Query(name) ||
            name.Trimmed().IsEmpty() || !kindValue || !kindValue->Value().Query(kind) || FindTable(id) >= 0 ||
            FindImportedData(name)) {
            result = io::kReadPartDropped;
            continue;
        }
        auto item = std::make_unique<ImportDataSetup>(this, id, name);
        std::unique_ptr<ImportDataSolution> solution;
        if (kind.EqualsNoCase(AString(ImportDataSolution::KindWord(ImportDataSolution::kDataTable))))
            solution = std::make_unique<DataTableSolution>(item.get(), name, DataTableFormat(), false);
        else if (kind.EqualsNoCase(AString(ImportDataSolution::KindWord(ImportDataSolution::kNportData))))
            solution = std::make_unique<NportImportDataSolution>(item.get(), name, CNportDataObject());
        // A kind that matches neither word has left solution null, so it is caught here together
        // with missing or unreadable data.
        const io::CBlockPtr data = stored.FindBlock(AString(L"Data"));
        if (!solution || !data || !stored.Found() || !solution->ReadData(*data, error)) {
            result = io::kReadPartDropped;
            continue;
        }
        // Both ids are checked so that later ids do not collide with them. With 13 as the next id,
        // an item id of 12 changes nothing, while a solution id of 15 resets the counter from 15.
        for (long taken : {id, solutionID})
            if (taken >= FetchNextUniqueID()) {
                io::CBlock next;
                next << io::CBlock_named_value(AString(kNextUniqueID), io::CBlock_value(taken));
                ResetNextUniqueID(next);
            }
        // The id is set and the solution attached before the item is added, because
        // AddImportedData registers the solutions the item lists at that moment.
        solution->SetID(solutionID);
        item->SetImportDataSolution(solution.release());
        if (!AddImportedData(std::move(item))) result = io::kReadPartDropped;
    }
    return result;
}

bool BaseSolutionManager::IsValidOutputVariableName(const AString& name) const
{
    return name.IsLabel() && !FindOutputVariable(name);
}

// The pointer refers into the vector, so it is valid only until a variable is added or deleted.
const OutputVariable* BaseSolutionManager::FindOutputVariable(const AString& name) const
{
    for (const OutputVariable& v : m_outputVariables)
        if (v.name.EqualsNoCase(name)) return &v;
    return nullptr;
}

bool BaseSolutionManager::AddOutputVariable(const AString& name, const AString& expression)
{
    if (!IsValidOutputVariableName(name)) return false;
    m_outputVariables.push_back(OutputVariable{name, expression});
    return true;
}

// The new name may equal the old one or differ only in case, because the variable found under it
// is then the same one. Nothing is changed unless all checks pass.
bool BaseSolutionManager::EditOutputVariable(const AString& name, const AString& newName, const AString& expression)
{
    const OutputVariable* found = FindOutputVariable(name);
    const OutputVariable* taken = FindOutputVariable(newName);
    if (!found || !newName.IsLabel() || (taken && taken != found)) return false;
    // FindOutputVariable returns a const pointer; its distance from the start of the vector gives
    // the index of the element to modify.
    OutputVariable& variable = m_outputVariables[static_cast<size_t>(found - m_outputVariables.data())];
    variable.name = newName;
    variable.expression = expression;
    return true;
}

bool BaseSolutionManager::DeleteOutputVariable(const AString& name)
{
    const OutputVariable* found = FindOutputVariable(name);
    if (!found) return false;
    m_outputVariables.erase(m_outputVariables.begin() + (found - m_outputVariables.data()));
    return true;
}

// The name is appended to whatever the vector holds, so the returned count includes entries that
// were there before the call.
unsigned BaseSolutionManager::GetReportTypeNames(std::vector<AString>& names)
{
    names.push_back(AString(L"Standard"));
    return static_cast<unsigned>(names.size());
}
