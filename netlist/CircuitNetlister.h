// Writes the whole netlist text of one circuit design instance: the first comment line, the
// dialect's header, one sub-circuit definition per circuit design used below the instance,
// and the top level with its include and global-net lines, data blocks, component lines and
// port statements, closed by the dialect's end statement.
#pragma once

#include "netlist/IProductNetlist.h"

#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

class BaseSimulationSetup;
class CCSCircuit;
class NetlistTemplateWriter;
class CCSCircuitItem;
class ICircuit;
class IComponent;
class PropList;
class SolutionVariationKey;
class VariableServer;

// Whether a reader of a text starts a new line after the character, besides the line feed:
// the carriage return, vertical tab, form feed, the separators 0x1C-0x1E, U+0085, U+2028 and
// U+2029.
bool EndsALine(wchar_t c);
// Where the text holds such a character: "line 12 of the netlist would hold the character
// U+2028, which ends a line: '<the line>'"; empty when none does.
AString UnwritableCharacterLine(const AString& text);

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
    // Why the last netlist was not built (a name it would write cannot be written, see
    // IsWritableNetlistName); empty when it was.
    const AString& GetRefusal() const { return m_refusal; }
    // GetRefusal of the netlist last built on this thread, for a caller that did not make
    // the netlister (a setup's netlist built through its host setup).
    static AString GetLastRefusal();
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
    // Appends the design's local variables, data blocks and component lines to `out`.
    void AppendCircuitBody(CCSCircuit* design, const ShortedNetMap& shorted, bool topLevel, AString& out);

    // Groups the nets that net-joining components (kind 2) connect: every member of a group
    // but its representative maps to the representative. A group with a global net is
    // represented by it; else by a net with an assigned name (warning 57494 when several
    // have one); else by its first net.
    static void CollectShortedNets(const ICircuit* circuit, ShortedNetMap& shorted);

private:
    // A component that places a design (or links to a parent design) without a template of
    // its own: its instance line, the dialect's instance-line template expanded with the
    // component's properties and pins. Ports and pins that do not match are told as
    // warnings. False when the component places nothing.
    bool AppendInstanceLine(IComponent& component, const std::vector<AString>& pins,
                            std::span<const PropList* const> fallbacks, const AString& templateName, int& internalNets,
                            AString& out);

    // GetNetlist's work: the text, or empty with m_refusal set when it is refused.
    AString BuildNetlist();
    // The first name that the netlist would write and that cannot be written, told as the
    // error says it ("Design 'D', net 'a\nb' of pin 'p1' of 'R1': ..."); empty when none.
    AString FindUnwritableName(const std::vector<CCSCircuit*>& subs);

    // The circuit designs placed below the instance, each once, in the order first met.
    std::vector<CCSCircuit*> CollectSubcircuitDesigns();

    CCSCircuitItem* m_instance;
    std::vector<AString> m_sharedLines;
    std::vector<AString> m_warnings;
    AString m_refusal;
    std::unique_ptr<IProductNetlist> m_dialect;
    std::unique_ptr<NetlistTemplateWriter> m_templates;
    // Components of the whole netlist, those met so far and where the first one's line
    // begins: the text's room is estimated from the lines written.
    size_t m_componentsTotal = 0;
    size_t m_componentsMet = 0;
    size_t m_firstLineAt = 0;
};
