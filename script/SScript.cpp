/*
 * Carries out script calls on one bound design instance: it finds the object concerned, checks the
 * arguments, then either acts directly or runs a command through Exec, and answers with a code and
 * text. Init comes first, because the desktop and the design are both reached from the instance it
 * stores. The instance is cast to the class a call needs, and a null from that cast is how a wrong
 * or missing instance shows. Calls that give back a value accept a null `result` pointer; the
 * value is then dropped and the code still returned.
 */
#include "script/SScript.h"

#include "engine/OrvelSimulationSetup.h"
#include "module/CSCircuit.h"
#include "module/DesignOptionCommands.h"
#include "module/OrvelSimDesign.h"
#include "module/OrvelSimDesignInstance.h"
#include "netlist/CSPortMgr.h"
#include "netlist/CSSourceMgr.h"
#include "netlist/IProductNetlist.h"
#include "netlist/PortSourceCommands.h"
#include "network/NetworkDataSolution.h"
#include "platform/host/core/OutputFiles.h"
#include "platform/host/core/StringTable.h"
#include "platform/host/core/TabFile.h"
#include "platform/host/design/CircuitManager.h"
#include "platform/host/design/DesignMgr.h"
#include "platform/host/design/DesignSync.h"
#include "platform/host/design/Desktop.h"
#include "platform/host/design/Project.h"
#include "platform/host/design/PropChangeCommand.h"
#include "platform/host/report/OutputVariableFunctions.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/values/Variable.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/host/solution/ImportData.h"
#include "platform/host/solution/ImportDataCommands.h"
#include "platform/host/solution/SimulationSetup.h"
#include "platform/mfc/ModuleState.h"
#include "platform/win/CodePage.h"
#include "resultfile/expr_text.h"
#include "script/ScriptDispatch.h"
#include "setups/NetlistWord.h"

#include <initializer_list>
#include <memory>
#include <string>

namespace {

// The setup of that name (ignoring case) in the design's solution manager, or null.
ISimulationSetup* FindHostSetup(DesignBase* design, const AString& name)
{
    BaseSolutionManager* solutions = design ? design->GetISolutionMgr() : nullptr;
    // An empty name is turned away before the lookup. Analyze then answers kCmdNotFound, while
    // ExportNetlist goes on without a setup.
    return solutions && !name.IsEmpty() ? solutions->GetISimulationSetup(name, false, false) : nullptr;
}

// An output variable's expression read by the result-file expression library.
class OrvelOutputExpression : public IOutputExpression {
public:
    // The quantities keep the order of the parsed expression's inputs. Evaluate hands its values
    // to the library as they come, with no reordering or count check, so the caller must supply
    // them in the order the library expects.
    const std::vector<AString>& GetQuantities() const override { return m_quantities; }
    std::complex<double> Evaluate(const std::vector<std::complex<double>>& values) const override
    {
        return orvel::evaluate_text_expression(m_expression, values);
    }

    // Gives the caller a new expression, or null with the parser's reason in `error`. The text is
    // parsed as UTF-8 straight into the new object, which is dropped again if the parse fails.
    static std::unique_ptr<IOutputExpression> Read(const AString& text, AString& error)
    {
        auto read = std::make_unique<OrvelOutputExpression>();
        std::string why;
        if (!orvel::parse_text_expression(text.UTF8(), read->m_expression, why)) {
            error = AString::FromUTF8(why);
            return nullptr;
        }
        // The input names exist only once the parse has succeeded, so they are copied here and not
        // earlier.
        for (const std::string& q : read->m_expression.inputs) read->m_quantities.push_back(AString::FromUTF8(q));
        return read;
    }

private:
    orvel::TextExpression m_expression;
    std::vector<AString> m_quantities;
};

}  // namespace

void CSScript::Init(IDesignEditorInstance* instance)
{
    // The report system reads output variables with the result-file expression library.
    SetOutputExpressionReader(&OrvelOutputExpression::Read);
    // Must be stored before Instance() is called, which casts this very member. With a null or
    // unsuitable instance the desktop becomes null too, which is why later code tests m_desktop
    // before using it.
    m_instance = instance;
    DesignInstanceBase* base = Instance();
    m_desktop = base ? base->GetInstanceDesktop() : nullptr;
}

DesignInstanceBase* CSScript::Instance() const { return dynamic_cast<DesignInstanceBase*>(m_instance); }

// Narrower than Instance(): an instance of another class derived from DesignInstanceBase passes
// there but gives null here, and callers such as GetModule then answer kCmdWrongDesignInstance.
COrvelSimDesignInstance* CSScript::ProductInstance() const
{
    return dynamic_cast<COrvelSimDesignInstance*>(m_instance);
}

// Null in two cases, when there is no usable instance and when its design is not a CCSCircuit, so
// callers test the design separately from the instance.
CCSCircuit* CSScript::Design() const
{
    DesignInstanceBase* instance = Instance();
    return instance ? dynamic_cast<CCSCircuit*>(instance->GetDesignBase()) : nullptr;
}

HRESULT CSScript::Return(long code, const AString& text) const { return ScriptReturn(m_desktop, code, text); }

