/*
 * Applies property edits to components, describes them for a script and plays such descriptions
 * back. DoIt checks the value texts of all servers, then changes their lists and tells the design
 * instance once. For recording, the changes become nested blocks; playback runs the other way,
 * from block to TabChanges to Server entries to a new command that the design's command processor
 * runs. The static functions each build a Playback first, which finds design, schematic and
 * project once and writes refusals into the caller's error text.
 */
#include "platform/host/design/PropChangeCommand.h"

#include <memory>

#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/design/Project.h"
#include "platform/host/design/VariableChangeCommand.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/values/Variable.h"

namespace {

// Writing and reading a change block share these names, so a change in one place keeps recorded
// blocks readable. Reading ignores case.
const wchar_t kPropertyEdit[] = L"PropertyEdit";
const wchar_t kComponents[] = L"Components";
const wchar_t kChangedProps[] = L"ChangedProps";
const wchar_t kValue[] = L"Value";
// The tab a change made without one is recorded on.
const wchar_t kDefaultTab[] = L"PropTab";

bool IsValueChange(const PropChange& change)
{
    // A change block carries just a name and a value text, so an added or deleted property cannot
    // be expressed in it.
    return change.prop && (change.flags & (PropChange::kAdded | PropChange::kDeleted)) == 0;
}

// What the playback functions share: the design of the editor instance, its schematic, the
// project's variables, and the refusal texts.
class Playback {
public:
    Playback(IProject* project, IDesignEditorInstance* editorInstance, AString& error)
        : m_project(project), m_editorInstance(editorInstance), m_error(error)
    {
        IDesign* design = editorInstance ? editorInstance->GetIDesign() : nullptr;
        // The cast gives null for a null design as well as for one of another class, so this one
        // member tells whether playback has a design to work on.
        m_design = dynamic_cast<DesignBase*>(design);
        m_circuit = m_design ? m_design->GetICircuit() : nullptr;
        // The project handed in wins; the design's own is taken only when the caller passed null.
        if (!m_project && m_design) m_project = m_design->GetIProject();
    }

    DesignBase* Design() const { return m_design; }
    IProject* Project() const { return m_project; }
    IVariableServer* ProjectVariables() const { return m_project ? m_project->GetProjectVariables() : nullptr; }

    // Hands the code back so that a caller can refuse and return in one statement. It can be const
    // because the text it writes is the caller's, held by reference.
    long Refuse(long code, const AString& text) const
    {
        m_error = text;
        return code;
    }
    long NoDesign() const
    {
        return Refuse(kCmdWrongDesignInstance, AString(L"The editor instance belongs to no design with a schematic"));
    }

    // The property server of that name, or null with the refusal in `code`.
    IComponent* FindServer(const AString& name, long& code) const
    {
        // A design without a schematic is refused like a missing design, so callers that go
        // through here need no design check of their own. `code` is written only on failure.
        if (!m_circuit) {
            code = NoDesign();
            return nullptr;
        }
        IComponent* component = m_circuit->FindComponent(name);
        if (!component) code = Refuse(kCmdNotFound, AString(L"No property server named ") + name);
        return component;
    }
    Property* FindProperty(IComponent* server, const AString& name, long& code) const
    {
        // The server is used unchecked: call this only with a component that FindServer returned.
        Property* prop = server->GetProps().Find(name);
        if (!prop)
            code = Refuse(kCmdNotFound, AString(L"No property ") + name + AString(L" of ") + server->GetInstanceName());
        return prop;
    }
    // The design's variables, then the project's.
    std::vector<Variable*> Variables() const
    {
        std::vector<Variable*> variables;
        if (m_design) m_design->GetVariables(variables, true);
        if (IVariableServer* project = ProjectVariables()) {
            // The project's variables are collected apart and appended, which keeps the design's
            // first. A name present in both lists appears twice.
            std::vector<Variable*> more;
            project->GetVariables(more);
            variables.insert(variables.end(), more.begin(), more.end());
        }
        return variables;
    }
    Variable* FindVariable(const AString& name) const
    {
        // The form of the name alone picks the scope to ask, and a missing scope counts as a
        // variable not found. Project names therefore work without a design as long as there is a
        // project.
        IVariableServer* scope = VariableChangeCommand::IsProjectVariableName(name)
                                     ? ProjectVariables()
                                     : (m_circuit ? m_circuit->GetVariableScope() : nullptr);
        return scope ? scope->ResolveVariable(name) : nullptr;
    }
    long NoVariable(const AString& name) const { return Refuse(kCmdNotFound, AString(L"No variable named ") + name); }

