// Stands for the host's solution faces: ISolution, what the host and reports ask of any
// solution of a setup, IHFSolution, the face of a high-frequency solution that hands out
// network data and the further interfaces of the solution, and IHierarchySolution, what the
// parent design of a hierarchy asks of a child design's solution.
#pragma once

#include <complex>
#include <list>
#include <vector>

#include "platform/host/core/AString.h"

class CNetworkDataSolution;
class IDesignInstance;
class ISimDataExtractor;
class ISimulationSetup;
class ISolutionDefinition;

// Interface ids a solution answers through IHFSolution::GetInterface.
enum : int {
    kISolutionInterfaceID = 42198,
    kIHFSolutionInterfaceID = 42199,
    kIHierarchySolutionInterfaceID = 42200,
};

class ISolution {
public:
    virtual ~ISolution() = default;

    // The product the solution belongs to ("" for the host's own solutions).
    virtual AString GetProductName() const = 0;
    virtual AString GetSolutionName() const = 0;
    // The name reports show.
    virtual AString GetGlobalSolutionName() const = 0;
    virtual long GetID() const = 0;
    virtual long GetVersionID() const = 0;
    virtual ISimulationSetup* GetISimulationSetup() const = 0;
    // The report data extractor of the solution (owned by the solution), or null.
    virtual ISimDataExtractor* GetISimDataExtractor() const = 0;

    // Whether results exist for the instance's current design variation (null: for any
    // variation) at a version (id::invalidID: the best one).
    virtual bool HasResultFile(const IDesignInstance* instance, long versionID) const = 0;
    virtual bool HasVariationResultFile(const AString& key, long versionID) const = 0;
    virtual bool IsDataComplete(const AString& key, long versionID) const = 0;
    virtual bool HasValidSolutionData(const IDesignInstance* instance, long versionID) const = 0;
    virtual bool IsValidWithResultFile(const AString& key, long versionID) const = 0;
    virtual bool HasValidVariation(const AString& key, long versionID) const = 0;
    // Whether a run is needed for the variation to have results at the version.
    virtual bool NeedsToSimulate(const AString& key, long versionID) const = 0;
    // What the solution was made for; null when it answers no particular request.
    virtual const ISolutionDefinition* GetSolutionDefinition() const = 0;
    // Appends the design-variation keys solved at a version (id::invalidID: any), each once.
    virtual void GetAvailableVariations(std::list<AString>& keys, long versionID) const = 0;
    virtual bool IsValid() const = 0;
};

class IHFSolution : public virtual ISolution {
public:
    // The network data of the instance's current design variation, or of a key, at a
    // version (id::invalidID: the closest with data); null when there is none. The
    // solution keeps what it hands out.
    virtual const CNetworkDataSolution* GetNetworkDataSolution(const IDesignInstance* instance, long versionID) = 0;
    virtual const CNetworkDataSolution* GetNetworkDataSolution(const AString& key, long versionID) = 0;
    // The face of an interface id, or null when the solution has none of that id.
    virtual void* GetInterface(int id) = 0;
};

class IHierarchySolution {
public:
    virtual ~IHierarchySolution() = default;
    // The voltage of a net of the child design (named) for the instance's variation at a
    // frequency; false when the solution cannot give it.
    virtual bool GetNetVoltage(const AString& net, IDesignInstance* instance, double frequency,
                               std::complex<double>& out) = 0;
    // The behavioural model of the solution's results for a variation key as packed stream
    // text (`names` name the model's columns where the analysis needs them); false when the
    // analysis gives no model.
    virtual bool ExportModelBlock(const AString& key, const std::vector<AString>& names, AString& packed) = 0;
};