HRESULT CSScript::Exec(BrevixCommand* command) const { return ExecScriptCommand(Design(), m_desktop, command); }

// The operation's name opens the message: for "Foo" the text reads "Foo: this host offers no such
// service".
HRESULT CSScript::NotAvailable(const wchar_t* operation)
{
    return Return(kCmdNotFound, AString(operation) + AString(L": this host offers no such service"));
}

HRESULT CSScript::GetName(CComVariant* result)
{
    DesignInstanceBase* instance = Instance();
    if (!instance) return Return(kCmdWrongDesignInstance);
    if (result) *result = CComVariant(std::wstring(instance->GetInstanceName()));
    return Return(kCmdSuccess);
}

HRESULT CSScript::GetModule(const AString& name, CComVariant* result)
{
    COrvelSimDesignInstance* instance = ProductInstance();
    if (!instance) return Return(kCmdWrongDesignInstance);
    IUnknown* module = instance->GetModuleDispatch(name);
    if (!module) {
        // The message is a string resource used as a format with the module name as its one
        // argument, so the resource text and this call have to agree on the placeholder.
        AString format;
        LoadResString(format, 60570);
        return Return(kCmdModuleNotFound, AString::Format(format.c_str(), name.c_str()));
    }
    if (result) *result = CComVariant(module, VT_DISPATCH);
    // Gives back the reference held by this function, whether or not a result was wanted. The
    // variant has to be filled before this line, while that reference still keeps the module
    // alive.
    module->Release();
    return Return(kCmdSuccess);
}

HRESULT CSScript::SetActiveEditor(const AString& name, CComVariant* result)
{
    // Cleared first, so that a failed lookup leaves an empty result and not a value from an
    // earlier call.
    if (result) result->Clear();
    DesignInstanceBase* instance = Instance();
    DesignBase* design = instance ? instance->GetDesignBase() : nullptr;
    // Each step passes a null on to the next, so a missing instance, design, editor or script
    // object ends in the same answer, with the editor's name in the text.
    IDesignEditor* editor = design ? design->GetEditorByName(name) : nullptr;
    IUnknown* object = editor ? editor->GetScriptObject(instance) : nullptr;
    if (!object) return Return(kCmdModuleNotFound, AString(L"CSScript.SetActiveEditor: Can't locate editor: ") + name);
    if (result) *result = CComVariant(object, VT_DISPATCH);
    // As in GetModule, the release has to follow the filling of the variant.
    object->Release();
    return Return(kCmdSuccess);
}

CCSPort* CSScript::FindPort(const AString& name) const
{
    CCSCircuit* design = Design();
    CCSPortMgr* ports = design ? design->GetPortMgr() : nullptr;
    // Without a port manager a default iterator fills the place. It is neither compared nor
    // dereferenced, because the return statement tests `ports` first.
    const auto it = ports ? ports->FindPortByName(name) : CCSPortMgr::const_iterator();
    return ports && it != ports->GetPorts().end() ? *it : nullptr;
}

CCSSource* CSScript::FindSource(const AString& name) const
{
    CCSCircuit* design = Design();
    CCSSourceMgr* sources = design ? design->GetSourceMgr() : nullptr;
    // The same pattern as in FindPort: the null test on `sources` must stay ahead of the
    // comparison with end().
    const auto it = sources ? sources->FindSource(name) : CCSSourceMgr::const_iterator();
    return sources && it != sources->GetSources().end() ? *it : nullptr;
}

HRESULT CSScript::DeleteSource(const AString& name)
{
    CCSSource* source = FindSource(name);
    if (!source) return Return(kCmdNotFound);
    // The source was looked up within this same call; no source pointer is kept from one script
    // call to the next.
    return Exec(new DeleteSourceCmd(Instance(), source));
}

HRESULT CSScript::DeletePort(const AString& name)
{
    CCSPort* port = FindPort(name);
    if (!port) return Return(kCmdNotFound);
    return Exec(new DeletePortCmd(Instance(), port));
}

namespace {

// Why a new name that the netlist would write is refused: it would end its statement.
AString NameRefusal(const wchar_t* what, const AString& name)
{
    // Only puts the text together; the decision was made by IsWritableNetlistName in the two
    // rename calls.
    return AString(L"The ") + what + L" name '" + ShownText(name) + L"' cannot be written into the netlist: " +
           NetlistNameFaultText();
}

}  // namespace

HRESULT CSScript::RenameSource(const AString& name, const AString& newName)
{
    CCSSource* source = FindSource(name);
    if (!source) return Return(kCmdNotFound);
    // The lookup comes first, so an unknown source answers kCmdNotFound even when the new name is
    // unwritable too. The name is tested before a command exists, so a refused rename records
    // nothing.
    if (!IsWritableNetlistName(newName)) return Return(kCmdArgumentsRejected, NameRefusal(L"source", newName));
    return Exec(new RenameSourceCmd(Instance(), source, newName));
}

HRESULT CSScript::RenamePort(const AString& name, const AString& newName)
{
    CCSPort* port = FindPort(name);
    if (!port) return Return(kCmdNotFound);
    // The same order and the same test as for a source, with the word "port" in the message.
    if (!IsWritableNetlistName(newName)) return Return(kCmdArgumentsRejected, NameRefusal(L"port", newName));
    return Exec(new RenamePortCmd(Instance(), port, newName));
}

