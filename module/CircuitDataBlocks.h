// Two small control blocks of a circuit design: the simulation temperature (".temp")
// and a netlist file the simulator includes (".inc").
#pragma once

#include "module/DataBlock.h"

class CTemperatureData : public CDataBlock {
public:
    CTemperatureData(CCSCircuit* owner, bool stream = true);

    MUndoableObject* Clone() override;
    void Assign(MUndoableObject* source) override;
    void GetNetlistText(AString& text) override;
    using CDataBlock::GetNetlistText;
    io::ReadError ReadFromBlock(const io::CBlock& block) override;
    AString GetAddScriptCommand() override { return AString(L"AddTemperatureDataBlock"); }
    AString GetEditScriptCommand() override { return AString(L"EditTemperatureDataBlock"); }
    AString GetItemName() const override { return AString(L"temperatureblock"); }
    bool Write(io::CBlock& block) override;

    int GetMode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    const AString& GetValueText() const { return m_value; }
    void SetValueText(const AString& text) { m_value = text; }

private:
    int m_mode = 0;
    AString m_value;
    AString m_step;  // dialog only
    AString m_stop;  // dialog only
};

class CIncludeNetlist : public CDataBlock {
public:
    CIncludeNetlist(CCSCircuit* owner, bool stream = true);

    MUndoableObject* Clone() override;
    void Assign(MUndoableObject* source) override;
    void GetNetlistText(AString& text) override;
    using CDataBlock::GetNetlistText;
    io::ReadError ReadFromBlock(const io::CBlock& block) override;
    AString GetAddScriptCommand() override { return AString(L"AddNetlistDataBlock"); }
    AString GetEditScriptCommand() override { return AString(L"EditNetlistDataBlock"); }
    AString GetItemName() const override { return AString(L"includeblock"); }
    bool Write(io::CBlock& block) override;

    // Stores the resolved path with back-slashes.
    void SetFilePath(const AString& path);
    AString CopyFileNameField() const { return m_fileName; }
    AString CopyFilePathField() const { return m_path; }
    void SetFileName(const AString& name) { m_fileName = name; }
    int GetLocation() const { return m_location; }
    void SetLocation(int location) { m_location = location; }
    // Resolves the path from the file name and location code.
    void ResolvePath();

private:
    AString m_fileName;
    AString m_path;
    int m_location = 0;  // a path as typed until the dialog or the file says otherwise
};
