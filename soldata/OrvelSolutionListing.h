// A readable listing of loaded result data, and the module export through which the stand-in
// host lists a result file: per analysis in file order the name loading gave it, its type and
// kind, its variables, sweeps and values, its point count, its catalogue by domain and
// category and its port impedances; an analysis whose type has no data class is listed as
// skipped.
#pragma once

#include "platform/host/core/AString.h"

#include <string>

class OrvelSolutionData;

std::string ListSolutionData(OrvelSolutionData& data);

// One curve of loaded result data as text: a heading line, then one line per value with its x
// value (or its index when the curve has no x values) and the real value or the real and
// imaginary parts. The analysis is the named one, or the first in file order whose catalogue
// offers the quantity. Domains: "Time" (the default) and any other catalogue domain give the
// real curve, or the complex one for a complex quantity; "Decimated" the min/max outline of a
// transient curve in 100 bins over its time span; "Spectral" the spectrum of a transient
// curve over its time span, 10 harmonics by FFT. Harmonic-balance (oscillator and envelope
// analyses among them), time-varying noise and transfer-function analyses give their curves at
// the first value of each sweep (a line names it): spectra and time waveforms of the mixing
// products, per-product quantities and transducer gains along the first sweep in "Sweep",
// noise quantities and transfer functions along the spot frequencies, envelopes, I/Q channels,
// their spectra and radio-frequency waveforms in the envelope domains. Other analyses answer
// "Spectral" from their catalogue. False with the reason in `error` when there is no such
// analysis or quantity.
bool PrintSolutionCurve(OrvelSolutionData& data, const AString& analysis, const AString& quantity,
                        const AString& domain, std::string& out, std::string& error);

// A network quantity ("S(2,1)", "VSWR(P1)", ...) of a linear-network analysis over its
// frequencies: a heading, then for every combination of the analysis's sweeps (first sweep
// fastest; a line naming the combination when there are sweeps) one line per frequency with the
// real and imaginary parts. The analysis is the named one, else the first linear-network
// analysis in file order. False with the reason in `error` when there is no such analysis, it
// has no network data or the name is no network quantity of it.
bool PrintNetworkQuantity(OrvelSolutionData& data, const AString& analysis, const AString& quantity,
                          std::string& out, std::string& error);
// A design circle ("KCL", "GPCL(gain=10dB)", ...) of a linear-network analysis at the frequency:
// a heading, then per combination of the analysis's sweeps its centre, radius and stability
// flag. False with the reason when the analysis or the circle's data are missing.
bool PrintDesignCircle(OrvelSolutionData& data, const AString& analysis, const AString& circle, double frequency,
                       std::string& out, std::string& error);

// Loads the result file at path and hands what `print` writes to sink, or the reason when the
// file cannot be read or `print` fails; answers 0 or 1. No exception leaves it.
int PrintResultFile(const char* path, void (*sink)(const char* text, void* context), void* context,
                    bool (*print)(OrvelSolutionData& data, const void* request, std::string& out, std::string& error),
                    const void* request);

extern "C" {
// Loads the result file at path (UTF-8) and hands the listing to sink in one piece. Answers 0,
// or 1 when the file cannot be opened or is not a result file (sink then gets the reason).
__attribute__((visibility("default"))) int TarvicListResultFile(const char* path,
                                                                void (*sink)(const char* text, void* context),
                                                                void* context);
// Loads the result file and hands PrintSolutionCurve's text to sink (analysis and domain may be
// null or empty). Answers 0, or 1 with the reason when the file or the curve cannot be read.
__attribute__((visibility("default"))) int TarvicPrintResultCurve(const char* path, const char* quantity,
                                                                  const char* analysis, const char* domain,
                                                                  void (*sink)(const char* text, void* context),
                                                                  void* context);
// PrintNetworkQuantity and PrintDesignCircle of the result file (analysis may be null or empty).
__attribute__((visibility("default"))) int TarvicPrintNetworkQuantity(const char* path, const char* quantity,
                                                                      const char* analysis,
                                                                      void (*sink)(const char* text, void* context),
                                                                      void* context);
__attribute__((visibility("default"))) int TarvicPrintDesignCircle(const char* path, const char* circle,
                                                                   double frequency, const char* analysis,
                                                                   void (*sink)(const char* text, void* context),
                                                                   void* context);
}
