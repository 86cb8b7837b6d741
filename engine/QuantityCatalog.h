// The output-quantity catalogue of one setup version: which quantities the analysis can
// deliver for the current circuit, each as a pair of the name a report shows and the name
// under which the result file stores it, in thirteen sets; and the named output variables
// the design walk made. Built from what the walk over the design hierarchy collected
// (ProbeQuantities) and the setup's answers about the analysis (CatalogRequest).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/host/core/AString.h"
#include "setups/AnalysisKind.h"
#include "soldata/OrvelSolutionData.h"

class IComponent;

// Report name -> result name, ordered by code unit; an existing report name is never changed.
using QuantitySet = std::map<AString, AString>;
using OutputVariableMap = std::map<AString, CannedOutputVarDef>;

// The set kinds of a catalogue.
enum QuantitySetKind : int {
    kVoltageQuantities = 0,
    kCurrentQuantities = 1,
    kHarmonicVoltageQuantities = 2,
    kHarmonicCurrentQuantities = 3,
    kPortPowerQuantities = 4,
    kHarmonicPortPowerQuantities = 5,
    kTransducerGainQuantities = 6,
    kToneGainQuantities = 7,
    kNoiseQuantities = 8,
    kDevicePropertyQuantities = 9,
    kTransferFunctionQuantities = 10,
    kEnvelopeVoltageQuantities = 11,
    kEnvelopeCurrentQuantities = 12,
    kQuantitySetCount = 13,
};

// What the walk over the design hierarchy collects (all levels into the same collections).
struct ProbeQuantities {
    struct Current {
        AString result;
        const IComponent* component = nullptr;
    };
    using CurrentMap = std::map<AString, Current>;

    CurrentMap componentCurrents;  // "I(" + component + ")" of plain components
    CurrentMap currentProbes;      // the same for current probes
    QuantitySet nodeVoltages;      // "V(" + net + ")" of plain nets
    QuantitySet probeVoltages;     // nets with a voltage probe, or on an N-port pin (LNA)
    QuantitySet deviceProperties;  // property + "(" + component + ")"
    QuantitySet sources;           // components whose netlist letter is V or I
    OutputVariableMap outputVariables;

    // Every report name collected.
    size_t CountNames() const;
};

// The build modes: which passes of the walk run and what the catalogue adds.
struct CatalogMode {
    static bool WalksNets(int mode) { return mode == 0 || mode == 2 || mode == 3 || mode == 5 || mode == 7; }
    static bool WalksComponents(int mode) { return mode == 1 || mode == 2 || (mode >= 4 && mode <= 7); }
    static bool HasPorts(int mode) { return mode == 2 || mode == 7; }
    static bool HasDeviceProperties(int mode) { return mode == 6 || mode == 7; }
    static bool OnlyProbeNets(int mode) { return mode == 3 || mode == 5; }
    static bool OnlyProbeComponents(int mode) { return mode == 4 || mode == 5; }
};

// The setup's answers the catalogue is built from.
struct CatalogRequest {
    int mode = 2;
    int analysisKind = kAnalysisUnknown;
    AString filters[3];  // 0 outputs, 1 noise outputs, 2 custom noise outputs
    AString harmonicsText;
    std::vector<int> maxHarmonics;  // per tone
    std::vector<AString> sidebands;
    bool hasInputNoiseProbe = false;
    AString inputProbe, inputProbeNetlistName;
    bool inputProbeNamesPort = false;
    AString outputProbe, outputProbeNetlistName;
    std::vector<AString> ports;          // the design's ports, by name
    std::vector<AString> excitedPorts;   // those with sources
};

// The most names the harmonic part of a catalogue makes: a setup whose mixing products
// times the design's quantities come to more gets no harmonic names (the sets of kinds 2, 3,
// 5, 7, 11 and 12 stay empty).
constexpr int64_t kMaxIndexedNames = int64_t(1) << 20;

class QuantityCatalog {
public:
    QuantityCatalog(int mode, bool topLevelOnly) : m_mode(mode), m_topLevelOnly(topLevelOnly) {}

    // Fills the sets from the walk's collections; the output variables are copied.
    void Build(const ProbeQuantities& found, const CatalogRequest& request);

    // The set of a kind; kinds outside 1 - 12 give the voltages.
    const QuantitySet& GetSet(int kind) const { return m_sets[Index(kind)]; }
    const OutputVariableMap& GetOutputVariables() const { return m_outputVariables; }
    bool HasCurrentProbes() const { return m_hasCurrentProbes; }
    bool HasVoltageProbes() const { return m_hasVoltageProbes; }
    int GetMode() const { return m_mode; }
    bool IsTopLevelOnly() const { return m_topLevelOnly; }
    // The names of all sets together.
    size_t CountNames() const;

    static int Index(int kind) { return kind >= 1 && kind < kQuantitySetCount ? kind : 0; }

private:
    QuantitySet m_sets[kQuantitySetCount];
    OutputVariableMap m_outputVariables;
    int m_mode;
    bool m_topLevelOnly;
    bool m_hasCurrentProbes = false;
    bool m_hasVoltageProbes = false;
};

// The catalogue as text: each set that holds names ("set 0 voltages: 2"), then its pairs
// ("  V(a) -> V(b)"), then the named output variables with their expressions and report
// categories.
AString DescribeQuantityCatalog(const QuantityCatalog& catalog);
