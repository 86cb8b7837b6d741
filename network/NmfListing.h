// Readable listings of parsed NMF models, and the module exports through which the stand-in
// host parses an NMF file and compiles behavioural-model data.
#pragma once

#include <string>

#include "network/NmfReader.h"

// Per model: name, kind, storage, header settings, parameters, columns and data sets.
std::string ListNmfModels(const NmfModelList& models);

extern "C" {
// Parses the NMF file at path and hands `out` the messages of the parse and the listing of
// its models. Answers 0; 1 when the file is missing or gave no model (`error` says why).
__attribute__((visibility("default"))) int TarvicReadNmfFile(const char* path,
                                                             void (*out)(const char* text, void* context),
                                                             void (*error)(const char* text, void* context),
                                                             void* context);
// Reads the stream-form model file at path, compiles it, hands `out` the listing of the
// compiled model and, for every data set and column, the values interpolated at the `count`
// points (with none, at the midpoints between the set's abscissae). Answers 0; 1 when the
// file cannot be read or compiling fails (`error` says why).
__attribute__((visibility("default"))) int TarvicCompileENMFFile(const char* path, const double* points,
                                                                 int count,
                                                                 void (*out)(const char* text, void* context),
                                                                 void (*error)(const char* text, void* context),
                                                                 void* context);
}