    // A copy of the property holding the value text, read in the design's variable scope;
    // null with the refusal in `code` when the text cannot be the property's.
    std::unique_ptr<Property> ChangedCopy(const IComponent* server, const Property& prop, const AString& text,
                                          long& code) const
    {
        const AString what = AString(L" of property ") + prop.PropertyName() + AString(L" of ") + server->GetInstanceName();
        if (HasControlCharacter(text)) {
            code = Refuse(kCmdValueOutOfRange, AString(L"The value") + what + AString(L" holds a control character"));
            return nullptr;
        }
        // Never passed to the calls below, yet it must be declared before them and live until the
        // function returns: it is what lets the text be read with the design's and the project's
        // variables.
        VariableNameSpace names(m_circuit ? m_circuit->GetVariableScope() : nullptr, 0, 1);
        names.AddVariableServer(ProjectVariables());
        // The property list judges the text first; its refusal carries the same code as a block of
        // the wrong layout, unlike a text that cannot be parsed.
        const AString refused = server->GetProps().CheckText(prop.PropertyName(), text);
        if (!refused.IsEmpty()) {
            code = Refuse(kCmdArgumentsRejected, AString(L"The value") + what + AString(L": ") + refused);
            return nullptr;
        }
        // Trying the text on a clone leaves the component's own property untouched, so a refusal
        // here has nothing to undo.
        std::unique_ptr<Property> changed(prop.Clone());
        changed->SetText(text);
        // Only value properties have something to parse; for them a missing value object after
        // SetText means the text could not be read. The parse error is the last one recorded, so
        // fetch it before anything else is parsed.
        if (dynamic_cast<const ValueProp*>(&prop) && !changed->GetValueObject()) {
            code = Refuse(kCmdValueOutOfRange, AString(L"The value '") + text + AString(L"'") + what +
                                                   AString(L" cannot be read: ") + val::GetLastParseError());
            return nullptr;
        }
        return changed;
    }

    // Runs the command on the design: 0 when done, else its own refusal, or 515 with its
    // undo text when it gave none.
    long Execute(BrevixCommand* command) const { return m_design->GetCommandProcessor().ExecCommandForScript(command, m_error); }

