// tarvic-host: the stand-in design environment. It loads the circuit-simulation
// module and drives it through the calls the environment makes.
#include "platform/host/core/OutputFiles.h"
#include "platform/host/core/TabFile.h"
#include "tools/host/AnalyzeCommands.h"
#include "tools/host/DesignCommands.h"
#include "tools/host/DesignSteps.h"
#include "tools/host/EngineCommands.h"
#include "tools/host/FactoryCommands.h"
#include "tools/host/ModelCommands.h"
#include "tools/host/ModuleLoader.h"
#include "tools/host/Outcome.h"
#include "tools/host/Project.h"
#include "tools/host/ReportCommand.h"
#include "tools/host/ResultCommands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace {

// One row of the command table. Several commands share one usage function, because a group
// describes its commands in one text; CommandUsage later cuts the named command's entries out of
// it.
struct CommandHelp {
    const char* name;
    const char* summary;
    const char* (*usage)();  // the usage of the group the command belongs to
};

// Usage of the commands handled in this file. The layout matters: CommandUsage finds an entry by a
// name that starts at the third column, so a new entry needs exactly two leading blanks, and its
// continuation lines need more.
const char* BasicUsage()
{
    return "  load                      load the module and report it\n"
           "  open <project>            read a project file and report it\n"
           "  save <project> <out>      read a project file and write it to out\n"
           "  help [COMMAND]            the commands, or one command's usage (also COMMAND --help)\n";
}

// The table decides which commands exist: Run refuses a name that is missing here before it loads
// the module, even if one of the group predicates in RunCommand would accept it. The order of the
// rows is the order in which usage lists them.
const CommandHelp kCommands[] = {
    {"analyze", "\"Analyze\" a design or one setup on the engine, and save its solution", host::AnalyzeCommandsUsage},
    {"report", "a solved setup's curves as tables and SVG pictures", host::ReportCommandUsage},
    {"design", "run a design script on a project (tarvic-host help design: the steps)", host::DesignCommandsUsage},
    {"netlist", "print a design's netlist", host::DesignCommandsUsage},
    {"open", "read a project file and report it", BasicUsage},
    {"save", "read a project file and write it to another", BasicUsage},
    {"result", "list a simulator result file, its curves, network data and circles", host::ResultCommandsUsage},
    {"engine", "start the stand-in simulator engine, on a job when given", host::EngineCommandsUsage},
    {"network", "read, pack and unpack network data files", host::ModelCommandsUsage},
    {"enmf", "read or compile behavioural-model data", host::ModelCommandsUsage},
    {"nmf", "parse an NMF model file", host::ModelCommandsUsage},
    {"load", "load the module and report it", BasicUsage},
    {"factory", "initialise the product factory and list what the module added", host::FactoryCommandsUsage},
    {"options", "run the circuit options dialog", host::FactoryCommandsUsage},
    {"register", "register the module's COM classes in a registry file", host::FactoryCommandsUsage},
    {"unregister", "remove them again", host::FactoryCommandsUsage},
    {"exports", "check the module's entry points", host::FactoryCommandsUsage},
    {"reload", "load, use, unload and load the module again", host::FactoryCommandsUsage},
    {"help", "the commands, or one command's usage", BasicUsage},
};

// Compares the exact spelling, case included, and answers null for an unknown name. The pointer
// leads into the constant table, so it stays valid for the whole run.
const CommandHelp* FindCommand(const std::string& name)
{
    for (const CommandHelp& c : kCommands)
        if (name == c.name) return &c;
    return nullptr;
}

// Answers 2, the exit code of a wrong call, so that a caller can print and return in one
// statement. An explicit request for help passes stdout and turns the 2 into 0 itself.
int usage(std::FILE* out = stderr)
{
    std::fprintf(out,
                 "usage: tarvic-host [--module PATH] [--engine-script FILE] [--engine-silence SECONDS]\n"
                 "                   [--no-engine-registration] <command> [args]\n"
                 "  --engine-silence          how long a run waits for news of its engine, or for its\n"
                 "                            answer to a call, before it is stopped (default 600)\n"
                 "commands:\n");
    for (const CommandHelp& c : kCommands) std::fprintf(out, "  %-11s %s\n", c.name, c.summary);
    std::fprintf(out, "'tarvic-host help COMMAND' (or 'COMMAND --help') shows a command's usage.\n");
    return 2;
}

