/*
 * Carries out script commands on a design's sources, both those with a component on the schematic
 * and those listed by a port. RunScriptCommand answers the listing commands first, since they need
 * no name, then checks the arguments of the others and puts a refusal into `error`. Changes run as
 * undoable commands, either a lambda wrapped by RunCommand or one of the recorded command classes.
 * SetProperty, DeleteProperty and Rename go through EditSource, which alters a copy and commits it
 * only inside the command, so a refused edit never reaches the undo list.
 */
#include "module/SourceScript.h"

#include "module/CSCircuit.h"
#include "module/DataBlockScript.h"
#include "module/FieldTable.h"
#include "module/ScriptChangeCommand.h"
#include "netlist/CSPort.h"
#include "netlist/CSPortMgr.h"
#include "netlist/CSSourceMgr.h"
#include "netlist/IProductNetlist.h"
#include "netlist/PortSourceCommands.h"
#include "netlist/SourceModelCatalog.h"
#include "platform/host/core/Command.h"
#include "setups/AnalysisOptionTable.h"
#include "platform/host/ui/FileSelect.h"
#include "setups/NetlistWord.h"

#include <memory>

namespace {

// A name or net that the netlist would write: one that it could not write is refused at once.
bool RefusedNetlistName(const wchar_t* what, const AString& name, AString& error)
{
    // This helper and the two after it return true for a refusal, with the text in `error`, so
    // that callers can chain them with || and stop at the first refusal.
    if (IsWritableNetlistName(name)) return false;
    error = AString(what) + L" '" + ShownText(name) + L"' cannot be written into the netlist: " + NetlistNameFaultText();
    return true;
}

// The net a pin of a placed component is put on: one word of the netlist line. None (an
// empty name) would leave the pin's node out of the line, a blank or a quote would make it
// more than one word.
bool RefusedNet(const AString& component, const wchar_t* pin, const AString& net, AString& error)
{
    // For example, "net 1" is refused for its blank, while "net1" falls through to the last branch
    // and returns false with `error` untouched.
    if (net.empty())
        error = AString(L"'") + ShownText(component) + L"' needs a net for its pin '" + pin + L"'; it is given none";
    else if (net.find_first_of(L" \t\"'") != AString::npos)
        error = AString(L"the net '") + ShownText(net) + L"' of '" + ShownText(component) +
                L"' cannot be one node of the netlist: it holds a blank or a quote";
    else
        return false;
    return true;
}

// A file name the netlist would have the engine open (a source's "file", a port's noise
// file): one it could not write, or one that names a folder, is refused at once.
bool RefusedFileName(CCSCircuit* design, const AString& property, const AString& name, AString& error)
{
    // Only under these two keys, in either letter case, is the text treated as a file name; other
    // properties pass without a check.
    if (!property.EqualsNoCase(AString(L"file")) && !property.EqualsNoCase(COrvelSimPort::GetNoiseFileKey())) return false;
    // The refusal text is also the verdict: empty means accepted. It is assigned in both cases, so
    // an accepted name clears `error`.
    error = CFileSelect::FileNameRefusal(name, CFileSelect::kUsePath, design ? design->GetIDesignMgr() : nullptr);
    return !error.IsEmpty();
}

bool TextArg(const std::vector<ScriptArgInfo>& args, size_t i, AString& value)
{
    // False both for an index past the end and for a value that does not convert, which lets
    // callers probe optional arguments.
    return i < args.size() && args[i].GetValue(value);
}

// The port whose sources list the name, or null.
COrvelSimPort* PortOfSource(CCSCircuit* design, const AString& name)
{
    CCSPortMgr* ports = design->GetPortMgr();
    if (!ports) return nullptr;
    // A port numbers its sources from 1, hence the loop bounds. The first port that lists the
    // name, compared without letter case, ends the search; if that port is of another class, the
    // result is null.
    for (CCSPort* port : ports->GetPorts())
        for (int i = 1; i <= port->GetSourceCount(); ++i)
            if (port->GetSourceName(i).EqualsNoCase(name)) return dynamic_cast<COrvelSimPort*>(port);
    return nullptr;
}

AString SourceLine(CCSCircuit* design, const CCSSource& s)
{
    // The line starts with name, kind and polarity, continues with where the source belongs, and
    // ends with its properties as "name=text". The place is the component if there is one,
    // otherwise the port found by the source's name.
    AString line = s.GetName() + AString::Format(L": kind %d, polarity %d, ", s.GetKind(), s.GetPolarity());
    if (s.GetComponent()) {
        // A component may lack a definition; the line then says "no symbol" in its place.
        const IComponentDef* def = s.GetComponent()->GetDefinition();
        line += AString(L"component ") + s.GetComponentName() + AString(L" (") +
                (def ? def->GetDefName() : AString(L"no symbol")) + AString(L")");
    } else {
        const CCSPort* port = PortOfSource(design, s.GetName());
        line += AString(L"port ") + (port ? port->GetName() : AString(L"none"));
    }
    for (const auto& p : *s.GetProperties()) {
        // Button entries are left out, and so is the name, which already opens the line.
        if (p->GetKind() == Property::kButton || p->PropertyName().EqualsNoCase(AString(L"Name"))) continue;
        line += AString(L", ") + p->PropertyName() + AString(L"=") + p->GetText();
    }
    return line;
}

}  // namespace