    IDesignEditorInstance* EditorInstance() const { return m_editorInstance; }

private:
    IProject* m_project;
    IDesignEditorInstance* m_editorInstance;
    // Refers to the caller's string, so a Playback must not outlive it.
    AString& m_error;
    DesignBase* m_design = nullptr;
    // Non-null only when m_design is non-null too; the reverse does not hold.
    ICircuit* m_circuit = nullptr;
};

// The text of a "Value" item: a text, or a number as its decimal text.
bool ValueText(const ScriptArgInfo& item, AString& text)
{
    if (item.GetValue(text)) return true;
    int n = 0;
    double d = 0;
    // The kind is tested before the number is read, so a double can't end up in the integer branch
    // and lose its fraction.
    if (item.GetKind() == ScriptArgInfo::kInt && item.GetValue(n)) {
        text = AString::Format(L"%d", n);
        return true;
    }
    if (item.GetKind() == ScriptArgInfo::kDouble && item.GetValue(d)) {
        // Seventeen significant digits are enough for any double to read back as the same value:
        // 2.5 gives "2.5", while 0.1 gives "0.10000000000000001".
        text = AString::Format(L"%.17g", d);
        return true;
    }
    return false;
}

// One tab of a change block, as read.
struct TabChanges {
    AString tab;
    std::vector<AString> servers;
    // Every pair goes to every server of the tab: two servers and three values later make two
    // Server entries with three changes each.
    std::vector<std::pair<AString, AString>> values;  // property, value text
};

// Reads the change block; false with the reason in `error` for another layout.
bool ReadChangeBlock(const ScriptArgInfo& block, std::vector<TabChanges>& tabs, AString& error)
{
    if (block.GetKind() != ScriptArgInfo::kBlock || !block.GetName().EqualsNoCase(AString(kPropertyEdit))) {
        error = AString(L"A property change is a block named \"PropertyEdit\" holding one block per tab");
        return false;
    }
    for (const ScriptArgInfo& tab : block.GetList()) {
        if (tab.GetKind() != ScriptArgInfo::kBlock) {
            error = AString(L"The item ") + tab.GetName() + AString(L" of \"PropertyEdit\" is no tab block");
            return false;
        }
        TabChanges changes{tab.GetName(), {}, {}};
        for (const ScriptArgInfo& item : tab.GetList()) {
            AString text;
            // The servers come as a list of names or, in the next branch, as one plain string.
            // Repeated items add to the servers already read instead of replacing them.
            if (item.GetName().EqualsNoCase(AString(kComponents)) && item.GetKind() == ScriptArgInfo::kList) {
                for (const ScriptArgInfo& server : item.GetList()) {
                    if (!server.GetValue(text) || server.GetKind() != ScriptArgInfo::kString) {
                        error = AString(L"The property servers of tab ") + tab.GetName() + AString(L" are names");
                        return false;
                    }
                    changes.servers.push_back(text);
                }
            } else if (item.GetName().EqualsNoCase(AString(kComponents)) && item.GetKind() == ScriptArgInfo::kString) {
                item.GetValue(text);
                changes.servers.push_back(text);
            } else if (item.GetName().EqualsNoCase(AString(kChangedProps)) && item.GetKind() == ScriptArgInfo::kBlock) {
                for (const ScriptArgInfo& prop : item.GetList()) {
                    AString value;
                    // The size is tested before front() is called, because front() on an empty
                    // list is undefined. An extra item beside the "Value" is refused as well.
                    const bool read = prop.GetKind() == ScriptArgInfo::kBlock && prop.GetList().size() == 1 &&
                                      prop.GetList().front().GetName().EqualsNoCase(AString(kValue)) &&
                                      ValueText(prop.GetList().front(), value);
                    if (!read) {
                        error = AString(L"The changed property ") + prop.GetName() + AString(L" of tab ") + tab.GetName() +
                                AString(L" is no block with one \"Value\"");
                        return false;
                    }
                    // Order and repeats are kept, so a property named twice yields two changes, in
                    // the order written.
                    changes.values.emplace_back(prop.GetName(), value);
                }
            } else {
                error = AString(L"Unknown item ") + item.GetName() + AString(L" in tab ") + tab.GetName();
                return false;
            }
        }
        // Tested after the loop because servers and changed properties may come in either order.
        if (changes.servers.empty() || changes.values.empty()) {
            error = AString(L"Tab ") + tab.GetName() + AString(L" names no property server or no changed property");
            return false;
        }
        // Tabs read before a later one fails stay in `tabs`, so after a false result the caller
        // must not use the list.
        tabs.push_back(std::move(changes));
    }
    if (tabs.empty()) {
        error = AString(L"The property change holds no tab");
        return false;
    }
    return true;
}

}  // namespace

// The components and the instance are kept as plain pointers; they must still exist whenever the
// command runs or its script arguments are read.
PropChangeCommand::PropChangeCommand(IProject* project, IDesignEditorInstance* editorInstance,
                                     IDesignInstance* instance, std::vector<Server> servers)
    : BrevixCommand(project, editorInstance), m_instance(instance), m_servers(std::move(servers))
{
}

