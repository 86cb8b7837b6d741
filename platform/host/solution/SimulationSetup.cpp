/*
 * Holds a setup's solutions in a table keyed by id, keeps their versions in step with the setup's,
 * and stores the setup as a definition block. AddSolution and DeleteSolution check their argument,
 * then change the table through InsertSolution and RemoveSolution, which also tell the manager;
 * with a command they leave a record that replays the same two helpers on undo and redo. The
 * default solution may be named before it is added, and stays pending until the next insertion.
 * Reading a definition block sets the default from solutions already in the table, so these have
 * to be added first. Runs are passed on to the manager.
 */
#include "platform/host/solution/SimulationSetup.h"

#include "platform/host/core/Command.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/EditorServices.h"
#include "platform/host/solution/BaseSolution.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/host/solution/HFSolution.h"
#include "platform/host/values/Sweep.h"
#include "platform/host/values/Variable.h"

namespace {
const wchar_t* const kName = L"Name";
const wchar_t* const kID = L"ID";
const wchar_t* const kVersionID = L"VersionID";
const wchar_t* const kSetupType = L"SetupType";
const wchar_t* const kSolutions = L"Solutions";
const wchar_t* const kDefaultSolution = L"DefaultSolution";
}  // namespace

// A solution added to or deleted from a setup under a command. Whoever holds the solution
// out of the setup's table owns it: the record after a deletion, or after the undo of an
// addition; the record deletes it when it goes in that state. A record that outlives its
// setup does nothing more than that.
class SolutionListChange : public BrevixDeltaState {
public:
    SolutionListChange(BaseSimulationSetup* setup, BaseSolution* solution, bool added, bool wasDefault)
        : m_setup(setup), m_life(setup->GetLifeToken()), m_solution(solution), m_added(added),
          m_wasDefault(wasDefault)
    {
    }
    ~SolutionListChange() override
    {
        // Equal flags mean the setup holds the solution: an addition that stands (true, true) or a
        // deletion that was undone (false, false). In the two mixed states the record is the owner
        // and has to delete it.
        if (m_added == IsStateChangeDone()) return;
        // The solution still points to its setup; when that is gone the pointer is cleared first,
        // so that nothing run by the delete can follow it.
        if (m_life.expired()) m_solution->SetISimulationSetup(nullptr);
        delete m_solution;
    }

    bool UndoIt() override
    {
        // A change already undone is refused, as a second pass would insert or remove the solution
        // twice. The life token is tested before m_setup is touched.
        if (!IsStateChangeDone() || m_life.expired()) return false;
        // Undo is the opposite of the recorded change: for a deletion m_added is false, so
        // Apply(true) puts the solution back, as the default if it was that before.
        Apply(!m_added);
        return BrevixDeltaState::UndoIt();
    }
    bool RedoIt() override
    {
        if (IsStateChangeDone() || m_life.expired()) return false;
        Apply(m_added);
        return BrevixDeltaState::RedoIt();
    }

private:
    void Apply(bool insert)
    {
        // Works on the table directly, because DeleteSolution without a command would delete the
        // object this record has to keep. Removal passes true for `kept`, so the solution can
        // still be found by id among the deleted ones.
        if (insert)
            m_setup->InsertSolution(m_solution, m_wasDefault);
        else
            m_setup->RemoveSolution(m_solution, true);
    }

    // Not owned, and to be followed only while m_life has not expired.
    BaseSimulationSetup* m_setup;
    std::weak_ptr<const int> m_life;
    BaseSolution* m_solution;
    bool m_added;
    bool m_wasDefault;
};

// An edit of a setup's definition: the versions of the setup and of its solutions moved
// on by one. Undo moves them back, redo on again; nothing once the setup is gone.
class SetupVersionChange : public BrevixDeltaState {
public:
    explicit SetupVersionChange(BaseSimulationSetup* setup) : m_setup(setup), m_life(setup->GetLifeToken()) {}

    bool UndoIt() override
    {
        if (!IsStateChangeDone() || m_life.expired()) return false;
        // Moves the solutions in the table at this moment, so it counts on records being undone in
        // reverse order: a solution deleted after the edit must be back before its version is
        // moved.
        m_setup->MoveVersions(-1);
        return BrevixDeltaState::UndoIt();
    }
    bool RedoIt() override
    {
        if (IsStateChangeDone() || m_life.expired()) return false;
        m_setup->MoveVersions(1);
        return BrevixDeltaState::RedoIt();
    }

private:
    BaseSimulationSetup* m_setup;
    std::weak_ptr<const int> m_life;
};

