// Test support for the engine's data requests: a two-port network solution, a design of
// another product with a circuit and design variables, and the linked data of an N-port
// component (its variables and the data it keeps for every key).
#pragma once

#include "network/NetworkModalSolution.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/nport/NportDataObject.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/solution/HierarchySolutionManager.h"
#include "platform/host/values/Units.h"

#include <functional>
#include <memory>
#include <vector>

namespace linked_testing {

// A two-port at 1 GHz with the given transmission both ways.
inline std::shared_ptr<CNetworkModalSolution> TwoPort(double s21)
{
    auto s = std::make_shared<CNetworkModalSolution>(std::vector<AString>{AString(L"P1"), AString(L"P2")},
                                                     std::vector<int>{1, 1});
    s->SetName(AString(L"linked"));
    s->SetSolutionType(CNetworkDataSolution::kDiscreteSweep);
    ComplexMatrix S(2, 2);
    S(1, 0) = AComplex(s21, 0.0);
    S(0, 1) = AComplex(s21, 0.0);
    s->GetOrCreateDataPoint(1e9)->SetSMatrix(&S, true);
    return s;
}

// A design of another product (a field solver's, say): design variables "w" (2mm) and "h"
// (1), a circuit that may hold linked components, and the solution manager given (taken
// over; null: none).
class CircuitDesign : public HierarchyDesignBase {
public:
    CircuitDesign(IProject* project, const AString& name, HierarchySolutionManager* manager)
        : HierarchyDesignBase(nullptr, project, name)
    {
        PropList variables;
        variables.AddValue(AString(L"w"), AString(L"2mm"), Units::kMilliMeter);
        variables.AddValue(AString(L"h"), AString(L"1"));
        circuit.SetVariableLists(std::move(variables), PropList(), PropList());
        if (manager) SetSolutionManager(manager);
    }
    ICircuit* GetICircuit() override { return &circuit; }
    CCircuit circuit;
};

// The linked data of an N-port component: variable "len" (3mm) and a two-port for every key
// (`onAsk`, when set, decides whether a key has data); the keys asked for, in order.
class LinkedData : public INportEngineData {
public:
    LinkedData()
    {
        variables.AddVariable(L"len", L"3mm", Units::kMilliMeter);
        data.object = TwoPort(0.5);
    }
    CNportDataObject* GetDataObject() override { return &object; }
    void GetVariables(std::vector<Variable*>& out) override { variables.GetVariables(out); }
    bool GetEngineData(const AString& key, EngineData_T<CNetworkDataSolution>& out) override
    {
        keys.push_back(key);
        if (onAsk && !onAsk(key)) return false;
        out = data;
        return !data.IsEmpty();
    }
    CNportDataObject object;
    VariableServer variables;
    EngineData_T<CNetworkDataSolution> data;
    std::vector<AString> keys;
    std::function<bool(const AString&)> onAsk;
};

}  // namespace linked_testing
