/*
 * Turns the words of one "result" command line into a single call of the module and reports how it
 * ended. The words are checked in full first: option pairs, one request at most, and options that
 * belong together. Then the entry point for the request is looked up by name and called with C
 * strings and a text callback. What the module says gathers in one string, which goes to stdout on
 * success and to stderr on failure. The exit code is 0 for success, 1 for a missing entry point or
 * a failed call and 2 for bad arguments.
 */
#include "tools/host/ResultCommands.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace host {

namespace {

using ListResultFileFn = int (*)(const char*, void (*)(const char*, void*), void*);
using PrintResultCurveFn = int (*)(const char*, const char*, const char*, const char*, void (*)(const char*, void*),
                                   void*);
using PrintNetworkQuantityFn = int (*)(const char*, const char*, const char*, void (*)(const char*, void*), void*);
using PrintDesignCircleFn = int (*)(const char*, const char*, double, const char*, void (*)(const char*, void*),
                                    void*);
using ExportResultEnmfFn = int (*)(const char*, const char*, const char*, void (*)(const char*, void*), void*);

using PrintOscillatorFn = int (*)(const char*, const char*, void (*)(const char*, void*), void*);

// Callback handed to the module's entry points: `out` must be the address of a std::string, as it
// comes back untyped. It appends, so a text delivered in several calls ends up whole and in order.
void Collect(const char* text, void* out) { static_cast<std::string*>(out)->append(text); }

// "result <file> --oscillator [--analysis A]": the oscillator view of the file.
bool IsOscillatorRequest(const std::vector<std::string>& args)
{
    // The position matters: the word must directly follow the file. In "result f --analysis A
    // --oscillator" it is met by the pair loop of RunResultCommand instead, as a last option
    // without a value, and gives the usage text.
    return args.size() >= 3 && args[2] == "--oscillator";
}

int RunOscillatorRequest(const ModuleLoader& module, const std::vector<std::string>& args)
{
    std::string analysis;
    // Two lengths are accepted: three words with no analysis, or five with "--analysis A". With
    // three, `analysis` stays empty and the module receives "", not null.
    if (args.size() == 5 && args[3] == "--analysis") {
        analysis = args[4];
    } else if (args.size() != 3) {
        std::fputs("usage: tarvic-host result <file> --oscillator [--analysis A]\n", stderr);
        return 2;
    }
    // The symbol comes back untyped, so the alias in the cast is the sole record of the signature
    // here. It must match the module's export exactly, since the compiler cannot check the two
    // against each other.
    auto print = reinterpret_cast<PrintOscillatorFn>(module.Symbol("TarvicPrintOscillator"));
    if (!print) {
        std::fprintf(stderr, "tarvic-host: the module cannot print oscillators\n");
        return 1;
    }
    std::string text;
    // The same string takes both the listing and the reason of a failure; a nonzero return tells
    // which one it holds. No line end is added in either case, so the text is printed just as the
    // module gave it.
    if (print(args[1].c_str(), analysis.c_str(), Collect, &text) != 0) {
        std::fprintf(stderr, "tarvic-host: %s", text.c_str());
        return 1;
    }
    std::fputs(text.c_str(), stdout);
    return 0;
}

} // namespace

bool IsResultCommand(const std::string& command) { return command == "result"; }

const char* ResultCommandsUsage()
{
    return "  result <file>             list a simulator result file: analyses, sweeps, points,\n"
           "                            catalogues and port impedances\n"
           "  result <file> --curve NAME [--analysis A] [--domain D]\n"
           "                            print a curve of a DC or transient analysis; D is Time\n"
           "                            (default), Decimated or Spectral\n"
           "                            harmonic-balance analyses: D is Time, Spectral or Sweep\n"
           "                            (per product: V(out)<F1>, TG(out,in)<F1,F1>); noise and\n"
           "                            transfer-function analyses: D is Noise (NF(out), CG(out))\n"
           "                            or Transfer Function (TF<input,sideband>)\n"
           "                            envelope analyses: D is Time (waveform, Ich(V(out))<F1>,\n"
           "                            IQ(V(out))<F1>), Transient Time, Time-Frequency or Spectral\n"
           "                            (V(out)<F1>); oscillator analyses also Sweep\n"
           "                            (F(Oscillation)) and Oscillator (I(Probe))\n"
           "  result <file> --network NAME [--analysis A]\n"
           "                            print a network quantity (S(2,1), VSWR(P1), ...) of a\n"
           "                            linear network analysis over its frequencies\n"
           "  result <file> --circle NAME --at F [--analysis A]\n"
           "                            print a design circle (KCL, GPCL(gain=10dB), NC(value=2dB),\n"
           "                            ...) at the frequency F in hertz: centre, radius, flag\n"
           "  result <file> --export-enmf ANALYSIS [--nmf OUT]\n"
           "                            print the behavioural model (ENMF stream text) of a\n"
           "                            harmonic-balance or linear network analysis; write it\n"
           "                            as an NMF file OUT\n"
           "  result <file> --oscillator [--analysis A]\n"
           "                            print an oscillator analysis: its oscillation frequencies\n"
           "                            and probe current per variation\n";
}