CCSSource* CSourceScript::FindSource(const AString& name, AString& error) const
{
    CCSSourceMgr* mgr = m_design->GetSourceMgr();
    const auto it = mgr->FindSource(name);
    // The manager reports a miss as its end iterator; callers get null and a ready message
    // instead.
    if (it == mgr->GetSources().end()) {
        error = AString(L"no source named '") + name + AString(L"'");
        return nullptr;
    }
    return *it;
}

bool CSourceScript::RunCommand(const AString& undoText, std::function<bool(BrevixCommand*)> change)
{
    // Callers read locals that their change fills in, such as the new source, so the change must
    // have run by the time ExecCommand returns.
    return m_design->ExecCommand(new CScriptChangeCommand(m_design, AString(L"Source"), undoText, std::move(change)));
}

bool CSourceScript::EditSource(CCSSource* source, std::function<bool(CCSSource&)> edit, AString& error)
{
    // The port that lists a port source follows its renaming.
    if (!source->GetComponent()) source->SetOwnerPort(PortOfSource(m_design, source->GetName()));
    // The edit works on a clone, and the command below is created only after it has succeeded. A
    // failing edit therefore leaves no undo step.
    std::unique_ptr<CCSSource> copy(source->Clone());
    if (!copy || !edit(*copy)) {
        // A reason set by the edit itself is more exact and is kept; the general text only fills
        // an empty `error`.
        if (error.IsEmpty()) error = AString(L"the source cannot be edited");
        return false;
    }
    // A port source's template follows its properties (a piecewise source with a "file").
    return RunCommand(AString(L"Edit Source"), [&](BrevixCommand* cmd) {
        // A failed commit ends the command as failed before the template is touched.
        if (!copy->CommitEdit(cmd)) return false;
        if (!copy->GetComponent()) copy->ResetNetlistTemplate(cmd);
        return true;
    });
}

