// A named solution-options block: a set of simulator options that analysis setups refer
// to by name, kept in the setup manager beside the setups and alter blocks. A setup's
// netlist text starts with the ".OPTIONS" lines of its block for the setup's option group.
#pragma once

#include "setups/AnalysisOptions.h"
#include "setups/OrvelSetupUIItem.h"
#include "setups/OrvelSimSetup.h"

class COrvelSimAnalysisOptions : public CAnalysisOptions, public COrvelSimSetup {
public:
    // A block "Options" without overrides, in the design's setup manager.
    explicit COrvelSimAnalysisOptions(CCSCircuit* owner);
    ~COrvelSimAnalysisOptions() override;

    // MUndoableObject: only the name and the overrides are copied.
    MUndoableObject* Clone() override;
    void Assign(MUndoableObject* source) override;

    // CDataBlock: one ".OPTIONS" line with every override; nothing without overrides.
    void GetNetlistText(AString& text) override;
    using CDataBlock::GetNetlistText;
    // A project's block keeps a stored value its option's kind does not take as it stands
    // (StoredOptionValue); a script's block leaves it out (GetLeftOutItems).
    io::ReadError ReadFromBlock(const io::CBlock& block) override;
    bool SetScriptArgBlock(const io::CBlock& block) override;
    // "Solution options 'Fast': option 'dc_abstol' holds 'nan' as stored, which it cannot
    // take: 'nan' is not a finite number." for the first value kept as stored, else
    // "... option 'dc_maxiter' cannot take 'x': 'x' is not a whole number." for the first
    // item of the last script's block that is not of its option's kind; empty when none.
    // The script routes refuse such a block, and a setup using it writes no statement.
    AString GetValueError() const override;
    void OnDataBlockCommand(BrevixCommand*) override {}
    AString GetAddScriptCommand() override { return AString(L"AddAnalysisOptions"); }
    AString GetEditScriptCommand() override { return AString(L"EditAnalysisOptions"); }
    bool Write(io::CBlock& block) override;

    IItem* CreateTreeItem(CCSCircuitItem* instance) override;
    // COrvelSimSetup: an options block has no host-side setup.
    AString GetNetlistKeyword() override { return AString(L".OPTIONS"); }
    OrvelSimulationSetup* GetSimulationSetup() override { return nullptr; }
    bool CreateSimulationSetup() override { return true; }

    // Appends the ".OPTIONS" lines a setup of that option group needs: the general line
    // (group 3), for the oscillator group the harmonic-balance and one-tone lines, for the
    // harmonic-balance kinds the harmonic-balance line, then the group's own line.
    void GetOptionsText(AString& text, int group) const;
    // Appends ".OPTIONS" with every override of the group and a line break; nothing when
    // the group has no override. A keyword override whose text is not a netlist word
    // (NetlistWord.h) is left out of the line, its text kept, and a warning tells it.
    void GetGroupLine(AString& text, int group) const;
    // The block "ModifiedOptions" with one named value per override, into `block`.
    bool WriteModifiedOptions(io::CBlock& block) const;
    // Reads the block "ModifiedOptions" of `block` when there is one: every stored option
    // becomes an override, also one equal to its default; a "name" item names the block.
    io::ReadError ReadModifiedOptions(const io::CBlock& block);

    // One stored item that the last read left out: its name, its value as stored (as text)
    // and why (no such option, or a value not of the option's kind).
    struct LeftOutItem {
        AString name;
        AString storedText;
        ItemRead reason;
    };
    // The items that the last read of "ModifiedOptions" left out, in their order, and how
    // many option items (all but "name") it met; the read answers 0 all the same.
    const std::vector<LeftOutItem>& GetLeftOutItems() const { return m_leftOut; }
    int GetReadItemCount() const { return m_readItems; }
    // The block as messages name it: "Solution options 'Fast'".
    virtual AString GetMessageTitle() const;
    // One warning text per left-out item of the last read, naming the block, the item and why.
    std::vector<AString> GetLeftOutWarnings() const;

protected:
    // Reads the items of one block "ModifiedOptions" over the present overrides, keeping
    // account of what is left out.
    void ReadModifiedItems(const io::CBlock& modified);

public:
    static const wchar_t* const kDefaultName;       // "Options"
    static const wchar_t* const kModifiedOptions;   // "ModifiedOptions"

private:
    std::vector<LeftOutItem> m_leftOut;
    int m_readItems = 0;
    bool m_scriptRead = false;  // the block being read is a script's
};

// Posts each text as a warning of the module's message window.
void PostOptionWarnings(const std::vector<AString>& warnings);
// Posts the text as an error of the module's message window.
void PostOptionError(const AString& text);

// What a script step that gave an options block (or the co-simulation options) its
// overrides is told of the items left out: one warning each, and whether the step gave
// option items of which none was stored. Nothing for a block of another kind.
struct LeftOutReport {
    std::vector<AString> warnings;
    bool nothingStored = false;
    AString summary;  // when nothing was stored: "Solution options 'Slow': no item of the step was stored"
    // The summary a failed step answers with: the warnings, one a line, then why it failed.
    AString FailureText() const;
};
LeftOutReport GetLeftOutReport(const CDataBlock* block);

// The project-tree row of a solution-options block: the setup-like row with no context
// menu of its own.
class COrvelSimAnalysisOptionsItem : public COrvelSetupUIItem {
public:
    COrvelSimAnalysisOptionsItem(CCSCircuitItem* instance, COrvelSimAnalysisOptions* block)
        : COrvelSetupUIItem(instance, block)
    {
    }
};
