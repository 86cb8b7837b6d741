// The numbers the extractor's quantity lists speak in: the module's report domains and
// categories, the report types, and the unit types a classification gives.
#pragma once

namespace quantity_names {

// The module's own report domains (the host's are 1 time, 2 spectral, 3 sweep, 6 load-pull
// contour and 9 index).
inline constexpr int kOscillatorDomain = 55802;
inline constexpr int kNoiseDomain = 55803;
inline constexpr int kTransferFunctionDomain = 55807;
inline constexpr int kTimeFrequencyDomain = 55808;
inline constexpr int kTransientTimeDomain = 55809;

// The module's own report categories.
inline constexpr int kTransferFunctionCategory = 55800;
inline constexpr int kDevicePropertiesCategory = 55801;
inline constexpr int kNoiseOutputCategory = 55804;
inline constexpr int kInputReferredNoiseCategory = 55805;
inline constexpr int kPowerConversionGainCategory = 55806;
inline constexpr int kPushExcitationsCategory = 55810;
inline constexpr int kIQVoltageCategory = 55811;
inline constexpr int kIQCurrentCategory = 55812;
inline constexpr int kDynLinkOutputCategory = 55813;
inline constexpr int kConstellationIQVoltageCategory = 55814;
inline constexpr int kConstellationIQCurrentCategory = 55815;
// The host's category of all quantities.
inline constexpr int kAllQuantitiesCategory = 25;

// Report types.
inline constexpr int kStandardReport = 0;
inline constexpr int kEyeDiagramReport = 0x70000001;
inline constexpr int kConstellationReport = 0x70000002;
inline constexpr int kLoadPullReport = 0x70000003;

// The calculation type of a constellation report's value context.
inline constexpr int kConstellationCalculation = 11;

// Unit types of a classification: 15 when nothing else applies, 6 for group delays.
inline constexpr int kDefaultUnitType = 15;
inline constexpr int kGroupDelayUnitType = 6;

}  // namespace quantity_names
