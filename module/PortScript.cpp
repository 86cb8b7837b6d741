/*
 * Runs the script commands that list, place, change and remove a circuit design's ports, with
 * their sources, noise settings and tuners. RunScriptCommand first offers a command to
 * RunRecordedCommand, which handles five names, mostly through command classes that work on a
 * design instance. The others have their arguments checked in place, and the change itself is then
 * a function that RunCommand wraps into one undoable command of the design. Checks come before
 * that command is made, so a refused argument leaves the design as it was and its reason in the
 * error text. The SPICE definition library belongs to the script object and is shared by its
 * import and listing commands.
 */
#include "module/PortScript.h"

#include "module/CSCircuit.h"
#include "module/ComponentNames.h"
#include "module/ScriptChangeCommand.h"
#include "module/CSDataBlockMgr.h"
#include "netlist/CSPortMgr.h"
#include "netlist/IProductNetlist.h"
#include "netlist/CSSourceMgr.h"
#include "netlist/PortSourceCommands.h"
#include "netlist/PortTunerBlock.h"
#include "platform/host/nport/SpcDataObject.h"
#include "platform/host/core/Command.h"
#include "platform/host/ui/FileSelect.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/ValueKind.h"
#include "setups/NetlistWord.h"

#include <memory>

namespace {

// A name or net that the netlist would write: one that it could not write is refused at once.
bool RefusedNetlistName(const wchar_t* what, const AString& name, AString& error)
{
    // The result is true for a refusal, so callers can chain these tests with || and stop at the
    // first fault. The error text is written only in that case.
    if (IsWritableNetlistName(name)) return false;
    error = AString(what) + L" '" + ShownText(name) + L"' cannot be written into the netlist: " + NetlistNameFaultText();
    return true;
}

bool TextArg(const std::vector<ScriptArgInfo>& args, size_t i, AString& value)
{
    // False for an argument that is absent as well as for one that does not read as text. When it
    // is absent the value keeps what it held, and later tests on an empty text rely on that.
    return i < args.size() && args[i].GetValue(value);
}

// The port's netlist template, built again from its sources and noise settings.
void RebuildTemplate(CCSPort* port, BrevixCommand* command)
{
    // Other kinds of port have no such template and are passed over. The call has to follow the
    // change to sources or noise, within the same command, or the template would still describe
    // the old settings.
    if (auto* product = dynamic_cast<COrvelSimPort*>(port)) product->UpdateNetlistTemplate(command);
}

// A tuner kind given as its netlist word or its index; -1 for neither.
int TunerKind(const AString& text)
{
    // Words are tried first, in any letter case, and only then is the text read as a number.
    for (int k = 0; k < CIPortLPT::kKindCount; ++k)
        if (text.EqualsNoCase(CIPortLPT::GetKindWord(k))) return k;
    int k = -1;
    // An index counts only if it has a kind word: a number outside the kinds gives an empty word
    // and so -1, like a text that is no number.
    return text.IsNumber(k, 10) && !CIPortLPT::GetKindWord(k).IsEmpty() ? k : -1;
}


// The design's first instance, through which its commands are run.
DesignInstanceBase* FirstInstanceOf(CCSCircuit* design)
{
    // Null for a missing design, for one without instances and for a first instance of another
    // type; the caller turns all three into one error.
    return design && !design->GetDesignInstances().empty()
               ? dynamic_cast<DesignInstanceBase*>(design->GetDesignInstances().front().get())
               : nullptr;
}

AString PortLine(const CCSPort& port)
{
    AString line = port.GetName() + AString::Format(L": number %d", port.GetPortNumber());
    const AString ref = port.GetRefNodeDisplay();
    line += AString(L", reference ") + (ref.IsEmpty() ? AString(L"none") : ref);
    Value r(CCSPort::kImpedanceTextUnits), x(CCSPort::kImpedanceTextUnits);
    // The two values only tell whether the port has an impedance; what is shown is the stored
    // property text, with "-" for a missing property. Texts of 50ohm and 0ohm give "impedance
    // 50ohm + j(0ohm)".
    if (port.GetImpedanceValues(r, x)) {
        const Property* rz = port.FindProperty(L"rz");
        const AString rText = rz ? rz->GetText() : AString(L"-");
        const Property* iz = port.FindProperty(L"iz");
        const AString xText = iz ? iz->GetText() : AString(L"-");
        line += AString(L", impedance ") + rText + AString(L" + j(") + xText + AString(L")");
    }
    // A port without a component and a component without a definition both show the symbol as
    // none.
    const IComponentDef* def = port.GetComponent() ? port.GetComponent()->GetDefinition() : nullptr;
    line += AString(L", symbol ") + (def ? def->GetDefName() : AString(L"none"));
    // Sources are numbered from 1, and RemoveSource takes the same numbers, so the order in this
    // line tells a script which number to pass.
    for (int i = 1; i <= port.GetSourceCount(); ++i) line += AString(L", source ") + port.GetSourceName(i);
    if (const auto* product = dynamic_cast<const COrvelSimPort*>(&port); product && product->IsNoiseEnabled()) {
        const AString temperature = product->GetNoiseTemperatureText();
        line += AString(L", noise on") + (temperature.IsEmpty() ? AString() : AString(L" at ") + temperature);
    }
    if (!port.GetTunerName().IsEmpty()) line += AString(L", tuner ") + port.GetTunerName();
    return line;
}

}  // namespace

