// What output nodes ask of the design-instance hierarchy: the levels above an instance,
// the names that identify a level, and the instance that a component of a level places.
#pragma once

#include "platform/host/core/AString.h"

class IDesignInstance;

namespace node_hierarchy {

// The instance that places `instance` as a sub-design, or null at the top level.
IDesignInstance* GetParent(IDesignInstance* instance);
// The instance's own name (keys of output trees).
AString GetInstanceName(IDesignInstance* instance);
// The name of the design that owns the level and the id of the component that places
// it (path texts); empty at the top level.
AString GetOwnerName(IDesignInstance* instance);
AString GetPlacingComponentId(IDesignInstance* instance);
// The path from the top level down to `instance`: per level below the top, its owner's
// name, `separator` and its component id; levels joined by ".", the outermost first.
AString BuildPath(IDesignInstance* instance, const wchar_t* separator);
// The instance placed by the component with id `componentId` in the circuit of `level`,
// asked of the top instance; null when there is no such component or instance.
IDesignInstance* FindPlacedInstance(IDesignInstance* top, IDesignInstance* level, const AString& componentId);

}  // namespace node_hierarchy