namespace {

// The edit block of a port or source: a block whose every item is one the item takes
// (`known`), each itself a block. False, with `error` naming the item edited and the item
// of the block, for anything else.
bool CheckEditBlock(const ScriptArgInfo& argument, std::initializer_list<const wchar_t*> known, const AString& what,
                    AString& error)
{
    if (argument.GetKind() != ScriptArgInfo::kBlock) {
        error = AString(L"The edit of ") + what + AString(L" is given as a block (\"@...\" first)");
        return false;
    }
    for (const ScriptArgInfo& item : argument.GetList()) {
        // Holds the spelling from `known`, not the script's. An item written "properties" matches
        // "Properties", and a later message about it shows the latter.
        const wchar_t* found = nullptr;
        for (const wchar_t* k : known)
            if (item.GetName().EqualsNoCase(AString(k))) found = k;
        if (!found) {
            // Builds the list of accepted items for the message; the separator is left out while
            // the list is empty. For a source this gives "Properties, DataBlocks".
            AString names;
            for (const wchar_t* k : known) names += (names.IsEmpty() ? AString() : AString(L", ")) + AString(k);
            error = what + AString(L" takes no item '") + item.GetName() + AString(L"' (it takes ") + names +
                    AString(L")");
            return false;
        }
        // Reached only for a known item, so an item that has both a wrong name and a wrong kind is
        // reported for its name.
        if (item.GetKind() != ScriptArgInfo::kBlock) {
            error = AString(L"The item '") + AString(found) + AString(L"' of the edit of ") + what +
                    AString(L" is not a block");
            return false;
        }
    }
    // An empty block passes as well, since the loop finds nothing to refuse. Whether the edit
    // holds anything of use is tested by the callers after they have applied it.
    return true;
}

}  // namespace

HRESULT CSScript::EditPort(const AString& name, const CComVariant& args)
{
    CCSPort* port = FindPort(name);
    if (!port) return Return(kCmdNotFound);
    ScriptArgInfo argument;
    AString error;
    // Uses the name stored in the port rather than the script's argument, so the messages show the
    // design's own spelling.
    const AString what = AString(L"port '") + port->GetName() + AString(L"'");
    if (!ScriptArgFromVariant(args, argument, error))
        return Return(kCmdArgumentsRejected, AString(L"The edit of ") + what + AString(L": ") + error);
    if (!CheckEditBlock(argument, {L"Properties", L"DataBlocks", L"Sources", L"DisabledSources", L"NetlistProperty"},
                        what, error))
        return Return(kCmdArgumentsRejected, error);
    // The arguments are applied to a clone, which gathers them as pending changes. If anything is
    // refused, the unique_ptr deletes the clone and no command has been made for the port.
    std::unique_ptr<CCSPort> copy(port->Clone());
    if (!copy || !copy->ApplyScriptArguments(argument, Instance()))
        return Return(kCmdArgumentsRejected, AString(L"The edit of ") + what + AString(L" is refused") +
                                                 (copy && !copy->GetValueError().IsEmpty()
                                                      ? AString(L": ") + copy->GetValueError()
                                                      : AString()));
    // A block of which the port took nothing is no edit: nothing is recorded.
    if (copy->GetPendingChanges().empty() && copy->GetPendingTemplateName().IsEmpty() &&
        copy->GetPendingBlockChanges().empty() && copy->GetPendingSourceChanges().empty())
        return Return(kCmdArgumentsRejected, AString(L"Nothing in the edit block applies to ") + what);
    // The clone carries the pending changes to the command; release() ends this function's
    // ownership of it.
    return Exec(new ChangePortCmd(Instance(), copy.release()));
}

HRESULT CSScript::EditSource(const AString& name, const CComVariant& args)
{
    CCSSource* source = FindSource(name);
    if (!source) return Return(kCmdNotFound);
    ScriptArgInfo argument;
    AString error;
    const AString what = AString(L"source '") + source->GetName() + AString(L"'");
    if (!ScriptArgFromVariant(args, argument, error))
        return Return(kCmdArgumentsRejected, AString(L"The edit of ") + what + AString(L": ") + error);
    // A source takes fewer items than a port: "Sources", "DisabledSources" and "NetlistProperty"
    // are accepted by EditPort but refused here by name.
    if (!CheckEditBlock(argument, {L"Properties", L"DataBlocks"}, what, error))
        return Return(kCmdArgumentsRejected, error);
    // Works on a clone for the same reason as EditPort. Of the pending changes tested below, only
    // the source changes are missing, which belong to ports.
    std::unique_ptr<CCSSource> copy(source->Clone());
    if (!copy || !copy->ApplyScriptArguments(argument, Instance()))
        return Return(kCmdArgumentsRejected, AString(L"The edit of ") + what + AString(L" is refused") +
                                                 (copy && !copy->GetValueError().IsEmpty()
                                                      ? AString(L": ") + copy->GetValueError()
                                                      : AString()));
    // A block of which the source took nothing is no edit: nothing is recorded.
    if (copy->GetPendingChanges().empty() && copy->GetPendingTemplateName().IsEmpty() &&
        copy->GetPendingBlockChanges().empty())
        return Return(kCmdArgumentsRejected, AString(L"Nothing in the edit block applies to ") + what);
    return Exec(new ChangeSrcCmd(Instance(), copy.release()));
}

