// Behavioural-model export of circuit results: a harmonic-balance solution becomes an ENMF model
// of output power and AM/PM phase per harmonic against input power, a linear-network solution
// one of S or Y parameters and noise figure against frequency; one data set per combination
// of the solution's other swept variables.
#pragma once

#include "platform/host/core/AString.h"

#include <map>
#include <string>
#include <vector>

class OrvelSimDataExtractor;
class OrvelSolutionData;

// One combination of swept variables: name -> value ("$x" keyed "_$x", temperatures in Cel).
using SweepCombination = std::map<AString, double>;

// The combinations of the extractor's sweeps other than the primary one (first sweep fastest).
// A primary name given empty becomes the first sweep's name. False without an extractor,
// without sweeps, when the primary sweep is not among them, or when the combinations would
// exceed what a model can hold (a million).
bool EnumerateSweepCombinations(const OrvelSimDataExtractor* extractor, std::vector<SweepCombination>& combinations,
                                std::vector<std::vector<double>>& firstSweepValues, AString* primaryName);

// The packed stream text of the model; false (and `packed` unchanged) when the export fails.
// The quantity names are not read for harmonic balance; for a linear network they name the
// model's columns (S(1,1) ... or Y(1,1) ..., ports² of them).
bool ExportHBSolutionToENMF(const AString& analysis, const OrvelSimDataExtractor* extractor,
                            OrvelSolutionData* data, const std::vector<AString>& names, AString& packed);
bool ExportLNASolutionToENMF(const AString& analysis, const OrvelSimDataExtractor* extractor,
                             OrvelSolutionData* data, const std::vector<AString>& names, AString& packed);

// The behavioural model of one harmonic-balance or linear-network analysis of loaded result data,
// with the analysis's own sweeps as the solution's sweeps (a linear network's columns are its
// S parameters): the stream text in `out`, and, when `nmfPath` is not empty, the model written
// there as an NMF file. False with the reason in `error`.
bool PrintSolutionEnmf(OrvelSolutionData& data, const AString& analysis, const AString& nmfPath, std::string& out,
                       std::string& error);

extern "C" {
// PrintSolutionEnmf of the result file at path (UTF-8; nmfPath may be null or empty). Answers 0,
// or 1 with the reason handed to sink.
__attribute__((visibility("default"))) int TarvicExportResultEnmf(const char* path, const char* analysis,
                                                                  const char* nmfPath,
                                                                  void (*sink)(const char* text, void* context),
                                                                  void* context);
}
