// The ports of a circuit design: an ordered list that the project-tree folders read,
// lookups by name and number, and the design block's "portmgr" part. A port keeps every
// property it was stored with; the ones the design asks about are read from them.
#pragma once

#include "netlist/CSStoredRecord.h"

#include <memory>
#include <vector>

class CCSCircuit;

class CCSPort : public CCSStoredRecord {
public:
    using CCSStoredRecord::CCSStoredRecord;

    // The instance name of the port's schematic component (stored as "Name").
    AString GetName() const { return GetPropertyText(AString(L"Name")); }
    // The "pnum" property as a whole number; 0 when absent or not a number.
    int GetPortNumber() const { return GetPropertyInt(AString(L"pnum")); }
    // Reference impedance ("rz", "iz") in ohms, or admittance ("ry", "iy") in siemens;
    // false (outputs 0) when the port is not given that way.
    bool GetImpedance(double& r, double& x) const { return GetPair(L"rz", L"iz", r, x); }
    bool GetAdmittance(double& g, double& b) const { return GetPair(L"ry", L"iy", g, b); }
    AString GetTerm() const { return GetPropertyText(AString(L"term")); }
    AString GetRefImpedanceText() const { return GetPropertyText(AString(L"RefImpedance")); }
    // The non-empty properties "source" followed by a number, in stored order.
    int GetSourceCount() const;
    AString GetSourceName(int i) const;

private:
    bool GetPair(const wchar_t* first, const wchar_t* second, double& a, double& b) const;
};

class CCSPortMgr {
public:
    explicit CCSPortMgr(CCSCircuit* design) : m_design(design) {}
    virtual ~CCSPortMgr();
    CCSPortMgr(const CCSPortMgr&) = delete;
    CCSPortMgr& operator=(const CCSPortMgr&) = delete;

    typedef std::vector<CCSPort*>::const_iterator const_iterator;
    const std::vector<CCSPort*>& GetPorts() const { return m_ports; }
    CCSCircuit* GetDesign() const { return m_design; }

    // The ports sorted by number (ties keep list order); true when the numbers are
    // exactly 1..N without gap or duplicate.
    bool GetPortsByNumber(std::vector<CCSPort*>& ports) const;
    // The first port whose name equals `name` ignoring case, or end of the list.
    const_iterator FindPortByName(const AString& name) const;
    // The smallest positive number that no port uses as "pnum".
    int GetNextFreePortNumber() const;
    // Takes the port out of the list and hands it to the caller (null when not listed).
    std::unique_ptr<CCSPort> TakePort(const CCSPort* port);

    // The "portmgr" part of the design block: each "port" block is a port, in order;
    // other items are kept and written back after the ports.
    void ReadFromDesignBlock(const io::CBlock& designBlock);
    void WriteToDesignBlock(io::CBlock& designBlock) const;
    static AString GetBlockName() { return AString(L"portmgr"); }

protected:
    // The port of this product for a stored port block.
    virtual CCSPort* CreatePort(const io::CBlock& stored) { return new CCSPort(stored); }

private:
    void Clear();

    CCSCircuit* m_design;
    std::vector<CCSPort*> m_ports;  // owned
    std::vector<std::shared_ptr<io::CBlock_item>> m_kept;
};

// The product's port.
class COrvelSimPort : public CCSPort {
public:
    using CCSPort::CCSPort;
};

// The product's port manager: its ports are product ports.
class COrvelSimPortMgr : public CCSPortMgr {
public:
    explicit COrvelSimPortMgr(CCSCircuit* design) : CCSPortMgr(design) {}

protected:
    CCSPort* CreatePort(const io::CBlock& stored) override { return new COrvelSimPort(stored); }
};
