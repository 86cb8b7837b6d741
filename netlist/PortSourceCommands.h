// The undoable commands through which the project tree and automation change a design's
// ports and independent sources: rename, delete, commit an edit copy, and import a SPICE
// file as a component definition. Each tells the design instance it was built on that its
// properties changed, and the instance's folders follow every step.
#pragma once

#include "platform/host/core/Command.h"

#include <memory>
#include <vector>

class CCSCircuit;
class CCSPort;
class CCSSource;
class CSpiceDefinitionLibrary;
class DesignInstanceBase;

// Common part: the design instance the command was built for.
class CPortSourceCmdBase : public BrevixCommand {
public:
    // The script modules the commands are recorded under: the port commands and the SPICE
    // import under "Port", the source commands under "Source".
    static AString GetPortModuleName() { return AString(L"Port"); }
    static AString GetSourceModuleName() { return AString(L"Source"); }

protected:
    CPortSourceCmdBase(DesignInstanceBase* instance, IProject* project, const AString& module);
    CCSCircuit* GetDesign() const { return m_design; }
    // The instance notice: the design instance of the command's editor instance is told
    // that its properties changed.
    void NotifyInstance();
    // The tree folders of the design's instances follow the managers.
    void SyncFolders() const;
    // The host's undo or redo step, the instance told before or after it (or not), then
    // the folders brought in step.
    enum class Notice { kNone, kBefore, kAfter };
    bool HostStep(bool undo, Notice notice);
    // A rename's check of the new name: refused (error 9) when empty, or (error 531) when
    // `taken`; true when the name can be used.
    bool RefuseName(const AString& name, bool taken);
    // The change commands' do: the edit's arguments recorded, the edit committed (keeping
    // the copy an edit copy) and, when that changed something, the command's information,
    // the solutions invalidated and the instance told.
    template <class Edited>
    bool CommitEdited(Edited* edited);
    // The name, then the edit's arguments as recorded.
    void GetRecordedArguments(const AString& name, std::vector<ScriptArgInfo>& arguments) const;

private:
    CCSCircuit* m_design;
    // The edit's arguments, taken before the commit empties the copy's pending lists.
    std::vector<ScriptArgInfo> m_recorded;
};

class RenameSourceCmd : public CPortSourceCmdBase {
public:
    RenameSourceCmd(DesignInstanceBase* instance, CCSSource* source, const AString& newName);
    bool DoIt() override;
    bool UndoIt() override;
    bool RedoIt() override;
    AString GetUndoString() override { return AString(L"Rename Source"); }
    AString GetScriptCommand() override { return AString(L"RenameSource"); }
    // The source's name when the command was built, then the new name.
    void GetScriptArguments(std::vector<ScriptArgInfo>& arguments) override;

private:
    CCSSource* m_source;
    AString m_oldName;
    AString m_newName;
};

class RenamePortCmd : public CPortSourceCmdBase {
public:
    RenamePortCmd(DesignInstanceBase* instance, CCSPort* port, const AString& newName);
    bool DoIt() override;
    bool UndoIt() override;
    bool RedoIt() override;
    AString GetUndoString() override { return AString(L"Rename Port"); }
    AString GetScriptCommand() override { return AString(L"RenamePort"); }
    void GetScriptArguments(std::vector<ScriptArgInfo>& arguments) override;

private:
    CCSPort* m_port;
    AString m_newName;
};

class DeleteSourceCmd : public CPortSourceCmdBase {
public:
    DeleteSourceCmd(DesignInstanceBase* instance, CCSSource* source);
    bool DoIt() override;
    bool UndoIt() override;
    bool RedoIt() override;
    AString GetUndoString() override { return AString(L"Delete Source"); }
    AString GetScriptCommand() override { return AString(L"DeleteSource"); }
    // The source's name when the command was built.
    void GetScriptArguments(std::vector<ScriptArgInfo>& arguments) override;

private:
    CCSSource* m_source;
    std::vector<AString> m_names;
};

class DeletePortCmd : public CPortSourceCmdBase {
public:
    DeletePortCmd(DesignInstanceBase* instance, CCSPort* port);
    bool DoIt() override;
    bool UndoIt() override;
    bool RedoIt() override;
    AString GetUndoString() override { return AString(L"Delete Port"); }
    AString GetScriptCommand() override { return AString(L"DeletePort"); }
    void GetScriptArguments(std::vector<ScriptArgInfo>& arguments) override;

private:
    CCSPort* m_port;
    std::vector<AString> m_names;
};

// Commits an edit copy of a port (owned by the command); false when nothing was committed.
class ChangePortCmd : public CPortSourceCmdBase {
public:
    ChangePortCmd(DesignInstanceBase* instance, CCSPort* edited);
    ~ChangePortCmd() override;
    bool DoIt() override;
    bool UndoIt() override;
    bool RedoIt() override;
    AString GetUndoString() override { return AString(L"ChangePortProperty"); }
    AString GetScriptCommand() override { return AString(L"ChangePortProperty"); }
    // The component name, then the edit's arguments.
    void GetScriptArguments(std::vector<ScriptArgInfo>& arguments) override;
    CCSPort* GetEditedPort() const { return m_edited.get(); }

private:
    std::unique_ptr<CCSPort> m_edited;
    AString m_componentName;
};

// Commits an edit copy of a source (owned by the command); false when nothing was committed.
class ChangeSrcCmd : public CPortSourceCmdBase {
public:
    ChangeSrcCmd(DesignInstanceBase* instance, CCSSource* edited);
    ~ChangeSrcCmd() override;
    bool DoIt() override;
    bool UndoIt() override;
    bool RedoIt() override;
    AString GetUndoString() override { return AString(L"ChangeSourceProperty"); }
    AString GetScriptCommand() override { return AString(L"ChangeSourceProperty"); }
    void GetScriptArguments(std::vector<ScriptArgInfo>& arguments) override;
    CCSSource* GetEditedSource() const { return m_edited.get(); }

private:
    std::unique_ptr<CCSSource> m_edited;
    AString m_sourceName;
};

// Imports a SPICE sub-circuit file as the component definition of that name in the library;
// false (nothing changed) when the file cannot be read or the name is taken.
class ImportSpcDataCmd : public BrevixCommand {
public:
    ImportSpcDataCmd(const AString& componentName, const AString& file, CSpiceDefinitionLibrary* library,
                     DesignInstanceBase* editorInstance);
    bool DoIt() override;
    AString GetScriptCommand() override { return AString(L"ImportSpiceData"); }
    void GetScriptArguments(std::vector<ScriptArgInfo>& arguments) override;
    // Why the last do failed (empty after a success).
    const AString& GetError() const { return m_error; }
    // Where the reason of a failed do is also written (the processor destroys a command
    // that fails); null for nowhere.
    void SetErrorReceiver(AString* receiver) { m_errorReceiver = receiver; }

private:
    AString m_componentName;
    AString m_file;
    CSpiceDefinitionLibrary* m_library;
    AString m_error;
    AString* m_errorReceiver = nullptr;

    bool Import();
};

// Plays a recorded "ChangePortProperty" (component name, edit arguments) or
// "ChangeSourceProperty" (source name, edit arguments) for the design instance: an edit copy
// of the port or source named (ignoring case) takes the arguments and a change command
// commits it. False, with `error` set, when the arguments do not fit or nothing is named.
bool PlayChangePortProperty(DesignInstanceBase* instance, const std::vector<ScriptArgInfo>& arguments, AString& error);
bool PlayChangeSourceProperty(DesignInstanceBase* instance, const std::vector<ScriptArgInfo>& arguments, AString& error);
