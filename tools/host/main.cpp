// tarvic-host: the stand-in design environment. It loads the circuit-simulation
// module and drives it through the calls the environment makes.
#include "tools/host/AnalyzeCommands.h"
#include "tools/host/DesignCommands.h"
#include "tools/host/EngineCommands.h"
#include "tools/host/FactoryCommands.h"
#include "tools/host/ModelCommands.h"
#include "tools/host/ModuleLoader.h"
#include "tools/host/Project.h"
#include "tools/host/ReportCommand.h"
#include "tools/host/ResultCommands.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: tarvic-host [--module PATH] [--engine-script FILE] [--engine-silence SECONDS]\n"
                 "                   [--no-engine-registration] <command> [args]\n"
                 "  --engine-silence          how long a run waits for news of its engine, or for its\n"
                 "                            answer to a call, before it is stopped (default 600)\n"
                 "commands:\n"
                 "  load                      load the module and report it\n"
                 "  open <project>            read a project file and report it\n"
                 "  save <project> <out>      read a project file and write it to out\n"
                 "%s%s%s%s%s%s",
                 host::FactoryCommandsUsage(), host::DesignCommandsUsage(), host::EngineCommandsUsage(),
                 host::ModelCommandsUsage(), host::AnalyzeCommandsUsage(), host::ReportCommandUsage());
    return 2;
}

} // namespace

static int Run(int argc, char** argv)
{
    std::string modulePath = host::ModuleLoader::DefaultModulePath();
    std::vector<std::string> args;
    bool registerEngine = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--module") == 0 && i + 1 < argc)
            modulePath = argv[++i];
        else if (std::strcmp(argv[i], "--engine-script") == 0 && i + 1 < argc)
            host::SetEngineScript(argv[++i]);
        else if (std::strcmp(argv[i], "--engine-silence") == 0 && i + 1 < argc) {
            if (!host::SetEngineSilence(argv[++i])) {
                std::fprintf(stderr, "tarvic-host: --engine-silence takes a positive number of seconds, not '%s'\n",
                             argv[i]);
                return 2;
            }
        } else if (std::strcmp(argv[i], "--no-engine-registration") == 0)
            registerEngine = false;
        else
            args.emplace_back(argv[i]);
    }
    if (args.empty()) return usage();
    if (registerEngine) host::RegisterEngineBesideHost();

    host::ModuleLoader module;
    if (!module.Load(modulePath)) {
        std::fprintf(stderr, "tarvic-host: cannot load module %s: %s\n", modulePath.c_str(), module.Error().c_str());
        return 1;
    }
    if (host::IsFactoryCommand(args[0])) return host::RunFactoryCommand(module, args);
    if (host::IsDesignCommand(args[0])) return host::RunDesignCommand(module, args);
    if (host::IsResultCommand(args[0])) return host::RunResultCommand(module, args);
    if (host::IsEngineCommand(args[0])) return host::RunEngineCommand(args);
    if (host::IsModelCommand(args[0])) return host::RunModelCommand(module, args);
    if (host::IsAnalyzeCommand(args[0])) return host::RunAnalyzeCommand(module, args);
    if (host::IsReportCommand(args[0])) return host::RunReportCommand(module, args);
    if (args[0] == "load") {
        std::printf("module loaded: %s\n", module.Path().c_str());
        return 0;
    }
    if ((args[0] == "open" && args.size() == 2) || (args[0] == "save" && args.size() == 3)) {
        host::Project project;
        if (!project.Open(args[1])) {
            std::fprintf(stderr, "tarvic-host: cannot open project %s\n", project.Error().c_str());
            return 1;
        }
        if (args[0] == "open") {
            std::printf("project opened: %s\n%s", project.Path().c_str(), project.Summary().c_str());
            return 0;
        }
        if (!project.Save(args[2])) {
            std::fprintf(stderr, "tarvic-host: cannot save project %s\n", project.Error().c_str());
            return 1;
        }
        std::printf("project saved: %s\n", args[2].c_str());
        return 0;
    }
    return usage();
}

int main(int argc, char** argv)
{
    // No command ends by an exception: whatever escapes is reported as a failure.
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarvic-host: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "tarvic-host: unexpected failure\n");
    }
    return 1;
}
