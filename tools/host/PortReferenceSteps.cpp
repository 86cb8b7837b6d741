#include "tools/host/PortReferenceSteps.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/host/design/DesignBase.h"
#include "platform/host/nport/NportDataObject.h"
#include "platform/host/schematic/Schematic.h"
#include "tools/host/SetupSteps.h"

namespace host {

namespace {

// The linked N-ports and their definitions live as long as the host: the designs' schematics
// refer to them.
std::vector<std::unique_ptr<CKreltNportDataObject>> g_links;
std::vector<std::unique_ptr<CComponentDef>> g_definitions;

constexpr std::streamsize kMaxPackedBytes = 64 << 20;

bool ReadPackedFile(const std::string& path, AString& text, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string s = bytes.str();
    if (static_cast<std::streamsize>(s.size()) > kMaxPackedBytes) {
        error = path + ": too large";
        return false;
    }
    text = AString(s);
    return true;
}

// place-nport D INSTANCE DEFINITION PACKEDFILE PIN=NET...
bool PlaceNport(DesignBase* design, const std::vector<std::string>& w, std::string& error)
{
    auto* circuit = dynamic_cast<CCircuit*>(design->GetICircuit());
    if (!circuit) {
        error = "the design has no schematic";
        return false;
    }
    if (circuit->FindComponent(AString(w[2]))) {
        error = "the schematic has a component named '" + w[2] + "'";
        return false;
    }
    std::vector<AString> pins, nets;
    for (size_t i = 5; i < w.size(); ++i) {
        const size_t eq = w[i].find('=');
        if (eq == 0 || eq == std::string::npos) {
            error = "bad pin '" + w[i] + "': expected PIN=NET";
            return false;
        }
        pins.emplace_back(w[i].substr(0, eq));
        nets.emplace_back(w[i].substr(eq + 1));
    }
    EngineData_T<CNetworkDataSolution> data;
    if (!ReadPackedFile(w[4], data.packedText, error)) return false;
    auto link = std::make_unique<CKreltNportDataObject>();
    link->SetNumberOfPorts(static_cast<int>(pins.size()));
    link->SetItemText(AString(w[2]));
    link->SetEngineData(AString(), data);
    g_definitions.push_back(std::make_unique<CComponentDef>(AString(w[3]), pins));
    CComponent* component = circuit->AddComponent(AString(w[2]), g_definitions.back().get());
    for (size_t i = 0; i < nets.size(); ++i) component->ConnectPin(static_cast<int>(i), nets[i]);
    component->SetInterface(INportEngineData::kInterfaceId, static_cast<INportEngineData*>(link.get()));
    g_links.push_back(std::move(link));
    std::printf("placed N-port %s;%s with %zu pins\n", w[3].c_str(), w[2].c_str(), pins.size());
    return true;
}

// component-prop D COMPONENT NAME TEXT: the property set (added when absent) as text.
bool SetComponentProperty(DesignBase* design, const std::vector<std::string>& w, std::string& error)
{
    IComponent* component = design->GetICircuit() ? design->GetICircuit()->FindComponent(AString(w[2])) : nullptr;
    if (!component) {
        error = "no component named '" + w[2] + "'";
        return false;
    }
    if (!component->GetProps().ChangeProp(AString(w[3]), AString(w[4])))
        component->GetProps().AddText(AString(w[3]), AString(w[4]));
    return true;
}

}  // namespace

bool RunPortReferenceStep(DesignBase* design, const std::vector<std::string>& w, bool& handled, std::string& error)
{
    const std::string& op = w[0];
    if (op != "place-nport" && op != "component-prop" && op != "port-references") return false;
    handled = true;
    if (op == "place-nport") {
        if (w.size() < 6) {
            error = "place-nport: expected an instance, a definition, a packed data file and PIN=NET pins";
            return false;
        }
        return PlaceNport(design, w, error);
    }
    if (op == "component-prop") {
        if (w.size() != 5) {
            error = "component-prop: expected a component, a property name and its text";
            return false;
        }
        return SetComponentProperty(design, w, error);
    }
    if (w.size() < 5 || w.size() % 2 == 0) {
        error = "port-references: expected a variation key and pairs of variable and sweep";
        return false;
    }
    std::vector<ScriptArgInfo> args;
    for (size_t i = 2; i < w.size(); ++i) args.emplace_back(AString(), AString(w[i]));
    return RunScriptStep(design, L"List", args, error, L"PortReference");
}

const char* PortReferenceStepsUsage()
{
    return "                            place-nport D INSTANCE DEFINITION PACKEDFILE PIN=NET... (a linked\n"
           "                            field-solver N-port serving the packed data) |\n"
           "                            component-prop D COMPONENT NAME TEXT |\n"
           "                            port-references D KEY VARIABLE SWEEP [VARIABLE SWEEP...] (each port's\n"
           "                            reference impedance per frequency, one frequency sweep among them) |\n";
}

}  // namespace host
