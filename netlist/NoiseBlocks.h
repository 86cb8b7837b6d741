// Noise data under a name: `CNoiseBlock` owns the rows and their function item "noisedata";
// `CNoiseSourceBlock` is the block sources name in their "noise", declared in the netlist
// with ".noisesource".
#pragma once

#include "module/DataBlock.h"

#include <vector>

class CNoiseBlock : public CDataBlock {
public:
    CNoiseBlock(CCSCircuit* design, bool stream = true);
    ~CNoiseBlock() override;

    // Appends the function item "noisedata" holding the rows; true unless the block reports an error.
    bool WriteRows(io::CBlock& block) const;
    io::ReadError ReadFromBlock(const io::CBlock& block) override;
    bool Write(io::CBlock& block) override { return WriteRows(block); }

    // Settings of the noise dialogs: copied with the block, never stored or netlisted.
    int GetFirstMode() const { return m_firstMode; }
    int GetSecondMode() const { return m_secondMode; }
    void SetModes(int first, int second)
    {
        m_firstMode = first;
        m_secondMode = second;
    }
    const std::vector<AString>& GetRows() const { return m_rows; }
    void SetRows(std::vector<AString> rows) { m_rows = std::move(rows); }

protected:
    void AssignNoise(const CNoiseBlock& other);

private:
    int m_firstMode = 2;
    int m_secondMode = 2;
    std::vector<AString> m_rows;
};

class CNoiseSourceBlock : public CNoiseBlock {
public:
    static constexpr int kType = 34403;

    CNoiseSourceBlock(CCSCircuit* design, bool stream = true);
    ~CNoiseSourceBlock() override;

    MUndoableObject* Clone() override;
    void Assign(MUndoableObject* source) override;
    void GetNetlistText(AString& text) override;
    using CDataBlock::GetNetlistText;
    io::ReadError ReadFromBlock(const io::CBlock& block) override;
    void SetNameUndoable(const AString& name, BrevixCommand* command) override;
    void SetName(const AString& name) override { CDataBlock::SetName(name); }
    AString GetAddScriptCommand() override { return AString(L"AddNoiseSourceDataBlock"); }
    AString GetEditScriptCommand() override { return AString(L"EditNoiseSourceDataBlock"); }
    AString GetItemName() const override { return AString(L"noisesourceblock"); }
    bool Write(io::CBlock& block) override;
};
