// The stackup's layers listed by layer types, with the kind, colour and fill pattern a
// layer shows through its stackup face.
#include <gtest/gtest.h>

#include "platform/host/design/Layout.h"

TEST(LayoutTypes, LayersListedByTypesInTheirOrder)
{
    CLayout layout;
    const SLayerColor red{200, 10, 10};
    const Value t(0.0, Units::kLengthDefault);
    // The layers are added in the order of types 2, 5, 1, 0, so a list sorted by type could not
    // pass for one in stackup order.
    layout.AddLayer(AString(), AString(L"Bottom"), 2, AString(L"copper"), t, t, 0, 1, red, true);
    layout.AddLayer(AString(), AString(L"Mask"), 5, AString(), t, t, 1, 0, red, true);
    layout.AddLayer(AString(), AString(L"Core"), 1, AString(L"FR4"), t, t, 1, 4, red, true);
    layout.AddLayer(AString(), AString(L"Top"), 0, AString(L"copper"), t, t, 0, 8, red, true);

    // The types only filter. Mask, of type 5, drops out and the rest keep their order in the
    // collection, giving types 2, 1, 0 although 0, 1, 2 was asked for.
    const auto layers = layout.GetLayers()->GetLayersByTypes({0, 1, 2});
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[0]->GetName(), L"Bottom");
    EXPECT_EQ(layers[1]->GetName(), L"Core");
    EXPECT_EQ(layers[2]->GetName(), L"Top");
    EXPECT_EQ(layers[1]->GetKind(), 1);
    EXPECT_EQ(layers[1]->GetPattern(), 4);
    EXPECT_EQ(layers[1]->GetColor(), red);
    // A type that no layer has gives an empty list.
    EXPECT_TRUE(layout.GetLayers()->GetLayersByTypes({3}).empty());
    EXPECT_EQ(layout.GetLayers()->GetLayersByTypes({5}).size(), 1u);
}
