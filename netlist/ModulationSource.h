// A named modulation (a digital communication standard or an analogue waveform) with its
// parameter values: sources name it in their "mod", the netlist declares it with ".mod".
#pragma once

#include "module/DataBlock.h"

#include <vector>

class CModulationSource : public CDataBlock {
public:
    static constexpr int kType = 34405;
    static constexpr int kTypeCount = 23;
    static constexpr int kLastDigitalType = 10;
    static constexpr int kFilterCount = 5;

    CModulationSource(CCSCircuit* design, bool stream = true);
    ~CModulationSource() override;

    // Index of the name in the modulation-type (filter) table ignoring case; -1 when absent.
    static int FindType(const AString& name);
    static int FindFilter(const AString& name);
    // Empty for an index outside the table.
    static AString GetTypeName(int type);
    static AString GetFilterName(int filter);
    // True for a non-empty name that is not one of the analogue types.
    static bool IsDigitalType(const AString& name);

    MUndoableObject* Clone() override;
    void Assign(MUndoableObject* source) override;
    void GetNetlistText(AString& text) override;
    // The texts of its statement that come from the user: its name and values.
    void GetNetlistTexts(std::vector<NetlistText>& texts) const override;
    // The first value ("name=value") of a parameter its modulation type gives a unit kind
    // that is not a value of that kind, told naming the value.
    AString GetValueError() const override;
    using CDataBlock::GetNetlistText;
    io::ReadError ReadFromBlock(const io::CBlock& block) override;
    void SetNameUndoable(const AString& name, BrevixCommand* command) override;
    void SetName(const AString& name) override { CDataBlock::SetName(name); }
    AString GetAddScriptCommand() override { return AString(L"AddModulationDataBlock"); }
    AString GetEditScriptCommand() override { return AString(L"EditModulationDataBlock"); }
    AString GetItemName() const override { return AString(L"modulationsourceblock"); }
    bool Write(io::CBlock& block) override;

    int GetModulationType() const { return m_type; }
    int GetFilter() const { return m_filter; }
    // An index outside its table is refused (false, nothing changed).
    bool SetModulationType(int type);
    bool SetFilter(int filter);
    const std::vector<AString>& GetValues() const { return m_values; }
    void SetValues(std::vector<AString> values) { m_values = std::move(values); }

private:
    std::vector<AString> m_values;
    int m_type = 0;
    int m_filter = 0;
};
