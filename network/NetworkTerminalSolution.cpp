/*
 * Keeps a solution's port layout in lists of names, mode counts and terminals, and expands it into
 * one matrix entry per mode. The data points created here are terminal points that carry this
 * solution as owner, while the base class does the shared part of copying, reading, writing and
 * searching. Names and entries feed each other: BuildMatrixEntries makes entries from names and
 * mode counts, and OnPortsChanged takes the names back from the entries, so the order of those two
 * calls decides what is kept.
 */
#include "network/NetworkTerminalSolution.h"

#include "network/NetworkAssert.h"
#include "network/NetworkVisitors.h"

CNetworkTerminalSolution::CNetworkTerminalSolution() : CNetworkDataSolution(AString())
{
    m_ObjectType = kObjectTerminal;
}

CNetworkTerminalSolution::~CNetworkTerminalSolution() = default;

void CNetworkTerminalSolution::Assign(const CNetworkTerminalSolution& other)
{
    if (&other == this)
        return;
    CNetworkDataSolution::Assign(other);
    m_PortNames = other.m_PortNames;
    m_PortModes = other.m_PortModes;
    m_PortTerminals = other.m_PortTerminals;
}

CNetworkDataSolution* CNetworkTerminalSolution::Clone() const
{
    CNetworkTerminalSolution* copy = new CNetworkTerminalSolution();
    copy->Assign(*this);
    return copy;
}

int CNetworkTerminalSolution::GetNumModes(int port) const
{
    // Ports count from 0. The bound is the mode list itself, since it may be shorter than the name
    // list that GetNumPorts counts.
    if (port < 0 || port >= static_cast<int>(m_PortModes.size()))
        return 0;
    return m_PortModes[static_cast<size_t>(port)];
}

const NetworkMatrixEntry* CNetworkTerminalSolution::FindMatrixEntryByName(const AString& name) const
{
    // When two entries share a terminal name, the earlier one is found.
    for (const NetworkMatrixEntry* e : m_MatrixEntries)
        if (e->TerminalEntryName == name)
            return e;
    return nullptr;
}

AString CNetworkTerminalSolution::GetMatrixEntryName(unsigned int matrix_index) const
{
    if (matrix_index >= m_MatrixEntries.size()) {
        NetworkReportAssert("NetworkTerminalSolution", 439, "(matrix_index < m_MatrixEntries.size())");
        return AString();
    }
    return m_MatrixEntries[matrix_index]->TerminalEntryName;
}

CNetworkData* CNetworkTerminalSolution::GetDataPoint(double frequency, double tolerance, bool interpolate)
{
    return FindDataPoint(frequency, tolerance, interpolate);
}

bool CNetworkTerminalSolution::Accept(CNetworkSolutionVisitor* visitor, void* argument)
{
    return visitor != nullptr && visitor->VisitTerminalSolution(this, argument);
}

CNetworkData* CNetworkTerminalSolution::InterpolateAt(double frequency, CInterpolateVisitor* visitor, bool)
{
    if (visitor == nullptr)
        return nullptr;
    CNetworkTerminalData* point = new CNetworkTerminalData(this, frequency);
    // The point needs its owner and frequency before the visit. A refused visit deletes it here; a
    // filled point goes to KeepInterpolatedPoint, whose answer is returned.
    if (!visitor->VisitTerminalData(this, point)) {
        delete point;
        return nullptr;
    }
    return KeepInterpolatedPoint(point);
}

CNetworkData* CNetworkTerminalSolution::CreateDataPoint(double frequency)
{
    return new CNetworkTerminalData(this, frequency);
}

CNetworkData* CNetworkTerminalSolution::CreateEmptyDataPoint()
{
    return new CNetworkTerminalData();
}

CNetworkData* CNetworkTerminalSolution::CreateDataPointCopy(const CNetworkData* source)
{
    if (source == nullptr)
        return CreateEmptyDataPoint();
    if (const CNetworkTerminalData* terminal = dynamic_cast<const CNetworkTerminalData*>(source)) {
        CNetworkTerminalData* copy = new CNetworkTerminalData(*terminal);
        // The copy belongs to this solution, whichever solution the source point came from.
        copy->SetOwner(this);
        return copy;
    }
    CNetworkTerminalData* point = new CNetworkTerminalData(this, source->GetFrequency());
    // From a point of another class just the base part can be taken. The call is qualified because
    // CNetworkTerminalData::Assign hides the base one.
    point->CNetworkData::Assign(*source);
    return point;
}

void CNetworkTerminalSolution::OnPortsChanged()
{
    // Gives one name per matrix entry, so a port with two entries is named twice and an empty
    // entry list leaves no names.
    m_PortNames.clear();
    for (const NetworkMatrixEntry* e : m_MatrixEntries)
        m_PortNames.push_back(e->PortName);
}

void CNetworkTerminalSolution::BuildMatrixEntries()
{
    ClearMatrixEntries();
    int count = 0;
    for (size_t i = 0; i < m_PortNames.size() && i < m_PortModes.size(); ++i) {
        const int modes = m_PortModes[i];
        if (modes <= 0)
            continue;
        // Compared by subtraction so that count + modes cannot overflow. When the check fails, the
        // entries made so far stay.
        if (!NETWORK_CHECK(modes <= kMaxEntries - count, "entries <= kMaxEntries"))
            break;
        // The modes of one port share the 1-based index of its first entry: mode counts 2, 1, 3
        // give the indices 1, 1, 3, 4, 4, 4.
        const unsigned int index = static_cast<unsigned int>(count) + 1u;
        for (int m = 0; m < modes; ++m)
            m_MatrixEntries.push_back(new NetworkMatrixEntry(m_PortNames[i], index));
        count += modes;
    }
}

bool CNetworkTerminalSolution::Write(io::CBlock& block, bool withInterpolated)
{
    if (!CNetworkDataSolution::Write(block, withInterpolated))
        return false;
    if (!m_PortNames.empty())
        netio::WriteUnnamed(block, L"PortNames", m_PortNames);
    if (!m_PortModes.empty())
        netio::WriteUnnamed(block, L"PortModes", m_PortModes);
    if (!m_PortTerminals.empty())
        netio::WriteUnnamed(block, L"PortTerminals", m_PortTerminals);
    return true;
}

io::ReadError CNetworkTerminalSolution::Read(const io::CBlock& block)
{
    const io::ReadError result = CNetworkDataSolution::Read(block);
    // After a partly dropped base read the port lists are still read, and that same code is
    // returned so the caller learns of the loss.
    if (result != io::kReadOK && result != io::kReadPartDropped)
        return result;
    netio::AppendUnnamed(block, L"PortNames", m_PortNames);
    netio::AppendUnnamed(block, L"PortModes", m_PortModes);
    netio::AppendUnnamed(block, L"PortTerminals", m_PortTerminals);
    OnPortsChanged();
    return result;
}
