#include "module/DataBlock.h"

#include "module/CSCircuit.h"
#include "module/CSDataBlockMgr.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/ControlCharacter.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/ui/FileSelect.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/Variable.h"

#include <memory>

AString NetlistTextFault(const AString& text, bool fileName)
{
    if (fileName) return CFileSelect::FileNameTextFault(text);
    if (HasControlCharacter(text)) return AString(L"it holds a line break or another control character");
    return AString();
}

AString DataBlockNameFault(const AString& name)
{
    const AString fault = NetlistTextFault(name);
    return fault.IsEmpty() ? fault : L"The name '" + ShownText(name) + L"' cannot be given: " + fault;
}

AString CDataBlock::GetNetlistRefusal() const
{
    std::vector<NetlistText> texts;
    GetNetlistTexts(texts);
    CCSCircuit* design = GetOwnerDesign();
    IDesignMgr* designMgr = design ? design->GetIDesignMgr() : nullptr;
    const DesignFolders folders = designMgr ? designMgr->GetFolders() : DesignFolders{};
    for (const NetlistText& entry : texts) {
        const AString fault = entry.fileName ? CFileSelect::FileNameFault(entry.text, entry.location, folders)
                                             : NetlistTextFault(entry.text);
        if (fault.IsEmpty()) continue;
        return AString(L"Design '") + EscapeControlCharacters(design ? design->GetName() : AString()) +
               L"', data block '" + ShownText(GetName()) + L"': the " + entry.what + L" '" + ShownText(entry.text) +
               L"' cannot be written into the netlist: " + fault;
    }
    return AString();
}

AString CDataBlock::GetScriptRefusal() const
{
    AString why = DataBlockNameFault(GetName());
    if (why.IsEmpty()) why = GetNetlistRefusal();
    if (why.IsEmpty()) why = GetValueError();
    return why;
}

CDataBlock::CDataBlock(CCSCircuit* owner) : m_owner(owner)
{
    ReadUndoableFromStorage();
}

CCSDataBlockMgr* CDataBlock::GetDataBlockMgr()
{
    return m_owner ? m_owner->GetDataBlockMgr() : nullptr;
}

void CDataBlock::GetNetlistText(IProductNetlist*, AString& text)
{
    GetNetlistText(text);
}

bool CDataBlock::Edit(IDesignInstance* instance)
{
    CDataBlock* copy = dynamic_cast<CDataBlock*>(Clone());
    CCSDataBlockMgr* mgr = GetDataBlockMgr();
    if (!copy || !mgr) {
        delete copy;
        return false;
    }
    if (mgr->RunEditDialog(copy) != 1) {
        delete copy;
        return false;
    }
    mgr->EditDataBlock(instance, this, copy);  // the command owns the copy
    return true;
}

void CDataBlock::SetNameUndoable(const AString& name, BrevixCommand* command)
{
    if (command)
        command->AddObjectToUndo(this);
    else
        BRV_ASSERT_TEXT("DataBlock", command, "cmd");
    SetName(name);
}

io::ReadError CDataBlock::DoDataExchange(io::CBlock& block, bool read)
{
    if (read) return ReadFromBlock(block);
    Write(block);
    return io::kReadOK;
}

void CDataBlock::AssignBase(const CDataBlock& other)
{
    SetUndoableDeleted(other.IsUndoableDeleted());
    m_owner = other.m_owner;
    m_iconId = other.m_iconId;
    m_type = other.m_type;
    m_edited = other.m_edited;
    SetName(other.GetName());
}

bool CDataBlock::SetFromScriptArgs(const ScriptArgInfo& argument)
{
    io::CBlock block;
    if (!argument.ExportVariant(block)) return false;
    return SetScriptArgBlock(block);
}

void CDataBlock::GetScriptArguments(std::vector<ScriptArgInfo>& arguments, BrevixCommand*)
{
    io::CBlock block;
    SetIsInScripting(true);
    const bool ok = Write(block);
    SetIsInScripting(false);
    if (!ok) return;
    io::CBlockPtr item = block.FindBlock(GetItemName());
    if (item && block.Found()) arguments.emplace_back(*item);
}

namespace {

// Takes a name no scope knows as a variable yet to be made (as a dialog would make it),
// without making it: an expression over such names is a value, one of broken form is not.
class CAnyNameParser : public IValueParser {
public:
    Variable* ResolveUnknownName(const AString& name) override
    {
        m_names.push_back(std::make_unique<Variable>(name, 0.0, Units::kNoUnit));
        return m_names.back().get();
    }

private:
    std::vector<std::unique_ptr<Variable>> m_names;
};

}  // namespace

ValueKindFault CDataBlock::ReadDesignValue(const AString& text, int unitType, int defaultUnits) const
{
    VariableNameSpace scope(1, 1, 0);
    if (ICircuit* circuit = m_owner ? m_owner->GetICircuit() : nullptr) scope.AddVariableServer(circuit->GetVariableScope());
    CAnyNameParser names;
    IValueParser* previous = Value::SetValueParser(&names);
    const ValueKindFault fault = ReadValueOfKind(text, unitType, defaultUnits);
    Value::SetValueParser(previous);
    return fault;
}
