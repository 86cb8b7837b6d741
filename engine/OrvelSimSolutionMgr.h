// The design's solution manager: the host's solution-manager framework for a circuit design.
// The host's tables hold the design's host-side setups and their solutions; the manager adds
// the design's result folders, its "SolutionManager" part of the project block, the saving of
// finished variations into the solution file, the clean-up of the solution file and the
// placing of result files at every save, and the answer to the host's solution requests.
#pragma once

#include "engine/OrvelSimulationSetup.h"
#include "platform/host/core/IDServer.h"
#include "platform/host/core/LongFileName.h"
#include "platform/host/solution/HierarchySolutionManager.h"
#include "platform/host/solution/SolutionReporter.h"
#include "platform/host/values/VariableValues.h"

#include <bitset>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <vector>

class COrvelSimDesign;
class IOrvelDesign;
class OrvelBaseSimulationSetup;
class OrvelBaseSolution;
class OrvelSolutionVariation;
class IValueParser;
class SimValueContext;
class ValueState;

class OrvelSolutionMgr : public HierarchySolutionManager, public ISolutionReporter {
public:
    // The manager of a design (null stays null); both folders empty until UpdateResultPaths.
    explicit OrvelSolutionMgr(IOrvelDesign* design);
    // Deletes the setups of the main and second tables, then removes the design's temp
    // folder from disk (runs never saved go with it), unless the project was opened shared
    // with other live processes.
    ~OrvelSolutionMgr() override;

    IOrvelDesign* GetDesign() const { return m_design; }
    static void GetBlockName(AString& text) { text = AString(L"SolutionManager"); }

    // The design's result folders. The results folder is the project's results folder
    // followed by the design's name and "/"; the temp folder, where runs write their
    // netlists and result files, is that folder followed by "temp/". Both are empty while
    // the project has no results folder (never saved) or the design's name names no folder.
    LongFileName GetResultsFolder() const { return m_resultsFolder; }
    LongFileName GetTempFolder() const { return m_tempFolder; }
    // Sets both folders (BuildResultsFolder, then BuildTempFolder); the design calls it once
    // made, and again once it knows its name. Unless the project is shared with other live
    // processes, the temp folder is emptied first: what an earlier process left there is no
    // result of the design.
    void UpdateResultPaths();
    // The results folder for the project as it is now, created when missing (not stored).
    LongFileName BuildResultsFolder() const;
    // The temp folder below the stored results folder, created when missing, with the
    // ".sss" files of the results folder copied into it (not stored).
    LongFileName BuildTempFolder() const;
    // Copies every ".sss" file of the folder of `from` into the folder of `to` (replacing
    // files of the same name); nothing to copy is no failure. False when the folder could not
    // be listed or a file could not be copied; the user is told which.
    static bool CopySssFiles(const LongFileName& from, const LongFileName& to);

    // The "SolutionManager" part of the design block. Reading takes the host's collections
    // (the stored setups, solutions and variations of the solution file come with them),
    // gives the design's setups that the solution file lacks their host-side setups, drops
    // what a recovered working copy holds of setups the design no longer has, then reads
    // "SimDataExtractors". Items of the part that nothing reads are kept and written back.
    io::ReadError ReadFromDesignBlock(const io::CBlock& block, bool recover);
    // Fills the part (false, nothing written, without a design). The solution file follows
    // the project, the result files their folders; with `saving` (a save of the project) the
    // solution file is cleaned up and the current variations' result files placed in the
    // results folder first.
    bool WriteToDesignBlock(io::CBlock& block, bool saving);
    // The output variables and the kept items of the part, for a write of another kind.
    void WriteCollections(io::CBlock& block) const;
    // The "SimDataExtractors" block: per setup of the main table (in id order) a "SimSetup"
    // block with the setup's id and name, its design-file part ("CannedOutputVar") and, per
    // solution with a data extractor, a "Solution" block with the extractor's part
    // ("LocalVariables", sweeps, point sets). Reading gives each block to the setup of its id
    // (else of its name) and each solution block to the solution of its id (else, for the
    // default solution's block, to the default solution); blocks of setups the design no
    // longer has are dropped, other items kept as read and written back.
    io::ReadError DesignFileRead(const io::CBlock& block) override;
    bool DesignFileWrite(io::CBlock& block) override;
    // That block, or null when it would be empty. While a write-only tree is made
    // (io::CWriteOnlyTreeScope), each setup's block is made only as the file is written.
    std::shared_ptr<io::CBlock> MakeExtractorsBlock();
    // The design is new or about to be read: the solution file follows the project, and the
    // result folders the design's name (a design read from a project file learns its name
    // only then).
    void InitializeFromDesign(bool flag) override;

