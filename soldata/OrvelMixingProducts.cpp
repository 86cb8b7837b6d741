/*
 * Enumerates the mixing products of a set of tones and spells their names. CountMixingProducts
 * comes first and bounds the size, so the enumeration allocates only for an accepted count, and
 * the names keep the enumeration's order.
 */
#include "soldata/OrvelMixingProducts.h"

#include <string>

void BuildToneNames(int toneCount, std::vector<AString>& names)
{
    for (int i = 1; i <= toneCount; ++i) names.push_back(AString::Format(L"F%d", i));
}

int64_t CountMixingProducts(const std::vector<int>& maxOrders)
{
    int64_t count = 1;
    for (size_t i = 0; i < maxOrders.size(); ++i) {
        const int64_t k = maxOrders[i];
        if (k < 0) return 0;
        // The last tone takes no negative coefficients: orders 2 and 1 give 5 · 2 = 10 products.
        const int64_t values = i + 1 < maxOrders.size() ? 2 * k + 1 : k + 1;
        // Both factors stay within the limit of 2^20 before they are multiplied, so the 64-bit
        // product cannot overflow.
        if (values > kMaxMixingProducts || count * values > kMaxMixingProducts) return 0;
        count *= values;
    }
    return count;
}

std::vector<std::vector<int>> EnumerateMixingProducts(const std::vector<int>& maxOrders)
{
    std::vector<std::vector<int>> products;
    const int64_t count = CountMixingProducts(maxOrders);
    if (count == 0) return products;
    products.reserve(static_cast<size_t>(count));
    const size_t n = maxOrders.size();
    // The values of each tone in order, then an odometer over them (last tone fastest).
    std::vector<std::vector<int>> values(n);
    for (size_t i = 0; i < n; ++i) {
        const int k = maxOrders[i];
        for (int v = 0; v <= k; ++v) values[i].push_back(v);
        if (i + 1 < n)
            for (int v = -k; v <= -1; ++v) values[i].push_back(v);
    }
    std::vector<size_t> position(n, 0);
    std::vector<int> product(n, 0);
    for (;;) {
        for (size_t i = 0; i < n; ++i) product[i] = values[i][position[i]];
        products.push_back(product);
        // Advances the last tone and carries leftwards; a carry out of tone 1 ends the
        // enumeration. Orders 1 and 1 give (0,0), (0,1), (1,0), (1,1), (-1,0), (-1,1).
        size_t i = n;
        while (i > 0) {
            --i;
            if (++position[i] < values[i].size()) break;
            position[i] = 0;
            if (i == 0) return products;
        }
        // Without tones the carry loop never runs, so this stops after the single empty product.
        if (n == 0) return products;
    }
}

AString MixingProductName(const std::vector<int>& product)
{
    AString name;
    for (size_t i = 0; i < product.size(); ++i) {
        const int k = product[i];
        if (k == 0) continue;
        // A negative coefficient brings its own minus sign, so only positive terms after the first
        // need a separator.
        if (k > 0 && !name.IsEmpty()) name += L"+";
        if (k == -1)
            name += L"-";
        else if (k != 1)
            name += std::to_wstring(k);
        name += L"F";
        name += std::to_wstring(i + 1);
    }
    return name.IsEmpty() ? AString(L"DC") : name;
}

int NameMixingProducts(int toneCount, const std::vector<int>& maxOrders, std::vector<AString>& names)
{
    names.clear();
    if (toneCount < 0 || static_cast<size_t>(toneCount) != maxOrders.size()) return 0;
    for (const std::vector<int>& product : EnumerateMixingProducts(maxOrders))
        names.push_back(MixingProductName(product));
    return static_cast<int>(names.size());
}
