/*
 * Turns a circuit design's ports into the inputs of a reference solution build and prints the
 * results for scripts. The settings of the ports, the solutions of one-port data blocks and the
 * pin references that resolve among the design's components are gathered into one
 * PortReferenceInputs. BuildReferenceSolutions passes these on with a callback that reads pin
 * values for a variation key and a list of frequencies. The script class at the end parses texts
 * into sweep definitions, runs that build and writes the filled map out as lines.
 */
#include "module/PortReferenceDesign.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <map>
#include <memory>

#include "module/CSCircuit.h"
#include "module/DataBlock.h"
#include "module/IOrvelDesign.h"
#include "netlist/CSPort.h"
#include "netlist/CSPortMgr.h"
#include "netlist/NportDataBlock.h"
#include "network/CoSimulationExportVisitor.h"
#include "network/NetworkQuantityKind.h"
#include "platform/host/nport/NportDataObject.h"
#include "platform/host/schematic/Schematic.h"

namespace {

// 64 << 20 is 67108864 bytes. The limit is inclusive: a file of just that size is still unpacked,
// one byte more gives no solution.
constexpr std::streamsize kMaxDataFileBytes = 64 << 20;

// The object's solution; an object without one makes it from its data file (the packed text
// of a network solution) and keeps it. Null when there is neither.
CNetworkDataSolution* OnePortSolution(CNportDataObject* object)
{
    // A solution the object already holds is returned first, so the file is opened only when there
    // is none.
    if (CNetworkDataSolution* held = object->GetSolution(true)) return held;
    if (object->GetFileName().IsEmpty()) return nullptr;
    std::ifstream in(object->GetFileName().UTF8(), std::ios::binary);
    if (!in) return nullptr;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (static_cast<std::streamsize>(bytes.size()) > kMaxDataFileBytes) return nullptr;
    const AString packed(bytes);
    // The unpacker takes a BSTR, so the narrow bytes are widened through AString and copied into
    // one. It is freed right after the call, before the result is tested, so the failing path
    // releases it too.
    BSTR text = SysAllocStringLen(packed.data(), static_cast<unsigned int>(packed.size()));
    std::shared_ptr<CNetworkDataSolution> made(UnpackNetworkSolution(text));
    SysFreeString(text);
    if (!made) return nullptr;
    PrepareUnpackedSolution(made.get());
    // The object shares ownership of the solution here. The raw pointer returned below depends on
    // that, since the local shared pointer ends with this function.
    object->SetSolution(made);
    return made.get();
}

}  // namespace

namespace PortRenormalization {

// A null design or one without a port manager gives an empty list, which callers treat as a design
// without ports.
std::vector<PortReferenceSetting> GetPortReferenceSettings(const CCSCircuit* design)
{
    std::vector<PortReferenceSetting> settings;
    const CCSPortMgr* mgr = design ? design->GetPortMgr() : nullptr;
    if (!mgr) return settings;
    for (const CCSPort* port : mgr->GetPorts()) {
        PortReferenceSetting s;
        s.name = port->GetName();
        port->GetImpedance(s.r, s.x);
        port->GetAdmittance(s.g, s.b);
        s.refImpedanceText = port->GetRefImpedanceText();
        s.term = port->GetTerm();
        settings.push_back(std::move(s));
    }
    return settings;
}

// A null design is allowed: the map, the component list and the settings are then gathered from
// nothing and still passed to the overload that combines them.
PortReferenceInputs GatherPortReferenceInputs(CCSCircuit* design)
{
    std::map<AString, CNetworkDataSolution*> onePorts;
    if (design) {
        for (CDataBlock* block : design->GetDataBlocks()) {
            const auto* nportBlock = dynamic_cast<const CNportDataBlock*>(block);
            CNportDataObject* object = nportBlock ? nportBlock->GetDataObject() : nullptr;
            // Data objects with any other port count are skipped. A block whose solution cannot be
            // loaded still gets an entry, with a null pointer, and of two blocks with the same
            // item text the later one replaces the earlier.
            if (object && object->GetNumberOfPorts() == 1) onePorts[object->GetItemText()] = OnePortSolution(object);
        }
    }
    const std::vector<IComponent*> components = GetCircuitComponents(design ? design->GetICircuit() : nullptr);
    // Only whether the reference text is found matters here; the component and pin are dropped and
    // looked up again when the values are read.
    auto resolves = [&](const AString& text) {
        IComponent* component = nullptr;
        AString pin;
        return FindNportComponentByReference(text, components, component, pin);
    };
    return GatherPortReferenceInputs(GetPortReferenceSettings(design), onePorts, resolves);
}

void CollectNportPortReferencesForPort(const CCSPort* port, std::vector<AString>& references)
{
    // Without a port or its design the list is left as it came, with nothing added.
    if (!port || !port->GetDesign()) return;
    CollectNportPortReferencesForPort(port->GetDesign()->GetICircuit(), port->GetComponent(), references);
}

bool AnyPortHasComplexReference(DesignBase* design)
{
    const auto* circuit = dynamic_cast<CCSCircuit*>(design);
    return circuit && AnyPortHasComplexReference(GetPortReferenceSettings(circuit));
}

bool BuildReferenceSolutions(DesignBase* design, const AString& variationKey,
                             std::vector<SweepDefinition*>& definitions, ReferenceMap& refs)
{
    // A design that is not a circuit has nothing to build: this is success, and refs stays as the
    // caller passed it.
    auto* circuit = dynamic_cast<CCSCircuit*>(design);
    if (!circuit) return true;
    const PortReferenceInputs inputs = GatherPortReferenceInputs(circuit);
    ICircuit* schematic = circuit->GetICircuit();
    const std::vector<IComponent*> components = GetCircuitComponents(schematic);
    // Reads the values of the pin references for one variation key, by port. A reference that no
    // longer resolves, or whose N-port gives no data, leaves its port out of the map instead of
    // failing the whole build.
    auto pinValuesOf = [&](const AString& key, const std::vector<double>& frequencies) {
        PinReferenceValues values;
        for (const auto& [port, reference] : inputs.pinReferences) {
            IComponent* component = nullptr;
            AString pin;
            if (!FindNportComponentByReference(reference, components, component, pin)) continue;
            std::vector<AComplex> data;
            if (GetNportReferenceData(circuit, key, pin, frequencies, component, data)) values[port] = std::move(data);
        }
        return values;
    };
    return BuildReferenceSolutions(inputs, schematic ? schematic->GetVariableScope() : nullptr, variationKey,
                                   definitions, pinValuesOf, refs);
}

}  // namespace PortRenormalization

