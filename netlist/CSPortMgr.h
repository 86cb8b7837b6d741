// The ports of a circuit design: the ordered list of the design's port objects, their
// numbering and lookups, adding and removing ports as undoable steps of a command, and
// the design block's "portmgr" item, which names the ports; the ports themselves are
// rebuilt from the design's schematic when the design is read.
#pragma once

#include "netlist/CSPort.h"
#include "netlist/IProductNetlist.h"

#include <vector>

class COrvelSimDesign;

class CCSPortMgr {
public:
    explicit CCSPortMgr(CCSCircuit* design) : m_design(design) {}
    virtual ~CCSPortMgr();
    CCSPortMgr(const CCSPortMgr&) = delete;
    CCSPortMgr& operator=(const CCSPortMgr&) = delete;

    typedef std::vector<CCSPort*>::const_iterator const_iterator;
    const std::vector<CCSPort*>& GetPorts() const { return m_ports; }
    CCSCircuit* GetDesign() const { return m_design; }
    static AString GetBlockName() { return AString(L"portmgr"); }
    // The generic port template (the product's are the product port's).
    static AString GetGenericPortTemplate();

    // Makes the port of a component and adds it as an undoable step of the command (which
    // is required); `initialize` numbers a new port and gives it its default impedance
    // and template. The generic form returns the existing port of a component that has
    // one.
    virtual CCSPort* AddPort(IComponent* component, BrevixCommand* command, bool initialize);
    // Runs the port's editor; the editor's result.
    virtual int EditPort(CCSPort* port) = 0;
    // The port statements of the netlist (none in the generic manager).
    virtual void WriteNetlist(AString& out, IProductNetlist* netlist, const ShortedNetMap& shorted);
    // Reads the names of the design block's "portmgr" (the function item, else the older
    // named text of blank-separated names) and adds the port of each component of the
    // schematic that has the name. 0 read, 2 neither form present.
    virtual int ReadFromBlock(const io::CBlock& block);
    // Writes "portmgr"(name1, name2, ...).
    virtual bool WriteToBlock(io::CBlock& block) const;

    // The first port whose name equals `name` ignoring case, or end of the list.
    const_iterator FindPortByName(const AString& name) const;
    // No port and no data block of the design has the name (ignoring case).
    bool IsNameFree(const AString& name) const;
    // The smallest positive number that no port uses.
    int GetNextFreePortNumber() const;
    // The first port whose "term" equals the text ignoring case, or null.
    CCSPort* FindPortByTerm(const AString& term) const;
    // Removes the port and the sources attached to it that are its own (see OwnerOfSource),
    // as undoable steps of the command.
    bool RemovePort(const AString& name, BrevixCommand* command);
    // Who else holds the source of that name, when the port may not take it as its own: the
    // placed component a source is bound to, or another port that names it. Empty when the
    // port may, and for a name no source has.
    AString OwnerOfSource(const CCSPort* port, const AString& name) const;
    bool RemovePortOfComponent(IComponent* component, BrevixCommand* command);
    // The ports sorted by number (ties keep list order); true when the numbers are
    // exactly 1..N without gap or duplicate.
    bool GetPortsByNumber(std::vector<CCSPort*>& ports) const;

protected:
    // Records the port as added (it joins the list at once) on the command.
    void InsertPort(CCSPort* port, BrevixCommand* command);

private:
    CCSCircuit* m_design;
    std::vector<CCSPort*> m_ports;  // owned
    // Stored names that gave no port (their component was not in the schematic read, for
    // instance one that could not be read): written back, so that saving loses none.
    std::vector<AString> m_unmatched;
};

// The product's port manager: its ports are product ports with the product's templates,
// and its editor is the product's port dialog.
class COrvelSimPortMgr : public CCSPortMgr {
public:
    explicit COrvelSimPortMgr(COrvelSimDesign* design);

    // None for a component that already has a port, and for a design of another class.
    CCSPort* AddPort(IComponent* component, BrevixCommand* command, bool initialize) override;
    int EditPort(CCSPort* port) override;
    // The statements of every product port, in list order: the port's template expanded
    // on its net and reference node, each attached source's statement on its source line,
    // the load-pull parameters when the product dialect's analysis setup runs a load-pull
    // on the port, and the port's noise table. Internal nets are numbered across ports.
    void WriteNetlist(AString& out, IProductNetlist* netlist, const ShortedNetMap& shorted) override;
};
