/*
 * Turns host design pointers into circuit-side ones in two ways: a dynamic_cast, or a GetInterface
 * query by id whose answer is static_cast, so the id and the target type have to match. The
 * assertion does not replace a null check in the caller, as a failed conversion is still returned
 * as null.
 */
#include "module/DesignConversions.h"

#include "platform/host/core/Assert.h"

namespace {
const char* const kSource = "CoreInterfaceAdapter";
}

ICircuitInstance* GetICircuitInstance(IDesignEditorInstance* instance)
{
    if (!instance) return nullptr;
    // An editor instance that is also a design instance answers the interface query.
    auto* asInstance = dynamic_cast<IDesignInstance*>(instance);
    // A failed cast skips the query and leaves null, so it meets the same assertion as a query
    // that finds nothing.
    auto* result = static_cast<ICircuitInstance*>(asInstance ? asInstance->GetInterface(kICircuitInstanceId) : nullptr);
    BRV_ASSERT_TEXT(kSource, result, "iCircInst");
    return result;
}

ICircuitMgr* GetICircuitMgr(IDesignMgr* manager)
{
    if (!manager) return nullptr;
    auto* result = dynamic_cast<ICircuitMgr*>(manager);
    BRV_ASSERT_TEXT(kSource, result, "iCircuitMgr");
    return result;
}

IHierarchyDesign* GetIHierarchyDesign(IDesign* design)
{
    if (!design) return nullptr;
    auto* result = static_cast<IHierarchyDesign*>(design->GetInterface(kIHierarchyDesignId));
    BRV_ASSERT_TEXT(kSource, result, "iHierarchyDes");
    return result;
}

IHierarchyDesignInstance* GetIHierarchyDesignInstance(IDesignInstance* instance)
{
    if (!instance) return nullptr;
    auto* result = static_cast<IHierarchyDesignInstance*>(instance->GetInterface(kIHierarchyDesignInstanceId));
    BRV_ASSERT_TEXT(kSource, result, "iHierarchyDesInst");
    return result;
}

IHierarchicalDesignEditor* GetIHierarchicalDesignEditor(IDesignEditor* editor)
{
    if (!editor) return nullptr;
    auto* result = dynamic_cast<IHierarchicalDesignEditor*>(editor);
    BRV_ASSERT_TEXT(kSource, result, "iHierarchicalDesignEditor");
    return result;
}

// An instance that is no editor instance turns null in the cast and leaves GetICircuitInstance at
// its null check, before the assertion.
ICircuitInstance* GetDesignInstanceICircuitInstance(IDesignInstance* instance)
{
    if (!instance) return nullptr;
    return GetICircuitInstance(dynamic_cast<IDesignEditorInstance*>(instance));
}
