// The base of every named control block of a circuit design (and of the analysis
// setups): owner design, kind, icon and name, undo through clone and assign, its own
// block in the project file, its netlist text and its edit cycle.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/core/Block.h"
#include "platform/host/core/Command.h"
#include "platform/host/core/ScriptArgInfo.h"
#include "platform/host/core/Streamio.h"
#include "platform/host/core/Undo.h"
#include "platform/host/design/DesignMgr.h"
#include "platform/host/values/ValueKind.h"

#include <vector>

class CCSCircuit;
class CCSDataBlockMgr;
class IDesignInstance;
class IProductNetlist;

// Type codes of the design's data-block factory.
enum DataBlockType : int {
    kLibraryBlockType = 0,
    kIncludeNetlistType = 1,
    kTemperatureType = 2,
    kNportDataType = 4,
    kAnalysisOptionsType = 8,
    kHB1ToneSetupType = 9,
    kTransientSetupType = 10,
    kDCSetupType = 15,
    kSubstrateDefType = 18,
    kAlterBlockType = 22,
    // Not a factory code: the factory never makes a tuner; the project reader makes it
    // for its block "loadpulltunerblock", ports make it for their "tuner".
    kLoadPullTunerType = 100,
};

// Why a stored text cannot be written into a netlist statement: a control character
// (IsControlCharacter) would end the statement and start a line of the text's making; a
// file name is the file selector's (CFileSelect::FileNameTextFault). Empty when it can be
// written.
AString NetlistTextFault(const AString& text, bool fileName = false);
// Why a block cannot take `name` (add, rename, edit): "The name 'N\rx' cannot be given: it
// holds a line break or another control character"; empty when it can. Such a name would
// end a line wherever it is shown or written.
AString DataBlockNameFault(const AString& name);

class CDataBlock : public virtual io::CStreamio_block_object, public MUndoableObject {
public:
    explicit CDataBlock(CCSCircuit* owner);
    ~CDataBlock() override = default;

    // The manager whose list holds blocks of this kind: the owner design's data-block manager.
    virtual CCSDataBlockMgr* GetDataBlockMgr();
    virtual void GetNetlistText(IProductNetlist* netlist, AString& text);
    virtual void GetNetlistText(AString& text) = 0;
    // Copy, modal edit dialog, then one undoable edit command; false when cancelled.
    virtual bool Edit(IDesignInstance* instance);
    // 0 read, 1 read with changes, -1 unusable.
    virtual io::ReadError ReadFromBlock(const io::CBlock& block) = 0;
    virtual bool CanPaste() { return true; }
    virtual AString GetName() const { return m_name; }
    // Registers the block for undo on the command, then sets the name.
    virtual void SetNameUndoable(const AString& name, BrevixCommand* command);
    virtual void SetName(const AString& name) { m_name = name; }
    virtual bool CanDelete() { return true; }
    virtual bool CanCopy() { return true; }
    virtual bool CanRename() { return true; }
    // Why an edit cannot give the block the other name `name` (what else names the block by
    // its name and would lose it); empty when it can.
    virtual AString GetEditRenameRefusal(const AString& /*name*/) const { return AString(); }
    virtual bool IsExcludedFromNetlist() { return false; }
    virtual bool ReservedNameQuery(AString) { return false; }
    // Called by the add, remove, rename, edit and cut commands after their change.
    virtual void OnDataBlockCommand(BrevixCommand*) {}
    virtual void ReservedNameChange(AString, AString) {}
    virtual AString GetAddScriptCommand() { return AString(); }
    virtual AString GetEditScriptCommand() { return AString(); }
    // Why a value the block holds is not a value of its field's kind (ReadValueOfKind), or
    // is empty where the field needs one: a text naming the value; empty when every value
    // reads (the base holds none). The script routes refuse a block that tells one.
    virtual AString GetValueError() const { return AString(); }
    // Whether the block's function items hold texts past the places a new block writes
    // (lists of tones, harmonics, time pairs): a script's number there is taken as its text
    // (SetFromScriptArgs). None in the base.
    virtual bool HoldsListsOfTexts() const { return false; }

    // A stored text the block writes into its netlist statement, and what it is ("name",
    // "file name", "value"). A file name goes between double quotes; it is resolved at its
    // location (a CFileSelect::FileLocation) and must name a file (CFileSelect::FileNameFault).
    struct NetlistText {
        const wchar_t* what;
        AString text;
        bool fileName = false;
        int location = 0;
    };
    // The stored texts the block writes into its statement (none in the base).
    virtual void GetNetlistTexts(std::vector<NetlistText>&) const {}
    // Why the block's statement cannot be written: "Design 'Amp', data block 'M1': the value
    // '1\u2028x' cannot be written into the netlist: it holds a line break or another control
    // character", for the first of its texts that cannot be (NetlistTextFault); empty when
    // all can. The stored texts are never changed to make them fit.
    virtual AString GetNetlistRefusal() const;
    // Why a block a script made or changed is refused at once: its name (DataBlockNameFault),
    // then its statement (GetNetlistRefusal), then its values (GetValueError), after an
    // argument of another type than its field (SetFromScriptArgs); empty when none.
    AString GetScriptRefusal() const;

    AString GetItemName() const override { return AString(L"DataBlock"); }
    io::ReadError DoDataExchange(io::CBlock& block, bool read) override;
    io::ReadError Read(const io::CBlock& block) override { return ReadFromBlock(block); }
    // Writes the block's own named block into `block`.
    bool Write(io::CBlock& block) override = 0;

    AString Name() const { return GetName(); }
    void SetType(int type) { m_type = type; }
    int GetType() const { return m_type; }
    void SetEditedFlag(bool edited) { m_edited = edited; }
    bool GetEditedFlag() const { return m_edited; }
    int GetIconId() const { return m_iconId; }
    CCSCircuit* GetOwnerDesign() const { return m_owner; }
    void SetOwnerDesign(CCSCircuit* owner) { m_owner = owner; }
    // Reads a script's block. An argument of a function item given as another type than
    // the block holds in its place is read as the value it denotes of that type (a number
    // for a text: its text; 0, 1, true or false for a switch; a decimal text for a number);
    // one that denotes none, or that the block did not take, is not dropped:
    // GetScriptRefusal names it.
    bool SetFromScriptArgs(const ScriptArgInfo& argument);
    void GetScriptArguments(std::vector<ScriptArgInfo>& arguments, BrevixCommand* command);

protected:
    void SetIconId(int id) { m_iconId = id; }
    // Copies the base part (undo state, owner, icon, type, edited flag, name).
    void AssignBase(const CDataBlock& other);
    // What the block holds as a script block writes it (null when it cannot be written).
    io::CBlockPtr WriteHeldItems();
    // ReadValueOfKind of one value text of the block, in the variables of its owner design
    // (ReadValueInDesign).
    ValueKindFault ReadDesignValue(const AString& text, int unitType, int defaultUnits,
                                   ValueNames names = ValueNames::kDefinedNames) const;

private:
    CCSCircuit* m_owner;
    AString m_itemRefusal;  // the last script block's argument of another type
    int m_iconId = 0;
    int m_type = 0;
    bool m_edited = false;
    AString m_name;
};

// ReadValueOfKind of a value text in the variables of the design (none: no variables): a name
// must be one of its variables (a dialog makes a variable of a new name before it stores it).
ValueKindFault ReadValueInDesign(const CCSCircuit* design, const AString& text, int unitType, int defaultUnits,
                                 ValueNames names = ValueNames::kDefinedNames, Value* value = nullptr);
