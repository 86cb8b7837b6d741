// A readable listing of a network solution read from a "SolutionData" block file, and the
// module export through which the stand-in host lists one and evaluates its quantities.
#pragma once

#include <string>
#include <vector>

class CNetworkDataSolution;

// Kind, solution type, ports and modes, matrix entries, post-processing and frequencies, and
// the interpolation basis of a field-solver sweep (band, ranges, sample order); then S (with
// Zpi, Zpv and Zvi of field-solver points), Y and Z at each of `at` (the stored frequencies
// when empty), post-processed unless raw. A point that gives no matrix of a kind, or only a
// singular derivation, says so. Frequencies of `at` between the stored ones are interpolated
// as the sweep allows (the point is marked so); terminal points (a field-solver terminal
// sweep, a terminal setup's view) add their port impedances and T and P, and the
// differential pairs of the solution or its setup are listed.
std::string ListNetworkSolution(CNetworkDataSolution& solution, const std::vector<double>& at, bool raw);

// The network solution of the "SolutionData" block of the file at path (block text or
// binary block form), through the solution factory; the caller owns it. Null when the file
// cannot be read or gives no solution: the reason is appended to `reason`.
CNetworkDataSolution* ReadNetworkSolutionFile(const char* path, std::string& reason);

extern "C" {
// Reads the "SolutionData" block of the file at path (block text or binary block form)
// through the solution factory and hands `out`:
//  - with `quantity`: the quantity's complex value at every stored frequency, through the
//    network post-processor;
//  - with `list` (and no quantity): the post-processor's categories and their names;
//  - else the listing of ListNetworkSolution at the `count` frequencies of `at`.
// Answers 0; 1 when the file cannot be read or gives no solution, or the quantity name is
// refused: `error` then gets the reason.
__attribute__((visibility("default"))) int TarvicReadNetworkFile(const char* path, const double* at, int count,
                                                                 int raw, const char* quantity, int list,
                                                                 void (*out)(const char* text, void* context),
                                                                 void (*error)(const char* text, void* context),
                                                                 void* context);
}
