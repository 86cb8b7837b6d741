#include "tools/host/SubstrateMetalSteps.h"

#include "platform/host/core/ScriptArgInfo.h"
#include "platform/host/design/DesignBase.h"
#include "tools/host/SetupSteps.h"
#include "tools/host/SubstrateDialogSteps.h"

namespace host {

bool RunSubstrateMetalStep(DesignBase* design, CDesktop& desktop, const std::vector<std::string>& w, bool& handled,
                           std::string& error)
{
    if (w[0] != "substrate-metal") return false;
    std::vector<std::string> dialog = w;
    dialog[0] = "substrate-dialog";
    if (!RunSubstrateDialogStep(design, desktop, dialog, handled, error)) {
        if (error.starts_with("substrate-dialog")) error.replace(0, 16, "substrate-metal");
        return false;
    }
    // The dialog may have renamed it: list the one definition when its name still holds,
    // else every definition.
    std::vector<ScriptArgInfo> args{ScriptArgInfo(AString(), AString(w[2]))};
    std::string ignored;
    if (RunScriptStep(design, L"SubstrateList", args, ignored)) return true;
    return RunScriptStep(design, L"SubstrateList", {}, error);
}


}  // namespace host