HRESULT CSScript::SetBiasPointDisplay(LONG mode)
{
    // Accepts 0 to 3; a mode of 4 or -1 is refused before the instance is looked at.
    if (mode < 0 || mode > 3) return Return(kCmdValueOutOfRange);
    COrvelSimDesignInstance* instance = ProductInstance();
    if (!instance) return Return(kCmdWrongDesignInstance);
    // Modes 1 to 3 need bias values, so an analysis is run first if none are loaded. Mode 0 goes
    // straight to the command and causes no run.
    if (mode != 0 && !instance->GetBiasValuesLoaded()) instance->RunDCBiasAnalysis();
    return Exec(new DisplayBiasPointInfoCmd(static_cast<int>(mode), instance));
}

HRESULT CSScript::Analyze(const AString& setupName)
{
    DesignInstanceBase* instance = Instance();
    // The setup is found by name but started by its ID. A missing instance, an unknown setup and a
    // run that does not start all answer kCmdNotFound; only the last comes with a text.
    ISimulationSetup* setup = FindHostSetup(Design(), setupName);
    if (!instance || !setup) return Return(kCmdNotFound);
    if (!instance->SimulateSingleNominalSetup(setup->GetID(), nullptr, nullptr))
        return Return(kCmdNotFound, AString(L"The analysis of '") + setupName + AString(L"' did not start"));
    return Return(kCmdSuccess);
}

HRESULT CSScript::AnalyzeAll(bool nominal)
{
    DesignInstanceBase* instance = Instance();
    if (!instance) return Return(kCmdWrongDesignInstance);
    // `nominal` picks which of the two instance calls is made. A missing instance has already been
    // answered with its own code, unlike in Analyze.
    const bool started = nominal ? instance->SimulateAllNominalSetups(nullptr) : instance->SimulateAllSetups(nullptr);
    return started ? Return(kCmdSuccess) : Return(kCmdNotFound, AString(L"The analysis did not start"));
}

HRESULT CSScript::ActivateDesign(const AString& name)
{
    CCSCircuit* design = Design();
    IProject* project = design ? design->GetIProject() : nullptr;
    IDesignMgr* designs = project ? project->GetDesignMgr() : nullptr;
    // The search covers the designs of the bound design's own project. A missing design, project
    // or manager gives null here as well and is reported like an unknown name.
    IDesign* found = designs ? designs->FindDesign(name) : nullptr;
    if (!found) return Return(kCmdDesignNotFound, AString(L"Unable to locate Design: ") + name);
    if (m_desktop) m_desktop->SetActiveDesign(found);
    return Return(kCmdSuccess);
}

HRESULT CSScript::CreateElement(const AString& definition, const AString& name, const AString& properties,
                                const AString& where, CComVariant* result)
{
    if (result) result->Clear();
    CCSCircuit* design = Design();
    if (!design) return Return(kCmdWrongDesignInstance);
    // The bound design is made the active one before the circuit manager is set up and used, also
    // when `where` names another design.
    if (m_desktop) m_desktop->SetActiveDesign(design);
    const CCircuitManager circuits(design->GetIDesignMgr(), m_desktop);
    // With an empty `where` the id stays 0 and the suffix stays empty, and both go to the circuit
    // manager like that.
    long circuitId = 0;
    AString suffix;
    if (!where.IsEmpty()) {
        // "design[:suffix]", split at the last ":".
        const size_t colon = where.rfind(L':');
        // For "Amp:A:2" the design is "Amp:A" and the suffix "2". For "Amp" there is no colon, so
        // the whole text is the design name and the suffix stays empty.
        const AString designName(colon == AString::npos ? where : AString(where.substr(0, colon)));
        if (colon != AString::npos) suffix = AString(where.substr(colon + 1));
        if (!circuits.FindCircuitDesign(designName, circuitId))
            return Return(kCmdDesignNotFound, AString(L"Unable to locate Design: ") + designName);
    }
    AString errorText;
    long errorCode = 0;
    const long element = circuits.CreateElement(definition, name, properties, circuitId, suffix, errorText, errorCode);
    // An element id of 0 means failure. The manager's own code is preferred, and kCmdNotFound
    // takes its place when that code is 0, so that a failure without a code is still answered as
    // one.
    if (element == 0) return Return(errorCode ? errorCode : kCmdNotFound, errorText);
    if (result) *result = CComVariant(static_cast<int>(element));
    return Return(kCmdSuccess);
}

HRESULT CSScript::RenameDesign(const AString& oldName, const AString& newName)
{
    CCSCircuit* design = Design();
    if (!design) return Return(kCmdWrongDesignInstance);
    // A name that is not the design's renames nothing: the call is refused, not a success.
    if (oldName != design->GetName())
        return Return(kCmdNotFound, AString(L"The design is named '") + design->GetName() + L"', not '" + oldName + L"'");
    if (!ProductInstance() || !ProductInstance()->IsInstanceNameValid(newName)) {
        // The reason for the refusal is taken from the last message in the message window and
        // returned as the answer's text. It has to be read before Clear() is called. Without a
        // desktop or message window the text is empty.
        MessageWindow* messages = m_desktop ? m_desktop->GetMessageHandler() : nullptr;
        const AString text = messages ? messages->GetLastMessageText() : AString();
        if (messages) messages->Clear();
        return Return(kCmdNotFound, text);
    }
    return Exec(new RenameDesignCommand(design, newName));
}

