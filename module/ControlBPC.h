// The button client of a component property that names a data block of the design (a
// substrate definition, noise-device data): the property shows the bound block's name and
// its button runs the selection dialog of that kind of block. The client keeps nothing of its
// own in the project file: the name travels in the property's texts and binds again from
// there.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/schematic/Property.h"

#include <vector>

class CCSCircuit;
class CSubstrateDef;
class CNoiseDeviceBlock;
class CSubCTEx;
class CNoiseCTEx;

template <class TBlock, class TDialog>
class CControlBPC : public IButtonPropClient {
public:
    CControlBPC() = default;
    CControlBPC(TBlock* block, CCSCircuit* circuit) : m_block(block), m_circuit(circuit) {}
    ~CControlBPC() override = default;

    // The selection dialog; without a circuit (a property of a component definition)
    // message 38638 instead. On OK the chosen block is bound and a copy of the client
    // answered (the host puts it on the button); null when nothing changed.
    IButtonPropClient* OnClickButton(ButtonProp* button) override;
    // The bound block's name; else the property's extra text once it names a block of the
    // kind in the circuit or an enclosing design (which binds it); else empty.
    AString GetButtonText(const ButtonProp* button) const override;
    bool SupportsUndoRedo() const override { return true; }
    IButtonPropClient* Clone() const override { return CloneData(); }
    CControlBPC* CloneData() const { return new CControlBPC(m_block, m_circuit); }
    // Copies block and circuit from a client of the same kind; others change nothing.
    void AssignData(const IButtonPropClient* other);
    void PrepareToWriteButtonProp(ButtonProp* button) override;
    // One argument "Name" (a list whose first element is the block's name).
    void GetScriptArguments(const ButtonProp* button, std::vector<ScriptArgInfo>& arguments) const override;
    bool AssignFromScriptArguments(ButtonProp* button, const std::vector<ScriptArgInfo>& arguments) override;
    int ReadButtonPropClientData(const io::CBlock&) { return 0; }
    bool WriteButtonPropClientData(io::CBlock&) const { return true; }
    int GetIButtonPropClientID() const { return 0; }

    AString GetClientKind() const override;
    // The bound block's name (the client takes no text: names bind through the design).
    AString GetText() const override;
    void SetText(const AString&) override {}

    void SetDataBlock(TBlock* block) { m_block = block; }
    // The bound block as set; compare it, do not use it: it may have left the design.
    TBlock* GetDataBlock() const { return m_block; }
    // The bound block while a design of the circuit's chain holds it, else null.
    TBlock* GetLiveDataBlock() const;
    void SetCircuit(CCSCircuit* circuit) { m_circuit = circuit; }
    CCSCircuit* GetCircuit() const { return m_circuit; }
    // The first block of the kind with that name (ignoring case) in the circuit, then in
    // each enclosing design in turn; null when none holds one.
    TBlock* FindBlock(const AString& name) const;

private:
    mutable TBlock* m_block = nullptr;
    CCSCircuit* m_circuit = nullptr;
};

using CSubstrateBPC = CControlBPC<CSubstrateDef, CSubCTEx>;
using CNoiseDeviceBPC = CControlBPC<CNoiseDeviceBlock, CNoiseCTEx>;

extern template class CControlBPC<CSubstrateDef, CSubCTEx>;
extern template class CControlBPC<CNoiseDeviceBlock, CNoiseCTEx>;
