// Network solutions of circuit results: the admittance matrices that a linear network analysis
// writes for every swept point become frequency-swept modal network solutions, so that every
// network quantity (S, Y, Z, VSWR, renormalised and de-embedded forms) can be had for circuit
// results too: one solution for one variation, one per variation for the combinations of a
// report's swept variables, and the values of one network quantity along the frequency or
// along one swept variable.
//
// The solutions made here go to the caller. Network-solution maps and sweep tables order and
// look up their keys by plain, case-sensitive comparison ("F" and "Freq" must match exactly).
#pragma once

#include "network/AComplex.h"
#include "platform/host/core/AString.h"
#include "soldata/OrvelSolutionBaseData.h"

#include <map>
#include <memory>
#include <vector>

class CNetworkModalSolution;
class OrvelSolutionData;

// Variation key text -> the network solution of that variation (owned by the map's holder).
using NetworkSolutionMap = std::map<AString, std::unique_ptr<CNetworkModalSolution>>;
// Sweep variable name -> its values.
using NetworkSweepTable = std::map<AString, std::vector<double>>;

// The network solution of the analysis's point of `sweepPoint`: the given ports with one mode
// each, one stored point per frequency holding the file's Y matrix there with the analysis's
// port impedances (50 ohms for a port the file gives none), and for a two-port its noise
// parameters (Fmin in decibels, |Gopt|, the angle of Gopt in degrees, Rn); the noise solution
// stays empty unless every frequency has all of them. A circuit solution
// (CCircuitNetworkModalSolution) when `useCircuitDefinition` is set. Of the frequencies asked
// for, only those the analysis holds (within a relative 1e-9) get a point. Null when the file
// does not hold one Y matrix per such frequency.
std::unique_ptr<CNetworkModalSolution> BuildNetworkSolution(const AString& analysis, const AString& domain,
                                                            Variation sweepPoint,
                                                            const std::vector<double>& frequencies,
                                                            const std::vector<AString>& portNames,
                                                            bool useCircuitDefinition, OrvelSolutionData& data);

// One network solution per combination of the sweep table's variables other than the frequency
// ("F", else "Freq"; its entry is erased from the table and its values are the frequencies),
// the first variable turning fastest, each on the variation key's values with the
// combination's values set. Keys already in `existing` are skipped. Without a frequency entry,
// or when a variable has no values (no combination exists), the result is empty.
NetworkSolutionMap BuildNetworkSolutionsPerVariation(const AString& variationKey, const AString& analysis,
                                                     const AString& domain, const NetworkSolutionMap& existing,
                                                     NetworkSweepTable& sweeps, const std::vector<AString>& portNames,
                                                     bool useCircuitDefinition, OrvelSolutionData& data);

// Appends one value of the network quantity (a name of the network quantity parser, such as
// "S(2,1)" or "S(1,1,Zo=75)"; its reference impedance and de-embedding options apply) per entry
// of `values`. When every entry of `sweepPoint` is a variable of the variation key, the values
// are frequencies of the variation's solution; otherwise they are values of the variable
// `sweepName`, each selecting its variation's solution, at the frequency the sweep point's other
// entry gives. A frequency without a data point gives NaN + jNaN. False when the map is empty,
// the name does not parse or a variation has no solution (values appended so far are kept).
// With `held`, frequencies the solution holds no stored point at are left out instead (never a
// value interpolated from other frequencies), and `held` receives the x of every value appended.
bool EvaluateNetworkQuantity(const AString& variationKey, const NetworkSolutionMap& solutions, AString quantity,
                             const Variation& sweepPoint, const AString& sweepName, const std::vector<double>& values,
                             std::vector<AComplex>& out, std::vector<double>* held = nullptr);

// EvaluateNetworkQuantity for any number of names on one variation key and network-solution
// map: the key's values and the name parser are made once. The map must outlive the object.
class NetworkQuantityEvaluator {
public:
    NetworkQuantityEvaluator(const AString& variationKey, const NetworkSolutionMap& solutions);
    ~NetworkQuantityEvaluator();
    NetworkQuantityEvaluator(const NetworkQuantityEvaluator&) = delete;
    NetworkQuantityEvaluator& operator=(const NetworkQuantityEvaluator&) = delete;

    bool Evaluate(const AString& quantity, const Variation& sweepPoint, const AString& sweepName,
                  const std::vector<double>& values, std::vector<AComplex>& out, std::vector<double>* held = nullptr);

private:
    struct State;
    const NetworkSolutionMap& m_solutions;
    std::unique_ptr<State> m_state;
};