// Works in two passes, so a bad value for the second server leaves the first one unchanged as
// well. Servers without a component are skipped in both passes. Added and deleted properties are
// not checked in the first pass but do take part in the second.
bool PropChangeCommand::DoIt()
{
    // Every value is checked as its property's kind says before any list changes.
    for (const Server& server : m_servers) {
        if (!server.component) continue;
        for (const PropChange& change : server.changes) {
            if (!IsValueChange(change)) continue;
            const AString refused = server.component->GetProps().CheckText(change.name, change.prop->GetText());
            if (refused.IsEmpty()) continue;
            SetError(kCmdArgumentsRejected, AString(L"The value of property ") + change.name + AString(L" of ") +
                                                server.component->GetInstanceName() + AString(L": ") + refused);
            return false;
        }
    }
    for (const Server& server : m_servers)
        if (server.component) server.component->GetProps().ChangeAllProps(server.changes, this);
    // Told once, after the last list has changed, so the instance sees the final state of all
    // servers. There may be no instance to tell.
    if (m_instance) m_instance->PropertiesHaveChanged(this);
    return true;
}

// One change that is no value change, or one server without component or changes, makes the whole
// command unrecorded. With three value changes and one deletion, a recording would replay only
// part of the edit.
AString PropChangeCommand::GetScriptCommand()
{
    if (m_servers.empty()) return AString();
    for (const Server& server : m_servers) {
        if (!server.component || server.changes.empty()) return AString();
        for (const PropChange& change : server.changes)
            if (!IsValueChange(change)) return AString();
    }
    return AString(L"ChangeProperty");
}

// Writes one tab block per server, even where servers share a tab, so playback meets them in the
// same order. A component "R1" whose property "R" became "50", with no tab given, is written as
// tab "PropTab" with the server list "R1" and the changed property "R" holding the value "50".
void PropChangeCommand::GetScriptArguments(std::vector<ScriptArgInfo>& arguments)
{
    std::vector<ScriptArgInfo> tabs;
    for (const Server& server : m_servers) {
        if (!server.component) continue;
        std::vector<ScriptArgInfo> changed;
        for (const PropChange& change : server.changes)
            if (IsValueChange(change))
                changed.push_back(ScriptArgInfo::MakeBlock(change.name, {ScriptArgInfo(AString(kValue), change.prop->GetText())}));
        const AString tab = server.tab.IsEmpty() ? AString(kDefaultTab) : server.tab;
        tabs.push_back(ScriptArgInfo::MakeBlock(
            tab, {ScriptArgInfo(AString(kComponents),
                                std::vector<ScriptArgInfo>{ScriptArgInfo(AString(), server.component->GetInstanceName())}),
                  ScriptArgInfo::MakeBlock(AString(kChangedProps), changed)}));
    }
    arguments.push_back(ScriptArgInfo::MakeBlock(AString(kPropertyEdit), tabs));
}

long PropChangeCommand::DoScriptPlayback(const ScriptArgInfo& block, AString& error, IProject* project,
                                         IDesignEditorInstance* editorInstance, IEditor* editor)
{
    const Playback playback(project, editorInstance, error);
    // Execute uses the design without a check, so a missing one has to be refused before that.
    if (!playback.Design()) return playback.NoDesign();
    std::vector<TabChanges> tabs;
    AString layout;
    if (!ReadChangeBlock(block, tabs, layout)) return playback.Refuse(kCmdArgumentsRejected, layout);
    // Everything is looked up and read before anything changes.
    std::vector<Server> servers;
    // Each server of each tab gets its own entry; a component named in two tabs gets two. Any
    // failed lookup or reading returns at once, while no command exists yet.
    for (const TabChanges& tab : tabs)
        for (const AString& name : tab.servers) {
            long code = kCmdSuccess;
            IComponent* component = playback.FindServer(name, code);
            if (!component) return code;
            Server server;
            server.component = component;
            server.tab = tab.tab;
            for (const auto& [property, text] : tab.values) {
                const Property* prop = playback.FindProperty(component, property, code);
                if (!prop) return code;
                const std::unique_ptr<Property> changed = playback.ChangedCopy(component, *prop, text, code);
                if (!changed) return code;
                // Takes the property's own name, not the script's spelling of it.
                server.changes.emplace_back(prop->PropertyName(), changed.get(), PropChange::kValueChanged);
            }
            servers.push_back(std::move(server));
        }
    // The cast gives null when the editor instance is no design instance; DoIt then notifies
    // nobody.
    auto* command = new PropChangeCommand(playback.Project(), editorInstance,
                                          dynamic_cast<IDesignInstance*>(editorInstance), std::move(servers));
    // Must come before Execute, which runs the command.
    if (editor) command->SetEditor(editor);
    return playback.Execute(command);
}

