#include "tools/host/ResultCommands.h"

#include <cstdio>
#include <string>

namespace host {

namespace {

using ListResultFileFn = int (*)(const char*, void (*)(const char*, void*), void*);
using PrintResultCurveFn = int (*)(const char*, const char*, const char*, const char*, void (*)(const char*, void*),
                                   void*);

void Collect(const char* text, void* out) { static_cast<std::string*>(out)->append(text); }

} // namespace

bool IsResultCommand(const std::string& command) { return command == "result"; }

const char* ResultCommandsUsage()
{
    return "  result <file>             list a simulator result file: analyses, sweeps, points,\n"
           "                            catalogues and port impedances\n"
           "  result <file> --curve NAME [--analysis A] [--domain D]\n"
           "                            print a curve of a DC or transient analysis; D is Time\n"
           "                            (default), Decimated or Spectral\n";
}

int RunResultCommand(const ModuleLoader& module, const std::vector<std::string>& args)
{
    const char* usage = "usage: tarvic-host result <file> [--curve NAME [--analysis A] [--domain D]]\n";
    std::string curve, analysis, domain;
    bool hasCurve = false;
    for (size_t i = 2; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) {
            std::fputs(usage, stderr);
            return 2;
        }
        if (args[i] == "--curve") {
            curve = args[i + 1];
            hasCurve = true;
        } else if (args[i] == "--analysis") {
            analysis = args[i + 1];
        } else if (args[i] == "--domain") {
            domain = args[i + 1];
        } else {
            std::fputs(usage, stderr);
            return 2;
        }
    }
    if (args.size() < 2 || (!hasCurve && args.size() != 2)) {
        std::fputs(usage, stderr);
        return 2;
    }
    std::string text;
    int rc = 0;
    if (hasCurve) {
        auto print = reinterpret_cast<PrintResultCurveFn>(module.Symbol("TarvicPrintResultCurve"));
        if (!print) {
            std::fprintf(stderr, "tarvic-host: the module cannot print result curves\n");
            return 1;
        }
        rc = print(args[1].c_str(), curve.c_str(), analysis.c_str(), domain.c_str(), Collect, &text);
    } else {
        auto list = reinterpret_cast<ListResultFileFn>(module.Symbol("TarvicListResultFile"));
        if (!list) {
            std::fprintf(stderr, "tarvic-host: the module cannot list result files\n");
            return 1;
        }
        rc = list(args[1].c_str(), Collect, &text);
    }
    if (rc != 0) {
        std::fprintf(stderr, "tarvic-host: %s", text.c_str());
        return 1;
    }
    std::fputs(text.c_str(), stdout);
    return 0;
}

} // namespace host