BaseSimulationSetup::BaseSimulationSetup() = default;

BaseSimulationSetup::BaseSimulationSetup(BaseSolutionManager* manager, const AString& name)
    : m_manager(manager), m_name(name)
{
}

BaseSimulationSetup::BaseSimulationSetup(BaseSolutionManager* manager, long id, long versionID)
    : m_manager(manager), m_id(id), m_version(versionID)
{
}

BaseSimulationSetup::~BaseSimulationSetup()
{
    // The table is emptied before the deletes, so that a SolutionDestroyed call made during one
    // finds nothing and cannot erase from the map being walked. Solutions in m_deletedSolutions
    // are left alone, since their command records own them.
    std::map<long, BaseSolution*> solutions;
    solutions.swap(m_solutions);
    m_defaultSolution = m_pendingDefault = nullptr;
    for (auto& [id, solution] : solutions) {
        if (m_manager) m_manager->UnregisterSolution(id);
        delete solution;
    }
}

std::vector<const SweepDefinition*> BaseSimulationSetup::GetSweepDefinitions() const
{
    std::vector<const SweepDefinition*> out;
    for (const auto& sweep : m_sweeps) out.push_back(sweep.get());
    return out;
}

// Name, id, version and solutions do not count. A null `other` fails the cast and so is unequal,
// and the same sweeps in another order are unequal too.
bool BaseSimulationSetup::IsEqual(const ISimulationSetup* other) const
{
    const auto* setup = dynamic_cast<const BaseSimulationSetup*>(other);
    if (!setup || setup->GetSimSetupTypeName() != GetSimSetupTypeName()) return false;
    const std::vector<const SweepDefinition*> theirs = setup->GetSweepDefinitions();
    if (theirs.size() != m_sweeps.size()) return false;
    for (size_t i = 0; i < theirs.size(); ++i)
        if (!(*theirs[i] == *m_sweeps[i])) return false;
    return true;
}

ISolution* BaseSimulationSetup::GetDefaultISolution() const { return m_defaultSolution; }

ISolution* BaseSimulationSetup::GetISolutionByID(long id, bool includeDeleted) const
{
    const auto found = m_solutions.find(id);
    // The live table is asked first; a kept solution is answered only if no live one has the id.
    if (found != m_solutions.end()) return found->second;
    if (!includeDeleted) return nullptr;
    const auto deleted = m_deletedSolutions.find(id);
    return deleted == m_deletedSolutions.end() ? nullptr : deleted->second;
}

unsigned BaseSimulationSetup::GetISolutionList(std::vector<ISolution*>& solutions) const
{
    for (const auto& entry : m_solutions) solutions.push_back(entry.second);
    // Counts what the caller's list already held: 2 entries before and 3 solutions give 5.
    return static_cast<unsigned>(solutions.size());
}

int BaseSimulationSetup::GetVariables(std::vector<Variable*>& variables, int, int)
{
    auto* design = m_manager ? dynamic_cast<DesignBase*>(m_manager->GetIDesign()) : nullptr;
    if (!design) return static_cast<int>(variables.size());
    // Fetched into a list of its own and then appended, so the caller's earlier entries do not
    // depend on what the design does with the list it is given.
    std::vector<Variable*> own;
    design->GetVariables(own, false);
    variables.insert(variables.end(), own.begin(), own.end());
    if (const IVariableServer* project = valueutils::GetProjectVariableServer(design)) {
        // Emptied so that the design's variables, already appended, do not go in again with the
        // project's.
        own.clear();
        project->GetVariables(own);
        variables.insert(variables.end(), own.begin(), own.end());
    }
    return static_cast<int>(variables.size());
}

int BaseSimulationSetup::StartSingleSimulation(IDesignInstance* instance, long a, long b, const std::vector<long>*)
{
    // Tested before the manager, so a missing instance answers kNoInstance even in a setup without
    // a manager. The final 0 says only that the run was handed on, not how it ended.
    if (!instance) return kNoInstance;
    if (!m_manager) return 1;
    m_manager->AnalyzeInstance(instance, static_cast<int>(a), static_cast<int>(b));
    return 0;
}