long PropChangeCommand::DoScriptPlaybackSetPropertyValue(const AString& tab, const AString& server,
                                                         const AString& property, const AString& value,
                                                         AString& error, IProject* project,
                                                         IDesignEditorInstance* editorInstance, IEditor* editor)
{
    // Wraps the single value in a full change block, so it passes the same checks and is recorded
    // in the same form as a larger change.
    const ScriptArgInfo change = ScriptArgInfo::MakeBlock(
        AString(kPropertyEdit),
        {ScriptArgInfo::MakeBlock(
            tab.IsEmpty() ? AString(kDefaultTab) : tab,
            {ScriptArgInfo(AString(kComponents), std::vector<ScriptArgInfo>{ScriptArgInfo(AString(), server)}),
             ScriptArgInfo::MakeBlock(AString(kChangedProps),
                                      {ScriptArgInfo::MakeBlock(property, {ScriptArgInfo(AString(kValue), value)})})})});
    return DoScriptPlayback(change, error, project, editorInstance, editor);
}

long PropChangeCommand::DoScriptPlaybackGetPropertyValue(const AString&, const AString& server,
                                                         const AString& property, AString& value, AString& error,
                                                         IProject* project, IDesignEditorInstance* editorInstance,
                                                         IEditor*)
{
    const Playback playback(project, editorInstance, error);
    long code = kCmdSuccess;
    IComponent* component = playback.FindServer(server, code);
    // Either lookup may fail; both leave their refusal in `code`, so the one test below serves for
    // both. `value` is written only on success.
    const Property* prop = component ? playback.FindProperty(component, property, code) : nullptr;
    if (!prop) return code;
    value = prop->GetText();
    return kCmdSuccess;
}

long PropChangeCommand::DoScriptPlaybackGetProperties(const AString&, const AString& server,
                                                      std::vector<AString>& names, AString& error, IProject* project,
                                                      IDesignEditorInstance* editorInstance, IEditor*)
{
    const Playback playback(project, editorInstance, error);
    long code = kCmdSuccess;
    IComponent* component = playback.FindServer(server, code);
    if (!component) return code;
    // Cleared only once the server is found, so a refusal leaves the caller's list as it was.
    names.clear();
    for (const auto& prop : component->GetProps()) names.push_back(prop->PropertyName());
    return kCmdSuccess;
}

long PropChangeCommand::DoScriptPlaybackGetVariableValue(const AString& name, AString& value, AString& error,
                                                         IProject* project, IDesignEditorInstance* editorInstance)
{
    const Playback playback(project, editorInstance, error);
    // No design is demanded here, since a project variable can be read without one; a missing
    // scope ends as "No variable named".
    const Variable* variable = playback.FindVariable(name);
    if (!variable) return playback.NoVariable(name);
    value = variable->GetValueText();
    return kCmdSuccess;
}

long PropChangeCommand::DoScriptPlaybackGetVariables(std::vector<AString>& names, AString&, IProject* project,
                                                     IDesignEditorInstance* editorInstance)
{
    // Playback needs a string to refer to, though nothing on this path refuses: without design and
    // project the answer is success with an empty list.
    AString unused;
    const Playback playback(project, editorInstance, unused);
    names.clear();
    for (const Variable* v : playback.Variables()) names.push_back(v->GetName());
    return kCmdSuccess;
}

long PropChangeCommand::DoScriptPlaybackSetVariableValue(const AString& name, const AString& value, AString& error,
                                                         IProject* project, IDesignEditorInstance* editorInstance)
{
    const Playback playback(project, editorInstance, error);
    // Required for project variables too, because the command runs in the design's command
    // processor.
    if (!playback.Design()) return playback.NoDesign();
    return playback.Execute(new VariableChangeCommand(playback.Design(), editorInstance, name, value));
}
