#include "netlist/CSPortMgr.h"

#include <algorithm>
#include <cwctype>

namespace {

// "source" followed by at least one digit and nothing else, ignoring case.
bool IsSourceKey(const AString& key)
{
    static const wchar_t prefix[] = L"source";
    const size_t n = sizeof(prefix) / sizeof(prefix[0]) - 1;
    if (key.size() <= n) return false;
    if (AString(key.substr(0, n)).CompareNoCase(AString(prefix)) != 0) return false;
    for (size_t i = n; i < key.size(); ++i)
        if (!std::iswdigit(key[i])) return false;
    return true;
}

const wchar_t* const kPortItem = L"port";

}  // namespace

// Port ---------------------------------------------------------------------------------

bool CCSPort::GetPair(const wchar_t* first, const wchar_t* second, double& a, double& b) const
{
    a = 0;
    b = 0;
    double x = 0, y = 0;
    if (!GetPropertyDouble(AString(first), x)) return false;
    if (HasProperty(AString(second)) && !GetPropertyDouble(AString(second), y)) return false;
    a = x;
    b = y;
    return true;
}

int CCSPort::GetSourceCount() const
{
    int count = 0;
    const io::CBlock& stored = GetStoredBlock();
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        if (item->ItemKind() == io::CBlock_item::kNamedValue && IsSourceKey(item->Name()) &&
            !GetPropertyText(item->Name()).empty())
            ++count;
    }
    return count;
}

AString CCSPort::GetSourceName(int i) const
{
    const io::CBlock& stored = GetStoredBlock();
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        if (item->ItemKind() != io::CBlock_item::kNamedValue || !IsSourceKey(item->Name())) continue;
        const auto& value = static_cast<const io::CBlock_named_value&>(*item).Value();
        if (!value.IsText() || value.Text().empty()) continue;
        if (i-- == 0) return value.Text();
    }
    return AString();
}

// Port manager -------------------------------------------------------------------------

CCSPortMgr::~CCSPortMgr()
{
    Clear();
}

void CCSPortMgr::Clear()
{
    for (CCSPort* p : m_ports) delete p;
    m_ports.clear();
    m_kept.clear();
}

bool CCSPortMgr::GetPortsByNumber(std::vector<CCSPort*>& ports) const
{
    ports = m_ports;
    std::stable_sort(ports.begin(), ports.end(),
                     [](const CCSPort* a, const CCSPort* b) { return a->GetPortNumber() < b->GetPortNumber(); });
    for (size_t i = 0; i < ports.size(); ++i)
        if (ports[i]->GetPortNumber() != static_cast<int>(i + 1)) return false;
    return true;
}

CCSPortMgr::const_iterator CCSPortMgr::FindPortByName(const AString& name) const
{
    return std::find_if(m_ports.begin(), m_ports.end(),
                        [&](const CCSPort* p) { return p->GetName().CompareNoCase(name) == 0; });
}

int CCSPortMgr::GetNextFreePortNumber() const
{
    // Among N ports one of 1..N+1 is free, so the search is bounded by the list.
    std::vector<bool> used(m_ports.size() + 2, false);
    for (const CCSPort* p : m_ports) {
        const int n = p->GetPortNumber();
        if (n > 0 && static_cast<size_t>(n) < used.size()) used[n] = true;
    }
    for (size_t n = 1; n < used.size(); ++n)
        if (!used[n]) return static_cast<int>(n);
    return static_cast<int>(used.size());
}

std::unique_ptr<CCSPort> CCSPortMgr::TakePort(const CCSPort* port)
{
    for (auto it = m_ports.begin(); it != m_ports.end(); ++it) {
        if (*it != port) continue;
        std::unique_ptr<CCSPort> taken(*it);
        m_ports.erase(it);
        return taken;
    }
    return nullptr;
}

void CCSPortMgr::ReadFromDesignBlock(const io::CBlock& designBlock)
{
    Clear();
    const io::CBlockPtr part = designBlock.FindBlock(GetBlockName());
    if (!part || !designBlock.Found()) return;
    for (auto it = part->begin(); it != part->end(); ++it) {
        const io::CBlock_item* item = io::CBlock::Item(it);
        if (item->ItemKind() == io::CBlock_item::kBlock && item->Name().CompareNoCase(AString(kPortItem)) == 0)
            m_ports.push_back(CreatePort(static_cast<const io::CBlock&>(*item)));
        else
            m_kept.push_back(*it);
    }
}

void CCSPortMgr::WriteToDesignBlock(io::CBlock& designBlock) const
{
    io::CBlock part(GetBlockName());
    for (const CCSPort* p : m_ports) part << p->GetStoredBlock();
    for (const auto& kept : m_kept) part.Append(kept);
    designBlock << part;
}
