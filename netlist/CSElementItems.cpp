#include "netlist/CSElementItems.h"

#include "netlist/CSPortMgr.h"
#include "netlist/CSSourceMgr.h"

BEGIN_MESSAGE_MAP(CCSExcitationCmdTarget, CCmdTarget)
ON_COMMAND(38440, OnInsertCurrentSource)
ON_COMMAND(38441, OnInsertVoltageSource)
ON_COMMAND(38442, OnInsertPort)
END_MESSAGE_MAP()

AString CCSPortItem::GetItemText()
{
    return m_port ? m_port->GetName() : AString();
}

AString CCSSourceItem::GetItemText()
{
    return m_source ? m_source->GetName() : AString();
}
