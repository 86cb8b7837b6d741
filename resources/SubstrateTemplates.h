// Dialog templates of the substrate definition dialog (3026), its eleven dielectric pages
// and its three metal pages; the pages are child dialogs placed in the dialog's
// "Dielectric" and "Trace Metallization" groups.
#pragma once

#include "platform/mfc/Resources.h"

namespace tarvic_res::substrate {

// The right edges meet at x 342: the picture (232 + 110), both groups (7 + 335) and Cancel (292 +
// 50). List 1007 sits at y 198 across the top border of the metal group at y 200, so it has to
// move with that group. Its three choices follow the order of the three metal arrays below, and
// the first is quoted word for word in string 38586.
inline constexpr ControlResource kDefinitionControls[] = {
    {-1, ControlKind::Static, L"Substrate Name:", 7, 9, 60, 8},
    {3023, ControlKind::Edit, L"", 70, 7, 150, 14},
    {-1, ControlKind::Static, L"Substrate Type:", 7, 27, 60, 8},
    {3057, ControlKind::DropList, L"", 70, 25, 150, 120},
    {3025, ControlKind::Static, L"", 232, 5, 110, 36},
    {3058, ControlKind::GroupBox, L"Dielectric", 7, 45, 335, 150},
    {1034, ControlKind::GroupBox, L"Trace Metallization", 7, 200, 335, 110},
    {1007, ControlKind::DropList,
     L"Specify by Material or Resistivity\nSpecify by Stackup Layer\nSpecify by Surface Resistivity\n", 110, 198,
     180, 60},
    {1, ControlKind::DefPushButton, L"OK", 232, 315, 50, 14},
    {2, ControlKind::PushButton, L"Cancel", 292, 315, 50, 14},
};

// What every dielectric page but the reference page shows below its fields.
#define TARVIC_DIELECTRIC_REFERENCE_CONTROLS                                                                 \
    {3055, ControlKind::PushButton, L"Select ..."}, {3056, ControlKind::PushButton, L"Edit"},                  \
        {3186, ControlKind::Static, L"Layer"}, {                                                             \
        3187, ControlKind::Static, L"Material "                                                              \
    }
// Label, value and unit list of one field, given without position or size. The macros from here to
// TAND expand to several entries with no comma after the last, so the array using them writes it.
// A field keeps its ids on each page that has it, so the same lookup works across pages, but a
// macro may appear only once per page.
#define TARVIC_DIELECTRIC_H {-1, ControlKind::Static, L"H"}, {3052, ControlKind::Edit, L""}, {3024, ControlKind::DropList, L""}
// Value 3046 pairs with unit list 3053; the distance between the two ids differs from field to
// field, so one cannot be computed from the other.
#define TARVIC_DIELECTRIC_HU {-1, ControlKind::Static, L"Hu"}, {3046, ControlKind::Edit, L""}, {3053, ControlKind::DropList, L""}
// Used only by the pages that show three heights: the coplanar waveguide page and the array shared
// by suspended stripline and slotline.
#define TARVIC_DIELECTRIC_HL {-1, ControlKind::Static, L"HL"}, {3064, ControlKind::Edit, L""}, {3067, ControlKind::DropList, L""}
// Takes the place of H on the two stripline pages. The ids differ from those of H, so code that
// looks up 3052 finds nothing on those pages.
#define TARVIC_DIELECTRIC_B {-1, ControlKind::Static, L"B"}, {3060, ControlKind::Edit, L""}, {3061, ControlKind::DropList, L""}
// This field and TAND have no unit list, so there is only a value to read.
#define TARVIC_DIELECTRIC_ER {-1, ControlKind::Static, L"Er"}, {3047, ControlKind::Edit, L""}
#define TARVIC_DIELECTRIC_TAND {-1, ControlKind::Static, L"TAND"}, {3048, ControlKind::Edit, L""}

// The only dielectric page with TANM, MSat and MRem; like Er and TAND they are values without a
// unit list.
inline constexpr ControlResource kMicrostripControls[] = {
    TARVIC_DIELECTRIC_H, TARVIC_DIELECTRIC_HU, TARVIC_DIELECTRIC_ER, TARVIC_DIELECTRIC_TAND,
    {-1, ControlKind::Static, L"TANM"}, {3049, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"MSat"}, {3050, ControlKind::Edit, L""},
    {-1, ControlKind::Static, L"MRem"}, {3051, ControlKind::Edit, L""},
    TARVIC_DIELECTRIC_REFERENCE_CONTROLS,
};
// The shortest of the pages with a thickness: B, Er and TAND, then the reference controls, 3 + 2 +
// 2 + 4 = 11 entries.
inline constexpr ControlResource kStriplineControls[] = {
    TARVIC_DIELECTRIC_B, TARVIC_DIELECTRIC_ER, TARVIC_DIELECTRIC_TAND, TARVIC_DIELECTRIC_REFERENCE_CONTROLS,
};
// The stripline page plus BL, which is written out in place because no other page uses it.
inline constexpr ControlResource kOffStriplineControls[] = {
    TARVIC_DIELECTRIC_B, {-1, ControlKind::Static, L"BL"}, {3062, ControlKind::Edit, L""},
    {3063, ControlKind::DropList, L""}, TARVIC_DIELECTRIC_ER, TARVIC_DIELECTRIC_TAND,
    TARVIC_DIELECTRIC_REFERENCE_CONTROLS,
};
// Differs from the grounded page below only by the additional HL field.
inline constexpr ControlResource kCopWaveguideControls[] = {
    TARVIC_DIELECTRIC_H, TARVIC_DIELECTRIC_HU, TARVIC_DIELECTRIC_HL, TARVIC_DIELECTRIC_ER, TARVIC_DIELECTRIC_TAND,
    TARVIC_DIELECTRIC_REFERENCE_CONTROLS,
};
// The microstrip fields without TANM, MSat and MRem.
inline constexpr ControlResource kGrCopWaveguideControls[] = {
    TARVIC_DIELECTRIC_H, TARVIC_DIELECTRIC_HU, TARVIC_DIELECTRIC_ER, TARVIC_DIELECTRIC_TAND,
    TARVIC_DIELECTRIC_REFERENCE_CONTROLS,
};
// The suspended stripline and the slotline share their fields.
inline constexpr ControlResource kSuspendedControls[] = {
    TARVIC_DIELECTRIC_H, TARVIC_DIELECTRIC_HU, TARVIC_DIELECTRIC_HL, TARVIC_DIELECTRIC_ER, TARVIC_DIELECTRIC_TAND,
    TARVIC_DIELECTRIC_REFERENCE_CONTROLS,
};
// Serves two pages, 3034 and 3138, and has one set of fields for whichever layer is being shown,
// starting with layer 1. The labels H1, Er1 and TAND1 have ids of their own instead of -1, so they
// can be addressed and renumbered. That is why the field macros are not used here, although the
// value and unit ids are the same as theirs.
inline constexpr ControlResource kMultiLayerControls[] = {
    {-1, ControlKind::Static, L"Layer"}, {3072, ControlKind::Edit, L"1"}, {3073, ControlKind::Custom, L""},
    {3123, ControlKind::Static, L"H1"}, {3052, ControlKind::Edit, L""}, {3024, ControlKind::DropList, L""},
    {3124, ControlKind::Static, L"Er1"}, {3047, ControlKind::Edit, L""},
    {3125, ControlKind::Static, L"TAND1"}, {3048, ControlKind::Edit, L""},
    TARVIC_DIELECTRIC_REFERENCE_CONTROLS,
};
// Has no length field, and so no unit list at all; Ur is found only here.
inline constexpr ControlResource kRectWaveguideControls[] = {
    TARVIC_DIELECTRIC_ER, {-1, ControlKind::Static, L"Ur"}, {3071, ControlKind::Edit, L""}, TARVIC_DIELECTRIC_TAND,
    TARVIC_DIELECTRIC_REFERENCE_CONTROLS,
};
// Text only: this page has no input and leaves out the reference controls, so code common to the
// dielectric pages cannot count on finding them. The second text has id -2, which keeps the two
// distinguishable.
inline constexpr ControlResource kReferenceControls[] = {
    {-1, ControlKind::Static, L"A substrate reference name stands for a substrate defined elsewhere; it has no "
                              L"substrate data of its own."},
    {-2, ControlKind::Static, L"Components naming it are netlisted with the name only."},
};
#undef TARVIC_DIELECTRIC_REFERENCE_CONTROLS
#undef TARVIC_DIELECTRIC_H
#undef TARVIC_DIELECTRIC_HU
#undef TARVIC_DIELECTRIC_HL
#undef TARVIC_DIELECTRIC_B
#undef TARVIC_DIELECTRIC_ER
#undef TARVIC_DIELECTRIC_TAND

// Ends each of the three metal pages with the same ids, so roughness is read in one way whichever
// page is showing.
#define TARVIC_METAL_ROUGHNESS                                                                    \
    {-1, ControlKind::Static, L"Roughness"}, {3059, ControlKind::Edit, L""}, {                    \
        3126, ControlKind::DropList, L""                                                          \
    }
// Grid 3036 also appears on the stackup layer page with the same four columns, so a change to the
// headings belongs in both arrays.
inline constexpr ControlResource kMetalByMaterialControls[] = {
    {3036, ControlKind::Custom, L"Material\nResistivity\nThickness\nUnit"},
    {1048, ControlKind::PushButton, L"Clear Material"},
    TARVIC_METAL_ROUGHNESS,
};
// Here the material comes from a chosen layer, so a select button and an Edit button replace Clear
// Material.
inline constexpr ControlResource kMetalByLayerControls[] = {
    {1012, ControlKind::PushButton, L"(select)"},
    {3036, ControlKind::Custom, L"Material\nResistivity\nThickness\nUnit"},
    {3037, ControlKind::PushButton, L"Edit"},
    TARVIC_METAL_ROUGHNESS,
};
// Each value has its own unit list: 3129 with 3134, 3130 with 3135, 3133 with 3136. The gaps are
// 5, 5 and 3, so the pairs have to be listed rather than computed. There is no grid 3036 on this
// page.
inline constexpr ControlResource kMetalByResistivityControls[] = {
    {-1, ControlKind::Static, L"Surface Resistivity"}, {3129, ControlKind::Edit, L""}, {3134, ControlKind::DropList, L""},
    {-1, ControlKind::Static, L"Thickness"}, {3130, ControlKind::Edit, L""}, {3135, ControlKind::DropList, L""},
    {-1, ControlKind::Static, L"Frequency"}, {3133, ControlKind::Edit, L""}, {3136, ControlKind::DropList, L""},
    TARVIC_METAL_ROUGHNESS,
};
#undef TARVIC_METAL_ROUGHNESS

// The selection dialogs: a dielectric's source (a stackup layer or a project material) and a
// stackup layer for the metals.
inline constexpr ControlResource kSubstrateSelectControls[] = {
    {-1, ControlKind::Static, L"Select from stackup:"},
    {3109, ControlKind::DropList, L""},
    {-2, ControlKind::Static, L"Select from materials database:"},
    {3110, ControlKind::Edit, L""},
    {3111, ControlKind::PushButton, L"Select ..."},
    {1, ControlKind::DefPushButton, L"OK"},
    {2, ControlKind::PushButton, L"Cancel"},
};
// Unselect is a third way to answer beside OK and Cancel. MFC's dialog class has built-in handling
// for ids 1 and 2 but none for 3, so that button depends on a handler of its own.
inline constexpr ControlResource kSubstrateLayerSelectControls[] = {
    {1014, ControlKind::Custom, L"Layer\nMaterial\nThickness"},
    {1, ControlKind::DefPushButton, L"OK"},
    {2, ControlKind::PushButton, L"Cancel"},
    {3, ControlKind::PushButton, L"Unselect"},
};

// Seventeen rows: the dialog, eleven dielectric pages, three metal pages and two selection
// dialogs. Pages 3032 and 3033 share one array, as do 3034 and 3138, so an edit to either array
// changes two pages. The page ids run from 3027 to 3035 and then jump to 3138 and 3149, so a page
// cannot be found by adding a kind's index to 3027. As with the source rows, the table using the
// macro adds the final comma and must be able to see substrate:: and std::size.
#define TARVIC_SUBSTRATE_DIALOG_ROWS                                                                       \
    {3026, L"Substrate Definition", substrate::kDefinitionControls, std::size(substrate::kDefinitionControls)}, \
        {3027, L"", substrate::kMicrostripControls, std::size(substrate::kMicrostripControls)},                 \
        {3028, L"", substrate::kStriplineControls, std::size(substrate::kStriplineControls)},                   \
        {3029, L"", substrate::kOffStriplineControls, std::size(substrate::kOffStriplineControls)},             \
        {3030, L"", substrate::kCopWaveguideControls, std::size(substrate::kCopWaveguideControls)},             \
        {3031, L"", substrate::kGrCopWaveguideControls, std::size(substrate::kGrCopWaveguideControls)},         \
        {3032, L"", substrate::kSuspendedControls, std::size(substrate::kSuspendedControls)},                   \
        {3033, L"", substrate::kSuspendedControls, std::size(substrate::kSuspendedControls)},                   \
        {3034, L"", substrate::kMultiLayerControls, std::size(substrate::kMultiLayerControls)},                 \
        {3138, L"", substrate::kMultiLayerControls, std::size(substrate::kMultiLayerControls)},                 \
        {3035, L"", substrate::kRectWaveguideControls, std::size(substrate::kRectWaveguideControls)},           \
        {3149, L"", substrate::kReferenceControls, std::size(substrate::kReferenceControls)},                   \
        {3144, L"", substrate::kMetalByMaterialControls, std::size(substrate::kMetalByMaterialControls)},       \
        {3146, L"", substrate::kMetalByLayerControls, std::size(substrate::kMetalByLayerControls)},             \
        {3147, L"", substrate::kMetalByResistivityControls, std::size(substrate::kMetalByResistivityControls)},      \
        {3040, L"Select", substrate::kSubstrateSelectControls, std::size(substrate::kSubstrateSelectControls)},    \
        {3139, L"Select From Stackup", substrate::kSubstrateLayerSelectControls,                                   \
         std::size(substrate::kSubstrateLayerSelectControls)}

// Cross-section pictures of the dielectric kinds.
#define TARVIC_SUBSTRATE_BITMAP_ROWS                                                                      \
    {1704, L"Microstrip"}, {1705, L"Stripline"}, {1706, L"Coplanar Waveguide"},                            \
        {1707, L"Grounded Coplanar Waveguide"}, {1708, L"Suspended Stripline"}, {1709, L"Offset Stripline"}, \
        {1710, L"Slotline"}, {1711, L"Four-Layer"}, {1712, L"Rectangular Waveguide"}, {1713, L"Five-Layer"},  \
        {1715, L"Substrate Reference Name"}

}  // namespace tarvic_res::substrate