// The entries of a group's usage text that describe the command: an entry starts at a line
// "  NAME ..." and goes on over the more deeply indented lines after it.
std::string CommandUsage(const CommandHelp& c)
{
    const std::string text = c.usage();
    std::string out;
    bool in = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a line break ends at the end of the text; `start` then moves past
        // the size and the loop stops.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        // A character other than a blank in the third column starts a new entry and decides `in`
        // afresh; other lines leave `in` as it was and so follow their entry.
        if (line.size() > 2 && line[2] != ' ') {
            // For "  open <project>" the next blank is at 6, so 6 - 2 = 4 characters give "open".
            // With no blank after the name, the count becomes huge and substr stops at the end of
            // the line.
            const std::string first = line.substr(2, line.find(' ', 2) - 2);
            in = first == c.name;
        }
        if (in) out += line + "\n";
        start = end + 1;
    }
    return out;
}

// Prints one command's usage and answers 0, or names the unknown command and answers 2. Run also
// sends unknown commands here, so that both ways give the same message and the same suggestion.
int help(const std::string& name)
{
    const CommandHelp* c = FindCommand(name);
    if (!c) {
        std::vector<std::string> names;
        for (const CommandHelp& k : kCommands) names.emplace_back(k.name);
        const std::string nearest = host::NearestName(name, names);
        // The temporary string with the suggestion lives until the end of the whole fprintf
        // statement, so the pointer from c_str() is still good when it is printed.
        std::fprintf(stderr, "tarvic-host: unknown command '%s'%s\n", name.c_str(),
                     nearest.empty() ? "" : (" (did you mean '" + nearest + "'?)").c_str());
        return 2;
    }
    std::printf("usage:\n%s", CommandUsage(*c).c_str());
    if (name == "design")
        std::printf("\nA UISCRIPT plays a dialog the step opens: actions on its controls by number, separated\n"
                    "by ';' ('text 1105=25; click 1'); a later one led by 'dialog N:' plays the dialog N it\n"
                    "opens. README.md, \"UI scripts\": the actions, the output, where the numbers are.\n"
                    "\nA step fails when it fails itself, when it posts an error or a member it calls refuses,\n"
                    "when a check of the program fails while it runs (\"Assertion failed\", inside `refused`\n"
                    "too), and when it changes what it names but leaves the project as it was; a step that fails\n"
                    "leaves the project as it was. [asks]: a step that lists, asks, saves or runs; [sets up the\n"
                    "host]: one that sets up the host, which keeps that from project to project; [may keep]:\n"
                    "one that may rightly leave the project as it was (a dialog's Cancel, a member that asks,\n"
                    "a \"no\", an undo of what the project file does not hold).\n"
                    "\nsteps (D is a design's name):\n%s",
                    host::DesignStepsHelp().c_str());
    return 0;
}

} // namespace

static int RunCommand(host::ModuleLoader& module, const std::vector<std::string>& args);

// Splits the host's own options from the command's arguments, settles help and unknown names
// without a module, then loads the module and runs the command. Answers the exit code: 2 for a
// wrong call, 1 for a failed load or a posted error, else what the command gave.
static int Run(int argc, char** argv)
{
    std::string modulePath = host::ModuleLoader::DefaultModulePath();
    std::vector<std::string> args;
    bool registerEngine = true;
    for (int i = 1; i < argc; ++i) {
        // Options are taken wherever they stand, also after the command. An option that needs a
        // value but comes last fails the `i + 1 < argc` test and is passed on as an ordinary
        // argument: "load --module" gives the arguments "load" and "--module".
        if (std::strcmp(argv[i], "--module") == 0 && i + 1 < argc)
            modulePath = argv[++i];
        else if (std::strcmp(argv[i], "--engine-script") == 0 && i + 1 < argc)
            host::SetEngineScript(argv[++i]);
        else if (std::strcmp(argv[i], "--engine-silence") == 0 && i + 1 < argc) {
            if (!host::SetEngineSilence(argv[++i])) {
                // The index was already moved on by the call above, so argv[i] is the refused
                // value, not the option.
                std::fprintf(stderr, "tarvic-host: --engine-silence takes a positive number of seconds, not '%s'\n",
                             argv[i]);
                return 2;
            }
        } else if (std::strcmp(argv[i], "--no-engine-registration") == 0)
            registerEngine = false;
        else
            args.emplace_back(argv[i]);
    }
    // This and the help tests below come before the engine registration and the module load, so
    // help works where the module cannot be loaded.
    if (args.empty()) return usage();
    if (args[0] == "help") {
        // usage answers 2 by its nature; here the text was asked for, so it becomes a success.
        if (args.size() == 1) return usage(stdout) == 2 ? 0 : 1;
        // "help --help" is the help's own usage.
        if (args.size() == 2) return help(args[1] == "--help" || args[1] == "-h" ? args[0] : args[1]);
        return usage();
    }
    // Help is recognised only as the sole argument after the command; with further arguments,
    // "--help" reaches the command like any other word.
    if (args.size() == 2 && (args[1] == "--help" || args[1] == "-h")) return help(args[0]);
    if (!FindCommand(args[0])) return help(args[0]);
    if (registerEngine) host::RegisterEngineBesideHost();

    host::ModuleLoader module;
    if (!module.Load(modulePath)) {
        std::fprintf(stderr, "tarvic-host: cannot load module %s: %s\n", modulePath.c_str(), module.Error().c_str());
        return 1;
    }
    // Every command ends by one rule: an error posted while it ran fails it, also when the
    // command itself took it for a success.
    const host::ErrorMark mark;
    // Built from the mark, so it has to be declared after it; it is also destroyed before it.
    const host::CommandRun run(mark);
    const int rc = RunCommand(module, args);
    std::string why;
    // Only a success is looked at again. A command that failed keeps its own exit code and gets no
    // second message.
    if (rc == 0 && !host::EndOf(mark, true, why)) {
        std::fprintf(stderr, "tarvic-host: %s: %s\n", args[0].c_str(), why.c_str());
        return 1;
    }
    return rc;
}

