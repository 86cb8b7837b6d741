// A readable listing of loaded result data, and the module export through which the stand-in
// host lists a result file: per analysis in file order the name loading gave it, its type and
// kind, its variables, sweeps and values, its point count, its catalogue by domain and
// category and its port impedances; an analysis whose type has no data class is listed as
// skipped.
#pragma once

#include <string>

class OrvelSolutionData;

std::string ListSolutionData(OrvelSolutionData& data);

extern "C" {
// Loads the result file at path (UTF-8) and hands the listing to sink in one piece. Answers 0,
// or 1 when the file cannot be opened or is not a result file (sink then gets the reason).
__attribute__((visibility("default"))) int TarvicListResultFile(const char* path,
                                                                void (*sink)(const char* text, void* context),
                                                                void* context);
}
