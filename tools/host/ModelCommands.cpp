/*
 * Runs the commands on model and network files. The reading, compiling and packing happen in
 * functions looked up by name in a loaded module; this code checks the words, passes C callbacks
 * and prints what they collected. Each run has its own Output, whose address goes along as the
 * last argument and returns in the callbacks. The exit code is 2 for wrong usage, 1 when the
 * module lacks the function or reports a failure, and 0 otherwise. IsModelCommand must have
 * accepted the first word, since RunModelCommand treats whatever is neither nmf nor network as
 * enmf.
 */
#include "tools/host/ModelCommands.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace host {

namespace {

using ReadModelFileFn = int (*)(const char*, const char*, void (*)(const char*, void*), void (*)(const char*, void*),
                                void*);

using ReadNmfFileFn = int (*)(const char*, void (*)(const char*, void*), void (*)(const char*, void*), void*);
using ReadNetworkFileFn = int (*)(const char*, const double*, int, int, const char*, int, void (*)(const char*, void*),
                                  void (*)(const char*, void*), void*);
using CompileModelFileFn = int (*)(const char*, const double*, int, void (*)(const char*, void*),
                                   void (*)(const char*, void*), void*);

// Both texts can be filled by one call: what was collected before a failure is printed as well as
// the error.
struct Output {
    std::string text;
    std::string error;
};

// `out` must be the Output passed to the module, as the cast cannot check it. Texts are appended,
// so the module may deliver its listing in pieces.
void CollectText(const char* text, void* out) { static_cast<Output*>(out)->text.append(text); }
void CollectError(const char* text, void* out) { static_cast<Output*>(out)->error.append(text); }

// Numbers separated by commas; false at anything else.
bool ParsePoints(const std::string& text, std::vector<double>& points)
{
    // For "1,2.5" the first round takes "1" and moves to 2, the second takes "2.5" and moves to 6,
    // past the length of 5. "1," comes back with the start equal to the length, finds an empty
    // item and is refused, as is an empty text.
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string item = text.substr(start, comma - start);
        char* end = nullptr;
        const double v = std::strtod(item.c_str(), &end);
        // strtod stops at the first character it cannot use, so "3GHz" leaves `end` at the G and
        // fails. Numbers taken before the bad item remain in `points`.
        if (item.empty() || *end != '\0')
            return false;
        points.push_back(v);
        start = comma + 1;
    }
    return !points.empty();
}

// Turns any non-zero result into exit code 1. No line end is added to the error, so the text has
// to bring its own.
int Finish(const Output& output, int rc)
{
    std::fputs(output.text.c_str(), stdout);
    if (rc != 0) {
        std::fprintf(stderr, "tarvic-host: %s", output.error.c_str());
        return 1;
    }
    return 0;
}

int RunNmfCommand(const ModuleLoader& module, const std::vector<std::string>& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: tarvic-host nmf <file>\n");
        return 2;
    }
    // The symbol has no type of its own. The cast relies on the exported function having exactly
    // this signature, so a change to one side needs the same change to the other; this holds for
    // every lookup here.
    auto read = reinterpret_cast<ReadNmfFileFn>(module.Symbol("TarvicReadNmfFile"));
    if (!read) {
        std::fprintf(stderr, "tarvic-host: the module cannot read NMF files\n");
        return 1;
    }
    Output output;
    // The module's function has returned before the body of Finish starts, and `output` is passed
    // by reference, so Finish sees all that the callbacks stored.
    return Finish(output, read(args[1].c_str(), CollectText, CollectError, &output));
}

int RunCompileCommand(const ModuleLoader& module, const std::vector<std::string>& args)
{
    std::vector<double> points;
    // RunModelCommand has already found --compile in args[2], so only the count and the optional
    // --at are checked. Without --at the module gets a count of 0.
    const bool ok = args.size() == 3 || (args.size() == 5 && args[3] == "--at" && ParsePoints(args[4], points));
    if (!ok) {
        std::fprintf(stderr, "usage: tarvic-host enmf <file> --compile [--at X[,X...]]\n");
        return 2;
    }
    auto compile = reinterpret_cast<CompileModelFileFn>(module.Symbol("TarvicCompileENMFFile"));
    if (!compile) {
        std::fprintf(stderr, "tarvic-host: the module cannot compile model files\n");
        return 1;
    }
    Output output;
    return Finish(output, compile(args[1].c_str(), points.data(), static_cast<int>(points.size()), CollectText,
                                  CollectError, &output));
}

int RunNetworkCommand(const ModuleLoader& module, const std::vector<std::string>& args)
{
    std::vector<double> points;
    bool raw = false;
    bool list = false;
    const char* quantity = nullptr;
    bool ok = args.size() >= 2;
    // An option with a value takes the next word and steps over it. A missing value, a second --at
    // or a second --quantity fails its branch and reaches the last one, which refuses the command.
    for (size_t i = 2; ok && i < args.size(); ++i) {
        if (args[i] == "--raw")
            raw = true;
        else if (args[i] == "--list")
            list = true;
        else if (args[i] == "--at" && i + 1 < args.size() && points.empty())
            ok = ParsePoints(args[++i], points);
        else if (args[i] == "--quantity" && i + 1 < args.size() && !quantity)
            quantity = args[++i].c_str();
        else
            ok = false;
    }
    // --quantity and --list each stand alone, while --at and --raw may be combined. "--list --raw"
    // therefore ends in the usage text.
    if (!ok || (quantity && (list || raw || !points.empty())) || (list && (raw || !points.empty()))) {
        std::fprintf(stderr, "usage: tarvic-host network <file> [--at F[,F...]] [--raw] | --quantity NAME | --list\n");
        return 2;
    }
    auto read = reinterpret_cast<ReadNetworkFileFn>(module.Symbol("TarvicReadNetworkFile"));
    if (!read) {
        std::fprintf(stderr, "tarvic-host: the module cannot read network solutions\n");
        return 1;
    }
    Output output;
    // `quantity` stays null without its option; otherwise it points into `args`, which outlives
    // the call.
    return Finish(output, read(args[1].c_str(), points.data(), static_cast<int>(points.size()), raw ? 1 : 0,
                               quantity, list ? 1 : 0, CollectText, CollectError, &output));
}

