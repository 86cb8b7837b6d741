// The undoable commands that add, remove, rename, edit, cut, copy and paste a design's
// data blocks, and the record through which component references follow them.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/core/Command.h"
#include "module/DataBlock.h"
#include "module/VectorDeltaState.h"

#include <map>

class CCSCircuit;
class CCSDataBlockMgr;
class CDataBlock;
class IDesignInstance;

// The undo record of a change to a block list: owns the blocks out of the list, and
// marks each block deleted while it is out of the list.
class CDataBlockListDelta : public ManagedVectorDeltaState<CDataBlock> {
public:
    using ManagedVectorDeltaState<CDataBlock>::ManagedVectorDeltaState;
    // The manager whose list this is: a block put back by an undo or a redo takes its
    // place in the manager's order (CCSDataBlockMgr::KeepReadOrder), not the list's end.
    void KeepOrderOf(CCSDataBlockMgr* manager) { m_manager = manager; }
    bool UndoIt() override;
    bool RedoIt() override;

private:
    static void Mark(const List& blocks, bool deleted)
    {
        for (CDataBlock* b : blocks) b->SetUndoableDeleted(deleted);
    }

    CCSDataBlockMgr* m_manager = nullptr;
};

// What a data-block command did to block names, and the previous block references of
// the components it changed (component compared by identity).
class CDataBlkCompDelta {
public:
    enum Kind { kNone = 0, kAdd = 1, kRemove = 2, kRename = 3, kEdit = 4 };
    virtual ~CDataBlkCompDelta() = default;

    void Init(IDesignInstance* instance, int kind, const AString& oldName, const AString& newName);
    CCSCircuit* GetCircuit() const;
    void RememberComponentValue(const void* component, const AString& text) { m_previous[component] = text; }

    IDesignInstance* GetInstance() const { return m_instance; }
    int GetKind() const { return m_kind; }
    const AString& GetOldName() const { return m_oldName; }
    const AString& GetNewName() const { return m_newName; }
    const std::map<const void*, AString>& GetPreviousTexts() const { return m_previous; }

private:
    IDesignInstance* m_instance = nullptr;
    int m_kind = kNone;
    AString m_oldName;
    AString m_newName;
    std::map<const void*, AString> m_previous;
};

class CDataBlockBaseCmd : public BrevixCommand {
public:
    CDataBlockBaseCmd(IDesignInstance* instance, CDataBlock* block, CCSDataBlockMgr* manager);
    // A new block the command still holds (its add refused, failed or never done) goes with it.
    ~CDataBlockBaseCmd() override;
    // Undo and redo bring the design's data folders in step afterwards, as do does.
    bool UndoIt() override;
    bool RedoIt() override;

    CDataBlock* GetBlock() const { return m_block; }
    CCSDataBlockMgr* GetManager() const { return m_manager; }
    const CDataBlkCompDelta& GetDelta() const { return m_delta; }
    CDataBlkCompDelta& GetDelta() { return m_delta; }

protected:
    // After the command's own change: the block's reaction, the command information
    // and the invalidation of the design's solutions.
    void CommonTail(int infoType, int infoSubtype, bool notifyManager = false);
    void InvalidateSolutions();
    void SyncFolders();
    // The commands that bring a new block (add, paste) own it until the manager's list takes
    // it; from then on the list, and the undo record while it is out of the list, own it.
    void OwnNewBlock() { m_ownsBlock = true; }
    // Puts the block into the manager's list under an undo record; false (nothing changed)
    // without a block or a manager, or for a block the list already holds.
    bool InsertBlock();

    IDesignInstance* m_instance;
    CDataBlock* m_block;
    CCSDataBlockMgr* m_manager;
    CDataBlkCompDelta m_delta;

private:
    bool m_ownsBlock = false;
};

// Owns the new block until the manager's list takes it: a refused add leaves nothing behind.
class CAddDataBlockCmd : public CDataBlockBaseCmd {
public:
    CAddDataBlockCmd(IDesignInstance* instance, CDataBlock* block, CCSDataBlockMgr* manager);
    bool DoIt() override;
    AString GetUndoString() override { return AString(L"Add Data Block"); }
    AString GetScriptCommand() override;
    void GetScriptArguments(std::vector<ScriptArgInfo>& arguments) override;
};

class CRemoveDataBlockCmd : public CDataBlockBaseCmd {
public:
    CRemoveDataBlockCmd(IDesignInstance* instance, CDataBlock* block, CCSDataBlockMgr* manager);
    bool DoIt() override;
    AString GetUndoString() override { return AString(L"Remove DataBlock"); }
    AString GetScriptCommand() override { return AString(L"Remove"); }
    void GetScriptArguments(std::vector<ScriptArgInfo>& arguments) override;

private:
    AString m_name;
};

class CRenameDataBlockCmd : public CDataBlockBaseCmd {
public:
    CRenameDataBlockCmd(IDesignInstance* instance, CDataBlock* block, CCSDataBlockMgr* manager, const AString& newName);
    bool DoIt() override;
    AString GetUndoString() override { return AString(L"Rename DataBlock"); }
    AString GetScriptCommand() override { return AString(L"Rename"); }
    void GetScriptArguments(std::vector<ScriptArgInfo>& arguments) override;
    AString GetOldName() const { return m_oldName; }

private:
    AString m_oldName;
    AString m_newName;
};

class CEditDataBlockCmd : public CDataBlockBaseCmd {
public:
    // Takes ownership of the edited copy.
    CEditDataBlockCmd(IDesignInstance* instance, CDataBlock* block, CCSDataBlockMgr* manager, CDataBlock* copy);
    ~CEditDataBlockCmd() override;
    bool DoIt() override;
    AString GetUndoString() override { return AString(L"Edit DataBlock"); }
    AString GetScriptCommand() override;
    void GetScriptArguments(std::vector<ScriptArgInfo>& arguments) override;
    AString GetOldName() const { return m_oldName; }

protected:
    // The edited copy the command puts in place of the block.
    CDataBlock* GetCopy() const { return m_copy; }

private:
    CDataBlock* m_copy;
    AString m_oldName;
};

class CCutDataBlockCmd : public CDataBlockBaseCmd {
public:
    CCutDataBlockCmd(IDesignInstance* instance, CDataBlock* block, CCSDataBlockMgr* manager);
    bool DoIt() override;
    AString GetUndoString() override { return AString(L"Cut Data Block"); }
    AString GetScriptCommand() override { return AString(L"CutDataBlock"); }
    void GetScriptArguments(std::vector<ScriptArgInfo>& arguments) override;

private:
    AString m_name;
};

class CCopyDataBlockCmd : public CDataBlockBaseCmd {
public:
    CCopyDataBlockCmd(IDesignInstance* instance, CDataBlock* block, CCSDataBlockMgr* manager);
    bool DoIt() override { return true; }
    AString GetUndoString() override { return AString(L"Copy Data Block"); }
    AString GetScriptCommand() override { return AString(L"CopyDataBlock"); }
    void GetScriptArguments(std::vector<ScriptArgInfo>& arguments) override;

private:
    AString m_name;
};

class CPasteDataBlockCmd : public CDataBlockBaseCmd {
public:
    // The pasted block belongs to the command until it enters the list.
    CPasteDataBlockCmd(IDesignInstance* instance, CDataBlock* block, CCSDataBlockMgr* manager);
    bool DoIt() override;
    AString GetUndoString() override { return AString(L"Paste Data Block"); }
    AString GetScriptCommand() override { return AString(L"PasteDataBlock"); }
    void GetScriptArguments(std::vector<ScriptArgInfo>&) override {}
};
