// The eleven dielectric kinds of a substrate definition. Each kind says which records of
// the shared table it writes to the ".SUB" statement and to the "Dielectric" item, in
// which order, how it stacks its layers for the layout, and, for three kinds, its own
// defaults (see DielecKinds.cpp for the tables).
#pragma once

#include "substrate/DielecBase.h"

#define TARVIC_DIELECTRIC_KIND(Class, Kind)                                                           \
    class Class : public CDielecBase {                                                                \
    public:                                                                                           \
        explicit Class(CSubstrateDef* owner) : CDielecBase(owner) {}                                  \
        CDielecBase* Clone() const override { return new Class(*this); }                              \
        int GetKind() const override { return Kind; }                                                 \
        bool BuildLayerStack(std::vector<LayerStackEntry>& stack, const LayerStackEntry& conductor,   \
                             const LayerStackEntry& dielectric, const LayerStackEntry& ground,        \
                             const LayerStackEntry& cover) override;                                  \
        KIND_EXTRAS                                                                                   \
    protected:                                                                                        \
        std::vector<NamedParam> NetlistParams() const override;                                       \
        std::vector<int> BlockParams() const override;                                                \
    };

#define KIND_EXTRAS
TARVIC_DIELECTRIC_KIND(CDielecStripline, 1)
TARVIC_DIELECTRIC_KIND(CDielecOffStripline, 2)
TARVIC_DIELECTRIC_KIND(CDielecCopWaveguide, 3)
TARVIC_DIELECTRIC_KIND(CDielecGrCopWaveguide, 4)
#undef KIND_EXTRAS

// Microstrip and reference kinds store a zero cover height as no cover.
#define KIND_EXTRAS \
protected:          \
    void AfterRead() override;
TARVIC_DIELECTRIC_KIND(CDielecMicrostrip, 0)
TARVIC_DIELECTRIC_KIND(CDielecReference, 10)
#undef KIND_EXTRAS

#define KIND_EXTRAS void InitDefaults() override;
TARVIC_DIELECTRIC_KIND(CDielecSusStripline, 5)
TARVIC_DIELECTRIC_KIND(CDielecSlotline, 6)
TARVIC_DIELECTRIC_KIND(CDielecRectWaveguide, 9)
#undef KIND_EXTRAS

#define KIND_EXTRAS int GetLayerCount() const override { return 4; }
TARVIC_DIELECTRIC_KIND(CDielecFourLayer, 7)
#undef KIND_EXTRAS

#define KIND_EXTRAS int GetLayerCount() const override { return 5; }
TARVIC_DIELECTRIC_KIND(CDielecFiveLayer, 8)
#undef KIND_EXTRAS

#undef TARVIC_DIELECTRIC_KIND
