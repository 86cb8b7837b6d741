#include "module/DataBlock.h"

#include "module/CSCircuit.h"
#include "module/CSDataBlockMgr.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/ControlCharacter.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/values/Units.h"
#include "platform/host/ui/FileSelect.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/ValueKind.h"
#include "platform/host/values/Variable.h"

#include <cmath>
#include <cwchar>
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
    if (!m_itemRefusal.IsEmpty()) return m_itemRefusal;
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
    const int ended = mgr->RunEditDialog(copy);
    if (ended != 1) {
        delete copy;
        // OK on the dialog as it opened: the block stays as it is.
        return ended == 3;
    }
    return mgr->EditDataBlockFromDialog(instance, this, copy);  // the command owns the copy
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

namespace {

// The given argument as the value it denotes of the type the block holds in its place (a
// number for a text: its text; 0, 1, true or false for a switch; a decimal text or a whole
// real for a number); false when it denotes none.
bool AsHeldType(const io::CBlock_value& given, const io::CBlock_value& held, io::CBlock_value& out)
{
    const bool givenBool = given.Type() == io::CToken::kBool;
    double number = 0;
    AString text;
    if (held.IsText()) {
        if (given.IsText()) {
            out = given;
            return true;
        }
        if (givenBool || !given.Query(number)) return false;
        out = io::CBlock_value(Units::FormatDouble(number, AString()));
        return true;
    }
    if (held.Type() == io::CToken::kBool) {
        bool state = false;
        if (givenBool && given.Query(state)) {
            out = io::CBlock_value(state);
            return true;
        }
        if (given.IsText() && given.Query(text) && (text.EqualsNoCase(L"true") || text.EqualsNoCase(L"false"))) {
            out = io::CBlock_value(text.EqualsNoCase(L"true"));
            return true;
        }
        if (!(given.IsText() ? given.Query(text) && ReadDecimalNumber(text, number) : given.Query(number))) return false;
        if (number != 0 && number != 1) return false;
        out = io::CBlock_value(number == 1);
        return true;
    }
    if (givenBool) return false;
    if (given.IsText() ? !(given.Query(text) && ReadDecimalNumber(text, number)) : !given.Query(number)) return false;
    if (held.Type() == io::CToken::kInt) {
        if (number != std::floor(number) || std::fabs(number) > 2147483647.0) return false;
        out = io::CBlock_value(static_cast<int>(number));
        return true;
    }
    out = io::CBlock_value(number);
    return true;
}

// Whether the two values are of one type: texts, switches, or numbers of either form.
bool SameType(const io::CBlock_value& a, const io::CBlock_value& b)
{
    if (a.IsText() || b.IsText()) return a.IsText() && b.IsText();
    const bool aBool = a.Type() == io::CToken::kBool, bBool = b.Type() == io::CToken::kBool;
    return aBool == bBool;
}

// Whether a given number was taken as the text the block holds for it: the text is that
// number written in decimal.
bool TakenAsText(const io::CBlock_value& given, const io::CBlock_value& held)
{
    double number = 0, read = 0;
    AString text;
    return given.Type() != io::CToken::kBool && !given.IsText() && given.Query(number) && held.IsText() &&
           held.Query(text) && ReadDecimalNumber(text, read) && read == number;
}

AString ShownValue(const io::CBlock_value& value)
{
    AString text;
    double number = 0;
    bool state = false;
    if (value.Query(text)) return ShownText(text);
    if (value.Type() == io::CToken::kBool && value.Query(state)) return state ? AString(L"true") : AString(L"false");
    if (value.Query(number)) return Units::FormatDouble(number, AString());
    return AString();
}

// The block with each unnamed argument of its function items taken as the value it denotes
// of the type the block wrote in its place (`held`); false, with the argument named in
// `refusal`, for one that denotes none. With `listsOfTexts` (a block whose function items
// hold texts past the places it writes: tones, harmonics, sidebands, time pairs) a number
// past them, or in an item it does not write, is taken as its text.
bool AsHeldTypes(const io::CBlock& given, const io::CBlock& held, io::CBlock& out, bool& changed, AString& refusal,
                 bool afterRead = false, bool listsOfTexts = false)
{
    out = io::CBlock(given.Name());
    changed = false;
    static const io::CBlock_func kNone{AString()};
    for (auto it = given.begin(); it != given.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        const io::CBlock_item* written = item->ItemKind() == io::CBlock_item::kFunc ? held.FindItem(item->Name()) : nullptr;
        if (listsOfTexts && !written && item->ItemKind() == io::CBlock_item::kFunc) written = &kNone;
        if (!written || written->ItemKind() != io::CBlock_item::kFunc) {
            out.Append(*it);
            continue;
        }
        const auto& f = static_cast<const io::CBlock_func&>(*item);
        const auto& w = static_cast<const io::CBlock_func&>(*written);
        io::CBlock_func converted(item->Name());
        static const io::CBlock_value kText{AString()};
        for (size_t i = 0; i < f.Size(); ++i) {
            io::CBlock_value value = f[i].value;
            const io::CBlock_value* place = i < w.Size() && !w[i].named ? &w[i].value
                                            : listsOfTexts && i >= w.Size() ? &kText
                                                                            : nullptr;
            if (!f[i].named && place && !SameType(f[i].value, *place) &&
                !(afterRead && TakenAsText(f[i].value, *place))) {
                if (!AsHeldType(f[i].value, *place, value)) {
                    refusal = AString::Format(L"argument %d of %s ('%s') is not of the type its field holds",
                                              static_cast<int>(i) + 1, item->Name(), ShownValue(f[i].value));
                    return false;
                }
                changed = true;
            }
            if (f[i].named)
                converted.AddArg(AString(f[i].name), std::move(value));
            else
                converted.AddArg(std::move(value));
        }
        out << std::move(converted);
    }
    return true;
}

}  // namespace

