// Stands for the host report system's output-variable functions that scripts call: they
// add, edit and delete the output variables a design's solution manager keeps. Each answers
// 0 when done, else a refusal with its text; a refusal changes nothing.
#pragma once

#include "platform/host/core/AString.h"

class BaseSolutionManager;
class IDesignInstance;

// The report system's refusal of an output-variable operation.
inline constexpr long kOutputVariableRefused = 516;

long DispAddOutputVariable(IDesignInstance* instance, BaseSolutionManager* manager, const AString& name,
                           const AString& expression, AString& error);
// The variable of `name` takes the new name and expression.
long DispEditOutputVariable(IDesignInstance* instance, BaseSolutionManager* manager, const AString& name,
                            const AString& newName, const AString& expression, AString& error);
long DispDeleteOutputVariable(IDesignInstance* instance, BaseSolutionManager* manager, const AString& name,
                              AString& error);
