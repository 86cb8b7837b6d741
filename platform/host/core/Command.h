// Stand-in for the host's undoable command (BrevixCommand), its information records
// (BrevixCommandInfo) and the non-undoable command used while reading (InitialReadCommand).
#pragma once

#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/host/core/AString.h"
#include "platform/host/core/CommandContext.h"
#include "platform/host/core/ScriptArgInfo.h"
#include "platform/host/core/Undo.h"

// The host's command error codes (BrevixCommandError): what a refused command or a script
// operation reports.
enum BrevixCommandError : long {
    kCmdSuccess = 0,
    kCmdArgumentsRejected = 9,
    kCmdValueOutOfRange = 514,
    kCmdNotFound = 515,
    kCmdReportRefused = 516,
    kCmdCannotOpenFile = 518,
    kCmdWrongDesignInstance = 521,
    kCmdDesignNotFound = 525,
    kCmdAlreadyExists = 531,
    kCmdModuleNotFound = 536,
};

// What a command did, for whoever reacts to it (tree refresh, solution invalidation):
// a type, a subtype and the ids of elements it deleted.
class BrevixCommandInfo {
public:
    BrevixCommandInfo(int type = 0, int subtype = 0) : type_(type), subtype_(subtype) {}
    virtual ~BrevixCommandInfo() = default;

    int GetType() const { return type_; }
    int GetSubtype() const { return subtype_; }
    void AddDeletedElement(long id) { deleted_.push_back(id); }
    const std::vector<long>& GetDeletedElements() const { return deleted_; }

private:
    int type_;
    int subtype_;
    std::vector<long> deleted_;
};

// An undoable command. Subclasses override DoIt (and, as needed, UndoIt and RedoIt, which
// must call the base versions), the undo text and the script command and arguments.
// While doing, a command records what it changes: objects whose state it changes
// (AddObjectToUndo, before the change) and list changes (AddDeltaState, after applying
// them). The base UndoIt plays these records back newest first, RedoIt oldest first.
// A command is owned by the command processor that executes it.
class BrevixCommand {
public:
    enum Phase { kDoing, kUndoing, kRedoing };

    explicit BrevixCommand(IProject* project, IDesignEditorInstance* editorInstance = nullptr,
                           const AString& scriptModule = AString());
    explicit BrevixCommand(const BrevixCommandContext& context, const AString& scriptModule = AString());
    virtual ~BrevixCommand();
    BrevixCommand(const BrevixCommand&) = delete;
    BrevixCommand& operator=(const BrevixCommand&) = delete;

    // Which step is running, or ran last: do (also before the command runs), undo or redo.
    virtual bool IsDo() const { return phase_ == kDoing; }
    virtual bool IsUndo() const { return phase_ == kUndoing; }
    virtual bool IsRedo() const { return phase_ == kRedoing; }

    // Registers an object before the command changes it: its snapshot is taken now, and
    // undo brings the object back to it. An object registered twice keeps its first
    // snapshot; null is ignored.
    virtual void AddObjectToUndo(MUndoableObject* object);
    // Takes ownership of a recorded (already applied) change.
    virtual void AddDeltaState(BrevixDeltaState* delta);
    // Takes the change only when no recorded change is equivalent to it; otherwise
    // destroys it and answers false.
    virtual bool AddDeltaStateIfUnique(BrevixDeltaState* delta);

    // Information records under integer keys (owned; several per key, in order).
    virtual void AddInfo(int key, BrevixCommandInfo* info);
    virtual BrevixCommandInfo* GetInfo(int key) const;  // the first under the key, or null
    virtual void GetAllInfo(int key, std::vector<BrevixCommandInfo*>& infos) const;

    virtual bool PreDoIt() { return true; }
    virtual bool DoIt() = 0;
    virtual void PostDoIt() {}
    virtual bool UndoIt();
    virtual bool RedoIt();

    virtual AString GetUndoString() { return AString(); }
    virtual AString GetScriptCommand() { return AString(); }
    virtual void GetScriptArguments(std::vector<ScriptArgInfo>& /*arguments*/) {}

    // Where the command belongs.
    IProject* GetIProject() const { return context_.GetProject(); }
    IDesignEditorInstance* GetIDesignEditorInstance() const { return context_.GetDesignInstance(); }
    IEditor* GetEditor() const { return context_.GetEditor(); }
    void SetEditor(IEditor* editor);
    const BrevixCommandContext& GetContext() const { return context_; }
    // The script module the command is recorded under ("DataBlock", "SimSetup").
    const AString& GetScriptModule() const { return scriptModule_; }

    // Whether the command joins the undo history and whether it is recorded as a
    // script command (both true unless changed).
    void Initialize(bool undoable, bool scriptable) {
        undoable_ = undoable;
        scriptable_ = scriptable;
    }
    bool IsUndoable() const { return undoable_; }
    bool IsScriptable() const { return scriptable_; }

    // Steps run by the command processor (they set the phase, then call the virtuals).
    bool Execute();  // PreDoIt, DoIt, and PostDoIt after a successful DoIt
    bool Undo();
    bool Redo();
    // Plays back the base records newest first without calling UndoIt (a failed do).
    void RollBackRecords();

    Phase GetPhase() const { return phase_; }
    size_t GetRecordCount() const { return records_.size(); }

    // Why the command refused (in PreDoIt or DoIt): a code of the host's command errors
    // and its text; 0 and empty while it has not refused for a known reason.
    void SetError(long code, const AString& text)
    {
        errorCode_ = code;
        errorText_ = text;
    }
    long GetErrorCode() const { return errorCode_; }
    const AString& GetErrorText() const { return errorText_; }

protected:
    // Plays the records back; the bases of UndoIt and RedoIt.
    void UndoRecords();
    void RedoRecords();

private:
    struct Record {
        MUndoableObject* object = nullptr;
        std::unique_ptr<UndoableSnapshot> before;
        std::unique_ptr<UndoableSnapshot> after;
        std::unique_ptr<BrevixDeltaState> delta;
    };

    BrevixCommandContext context_;
    AString scriptModule_;
    Phase phase_ = kDoing;
    bool undoable_ = true;
    bool scriptable_ = true;
    long errorCode_ = 0;
    AString errorText_;
    std::vector<Record> records_;
    // The objects and changes of the records, so that a large command registers each once
    // without searching its records.
    std::unordered_set<const MUndoableObject*> recordedObjects_;
    std::unordered_set<const BrevixDeltaState*> recordedDeltas_;
    std::vector<std::pair<int, std::unique_ptr<BrevixCommandInfo>>> infos_;
};

// The command under which a design is read: it records no undo snapshots; the changes
// it is given stay in force and are released with it (a removed element is destroyed
// then, an added one stays). It is never part of the undo history.
class InitialReadCommand : public BrevixCommand {
public:
    InitialReadCommand() : BrevixCommand(nullptr) { Initialize(false, false); }
    explicit InitialReadCommand(IProject* project, IDesignEditorInstance* editorInstance = nullptr)
        : BrevixCommand(project, editorInstance) {
        Initialize(false, false);
    }

    void AddObjectToUndo(MUndoableObject*) override {}
    bool DoIt() override { return true; }
    bool UndoIt() override { return false; }
    bool RedoIt() override { return false; }
};
