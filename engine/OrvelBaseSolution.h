// The product's solution of a host-side setup: its id and versions and the table of its solved
// variations (made as the product's variations) on the host's high-frequency solution. It finds
// a variation's result data (loaded on first use), answers whether result files exist, hands out
// network solutions built from the results, gives the parent design of a hierarchy the voltage
// of a net, exports harmonic-balance and linear network results as behavioural models, and owns
// the report data extractor through which its results are read. All solutions of a setup share
// the result files of the setup's default solution.
#pragma once

#include "platform/host/solution/HFSolution.h"

#include <complex>
#include <list>
#include <memory>
#include <utility>
#include <vector>

class DesignInstanceBase;
class IOrvelDesign;
class OrvelBaseSimulationSetup;
class OrvelSimDataExtractor;
class OrvelSolutionBaseData;
class OrvelSolutionData;
class OrvelSolutionVariation;

class OrvelBaseSolution : public HFSolution, public IHierarchySolution {
public:
    // A solution recreated with its id and version, and a new one of a name (no id yet,
    // version 0).
    OrvelBaseSolution(OrvelBaseSimulationSetup* setup, long id, long versionID);
    OrvelBaseSolution(OrvelBaseSimulationSetup* setup, const AString& name);
    // The setup forgets its default solution when it is this one.
    ~OrvelBaseSolution() override;
    OrvelBaseSolution(const OrvelBaseSolution&) = delete;
    OrvelBaseSolution& operator=(const OrvelBaseSolution&) = delete;

    // The owning setup; null once the setup is gone.
    OrvelBaseSimulationSetup* GetSimulationSetup() const { return m_setup ? *m_setup : nullptr; }
    // The setup's design, or null.
    IOrvelDesign* GetDesign() const;
    // Whether this is its setup's default solution.
    bool IsDefaultSolution() const;

    // The host's definition block; a dropped part reads as read.
    io::ReadError ReadDefinitionBlock(const io::CBlock& block) override;
    // The host's listing, then every variation whose design-variation key has a backslash
    // (a variation of a sub-design's key) moves from the current ones to the end of the others.
    void ListCurrentVariations(std::list<AString>& current, std::list<AString>& other) const override;
    // The design's S-parameter display item is validated again.
    void ValidateSparamDisplay();
    // The default solution's variations delete their netlist files (the other solutions of
    // the setup own none).
    void DeleteNetlistFiles();

    // The variation of (key, version) as the product's, or null; and the one made in the
    // table when there is none.
    OrvelSolutionVariation* GetVariation(const AString& key, long versionID) const;
    BaseSolutionVariation* CreateSolutionVariation(const AString& key, long versionID) override;
    // The result data of the variation of (key, version), loaded on first use; with
    // id::invalidID the latest version, from the current one down, that has the variation.
    // Null when there is no such variation or its data cannot be loaded.
    OrvelSolutionData* GetSolutionDataForKey(const AString& key, long versionID) const;
    // The name of the setup's analysis kind ("UNKNOWN" without a data block).
    virtual AString GetAnalysisName() const;
    // The analysis of result data that this solution reads: the one of its analysis name,
    // names compared as the data compare them (without regard to case); null when the data
    // hold none of that name, whatever else they hold. The reports read it, and a run's new
    // result replaces the earlier one only when it holds it.
    OrvelSolutionBaseData* FindOwnAnalysis(const OrvelSolutionData& data) const;

    // ISolution
    // The default solution goes by its setup's name.
    AString GetGlobalSolutionName() const override;
    // The report data extractor, made on first use for the setup's analysis setup and owned
    // by the solution.
    ISimDataExtractor* GetISimDataExtractor() const override;
    // Result files: of the instance's current variation (or, without an instance, of any
    // variation of the version), of a key's variation; the solution valid and the file there.
    bool HasResultFile(const IDesignInstance* instance, long versionID) const override;
    bool HasVariationResultFile(const AString& key, long versionID) const override;
    bool IsValidWithResultFile(const AString& key, long versionID) const override;

    // IHFSolution: the host's network solution; else, at the version (id::invalidID: the
    // closest with data), the first variation of the tables that builds one for the key.
    using HFSolution::GetNetworkDataSolution;
    const CNetworkDataSolution* GetNetworkDataSolution(const AString& key, long versionID) override;
    // 42200 answers the solution's IHierarchySolution face.
    void* GetInterface(int id) override;

    // IHierarchySolution: the voltage "V(<net>)" of the instance's variation at the frequency
    // (the report sweeps take the instance's variable values; "F" the frequency); false
    // without net, instance, valid data, report sweeps, or for a complex sweep parameter.
    bool GetNetVoltage(const AString& net, IDesignInstance* instance, double frequency,
                       std::complex<double>& out) override;
    // The behavioural model of an "HB" or "LNA" solution's data for the key.
    bool ExportModelBlock(const AString& key, const std::vector<AString>& names, AString& packed) override;

    // The extractor of the solution's results (as GetISimDataExtractor).
    virtual OrvelSimDataExtractor* GetDataExtractor();
    // The variation of the instance's current design variation (null without instance).
    OrvelSolutionVariation* GetVariationForInstance(const IDesignInstance* instance, long versionID) const;
    // Whether the variation of the instance's current design variation has its result file.
    virtual bool HasVariationForInstance(DesignInstanceBase* instance, long version) const;

    // The variation the current run solves (not owned). Setting another one releases the
    // result data of the one held; clearing forgets it without releasing.
    OrvelSolutionVariation* GetActiveVariation() const { return m_activeVariation; }
    void SetActiveVariation(OrvelSolutionVariation* variation);
    void ClearActiveVariation() { m_activeVariation = nullptr; }
    // Set by the engine run around a filtered report update; read by the extractors.
    bool IsUpdateInProgress() const { return m_updateInProgress; }
    void SetUpdateInProgress(bool on) { m_updateInProgress = on; }

    // Result files of the variations (at save time): every variation names its files again
    // from the manager's folders; only the default solution's variations delete the result
    // files of the listed packed keys, or copy theirs into the results folder.
    void RefreshVariationFileNames();
    void DeleteOtherResultFiles(const std::list<AString>& packedKeys);
    // False when a result file did not reach the results folder; each such file, with the
    // system's cause, is added to `problems`.
    bool CopyCurrentResultFiles(const std::list<AString>& packedKeys, std::vector<AString>* problems = nullptr);

    // Solved variations offered before the engine registers them: design-variation key texts
    // with their versions, listed in the order they were solved; id::invalidID lists every
    // version.
    void AddAvailableVariation(const AString& key, long version) { m_available.emplace_back(key, version); }
    void ListAvailableVariations(std::vector<AString>& keys, long version) const;
    // The offered variation that best matches a key text: one solved for that very text
    // (compared with case), else null. The flag is the host's.
    const AString* GetBestVariation(const AString& key, bool flag) const;

private:
    // The variation of a packed key (setup, key, solution, version), or null.
    OrvelSolutionVariation* VariationOfPackedKey(const AString& packed) const;

    std::shared_ptr<OrvelBaseSimulationSetup*> m_setup;
    OrvelSolutionVariation* m_activeVariation = nullptr;
    bool m_updateInProgress = false;
    std::vector<std::pair<AString, long>> m_available;
};
