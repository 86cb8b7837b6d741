// The noise data of a device under a name: components name it in their "noise" property.
// The design makes no such block itself; it finds the ones its blocks hold by name.
#pragma once

#include "netlist/NoiseBlocks.h"

class CNoiseDeviceBlock : public CNoiseBlock {
public:
    static constexpr int kType = 34404;

    explicit CNoiseDeviceBlock(CCSCircuit* design, bool stream = true);
    ~CNoiseDeviceBlock() override;

    MUndoableObject* Clone() override;
    void Assign(MUndoableObject* source) override;
    // A device's noise data is written with the device, not as a statement of its own.
    void GetNetlistText(AString& text) override { text.clear(); }
    using CDataBlock::GetNetlistText;
    // "Name", then the rows.
    io::ReadError ReadFromBlock(const io::CBlock& block) override;
    bool Write(io::CBlock& block) override;
    AString GetItemName() const override { return AString(L"noisedeviceblock"); }
};
