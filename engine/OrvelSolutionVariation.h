// A solved variation of a product solution: the results of one analysis setup for one set of
// design-variable values at one solution version. It names the files of its run (the netlist,
// the engine's result file and log, "DV<variation id>_S<solution>_V<version>.cir" with the
// extensions added, in the design's temp and results folders), loads the result file the first
// time a report needs it, keeps the port reference solutions that renormalise its network data
// (one per combination of the setup's swept variables other than frequency) and a cache of the
// network solutions built from its results, and keeps both in its block of the solution file.
#pragma once

#include <map>
#include <memory>

#include "engine/OrvelBaseSolution.h"
#include "network/PortRenormalizationTools.h"
#include "platform/host/core/LongFileName.h"
#include "platform/host/solution/SolutionVariation.h"

class CNetworkModalSolution;
class IDesignInstance;
class OrvelSolutionData;
class VariableValues;

class OrvelSolutionVariation : public HFSolutionVariation {
public:
    // Network solutions built from the results, by variation key text (owned).
    using NetworkCache = std::map<AString, std::unique_ptr<CNetworkModalSolution>>;

    // The file names are computed at once (empty while the solution has no manager).
    OrvelSolutionVariation(BaseSolution* solution, const AString& key, long version);
    ~OrvelSolutionVariation() override;

    // The variation's solution as a product solution, or null.
    OrvelBaseSolution* GetOrvelSolution() const { return dynamic_cast<OrvelBaseSolution*>(GetSolution()); }

    // The variation's block of the solution file: the host's items, then "File" (the base
    // name), "Impedances" and "Cache" (one nested network-solution block per entry, named by
    // its key; each written only when it has entries). Read answers 1 when "File" is missing
    // (the base name stays), and drops a nested block that does not read, keeping the others.
    // A "File" that is not a plain file name is refused (the computed base name stays, a
    // warning is posted): a damaged or edited solution file cannot point the variation's files
    // elsewhere.
    io::ReadError ReadVariationDataBlock(const io::CBlock& block) override;
    bool WriteVariationDataBlock(io::CBlock& block) override;
    // Whether the result file (GetResultFileName) exists.
    bool ResultFileExists() const;
    // The host's clearing; when it clears, the port reference solutions and the network cache
    // go too. False (nothing cleared) while the variation is locked.
    bool ClearInstanceMemoryData() override;
    // The network solution of the variation's own key.
    const CNetworkDataSolution* GetOwnNetworkSolution(const IDesignInstance* instance, long versionID) override;

    // Names. The base name is "DV%ld_S%ld_V%ld.%s"; all solutions of a setup share the default
    // solution's id and version, so they share one set of files.
    const AString& GetBaseName() const { return m_baseName; }
    LongFileName GetResultsFile() const { return m_resultsFile; }
    LongFileName GetTempFile() const { return m_tempFile; }
    // The netlist file of a run: the base name in the manager's current temp folder (the
    // bare base name while the design has no folders).
    LongFileName GetNetlistFile() const;
    // The temp file's name + ".sdf" when that exists, else the results file's + ".sdf"; the
    // log the same with ".log".
    LongFileName GetResultFileName() const;
    LongFileName GetLogFileName() const;
    // Computes the base name and both file names again from the solution manager's folders.
    void RefreshFileNames();

    // The result data, loaded on first use (null when there is no result file or it cannot be
    // read; a damaged file, or the missing file of a variation stored in the solution file,
    // is reported once (message 24002 with the file's path and the problem), not at every
    // request, and tried again once it changed or after UnloadSolutionData). The variation
    // owns it.
    OrvelSolutionData* GetSolutionData();
    // The data loaded so far, without loading.
    OrvelSolutionData* GetLoadedSolutionData() const { return m_data.get(); }
    void SetSolutionData(std::unique_ptr<OrvelSolutionData> data);
    // Releases the loaded result data (a run is about to replace the file).
    void UnloadSolutionData();
    // Stores the variation's block in the solution file (when it holds items); false when the
    // block cannot be written.
    bool SaveVariationBlock();