// The library is made once and kept as long as the script object, so definitions from one
// ImportSpiceData command can be listed by a later SpiceDefinitions.
CPortScript::CPortScript(CCSCircuit* design)
    : m_design(design), m_spiceLibrary(std::make_unique<CSpiceDefinitionLibrary>())
{
}

// Destroying the library through its unique_ptr needs the complete type, which is known here,
// where the constructor makes one.
CPortScript::~CPortScript() = default;

// Sets handled when the name is one of the five below, whether or not the command then succeeds.
// The return value means something only if handled is true; otherwise the caller goes on with its
// own commands.
bool CPortScript::RunRecordedCommand(const AString& command, const std::vector<ScriptArgInfo>& args, AString& output,
                                     AString& error, bool& handled)
{
    auto is = [&](const wchar_t* name) { return command.CompareNoCase(AString(name)) == 0; };
    handled = is(L"ChangePortProperty") || is(L"RenamePort") || is(L"DeletePort") || is(L"ImportSpiceData") ||
              is(L"SpiceDefinitions");
    if (!handled) return false;
    // Answered before an instance is looked for, since listing the library changes nothing in the
    // design.
    if (is(L"SpiceDefinitions")) {
        for (const AString& name : m_spiceLibrary->GetNames()) {
            const IComponentDef* def = m_spiceLibrary->FindDefinition(name);
            output += name + AString(L": pins ") + AString::Join(def->GetPinNames(), AString(L" ")) + AString(L"\n");
        }
        return true;
    }
    // The command objects below are constructed with an instance, so a design without one refuses
    // them here.
    DesignInstanceBase* instance = FirstInstanceOf(m_design);
    if (!instance) {
        error = AString(L"the design has no instance");
        return false;
    }
    if (is(L"ChangePortProperty")) return PlayChangePortProperty(instance, args, error);
    AString name, second;
    if (is(L"ImportSpiceData")) {
        if (args.size() != 2 || !TextArg(args, 0, name) || !TextArg(args, 1, second)) {
            error = AString(L"usage: ImportSpiceData <component name> <file>");
            return false;
        }
        // The command gets the address of the caller's error text, so this has to be set before it
        // is executed.
        auto* import = new ImportSpcDataCmd(name, second, m_spiceLibrary.get(), instance);
        import->SetErrorReceiver(&error);
        return m_design->ExecCommand(import);
    }
    // The lookup is skipped when the name argument is missing. That leaves the error empty, which
    // tells the case apart from a name that FindPort did not find and already reported.
    CCSPort* port = TextArg(args, 0, name) ? FindPort(name, error) : nullptr;
    if (!port) {
        if (error.IsEmpty()) error = command + AString(L": a port name is needed");
        return false;
    }
    if (is(L"RenamePort")) {
        if (args.size() != 2 || !TextArg(args, 1, second) || second.IsEmpty()) {
            error = AString(L"usage: RenamePort <port> <new name>");
            return false;
        }
        // The new name has to pass the same netlist test as the name of a placed port.
        if (RefusedNetlistName(L"the port name", second, error)) return false;
        return m_design->ExecCommand(new RenamePortCmd(instance, port, second));
    }
    // Only DeletePort can reach this point: the other four handled names have returned above.
    return m_design->ExecCommand(new DeletePortCmd(instance, port));
}

CCSPort* CPortScript::FindPort(const AString& name, AString& error) const
{
    CCSPortMgr* mgr = m_design->GetPortMgr();
    // Without a manager the iterator is only a placeholder; the test on the next line checks the
    // manager first and never compares it.
    const auto it = mgr ? mgr->FindPortByName(name) : CCSPortMgr::const_iterator();
    if (!mgr || it == mgr->GetPorts().end()) {
        error = AString(L"no port named '") + name + AString(L"'");
        return nullptr;
    }
    return *it;
}