BaseSolution* BaseSimulationSetup::CreateSolution(long id, long versionID)
{
    auto* solution = new BaseSolution(this, id, versionID);
    // The solution is not in the table yet, so this only marks it as pending; ownership stays with
    // the caller until AddSolution takes it. A second solution created before the first is added
    // moves the mark to the second.
    SetDefaultSolution(solution);
    return solution;
}

void BaseSimulationSetup::CreateDefaultSolution(const AString& name)
{
    AddDefaultSolution(new BaseSolution(this, name));
}

void BaseSimulationSetup::AddDefaultSolution(BaseSolution* solution)
{
    // Has to come before AddSolution, because InsertSolution turns the pending mark into the
    // default.
    SetDefaultSolution(solution);
    if (!AddSolution(solution, nullptr)) delete solution;
}

void BaseSimulationSetup::Invalidate(BrevixCommand* command)
{
    MoveVersions(1);
    if (command) command->AddDeltaState(new SetupVersionChange(this));
}

void BaseSimulationSetup::NonUndoableInvalidateAll() { MoveVersions(1); }

// Setup and solutions move by the same step, so their differences stay: a setup at 4 with
// solutions at 4 and 3 goes to 5, 5 and 4. Solutions kept by command records are not in the table
// and do not move.
void BaseSimulationSetup::MoveVersions(long step)
{
    m_version += step;
    for (auto& [id, solution] : m_solutions) solution->SetVersionID(solution->GetVersionID() + step);
}

AString BaseSimulationSetup::GetBlockDefinitionName() const { return DefinitionBlockName(m_id); }

AString BaseSimulationSetup::DefinitionBlockName(long id) { return AString::Format(L"SimSetup%ld", id); }

bool BaseSimulationSetup::AddSolution(BaseSolution* solution, BrevixCommand* command)
{
    if (!solution || (solution->GetISimulationSetup() && solution->GetISimulationSetup() != this)) return false;
    // Without a manager the new id is one above the highest in the table: ids 2 and 7 give 8, and
    // an empty table gives 1.
    if (solution->GetID() == id::invalidID)
        solution->SetID(m_manager ? m_manager->NewUniqueID() : (m_solutions.empty() ? 1 : m_solutions.rbegin()->first + 1));
    // Tested before the solution is tied to this setup, since InsertSolution would overwrite the
    // entry that has this id.
    if (m_solutions.count(solution->GetID())) return false;
    solution->SetISimulationSetup(this);
    InsertSolution(solution, false);
    if (command) command->AddDeltaState(new SolutionListChange(this, solution, true, false));
    return true;
}

bool BaseSimulationSetup::DeleteSolution(BaseSolution* solution, BrevixCommand* command)
{
    if (!solution) return false;
    const auto found = m_solutions.find(solution->GetID());
    // The pointer is compared as well as the id, so another object with the same id does not take
    // out the one held here.
    if (found == m_solutions.end() || found->second != solution) return false;
    // Read before RemoveSolution, which clears the default; the record needs it to restore the
    // default on undo.
    const bool wasDefault = m_defaultSolution == solution;
    RemoveSolution(solution, command != nullptr);
    if (command)
        command->AddDeltaState(new SolutionListChange(this, solution, false, wasDefault));
    else
        delete solution;
    return true;
}

void BaseSimulationSetup::SetDefaultSolution(BaseSolution* solution)
{
    m_pendingDefault = nullptr;
    if (!solution) {
        m_defaultSolution = nullptr;
        return;
    }
    // Only the very object in the table becomes the default at once. One that is not there, even
    // if its id is, becomes pending.
    const auto found = m_solutions.find(solution->GetID());
    if (found != m_solutions.end() && found->second == solution)
        m_defaultSolution = solution;
    else
        m_pendingDefault = solution;
}

