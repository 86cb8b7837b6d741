/*
 * Turns a script's requests on named blocks into commands run on the design. Adding and editing
 * both build a complete new block from the argument array, settle its name with the manager and
 * only then hand it to a command; deleting and renaming look the block up and pass it on. The
 * commands come from virtual functions, so a derived class can change the kind of command while
 * the checks stay here. Init has to supply a manager first: while it is null, these requests
 * answer kCmdNotFound.
 */
#include "script/SDataBlockScript.h"

#include "module/CSCircuit.h"
#include "module/CSDataBlockMgr.h"
#include "module/DataBlock.h"
#include "module/DataBlockCommands.h"
#include "platform/host/design/DesignInstance.h"
#include "script/ScriptDispatch.h"
#include "setups/OrvelSimAnalysisOptions.h"
#include "setups/OrvelSimSetup.h"

#include <memory>
#include <typeinfo>

void CSDataBlockScript::Init(IDesignEditorInstance* instance, IDesktop* desktop, CCSDataBlockMgr* manager)
{
    // The pointers are stored as given and no reference is taken, so what they point to must
    // outlive the calls made through this object.
    m_instance = instance;
    m_desktop = desktop;
    m_manager = manager;
}

// Null when no instance is bound or the bound one is of another class.
DesignInstanceBase* CSDataBlockScript::Instance() const { return dynamic_cast<DesignInstanceBase*>(m_instance); }

// The design is reached through the manager, not through the instance, so an object bound without
// a manager has no design even if its instance has one.
CCSCircuit* CSDataBlockScript::Design() const { return m_manager ? m_manager->GetDesign() : nullptr; }

HRESULT CSDataBlockScript::Return(long code, const AString& text) const { return ScriptReturn(m_desktop, code, text); }

HRESULT CSDataBlockScript::Exec(BrevixCommand* command) const { return ExecScriptCommand(Design(), m_desktop, command); }

// This and the next three pair the block with the manager given to Init; a class whose manager
// needs other commands overrides them.
BrevixCommand* CSDataBlockScript::MakeAddCommand(CDataBlock* block)
{
    return new CAddDataBlockCmd(Instance(), block, m_manager);
}

BrevixCommand* CSDataBlockScript::MakeEditCommand(CDataBlock* block, CDataBlock* replacement)
{
    return new CEditDataBlockCmd(Instance(), block, m_manager, replacement);
}

BrevixCommand* CSDataBlockScript::MakeRemoveCommand(CDataBlock* block)
{
    return new CRemoveDataBlockCmd(Instance(), block, m_manager);
}

BrevixCommand* CSDataBlockScript::MakeRenameCommand(CDataBlock* block, const AString& newName)
{
    return new CRenameDataBlockCmd(Instance(), block, m_manager, newName);
}

// The unique_ptr holds the block until the final release(), so an early return deletes it.
// `result` is written on every path, and the caller owns the block returned.
CDataBlock* CSDataBlockScript::MakeBlock(int type, const CComVariant& args, HRESULT& result,
                                         const CDataBlock* kindOf) const
{
    CCSCircuit* design = Design();
    std::unique_ptr<CDataBlock> block(design ? design->CreateDataBlock(type) : nullptr);
    if (!block) {
        result = Return(kCmdNotFound, AString(L"No data block of this kind can be made"));
        return nullptr;
    }
    // An edit of one kind does not turn a block of another kind into it.
    if (kindOf && typeid(*block) != typeid(*kindOf)) {
        result = Return(kCmdNotFound);
        return nullptr;
    }
    ScriptArgInfo argument;
    AString error;
    if (!ScriptArgFromVariant(args, argument, error)) {
        result = Return(kCmdArgumentsRejected, error);
        return nullptr;
    }
    if (!block->SetFromScriptArgs(argument)) {
        result = Return(kCmdArgumentsRejected);
        return nullptr;
    }
    // A name, a text that the block's statement could not take, or a value not of its
    // field's kind is refused at once.
    if (const AString why = block->GetScriptRefusal(); !why.IsEmpty()) {
        result = Return(kCmdArgumentsRejected, why);
        return nullptr;
    }
    // Reached only after the checks above, so a refused block is not tied to the design.
    block->SetOwnerDesign(design);
    result = S_OK;
    return block.release();
}

HRESULT CSDataBlockScript::Add(int type, const CComVariant& args)
{
    if (!m_manager) return Return(kCmdNotFound);
    HRESULT result = S_OK;
    std::unique_ptr<CDataBlock> block(MakeBlock(type, args, result));
    if (!block) return result;
    AString name = block->GetName();
    if (name.Trimmed().empty()) return Return(kCmdArgumentsRejected, AString(L"Name cannot be empty."));
    // A taken name is no error when adding: MakeUniqueName changes `name` in place and the block
    // takes the outcome, so the stored name can differ from the one the script gave.
    if (!m_manager->IsNameUnique(name)) {
        m_manager->MakeUniqueName(name);
        block->SetName(name);
    }
    // The report has to be read while the block is still held here, before release() gives it to
    // the command.
    const LeftOutReport leftOut = GetLeftOutReport(block.get());
    return TellLeftOut(leftOut, Exec(MakeAddCommand(block.release())));
}

HRESULT CSDataBlockScript::TellLeftOut(const LeftOutReport& leftOut, HRESULT done) const
{
    // A failed command keeps its own answer, and no option warnings are posted for it.
    if (FAILED(done)) return done;
    PostOptionWarnings(leftOut.warnings);
    // The block is added or edited (undo takes it back), but a call none of whose option
    // items was stored does not answer success.
    return leftOut.nothingStored ? Return(kCmdArgumentsRejected, leftOut.FailureText()) : done;
}

HRESULT CSDataBlockScript::Edit(int type, const AString& name, const CComVariant& args)
{
    CDataBlock* target = m_manager ? m_manager->FindBlock(name) : nullptr;
    if (!target) return Return(kCmdNotFound);
    HRESULT result = S_OK;
    // Passing the target as `kindOf` makes a type number of another class fail before the
    // arguments are read.
    std::unique_ptr<CDataBlock> replacement(MakeBlock(type, args, result, target));
    if (!replacement) return result;
    // Without a name of its own the block keeps its name; a name another block holds is refused.
    if (replacement->GetName().Trimmed().empty()) replacement->SetName(target->GetName());
    if (!m_manager->IsNameAvailable(target, replacement->GetName()))
        return Return(kCmdArgumentsRejected, AString(L"Invalid Name or Name already exists."));
    const LeftOutReport leftOut = GetLeftOutReport(replacement.get());
    return TellLeftOut(leftOut, Exec(MakeEditCommand(target, replacement.release())));
}

HRESULT CSDataBlockScript::Delete(const AString& name)
{
    CDataBlock* block = m_manager ? m_manager->FindBlock(name) : nullptr;
    if (!block) return Return(kCmdNotFound);
    return Exec(MakeRemoveCommand(block));
}

HRESULT CSDataBlockScript::Rename(const AString& name, const AString& newName)
{
    CDataBlock* block = m_manager ? m_manager->FindBlock(name) : nullptr;
    if (!block) return Return(kCmdNotFound);
    // The command refuses an empty or taken name with its own code and text.
    return Exec(MakeRenameCommand(block, newName));
}
