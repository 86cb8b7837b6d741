// The N-port data of a circuit design as a data block: a free block holds an N-port data
// object of its own (a data file added to the design's data); a linked block stands for a
// schematic N-port component whose "Data" button holds the object. The block shows the data
// in the design's "Data" folder and gives the netlister the data's model statement.
#pragma once

#include "module/DataBlock.h"

#include <functional>
#include <memory>

class CNportDataObject;
class IComponent;

class CNportDataBlock : public CDataBlock {
public:
    static constexpr int kDefaultIcon = 3502;
    // The icon of a block read as a field-solver link without an icon of its own.
    static constexpr int kDynamicIcon = 26;

    // (design, linked component or null for a free block, stream flag)
    CNportDataBlock(CCSCircuit* owner, IComponent* component, bool stream = true);
    ~CNportDataBlock() override = default;

    // The bound data object, else the linked component's.
    CNportDataObject* GetDataObject() const;
    // The component's "Data" button client when it is component data holding N-port data (a
    // stored client of kind "NportData", as a project file written by hand has it, becomes
    // such an object on first use); null without a linked component or such a client.
    CNportDataObject* GetComponentDataObject() const;
    // Binds the object (null allowed; not owned); a non-null object names the block.
    void SetDataObject(CNportDataObject* object);
    // Binds an object the block shares with its copies (the undo states of edits).
    void SetDataObject(std::shared_ptr<CNportDataObject> object);
    // A free block's object becomes a copy of its own, which a dialog may change while the
    // blocks it was shared with stay as they are.
    void TakeOwnDataObject();
    IComponent* GetComponent() const { return m_component; }
    bool IsLinked() const { return m_component != nullptr; }
    // Appends the data's model statement (no line end) and answers the data object used, or
    // null when the block has no N-port data. The object's kind is the same afterwards.
    CNportDataObject* AppendNetlistString(AString& text);

    MUndoableObject* Clone() override;
    void Assign(MUndoableObject* source) override;
    using CDataBlock::GetNetlistText;
    // The statement comes from AppendNetlistString, which the netlister calls.
    void GetNetlistText(AString&) override {}
    // The data file its statement names, when it has one.
    void GetNetlistTexts(std::vector<NetlistText>& texts) const override;
    // A free block of file data names its file (the field table's "N-port data" entry):
    // "Design 'M', N-port data 'ND': the file: The value is empty."; empty when it does, and
    // for a block linked to a component or a dynamic link.
    AString GetValueError() const override;
    bool Edit(IDesignInstance* instance) override;
    io::ReadError ReadFromBlock(const io::CBlock& block) override;
    void SetNameUndoable(const AString& name, BrevixCommand* command) override;
    // A linked block is named after its component: "<definition>_<component>".
    void SetName(const AString& name) override;
    bool CanDelete() override;
    bool CanCopy() override { return false; }
    bool CanRename() override { return false; }
    // A free block that a port terminates on keeps its name (the port names it by it).
    AString GetEditRenameRefusal(const AString& name) const override;
    AString GetAddScriptCommand() override { return AString(L"AddNPortDataBlock"); }
    AString GetEditScriptCommand() override { return AString(L"EditNPortDataBlock"); }
    AString GetItemName() const override { return AString(L"NportData"); }
    bool Write(io::CBlock& block) override;
    // Reading a script's block: a free block makes its data object anew from it.
    io::ReadError DoDataExchange(io::CBlock& block, bool read) override;

private:
    // A read block owns the object it made, shared with its copies; a bound object that the
    // block does not own is held without a deleter.
    std::shared_ptr<CNportDataObject> m_object;
    IComponent* m_component = nullptr;
};

// Runs the own dialog of N-port data of `design` (CNportDataObject::ShowBaseComponentDialog)
// with the checks of the design's edit of a block: a name that cannot be written, one that
// another block holds, and a new name for the data of a block (`block`, else the free block
// of the design that holds the object) that a port terminates on are refused. A refused name
// is shown in a box and the dialog stays open. Whether the user ended it with OK.
bool ShowNportDataDialog(CNportDataObject& object, CCSCircuit* design, const CNportDataBlock* block = nullptr);

// The N-port data of a design: each free N-port block of its data-block manager, then a
// temporary linked block for every schematic component holding N-port data, in order.
void VisitNportDataBlocks(CCSCircuit* design, const std::function<void(CNportDataBlock&)>& visit);
// The line a schematic component holding N-port data is netlisted by, made from its data as
// they are (CCSCircuit::ComposeNportNetlistLine); the component is left as it is. False for a
// component without such data and for a dynamic link.
bool NportComponentNetlistLine(CCSCircuit* design, IComponent* component, AString& line);
// The model statements of the design's N-port data, each followed by "\n", once per data name.
void AppendNportStatements(CCSCircuit* design, AString& out);
