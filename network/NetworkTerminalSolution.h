// A network solution of terminal data: its rows and columns are terminals, grouped by port.
#pragma once

#include <vector>

#include "network/NetworkDataSolution.h"
#include "network/NetworkTerminalData.h"

// A solution whose data points are terminal points and whose port layout lives in three lists
// beside the base class's matrix entries. The creation overrides let points of the right class be
// made through the base interface. The non-const accessors hand out the lists themselves, and
// changing a list leaves the matrix entries as they were until BuildMatrixEntries runs again.
class CNetworkTerminalSolution : public CNetworkDataSolution {
public:
    CNetworkTerminalSolution();
    ~CNetworkTerminalSolution() override;

    io::ReadError Read(const io::CBlock& block) override;
    using CNetworkDataSolution::Write;
    bool Write(io::CBlock& block, bool withInterpolated) override;

    CNetworkDataSolution* Clone() const override;
    // Counts port names, so it follows OnPortsChanged, which refills that list from the matrix
    // entries.
    int GetNumPorts() const override { return static_cast<int>(m_PortNames.size()); }
    int GetNumModes(int port) const override;
    const NetworkMatrixEntry* FindMatrixEntryByName(const AString& name) const override;
    AString GetMatrixEntryName(unsigned int i) const override;
    CNetworkData* GetDataPoint(double frequency, double tolerance, bool interpolate) override;
    bool Accept(CNetworkSolutionVisitor* visitor, void* argument = nullptr) override;
    CNetworkData* InterpolateAt(double frequency, CInterpolateVisitor* visitor, bool extrapolate) override;
    CNetworkData* CreateDataPointCopy(const CNetworkData* point) override;
    CNetworkData* CreateDataPoint(double frequency) override;
    CNetworkData* CreateEmptyDataPoint() override;
    void OnPortsChanged() override;
    void BuildMatrixEntries() override;

    void Assign(const CNetworkTerminalSolution& other);

    std::vector<AString>& PortNames() { return m_PortNames; }
    const std::vector<AString>& PortNames() const { return m_PortNames; }
    std::vector<int>& PortModes() { return m_PortModes; }
    const std::vector<int>& PortModes() const { return m_PortModes; }
    std::vector<AString>& PortTerminals() { return m_PortTerminals; }
    const std::vector<AString>& PortTerminals() const { return m_PortTerminals; }

    // Most matrix entries BuildMatrixEntries makes; beyond it the port modes are damaged.
    static constexpr int kMaxEntries = 1 << 16;

private:
    std::vector<AString> m_PortNames;
    // Belongs to the name at the same index of m_PortNames; a count of 0 or less gives that port
    // no entries.
    std::vector<int> m_PortModes;
    std::vector<AString> m_PortTerminals;
};