bool CSourceScript::RunScriptCommand(const AString& command, const std::vector<ScriptArgInfo>& args, AString& output,
                                     AString& error)
{
    // A missing design and a missing source manager are treated alike.
    CCSSourceMgr* mgr = m_design ? m_design->GetSourceMgr() : nullptr;
    if (!mgr) {
        error = AString(L"the design has no sources");
        return false;
    }
    auto is = [&](const wchar_t* name) { return command.CompareNoCase(AString(name)) == 0; };
    if (is(L"List")) {
        // Each line shows the stored texts it quotes as escapes: none of them ends it.
        for (const CCSSource* s : mgr->GetSources())
            output += EscapeControlCharacters(SourceLine(m_design, *s)) + AString(L"\n");
        return true;
    }
    // The fields whose values are of a known kind, one a line: "source MODEL PARAMETER KIND
    // component|port" (whether the model is placed on the schematic or only a port's),
    // "port PROPERTY KIND", "option NAME KIND"; KIND is the unit type's name.
    if (is(L"ValueKinds")) {
        // The report goes over source parameters, port properties and analysis options twice:
        // first as short lines for those with a known kind, then as "field" lines that carry the
        // whole rule.
        const SourceModelDescriptor* models = TheSourceModelCatalog.GetModels();
        for (int32_t m = 0; models && m < TheSourceModelCatalog.GetModelCount(); ++m) {
            const SourceModelDescriptor& model = models[m];
            // Only models of class "MH" are listed, the same class under which PlaceSource and
            // AddPortSource look up a keyword.
            if (model.GetClass() != AString(L"MH")) continue;
            // A parameter list ends at the entry whose Name is null; a model without a list is
            // passed over by the same condition.
            for (const SourceParamEntry* p = model.GetParams(); p && p->Name; ++p) {
                int unitType = 0, units = 0;
                if (!CCSSource::GetPropValueKind(model.GetKeyword(), p->GetName(), unitType, units)) continue;
                // The last word follows what the commands accept: PlaceSource takes only keywords
                // that IsSourceKindName knows, so those are marked "component"; the other models
                // can only be attached with AddPortSource and are marked "port".
                output += AString(L"source ") + model.GetKeyword() + L" " + p->GetName() + L" " +
                          Units::GetUnitTypeString(unitType) +
                          (IsSourceKindName(model.GetKeyword()) ? L" component\n" : L" port\n");
            }
        }
        for (const wchar_t* property : {L"rz", L"iz", L"ry", L"iy", L"noisetemporig", L"noisetemp"}) {
            int unitType = 0, units = 0;
            if (CCSPort::GetPropValueKind(AString(property), unitType, units))
                output += AString(L"port ") + property + L" " + Units::GetUnitTypeString(unitType) + L"\n";
        }
        CAnalysisOptions::OptionValue* const* options = AnalysisOptionTable();
        for (int i = 0; options && i < kAnalysisOptionCount; ++i) {
            const int unitType = AnalysisOptionUnitType(options[i]->GetName());
            // kAnyUnit stands for an option without a particular unit type, and such an option
            // gets no line.
            if (unitType != Units::kAnyUnit)
                output += AString(L"option ") + options[i]->GetName() + L" " + Units::GetUnitTypeString(unitType) + L"\n";
        }
        output += ListSetupValueFields(m_design);
        // The whole table of fields, one "field" line each: the fields above with their
        // range, emptiness and names, then the field table's own entries.
        for (int32_t m = 0; models && m < TheSourceModelCatalog.GetModelCount(); ++m) {
            const SourceModelDescriptor& model = models[m];
            if (model.GetClass() != AString(L"MH")) continue;
            for (const SourceParamEntry* p = model.GetParams(); p && p->Name; ++p) {
                FieldRule rule;
                // A parameter is handled in one of three ways. With a known value kind, the call
                // fills the rule's unit fields and defined names are allowed; a harmonic number
                // borrows the rule of the "hnum" entry in the field table; anything else gets no
                // line.
                if (CCSSource::GetPropValueKind(model.GetKeyword(), p->GetName(), rule.unitType, rule.defaultUnits)) {
                    rule.names = ValueNames::kDefinedNames;
                } else if (p->Kind == SourceParamKind::HarmonicNumber) {
                    const FieldEntry* hnum = FindFieldEntry(AString(L"source"), AString(L"hnum"));
                    if (!hnum) continue;
                    rule = hnum->rule;
                } else {
                    continue;
                }
                output += FieldLine(AString(L"source ") + model.GetKeyword(), p->GetName(), rule);
            }
        }
        for (const wchar_t* property : {L"rz", L"iz", L"ry", L"iy", L"noisetemporig", L"noisetemp"}) {
            // A fresh rule for each property keeps settings of the previous one from carrying
            // over.
            FieldRule rule;
            if (!CCSPort::GetPropValueKind(AString(property), rule.unitType, rule.defaultUnits)) continue;
            rule.names = CCSPort::kPropValueNames;
            output += FieldLine(AString(L"port"), AString(property), rule);
        }
        for (int i = 0; options && i < kAnalysisOptionCount; ++i) {
            FieldRule rule;
            rule.unitType = AnalysisOptionUnitType(options[i]->GetName());
            if (rule.unitType == Units::kAnyUnit) continue;
            output += FieldLine(AString(L"option"), options[i]->GetName(), rule);
        }
        output += ListSetupFieldTable(m_design);
        output += ListFieldTable();
        return true;
    }
    AString name, a, b, c;
    // The commands from here on start with a name, of a source, a component or a port. An unknown
    // command word without a name also gets this message, because the word itself is judged only
    // at the very end.
    if (!TextArg(args, 0, name) || name.IsEmpty()) {
        error = command + AString(L": a name is needed");
        return false;
    }
    // The recorded commands of the design's source commands, run for its first instance.
    if (is(L"ChangeSourceProperty") || is(L"RenameSource") || is(L"DeleteSource")) {
        // front() needs a non-empty list, so emptiness is tested first; no instance and an
        // instance of another class both end in the error below.
        auto* instance = m_design->GetDesignInstances().empty()
                             ? nullptr
                             : dynamic_cast<DesignInstanceBase*>(m_design->GetDesignInstances().front().get());
        if (!instance) {
            error = AString(L"the design has no instance");
            return false;
        }
        // This command is passed on with its raw arguments, before the source lookup that the
        // other two share.
        if (is(L"ChangeSourceProperty")) return PlayChangeSourceProperty(instance, args, error);
        CCSSource* source = FindSource(name, error);
        if (!source) return false;
        if (is(L"DeleteSource")) return m_design->ExecCommand(new DeleteSourceCmd(instance, source));
        if (args.size() != 2 || !TextArg(args, 1, a) || a.IsEmpty()) {
            error = AString(L"usage: RenameSource <source> <new name>");
            return false;
        }
        if (RefusedNetlistName(L"the source name", a, error)) return false;
        if (!mgr->IsNameFree(a)) {
            error = AString(L"the name '") + a + AString(L"' is taken");
            return false;
        }
        return m_design->ExecCommand(new RenameSourceCmd(instance, source, a));
    }
    if (is(L"PlaceSource")) {
        // Exactly four arguments are needed, and the keyword must be one that can stand on the
        // schematic.
        if (!TextArg(args, 1, a) || !TextArg(args, 2, b) || !TextArg(args, 3, c) || args.size() != 4 ||
            !IsSourceKindName(a)) {
            error = AString(L"usage: PlaceSource <name> <model keyword of a source> <net> <net>");
            return false;
        }
        // A kind without a model in the catalogue is one the source's dialog cannot show.
        if (!TheSourceModelCatalog.FindModel(a, AString(L"MH"))) {
            error = AString(L"the source model '") + a + AString(L"' is not in the source-model catalogue");
            return false;
        }
        // These refusals come before the command is created, so a bad name or net leaves neither
        // an undo step nor a half-placed component.
        if (RefusedNetlistName(L"the source name", name, error) || RefusedNetlistName(L"the net", b, error) ||
            RefusedNetlistName(L"the net", c, error))
            return false;
        // Each pin is placed on a net: a pin on none has no node for the source's line.
        if (RefusedNet(name, L"p", b, error) || RefusedNet(name, L"n", c, error)) return false;
        if (AString why = m_design->GetSchematic().NewComponentNameRefusal(name); !why.IsEmpty()) {
            error = why;
            return false;
        }
        // Filled in by the change and read after it for the output line; it is used only when the
        // command succeeded.
        CCSSource* placed = nullptr;
        const bool ok = RunCommand(AString(L"Add Source"), [&](BrevixCommand* cmd) {
            const ICircuitMgr* library = m_design->GetComponentLibrary();
            CComponent* component =
                m_design->GetSchematic().PlaceComponent(name, library ? library->FindDefinition(a) : nullptr, cmd);
            if (!component) return false;
            while (component->GetPinCount() < 2) component->AddPin(component->GetPinCount() ? L"n" : L"p");
            // Both pins exist by now: a component without pins got "p" and then "n" from the loop
            // above, one with a single pin got only "n". The first net goes to pin 0, the second
            // to pin 1.
            component->ConnectPin(0, b);
            component->ConnectPin(1, c);
            // The model keyword is put on the component as its property "primitive" before the
            // source is created from that component, and within the same command as the placement.
            TextProp primitive(AString(L"primitive"), a);
            component->GetProps().ChangeAllProps({PropChange(primitive.PropertyName(), &primitive, PropChange::kAdded)},
                                                 cmd);
            // A null result makes the whole change report failure.
            placed = mgr->AddComponentSource(component, cmd, true);
            if (placed) placed->UpdateComponentDefinition(cmd);
            return placed != nullptr;
        });
        if (!ok) error = AString(L"the source '") + name + AString(L"' could not be placed");
        if (ok) output += AString(L"placed source ") + placed->GetName() + AString(L"\n");
        return ok;
    }
    if (is(L"AddPortSource")) {
        CCSPortMgr* ports = m_design->GetPortMgr();
        const auto it = ports ? ports->FindPortByName(name) : CCSPortMgr::const_iterator();
        // Without a port manager the iterator is only default-made, so `ports` has to be tested
        // before the iterator is compared or read. A port of another class is reported as not
        // found.
        auto* port = ports && it != ports->GetPorts().end() ? dynamic_cast<COrvelSimPort*>(*it) : nullptr;
        if (!port) {
            error = AString(L"no port named '") + name + AString(L"'");
            return false;
        }
        // The product's models ("vssin" ...) are sources of the catalogue.
        const bool model = TextArg(args, 1, a) && (IsSourceKindName(a) || TheSourceModelCatalog.FindModel(a, AString(L"MH")));
        // The source name may be left out, but one given as an empty text is refused. When it is
        // left out, `b` stays empty and the source keeps the name it got on creation.
        if (!model || args.size() > 3 || (TextArg(args, 2, b) && b.IsEmpty())) {
            error = AString(L"usage: AddPortSource <port> <model keyword of a source> [<source name>]");
            return false;
        }
        if (RefusedNetlistName(L"the source name", b, error)) return false;
        if (!b.IsEmpty() && !mgr->IsNameFree(b)) {
            error = AString(L"the name '") + b + AString(L"' is taken");
            return false;
        }
        CCSSource* added = nullptr;
        const bool ok = RunCommand(AString(L"Add Port Source"), [&](BrevixCommand* cmd) {
            // Until it is handed over, the new source belongs to this pointer, so a failed commit
            // frees it on return.
            std::unique_ptr<CCSSource> source(mgr->CreatePortSource(a));
            if (!b.IsEmpty()) source->SetName(b, nullptr);
            if (!source->CommitEdit(cmd)) return false;
            source->AddModelDefaults(cmd);
            source->ResetNetlistTemplate(cmd);
            source->SetOwnerPort(port);
            // Kept because `source` is empty after the release below, while the name is still
            // needed for the port and the output.
            added = source.get();
            if (!mgr->AddSource(source.release(), cmd, false)) return false;
            // Numbers start at 1, so the new source takes the next one: a port with 2 sources gets
            // number 3. The count is read before the name is set, and the noise source count is
            // brought to the same number.
            const int n = port->GetSourceCount() + 1;
            port->SetSourceName(n, added->GetName(), cmd);
            port->SetNoiseSourceCount(n, cmd);
            // Template and symbol are updated last, when the port already lists the new source.
            port->UpdateNetlistTemplate(cmd);
            port->UpdateSymbol(cmd);
            return true;
        });
        if (ok) output += AString(L"added source ") + added->GetName() + AString(L"\n");
        return ok;
    }
    // The remaining commands act on an existing source. An unknown command word is therefore
    // reported as such only if its first argument names one; otherwise the missing source is the
    // error.
    CCSSource* source = FindSource(name, error);
    if (!source) return false;
    if (is(L"SetProperty") || is(L"DeleteProperty")) {
        const bool set = is(L"SetProperty");
        // SetProperty needs three arguments and DeleteProperty two. The property name must not be
        // empty, but the text may be.
        if (!TextArg(args, 1, a) || a.IsEmpty() || (set && !TextArg(args, 2, b)) || args.size() != (set ? 3u : 2u)) {
            error = set ? AString(L"usage: SetProperty <source> <property> <text>")
                        : AString(L"usage: DeleteProperty <source> <property>");
            return false;
        }
        // The name is kept out of the property commands because Rename checks that it can be
        // written and is free.
        if (a.EqualsNoCase(AString(L"Name"))) {
            error = AString(L"a source is renamed with Rename");
            return false;
        }
        if (set && RefusedFileName(m_design, a, b, error)) return false;
        return EditSource(source, [&](CCSSource& copy) {
            if (!set) {
                // Only a property flagged as changed may be deleted. One that SetProperty adds
                // gets that flag, so it can be deleted again; a missing property and an unflagged
                // one give the same message.
                if (!copy.FindProperty(a) || !copy.FindProperty(a)->TestPropFlag(CCSSource::kFlagChanged)) {
                    error = AString(L"the source has no property '") + a + AString(L"' it may delete");
                    return false;
                }
                // Edits of the copy are given no command, since recording is left to the commit in
                // EditSource.
                copy.DeleteProperty(a, nullptr);
                return true;
            }
            // An existing property is changed in place; an unknown name creates a new text
            // property. If the value is refused, the reason that the copy holds is passed on as
            // the error.
            const bool done = copy.FindProperty(a) ? copy.ChangeProperty(a, b, nullptr)
                                                   : copy.AddTextProperty(a, b, nullptr, {CCSSource::kFlagChanged}) != nullptr;
            if (!done && !copy.GetValueError().IsEmpty()) error = copy.GetValueError();
            return done;
        }, error);
    }
    if (is(L"Rename")) {
        if (!TextArg(args, 1, a) || a.IsEmpty() || args.size() != 2) {
            error = AString(L"usage: Rename <source> <new name>");
            return false;
        }
        if (RefusedNetlistName(L"the source name", a, error)) return false;
        // A name that differs from the given one only in letter case skips the test, since the
        // source itself holds it: "v1" can become "V1".
        if (!a.EqualsNoCase(name) && !mgr->IsNameFree(a)) {
            error = AString(L"the name '") + a + AString(L"' is taken");
            return false;
        }
        return EditSource(source, [&](CCSSource& copy) {
            copy.SetName(a, nullptr);
            return true;
        }, error);
    }
    if (is(L"Remove")) {
        // Name, port and component are fetched before the command runs, because the later steps
        // work after the source has left the manager. The port is looked up only for a source
        // without a component.
        const AString sourceName = source->GetName();
        COrvelSimPort* port = source->GetComponent() ? nullptr : PortOfSource(m_design, sourceName);
        IComponent* component = source->GetComponent();
        return RunCommand(AString(L"Delete Source"), [&](BrevixCommand* cmd) {
            if (!mgr->RemoveSource(sourceName, cmd)) return false;
            // A source with a component is finished once that component is off the schematic; the
            // port steps below are for the other sources.
            if (component) return m_design->GetSchematic().RemoveComponent(component->GetInstanceName(), cmd);
            if (port) {
                for (int i = 1; i <= port->GetSourceCount(); ++i)
                    if (port->GetSourceName(i).EqualsNoCase(sourceName)) {
                        // The loop ends right after the removal, so it never continues over a list
                        // that has just changed. Template and symbol are then updated from the
                        // shortened list.
                        port->RemoveSource(i, cmd);
                        break;
                    }
                port->UpdateNetlistTemplate(cmd);
                port->UpdateSymbol(cmd);
            }
            return true;
        });
    }
    error = AString(L"unknown source command '") + command + AString(L"'");
    return false;
}
