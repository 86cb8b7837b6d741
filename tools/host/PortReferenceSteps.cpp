#include "tools/host/PortReferenceSteps.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/host/design/DesignBase.h"
#include "platform/host/nport/NportComponentLibrary.h"
#include "platform/host/nport/NportDataObject.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/ui/FileSelect.h"
#include "tools/host/SetupSteps.h"

namespace host {

namespace {

constexpr std::streamsize kMaxPackedBytes = 64 << 20;

bool ReadPackedFile(const std::string& path, AString& text, std::string& error)
{
    std::error_code failed;
    if (std::filesystem::is_directory(path, failed)) {
        error = path + " is a folder, not a file";
        return false;
    }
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

// The PIN=NET words from `first` on.
bool ReadPins(const std::vector<std::string>& w, size_t first, std::vector<AString>& pins, std::vector<AString>& nets,
              std::string& error)
{
    for (size_t i = first; i < w.size(); ++i) {
        const size_t eq = w[i].find('=');
        // A pin is placed on a net: one given none would have no node in the netlist.
        if (eq == 0 || eq == std::string::npos || eq + 1 == w[i].size() ||
            w[i].find_first_of(" \t\"'", eq + 1) != std::string::npos) {
            error = "bad pin '" + w[i] + "': expected PIN=NET, the net one word";
            return false;
        }
        pins.emplace_back(w[i].substr(0, eq));
        nets.emplace_back(w[i].substr(eq + 1));
    }
    return true;
}

// place-nport D INSTANCE DEFINITION PACKEDFILE PIN=NET...
// A component NAME on the N-port library's definition DEFINITION of these pins, each pin on
// its net; the definition is the library's, so a save keeps it with the design. Null, with
// the error, when the library refuses the definition.
CComponent* PlaceOnPinDefinition(CCircuit& circuit, const std::string& name, const std::string& definition,
                                 PinDefinitionKind kind, const std::vector<AString>& pins,
                                 const std::vector<AString>& nets, std::string& error)
{
    AString cause;
    const CComponentDef* def = GetNportComponentLibrary().DefinePinDefinition(AString(definition), pins, kind, cause);
    if (!def) {
        error = cause.UTF8();
        return nullptr;
    }
    CComponent* component = circuit.AddComponent(AString(name), def);
    for (size_t i = 0; i < nets.size(); ++i) component->ConnectPin(static_cast<int>(i), nets[i]);
    circuit.EquipComponent(component);
    return component;
}

bool PlaceNport(DesignBase* design, const std::vector<std::string>& w, std::string& error)
{
    auto* circuit = dynamic_cast<CCircuit*>(design->GetICircuit());
    if (!circuit) {
        error = "the design has no schematic";
        return false;
    }
    if (const AString why = circuit->NewComponentNameRefusal(AString(w[2])); !why.IsEmpty()) {
        error = why.UTF8();
        return false;
    }
    std::vector<AString> pins, nets;
    if (!ReadPins(w, 5, pins, nets, error)) return false;
    EngineData_T<CNetworkDataSolution> data;
    if (!ReadPackedFile(w[4], data.packedText, error)) return false;
    // The component is served these data whenever the engine asks: they must be a packed
    // network solution of as many ports as it has pins (a project keeps and reads back no
    // others).
    const INetworkSolutionLibrary* library = GetNetworkSolutionLibrary();
    if (!library) {
        error = "no network solution library is registered";
        return false;
    }
    AString cause;
    const std::shared_ptr<CNetworkDataSolution> solution = library->UnpackSolution(data.packedText, cause);
    if (!solution) {
        error = w[4] + ": no N-port data (" + cause.UTF8() + ")";
        return false;
    }
    if (const int ports = library->GetPortCount(*solution); ports != static_cast<int>(pins.size())) {
        error = w[4] + ": the data have " + std::to_string(ports) + " port" + (ports == 1 ? "" : "s") +
                ": the component takes a pin for each, not " + std::to_string(pins.size());
        return false;
    }
    auto link = std::make_unique<CKreltNportDataObject>();
    link->SetNumberOfPorts(static_cast<int>(pins.size()));
    link->SetItemText(AString(w[2]));
    link->SetEngineData(AString(), data);
    // The data are the N-port library's too: a save keeps them with the design.
    CComponent* component =
        PlaceOnPinDefinition(*circuit, w[2], w[3], PinDefinitionKind::kPlacedNport, pins, nets, error);
    if (!component) return false;
    GetNportComponentLibrary().LinkComponentData(*component, std::move(link));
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
    AString refused;
    if (component->GetProps().SetPropText(AString(w[3]), AString(w[4]), refused)) return true;
    error = refused.UTF8();
    return false;
}

// An N-port data block of a data file as a script argument.
ScriptArgInfo NportDataArg(const std::string& name, const std::string& file, int ports)
{
    io::CBlock b(L"NportData");
    b << io::CBlock_named_value(L"Name", io::CBlock_value(AString(name)));
    b << io::CBlock_named_value(L"Ports", io::CBlock_value(ports));
    b << io::CBlock_named_value(L"File", io::CBlock_value(AString(file)));
    b << io::CBlock_named_value(L"Kind", io::CBlock_value(kNportSourceFile));
    b << io::CBlock_named_value(L"Id", io::CBlock_value(AString()));
    return ScriptArgInfo(b);
}

bool PortCount(const std::string& text, int& ports, std::string& error)
{
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || n < 0 || n > 100000) {
        error = "bad port count '" + text + "'";
        return false;
    }
    ports = static_cast<int>(n);
    return true;
}

// The port count of a network data file as its data tell it: a "[Number of Ports]" line, else
// the numbers of its first frequency (the frequency and 2 N x N values, the first line of a
// frequency holding an odd count of numbers and the lines that go on with it an even one).
// 0 when the file cannot be read or holds no such data.
int DataFilePortCount(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    size_t numbers = 0;
    for (int lines = 0; in && std::getline(in, line) && lines < 100000; ++lines) {
        line = line.substr(0, line.find('!'));
        if (line.rfind("[Number of Ports]", 0) == 0) return std::atoi(line.c_str() + 17);
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#' || line[first] == '[') continue;
        std::istringstream words(line);
        size_t count = 0;
        for (double v; words >> v;) ++count;
        if (count == 0) break;
        if (numbers > 0 && count % 2 == 1) break;  // the next frequency
        numbers += count;
    }
    if (numbers < 3 || numbers % 2 == 0) return 0;
    const size_t squares = (numbers - 1) / 2;
    for (size_t n = 1; n * n <= squares; ++n)
        if (n * n == squares) return static_cast<int>(n);
    return 0;
}

// nport-component D INSTANCE DEFINITION FILE PIN=NET...: a component whose "Data" button holds
// the N-port data of the file (named after the definition). Its netlist statement has a field
// for each port and one more for the reference, so the pins are the ports' and, last, the
// reference's: a component not given them all is refused, the missing ones named. A file
// whose data do not tell its ports takes the pins as given.
bool PlaceNportComponent(DesignBase* design, const std::vector<std::string>& w, std::string& error)
{
    auto* circuit = dynamic_cast<CCircuit*>(design->GetICircuit());
    if (!circuit) {
        error = "the design has no schematic";
        return false;
    }
    if (const AString why = circuit->NewComponentNameRefusal(AString(w[2])); !why.IsEmpty()) {
        error = why.UTF8();
        return false;
    }
    // The data file is the engine's to open: a name the netlist could not write is refused at once.
    if (const AString why = CFileSelect::FileNameRefusal(AString(w[4]), CFileSelect::kUsePath, design->GetIDesignMgr());
        !why.IsEmpty()) {
        error = why.UTF8();
        return false;
    }
    std::vector<AString> pins, nets;
    if (!ReadPins(w, 5, pins, nets, error)) return false;
    const int told = DataFilePortCount(w[4]);
    const int ports = told > 0 ? told : static_cast<int>(pins.size()) - 1;
    if (ports < 1) {
        error = "nport-component: the data of " + w[4] +
                " do not tell its ports: give a pin for each port and, last, one for the reference";
        return false;
    }
    if (pins.size() != static_cast<size_t>(ports) + 1) {
        error = "nport-component: the data of " + w[4] + " have " + std::to_string(ports) + " port" +
                (ports == 1 ? "" : "s") + ": the component takes " + std::to_string(ports + 1) +
                " pins, one for each port and, last, the reference";
        if (pins.size() < static_cast<size_t>(ports) + 1) {
            error += "; not given:";
            for (size_t i = pins.size(); i <= static_cast<size_t>(ports); ++i)
                error += " pin " + std::to_string(i + 1) + (i == static_cast<size_t>(ports) ? " (the reference)" : "");
        } else {
            error += ", not " + std::to_string(pins.size());
        }
        return false;
    }
    CComponent* component =
        PlaceOnPinDefinition(*circuit, w[2], w[3], PinDefinitionKind::kNportComponent, pins, nets, error);
    if (!component) return false;
    // The data goes by the definition's name as the library keeps it (one name in every
    // letter case), as a component read back names it.
    auto data = std::make_unique<CNportDataObject>();
    data->SetName(component->GetDefinition()->GetDefName());
    data->SetFileName(AString(w[4]));
    data->SetNumberOfPorts(ports);
    component->GetProps().Add(std::make_unique<ButtonProp>(AString(L"Data"), std::move(data)));
    const std::string definition = component->GetDefinition()->GetDefName().UTF8();
    std::printf("placed N-port component %s;%s with %zu pins\n", definition.c_str(), w[2].c_str(), pins.size());
    return true;
}

}  // namespace

bool RunPortReferenceStep(DesignBase* design, const std::vector<std::string>& w, bool& handled, std::string& error)
{
    const std::string& op = w[0];
    if (op != "place-nport" && op != "component-prop" && op != "port-references" && op != "add-nport-data" &&
        op != "edit-nport-data" && op != "nport-component")
        return false;
    handled = true;
    if (op == "add-nport-data" || op == "edit-nport-data") {
        const bool edit = op == "edit-nport-data";
        int ports = 0;
        if (w.size() != (edit ? 6u : 5u)) {
            error = op + (edit ? ": expected a block, a new name, a data file and a port count"
                               : ": expected a name, a data file and a port count");
            return false;
        }
        if (!PortCount(w.back(), ports, error)) return false;
        const size_t at = edit ? 3 : 2;
        std::vector<ScriptArgInfo> args;
        if (edit) args.emplace_back(AString(), AString(w[2]));
        args.push_back(NportDataArg(w[at], w[at + 1], ports));
        return RunScriptStep(design, edit ? L"EditNPortDataBlock" : L"AddNPortDataBlock", args, error);
    }
    if (op == "nport-component") {
        if (w.size() < 6) {
            error = "nport-component: expected an instance, a definition, a data file and PIN=NET pins";
            return false;
        }
        return PlaceNportComponent(design, w, error);
    }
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


}  // namespace host