HRESULT CSScript::Undo()
{
    CCSCircuit* design = Design();
    // A missing design and an Undo() that returns false get the same answer.
    return design && design->Undo() ? Return(kCmdSuccess) : Return(kCmdNotFound);
}

HRESULT CSScript::Redo()
{
    CCSCircuit* design = Design();
    return design && design->Redo() ? Return(kCmdSuccess) : Return(kCmdNotFound);
}

HRESULT CSScript::CreateReport(const CComVariant& args)
{
    // Reports need the CCSCircuitItem side of the instance for its results folder, so the plain
    // Instance() is not enough here.
    auto* instance = dynamic_cast<CCSCircuitItem*>(m_instance);
    if (!instance) return Return(kCmdWrongDesignInstance);
    ScriptArgInfo argument;
    AString error;
    if (!ScriptArgFromVariant(args, argument, error)) return Return(kCmdArgumentsRejected, error);
    // The variable name space is set up before the report is made; DeleteAllReports makes the same
    // call before it removes reports.
    if (Design()) Design()->SetupVariableNameSpace(1, 1, 0, false);
    long code = 0;
    const int made = instance->DoCreateNewReportFromScript(instance->GetResultsFolder(), argument, code, error);
    // Three outcomes: 0 is success, -1 returns the code the instance filled in, and any other
    // value, say 2, becomes kCmdReportRefused whatever `code` holds. The text goes along in both
    // failures.
    if (made == 0) return Return(kCmdSuccess);
    if (made == -1) return Return(code, error);
    return Return(kCmdReportRefused, error);
}

HRESULT CSScript::DeleteReport(const AString& name)
{
    DesignInstanceBase* instance = Instance();
    // Blanks around the script's name are ignored; the stored report name is compared as it
    // stands.
    const AString trimmed = name.Trimmed();
    if (instance)
        for (const auto& report : instance->GetReports())
            if (report->GetName() == trimmed) {
                // The loop must end right after the deletion, because it runs over the instance's
                // own list of reports. Only the first report with the name is deleted.
                instance->DeleteReport(report.get());
                break;
            }
    // Success is also the answer when no report has the name, so a script can delete a report
    // without asking first whether it exists.
    return Return(kCmdSuccess);
}

HRESULT CSScript::DeleteAllReports()
{
    auto* instance = dynamic_cast<CCSCircuitItem*>(m_instance);
    if (instance) {
        if (Design()) Design()->SetupVariableNameSpace(1, 1, 0, false);
        // Removes what lies under the results folder, the same folder CreateReport adds to. With
        // no suitable instance the call does nothing and answers success.
        instance->RemoveAllReports(instance->GetResultsFolder());
    }
    return Return(kCmdSuccess);
}

HRESULT CSScript::GetReportNames(CComVariant* result)
{
    // Stays empty without an instance, so the script then receives an array with no names and a
    // success code.
    std::vector<AString> names;
    if (DesignInstanceBase* instance = Instance())
        for (const auto& report : instance->GetReports()) names.push_back(report->GetName());
    if (result) *result = TextArrayVariant(names);
    return Return(kCmdSuccess);
}

HRESULT CSScript::ExportReport(const AString& report, const AString& file, const AString& format, CComVariant* result)
{
    // A failed export is no error for the script: the result says it. A file the command
    // reads or a project keeps is never written over, and that is told as an error.
    DesignInstanceBase* instance = Instance();
    AString error;
    // An empty refusal means the file may be written. The test comes before the export, so a
    // refused file is not opened by it.
    if (const std::string refusal = outputfiles::Refusal(file.UTF8()); !refusal.empty()) {
        const AString text = AString(L"ExportReport: the report file ") + AString::FromUTF8(refusal) +
                             AString(L"; nothing was written");
        if (MessageWindow* messages = m_desktop ? m_desktop->GetMessageHandler() : nullptr) {
            BrevixMessage message(BrevixMessage::kError, 0, 0, 0, 0);
            message.SetMessageText(text);
            message.AddArgument(text);
            messages->Post(message);
        }
        // Since the answer code is success either way, a script has to look at this value: 0 for
        // nothing written, 1 for a written report.
        if (result) *result = CComVariant(0);
        return Return(kCmdSuccess);
    }
    // A missing instance counts as a failed export and gives 0.
    const bool written = instance && instance->ExportReport(report, file, format, error);
    if (result) *result = CComVariant(written ? 1 : 0);
    return Return(kCmdSuccess);
}

BaseSolutionManager* CSScript::Solutions() const
{
    CCSCircuit* design = Design();
    return design ? design->GetISolutionMgr() : nullptr;
}

