// Port renormalisation: the reference impedances of a design's ports as per-variation
// network solutions (one modal solution per combination of the swept variables other
// than frequency, the port references on the diagonal of each point's port-impedance
// entry), and their transfer into the network solutions a variation reports.
//
// The functions here work on gathered port inputs; the design side reads the ports, the
// sweep definitions and the linked N-port data and hands them in.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "network/AComplex.h"
#include "network/NetworkModalSolution.h"
#include "platform/host/core/AString.h"
#include "platform/host/core/IDServer.h"
#include "platform/host/values/Sweep.h"
#include "platform/host/values/Variable.h"

class BaseSimDataExtractor;
class DesignBase;
class ICircuit;
class IComponent;
class ReportTypeSolutionDefinition;

namespace PortRenormalization {

// Variation key text -> owned reference solution.
typedef std::map<AString, std::unique_ptr<CNetworkModalSolution>> ReferenceMap;
// Variation key text -> network solution to receive the references (not owned).
typedef std::map<AString, CNetworkModalSolution*> SolutionMap;
// Swept variable name -> its values; names ordered character by character, case mattering.
typedef std::map<AString, std::vector<double>> SweptValues;
// One combination of swept values, in name order.
typedef std::vector<std::pair<AString, double>> Combination;
// Port index -> one reference impedance per frequency of the sweep.
typedef std::map<int, std::vector<AComplex>> PinReferenceValues;
// The pin reference values of a variation key at the sweep's frequencies.
typedef std::function<PinReferenceValues(const AString& key, const std::vector<double>& frequencies)> PinValuesFn;

// The reference settings of one port, as the port's properties give them.
struct PortReferenceSetting {
    AString name;
    double r = 0.0, x = 0.0;  // own impedance ("rz", "iz"); both 0 when not given
    double g = 0.0, b = 0.0;  // own admittance ("ry", "iy"); both 0 when not given
    AString refImpedanceText; // pin reference of a linked N-port ("RefImpedance")
    AString term;             // name of a one-port N-port data block ("term")
};

// What a build needs of the ports, indexed by the port's place in the design.
struct PortReferenceInputs {
    std::vector<AString> names;
    std::vector<AComplex> impedances;                      // own reference impedances
    std::map<int, CNetworkDataSolution*> terminations;     // one-port termination data (not owned)
    std::map<int, AString> pinReferences;                  // resolved pin reference texts
};

// Splits a pin reference "definition;instance(pin)", which may be enclosed in double
// quotes, into the component key "definition;instance" and the pin name. False (both
// outputs empty) for an empty text, an empty key or pin name, or parentheses that are
// missing, doubled, reversed or followed by more text.
bool SplitPinReference(const AString& text, AString& componentKey, AString& pinName);
// The reference text of a component's pin: definition ";" instance "(" pin ")".
AString MakePinReference(const AString& definition, const AString& instance, const AString& pin);

// The port inputs of a build: names and own references of the ports in order; a port
// whose pin reference text resolves (resolves may be empty: nothing resolves) keeps the
// text, else a port whose "term" names (case mattering) a one-port data block with a
// solution takes that solution as its termination.
PortReferenceInputs GatherPortReferenceInputs(const std::vector<PortReferenceSetting>& ports,
                                              const std::map<AString, CNetworkDataSolution*>& onePortSolutions,
                                              const std::function<bool(const AString&)>& resolves);

// R + jX when either is non-zero, else 1 / (G + jB) when either is non-zero (both parts
// infinite when G² + B² underflows to 0), else 50 ohms.
AComplex OwnReferenceImpedance(const PortReferenceSetting& port);

// True when some port has a non-zero reactance, susceptance or a pin reference text.
bool AnyPortHasComplexReference(const std::vector<PortReferenceSetting>& ports);

// Every combination of the swept values (the first variable in name order changing
// fastest, starting with every first value). A variable without values is not swept: it
// takes part in no combination. With no variable, one empty combination.
std::vector<Combination> SweepCombinations(const SweptValues& swept);

// One reference solution: a point per frequency, port i's reference on (i, i) of the
// port-impedance entry. A port's value is its own impedance, replaced by its pin values
// (when they hold one value per frequency) and by its termination data found within
// 1e-5 of the frequency.
std::unique_ptr<CNetworkModalSolution> BuildReferenceSolution(const PortReferenceInputs& inputs,
                                                              const std::vector<double>& frequencies,
                                                              const PinReferenceValues& pinValues);

// Fills refs with one reference solution per combination of the swept values, under the
// key keyOf gives the combination; pinValuesOf (may be empty) gives the pin reference
// values for a key at the frequencies. Nothing is built without ports or frequencies. Always true.
bool BuildReferenceSolutions(const PortReferenceInputs& inputs, const std::vector<double>& frequencies,
                             const SweptValues& swept,
                             const std::function<AString(const Combination&)>& keyOf,
                             const PinValuesFn& pinValuesOf,
                             ReferenceMap& refs);

// The pin's reference impedances of a linked N-port, one per frequency: from solution, or
// when it is null from the packed text (checked unpacking). False, with values emptied,
// when there is no data, the pin index is not a port of the data, or a frequency has no
// point within 1e-5.
bool NportReferenceValues(CNetworkDataSolution* solution, const AString& packed, int pinIndex,
                          const std::vector<double>& frequencies, std::vector<AComplex>& values);

// The build for a design variation: the first sweep definition of the intrinsic frequency
// ("F" or "Freq", any case) gives the frequencies and is removed from definitions; every
// other definition whose sweep can be made (variables looked up in design) is swept, and
// each combination's key is variationKey with the swept values set. Nothing is built
// without ports, frequency sweep or frequencies. Always true.
bool BuildReferenceSolutions(const PortReferenceInputs& inputs, const IVariableServer* design,
                             const AString& variationKey, std::vector<SweepDefinition*>& definitions,
                             const PinValuesFn& pinValuesOf,
                             ReferenceMap& refs);

// Copies the reference impedances of refs into every stored point of the solutions, key by
// key (50 ohms where a reference is missing). The port count is that of the first
// solution, bounded by each reference vector. False when a solution entry is null.
bool ApplyReferenceImpedances(SolutionMap& solutions, const ReferenceMap& refs);

// The pin reference of a linked 3-D field-solver N-port among the components: the first
// component whose definition ";" instance name equals (ignoring case) the reference's
// component part, when it offers the engine data of a field-solver N-port object. False,
// with the component null and the pin name empty, for an empty or malformed reference, an
// unknown component or one that is no such N-port.
bool FindNportComponentByReference(const AString& reference, const std::vector<IComponent*>& components,
                                   IComponent*& component, AString& pinName);
// The components of a circuit, in placing order.
std::vector<IComponent*> GetCircuitComponents(const ICircuit* circuit);
// The port dialog's choices: the reference of every pin of every field-solver N-port of the
// circuit, component by component; and those of the N-port pins connected to a port's
// component, connection by connection.
void CollectNportPortReferences(const ICircuit* circuit, std::vector<AString>& references);
void CollectNportPortReferencesForPort(const ICircuit* circuit, const IComponent* portComponent,
                                       std::vector<AString>& references);

// A pin's reference impedance per frequency from the linked N-port component: the
// component passes its parameters, its variation key is read in the scope of the
// component's values, the design's project variables and the design's variables, and its
// engine data for that key (a solution or packed text) gives the pin's port impedance at
// each frequency (see NportReferenceValues). keyCompare is not used. False, with values
// empty, when the data cannot be had.
bool GetNportReferenceData(DesignBase* design, const AString& keyCompare, const AString& pinName,
                           const std::vector<double>& frequencies, IComponent* component,
                           std::vector<AComplex>& values);

}  // namespace PortRenormalization

// The first valid quantity id the data extractor gives for a report definition: of the
// first context of the definition's report type, category by category, quantity by
// quantity; the extractor's invalid id when none is valid.
long FindFirstValidQuantityId(const BaseSimDataExtractor& extractor, const ReportTypeSolutionDefinition& definition,
                              int argument);
