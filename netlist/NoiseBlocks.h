// Noise data under a name: `CNoiseBlock` owns the data lines and their function item
// "noisedata"; `CNoiseSourceBlock` is the block sources name in their "noise", declared in
// the netlist with ".noisesource". A data line is a keyword, "=" and the values, each
// followed by a blank ("FDEV=1kHz 10kHz "); lines of earlier builds (free rows) are kept
// as they are until the block is edited.
#pragma once

#include "module/DataBlock.h"

#include <vector>

class CNoiseBlock : public CDataBlock {
public:
    CNoiseBlock(CCSCircuit* design, bool stream = true);
    ~CNoiseBlock() override;

    // Appends the function item "noisedata" holding the lines; true unless the block reports an error.
    bool WriteRows(io::CBlock& block) const;
    io::ReadError ReadFromBlock(const io::CBlock& block) override;
    bool Write(io::CBlock& block) override { return WriteRows(block); }

    // How the lines give the noise (0 phase and AM noise, 1 upper sideband and AM noise,
    // 2 full correlation of both sidebands) and the way they were last saved with; copied
    // with the block, not stored: a block read back takes the way its keywords show (2 when
    // they show none).
    int GetSourceType() const { return m_sourceType; }
    void SetSourceType(int type) { m_sourceType = type; }
    int GetSavedType() const { return m_savedType; }
    void SetSavedType(int type) { m_savedType = type; }
    // The way a data line's keywords show: 2 for "RFLO" or "NCOR", else 0 for "PN", else 1
    // for "RFUP"; `fallback` for lines that show none.
    static int InferSourceType(const std::vector<AString>& lines, int fallback);
    const std::vector<AString>& GetDataLines() const { return m_lines; }
    void SetDataLines(std::vector<AString> lines) { m_lines = std::move(lines); }

protected:
    void AssignNoise(const CNoiseBlock& other);

private:
    int m_sourceType = 2;
    int m_savedType = 2;
    std::vector<AString> m_lines;
};

class CNoiseSourceBlock : public CNoiseBlock {
public:
    static constexpr int kType = 34403;

    CNoiseSourceBlock(CCSCircuit* design, bool stream = true);
    ~CNoiseSourceBlock() override;

    MUndoableObject* Clone() override;
    void Assign(MUndoableObject* source) override;
    void GetNetlistText(AString& text) override;
    // The texts of its statement that come from the user: its name and rows.
    void GetNetlistTexts(std::vector<NetlistText>& texts) const override;
    // "Noise source 'N1': the offset 'nan' is not a finite number.", for the first value of
    // its lines that is not a value of its kind: the offsets ("FDEV", the first column of a
    // free row) frequencies, the others finite numbers of any kind; empty when all are. The
    // script routes refuse a block that tells one.
    AString GetValueError() const override;
    using CDataBlock::GetNetlistText;
    io::ReadError ReadFromBlock(const io::CBlock& block) override;
    void SetNameUndoable(const AString& name, BrevixCommand* command) override;
    void SetName(const AString& name) override { CDataBlock::SetName(name); }
    AString GetAddScriptCommand() override { return AString(L"AddNoiseSourceDataBlock"); }
    AString GetEditScriptCommand() override { return AString(L"EditNoiseSourceDataBlock"); }
    AString GetItemName() const override { return AString(L"noisesourceblock"); }
    bool Write(io::CBlock& block) override;
};