// The output variable functions answer 0 for success. Any other code is replaced by
// kCmdReportRefused with their text, whereas PlaybackResult passes the code through.
HRESULT CSScript::OutputVariableResult(long code, const AString& error) const
{
    return code == 0 ? Return(kCmdSuccess) : Return(kCmdReportRefused, error);
}

HRESULT CSScript::AddOutputVariable(const AString& name, const AString& expression)
{
    AString error;
    // `error` is handed on by reference, so the text written by the inner call is there when
    // OutputVariableResult runs, whatever order the arguments are evaluated in.
    return OutputVariableResult(DispAddOutputVariable(Instance(), Solutions(), name, expression, error), error);
}

HRESULT CSScript::EditOutputVariable(const AString& name, const AString& expression, const AString& newName)
{
    AString error;
    // A blank new name means no renaming: with name "gain" and a new name of two blanks, the
    // target is "gain". Otherwise the new name is used as given, while the expression is trimmed.
    const AString target = newName.Trimmed().IsEmpty() ? name : newName;
    return OutputVariableResult(
        DispEditOutputVariable(Instance(), Solutions(), name, target, expression.Trimmed(), error), error);
}

HRESULT CSScript::GetOutputVariableValue(const AString& name, const AString& solution, const AString& context,
                                         const AString& variation, CComVariant* result)
{
    AString error;
    double value = 0;
    const long code =
        DispGetOutputVariableValue(value, name, solution, context, variation, Solutions(), Instance(), error);
    // On failure `result` is left as it was; it is not cleared, so the caller has to go by the
    // code.
    if (code == 0 && result) *result = CComVariant(value);
    return OutputVariableResult(code, error);
}

HRESULT CSScript::DeleteOutputVariable(const AString& name)
{
    AString error;
    return OutputVariableResult(DispDeleteOutputVariable(Instance(), Solutions(), name, error), error);
}

HRESULT CSScript::EditNotes(const AString& text)
{
    DesignInstanceBase* instance = Instance();
    if (!instance) return Return(kCmdWrongDesignInstance);
    // The notes are set straight on the instance; no command passes through Exec here.
    instance->SetUserNotes(text);
    return Return(kCmdSuccess);
}

HRESULT CSScript::ExportNetlist(const AString& setupName, const AString& fileName)
{
    auto* instance = dynamic_cast<CCSCircuitItem*>(m_instance);
    CCSCircuit* design = Design();
    if (!instance || !design) return Return(kCmdWrongDesignInstance);
    // Without a file name, a design called "Amp" is written to "Amp.netlist". No folder is added
    // here, so the path is a relative one.
    const AString path = fileName.IsEmpty() ? design->GetName() + AString(L".netlist") : fileName;
    // Has to be declared before the netlist is made and stay alive until the Refusal call, which
    // relies on the names noted in between.
    const outputfiles::DesignFileNotes named;  // the files the netlist made here names
    AString text = instance->GetInstanceNetlistText(0);
    // Only an OrvelSimulationSetup adds its part to the text. An empty or unknown setup name, or a
    // setup of another class, leaves the netlist as the instance made it.
    if (auto* setup = dynamic_cast<OrvelSimulationSetup*>(FindHostSetup(design, setupName)))
        setup->InsertIntoNetlist(text);
    // A netlist that was not built (the posted error tells why) is no file to write.
    if (text.IsEmpty()) return Return(kCmdArgumentsRejected, AString(L"The netlist of the design was not built"));
    // Never a file the command reads, a project keeps or the design names (its netlist reads
    // those): the check comes after the netlist is made, which notes the files it names.
    if (const std::string refusal = outputfiles::Refusal(win::WideToUtf8(std::wstring(path)), outputfiles::OutputKind::kNetlist);
        !refusal.empty())
        return Return(kCmdCannotOpenFile, AString(L"The netlist file ") + AString::FromUTF8(refusal) +
                                              AString(L"; nothing was written"));
    // The file is replaced whole, as every export is: the text goes to a new file beside it
    // that takes its place, so a failed write leaves the earlier file as it was and nothing
    // else behind; a link at the name is replaced, what it pointed at keeps its bytes.
    std::string why;
    // Both the path and the netlist text are converted to UTF-8 for the write.
    if (!tabfile::WriteAtomically(win::WideToUtf8(std::wstring(path)), win::WideToUtf8(std::wstring(text)), &why,
                                  tabfile::LinkAtPath::kReplace))
        return Return(kCmdCannotOpenFile, AString(L"Cannot open file ") + AString::FromUTF8(why));
    return Return(kCmdSuccess);
}

HRESULT CSScript::SetSparamDefinition(bool circuitDefinition)
{
    // Tested before the command is built, since the command is handed the instance pointer as it
    // is.
    if (!Instance()) return Return(kCmdWrongDesignInstance);
    return Exec(new ChangeSparamDefinitionCmd(Instance(), circuitDefinition));
}

HRESULT CSScript::SetRunERC(bool run)
{
    if (!Instance()) return Return(kCmdWrongDesignInstance);
    return Exec(new ChangeRunERCCmd(Instance(), run));
}

