// Stands for the host's solution-manager base (BaseSolutionManager): the design's tables of
// host-side setups and their solutions by id, its id server, solution file and variation ids,
// the output variables, and the design-block parts the host keeps for it.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/host/core/AString.h"
#include "platform/host/core/Block.h"
#include "platform/host/core/IDServer.h"
#include "platform/host/solution/SolutionFileManager.h"
#include "platform/host/solution/VariationIndex.h"

class BaseSimulationSetup;
class BrevixCommand;
class ImportDataSetup;
class IDesign;
class IDesignInstance;
class ISimulationSetup;
class ISolution;

// An output variable of the design: a named expression over the solutions' quantities.
struct OutputVariable {
    AString name;
    AString expression;
};

class BaseSolutionManager : public BrevixIDServer {
public:
    // The name of the block that holds a finished variation's blocks for the solution file.
    static const wchar_t* const kContainerBlock;  // "SolutionBlocks"
    // The manager's own definition block in the solution file.
    static const wchar_t* const kDefinitionBlock;  // "SolutionManagerDefinition"

    // Setup tables: the main one and the further ones the lists add on request (the
    // second with the flag b, the third and fourth with the flag a).
    enum SetupTable : int { kMainTable = 0, kSecondTable = 1, kThirdTable = 2, kFourthTable = 3, kTableCount = 4 };
    struct SetupEntry {
        BaseSimulationSetup* setup = nullptr;  // owned by the table
        AString name;
        long version = 0;
    };

    explicit BaseSolutionManager(IDesign* design = nullptr);
    // Deletes the setups still in the tables.
    virtual ~BaseSolutionManager();
    BaseSolutionManager(const BaseSolutionManager&) = delete;
    BaseSolutionManager& operator=(const BaseSolutionManager&) = delete;

    IDesign* GetIDesign() const { return m_design; }
    // The design a manager made without one belongs to (its design sets it when it takes
    // the manager over).
    void SetIDesign(IDesign* design) { m_design = design; }

    // Marks the solutions selected by `mask` out of date.
    virtual void Invalidate(BrevixCommand* /*command*/, unsigned mask)
    {
        ++m_invalidations;
        m_lastMask = mask;
    }
    // Makes the manager fit the design (new or about to be read): the solution file follows
    // the design's project (ReSyncSolutionFileName(false)). The flag is the host's.
    virtual void InitializeFromDesign(bool flag);
    // Reads the data extractors' block ("SimDataExtractors"): kept as read.
    virtual io::ReadError DesignFileRead(const io::CBlock& block);
    // Fills the data extractors' block; answers whether it wrote anything.
    virtual bool DesignFileWrite(io::CBlock& block);
    // Whether a working copy of the solution file left by an earlier session can be recovered.
    virtual bool CanRecoverSolutions() const { return m_files.CanRecover(); }
    // Whether the solutions were read from such a working copy.
    bool IsRecovered() const { return m_files.IsRecovered(); }
    // The names of the traces the solutions offer to reports.
    virtual void GetAvailableTraces(std::vector<AString>& /*traces*/) {}
    // Analyses the instance's setups (the two numbers are the host's selection flags).
    virtual void AnalyzeInstance(IDesignInstance* instance, int /*a*/, int /*b*/)
    {
        ++m_analyses;
        m_lastAnalyzed = instance;
    }
    int GetAnalysisCount() const { return m_analyses; }
    IDesignInstance* GetLastAnalyzedInstance() const { return m_lastAnalyzed; }
    // Whether a solution of the main table's setups holds results (none until a run made
    // one or the solution file brought them back).
    virtual bool HasSolutions() const;
    // The registered solutions of the main table's setups that hold results (marked so, or
    // listing a solved variation), in solution-id order.
    virtual void GetValidISolutionList(std::vector<ISolution*>& solutions);
    // A design instance applied a design variation: the variation key becomes the current
    // variation of every setup of the list that the tables hold under its id (others are
    // passed over), and the instance's current variation, so that its runs and reports
    // use it.
    virtual void NotifyDesignInstance(IDesignInstance* instance, const AString& variationKey,
                                      const std::map<long, ISimulationSetup*>& setups);
    struct Notification {
        IDesignInstance* instance = nullptr;
        AString variationKey;
        std::vector<long> setupIDs;
    };
    int GetNotificationCount() const { return m_notifications; }
    const Notification& GetLastNotification() const { return m_lastNotification; }
    // The current variation of a setup: the key last made current for it; null while none was.
    const AString* GetCurrentVariation(long setupID) const;

    int GetInvalidationCount() const { return m_invalidations; }
    unsigned GetLastInvalidationMask() const { return m_lastMask; }
    int GetInitializationCount() const { return m_initializations; }

