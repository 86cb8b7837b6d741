// Stand-in for what the host's design interfaces offer to value checks: the variable
// servers a value text may use and the error object of a failed parse.
#pragma once

#include "platform/host/core/AString.h"

class IVariableServer;
class VariableServer;

class IValueDesign {
public:
    virtual ~IValueDesign() = default;
    // The variable servers of the design's project, of its design editor and of its
    // hierarchical design editor, in that order of lookup; any may be null.
    virtual IVariableServer* GetProjectVariableServer() = 0;
    virtual IVariableServer* GetEditorVariableServer() = 0;
    virtual IVariableServer* GetHierarchyVariableServer() = 0;
    // Where names that no scope knows are created during an interactive parse: the
    // design's variables and the project's ('$' names). Null: such names are not created.
    virtual VariableServer* GetDesignVariables() = 0;
    virtual VariableServer* GetProjectVariables() = 0;
    // The message of the error object the design keeps for the last failed parse; false
    // when it keeps none.
    virtual bool GetParseErrorText(AString& text) = 0;
};
