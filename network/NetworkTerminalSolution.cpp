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
    if (port < 0 || port >= static_cast<int>(m_PortModes.size()))
        return 0;
    return m_PortModes[static_cast<size_t>(port)];
}

const NetworkMatrixEntry* CNetworkTerminalSolution::FindMatrixEntryByName(const AString& name) const
{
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
        copy->SetOwner(this);
        return copy;
    }
    CNetworkTerminalData* point = new CNetworkTerminalData(this, source->GetFrequency());
    point->CNetworkData::Assign(*source);
    return point;
}

void CNetworkTerminalSolution::OnPortsChanged()
{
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
        if (!NETWORK_CHECK(modes <= kMaxEntries - count, "entries <= kMaxEntries"))
            break;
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
    if (!m_PortNames.empty()) {
        io::CBlock_func f(AString(L"PortNames"));
        for (const AString& s : m_PortNames)
            f << io::CBlock_value(s);
        block << f;
    }
    if (!m_PortModes.empty()) {
        io::CBlock_func f(AString(L"PortModes"));
        for (int m : m_PortModes)
            f << io::CBlock_value(m);
        block << f;
    }
    if (!m_PortTerminals.empty()) {
        io::CBlock_func f(AString(L"PortTerminals"));
        for (const AString& s : m_PortTerminals)
            f << io::CBlock_value(s);
        block << f;
    }
    return true;
}

namespace {

template <typename T>
void AppendUnnamed(const io::CBlock& block, const wchar_t* name, std::vector<T>& out)
{
    const io::CBlock_func* f = block.FindFunc(AString(name));
    if (f == nullptr)
        return;
    // Each query moves on; arguments of another kind (or named ones) are skipped.
    for (io::CBlock_func::const_iterator it = f->begin(); !it.AtEnd();) {
        T value{};
        if (io::QueryUnamedValues(it, value))
            out.push_back(value);
    }
}

}  // namespace

io::ReadError CNetworkTerminalSolution::Read(const io::CBlock& block)
{
    const io::ReadError result = CNetworkDataSolution::Read(block);
    if (result != io::kReadOK && result != io::kReadPartDropped)
        return result;
    AppendUnnamed(block, L"PortNames", m_PortNames);
    AppendUnnamed(block, L"PortModes", m_PortModes);
    AppendUnnamed(block, L"PortTerminals", m_PortTerminals);
    OnPortsChanged();
    return result;
}
