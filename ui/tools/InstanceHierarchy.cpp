#include "ui/tools/InstanceHierarchy.h"

#include "platform/host/design/DesignInstance.h"

// A sub-design instance is named after the component that places it, so that name is the
// level's component id, and the parent's design is the level's owner.
namespace node_hierarchy {

IDesignInstance* GetParent(IDesignInstance* instance)
{
    IHierarchyDesignInstance* hierarchy = AsHierarchyInstance(instance);
    return hierarchy ? hierarchy->GetParentDesignInstance() : nullptr;
}

AString GetInstanceName(IDesignInstance* instance) { return instance ? instance->GetInstanceName() : AString(); }

AString GetOwnerName(IDesignInstance* instance)
{
    IDesignInstance* parent = GetParent(instance);
    IDesign* design = parent ? parent->GetIDesign() : nullptr;
    return design ? design->GetName() : AString();
}

AString GetPlacingComponentId(IDesignInstance* instance)
{
    return GetParent(instance) ? instance->GetInstanceName() : AString();
}

AString BuildPath(IDesignInstance* instance, const wchar_t* separator)
{
    AString path;
    for (IDesignInstance* level = instance; IDesignInstance* parent = GetParent(level); level = parent) {
        const AString text = GetOwnerName(level) + separator + GetPlacingComponentId(level);
        path = path.empty() ? text : text + L"." + path;
    }
    return path;
}

IDesignInstance* FindPlacedInstance(IDesignInstance*, IDesignInstance* level, const AString& componentId)
{
    auto* hierarchy = dynamic_cast<HierarchyDesignInstanceBase*>(level);
    return hierarchy && !componentId.empty() ? hierarchy->FindSubDesignInstance(componentId) : nullptr;
}

}  // namespace node_hierarchy
