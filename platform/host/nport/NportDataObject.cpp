#include "platform/host/nport/NportDataObject.h"

CNetworkDataSolution* CNportDataObject::GetSolution(bool) const
{
    return m_solution.get();
}

bool CKreltNportDataObject::GetEngineData(const AString& variationKey, EngineData_T<CNetworkDataSolution>& data)
{
    m_requested.push_back(variationKey);
    auto it = m_data.find(variationKey);
    if (it == m_data.end()) it = m_data.find(AString());
    data = it != m_data.end() ? it->second : EngineData_T<CNetworkDataSolution>();
    return !data.IsEmpty();
}