HRESULT CSScript::GetContextVariables(CComVariant* result)
{
    std::vector<AString> names;
    // The names are those of the output variables held by the solution manager. Without a manager
    // the array is empty and the answer is still success.
    if (BaseSolutionManager* solutions = Solutions())
        for (const OutputVariable& v : solutions->GetOutputVariables()) names.push_back(v.name);
    if (result) *result = TextArrayVariant(names);
    return Return(kCmdSuccess);
}

IProject* CSScript::Project() const
{
    CCSCircuit* design = Design();
    return design ? design->GetIProject() : nullptr;
}

// Passes the property functions' own code through unchanged; the text is used only when that code
// is not kCmdSuccess.
HRESULT CSScript::PlaybackResult(long code, const AString& error) const
{
    return code == kCmdSuccess ? Return(kCmdSuccess) : Return(code, error);
}

HRESULT CSScript::ChangeProperty(const CComVariant& args)
{
    ScriptArgInfo argument;
    AString error;
    if (!ScriptArgFromVariant(args, argument, error)) return Return(kCmdArgumentsRejected, error);
    // The argument block goes whole to the property command, together with the project and the
    // instance. Here only its conversion from the variant is checked.
    return PlaybackResult(PropChangeCommand::DoScriptPlayback(argument, error, Project(), m_instance, nullptr), error);
}

HRESULT CSScript::GetVariables(CComVariant* result)
{
    std::vector<AString> names;
    AString error;
    const long code = PropChangeCommand::DoScriptPlaybackGetVariables(names, error, Project(), m_instance);
    // The names are handed out only on success, so a failed call leaves the caller's variant
    // untouched. The other property queries below follow the same rule.
    if (code == kCmdSuccess && result) *result = TextArrayVariant(names);
    return PlaybackResult(code, error);
}

HRESULT CSScript::GetVariableValue(const AString& name, CComVariant* result)
{
    AString value, error;
    const long code = PropChangeCommand::DoScriptPlaybackGetVariableValue(name, value, error, Project(), m_instance);
    if (code == kCmdSuccess && result) *result = CComVariant(std::wstring(value));
    return PlaybackResult(code, error);
}

HRESULT CSScript::SetVariableValue(const AString& name, const AString& value)
{
    AString error;
    // As with the output variables, `error` is bound by reference and read only after the inner
    // call has filled it.
    return PlaybackResult(PropChangeCommand::DoScriptPlaybackSetVariableValue(name, value, error, Project(), m_instance),
                          error);
}

HRESULT CSScript::GetProperties(const AString& tab, const AString& server, CComVariant* result)
{
    std::vector<AString> names;
    AString error;
    // `tab` and `server` together choose whose properties are listed; the names come back as a
    // text array.
    const long code =
        PropChangeCommand::DoScriptPlaybackGetProperties(tab, server, names, error, Project(), m_instance, nullptr);
    if (code == kCmdSuccess && result) *result = TextArrayVariant(names);
    return PlaybackResult(code, error);
}

HRESULT CSScript::GetPropertyValue(const AString& tab, const AString& server, const AString& property,
                                   CComVariant* result)
{
    AString value, error;
    const long code = PropChangeCommand::DoScriptPlaybackGetPropertyValue(tab, server, property, value, error,
                                                                          Project(), m_instance, nullptr);
    if (code == kCmdSuccess && result) *result = CComVariant(std::wstring(value));
    return PlaybackResult(code, error);
}

HRESULT CSScript::SetPropertyValue(const AString& tab, const AString& server, const AString& property,
                                   const AString& value)
{
    AString error;
    return PlaybackResult(PropChangeCommand::DoScriptPlaybackSetPropertyValue(tab, server, property, value, error,
                                                                              Project(), m_instance, nullptr),
                          error);
}

HRESULT CSScript::ImportSpiceData(const AString& component, const AString& file)
{
    CCSCircuit* design = Design();
    // The work is done by the design's own "Port" script module. A missing design and a missing
    // module are answered alike.
    IScriptModule* ports = design ? design->GetScriptModule(AString(L"Port")) : nullptr;
    if (!ports) return Return(kCmdWrongDesignInstance);
    AString output, error;
    // The two arguments are passed without names, so their order carries the meaning: component
    // first, then file. The command's output text is not returned to the script.
    if (!ports->RunScriptCommand(AString(L"ImportSpiceData"),
                                 {ScriptArgInfo(AString(), component), ScriptArgInfo(AString(), file)}, output, error))
        return Return(kCmdNotFound, error);
    return Return(kCmdSuccess);
}

// ---- imported data ----

bool CSScript::ArgumentBlock(const CComVariant& args, io::CBlock& block, HRESULT& result) const
{
    ScriptArgInfo argument;
    AString error;
    if (!ScriptArgFromVariant(args, argument, error)) {
        result = Return(kCmdArgumentsRejected, error);
        return false;
    }
    // The kind is tested first, so ExportVariant is only called on a block. A wrong kind and a
    // failed export share one message.
    if (argument.GetKind() != ScriptArgInfo::kBlock || !argument.ExportVariant(block)) {
        result = Return(kCmdArgumentsRejected, AString(L"The data is given as a block (\"@...\" first) of named items"));
        return false;
    }
    return true;
}

