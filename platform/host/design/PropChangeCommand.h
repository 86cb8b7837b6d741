// Stands for the host's property-change command: one undoable edit of the property lists of
// the objects the property editor shows (its property servers, here schematic components),
// after which the design instance the edit was made in is told (PropertiesHaveChanged).
// Its script playback functions serve the scripting objects: they read and change the
// properties of a design's components and the design's and project's variables, with one
// lookup and one set of error texts.
#pragma once

#include "platform/host/core/Command.h"
#include "platform/host/schematic/Property.h"

#include <vector>

class IComponent;
class IDesignInstance;
class IDesignEditorInstance;
class IEditor;
class IProject;

class PropChangeCommand : public BrevixCommand {
public:
    struct Server {
        IComponent* component = nullptr;
        std::vector<PropChange> changes;
        // The property editor's tab the changes were made on (recorded with them).
        AString tab;
    };

    PropChangeCommand(IProject* project, IDesignEditorInstance* editorInstance, IDesignInstance* instance,
                      std::vector<Server> servers);

    bool DoIt() override;
    AString GetUndoString() override { return AString(L"Change Property"); }
    // A command whose changes are all value changes is recorded as "ChangeProperty" with its
    // change block (see DoScriptPlayback); others are not recorded.
    AString GetScriptCommand() override;
    void GetScriptArguments(std::vector<ScriptArgInfo>& arguments) override;
    // The changed property servers, in the order given.
    const std::vector<Server>& GetServers() const { return m_servers; }

    // ---- script playback ----
    // Each function answers 0 when done, else a code of the host's command errors with
    // `error` saying what was refused; a refusal changes nothing. The property servers are
    // the components of the schematic of the editor instance's design, by instance name
    // (ignoring case); a tab text names the property editor's tab and selects nothing.
    // Variables are the design's variables, and the project's for names beginning with "$".

    // The change block, one argument block:
    //   [ "@PropertyEdit",
    //     [ "@<tab>",                                  one block per tab, in order
    //       "Components=", [ "<server>", ... ],        the components the tab's changes go to
    //       [ "@ChangedProps",
    //         [ "@<property>", "Value=", "<text>" ],     one block per changed property
    //         ... ] ],
    //     ... ]
    // Every change of every tab goes to each server of its tab; all of them are one
    // property-change command of the design. A value is read as the property reads it (a
    // value property parses it in the design's variable scope). Refusals: 9 for a block of
    // another layout, 515 for an unknown server or property, 514 for a value that does not
    // parse or holds a line break.
    static long DoScriptPlayback(const ScriptArgInfo& block, AString& error, IProject* project,
                                 IDesignEditorInstance* editorInstance, IEditor* editor);
    // One property's text; the names of a server's properties, in order.
    static long DoScriptPlaybackGetPropertyValue(const AString& tab, const AString& server, const AString& property,
                                                 AString& value, AString& error, IProject* project,
                                                 IDesignEditorInstance* editorInstance, IEditor* editor);
    static long DoScriptPlaybackGetProperties(const AString& tab, const AString& server, std::vector<AString>& names,
                                              AString& error, IProject* project,
                                              IDesignEditorInstance* editorInstance, IEditor* editor);
    // A change of one property, played back as a change block of one tab, server and property.
    static long DoScriptPlaybackSetPropertyValue(const AString& tab, const AString& server, const AString& property,
                                                 const AString& value, AString& error, IProject* project,
                                                 IDesignEditorInstance* editorInstance, IEditor* editor);
    // A variable's value text (515 when neither the design nor the project has it); the
    // names of the design's variables, then the project's.
    static long DoScriptPlaybackGetVariableValue(const AString& name, AString& value, AString& error,
                                                 IProject* project, IDesignEditorInstance* editorInstance);
    static long DoScriptPlaybackGetVariables(std::vector<AString>& names, AString& error, IProject* project,
                                             IDesignEditorInstance* editorInstance);
    // Sets a variable's value text, or adds the variable when there is none of that name,
    // as one undoable, recorded command of the design (see VariableChangeCommand).
    static long DoScriptPlaybackSetVariableValue(const AString& name, const AString& value, AString& error,
                                                 IProject* project, IDesignEditorInstance* editorInstance);

private:
    IDesignInstance* m_instance;
    std::vector<Server> m_servers;
};