// Makes one change command out of a function, labelled with the given undo text. The function
// receives the running command, which it passes to each setter, and returns false when the change
// could not be made.
bool CPortScript::RunCommand(const AString& undoText, std::function<bool(BrevixCommand*)> change)
{
    return m_design->ExecCommand(new CScriptChangeCommand(m_design, AString(L"Port"), undoText, std::move(change)));
}

bool CPortScript::RunScriptCommand(const AString& command, const std::vector<ScriptArgInfo>& args, AString& output,
                                   AString& error)
{
    // Past this test both the design and its port manager exist, so the code below uses them
    // without asking again. It also means that a design without a port manager refuses all
    // commands, even SpiceDefinitions.
    CCSPortMgr* mgr = m_design ? m_design->GetPortMgr() : nullptr;
    if (!mgr) {
        error = AString(L"the design has no ports");
        return false;
    }
    bool handled = false;
    const bool recordedOk = RunRecordedCommand(command, args, output, error, handled);
    if (handled) return recordedOk;
    auto is = [&](const wchar_t* name) { return command.CompareNoCase(AString(name)) == 0; };
    AString name, a, b;
    if (is(L"List")) {
        std::vector<CCSPort*> ports;
        mgr->GetPortsByNumber(ports);
        // Each line shows the stored texts it quotes as escapes: none of them ends it.
        for (const CCSPort* p : ports) output += EscapeControlCharacters(PortLine(*p)) + AString(L"\n");
        return true;
    }
    // All commands from here on take a name first; List is answered above because it needs none.
    if (!TextArg(args, 0, name) || name.IsEmpty()) {
        error = command + AString(L": a port name is needed");
        return false;
    }
    // Handled before the port lookup below, since the port named here does not exist yet.
    if (is(L"PlacePort")) {
        if (!TextArg(args, 1, a) || args.size() != 2) {
            error = AString(L"usage: PlacePort <name> <net>");
            return false;
        }
        if (RefusedNetlistName(L"the port name", name, error) || RefusedNetlistName(L"the net", a, error)) return false;
        // The net has to be a single word of the netlist: "net_1" passes this test, while "net 1"
        // or a name with a quote would not stay one node.
        if (a.empty() || a.find_first_of(L" \t\"'") != AString::npos) {
            error = a.empty() ? AString(L"the port '") + ShownText(name) + L"' needs a net; it is given none"
                              : AString(L"the net '") + ShownText(a) + L"' of the port '" + ShownText(name) +
                                    L"' cannot be one node of the netlist: it holds a blank or a quote";
            return false;
        }
        // An empty text means that the schematic accepts the name; otherwise the text is the
        // reason and is passed on unchanged.
        if (AString why = m_design->GetSchematic().NewComponentNameRefusal(name); !why.IsEmpty()) {
            error = why;
            return false;
        }
        // The component is placed first, then wired, then made into a port. A false from any
        // failing step becomes the result of the whole command, and the general error below is
        // given.
        const bool ok = RunCommand(AString(L"Add Port"), [&](BrevixCommand* cmd) {
            const ICircuitMgr* library = m_design->GetComponentLibrary();
            const IComponentDef* symbol = library ? library->FindDefinition(L"defaultinterfaceport") : nullptr;
            CComponent* component = m_design->GetSchematic().PlaceComponent(name, symbol, cmd);
            if (!component) return false;
            // A component placed without pins gets one, so that pin 0 exists for the net to be
            // connected to.
            if (component->GetPinCount() == 0) component->AddPin(L"n1");
            component->ConnectPin(0, a);
            return mgr->AddPort(component, cmd, true) != nullptr;
        });
        if (!ok) error = AString(L"the port '") + name + AString(L"' could not be added");
        return ok;
    }
    // The lookup comes before the remaining command names are compared, so an unknown command on a
    // missing port is reported as a missing port.
    CCSPort* port = FindPort(name, error);
    if (!port) return false;
    if (is(L"RemovePort")) {
        // The port leaves the manager first; its schematic component is removed only if that
        // succeeded.
        return RunCommand(AString(L"Delete Port"), [&](BrevixCommand* cmd) {
            return mgr->RemovePort(name, cmd) && m_design->GetSchematic().RemoveComponent(name, cmd);
        });
    }
    // Both parts are needed and both are read before anything is set, so a bad imaginary part does
    // not leave the port with a new real part.
    if (is(L"SetImpedance")) {
        Value r(Units::kOhm), x(Units::kOhm);
        if (!TextArg(args, 1, a) || !TextArg(args, 2, b)) {
            error = AString(L"usage: SetImpedance <name> <real> <imaginary>, each a value such as 50ohm");
            return false;
        }
        // Each part a resistance, a number as the port dialog reads it.
        const auto refused = [&error](const AString& text, Value& value, const wchar_t* part) {
            // Fills the value through the pointer and returns true for a refusal. As the two calls
            // are joined by ||, a fault in the real part is reported without reading the imaginary
            // one.
            const ValueKindFault fault =
                ReadValueOfKind(text, Units::kResistance, Units::kOhm, &value, CCSPort::kPropValueNames);
            if (fault == ValueKindFault::kNone) return false;
            error = AString(L"the ") + part + AString(L" part of the impedance: ") +
                    ValueKindFaultText(fault, text, Units::kResistance, AString(L"impedance")) +
                    AString(L" (a value such as 50ohm)");
            return true;
        };
        if (refused(a, r, L"real") || refused(b, x, L"imaginary")) return false;
        return RunCommand(AString(L"Edit Port"), [&](BrevixCommand* cmd) {
            port->SetImpedance(r, x, cmd);
            return true;
        });
    }
    // The two commands share their argument check and their change; the symbol flag selects
    // between a whole number for SetSymbol and a node name for SetRefNode.
    if (is(L"SetRefNode") || is(L"SetSymbol")) {
        const bool symbol = is(L"SetSymbol");
        int flag = 0;
        if (!TextArg(args, 1, a) || (symbol && !a.IsNumber(flag, 10))) {
            error = command + (symbol ? AString(L" <name> <0 or 1>") : AString(L" <name> <node>"));
            return false;
        }
        if (!symbol && RefusedNetlistName(L"the reference node", a, error)) return false;
        // The word Ground, in any letter case, is exempt from the component name check that other
        // node names have to pass.
        if (!symbol && !a.EqualsNoCase(AString(L"Ground")))
            if (AString why = CheckComponentNameText(m_design, port->GetComponent(), AString(L"RefNode"), a);
                !why.IsEmpty()) {
                error = why;
                return false;
            }
        // The node as the field table reads it: one word of the netlist.
        if (!symbol && !(error = CCSPort::CheckPortPropertyText(m_design, AString(L"RefNode"), a)).IsEmpty()) return false;
        // Either setting is followed by the symbol update, inside the same command, so that both
        // are undone together.
        return RunCommand(AString(L"Edit Port"), [&](BrevixCommand* cmd) {
            if (symbol)
                port->SetPortSymbolFlag(flag, cmd);
            else
                port->SetRefNode(a, cmd);
            port->UpdateSymbol(cmd);
            return true;
        });
    }
    if (is(L"AddSource")) {
        if (!TextArg(args, 1, a) || a.IsEmpty() || args.size() != 2) {
            error = AString(L"usage: AddSource <port> <source name>");
            return false;
        }
        // Source names are compared without regard to case: a port that holds "Src1" refuses
        // "SRC1".
        for (int i = 1; i <= port->GetSourceCount(); ++i)
            if (port->GetSourceName(i).EqualsNoCase(a)) {
                error = AString(L"the port '") + name + AString(L"' has the source '") + a + AString(L"'");
                return false;
            }
        // A port takes a source of the design, of its own: the symbol and the statement are
        // made from it.
        CCSSourceMgr* sources = m_design->GetSourceMgr();
        // A search that ends at the end of the source list means that the design has no source of
        // that name; this command does not create one.
        if (!sources || sources->FindSource(a) == sources->GetSources().end()) {
            error = AString(L"the design has no source '") + a + AString(L"'");
            return false;
        }
        if (CCSPortMgr* ports = m_design->GetPortMgr()) {
            // An empty owner means that the source is free. Otherwise the error names the holder,
            // so the script can take the source from there first.
            const AString owner = ports->OwnerOfSource(port, a);
            if (!owner.IsEmpty()) {
                error = AString(L"the source '") + a + AString(L"' is held by '") + owner +
                        AString(L"'; a port takes sources of its own");
                return false;
            }
        }
        // The new source goes behind the existing ones: with two sources n is 3, the name is
        // stored in slot 3 and the noise source count becomes 3. The template comes after both,
        // because it is built from them.
        return RunCommand(AString(L"Edit Port"), [&](BrevixCommand* cmd) {
            const int n = port->GetSourceCount() + 1;
            port->SetSourceName(n, a, cmd);
            port->SetNoiseSourceCount(n, cmd);
            RebuildTemplate(port, cmd);
            port->UpdateSymbol(cmd);
            return true;
        });
    }
    if (is(L"RemoveSource")) {
        int i = 0;
        if (!TextArg(args, 1, a) || !a.IsNumber(i, 10) || args.size() != 2) {
            error = AString(L"usage: RemoveSource <port> <source number>");
            return false;
        }
        // Valid numbers run from 1 to the source count: with two sources, 0 and 3 are refused.
        if (i < 1 || i > port->GetSourceCount()) {
            error = AString::Format(L"the port '%ls' has no source %d", name.c_str(), i);
            return false;
        }
        // The template and the symbol are renewed after the removal, so that both follow the
        // sources that are left.
        return RunCommand(AString(L"Edit Port"), [&](BrevixCommand* cmd) {
            port->RemoveSource(i, cmd);
            RebuildTemplate(port, cmd);
            port->UpdateSymbol(cmd);
            return true;
        });
    }
    if (is(L"SetNoise")) {
        auto* product = dynamic_cast<COrvelSimPort*>(port);
        // A missing second argument leaves the text empty, so it is neither on nor off and ends in
        // the usage error.
        const bool on = TextArg(args, 1, a) && a.EqualsNoCase(AString(L"on"));
        const bool off = !on && a.EqualsNoCase(AString(L"off"));
        // With "on" there may be two or three arguments, with "off" exactly two: a temperature
        // makes no sense for noise that is switched off.
        if (!product || (!on && !off) || args.size() > 3 || (off && args.size() == 3)) {
            error = AString(L"usage: SetNoise <port> on [temperature] | SetNoise <port> off");
            return false;
        }
        if (TextArg(args, 2, b)) {
            // A temperature, read as the port dialog reads it: a number with an optional
            // temperature unit, not below absolute zero.
            Value check(Units::kNoUnit);
            const ValueKindFault fault =
                ReadValueOfKind(b, Units::kTemperature, Units::kNoUnit, &check, CCSPort::kPropValueNames);
            if (fault != ValueKindFault::kNone) {
                error = AString(L"the noise temperature: ") +
                        ValueKindFaultText(fault, b, Units::kTemperature, AString(L"noise temperature"));
                return false;
            }
            // The parsed value is converted from SI to kelvin, so one comparison serves whatever
            // unit was written. Exactly 0 K is accepted.
            if (Units::ConvertFromSI(check.GetValue(), Units::kKelvin) < 0) {
                error = AString(L"the noise temperature '") + b + AString(L"' is below absolute zero");
                return false;
            }
        }
        // The temperature is set only when one was given; a plain "on" makes no call that would
        // change the stored one.
        return RunCommand(AString(L"Edit Port"), [&](BrevixCommand* cmd) {
            product->SetNoiseEnabled(on, cmd);
            if (on && args.size() == 3) product->SetNoiseTemperature(b, cmd);
            RebuildTemplate(port, cmd);
            return true;
        });
    }
    if (is(L"NoiseTable")) {
        auto* product = dynamic_cast<COrvelSimPort*>(port);
        const bool none = TextArg(args, 1, a) && a.EqualsNoCase(AString(L"none"));
        const bool data = !none && a.EqualsNoCase(AString(L"data")), file = !none && a.EqualsNoCase(AString(L"file"));
        // The first branch wants exactly two arguments for "none"; the second wants exactly three
        // for "data" or "file", the last a text that is not empty.
        if (!product || (none ? args.size() != 2 : (!data && !file) || args.size() != 3 || !TextArg(args, 2, b) ||
                                                       b.IsEmpty())) {
            error = AString(L"usage: NoiseTable <port> data <frequency,density,...> | NoiseTable <port> file <path> | "
                            L"NoiseTable <port> none");
            return false;
        }
        // A noise file is the engine's to read: a name the netlist could not write is refused.
        if (file && !(error = CFileSelect::FileNameRefusal(b, CFileSelect::kUsePath, m_design->GetIDesignMgr())).IsEmpty())
            return false;
        // The table's entries as the field table says: pairs of a frequency and a density.
        if (data) {
            const AString why = CCSPort::CheckPortPropertyText(m_design, COrvelSimPort::GetNoiseDataKey(), b);
            if (!why.IsEmpty()) {
                error = AString(L"the port '") + ShownText(name) + L"': " + why;
                return false;
            }
        }
        // The list holds one entry, under the data key or the file key, and for "none" it stays
        // empty. The port therefore gets its table through the same call in all three cases.
        PropList table;
        if (!none) table.AddText(data ? COrvelSimPort::GetNoiseDataKey() : COrvelSimPort::GetNoiseFileKey(), b);
        return RunCommand(AString(L"Edit Port"), [&](BrevixCommand* cmd) {
            product->CopyNoiseDataFrom(table, cmd);
            RebuildTemplate(port, cmd);
            return true;
        });
    }
    if (is(L"AddTuner")) {
        AString kindText;
        // A missing or unknown kind becomes -1, which the next test reports as a usage error
        // together with a missing tuner name.
        const int kind = TextArg(args, 2, kindText) ? TunerKind(kindText) : -1;
        if (!TextArg(args, 1, a) || a.IsEmpty() || kind < 0) {
            error = AString(L"usage: AddTuner <port> <tuner name> <IDEAL|IDEALA|DBSLUG> [value...]");
            return false;
        }
        CCSDataBlockMgr* blocks = m_design->GetDataBlockMgr();
        const CCSSourceMgr* sources = m_design->GetSourceMgr();
        // The name has to be free among the data blocks and among the sources, as the tuner is
        // stored as a block and referred to by its name.
        if (!blocks || !blocks->IsNameUnique(a) || (sources && !sources->IsNameFree(a))) {
            error = AString(L"the name '") + a + AString(L"' is taken");
            return false;
        }
        // A port holds one tuner name, so a second tuner is refused instead of replacing the
        // first.
        if (!port->GetTunerName().IsEmpty()) {
            error = AString(L"the port '") + name + AString(L"' has the tuner '") + port->GetTunerName() + AString(L"'");
            return false;
        }
        // What follows the kind are the tuner's values, in order: "AddTuner P1 T1 IDEAL 2 3" gives
        // the two values 2 and 3. Whether they suit the kind is tested after they are collected.
        std::vector<AString> values;
        for (size_t i = 3; i < args.size(); ++i) {
            if (!TextArg(args, i, b)) {
                error = AString(L"tuner values are texts");
                return false;
            }
            values.push_back(b);
        }
        // The values the kind takes, as the field table says; none stored otherwise.
        if (!(error = CIPortLPT::CheckValues(m_design, kind, values)).IsEmpty()) return false;
        return RunCommand(AString(L"Add Tuner"), [&](BrevixCommand* cmd) {
            // The local pointer owns the tuner until the manager has accepted it. If the insertion
            // fails, the tuner is deleted on return and the port is not touched; after a success
            // it must be released, or it would be deleted while the manager still holds it. The
            // port is given the name last, when the block exists.
            auto tuner = std::make_unique<CIPortLPT>(m_design, true);
            tuner->SetName(a);
            tuner->SetKind(kind);
            tuner->SetValues(std::move(values));
            if (!blocks->InsertDataBlock(tuner.get(), cmd)) return false;
            tuner.release();
            port->SetTunerName(a, cmd);
            return true;
        });
    }
    if (is(L"Template")) {
        // A port without the template property adds nothing to the output, and the command still
        // succeeds.
        const Property* p = port->FindProperty(COrvelSimPort::GetTemplatePropertyName());
        output += p ? p->GetText() + AString(L"\n") : AString();
        return true;
    }
    if (is(L"EditPort")) {
        // The dialog works on a clone, so the design's port is not changed while it is open.
        // Cancel simply drops the clone.
        std::unique_ptr<CCSPort> copy(port->Clone());
        if (!copy) {
            error = AString(L"the port cannot be edited");
            return false;
        }
        // A result of 1 stands for OK; anything else is reported as Cancel. Both are successes for
        // the script, which has to read the output to tell them apart.
        const int result = mgr->EditPort(copy.get());
        output += AString::Format(L"port dialog %s\n", result == 1 ? L"OK" : L"Cancel");
        if (result != 1) return true;
        return RunCommand(AString(L"Edit Port"), [&](BrevixCommand* cmd) {
            // OK on the dialog as it opened leaves nothing to commit: the port stays as it is.
            if (copy->CommitEdit(cmd)) port->UpdateSymbol(cmd);
            return true;
        });
    }
    // Reached only with the name of an existing port, after all the command names above have
    // failed to match.
    error = AString(L"unknown port command '") + command + AString(L"'");
    return false;
}