HRESULT CSScript::ImportData(const CComVariant& args, const AString& name, bool flag)
{
    CCSCircuit* design = Design();
    if (!design) return Return(kCmdWrongDesignInstance);
    io::CBlock block;
    HRESULT result = S_OK;
    if (!ArgumentBlock(args, block, result)) return result;
    // The block's own name, in any case, decides how the data is read. In this branch `name` and
    // `flag` are not used, since the object generates its name.
    if (block.Name().EqualsNoCase(AString(L"NPortData"))) {
        auto object = std::make_unique<CNportDataObject>();
        object->AutoGenerateName(true);
        AString error;
        if (!object->ReadDataBlock(block, error)) return Return(kCmdArgumentsRejected, error);
        // Data without a network solution is refused, as an edit refuses it.
        if (!object->GetSolution(false))
            return Return(kCmdArgumentsRejected, AString(L"The N-port data holds no network solution"));
        // The command receives the object itself, not its pointer: ownership stays with the
        // unique_ptr, which deletes the object when the function returns.
        return Exec(new AddImportDataCmd(*object, design));
    }
    // A block with any other name is read as the format of a data table, and here the script's
    // name and flag are used.
    DataTableFormat format;
    AString error;
    if (!format.Read(block, error)) return Return(kCmdArgumentsRejected, error);
    return Exec(new AddImportDataCmd(name, flag, format, design));
}

HRESULT CSScript::RenameImportData(const AString& name, const AString& newName)
{
    CCSCircuit* design = Design();
    // Without a design a null manager goes into the lookup; if no solution is found the answer is
    // kCmdNotFound.
    ImportDataSolution* solution = FindImportDataSolution(design ? design->GetISolutionMgr() : nullptr, name);
    if (!solution) return Return(kCmdNotFound);
    return Exec(new RenameImportDataCmd(solution, design, newName));
}

HRESULT CSScript::RemoveImportData(const AString& name)
{
    CCSCircuit* design = Design();
    ImportDataSolution* solution = FindImportDataSolution(design ? design->GetISolutionMgr() : nullptr, name);
    if (!solution) return Return(kCmdNotFound);
    return Exec(new RemoveImportDataCmd(solution, design));
}

HRESULT CSScript::EditImportData(const AString& name, bool flag, const AString& fileName, const AString& dataName,
                                 const CComVariant& args)
{
    CCSCircuit* design = Design();
    BaseSolutionManager* solutions = design ? design->GetISolutionMgr() : nullptr;
    // Two failures are kept apart: a name the manager does not know answers kCmdNotFound, while a
    // known name that is not imported data answers kCmdValueOutOfRange below.
    if (!solutions || !solutions->GetISimulationSetup(name, true, false)) return Return(kCmdNotFound);
    ImportDataSolution* solution = FindImportDataSolution(solutions, name);
    if (!solution) return Return(kCmdValueOutOfRange, name + AString(L" is no imported data"));
    io::CBlock block;
    HRESULT result = S_OK;
    // A data table takes its format from the block and its file from `fileName`; `flag` and
    // `dataName` matter only for N-port data.
    if (auto* table = dynamic_cast<DataTableSolution*>(solution)) {
        if (!ArgumentBlock(args, block, result)) return result;
        DataTableFormat format;
        AString error;
        if (!format.Read(block, error)) return Return(kCmdArgumentsRejected, error);
        return Exec(new EditDataTableCmd(table, design, format, fileName));
    }
    // N-port data is built anew from the arguments and then replaces the old, so nothing is
    // carried over here from the existing solution.
    auto object = std::make_unique<CNportDataObject>();
    object->SetName(dataName);
    // The flag wins over the file name. With it set, the kind is kNportSourceSolution even if a
    // file is named; without it, an empty file name gives kNportSourceNone and "a.s2p" gives
    // kNportSourceFile.
    const int mode = flag ? kNportSourceSolution : (fileName.IsEmpty() ? kNportSourceNone : kNportSourceFile);
    object->SetDataSourceKind(mode);
    // The file name is also stored for kNportSourceSolution, where it may be empty.
    if (mode != kNportSourceNone) object->SetFileName(fileName);
    if (!ArgumentBlock(args, block, result)) return result;
    // A solution that does not read whole (a damaged point, a negative frequency) is no
    // solution to give the data: the library says what is wrong with it.
    const INetworkSolutionLibrary* library = GetNetworkSolutionLibrary();
    // Reading the block depends on a registered library, so without one N-port data cannot be
    // edited, while tables, handled above, still can.
    if (!library) return Return(kCmdArgumentsRejected, AString(L"No network solution library is registered"));
    AString error;
    std::shared_ptr<CNetworkDataSolution> network = library->ReadSolution(block, error);
    if (!network) return Return(kCmdArgumentsRejected, error);
    // The port count must be taken before the solution is moved into the object, because `network`
    // is null after the move.
    object->SetNumberOfPorts(library->GetPortCount(*network));
    object->SetSolution(std::move(network));
    // The same test as in ImportData, so adding and editing both refuse data from which no
    // solution can be had.
    if (!object->GetSolution(false))
        return Return(kCmdArgumentsRejected, AString(L"The argument array gives no network solution"));
    return Exec(new EditImportDataCmd(solution, design, *object));
}
