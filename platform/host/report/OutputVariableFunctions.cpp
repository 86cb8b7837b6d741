#include "platform/host/report/OutputVariableFunctions.h"

#include "platform/host/solution/BaseSolutionManager.h"

namespace {

long Refuse(AString& error, const AString& text)
{
    error = text;
    return kOutputVariableRefused;
}

}  // namespace

long DispAddOutputVariable(IDesignInstance*, BaseSolutionManager* manager, const AString& name,
                           const AString& expression, AString& error)
{
    if (!manager) return Refuse(error, AString(L"The design keeps no output variables"));
    if (manager->FindOutputVariable(name))
        return Refuse(error, AString(L"An output variable named ") + name + AString(L" exists already"));
    if (!manager->AddOutputVariable(name, expression))
        return Refuse(error, AString(L"Invalid output variable name: ") + name);
    return 0;
}

long DispEditOutputVariable(IDesignInstance*, BaseSolutionManager* manager, const AString& name,
                            const AString& newName, const AString& expression, AString& error)
{
    if (!manager || !manager->FindOutputVariable(name))
        return Refuse(error, AString(L"No output variable named ") + name);
    if (const OutputVariable* taken = manager->FindOutputVariable(newName); taken && !taken->name.EqualsNoCase(name))
        return Refuse(error, AString(L"An output variable named ") + newName + AString(L" exists already"));
    if (!manager->EditOutputVariable(name, newName, expression))
        return Refuse(error, AString(L"Invalid output variable name: ") + newName);
    return 0;
}

long DispDeleteOutputVariable(IDesignInstance*, BaseSolutionManager* manager, const AString& name, AString& error)
{
    if (!manager || !manager->DeleteOutputVariable(name))
        return Refuse(error, AString(L"No output variable named ") + name);
    return 0;
}
