// The data behind the noise-contributor tools: for one analysis setup and one design
// instance, the solved result data of the setup's analysis, its spot frequencies, sideband
// frequencies, noise output devices and combinations of the other sweeps, one contribution
// per noise source (at a spot frequency or integrated over the frequency sweep), and the
// table rows with their components resolved in the schematic.
//
// Missing data gives the empty answer (null, 0, false, an empty list) and no message;
// inconsistent result data are consistency checks of the source "NoiseContributorDlg".
#pragma once

#include "platform/host/core/AString.h"
#include "soldata/OrvelSolutionBaseData.h"

#include <vector>

class IComponent;
class IDesignInstance;
class OrvelBaseSimulationSetup;
class OrvelSolutionVariation;

// The display settings of one noise-contributor viewer.
struct NoiseContributorFormat {
    bool spotNoise = true;      // spot noise at one frequency; else integrated over the sweep
    bool rootUnits = false;     // square roots of the powers (per root hertz)
    int maxElements = 1000;     // rows kept after sorting
    int spotFrequencyIndex = 0;
    int outputDeviceIndex = 0;
    int sidebandIndex = 0;
    int otherSweepIndex = 0;

    bool operator==(const NoiseContributorFormat&) const = default;
};

// The process-wide default format of new viewers (in memory only).
NoiseContributorFormat& DefaultNoiseContributorFormat();

// One assignment of values to the analysis's other sweep variables (names without regard
// to case, in ascending order); empty for an analysis without other sweeps.
using SweepCombination = Variation;

// One row of the contributor table.
struct NoiseContributorRow {
    IDesignInstance* instance = nullptr;  // the level the component was looked up in last
    IComponent* component = nullptr;      // the component resolved from componentName
    AString componentName;                // as the result file gives it ("X1.R2")
    AString topologyName;
    AString sourceName;
    double value = 0;                     // spectral density (spot) or integrated power
    AString schematicName;                // path of `instance`, then the component's name
    AString description;                  // of the component's definition; empty when unresolved
};

// The contributor topology of the result data: component and topology names per component,
// and per contributor its component index and noise-source name.
struct NoiseTopology {
    std::vector<AString> componentNames, topologyNames, sourceNames;
    std::vector<int> componentIndices;
};

OrvelSolutionVariation* FindNoiseVariation(OrvelBaseSimulationSetup* setup, IDesignInstance* instance);
// The per-analysis data of the setup's analysis in that variation, current in the reader.
OrvelSolutionBaseData* FindNoiseAnalysisData(OrvelBaseSimulationSetup* setup, IDesignInstance* instance);
bool IsNoiseDataAvailable(OrvelBaseSimulationSetup* setup, IDesignInstance* instance);

int GetNoiseFrequencies(OrvelBaseSimulationSetup* setup, IDesignInstance* instance,
                        const SweepCombination& combination, std::vector<double>& values);
int GetSidebandFrequencies(OrvelSolutionBaseData* data, const SweepCombination& combination,
                           const std::vector<double>& frequencies, int spotFrequencyIndex, std::vector<double>& values);
int GetNoiseOutputDevices(OrvelSolutionBaseData* data, std::vector<AString>& names);
// The device at the index; beyond the list a consistency check and the first name; empty
// without devices.
AString GetNoiseOutputDeviceName(OrvelSolutionBaseData* data, int index);
int GetAnalysisOutputNames(OrvelSolutionBaseData* data, std::vector<AString>& names);
// True when component and contributor lists are consistent.
bool ReadNoiseTopology(OrvelSolutionBaseData* data, NoiseTopology& topology);
// One value per contributor in contributor order; sets analysisError when the result data
// do not fit the devices or the sideband, and produces nothing while it is set.
std::vector<double> ReadNoiseContributions(OrvelBaseSimulationSetup* setup, IDesignInstance* instance,
                                           const NoiseContributorFormat& format,
                                           const SweepCombination& combination, bool& analysisError);
// The integral of the densities over the frequencies (trapezoidal rule); as many points as
// both lists hold.
double IntegrateNoiseDensity(const std::vector<double>& frequencies, const std::vector<double>& densities);
NoiseContributorRow BuildNoiseContributorRow(IDesignInstance* top, const AString& componentName,
                                             const AString& topologyName, const AString& sourceName, double value);
void BuildSweepCombinations(OrvelBaseSimulationSetup* setup, IDesignInstance* instance,
                            std::vector<SweepCombination>& list);
// One "name = value" line per sweep variable of the combination.
int FormatSweepCombination(OrvelBaseSimulationSetup* setup, IDesignInstance* instance,
                           const SweepCombination& combination, std::vector<AString>& lines);
// A value of a sweep variable in the unit of the design's (or project's) variable of that
// name, scaled ("2mm"); a bare number when no variable has the name.
AString SweepValueText(IDesignInstance* instance, const AString& name, double value);
AString NoiseUnitText(const NoiseContributorFormat& format, bool isCurrent);
// A current output's name begins with "i" or "I".
bool IsCurrentNoiseOutput(const AString& device);
// Whether an index lies inside a list of `count` entries (a negative index never does).
inline bool IsBelowCount(int index, size_t count) { return static_cast<unsigned>(index) < count; }
// A frequency as the noise tools show it (scaled to its unit: "1.5GHz").
AString NoiseFrequencyText(double hertz);
