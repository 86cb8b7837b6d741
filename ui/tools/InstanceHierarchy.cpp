#include "ui/tools/InstanceHierarchy.h"

#include "platform/host/design/DesignBase.h"

// Design instances do not place sub-design instances yet: every instance is a top level.
namespace node_hierarchy {

IDesignInstance* GetParent(IDesignInstance*) { return nullptr; }

AString GetInstanceName(IDesignInstance* instance)
{
    IDesign* design = instance ? instance->GetIDesign() : nullptr;
    return design ? design->GetName() : AString();
}

AString GetOwnerName(IDesignInstance*) { return AString(); }

AString GetPlacingComponentId(IDesignInstance*) { return AString(); }

IDesignInstance* FindPlacedInstance(IDesignInstance*, IDesignInstance*, const AString&) { return nullptr; }

}  // namespace node_hierarchy
