/*
 * Checks how tone names, mixing product names and product lists are built from a number of tones
 * and one maximum order per tone. The expected lists pin the enumeration order, all-zero product
 * first and last tone fastest, because a product's position is what ties its name to stored
 * values.
 */
#include "soldata/OrvelMixingProducts.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

std::vector<AString> W(std::initializer_list<const wchar_t*> names)
{
    std::vector<AString> out;
    for (const wchar_t* n : names) out.emplace_back(n);
    return out;
}

TEST(MixingProducts, ToneNamesAreAppended)
{
    std::vector<AString> names = W({L"keep"});
    BuildToneNames(3, names);
    EXPECT_EQ(names, W({L"keep", L"F1", L"F2", L"F3"}));
    // A zero or negative count adds nothing and leaves the existing names in place.
    BuildToneNames(0, names);
    BuildToneNames(-2, names);
    EXPECT_EQ(names.size(), 4u);
    names.clear();
    BuildToneNames(12, names);
    EXPECT_EQ(names.back(), AString(L"F12"));
}

TEST(MixingProducts, NamesInFileOrder)
{
    const struct {
        int tones;
        std::vector<int> orders;
        std::vector<AString> names;
    } cases[] = {
        {1, {3}, W({L"DC", L"F1", L"2F1", L"3F1"})},
        {2, {1, 1}, W({L"DC", L"F2", L"F1", L"F1+F2", L"-F1", L"-F1+F2"})},
        {2,
         {2, 1},
         W({L"DC", L"F2", L"F1", L"F1+F2", L"2F1", L"2F1+F2", L"-2F1", L"-2F1+F2", L"-F1", L"-F1+F2"})},
        // No orders at all: the one empty product.
        {0, {}, W({L"DC"})},
        {1, {0}, W({L"DC"})},
        // Counts that disagree with the orders, or a negative order: nothing.
        {2, {3}, {}},
        {1, {1, 1}, {}},
        {-1, {}, {}},
        {2, {2, -1}, {}},
        {1, {-3}, {}},
    };
    for (const auto& c : cases) {
        // The stale entry must be gone afterwards, for refused input as well: unlike
        // BuildToneNames, this call replaces the list.
        std::vector<AString> names = W({L"stale"});
        const int count = NameMixingProducts(c.tones, c.orders, names);
        SCOPED_TRACE(testing::Message() << "tones " << c.tones << ", orders " << c.orders.size());
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(count, static_cast<int>(c.names.size()));
    }
}

TEST(MixingProducts, ProductNamesAndCounts)
{
    const struct {
        std::vector<int> product;
        const wchar_t* name;
    } cases[] = {
        {{2, -1}, L"2F1-F2"}, {{-2, 3}, L"-2F1+3F2"}, {{0, 0, 0}, L"DC"},      {{}, L"DC"},
        {{0, -1, 1}, L"-F2+F3"}, {{0, 12}, L"12F2"},   {{1, 0, -10}, L"F1-10F3"},
    };
    for (const auto& c : cases) EXPECT_EQ(MixingProductName(c.product), AString(c.name));

    // (2K1 + 1) ... (2K(n-1) + 1) (Kn + 1), the all-zero product first.
    EXPECT_EQ(CountMixingProducts({7, 7, 7}), 1800);
    const auto products = EnumerateMixingProducts({7, 7, 7});
    ASSERT_EQ(products.size(), 1800u);
    EXPECT_EQ(products.front(), (std::vector<int>{0, 0, 0}));
    // Negative orders follow the positive ones, from -7 up to -1, so the list ends at -1 for both
    // leading tones.
    EXPECT_EQ(products.back(), (std::vector<int>{-1, -1, 7}));
    std::vector<AString> names;
    EXPECT_EQ(NameMixingProducts(3, {7, 7, 7}, names), 1800);
    EXPECT_EQ(names[1], AString(L"F3"));
    EXPECT_EQ(names.back(), AString(L"-F1-F2+7F3"));
}

TEST(MixingProducts, DamagedOrdersAreRefusedNotEnumerated)
{
    // Orders that only a damaged file holds would ask for billions of products.
    for (const std::vector<int>& orders : {std::vector<int>{INT_MAX}, std::vector<int>{INT_MAX, 0},
                                           std::vector<int>{1000, 1000, 1000}}) {
        // 2001 * 2001 * 1001 is about 4.0e9, beyond a 32-bit int, and INT_MAX + 1 would itself
        // overflow. Such orders count as 0 products.
        EXPECT_EQ(CountMixingProducts(orders), 0);
        std::vector<AString> names = W({L"stale"});
        EXPECT_EQ(NameMixingProducts(static_cast<int>(orders.size()), orders, names), 0);
        EXPECT_TRUE(names.empty());
    }
}

} // namespace
