#include "tools/host/ModelCommands.h"

#include <cstdio>
#include <string>

namespace host {

namespace {

using ReadModelFileFn = int (*)(const char*, const char*, void (*)(const char*, void*), void (*)(const char*, void*),
                                void*);

struct Output {
    std::string text;
    std::string error;
};

void CollectText(const char* text, void* out) { static_cast<Output*>(out)->text.append(text); }
void CollectError(const char* text, void* out) { static_cast<Output*>(out)->error.append(text); }

} // namespace

bool IsModelCommand(const std::string& command) { return command == "enmf"; }

const char* ModelCommandsUsage()
{
    return "  enmf <file> [--nmf OUT]   read behavioural-model data in the stream form, list its\n"
           "                            blocks, definitions and rows, and write it back as stream\n"
           "                            text (or to OUT as an NMF file)\n";
}

int RunModelCommand(const ModuleLoader& module, const std::vector<std::string>& args)
{
    const bool plain = args.size() == 2;
    const bool nmf = args.size() == 4 && args[2] == "--nmf";
    if (!plain && !nmf) {
        std::fprintf(stderr, "usage: tarvic-host enmf <file> [--nmf OUT]\n");
        return 2;
    }
    auto read = reinterpret_cast<ReadModelFileFn>(module.Symbol("TarvicReadENMFFile"));
    if (!read) {
        std::fprintf(stderr, "tarvic-host: the module cannot read model files\n");
        return 1;
    }
    Output output;
    const int rc = read(args[1].c_str(), nmf ? args[3].c_str() : nullptr, CollectText, CollectError, &output);
    std::fputs(output.text.c_str(), stdout);
    if (rc != 0) {
        std::fprintf(stderr, "tarvic-host: %s", output.error.c_str());
        return 1;
    }
    return 0;
}

} // namespace host