    // The key the run of the variation uses: the design-variation key at construction, then
    // the one the design instance's parameters give (SetInstanceVariationKey).
    const AString& GetInstanceVariationKey() const { return m_instanceKey; }
    void SetInstanceVariationKey(IDesignInstance* instance);
    // Set by the engine run around a filtered report update.
    bool IsUpdateInProgress() const { return m_updateInProgress; }
    void SetUpdateInProgress(bool on) { m_updateInProgress = on; }

    // Port reference solutions. SetPortImpedances replaces them (clearing the instance memory
    // first when some were held; the network solutions made with them are out of date) and
    // owns the new ones.
    void SetPortImpedances(PortRenormalization::ReferenceMap impedances);
    const PortRenormalization::ReferenceMap& GetPortImpedances() const { return m_portImpedances; }
    // Makes sure there are port reference solutions: from the solution file, else the design
    // builds them. False when there are none still.
    bool EnsurePortImpedances();
    // Gives the solutions the port references (false without references, or when a solution is
    // null).
    bool RenormalizePorts(PortRenormalization::SolutionMap& solutions);
    // Whether a port of the design has a complex reference; computed once.
    bool NeedsPortRenormalization();

    // The network solution of a variation key built from the results and cached (null without
    // a frequency sweep, result data or port references). The variation keeps it.
    CNetworkModalSolution* GetNetworkSolution(const AString& key);
    const NetworkCache& GetNetworkCache() const { return m_cache; }
    // Caches a solution made elsewhere (point sets, solution instances); one held for the key
    // is replaced. Null removes the entry.
    void CacheNetworkSolution(const AString& key, std::unique_ptr<CNetworkModalSolution> solution);

    // The variable values of the variation: the instance key resolved in the design's and the
    // project's variables, without the setup's swept variables.
    void GetVariableValues(VariableValues& values) const;

    // Result files. Copies act only on files of the design's temp and results folders; each
    // answers whether it did all it had to. The copy to the results folder answers false when
    // the result file did not reach it (the earlier one stays as it was); `problem` then names
    // the file and the system's cause. A log that cannot follow only removes the earlier log.
    bool CopyResultFilesToResultsFolder(AString* problem = nullptr);
    // Copies the source's result file and log (those that exist) in the temp folder onto this
    // variation's; false when the source has no result file or a copy failed.
    bool CopyResultFilesFrom(const OrvelSolutionVariation* source);
    // Deletes the result file and log in the results folder (when the result file is there).
    bool DeleteResultFiles();
    // Deletes the results-folder and temp-folder files of the base name itself.
    bool DeleteBaseNameFiles();

    // Whether a "File" text can name the variation's files: a plain file name (no separator,
    // not "." or "..", no drive, no control character).
    static bool IsPlainFileName(const AString& name);

private:
    // Loads the result data when none is loaded (see GetSolutionData).
    void LoadSolutionData();
    // Message 24002 (a result file cannot be read) with the file's path and the problem.
    static void PostLoadFailure(const LongFileName& file, const AString& problem);
    // The solution manager's results or temp folder (empty without a manager).
    AString ResultsFolder() const;
    AString TempFolder() const;
    // Both file names from the folders and the base name.
    void BuildFileNames();
    void ClearNetworkData();

    AString m_baseName;
    LongFileName m_resultsFile;
    LongFileName m_tempFile;
    std::unique_ptr<OrvelSolutionData> m_data;
    // The result file that failed to load, with its size and change time then, or that was
    // missing: not loaded again (nor reported) until it changes.
    struct FailedLoad {
        AString path;
        long long size = -1;
        long long changed = 0;
        bool missing = false;
    };
    std::unique_ptr<FailedLoad> m_failedLoad;
    PortRenormalization::ReferenceMap m_portImpedances;
    NetworkCache m_cache;
    bool m_updateInProgress = false;
    AString m_instanceKey;
    int m_renormalizationNeeded = -1;
    // The user was shown that only the first temperature is used.
    bool m_temperatureAsked = false;
};
