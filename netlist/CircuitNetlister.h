// Writes the whole netlist text of one circuit design instance: the first comment line, the
// dialect's header, one sub-circuit definition per circuit design used below the instance,
// and the top level with its include and global-net lines, data blocks, component lines and
// port statements, closed by the dialect's end statement.
#pragma once

#include "netlist/IProductNetlist.h"

#include <memory>
#include <unordered_map>
#include <vector>

class BaseSimulationSetup;
class CCSCircuit;
class CCSCircuitItem;
class ICircuit;
class SolutionVariationKey;
class VariableServer;

class CircuitNetlister {
public:
    // (instance, variable server or null, optimisation attribute kind, variation key or null,
    // simulation setup of the run or null: the dialect is made for it)
    CircuitNetlister(CCSCircuitItem* instance, VariableServer* variables, int attributeKind,
                     SolutionVariationKey* key, BaseSimulationSetup* setup = nullptr);
    virtual ~CircuitNetlister();
    CircuitNetlister(const CircuitNetlister&) = delete;
    CircuitNetlister& operator=(const CircuitNetlister&) = delete;

    void SetUseVariationValues(bool use);
    // The whole text (rebuilt on every call).
    AString GetNetlist();
    // The warnings collected while writing, in order.
    const std::vector<AString>& GetWarnings() const { return m_warnings; }
    IProductNetlist* GetDialect() const { return m_dialect.get(); }

    // The design manager's variables, the instance's parameters (read under the instance's
    // parameter context) and the design's quantities, each under its "Design '...'" caption.
    AString GetDesignVariableBlock();
    AString GetDesignParameterBlock();
    AString GetDesignQuantityBlock();
    AString GetSubcircuitHeader(CCSCircuit* design, const ShortedNetMap& shorted);
    AString GetSubcircuitPortList(CCSCircuit* design, const ShortedNetMap& shorted, std::vector<PortNetEntry>& ports);
    AString GetCircuitBody(CCSCircuit* design, const ShortedNetMap& shorted, bool topLevel);

    // Groups the nets that net-joining components (kind 2) connect: every member of a group
    // but its representative maps to the representative. A group with a global net is
    // represented by it; else by a net with an assigned name (warning 57494 when several
    // have one); else by its first net.
    static void CollectShortedNets(const ICircuit* circuit, ShortedNetMap& shorted);

private:
    // The circuit designs placed below the instance, each once, in the order first met.
    std::vector<CCSCircuit*> CollectSubcircuitDesigns();

    CCSCircuitItem* m_instance;
    AString m_text;
    std::vector<AString> m_sharedLines;
    std::vector<AString> m_warnings;
    std::unique_ptr<IProductNetlist> m_dialect;
    // Per design: the designs its components place, by the component's name (lower case).
    std::unordered_map<CCSCircuit*, std::unordered_map<AString, CCSCircuit*>> m_placed;
};
