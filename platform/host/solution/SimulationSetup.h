// Stands for the host's setup framework: the faces of a host-side setup (ISimulationSetup,
// ITaskSetup, IHierarchySimulationSetup) and its bases BaseSimulationSetup, HFSimulationSetup
// and HierarchySimulationSetup, which own the setup's solutions and sweep definitions.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/host/core/AString.h"
#include "platform/host/core/Block.h"
#include "platform/host/core/IDServer.h"

class BaseSolution;
class BaseSolutionManager;
class BrevixCommand;
class IDesignInstance;
class ISolution;
class SweepDefinition;
class Variable;

// The face of a host-side setup that the solution manager's lists hand out.
class ISimulationSetup {
public:
    virtual ~ISimulationSetup() = default;

    virtual const AString& GetName() const = 0;
    virtual long GetID() const = 0;
    virtual long GetVersionID() const = 0;
    virtual BaseSolutionManager* GetISolutionMgr() const = 0;
    // The setup's sweep definitions, in order (owned by the setup).
    virtual std::vector<const SweepDefinition*> GetSweepDefinitions() const = 0;
    // Whether the other setup defines the same simulation.
    virtual bool IsEqual(const ISimulationSetup* other) const = 0;
    virtual ISolution* GetDefaultISolution() const = 0;
    virtual ISolution* GetISolutionByID(long id, bool includeDeleted) const = 0;
    // Appends the setup's solutions in id order; answers the list's new length.
    virtual unsigned GetISolutionList(std::vector<ISolution*>& solutions) const = 0;
    // Appends the variables the setup offers reports of a domain; answers the list's length.
    virtual int GetVariables(std::vector<Variable*>& variables, int a, int domain) = 0;
};

// The solution a script or a report names, among the analysis setups of the manager: "SETUP"
// is the setup's default solution, "SETUP : SOLUTION" the setup's solution of that name or
// global name (names ignore case, blanks around them do not count). Null when none is.
ISolution* FindNamedSolution(const BaseSolutionManager* manager, const AString& name);

// The face through which the run framework hands a setup a run.
class ITaskSetup {
public:
    virtual ~ITaskSetup() = default;
    // Starts the run of the setup for a design instance (the two numbers and the list are
    // the run framework's); answers 0 when the run was handed on, else an error code.
    virtual int StartSingleSimulation(IDesignInstance* instance, long a, long b, const std::vector<long>* list) = 0;
};

// The face through which a setup of a hierarchical design runs a ready netlist.
class IHierarchySimulationSetup {
public:
    virtual ~IHierarchySimulationSetup() = default;
    // Starts a run of the netlist; answers the run status (1 for an empty netlist).
    virtual int SimulateWithNetlist(IDesignInstance* instance, const AString& netlist) = 0;
};

class BaseSimulationSetup : public ISimulationSetup, public ITaskSetup {
public:
    // The type name of the host's own plain setup (a stored setup of no product's kind).
    static constexpr const wchar_t* kBaseSimSetupType = L"BaseSimSetup";
    // The answer of a run that cannot start without a design instance.
    static constexpr int kNoInstance = 5003;

    BaseSimulationSetup();
    // A new setup of a name.
    BaseSimulationSetup(BaseSolutionManager* manager, const AString& name);
    // A stored setup recreated with its id and version.
    BaseSimulationSetup(BaseSolutionManager* manager, long id, long versionID);
    // Deletes the setup's solutions and sweep definitions.
    ~BaseSimulationSetup() override;
    BaseSimulationSetup(const BaseSimulationSetup&) = delete;
    BaseSimulationSetup& operator=(const BaseSimulationSetup&) = delete;

    // ISimulationSetup
    const AString& GetName() const override { return m_name; }
    long GetID() const override { return m_id; }
    long GetVersionID() const override { return m_version; }
    BaseSolutionManager* GetISolutionMgr() const override { return m_manager; }
    std::vector<const SweepDefinition*> GetSweepDefinitions() const override;
    // The same type name and the same sweep definitions in the same order.
    bool IsEqual(const ISimulationSetup* other) const override;
    ISolution* GetDefaultISolution() const override;
    // A solution taken out by DeleteSolution (and kept by its command) counts only with
    // `includeDeleted`.
    ISolution* GetISolutionByID(long id, bool includeDeleted) const override;
    unsigned GetISolutionList(std::vector<ISolution*>& solutions) const override;
    // The variables reports may use: the manager's design's, then its project's (appended).
    int GetVariables(std::vector<Variable*>& variables, int a, int domain) override;

    // ITaskSetup: hands the run to the run framework (the manager's AnalyzeInstance).
    int StartSingleSimulation(IDesignInstance* instance, long a, long b, const std::vector<long>* list) override;

    // Creators. CreateSolution makes the solution of a stored id and version (the manager
    // calls it while it reads the solution file and adds it); it becomes the default
    // solution when it is the next one AddSolution adds. CreateDefaultSolution adds a new
    // solution of a name as the default solution. Products override both to make their
    // own kind.
    virtual BaseSolution* CreateSolution(long id, long versionID);
    virtual void CreateDefaultSolution(const AString& name);

    // Versions. An edit of the setup's definition moves its version on by one, and the
    // version of each of its solutions with it; with a command, undo moves them back and
    // redo on again. NonUndoableInvalidateAll does the same without a command.
    virtual void Invalidate(BrevixCommand* command);
    virtual void NonUndoableInvalidateAll();

