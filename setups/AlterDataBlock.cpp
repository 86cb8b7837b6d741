/*
 * Holds a named list of alterations and turns it into netlist text, into a block for storage and
 * back again. Cloning goes through Assign, which copies the base part and the list, while the
 * manager pointer comes from the constructor or SetDataBlockMgr. That pointer also decides how far
 * a rename reaches: only a block its manager contains passes the new name on to the setups that
 * refer to it. Write and ReadFromBlock must agree on the item keys declared below.
 */
#include "setups/AlterDataBlock.h"

#include "module/namedvalue/NamedValue.h"
#include "module/OrvelSimDesign.h"
#include "setups/OrvelSimSetupMgr.h"
#include "platform/host/core/Assert.h"
#include "setups/OrvelSimSetup.h"

namespace {

const wchar_t* const kDataBlockID = L"DataBlockID";
const wchar_t* const kName = L"Name";
const wchar_t* const kAlter = L"Alter";
const wchar_t* const kValue = L"V";

// Each break character is replaced separately, so the length stays the same and "a\r\nb" comes out
// with two blanks between a and b.
AString OneLine(const AString& name)
{
    AString line = name;
    for (wchar_t& c : line) {
        if (c == L'\n' || c == L'\r')
            c = L' ';
    }
    return line;
}

}  // namespace

CAlterDataBlock::CAlterDataBlock(CCSCircuit* owner, CCSDataBlockMgr* manager) : CDataBlock(owner), m_manager(manager)
{
    SetIconId(kIconId);
    SetType(kAlterBlockType);
}

MUndoableObject* CAlterDataBlock::Clone()
{
    auto* copy = new CAlterDataBlock(GetOwnerDesign(), m_manager);
    copy->Assign(this);
    return copy;
}

void CAlterDataBlock::Assign(MUndoableObject* source)
{
    // The cast gives null for a null source or another type of object, and the block then keeps
    // its contents.
    auto* other = dynamic_cast<CAlterDataBlock*>(source);
    if (!other || other == this)
        return;
    AssignBase(*other);
    m_alterations = other->m_alterations;
}

CCSDataBlockMgr* CAlterDataBlock::GetDataBlockMgr() { return m_manager; }

void CAlterDataBlock::SetName(const AString& name)
{
    // The old name has to be taken before the base class overwrites it, since the setups below are
    // found by it.
    const AString old = GetName();
    CDataBlock::SetName(name);
    // A copy on its way (being edited, read or pasted) changes no setup of the design:
    // the command that puts it in place renames the references.
    if (old.empty() || !m_manager || !m_manager->Contains(this))
        return;
    auto* design = dynamic_cast<COrvelSimDesign*>(GetOwnerDesign());
    COrvelSimSetupMgr* setups = design ? design->GetSetupMgr() : nullptr;
    if (!setups)
        return;
    for (CDataBlock* block : setups->GetDataBlocks()) {
        // The manager's list can hold other kinds of data block, for which the cast gives null.
        auto* setup = dynamic_cast<COrvelSimSetup*>(block);
        if (setup && setup->GetAlterBlockName().EqualsNoCase(old))
            setup->SetAlterBlockName(name);
    }
}

void CAlterDataBlock::GetAlterations(std::vector<Alteration>& alterations) const
{
    alterations.insert(alterations.end(), m_alterations.begin(), m_alterations.end());
}

void CAlterDataBlock::GetAlterText(AString& text) const
{
    for (const auto& [name, value] : m_alterations) {
        text += L".alter " + OneLine(name) + L"\n";
        text += value;
        text += L"\n";
    }
}

bool CAlterDataBlock::Write(io::CBlock& block)
{
    io::CBlock own(GetItemName());
    own << io::CBlock_named_value(AString(kDataBlockID), io::CBlock_value(static_cast<unsigned>(GetType())));
    own << io::CBlock_named_value(AString(kName), io::CBlock_value(GetName()));
    for (const auto& [name, value] : m_alterations) {
        // The name goes in without a key and the text under the key V, which is how ReadFromBlock
        // tells them apart.
        io::CBlock_func alter{AString(kAlter)};
        alter << io::CBlock_value(name);
        alter << io::CBlock_named_value(AString(kValue), io::CBlock_value(value));
        own << alter;
    }
    block.Append(std::make_shared<io::CBlock>(std::move(own)));
    return true;
}

io::ReadError CAlterDataBlock::ReadFromBlock(const io::CBlock& block)
{
    AString name;
    ReadNamedAString(block, MakeNamedAStringTarget(AString(kName), name));
    SetName(name);
    // Emptying the list first makes a second read replace the alterations instead of adding to
    // them.
    m_alterations.clear();
    for (const auto& item : block) {
        if (!BRV_ASSERT_TEXT("AlterData", item != nullptr, "bit"))
            continue;
        if (item->ItemKind() != io::CBlock_item::kFunc)
            continue;
        const auto& func = static_cast<const io::CBlock_func&>(*item);
        Alteration alteration;
        io::CBlock_func::const_iterator it = func.begin();
        io::QueryUnamedValues(it, alteration.first);
        io::CBlock_named_value v{AString(kValue)};
        func >> v;
        // An alteration stored without a V value is still kept, with empty text.
        if (func.Found())
            v.Value().Query(alteration.second);
        m_alterations.push_back(std::move(alteration));
    }
    return io::kReadOK;
}

IItem* CAlterDataBlock::CreateTreeItem(CCSCircuitItem* instance) { return new CAlterDataBlockItem(instance, this); }

CCSDataBlockMgr* CAlterDataBlockItem::GetDataBlockMgr()
{
    // A row without a block has no manager to offer, so callers must expect null.
    CDataBlock* block = GetBlock();
    return block ? block->GetDataBlockMgr() : nullptr;
}
