// Result files shared by the reader tests and the fuzz seed generator.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "resultfile/testsupport/sdf_writer.h"

namespace sdfw {

// Value stored for point p, element e of the sample matrices (imaginary part: its negative).
inline double sample_value(uint64_t p, uint64_t e) { return double(p) * 100.0 + double(e); }

// A harmonic-balance-like analysis:
// - categories "OUTS" (4 names), "POWR" (2), "PWRI" (1), "NOUT" (2), "IRNN" (1), "SXXD", "SXXI";
// - default names: currents I1, I2; voltages n1, N2, n3 (11 element positions, 6 points);
// - two sweeps (values 1, 2, 3 and 10, 20; strides 1 and 3) and a table of 6 points;
// - sub-result 0: default names, flag set, metadata 1, matrices a000 (RDBL 6 x 11, axes RDBL
//   and TXTS), a001 (CDBL 6 x 11 blocked along dimension 1 by 4 rows, padded), a007 (INT 2 x 2)
//   and B120 (RDBL 3 x 4 with a blank axis);
// - sub-result 1: own names (one current "Ix", two voltages), an initial analysis "DC" whose
//   own sub-result again has an initial analysis "OP".
analysis_def sample_analysis(bool big_endian);
// The sample file: analysis 0 as above (metadata 1), analysis 1 "TRAN" without metadata or
// sub-results, and metadata entries A (members: "b" a structure with "x" RDBL, "a" RDBL) and
// B (members "t" TXTS, "c" CDBL, "i" INT, "y" BOOL, "s" a SEQ of RDBL parts).
file_def sample_file(bool big_endian);

// A file of one analysis of the type with a single point and one 1 x 1 matrix holding 0: enough
// for a solution to load it, the values coming from elsewhere (scripted analysis classes).
bytes single_point_file(const std::string& type);

// Small files for the fuzz seeds: (name, bytes).
std::vector<std::pair<std::string, bytes>> seed_files();

} // namespace sdfw