// What the block holds, written as a script block (null when it cannot be written).
io::CBlockPtr CDataBlock::WriteHeldItems()
{
    io::CBlock written;
    SetIsInScripting(true);
    const bool ok = Write(written);
    SetIsInScripting(false);
    if (!ok) return io::CBlockPtr();
    io::CBlockPtr held = written.FindBlock(GetItemName());
    return written.Found() ? held : io::CBlockPtr();
}

bool CDataBlock::SetFromScriptArgs(const ScriptArgInfo& argument)
{
    m_itemRefusal.Empty();
    io::CBlock block;
    if (!argument.ExportVariant(block)) return false;
    // The block as it is tells the type of each of its fields: an argument is taken as the
    // value it denotes of that type, or refused.
    io::CBlock taken;
    bool changed = false;
    AString refusal;
    const io::CBlockPtr before = WriteHeldItems();
    if (before && !AsHeldTypes(block, *before, taken, changed, refusal, false, HoldsListsOfTexts())) {
        AString name = GetName();
        if (const io::CBlock_named_value* given = block.FindValue(AString(L"Name")); given && block.Found())
            given->Value().Query(name);
        m_itemRefusal = AString(L"Data block '") + ShownText(name) + AString(L"': ") + refusal + AString(L".");
        return true;
    }
    const io::CBlock& read = changed ? taken : block;
    if (!SetScriptArgBlock(read)) return false;
    // An argument the block did not take in its place is refused, never dropped.
    const io::CBlockPtr after = WriteHeldItems();
    io::CBlock unused;
    if (after && (!AsHeldTypes(read, *after, unused, changed, refusal, true, HoldsListsOfTexts()) || changed))
        m_itemRefusal = AString(L"Data block '") + ShownText(GetName()) + AString(L"': ") +
                        (refusal.IsEmpty() ? AString(L"an argument is not of the type its field holds") : refusal) +
                        AString(L".");
    return true;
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

ValueKindFault CDataBlock::ReadDesignValue(const AString& text, int unitType, int defaultUnits,
                                           ValueNames names) const
{
    return ReadValueInDesign(m_owner, text, unitType, defaultUnits, names);
}

ValueKindFault ReadValueInDesign(const CCSCircuit* design, const AString& text, int unitType, int defaultUnits,
                                 ValueNames names, Value* value)
{
    VariableNameSpace scope(1, 1, 0);
    // Asking a design for its schematic changes nothing.
    ICircuit* circuit = design ? const_cast<CCSCircuit*>(design)->GetICircuit() : nullptr;
    if (circuit) scope.AddVariableServer(circuit->GetVariableScope());
    // Names are the design's variables only, whatever parser is installed.
    const ValueParserScope parser(nullptr);
    return ReadValueOfKind(text, unitType, defaultUnits, value, names);
}
