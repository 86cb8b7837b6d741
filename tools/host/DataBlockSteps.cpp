#include "tools/host/DataBlockSteps.h"

#include "platform/host/core/Block.h"
#include "platform/host/core/ScriptArgInfo.h"
#include "platform/host/design/DesignBase.h"
#include "tools/host/SetupSteps.h"

namespace host {

namespace {

// The block argument: "Name", then one function item of the texts from word `first` on,
// after the leading texts given.
ScriptArgInfo BlockArgument(const wchar_t* itemName, const std::string& name, const wchar_t* funcName,
                            const std::vector<std::string>& w, size_t first)
{
    io::CBlock b(itemName);
    b << io::CBlock_named_value(L"Name", io::CBlock_value(AString(name)));
    io::CBlock_func f(funcName);
    for (size_t i = first; i < w.size(); ++i) f << io::CBlock_value(AString(w[i]));
    b << f;
    return ScriptArgInfo(b);
}

}  // namespace

bool RunDataBlockStep(DesignBase* design, const std::vector<std::string>& w, bool& handled, std::string& error)
{
    const std::string& op = w[0];
    const bool modulation = op == "add-modulation" || op == "edit-modulation";
    const bool noise = op == "add-noise" || op == "edit-noise";
    if (!modulation && !noise) return false;
    handled = true;
    const bool edit = op.rfind("edit-", 0) == 0;
    // The design, the name (and the new name), and for a modulation its type and filter.
    const size_t fixed = 3 + (edit ? 1 : 0) + (modulation ? 2 : 0);
    if (w.size() < fixed) {
        error = op + ": expected " + std::to_string(fixed - 1) + " or more arguments";
        return false;
    }
    const size_t nameAt = edit ? 3 : 2;
    const ScriptArgInfo block =
        modulation ? BlockArgument(L"modulationsourceblock", w[nameAt], L"ModulationSourceDatas", w, nameAt + 1)
                   : BlockArgument(L"noisesourceblock", w[nameAt], L"noisedata", w, nameAt + 1);
    std::vector<ScriptArgInfo> args;
    if (edit) args.emplace_back(AString(), AString(w[2]));
    args.push_back(block);
    const wchar_t* command = modulation ? (edit ? L"EditModulationDataBlock" : L"AddModulationDataBlock")
                                        : (edit ? L"EditNoiseSourceDataBlock" : L"AddNoiseSourceDataBlock");
    return RunScriptStep(design, command, args, error);
}

}  // namespace host
