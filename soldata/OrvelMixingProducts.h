// Tone and mixing-product names of harmonic-balance results. A mixing product is one integer
// coefficient per tone; its frequency is k1*F1 + ... + kn*Fn. These need no result file: the
// quantity catalogue builds the same names from an analysis's setup.
#pragma once

#include "platform/host/core/AString.h"

#include <cstdint>
#include <vector>

// Appends "F1" .. "Fn" (nothing for n <= 0).
void BuildToneNames(int toneCount, std::vector<AString>& names);

// The mixing products of tones with the given maximum orders, in file order: depth-first over
// the tones, tone 1 varying slowest; every tone but the last takes 0 .. K, then -K .. -1, the
// last tone only 0 .. K. No tones give the one empty product; a negative order gives none.
// Enumerations of more than kMaxMixingProducts products are refused (empty): such orders come
// only from a damaged file and would exhaust memory.
std::vector<std::vector<int>> EnumerateMixingProducts(const std::vector<int>& maxOrders);

// The number of products EnumerateMixingProducts yields (0 when refused or empty).
int64_t CountMixingProducts(const std::vector<int>& maxOrders);

constexpr int64_t kMaxMixingProducts = 1 << 20;

// The name of one product: "DC" for all zeros, else the non-zero terms in tone order, such as
// "2F1-F2" or "-F1+3F2".
AString MixingProductName(const std::vector<int>& product);

// Clears `names` and appends the names of the products; returns their number. Nothing when
// toneCount differs from the number of orders or the enumeration is empty.
int NameMixingProducts(int toneCount, const std::vector<int>& maxOrders, std::vector<AString>& names);
