// Stands for the host's property-change command: one undoable edit of the property lists of
// the objects the property editor shows (its property servers, here schematic components),
// after which the design instance the edit was made in is told (PropertiesHaveChanged).
#pragma once

#include "platform/host/core/Command.h"
#include "platform/host/schematic/Property.h"

#include <vector>

class IComponent;
class IDesignInstance;
class IDesignEditorInstance;
class IProject;

class PropChangeCommand : public BrevixCommand {
public:
    struct Server {
        IComponent* component = nullptr;
        std::vector<PropChange> changes;
    };

    PropChangeCommand(IProject* project, IDesignEditorInstance* editorInstance, IDesignInstance* instance,
                      std::vector<Server> servers);

    bool DoIt() override;
    AString GetUndoString() override { return AString(L"Change Property"); }
    // The changed property servers, in the order given.
    const std::vector<Server>& GetServers() const { return m_servers; }

private:
    IDesignInstance* m_instance;
    std::vector<Server> m_servers;
};
