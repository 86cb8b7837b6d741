// The part the setup and data-block scripting objects share: bound to a design instance,
// the desktop and one block manager of the design (its setup manager or its data-block
// manager), it adds, edits, renames and deletes the manager's blocks, each change one
// undoable command of the design recorded as a script command, and reports every outcome
// through ComReturn.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/win/Dispatch.h"

class BrevixCommand;
class CCSCircuit;
class CCSDataBlockMgr;
class CDataBlock;
class DesignInstanceBase;
class IDesignEditorInstance;
class IDesktop;
class ScriptArgInfo;
struct LeftOutReport;

class CSDataBlockScript {
public:
    virtual ~CSDataBlockScript() = default;

    void Init(IDesignEditorInstance* instance, IDesktop* desktop, CCSDataBlockMgr* manager = nullptr);
    IDesignEditorInstance* GetDesignInstance() const { return m_instance; }
    IDesktop* GetDesktop() const { return m_desktop; }
    CCSDataBlockMgr* GetDataBlockMgr() const { return m_manager; }

    // A new default block of the type reads the argument array; its name made unique in
    // the manager, the add command records it. 9 when the block rejects the arguments.
    virtual HRESULT Add(int type, const CComVariant& args);
    // A new default block of the type reads the argument array and replaces the contents
    // (name included) of the manager's block of that name: whatever the array does not
    // set returns to its default. 515 when no block of the type has the name. Of option
    // overrides, the items left out are told as warnings; when none was stored the call
    // is done but answers 9 (Add likewise).
    virtual HRESULT Edit(int type, const AString& name, const CComVariant& args);
    // 515 when no block has the name (ignoring case).
    HRESULT Delete(const AString& name);
    HRESULT Rename(const AString& name, const AString& newName);

protected:
    // The commands of the manager's kind.
    virtual BrevixCommand* MakeAddCommand(CDataBlock* block);
    virtual BrevixCommand* MakeEditCommand(CDataBlock* block, CDataBlock* replacement);
    virtual BrevixCommand* MakeRemoveCommand(CDataBlock* block);
    virtual BrevixCommand* MakeRenameCommand(CDataBlock* block, const AString& newName);

    DesignInstanceBase* Instance() const;
    CCSCircuit* Design() const;
    HRESULT Return(long code, const AString& text = AString()) const;
    HRESULT Exec(BrevixCommand* command) const;

private:
    // A new block of the type read from the argument array, or null with the result code
    // in `result` (the block deleted); with `kindOf`, null (515) unless the new block is of
    // the same class.
    CDataBlock* MakeBlock(int type, const CComVariant& args, HRESULT& result, const CDataBlock* kindOf = nullptr) const;
    // After an add or edit (`done` its answer) of a block given option overrides: the items
    // the block left out are posted as warnings, and a call none of whose items was stored
    // answers 9 with them.
    HRESULT TellLeftOut(const LeftOutReport& leftOut, HRESULT done) const;

    IDesignEditorInstance* m_instance = nullptr;
    IDesktop* m_desktop = nullptr;
    CCSDataBlockMgr* m_manager = nullptr;
};
