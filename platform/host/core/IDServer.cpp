/*
 * Hands out ids by counting up from the last one, which a stored block can set back.
 */
#include "platform/host/core/IDServer.h"

#include <limits>

long BrevixIDServer::NewUniqueID()
{
    if (m_last < std::numeric_limits<long>::max())
        ++m_last;
    return m_last;
}

bool BrevixIDServer::ResetNextUniqueID(const io::CBlock& block)
{
    const io::CBlock_named_value* item = block.FindValue(AString(L"NextUniqueID"));
    long last = 0;
    // Zero is accepted; the next id is then 1.
    if (!item || !item->Value().Query(last) || last < 0)
        return false;
    m_last = last;
    return true;
}