int RunResultCommand(const ModuleLoader& module, const std::vector<std::string>& args)
{
    // This must come before the option loop: --oscillator takes no value of its own, while the
    // loop reads the words strictly as option and value.
    if (IsOscillatorRequest(args)) return RunOscillatorRequest(module, args);
    const char* usage = "usage: tarvic-host result <file> [--curve NAME [--analysis A] [--domain D] | --network NAME "
                        "[--analysis A] | --circle NAME --at F [--analysis A] | --export-enmf ANALYSIS [--nmf OUT]]\n";
    std::string curve, network, circle, analysis, domain, at, enmf, nmf;
    bool hasCurve = false, hasNetwork = false, hasCircle = false, hasAt = false, hasDomain = false, hasEnmf = false,
         hasNmf = false;
    // Words 0 and 1 are the command and the file, so options start at 2 and go by twos: for
    // "result f --curve V(out)" the loop runs once, with i = 2. An option given twice keeps its
    // last value.
    for (size_t i = 2; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) {
            std::fputs(usage, stderr);
            return 2;
        }
        if (args[i] == "--curve") {
            curve = args[i + 1];
            hasCurve = true;
        } else if (args[i] == "--network") {
            network = args[i + 1];
            hasNetwork = true;
        } else if (args[i] == "--circle") {
            circle = args[i + 1];
            hasCircle = true;
        } else if (args[i] == "--at") {
            at = args[i + 1];
            hasAt = true;
        } else if (args[i] == "--analysis") {
            analysis = args[i + 1];
        } else if (args[i] == "--export-enmf") {
            enmf = args[i + 1];
            hasEnmf = true;
        } else if (args[i] == "--nmf") {
            nmf = args[i + 1];
            hasNmf = true;
        } else if (args[i] == "--domain") {
            domain = args[i + 1];
            hasDomain = true;
        } else {
            std::fputs(usage, stderr);
            return 2;
        }
    }
    // One request at a time; --domain belongs to --curve, --at to --circle and --nmf to --export-enmf.
    const int requests = int(hasCurve) + int(hasNetwork) + int(hasCircle) + int(hasEnmf);
    // The size test comes first because args[1] is read below without a further check. With no
    // request the file must stand alone, so "result f --analysis A" (four words, no request) is
    // refused. --circle and --at must come together, hence the inequality: either one without the
    // other makes the flags differ.
    if (args.size() < 2 || requests > 1 || (requests == 0 && args.size() != 2) || (hasDomain && !hasCurve) ||
        hasAt != hasCircle || (hasNmf && !hasEnmf)) {
        std::fputs(usage, stderr);
        return 2;
    }
    double frequency = 0;
    if (hasCircle) {
        char* end = nullptr;
        // The whole word must be a number: "1e9" passes, while "1GHz" stops at the G and is
        // refused. The test for an empty text is needed because there strtod leaves `end` on the
        // terminator, which looks like a full read. "inf", "nan" and an overflowing "1e999" parse,
        // and are caught by isfinite.
        frequency = std::strtod(at.c_str(), &end);
        if (at.empty() || end == nullptr || *end != '\0' || !std::isfinite(frequency)) {
            std::fprintf(stderr, "tarvic-host: --at needs a frequency in hertz, not \"%s\"\n", at.c_str());
            return 2;
        }
    }
    std::string text;
    int rc = 0;
    // One branch runs, as at most one request flag is set here. Each looks up just the entry point
    // it needs, so a module lacking one of them can still serve the other requests. Options not
    // given are passed as empty strings.
    if (hasCurve) {
        auto print = reinterpret_cast<PrintResultCurveFn>(module.Symbol("TarvicPrintResultCurve"));
        if (!print) {
            std::fprintf(stderr, "tarvic-host: the module cannot print result curves\n");
            return 1;
        }
        rc = print(args[1].c_str(), curve.c_str(), analysis.c_str(), domain.c_str(), Collect, &text);
    } else if (hasNetwork) {
        auto print = reinterpret_cast<PrintNetworkQuantityFn>(module.Symbol("TarvicPrintNetworkQuantity"));
        if (!print) {
            std::fprintf(stderr, "tarvic-host: the module cannot print network quantities\n");
            return 1;
        }
        rc = print(args[1].c_str(), network.c_str(), analysis.c_str(), Collect, &text);
    } else if (hasCircle) {
        auto print = reinterpret_cast<PrintDesignCircleFn>(module.Symbol("TarvicPrintDesignCircle"));
        if (!print) {
            std::fprintf(stderr, "tarvic-host: the module cannot print design circles\n");
            return 1;
        }
        rc = print(args[1].c_str(), circle.c_str(), frequency, analysis.c_str(), Collect, &text);
    } else if (hasEnmf) {
        auto exportModel = reinterpret_cast<ExportResultEnmfFn>(module.Symbol("TarvicExportResultEnmf"));
        if (!exportModel) {
            std::fprintf(stderr, "tarvic-host: the module cannot export behavioural models\n");
            return 1;
        }
        // `nmf` is empty unless --nmf was given, so the module gets an empty output name when the
        // model is just to be printed.
        rc = exportModel(args[1].c_str(), enmf.c_str(), nmf.c_str(), Collect, &text);
    } else {
        auto list = reinterpret_cast<ListResultFileFn>(module.Symbol("TarvicListResultFile"));
        if (!list) {
            std::fprintf(stderr, "tarvic-host: the module cannot list result files\n");
            return 1;
        }
        rc = list(args[1].c_str(), Collect, &text);
    }
    // Nothing has gone to stdout yet at this point, so a failed call leaves no partial listing
    // there for a script reading the output.
    if (rc != 0) {
        std::fprintf(stderr, "tarvic-host: %s", text.c_str());
        return 1;
    }
    std::fputs(text.c_str(), stdout);
    return 0;
}

} // namespace host
