#include "tools/host/ResultCommands.h"

#include <cstdio>
#include <string>

namespace host {

namespace {

using ListResultFileFn = int (*)(const char*, void (*)(const char*, void*), void*);

void Collect(const char* text, void* out) { static_cast<std::string*>(out)->append(text); }

} // namespace

bool IsResultCommand(const std::string& command) { return command == "result"; }

const char* ResultCommandsUsage()
{
    return "  result <file>             list a simulator result file: analyses, sweeps, points,\n"
           "                            catalogues and port impedances\n";
}

int RunResultCommand(const ModuleLoader& module, const std::vector<std::string>& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: tarvic-host result <file>\n");
        return 2;
    }
    auto list = reinterpret_cast<ListResultFileFn>(module.Symbol("TarvicListResultFile"));
    if (!list) {
        std::fprintf(stderr, "tarvic-host: the module cannot list result files\n");
        return 1;
    }
    std::string text;
    if (list(args[1].c_str(), Collect, &text) != 0) {
        std::fprintf(stderr, "tarvic-host: %s", text.c_str());
        return 1;
    }
    std::fputs(text.c_str(), stdout);
    return 0;
}

} // namespace host
