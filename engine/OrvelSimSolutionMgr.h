// The design's solution manager: the host's solution-manager base with the design's
// "SolutionManager" part of the project block, and the host-side setups of the design's
// analyses by id. What a stored part holds is kept as read and written back.
#pragma once

#include "engine/OrvelSimulationSetup.h"
#include "platform/host/core/IDServer.h"
#include "platform/host/core/LongFileName.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/solution/BaseSolutionManager.h"

#include <functional>
#include <memory>
#include <vector>

class CCSCircuit;

class OrvelSolutionMgr : public BaseSolutionManager {
public:
    explicit OrvelSolutionMgr(CCSCircuit* design) : m_design(design) {}
    // Removes the design's temp folder from disk: runs never saved go with it.
    ~OrvelSolutionMgr() override;

    CCSCircuit* GetDesign() const { return m_design; }

    // The design's result folders. The results folder is the project's results folder
    // followed by the design's name and "/"; the temp folder, where runs write their
    // netlists and result files, is that folder followed by "temp/". Both are empty while
    // the project has no results folder (never saved) or the design's name names no folder.
    LongFileName GetResultsFolder() const { return m_resultsFolder; }
    LongFileName GetTempFolder() const { return m_tempFolder; }
    // Sets both folders (BuildResultsFolder, then BuildTempFolder); the design calls it once
    // made.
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
    static void GetBlockName(AString& text) { text = AString(L"SolutionManager"); }

    // Reads the "SolutionManager" sub-block: the host's collections, then "SimDataExtractors".
    io::ReadError ReadFromDesignBlock(const io::CBlock& block, bool recover);
    // Fills the "SolutionManager" sub-block; answers whether it wrote anything.
    bool WriteToDesignBlock(io::CBlock& block, bool flag);
    // Fills a "SimDataExtractors" block with the data extractors.
    bool DesignFileWrite(io::CBlock& block) override;
    // The items of the part other than "SimDataExtractors", in stored order.
    void WriteCollections(io::CBlock& block) const;

    // Host-side setups (owned), in the order added. AddSimulation gives the setup the id
    // server's next id, lists its solutions under it, and takes it over (a null setup is
    // ignored).
    void AddSimulation(OrvelSimulationSetup* setup, BrevixCommand* command);
    OrvelSimulationSetup* FindSimulationSetup(long id) const;
    // Deletes the setup of that id; false when there is none.
    bool DeleteSimulationSetup(long id, BrevixCommand* command);
    // Takes the setup of that id out (null when there is none) and puts a taken setup
    // back under its own id, at the end: the undo of a removal keeps the setup's id.
    std::unique_ptr<OrvelSimulationSetup> TakeSimulationSetup(long id);
    void RestoreSimulationSetup(std::unique_ptr<OrvelSimulationSetup> setup);
    const std::vector<std::unique_ptr<OrvelSimulationSetup>>& GetSimulationSetups() const { return m_setups; }
    // An analysis setup was renamed: its host-side setups follow.
    void SimulationSetupWasRenamed(const AString& oldName, const AString& newName) override;
    BrevixIDServer& GetIDServer() { return m_idServer; }
    // A new host-side setup of that name (not yet added), made by the setup maker when one
    // is set (another kind of host-side setup, as tests use), else a plain one.
    using SetupMaker = std::function<OrvelSimulationSetup*(OrvelSolutionMgr*, const AString&)>;
    void SetSetupMaker(SetupMaker maker) { m_setupMaker = std::move(maker); }
    OrvelSimulationSetup* MakeSimulationSetup(const AString& name);

    // After an edit of the design: the first setup whose solution offers a solved
    // variation names its best match; when that variation lacks a value of one of the
    // design's variables, every solution is marked out of date, otherwise every setup drops
    // its output catalogue. False, with nothing done, when the design has no setup.
    bool SelectBestVariations(BrevixCommand* command);

private:
    // Removes the temp folder, only when it is the "temp" folder of the results folder and
    // neither of them is a link; false when nothing was removed.
    bool RemoveTempFolder();

    CCSCircuit* m_design;
    LongFileName m_resultsFolder;
    LongFileName m_tempFolder;
    std::vector<std::shared_ptr<io::CBlock_item>> m_collections;
    std::vector<std::shared_ptr<io::CBlock_item>> m_extractors;
    std::vector<std::unique_ptr<OrvelSimulationSetup>> m_setups;
    BrevixIDServer m_idServer;
    SetupMaker m_setupMaker;
};

// The product's solution manager, made by the product's design.
class OrvelSimSolutionMgr : public OrvelSolutionMgr {
public:
    explicit OrvelSimSolutionMgr(CCSCircuit* design) : OrvelSolutionMgr(design) {}
};
