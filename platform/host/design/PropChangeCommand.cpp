#include "platform/host/design/PropChangeCommand.h"

#include "platform/host/design/DesignInstance.h"
#include "platform/host/schematic/Schematic.h"

PropChangeCommand::PropChangeCommand(IProject* project, IDesignEditorInstance* editorInstance,
                                     IDesignInstance* instance, std::vector<Server> servers)
    : BrevixCommand(project, editorInstance), m_instance(instance), m_servers(std::move(servers))
{
}

bool PropChangeCommand::DoIt()
{
    for (const Server& server : m_servers)
        if (server.component) server.component->GetProps().ChangeAllProps(server.changes, this);
    if (m_instance) m_instance->PropertiesHaveChanged(this);
    return true;
}
