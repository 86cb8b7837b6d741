// The load-pull tuner attached to a port: a control block of the design that writes one
// ".tuner" statement and follows its port through the data-block commands.
#pragma once

#include "module/DataBlock.h"

#include <vector>

class CCSPort;

class CIPortLPT : public CDataBlock {
public:
    // The tuner kinds, by the index the project file stores.
    enum Kind : int { kIdeal = 0, kIdealA = 1, kDbSlug = 2, kKindCount = 3 };

    CIPortLPT(CCSCircuit* design, bool stream = true);
    ~CIPortLPT() override;

    // The netlist word of a kind; empty for an index that names no kind.
    static AString GetKindWord(int kind);

    MUndoableObject* Clone() override;
    void Assign(MUndoableObject* source) override;
    void GetNetlistText(AString& text) override;
    // The texts of its statement that come from the user: its name and values.
    void GetNetlistTexts(std::vector<NetlistText>& texts) const override;
    using CDataBlock::GetNetlistText;
    io::ReadError ReadFromBlock(const io::CBlock& block) override;
    // Why the values are not those of the kind (the field table's "tuner KIND" entry): the
    // count, or the first value that is not a number of its place; empty when they are.
    AString GetValueError() const override;
    // The same for values a route would give a tuner of the kind, naming the tuner.
    static AString CheckValues(const CCSCircuit* design, int kind, const std::vector<AString>& values);
    void OnDataBlockCommand(BrevixCommand* command) override;
    AString GetItemName() const override { return AString(L"loadpulltunerblock"); }
    bool Write(io::CBlock& block) override;

    int GetKind() const { return m_kind; }
    void SetKind(int kind) { m_kind = kind; }
    const std::vector<AString>& GetValues() const { return m_values; }
    void SetValues(std::vector<AString> values) { m_values = std::move(values); }
    // The port whose "tuner" names this block (not owned); set and cleared by the port.
    CCSPort* GetOwnerPort() const { return m_ownerPort; }
    void SetOwnerPort(CCSPort* port) { m_ownerPort = port; }

private:
    std::vector<AString> m_values;
    int m_kind = kIdeal;
    CCSPort* m_ownerPort = nullptr;
};