// Offers the name to the command groups in turn; the first one that claims it runs it. Load, open
// and save are done here, and whatever is left was called with the wrong arguments.
static int RunCommand(host::ModuleLoader& module, const std::vector<std::string>& args)
{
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
    // The number of arguments is part of the test: "open" with two paths falls through to the
    // usage at the end.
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
        // The project read may be saved over itself; nothing else the command reads or a
        // project keeps is written over.
        const outputfiles::KeptProject input(args[1]);
        // Nor a file one of its designs names (their N-port data, tables, includes).
        const outputfiles::DesignFileNotes named;
        // The two objects above are named locals and so live until this branch ends, past the
        // refusal check and the save. Made as temporaries, they would be gone before either ran.
        if (std::string error; !host::NoteProjectDesignFiles(module, args[1], error)) {
            std::fprintf(stderr, "tarvic-host: %s; nothing was saved\n", error.c_str());
            return 1;
        }
        // What reading the project told (a design that did not read whole) fails the command:
        // nothing is written for it.
        if (std::string why; host::CommandFailsSoFar(why)) {
            std::fprintf(stderr, "tarvic-host: %s; nothing was saved\n", why.c_str());
            return 1;
        }
        // An empty answer means that the target may be written. The question comes before Save, so
        // a refusal leaves the target untouched, as its message says.
        if (const std::string refusal = outputfiles::Refusal(args[2], outputfiles::OutputKind::kProject);
            !refusal.empty()) {
            std::fprintf(stderr, "tarvic-host: cannot save project as %s: %s; nothing was saved\n", args[2].c_str(),
                         refusal.c_str());
            return 1;
        }
        // From here on writing may have begun, which is why this message, unlike the ones above,
        // does not say that nothing was saved.
        if (!project.Save(args[2])) {
            std::fprintf(stderr, "tarvic-host: cannot save project %s\n", project.Error().c_str());
            return 1;
        }
        std::printf("project saved: %s\n", args[2].c_str());
        return 0;
    }
    // FindCommand cannot answer null here, since Run has already turned away names that are not in
    // the table.
    std::fprintf(stderr, "usage:\n%s", CommandUsage(*FindCommand(args[0])).c_str());
    return 2;
}

// What a command printed must have reached its standard output (a full disk, /dev/full refuse
// it): the output is flushed and closed, and a command whose output did not get there fails
// with one line naming the cause, whatever it answered itself.
static int OutputWritten(int rc)
{
    // Cleared first, so that an error number left by earlier work is not reported as the cause.
    errno = 0;
    // The flush finds output that still waits in the buffer and cannot be written; ferror finds a
    // write that failed earlier, when the flush itself may have nothing left to do.
    bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
    // An earlier failed write leaves only the stream's error flag and no error number now, so a
    // general input/output error stands in for the cause.
    int cause = errno ? errno : EIO;
    if (written && std::fclose(stdout) != 0 && errno != EBADF) {
        // EBADF: no standard output was given, and nothing was written to it.
        written = false;
        cause = errno;
    }
    if (written) return rc;
    std::fprintf(stderr, "tarvic-host: cannot write the standard output: %s\n", tabfile::SystemCause(cause).c_str());
    // Lost output turns a success into 1; a command that had already failed keeps its own code.
    return rc == 0 ? 1 : rc;
}

// Starts from 1, so a caught exception ends with that code. The output check runs after the
// handlers and therefore covers what was printed before the exception too.
int main(int argc, char** argv)
{
    // No command ends by an exception: whatever escapes is reported as a failure.
    int rc = 1;
    try {
        rc = Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarvic-host: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "tarvic-host: unexpected failure\n");
    }
    return OutputWritten(rc);
}
