// The sources of a circuit design: an ordered list that the project-tree folders read,
// lookups by name and the design block's "sourcemgr" part. A source keeps every
// property it was stored with; the ones the design asks about are read from them.
#pragma once

#include "netlist/CSStoredRecord.h"

#include <vector>

class BrevixCommand;
class CCSCircuit;

class CCSSource : public CCSStoredRecord {
public:
    using CCSStoredRecord::CCSStoredRecord;

    AString GetName() const { return GetPropertyText(AString(L"Name")); }
    // The names of the noise-source block ("noise") and modulation block ("mod"); empty when none.
    AString GetNoiseBlockName() const { return GetPropertyText(AString(L"noise")); }
    AString GetModulationName() const { return GetPropertyText(AString(L"mod")); }
    // The model keyword ("vsin", "idc" ...) and the polarity it names: 1 voltage,
    // 2 current, 3 power (the first letter, else the last; a voltage source otherwise).
    AString GetPrimitive() const { return GetPropertyText(AString(L"primitive")); }
    int GetPolarity() const;
};

class CCSSourceMgr {
public:
    explicit CCSSourceMgr(CCSCircuit* design) : m_design(design) {}
    virtual ~CCSSourceMgr();
    CCSSourceMgr(const CCSSourceMgr&) = delete;
    CCSSourceMgr& operator=(const CCSSourceMgr&) = delete;

    typedef std::vector<CCSSource*>::const_iterator const_iterator;
    const std::vector<CCSSource*>& GetSources() const { return m_sources; }
    CCSCircuit* GetDesign() const { return m_design; }

    // The source whose "Name" equals `name` ignoring case, or end of the list.
    const_iterator FindSource(const AString& name) const;
    // True when neither a source nor a data block of the design has the name (ignoring case).
    bool IsNameFree(const AString& name) const;
    // Takes the source of that name out of the list as an undoable step of the command
    // (which keeps it alive for undo); false when there is none or no command.
    bool RemoveSource(const AString& name, BrevixCommand* command);

    // The "sourcemgr" part of the design block: each "source" block is a source, in
    // order; other items are kept and written back after the sources.
    void ReadFromDesignBlock(const io::CBlock& designBlock);
    void WriteToDesignBlock(io::CBlock& designBlock) const;
    static AString GetBlockName() { return AString(L"sourcemgr"); }

protected:
    virtual CCSSource* CreateSource(const io::CBlock& stored) { return new CCSSource(stored); }

private:
    void Clear();

    CCSCircuit* m_design;
    std::vector<CCSSource*> m_sources;  // owned
    std::vector<std::shared_ptr<io::CBlock_item>> m_kept;
};

// The product's source manager.
class COrvelSimSourceMgr : public CCSSourceMgr {
public:
    explicit COrvelSimSourceMgr(CCSCircuit* design) : CCSSourceMgr(design) {}
};