    // The host's fixed queries of the product's manager.
    // The solutions hold result data of their own: true.
    virtual bool HoldsOwnSolutionData() const { return true; }
    // Point sets are updated per solution through the derived-data manager: false.
    virtual bool UsesCentralizedPointSetUpdate() const { return false; }
    // The report type a point set was made for is not kept: nothing is done.
    virtual void SetReportTypeOfSolutionPointSet(long /*pointSetID*/, unsigned /*reportType*/) {}
    // The design's own answer whether it is a system design (false without a design).
    virtual bool IsSystemDesignManager() const;
    // Value parsers of imported solutions: none.
    virtual unsigned GetImportedParserCount() const { return 0; }
    // The end of a project save, in the host's two steps: as a write of the part with
    // `saving`, the solution file written aside; then put in place, and the temp folder
    // emptied when every current result file was placed in the results folder.
    int PrepareSolutionFile() override;
    int CommitSolutionFile() override;
    // The project file of the last save is in place: the setups it no longer names go from
    // the solution file at the next save.
    void ProjectFilePlaced() override { m_placedSetupIDs = m_savedSetupIDs; }

    // A variation of a finished run is registered in the solution file with its solution's
    // and setup's definition blocks.
    void SaveVariationResults(const SolutionVariationKey& key);
    // At a save: the solution-file blocks of setups and solutions that are gone or out of
    // date are deleted (those of a setup the project file in place still names are kept, with
    // its entry, until a project file that no longer names it is in place); result files of
    // variations no longer current are deleted from the results folder (unless that folder
    // changed) once the new solution file is in place, those of the current ones copied there.
    virtual void CleanUpSolutionBlocks(std::set<long>& setupIDs, std::set<long>& defaultSolutionIDs,
                                       bool resultsFolderChanged);
    // Whether the last clean-up placed every current result file in the results folder.
    bool WereResultFilesPlaced() const { return m_resultFilesPlaced; }
    // The result files the last save could not place, each with the system's cause.
    AString GetResultsNotPlaced() const override { return m_resultsNotPlaced; }

    // After an edit of the design: the first setup whose solution offers a solved
    // variation names its best match; when that variation lacks a value of one of the
    // design's variables, every solution is marked out of date, otherwise every setup drops
    // its output catalogue. False, with nothing done, when the design has no setup.
    bool SelectBestVariations(BrevixCommand* command);
    // Registers the solution with the design's derived-data manager (the first argument and
    // `force` are the host's).
    virtual void UpdateSolutionPointSets(int unused, bool force, long solutionID);
    // The variations of the instance's current design variation take over the result files
    // of the source key's variations, for the solutions (with their versions) listed.
    virtual void CopyVariationData(IDesignInstance* instance, const AString& sourceKey,
                                   std::map<ISolution*, long>& solutions);

    // Host-side setups in the host's main table.
    // The setups of the design (those the design lists by id), then with `b` the second
    // table's and with `a` the third and fourth tables'; answers the count.
    unsigned GetISimulationSetupList(std::vector<ISimulationSetup*>& out, bool a, bool b) override;
    // A setup the host recreates from the solution file: its plain one for its own type
    // name, else the product's setup of that id and version, in the main table.
    BaseSimulationSetup* CreateSimulationSetup(long id, long versionID, const AString& typeName) override;
    // A new setup of a name with its default solution (not registered).
    virtual BaseSimulationSetup* CreateSimulationSetupNamed(const AString& name, int unused);
    virtual BaseSimulationSetup* CreateSimulationSetupLike(const BaseSimulationSetup* setup);
    // A setup was renamed: the host's table follows and the display items show again.
    void SimulationSetupWasRenamed(const AString& oldName, const AString& newName) override;
    virtual void UpdateDisplayItems(int a, int b, int c);

