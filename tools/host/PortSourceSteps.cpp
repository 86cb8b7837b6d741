#include "tools/host/PortSourceSteps.h"

#include "platform/host/design/DesignBase.h"

#include <cstdio>

namespace host {

namespace {

struct StepForm {
    const char* step;
    const wchar_t* module;
    const wchar_t* command;
    size_t minWords;  // the step's word included
    size_t maxWords;  // 0: no limit
};

const StepForm kSteps[] = {
    {"port-source", L"Port", L"AddSource", 4, 4},
    {"port-remove-source", L"Port", L"RemoveSource", 4, 4},
    {"port-noise", L"Port", L"SetNoise", 4, 5},
    {"port-noise-table", L"Port", L"NoiseTable", 4, 5},
    {"port-tuner", L"Port", L"AddTuner", 5, 0},
    {"port-template", L"Port", L"Template", 3, 3},
    {"sources", L"Source", L"List", 2, 2},
    {"place-source", L"Source", L"PlaceSource", 6, 6},
    {"port-add-source", L"Source", L"AddPortSource", 4, 5},
    {"source-set", L"Source", L"SetProperty", 5, 5},
    {"source-delete", L"Source", L"DeleteProperty", 4, 4},
    {"source-rename", L"Source", L"Rename", 4, 4},
    {"source-remove", L"Source", L"Remove", 3, 3},
};

}  // namespace

bool RunPortSourceStep(DesignBase* design, const std::vector<std::string>& w, bool& handled, std::string& error)
{
    const StepForm* form = nullptr;
    for (const StepForm& f : kSteps)
        if (w[0] == f.step) form = &f;
    if (!form) return false;
    handled = true;
    if (w.size() < form->minWords || (form->maxWords && w.size() > form->maxWords)) {
        error = w[0] + ": expected " + std::to_string(form->minWords - 1) +
                (form->maxWords == form->minWords ? "" : " or more") + " arguments";
        return false;
    }
    IScriptModule* script = design->GetScriptModule(form->module);
    if (!script) {
        error = "the design has no script module " + AString(form->module).UTF8();
        return false;
    }
    // The design name is not an argument of the script command.
    std::vector<ScriptArgInfo> args;
    for (size_t i = 2; i < w.size(); ++i) args.emplace_back(AString(), AString(w[i]));
    AString out, err;
    if (!script->RunScriptCommand(AString(form->command), args, out, err)) {
        error = err.UTF8();
        return false;
    }
    std::printf("%s", out.UTF8().c_str());
    return true;
}

}  // namespace host
