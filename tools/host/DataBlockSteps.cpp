#include "tools/host/DataBlockSteps.h"

#include "platform/host/core/Block.h"
#include "platform/host/core/ScriptArgInfo.h"
#include "platform/host/design/DesignBase.h"
#include "tools/host/SetupSteps.h"

namespace host {

namespace {

// The block argument: "Name", then one function item of the texts from word `first` on.
io::CBlock BlockArgument(const wchar_t* itemName, const std::string& name, const wchar_t* funcName,
                            const std::vector<std::string>& w, size_t first)
{
    io::CBlock b(itemName);
    b << io::CBlock_named_value(L"Name", io::CBlock_value(AString(name)));
    io::CBlock_func f(funcName);
    for (size_t i = first; i < w.size(); ++i) f << io::CBlock_value(AString(w[i]));
    b << f;
    return b;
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
    io::CBlock given =
        modulation ? BlockArgument(L"modulationsourceblock", w[nameAt], L"ModulationSourceDatas", w, nameAt + 1)
                   : BlockArgument(L"noisesourceblock", w[nameAt], L"noisedata", w, nameAt + 1);
    // An edit starts from what the block holds: without rows a noise block keeps its rows, and
    // without values a modulation keeps its values (after the type and filter given).
    io::CBlock held;
    if (edit && !LoadHeldBlock(design, L"DataBlock", w[2], held, error)) return false;
    if (edit && w.size() == fixed) {
        const wchar_t* func = modulation ? L"ModulationSourceDatas" : L"noisedata";
        if (const io::CBlock_func* values = HeldFunction(held, func)) {
            io::CBlock kept(given.Name());
            kept << io::CBlock_named_value(L"Name", io::CBlock_value(AString(w[nameAt])));
            io::CBlock_func item{AString(func)};
            for (size_t i = nameAt + 1; i < w.size(); ++i) item << io::CBlock_value(AString(w[i]));
            for (size_t i = modulation ? 2 : 0; i < values->Size(); ++i) item << (*values)[i].value;
            kept << item;
            given = kept;
        }
    }
    const ScriptArgInfo block(OverlayItems(held, given));
    std::vector<ScriptArgInfo> args;
    if (edit) args.emplace_back(AString(), AString(w[2]));
    args.push_back(block);
    const wchar_t* command = modulation ? (edit ? L"EditModulationDataBlock" : L"AddModulationDataBlock")
                                        : (edit ? L"EditNoiseSourceDataBlock" : L"AddNoiseSourceDataBlock");
    return RunScriptStep(design, command, args, error);
}

}  // namespace host
