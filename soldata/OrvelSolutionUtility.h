// Quantity names of result data: taking names such as S21, S(10,1), VSWR2, V(out)<1,0> or
// NC(value=*) apart, looking their base names up in the quantity-name table, and building the
// name lists that the per-analysis data and the output-quantity catalogue offer.
#pragma once

#include "platform/host/core/AString.h"

#include <string>
#include <vector>

// The argument of a quantity name: the text between the first "(" and the last character
// (V(out) -> out, V(a(b)) -> a(b)); a name without "(" gives the name less its first character
// (Iq1 -> q1). V() and V( leave `out` unchanged.
void ExtractQuantityArgument(const AString& name, AString& out);
// The argument split at ","; the pieces are appended to `list`. Returns the list's length.
int SplitQuantityArguments(const AString& name, std::vector<AString>& list);

// Base name and 1-based indices: S21 -> (S, 2, 1), S(10,1) -> (S, 10, 1), RHO12 -> (RHO, 12, 1),
// NF -> (NF, 1, 1); "B1" stays whole. Indices are 1 where the name has none. A single index
// character that is not a decimal digit gives 0 (an index no matrix has), and a decimal number
// too large for an int is held at the int range, so that names from files can never yield an
// index the caller could mistake for a valid one by overflow.
void ParseQuantityName(const AString& name, AString& base, int& index1, int& index2);

// Looks a base name up in the quantity-name table (without regard to case). When found:
// category and index are set, complex is whether its values are complex, and the answer is
// true. Otherwise category and index are unchanged, complex is false and the answer false.
bool LookupQuantityType(const AString& base, int& category, int& index, bool& complex);
// The same for the arrays of noise contributions, which the result file keeps under the
// table's noise entries: "NCONTRIP" (the contributions, real) is "NCON", "NCONTRIF" (their
// sideband frequencies, complex) is "NCO". False for any other name (compared exactly).
bool LookupNoiseContributionArray(const AString& name, int& category, int& index, bool& complex);

// Separates a trailing index part in angle brackets: V(out)<1,0> -> V(out) and 1,0. Names
// shorter than three characters, without a final ">", or whose "<" is the first character are
// not split (base = name, indexText empty).
void SplitAngleIndexedName(const AString& name, AString& base, AString& indexText);
// The same with the index part split at "," into `indexList` (appended); returns its length.
int ParseAngleIndexedName(const AString& name, AString& base, std::vector<AString>& indexList);

// Design-circle names: RHOL(gamma=* gain=*) and RHOS(...) give kind 2; NC(value=*),
// GPCS/GPCL/GACS/GACL/RCS/RCL(gain=*) and MCS/MCL(gamma=* gain=* mismatch=*) kind 3; exactly
// "KCS" or "KCL" kind 5. False (kind unchanged) for any other name.
bool ClassifyCircleQuantity(const AString& name, int& kind);

// prefix + row + column for rows and columns up to 9 (S11 .. S22), else prefix(row,column);
// prefix + row alone when columns is 0 or less.
void AppendMatrixQuantityNames(std::vector<AString>& list, const AString& prefix, int rows, int columns);
// prefix(name) when parenthesised, else prefix + name, for every name in order.
void AppendPrefixedNames(std::vector<AString>& list, const AString& prefix, const std::vector<AString>& names,
                         bool parenthesised);
// prefix(a,b) for every a of listA that is not in listB (exact comparison) and every b of
// listB that differs from a without regard to case.
void AppendPairQuantityNames(const AString& prefix, const std::vector<AString>& listA,
                             const std::vector<AString>& listB, std::vector<AString>& out);
// a<b> for every a, then every b.
void AppendIndexedQuantityNames(const std::vector<AString>& listA, const std::vector<AString>& listB,
                                std::vector<AString>& out);
// a<b,c> for every a, then every b, then every c.
void AppendDoubleIndexedQuantityNames(const std::vector<AString>& listA, const std::vector<AString>& listB,
                                      const std::vector<AString>& listC, std::vector<AString>& out);
// Narrow (UTF-8) names from the result file as prefixed names (AppendPrefixedNames).
void AppendQuantityNamesFromNarrow(std::vector<AString>& out, const AString& prefix,
                                   const std::vector<std::string>& names, bool parenthesised);
// Narrow lists handed to AppendPairQuantityNames.
void AppendPairQuantityNamesFromNarrow(const AString& prefix, const std::vector<std::string>& listA,
                                       const std::vector<std::string>& listB, std::vector<AString>& out);