void BaseSimulationSetup::InsertSolution(BaseSolution* solution, bool makeDefault)
{
    m_solutions[solution->GetID()] = solution;
    // On undo of a deletion the id moves from the deleted table back to the live one.
    m_deletedSolutions.erase(solution->GetID());
    if (makeDefault || solution == m_pendingDefault) m_defaultSolution = solution;
    // Cleared whichever solution came in: with A pending, adding B drops the mark, and A does not
    // become the default when it is added later.
    m_pendingDefault = nullptr;
    if (m_manager) m_manager->RegisterSolution(m_id, solution->GetID(), solution);
}

void BaseSimulationSetup::RemoveSolution(BaseSolution* solution, bool kept)
{
    m_solutions.erase(solution->GetID());
    if (kept) m_deletedSolutions[solution->GetID()] = solution;
    // No other solution takes its place; the setup has no default until one is set.
    if (m_defaultSolution == solution) m_defaultSolution = nullptr;
    if (m_manager) m_manager->UnregisterSolution(solution->GetID());
}

void BaseSimulationSetup::SolutionDestroyed(const BaseSolution* solution)
{
    if (m_pendingDefault == solution) m_pendingDefault = nullptr;
    if (m_defaultSolution == solution) m_defaultSolution = nullptr;
    for (auto* table : {&m_solutions, &m_deletedSolutions}) {
        const auto found = table->find(solution->GetID());
        // An id can stand for a different object in either table, so an entry goes only if it
        // points to the solution being destroyed.
        if (found == table->end() || found->second != solution) continue;
        // Only live solutions are registered; a kept one was unregistered when RemoveSolution took
        // it out.
        if (table == &m_solutions && m_manager) m_manager->UnregisterSolution(solution->GetID());
        table->erase(found);
    }
}

void BaseSimulationSetup::AddSweepDefinition(SweepDefinition* definition)
{
    if (definition) m_sweeps.emplace_back(definition);
}

void BaseSimulationSetup::ClearSweepDefinitions() { m_sweeps.clear(); }

io::ReadError BaseSimulationSetup::ReadDefinitionBlock(const io::CBlock& block)
{
    AString name;
    const io::CBlock_named_value* nameValue = block.FindValue(AString(kName));
    // Tested before any member is changed, so a block without a name leaves the setup as it was.
    // From here on an absent entry keeps the present value, and an unusable one is reported while
    // reading goes on.
    if (!nameValue || !nameValue->Value().Query(name)) return io::kReadMissing;
    m_name = name;
    io::ReadError result = io::kReadOK;
    long number = 0;
    if (const io::CBlock_named_value* v = block.FindValue(AString(kID))) {
        if (v->Value().Query(number)) m_id = number; else result = io::kReadPartDropped;
    }
    if (const io::CBlock_named_value* v = block.FindValue(AString(kVersionID))) {
        if (v->Value().Query(number)) m_version = number; else result = io::kReadPartDropped;
    }
    std::vector<long> ids;
    if (!ReadSolutionIDs(block, ids)) result = io::kReadPartDropped;
    if (const io::CBlock_named_value* v = block.FindValue(AString(kDefaultSolution))) {
        if (v->Value().Query(number)) {
            // An id not in the table, such as the invalid one written for a setup without a
            // default, leads to no default.
            const auto found = m_solutions.find(number);
            SetDefaultSolution(found == m_solutions.end() ? nullptr : found->second);
        } else {
            result = io::kReadPartDropped;
        }
    }
    // The block's sweeps replace the present ones; without this, reading into a filled setup would
    // add to them.
    ClearSweepDefinitions();
    const AString keyword = SweepDefinition::GetDataKeyword();
    for (auto it = block.begin(); it != block.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        // The kind test is what permits the cast to CBlock below.
        if (item->ItemKind() != io::CBlock_item::kBlock || !item->Name().EqualsNoCase(keyword)) continue;
        auto sweep = std::make_unique<SweepDefinition>();
        if (sweep->Read(*static_cast<const io::CBlock*>(item)) == io::kReadOK)
            m_sweeps.push_back(std::move(sweep));
        else
            result = io::kReadPartDropped;
    }
    return result;
}

