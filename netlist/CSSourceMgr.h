// The sources of a circuit design: the committed sources (owned, in insertion order), the
// sources an open port dialog made and has not committed (not owned), default names, the
// undoable adding and removing of sources, and the design block's part of them: a
// "portsrc_<name>" block per port source and the function item "sourcemgr" naming every
// source in order.
#pragma once

#include "netlist/CSSource.h"
#include "platform/host/core/Block.h"

#include <vector>

class BrevixCommand;
class CCSCircuit;
class IComponent;

class CCSSourceMgr {
public:
    explicit CCSSourceMgr(CCSCircuit* design) : m_design(design) {}
    virtual ~CCSSourceMgr();
    CCSSourceMgr(const CCSSourceMgr&) = delete;
    CCSSourceMgr& operator=(const CCSSourceMgr&) = delete;

    typedef std::vector<CCSSource*>::const_iterator const_iterator;
    const std::vector<CCSSource*>& GetSources() const { return m_sources; }
    CCSCircuit* GetDesign() const { return m_design; }
    static AString GetBlockName() { return AString(L"sourcemgr"); }

    // The source whose name equals `name` ignoring case, or end of the list.
    const_iterator FindSource(const AString& name) const;
    // The committed source bound to the component, or null.
    CCSSource* FindComponentSource(const IComponent* component) const;
    CCSSource* FindPendingSource(const AString& name) const;
    // True when no committed or pending source and no data block of the design has the
    // name (ignoring case).
    bool IsNameFree(const AString& name) const;
    // The kind's display name followed by the smallest number that gives a free name.
    virtual AString MakeDefaultName(const AString& primitive) const;
    void AddPendingSource(CCSSource* source);
    void RemovePendingSource(CCSSource* source);

    // New sources, not added (owned by the caller).
    virtual CCSSource* CreateComponentSource(IComponent* component, CCSCircuit* design);
    virtual CCSSource* CreatePortSource(const AString& primitive);
    virtual CCSSource* CloneSource(const CCSSource& source);
    virtual CCSSource* FindOrCreatePortSource(const AString& name, const AString& primitive);

    // Adds the source as an undoable step of the command (which keeps it for undo); with
    // `rename` it gets a default name. Takes the source: one that cannot be added (no
    // command) is deleted. A port that names the source and is attached to it has its
    // template composed again with it.
    bool AddSource(CCSSource* source, BrevixCommand* command, bool rename);
    // A new source of the component with its model's defaults, added; null for none.
    virtual CCSSource* AddComponentSource(IComponent* component, BrevixCommand* command, bool rename);
    virtual CCSSource* AddPortSource(const AString& primitive, BrevixCommand* command, bool rename);
    // Takes the source of that name out of the list as an undoable step of the command;
    // false when there is none or no command.
    bool RemoveSource(const AString& name, BrevixCommand* command);
    bool RemoveSourceOfComponent(IComponent* component, BrevixCommand* command);
    // The data blocks a source names ("mod" and "noise").
    enum class BlockReference { kModulation, kNoise };
    // Points the reference of every source that names `oldName` (ignoring case) at
    // `newName`, as undoable steps of the command; nothing for an empty old name.
    void RenameBlockReferences(BlockReference reference, const AString& oldName, const AString& newName,
                               BrevixCommand* command);

    // The sources from the design block: the function item "sourcemgr" (or the older named
    // text of blank-separated names) lists component instance names and "portsrc_"
    // names, whose blocks hold the port sources. kReadMissing when neither form is there.
    virtual io::ReadError ReadFromBlock(const io::CBlock& designBlock);
    virtual bool WriteToBlock(io::CBlock& designBlock) const;
    // Whether the last ReadFromBlock read that item of its block (the design keeps the
    // items nobody read); valid while that block lives.
    bool WasItemRead(const io::CBlock_item* item) const;
    // Runs the source's editor; the editor's result (0: none here).
    virtual int EditSource(CCSSource*) { return 0; }

    // Most carriers one multitone source expands to.
    static constexpr int kMaxMultitoneCarriers = 10000;
    // The netlist lines of a multitone source: its own line (amplitude and frequency of its
    // own), then one sinusoid "<name>_carrier<i>" per extra carrier with the carrier
    // amplitude at f + i * deltaf, each line after a line end. "" when the source lacks
    // "ncarriers", its amplitude or carrier amplitude, "f" or "deltaf", or when "ncarriers"
    // is not a number from 0 to kMaxMultitoneCarriers.
    AString ExpandMultitoneSource(const CCSSource& source) const;

protected:
    // The stem followed by the smallest number n >= 1 that gives a free name.
    AString MakeFreeName(const AString& stem) const;

private:
    void Clear();
    void ComposeOwnerPortTemplate(const CCSSource& source, BrevixCommand* command);

    CCSCircuit* m_design;
    std::vector<CCSSource*> m_sources;         // owned
    std::vector<CCSSource*> m_pendingSources;  // not owned
    std::vector<const io::CBlock_item*> m_readItems;
};

// The product's source manager: it makes product sources (COrvelSimSource) and only for a
// product design (none otherwise), names them after the product's kinds and edits them in
// the source dialog.
class COrvelSimSourceMgr : public CCSSourceMgr {
public:
    explicit COrvelSimSourceMgr(CCSCircuit* design) : CCSSourceMgr(design) {}

    CCSSource* AddPortSource(const AString& primitive, BrevixCommand* command, bool rename) override;
    CCSSource* AddComponentSource(IComponent* component, BrevixCommand* command, bool rename) override;
    CCSSource* CreatePortSource(const AString& primitive) override;
    CCSSource* CreateComponentSource(IComponent* component, CCSCircuit* design) override;
    // None for a source that is not a product source.
    CCSSource* CloneSource(const CCSSource& source) override;
    // A new source gets its committed name, primitive, model defaults and template.
    CCSSource* FindOrCreatePortSource(const AString& name, const AString& primitive) override;
    int EditSource(CCSSource* source) override;
    // The product kind's display name as the stem ("Sinusoidal1", "IQ2"), the primitive
    // itself for no product kind.
    AString MakeDefaultName(const AString& primitive) const override;
};