    // AddSimulation gives the setup the next free id, takes it over into the main table and
    // lists its solutions under it (a null setup is ignored).
    void AddSimulation(OrvelSimulationSetup* setup, BrevixCommand* command);
    // The product setup of an id, or null.
    // The host setup of that id takes the name of its setup block (the project file's name
    // holds over the solution file's): its table entry and its solutions follow. Nothing
    // happens when there is none or it has that name already.
    void FollowSetupName(long id, const AString& name);
    OrvelSimulationSetup* FindSimulationSetup(long id) const;
    // Deletes the setup of that id; false when there is none.
    bool DeleteSimulationSetup(long id, BrevixCommand* command);
    // Takes the setup of that id out (null when there is none) and puts a taken setup
    // back under its own id: the undo of a removal keeps the setup's id.
    std::unique_ptr<OrvelSimulationSetup> TakeSimulationSetup(long id);
    void RestoreSimulationSetup(std::unique_ptr<OrvelSimulationSetup> setup);
    // The product setups of the main table, in id order.
    std::vector<OrvelSimulationSetup*> GetSimulationSetups() const;
    BrevixIDServer& GetIDServer() { return *this; }
    // A new host-side setup of that name (not yet added), made by the setup maker when one
    // is set (another kind of host-side setup, as tests use), else a plain one.
    using SetupMaker = std::function<OrvelSimulationSetup*(OrvelSolutionMgr*, const AString&)>;
    void SetSetupMaker(SetupMaker maker) { m_setupMaker = std::move(maker); }
    OrvelSimulationSetup* MakeSimulationSetup(const AString& name);

    // The report face. Report types: "Standard" for every solution, and the product's own,
    // served by solutions of suitable analyses.
    enum : unsigned {
        kStandardReport = 0,
        kEyeDiagramReport = 0x70000001,
        kConstellationReport = 0x70000002,
        kLoadPullReport = 0x70000003,
    };
    // "Standard", then "Eye Diagram" (some setup of kind HB, TRAN or ENVELOPE), "Load Pull"
    // (some setup with load-pull settings on) and "Constellation" (some ENVELOPE setup).
    unsigned GetReportTypeNames(std::vector<AString>& out) override;
    // The code of a name (compared with case); another name is reported and answers 0.
    unsigned GetReportTypeID(const AString& name) const override;
    unsigned GetReportDisplayTypes(std::vector<unsigned>& out, unsigned reportType) const override;
    // Without setups the host's extractors only; else the extractors of every setup's
    // solutions that serve the type, then the host's.
    unsigned GetISimDataExtractors(std::vector<ISimDataExtractor*>& out, unsigned reportType, bool flag) override;
    void GetAllowedDisplayTypes(std::bitset<13>& allowed, int& defaultType, unsigned reportType,
                                int displayType) const override;
    // The value state of a quantity from the extractor's solution's own extractor; else unit
    // class 15 with its default units, real, dB kind 0.
    void GetValueStateForQuantity(ValueState& out, const SimValueContext& context, const AString& quantity,
                                  const ISimDataExtractor* extractor);
    // The value parsers of the extractors of the valid solutions, in order.
    void GetValueParsers(std::vector<IValueParser*>& out);
    // The default solutions' extractors whose report sweeps include one named "F" (with
    // case), each once (the Smith-chart command's list).
    void GetFrequencySweptSolutions(std::vector<ISimDataExtractor*>& out);