    // Setup tables. AddSimulationSetup takes the setup over under its id (false, setup
    // deleted, when the id is taken in any table or the setup is null).
    bool AddSimulationSetup(long id, const AString& name, BaseSimulationSetup* setup, long version = 0,
                            int table = kMainTable);
    // Takes the setup of that id out of its table (the caller owns it), or null.
    std::unique_ptr<BaseSimulationSetup> TakeSimulationSetup(long id);
    const std::map<long, SetupEntry>& GetSetupTable(int table = kMainTable) const;
    // Deletes every setup of a table and empties it.
    void ClearSetupTable(int table);
    // The setup of an id or a name (ignoring case): the main table, then the second when
    // `b`, the third and fourth when `a`; null when none.
    ISimulationSetup* GetISimulationSetupByID(long id, bool a, bool b) const;
    ISimulationSetup* GetISimulationSetup(const AString& name, bool a, bool b) const;
    // The id of a setup of the tables; id::invalidID when it is in none.
    long GetSimulationSetupID(const BaseSimulationSetup* setup) const;
    // A setup was renamed: its table entry follows.
    virtual void SimulationSetupWasRenamed(const AString& oldName, const AString& newName);
    // The table entry of a setup id takes the name (the setup object is the caller's to
    // rename); false when no table holds the id.
    bool SetSimulationSetupName(long id, const AString& name);

    // Solutions by id, each of a setup (not owned: their setups own them).
    void RegisterSolution(long setupID, long solutionID, ISolution* solution);
    void UnregisterSolution(long solutionID);
    // Marks a registered solution as holding results (or not).
    void SetSolutionHasResults(long solutionID, bool hasResults);
    // The solution of an id whose setup is in the tables the flags select, or null.
    ISolution* GetISolutionByID(long id, bool a, bool b) const;

    // A new host-side setup of a type, added to the main table under `id`: the host makes
    // its plain setup for BaseSimulationSetup::kBaseSimSetupType (ignoring case), none for
    // other types (products make their own).
    virtual BaseSimulationSetup* CreateSimulationSetup(long id, long versionID, const AString& typeName);

    // The design's solution file.
    SolutionFileManager& GetSolutionFileManager() { return m_files; }
    const SolutionFileManager& GetSolutionFileManager() const { return m_files; }
    // One stable number per design-variation key, kept in the solution file.
    long GetVariationID(const AString& designVariationKey) { return m_files.GetVariationID(designVariationKey); }
    // The variations the solution file holds for a solution: the (design-variation key,
    // version) of each stored key of that solution id, added to `variations` with no
    // parameter sweeps. Answers the index's result (nothing added for a damaged file).
    int GetStoredVariations(long solutionID, StoredVariations& variations) const;
    // Names the solution file after the design's project: the project's results folder
    // followed by the design's name and ".sol"; its working copy in the design's results
    // folder (beside its temp folder). Answers whether the names changed. On a change, with
    // `keepContent` the solutions held go with the new names (a save under a new name), else
    // the solution file of the new name is read.
    bool ReSyncSolutionFileName(bool keepContent);
    // A design's name as the name of its files and folder inside the project's results
    // folder: separators become "_"; empty for a name that names nothing there ("", ".",
    // "..").
    static AString DesignFileName(const AString& designName);
    // Reads the manager's part of the design block that the host keeps ("NextUniqueID",
    // "OutputVariables"), opens the solution file (its working copy with `recover`, when
    // one can be recovered) and recreates what it holds (ReadSolutionDefinitions). 0, or 1
    // when a part was dropped (an output variable that is no text, a damaged solution file:
    // its solutions are not read, the file is kept; a stored setup, solution or variation
    // that could not be recreated).
    io::ReadError BuildUtilityCollections(const io::CBlock& block, bool recover);
    // Recreates the stored setups, solutions and variations from the solution file: each
    // setup of the manager's definition block through CreateSimulationSetup(id, version,
    // type name) into its table, the solutions its definition block lists through its
    // CreateSolution(id, version), then the setup reads its own block; each stored variation
    // block through its solution's CreateSolutionVariation(key, version), which then reads
    // the block. A setup already in the tables is left as it is. Whatever cannot be
    // recreated or read (a variation whose solution or setup no longer exists, a block
    // whose read fails) is dropped, never kept half made: the answer is then
    // kReadPartDropped, else kReadOK.
    virtual io::ReadError ReadSolutionDefinitions();
    // Stores the definition blocks of every setup of the tables and of their solutions in
    // the solution file; false when one could not be stored.
    bool WriteSolutionDefinitions();
    // Writes that part into the block.
    void WriteUtilityCollections(io::CBlock& block) const;
    // The end of a project save: the solution file follows the project's name (taking the
    // solutions along), gets the manager's definition block and those of the setups and
    // solutions, and is written from the working copy (UpdateOriginal); the project is
    // told. Answers UpdateOriginal's result. It is PrepareSolutionFile, then
    // CommitSolutionFile when that succeeded.
    int SaveSolutionFile();
    // The save in two steps, so that a project file and its designs' solution files are
    // replaced as one: PrepareSolutionFile does everything up to the solution file, which it
    // writes aside (SolutionFileManager::WriteOriginalAside; the file in place is untouched);
    // CommitSolutionFile puts it in place and tells the project; DiscardSolutionFile drops
    // what was written aside. Each answers a SolutionFileManager result.
    virtual int PrepareSolutionFile();
    virtual int CommitSolutionFile();
    // The project file that names the solutions of the last save is in place (after
    // CommitSolutionFile): what it no longer names may go at the next save.
    virtual void ProjectFilePlaced() {}
    void DiscardSolutionFile() { m_files.DiscardOriginal(); }
    // The result files the last save could not put in the design's results folder, each
    // with the system's cause ("'<file>': <cause>", separated by "; "); empty when every one
    // was placed (the base places none).
    virtual AString GetResultsNotPlaced() const { return AString(); }
    // After a recovery: drops the recovered blocks of setups the design no longer has
    // (a setup id not listed) and of solutions neither listed nor registered. Answers how
    // many were dropped.
    int RecoverUIDeletions(const std::vector<long>& setupIDs, const std::vector<long>& solutionIDs);
    // Stores the manager's definition block (its id server and setup table) in the solution file.
    // The entries of the stored block for the setup ids of `kept` that no table holds stay in it.
    bool WriteDefinitionBlock(const std::set<long>& kept = {});

