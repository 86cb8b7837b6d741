// A readable listing of behavioural-model data, and the module export through which the
// stand-in host reads a stream-form model file, lists it and writes it back.
#pragma once

#include "platform/host/core/TabFile.h"

#include <cstdint>
#include <string>

class CENMFData;

// Model files larger than this are not read.
constexpr std::uintmax_t kMaxModelFileBytes = 512u << 20;

// Appends to `reason` why a model file could not be read (its read status and the system's cause).
void AppendModelFileReadFailure(std::string& reason, tabfile::ReadStatus status, const std::string& cause);

// Per block: name, model type, spur settings of mixer-spur blocks, definitions and the
// independent variable; per data set: parameter values, columns and rows.
std::string ListENMFData(const CENMFData& data);

extern "C" {
// Reads the stream-form text of the file at path (UTF-8) and hands `out` the listing and then,
// when nmfOut is null, the data written back in the stream form; with nmfOut the data is
// written to that file in the NMF file form instead. Answers 0; 1 when the file cannot be
// read, reading stopped early, or the NMF file cannot be written: `error` then gets the
// reason (and `out` the listing of whatever was read).
__attribute__((visibility("default"))) int TarvicReadENMFFile(const char* path, const char* nmfOut,
                                                              void (*out)(const char* text, void* context),
                                                              void (*error)(const char* text, void* context),
                                                              void* context);
}