    virtual void SetName(const AString& name) { m_name = name; }
    virtual void SetID(long id) { m_id = id; }
    void SetVersionID(long version) { m_version = version; }
    void SetSolutionManager(BaseSolutionManager* manager) { m_manager = manager; }
    // The type name stored with the setup (the plain setup's is kBaseSimSetupType).
    virtual AString GetSimSetupTypeName() const { return AString(kBaseSimSetupType); }
    // The name of the setup's definition block in the solution file ("SimSetup" and the id).
    virtual AString GetBlockDefinitionName() const;
    static AString DefinitionBlockName(long id);

    // Solutions, owned by the setup and kept by id. AddSolution takes the solution over
    // (an invalid id gets a new one from the manager; a solution of no setup becomes this
    // one's); false, the solution staying the caller's, for null, a solution of another
    // setup or an id the setup already holds. DeleteSolution takes it out:
    // with a command the command keeps it until the command goes (undo puts the same
    // object back), without one it is deleted. Both tell the manager.
    virtual bool AddSolution(BaseSolution* solution, BrevixCommand* command);
    virtual bool DeleteSolution(BaseSolution* solution, BrevixCommand* command);
    const std::map<long, BaseSolution*>& GetSolutions() const { return m_solutions; }
    // Whether the solution of the id was taken out by DeleteSolution and is kept by its
    // command.
    virtual bool IsDeletedSolution(long id) const { return m_deletedSolutions.count(id) != 0; }
    BaseSolution* GetDefaultSolution() const { return m_defaultSolution; }
    // The default solution: one of the setup's, null, or a solution not added yet, which
    // becomes the default when it is the next one added.
    void SetDefaultSolution(BaseSolution* solution);

    // Sweep definitions: the setup takes the definition over.
    void AddSweepDefinition(SweepDefinition* definition);
    void ClearSweepDefinitions();

    // The definition block kept in the solution file: name, id, version, type, the ids of
    // the solutions ("Solutions"), the default solution's id ("DefaultSolution", set again
    // on reading when the setup holds that solution) and sweep definitions. Read answers kReadMissing without a
    // name, kReadPartDropped when a sweep definition was unusable (it is skipped), else
    // kReadOK. The solutions are the manager's to recreate (ReadSolutionIDs).
    virtual io::ReadError ReadDefinitionBlock(const io::CBlock& block);
    // The solution ids a definition block lists, in order; false when the list is unusable.
    static bool ReadSolutionIDs(const io::CBlock& block, std::vector<long>& ids);
    // The setup type name a definition block holds (empty when it holds none).
    static AString ReadSetupTypeName(const io::CBlock& block);
    virtual bool WriteDefinitionBlock(io::CBlock& block);
    // Stores the definition block in the manager's solution file.
    virtual bool WriteDefinitionBlock();
    // The setup's part of the project file: the plain setup keeps nothing there.
    virtual io::ReadError DesignFileRead(const io::CBlock& block);
    virtual bool DesignFileWrite(io::CBlock& block);

    // Host-kept questions with the plain setup's answers.
    virtual bool NeedsToSimulate(IDesignInstance* instance) const { return instance != nullptr; }
    virtual bool IsActive() const { return true; }

    // A solution of the setup is being destroyed: the setup forgets every pointer to it.
    void SolutionDestroyed(const BaseSolution* solution);

    // Lives as long as the setup: records of its commands hold it weakly to know whether
    // the setup is still there.
    std::weak_ptr<const int> GetLifeToken() const { return m_life; }

protected:
    // Adds a new solution as the default one (deleted when it cannot be added).
    void AddDefaultSolution(BaseSolution* solution);

private:
    friend class SolutionListChange;
    friend class SetupVersionChange;
    // Puts a solution back into, or takes it out of, the table (for the undo records).
    void InsertSolution(BaseSolution* solution, bool makeDefault);
    // `kept`: a command record keeps the solution taken out (IsDeletedSolution).
    void RemoveSolution(BaseSolution* solution, bool kept);
    // Moves the versions of the setup and of its solutions by `step`.
    void MoveVersions(long step);

    BaseSolutionManager* m_manager = nullptr;
    AString m_name;
    long m_id = id::invalidID;
    long m_version = 0;
    std::map<long, BaseSolution*> m_solutions;  // owned
    BaseSolution* m_defaultSolution = nullptr;
    BaseSolution* m_pendingDefault = nullptr;  // compared only, never followed
    std::map<long, BaseSolution*> m_deletedSolutions;  // kept by command records
    std::vector<std::unique_ptr<SweepDefinition>> m_sweeps;
    std::shared_ptr<const int> m_life = std::make_shared<const int>(0);
};

// The host's setup of a high-frequency analysis: the plain setup whose solutions are
// HFSolutions.
class HFSimulationSetup : public BaseSimulationSetup {
public:
    using BaseSimulationSetup::BaseSimulationSetup;
    BaseSolution* CreateSolution(long id, long versionID) override;
    void CreateDefaultSolution(const AString& name) override;
};

// The host's setup of a hierarchical design: runs a ready netlist through the manager.
class HierarchySimulationSetup : public HFSimulationSetup, public IHierarchySimulationSetup {
public:
    using HFSimulationSetup::HFSimulationSetup;
    // An empty netlist: status 1, no run; otherwise the run is handed on (status 0) and the
    // netlist kept as the last one run.
    int SimulateWithNetlist(IDesignInstance* instance, const AString& netlist) override;
    const AString& GetLastNetlist() const { return m_lastNetlist; }

private:
    AString m_lastNetlist;
};