bool BaseSimulationSetup::WriteDefinitionBlock(io::CBlock& block)
{
    block << io::CBlock_named_value(AString(kName), io::CBlock_value(m_name))
          << io::CBlock_named_value(AString(kID), io::CBlock_value(m_id))
          << io::CBlock_named_value(AString(kVersionID), io::CBlock_value(m_version))
          << io::CBlock_named_value(AString(kSetupType), io::CBlock_value(GetSimSetupTypeName()));
    io::CBlock_func solutions{AString(kSolutions)};
    // Written in ascending id order, as the map is sorted. Solutions kept by command records are
    // left out.
    for (const auto& entry : m_solutions) solutions << io::CBlock_value(entry.first);
    block << solutions;
    block << io::CBlock_named_value(AString(kDefaultSolution),
                                    io::CBlock_value(m_defaultSolution ? m_defaultSolution->GetID() : id::invalidID));
    for (const auto& sweep : m_sweeps) {
        io::CBlock sweepBlock{SweepDefinition::GetDataKeyword()};
        sweep->Write(sweepBlock);
        block << sweepBlock;
    }
    return !block.Error();
}

bool BaseSimulationSetup::WriteDefinitionBlock()
{
    if (!m_manager) return false;
    io::CBlock block{GetBlockDefinitionName()};
    // The block is saved only if it was filled without error, so a failed write does not reach the
    // solution file.
    return WriteDefinitionBlock(block) &&
           m_manager->GetSolutionFileManager().SaveDefinition(block) == SolutionFileManager::kOK;
}

bool BaseSimulationSetup::ReadSolutionIDs(const io::CBlock& block, std::vector<long>& ids)
{
    const io::CBlock_func* list = block.FindFunc(AString(kSolutions));
    // No list counts as an empty one and is no error.
    if (!list) return true;
    // The loop has no step of its own and relies on QueryUnamedValues to move the iterator. When a
    // value is unusable, the ids before it stay in `ids`.
    for (auto it = list->begin(); !it.AtEnd();) {
        long id = 0;
        if (!io::QueryUnamedValues(it, id)) return false;
        ids.push_back(id);
    }
    return true;
}

AString BaseSimulationSetup::ReadSetupTypeName(const io::CBlock& block)
{
    AString type;
    if (const io::CBlock_named_value* v = block.FindValue(AString(kSetupType))) v->Value().Query(type);
    return type;
}

io::ReadError BaseSimulationSetup::DesignFileRead(const io::CBlock&) { return io::kReadOK; }

bool BaseSimulationSetup::DesignFileWrite(io::CBlock&) { return true; }

int HierarchySimulationSetup::SimulateWithNetlist(IDesignInstance* instance, const AString& netlist)
{
    if (netlist.IsEmpty()) return 1;
    // Stored before the run is handed on, so that GetLastNetlist already answers it during the
    // manager's call.
    m_lastNetlist = netlist;
    // Narrows each error code to 1, so kNoInstance does not show here.
    return StartSingleSimulation(instance, 0, 0, nullptr) == 0 ? 0 : 1;
}

BaseSolution* HFSimulationSetup::CreateSolution(long id, long versionID)
{
    auto* solution = new HFSolution(this, id, versionID);
    SetDefaultSolution(solution);
    return solution;
}

void HFSimulationSetup::CreateDefaultSolution(const AString& name) { AddDefaultSolution(new HFSolution(this, name)); }

ISolution* FindNamedSolution(const BaseSolutionManager* manager, const AString& name)
{
    if (!manager) return nullptr;
    const size_t colon = name.find(L':');
    // Without a colon substr takes the whole name. Only the first colon splits: "A : B" gives
    // setup "A" and solution "B" after trimming.
    const AString setupName = AString(std::wstring(name.substr(0, colon))).Trimmed();
    ISimulationSetup* setup = setupName.IsEmpty() ? nullptr : manager->GetISimulationSetup(setupName, false, false);
    if (!setup) return nullptr;
    if (colon == AString::npos) return setup->GetDefaultISolution();
    const AString solutionName = AString(std::wstring(name.substr(colon + 1))).Trimmed();
    std::vector<ISolution*> solutions;
    setup->GetISolutionList(solutions);
    // The part after the colon is compared with the solution's own name, the whole trimmed text
    // with its global name. If several match, the lowest id wins, as the list is in id order.
    for (ISolution* s : solutions)
        if (s && (s->GetSolutionName().EqualsNoCase(solutionName) || s->GetGlobalSolutionName().EqualsNoCase(name.Trimmed())))
            return s;
    return nullptr;
}