bool CPortReferenceScript::RunScriptCommand(const AString& command, const std::vector<ScriptArgInfo>& args,
                                            AString& output, AString& error)
{
    if (command.CompareNoCase(AString(L"Names")) == 0) {
        // A null design fails this cast as well, so it ends in the same error as a design of
        // another kind.
        auto* product = dynamic_cast<IOrvelDesign*>(m_design);
        if (!product) {
            error = AString(L"the design has no product ports");
            return false;
        }
        std::vector<AString> names;
        std::vector<AComplex> impedances;
        product->GetPortNamesAndImpedances(names, impedances);
        for (size_t i = 0; i < names.size() && i < impedances.size(); ++i) {
            // A %.10g number takes at most 17 characters, as in -1.234567891e+308, so two of them
            // with blanks and line end need 37 of the 96. An impedance of 50 and 0 is written as "
            // 50 0".
            char line[96];
            // A zero part is written as 0, never as -0.
            std::snprintf(line, sizeof line, " %.10g %.10g\n", impedances[i].re + 0.0, impedances[i].im + 0.0);
            output += names[i] + AString(line);
        }
        return true;
    }
    if (command.CompareNoCase(AString(L"List")) != 0) {
        error = AString(L"unknown port reference command '") + command + AString(L"'");
        return false;
    }
    AString key;
    // The key plus whole pairs makes an odd count: 1, 3 or 5 arguments pass, while 2 or 4 mean a
    // variable without its sweep.
    if (args.empty() || !args[0].GetValue(key) || args.size() % 2 != 1) {
        error = AString(L"usage: List <variation key> <variable> <sweep> [<variable> <sweep>...]");
        return false;
    }
    // The build takes raw pointers, so this list owns the definitions until the command returns.
    // With 5 arguments the loop runs for i = 1 and i = 3 and makes two of them.
    std::vector<std::unique_ptr<SweepDefinition>> owned;
    std::vector<SweepDefinition*> definitions;
    for (size_t i = 1; i + 1 < args.size(); i += 2) {
        AString name, sweep;
        args[i].GetValue(name);
        args[i + 1].GetValue(sweep);
        owned.push_back(std::make_unique<SweepDefinition>(name, sweep));
        definitions.push_back(owned.back().get());
    }
    PortRenormalization::ReferenceMap refs;
    PortRenormalization::BuildReferenceSolutions(m_design, key, definitions, refs);
    // The map decides what is reported, not the build's return value. An empty one is an answer in
    // words, and the command still succeeds.
    if (refs.empty()) {
        output += AString(L"no reference solutions\n");
        return true;
    }
    for (const auto& [variation, solution] : refs) {
        output += AString(L"variation ") + variation + AString(L"\n");
        const std::vector<AString>& ports = solution->PortNames();
        for (int i = 0; i < solution->GetNumPorts(); ++i)
            for (auto it = solution->DataPointsBegin(); it != solution->DataPointsEnd(); ++it) {
                // Port i's own reference is the diagonal entry (i, i) of the port impedance at
                // this data point.
                const AComplex z = it->second->GetQuantityValue(kNQ_PortImpedance, i, i);
                char line[160];
                std::snprintf(line, sizeof line, " %.10g %.10g %.10g\n", it->second->GetFrequency(), z.re, z.im);
                // The solution may hold fewer names than ports; a port past the end of the names
                // is printed with an empty one.
                output += AString(L"  ") + (static_cast<size_t>(i) < ports.size() ? ports[static_cast<size_t>(i)] : AString())
                          + AString(line);
            }
    }
    return true;
}