    // ---- Data extractors of the solutions (OrvelSolutionDataExtractors.cpp) ----
    // Appends the data extractors of the design's solutions: every one for report type 0
    // (kStandardReport), those of solutions that serve it for the product's report types
    // 0x70000001 to 0x70000003. The flag is the host's. Answers the size of `out`.
    unsigned GetDataExtractors(std::vector<ISimDataExtractor*>& out, unsigned reportType, bool flag);

protected:
    // The design's setup ids and default-solution ids.
    void CollectDesignIDs(std::set<long>& setupIDs, std::set<long>& defaultSolutionIDs) const;
    // Saves the definition blocks of a setup's solutions and of the setup in the solution file.
    bool SaveDefinitions(BaseSimulationSetup& setup);
    // The solution file and the result folders at a write of the design: the solution file
    // follows the project; with `saving` the clean-up runs and the current result files go
    // to the results folder; the ".sss" files go back, the temp folder is made anew (emptied
    // after a save that placed every result file), the definitions are stored and the
    // solution file written. Answers the write's result. It is PrepareResults, then
    // CommitResults when that succeeded: the first writes the solution file aside, the
    // second puts it in place and only then empties the temp folder.
    int SaveResults(bool saving);
    int PrepareResults(bool saving);
    int CommitResults();

private:
    // One setup's "SimSetup" block of the "SimDataExtractors" block, appended to `block`.
    void WriteSetupExtractors(long id, OrvelBaseSimulationSetup& setup, io::CBlock& block);
    // The product setups of the host's setup list.
    std::vector<OrvelBaseSimulationSetup*> ProductSetups();

    // The file operations of a solution's variations. RefreshFileNames names their files
    // again from the folders as they are now. PlaceResultFiles deletes the result files of
    // the other variations from the results folder (with `deleteOthers`) and copies those of
    // the current ones there (only the default solution's variations own files); false when
    // a current result file did not reach the results folder.
    static void RefreshFileNames(OrvelBaseSolution& solution);
    static bool PlaceResultFiles(OrvelBaseSolution& solution, const std::list<AString>& current,
                                 const std::list<AString>& other, bool deleteOthers, std::vector<AString>& problems);
    static void ClearActiveVariation(OrvelBaseSolution& solution);
    static void CopyResultFiles(OrvelSolutionVariation& target, const OrvelSolutionVariation& source);

    // Removes the temp folder, only when it is the "temp" folder of the results folder and
    // neither of them is a link; false when nothing was removed.
    bool RemoveTempFolder();

    IOrvelDesign* m_design;
    LongFileName m_resultsFolder;
    LongFileName m_tempFolder;
    // Items of the stored part that nothing reads, in stored order.
    std::vector<std::shared_ptr<io::CBlock_item>> m_kept;
    SetupMaker m_setupMaker;
    bool m_resultFilesPlaced = true;
    AString m_resultsNotPlaced;
    // The save written aside was a save of the project (the temp folder may go once it is in place).
    bool m_savingAside = false;
    // The other variations' result files the save written aside deletes once in place.
    std::vector<std::pair<OrvelBaseSolution*, std::list<AString>>> m_othersToDelete;
    // Whether this process may empty and remove the temp folder (the project is not shared).
    bool m_ownsTempFolder = true;
    // The setups the project file in place names (read, or saved and placed), those the save
    // being written names, and those gone since whose blocks the save keeps.
    std::set<long> m_placedSetupIDs;
    std::set<long> m_savedSetupIDs;
    std::set<long> m_keptSetupIDs;
};

// The product's solution manager, made by the product's design.
class OrvelSimSolutionMgr : public OrvelSolutionMgr {
public:
    explicit OrvelSimSolutionMgr(COrvelSimDesign* design);

    // The solution answering a host request for a design variation: the solution of the
    // first setup that matches the definition when its variation of the key has its result
    // file (status 8); else, when asked to simulate, a run of that setup (made for an HB or
    // LNA frequency definition when none matches) for the instance, with the run's status;
    // else null (status 9).
    ISolution* GetISolution(const AString& variationKey, ISolutionDefinition* definition, IDesignInstance* instance,
                            RunStatusType& status, bool simulate) override;
    // A new setup for an HB or LNA frequency definition, added with the definition's sweeps,
    // data and design variables as one undoable command; null for other definitions.
    ISimulationSetup* CreateSetupForDefinition(ISolutionDefinition* definition, IDesignInstance* instance);
};