    // Imported data: each item an ImportDataSetup kept in the third table (the lists
    // include it with the flag a). AddImportedData takes an item over under its id (false,
    // item deleted, for null or an id in use); TakeImportedData takes it out (null when
    // no item has the id). GetImportedData lists the items in id order.
    static constexpr int kImportedDataTable = kThirdTable;
    bool AddImportedData(std::unique_ptr<ImportDataSetup> item);
    std::unique_ptr<ImportDataSetup> TakeImportedData(long id);
    std::vector<ImportDataSetup*> GetImportedData() const;
    // Renames an item of the tables (its table entry follows).
    void RenameImportedData(ImportDataSetup* item, const AString& name);
    // Whether a setup of any table other than `except` has the name (ignoring case).
    bool IsSetupNameTaken(const AString& name, const ISimulationSetup* except = nullptr) const;
    // The imported item of that name (ignoring case), or null. Setups and imported items
    // share one name space, but a project stored before that was kept may hold a setup and
    // an item of one name: the item is still found by its name here.
    ImportDataSetup* FindImportedData(const AString& name) const;
    // The items in a block "ImportedData" (nothing without items): per item an "Item"
    // block with "ID", "Name", "SolutionID", "Kind" and the data of its solution (block
    // "Data"). False when an item's
    // data cannot be stored (the item is left out).
    bool WriteImportedData(io::CBlock& block) const;
    // Reads the items of the block's "ImportedData" (a missing block is no item); an item
    // that does not read, or whose id is taken or whose name another item has, is dropped
    // (kReadPartDropped); an item named as a setup is kept. The id server moves past the
    // ids read.
    io::ReadError ReadImportedData(const io::CBlock& block);

    // Output variables (names compared ignoring case).
    bool IsValidOutputVariableName(const AString& name) const;
    const OutputVariable* FindOutputVariable(const AString& name) const;
    // Adds one; false when the name is not valid.
    bool AddOutputVariable(const AString& name, const AString& expression);
    // The one of `name` takes the new name and expression, keeping its place; false
    // (nothing changed) when there is none, or the new name is no label or another one's.
    bool EditOutputVariable(const AString& name, const AString& newName, const AString& expression);
    // False when there is none of that name.
    bool DeleteOutputVariable(const AString& name);
    const std::vector<OutputVariable>& GetOutputVariables() const { return m_outputVariables; }

    // The report types the solutions offer: "Standard"; answers the count in `names`.
    virtual unsigned GetReportTypeNames(std::vector<AString>& names);
    // Whether an edit that changes no simulation input can change an expression's value
    // or a report context's data: the host's answer is no.
    virtual bool IsExpressionAffectedByMinorEdits(const AString& /*expression*/) const { return false; }
    virtual bool IsSimContextDataAffectedByMinorEdits(const AString& /*context*/) const { return false; }

private:
    struct SolutionEntry {
        ISolution* solution = nullptr;
        long setupID = -1;
        bool hasResults = false;
    };
    // The table of a setup id, or -1.
    int FindTable(long id) const;
    bool HoldsResults(const SolutionEntry& entry) const;
    // Recreates one stored setup (a "Setup" item of the definition block) with its
    // solutions; false when something was dropped.
    bool ReadStoredSetup(const io::CBlock_func& item);
    // Recreates one stored solution of a setup; false when it was dropped.
    bool ReadStoredSolution(BaseSimulationSetup* setup, long solutionID);
    // Recreates the variation of one stored block; false when it was dropped.
    bool ReadStoredVariation(const AString& packedKey);
    bool TableSelected(int table, bool a, bool b) const;

    IDesign* m_design;
    std::map<long, SetupEntry> m_tables[kTableCount];
    std::map<long, SolutionEntry> m_solutions;
    std::vector<OutputVariable> m_outputVariables;
    std::vector<std::shared_ptr<io::CBlock_item>> m_extractors;
    SolutionFileManager m_files;

    int m_invalidations = 0;
    unsigned m_lastMask = 0;
    int m_initializations = 0;
    int m_analyses = 0;
    IDesignInstance* m_lastAnalyzed = nullptr;
    int m_notifications = 0;
    Notification m_lastNotification;
    std::map<long, AString> m_currentVariations;  // by setup id
};