using PackNetworkFileFn = int (*)(const char*, int, void (*)(const char*, size_t, void*), void (*)(const char*, void*),
                                  void*);
using UnpackNetworkFileFn = int (*)(const char*, void (*)(const char*, void*), void (*)(const char*, void*), void*);

// Takes the size along because packed bytes may include zeros, at which CollectText would end the
// text.
void CollectBytes(const char* bytes, size_t size, void* out) { static_cast<Output*>(out)->text.append(bytes, size); }

// "network pack <file> [--binary]": the packed string on stdout, as written (binary bytes too).
int RunNetworkPackCommand(const ModuleLoader& module, const std::vector<std::string>& args)
{
    // args[1] holds the word "pack", which puts the file in args[2] and the option in args[3].
    const bool binary = args.size() == 4 && args[3] == "--binary";
    if (args.size() != 3 && !binary) {
        std::fprintf(stderr, "usage: tarvic-host network pack <file> [--binary]\n");
        return 2;
    }
    auto pack = reinterpret_cast<PackNetworkFileFn>(module.Symbol("TarvicPackNetworkFile"));
    if (!pack) {
        std::fprintf(stderr, "tarvic-host: the module cannot pack network solutions\n");
        return 1;
    }
    Output output;
    const int rc = pack(args[2].c_str(), binary ? 1 : 0, CollectBytes, CollectError, &output);
    // Written by size, since fputs would stop at the first zero byte of the binary form. For that
    // reason this command does not use Finish.
    std::fwrite(output.text.data(), 1, output.text.size(), stdout);
    if (rc != 0) {
        std::fprintf(stderr, "tarvic-host: %s", output.error.c_str());
        return 1;
    }
    return 0;
}

// "network unpack <file>": the packed text of the file unpacked and listed.
int RunNetworkUnpackCommand(const ModuleLoader& module, const std::vector<std::string>& args)
{
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: tarvic-host network unpack <file>\n");
        return 2;
    }
    auto unpack = reinterpret_cast<UnpackNetworkFileFn>(module.Symbol("TarvicUnpackNetworkFile"));
    if (!unpack) {
        std::fprintf(stderr, "tarvic-host: the module cannot unpack network solutions\n");
        return 1;
    }
    Output output;
    return Finish(output, unpack(args[2].c_str(), CollectText, CollectError, &output));
}

} // namespace

bool IsModelCommand(const std::string& command)
{
    // A command added here also needs its branch in RunModelCommand, or it would be run as enmf.
    return command == "enmf" || command == "nmf" || command == "network";
}

const char* ModelCommandsUsage()
{
    // The adjacent pieces form one string literal, so the caller has nothing to free. The text is
    // separate from the parsers and has to be changed along with them.
    return "  enmf <file> [--nmf OUT]   read behavioural-model data in the stream form, list its\n"
           "                            blocks, definitions and rows, and write it back as stream\n"
           "                            text (or to OUT as an NMF file)\n"
           "  enmf <file> --compile [--at X[,X...]]\n"
           "                            compile the model data (dB units into linear values) and\n"
           "                            print each column interpolated at the points (default: the\n"
           "                            midpoints between a data set's abscissae)\n"
           "  nmf <file>                parse an NMF model file and list its models\n"
           "  network <file> [--at F[,F...]] [--raw]\n"
           "                            read a \"SolutionData\" block file (text or binary) and list\n"
           "                            its kind, ports and modes, frequencies, and S, Y, Z at the\n"
           "                            frequencies (default: all), post-processed or raw\n"
           "  network <file> --quantity NAME | --list\n"
           "                            print a quantity (\"S(2,1)\", \"VSWR2\", \"S(1,1,Zo=75)\")\n"
           "                            over the frequencies, or list the quantity categories\n"
           "  network pack <file> [--binary]\n"
           "                            pack the solution of a \"SolutionData\" block file as the\n"
           "                            engine asks for it (text, or the binary form) to stdout\n"
           "  network unpack <file>     unpack a packed solution and list it as network does\n";
}

int RunModelCommand(const ModuleLoader& module, const std::vector<std::string>& args)
{
    if (args[0] == "nmf")
        return RunNmfCommand(module, args);
    // Tested before the general network form, which would take "pack" for a file name. A file that
    // really has this name can be given as "./pack".
    if (args[0] == "network" && args.size() >= 2 && args[1] == "pack")
        return RunNetworkPackCommand(module, args);
    if (args[0] == "network" && args.size() >= 2 && args[1] == "unpack")
        return RunNetworkUnpackCommand(module, args);
    if (args[0] == "network")
        return RunNetworkCommand(module, args);
    if (args.size() >= 3 && args[2] == "--compile")
        return RunCompileCommand(module, args);
    // What remains is enmf without --compile: two words read and list the file, four words with
    // --nmf also name a file to write.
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
    // The second argument is null when no NMF file was asked for.
    const int rc = read(args[1].c_str(), nmf ? args[3].c_str() : nullptr, CollectText, CollectError, &output);
    std::fputs(output.text.c_str(), stdout);
    if (rc != 0) {
        std::fprintf(stderr, "tarvic-host: %s", output.error.c_str());
        return 1;
    }
    return 0;
}

} // namespace host
