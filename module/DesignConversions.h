// Checked conversions of the host's general design interfaces to the circuit
// interfaces: null in, null out; a failed conversion is reported as a broken invariant.
#pragma once

#include "platform/host/design/DesignBase.h"

class ICircuitInstance;

ICircuitInstance* GetICircuitInstance(IDesignEditorInstance* instance);
ICircuitMgr* GetICircuitMgr(IDesignMgr* manager);
IHierarchyDesign* GetIHierarchyDesign(IDesign* design);
IHierarchyDesignInstance* GetIHierarchyDesignInstance(IDesignInstance* instance);
IHierarchicalDesignEditor* GetIHierarchicalDesignEditor(IDesignEditor* editor);
ICircuitInstance* GetDesignInstanceICircuitInstance(IDesignInstance* instance);
