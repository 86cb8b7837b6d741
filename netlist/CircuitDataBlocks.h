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
    // The value must be a temperature: a number with an optional temperature unit, not
    // empty, not below absolute zero (as the edit dialog takes it).
    AString GetValueError() const override;

    int GetMode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    const AString& GetValueText() const { return m_value; }
    void SetValueText(const AString& text) { m_value = text; }
    // The edit dialog's sweep texts, as typed: carried by clone and assign and kept in the
    // block's "temperaturedata" after the mode and value when not both empty; never netlisted.
    const AString& GetStepText() const { return m_step; }
    const AString& GetStopText() const { return m_stop; }
    void SetSweepTexts(const AString& step, const AString& stop)
    {
        m_step = step;
        m_stop = stop;
    }

private:
    int m_mode = 0;
    AString m_value;
    AString m_step;  // as the dialog took them
    AString m_stop;
};

class CIncludeNetlist : public CDataBlock {
public:
    CIncludeNetlist(CCSCircuit* owner, bool stream = true);

    MUndoableObject* Clone() override;
    void Assign(MUndoableObject* source) override;
    void GetNetlistText(AString& text) override;
    // The texts of its statement that come from the user: the file name.
    void GetNetlistTexts(std::vector<NetlistText>& texts) const override;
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
    // Resolves the path from the file name and location code against the folders of the
    // owner design's project.
    void ResolvePath();
    // The path of a file name at a location (CFileSelect::ResolvePath: a folder's macro
    // first; kinds 1-3 the personal, user and system library folder, "\" and the name; 4 the
    // project folder and the name; any other kind the name itself when it is rooted, else
    // after the project folder). Back-slashes only.
    static AString ResolvePath(const AString& fileName, int location, const AString& personalLib,
                               const AString& userLib, const AString& systemLib, const AString& projectFolder);

private:
    AString m_fileName;
    AString m_path;
    // A path as typed until the dialog or the file says otherwise (also for a stored block
    // without "filelocation").
    int m_location = 0;
};
