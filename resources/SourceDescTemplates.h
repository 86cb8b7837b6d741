// Dialog templates of the source and modulation-source dialogs (221, 174), their parameter
// pages (217, 245), the point-list dialogs of piecewise waveforms (220), IQ samples (524)
// and noise tables (517), and the source kinds' waveform pictures.
#pragma once

#include "platform/mfc/Resources.h"

namespace tarvic_res::sourcedesc {

// The frame of dialog 221. The group box ends at x 407 (7 + 400) and y 265 (45 + 220); Cancel ends
// at the same x (357 + 50) and the buttons start 7 units below the box, so resizing the box means
// moving them too. Ids 1 and 2 are Windows' IDOK and IDCANCEL, which give Enter and Esc their
// usual effect.
inline constexpr ControlResource kSourceControls[] = {
    {1294, ControlKind::Static, L"Voltage Source &Name:", 7, 9, 90, 8},
    {1119, ControlKind::Edit, L"", 100, 7, 150, 14},
    {1295, ControlKind::Static, L"Voltage Source &Type:", 7, 27, 90, 8},
    {1123, ControlKind::DropList, L"", 100, 25, 150, 100},
    {1120, ControlKind::GroupBox, L"", 7, 45, 400, 220},
    {1, ControlKind::DefPushButton, L"OK", 300, 272, 50, 14},
    {2, ControlKind::PushButton, L"Cancel", 357, 272, 50, 14},
};

// The two controls cover the same rectangle, so a change to the position or size of one has to be
// made to the other. The custom control's text carries its five column headings, separated by
// newlines.
inline constexpr ControlResource kSourcePageControls[] = {
    {1121, ControlKind::Custom, L"Property\nValue\nUnit\n_\nDescription", 7, 7, 380, 190},
    {1122, ControlKind::Static, L"", 7, 7, 380, 190},
};

// Same layout as the source dialog with narrower labels. Both labels use id -1 and so cannot be
// told apart by id, unlike 1294 and 1295 there, which can be addressed singly.
inline constexpr ControlResource kModulationSourceControls[] = {
    {-1, ControlKind::Static, L"&Name:", 7, 9, 40, 8},
    {1385, ControlKind::Edit, L"", 50, 7, 150, 14},
    {-1, ControlKind::Static, L"&Type:", 7, 27, 40, 8},
    {1302, ControlKind::DropList, L"", 50, 25, 150, 100},
    {1386, ControlKind::GroupBox, L"", 7, 45, 400, 220},
    {1, ControlKind::DefPushButton, L"OK", 300, 272, 50, 14},
    {2, ControlKind::PushButton, L"Cancel", 357, 272, 50, 14},
};

// The grid starts at y 25 to leave room for the type list, yet ends at 197 (25 + 172), the same
// bottom edge as on page 217 (7 + 190). In the list's text a newline closes each item, the last
// included, while in the grid's headings it only separates them.
inline constexpr ControlResource kModulationPageControls[] = {
    {1391, ControlKind::Static, L"Type:", 7, 9, 30, 8},
    {1301, ControlKind::DropList, L"Butterworth\nGaussian\nRoot-Raised Cosine\nRaised Cosine\nIS-95 FIR\n", 40, 7, 120, 80},
    {1387, ControlKind::Static, L"", 7, 25, 380, 172},
    {1388, ControlKind::Custom, L"Property\nValue\nUnit\n_\nDescription", 7, 25, 380, 172},
};

// Each radio button heads the indented controls beneath it: the first the path and Browse, the
// second the grid and its row buttons. The grid ends at x 240, where OK also ends (190 + 50), and
// Cancel lines up with the side buttons at 245.
inline constexpr ControlResource kPiecewiseControls[] = {
    {1332, ControlKind::RadioButton, L"&Link to file", 7, 7, 100, 10},
    {1333, ControlKind::RadioButton, L"&Enter time/value points", 7, 40, 150, 10},
    {1530, ControlKind::Edit, L"", 20, 20, 220, 14},
    {1531, ControlKind::PushButton, L"&Browse...", 245, 20, 50, 14},
    {1372, ControlKind::Custom, L"Time\nValue", 20, 53, 220, 120},
    {4, ControlKind::PushButton, L"&Add Row", 245, 53, 50, 14},
    {5, ControlKind::PushButton, L"&Delete Row", 245, 70, 50, 14},
    {1, ControlKind::DefPushButton, L"OK", 190, 180, 50, 14},
    {2, ControlKind::PushButton, L"Cancel", 245, 180, 50, 14},
};

// Repeats the piecewise layout with a third column and its own ids. Ids 1301 and 1302 are row
// buttons here but drop lists on page 245 and in dialog 174, so they have meaning only together
// with their dialog.
inline constexpr ControlResource kIQDataControls[] = {
    {1299, ControlKind::RadioButton, L"&Link to file", 7, 7, 100, 10},
    {1300, ControlKind::RadioButton, L"&Enter Time/I/Q points", 7, 40, 150, 10},
    {1297, ControlKind::Edit, L"", 20, 20, 220, 14},
    {1298, ControlKind::PushButton, L"&Browse...", 245, 20, 50, 14},
    {1296, ControlKind::Custom, L"Time\nI\nQ", 20, 53, 220, 120},
    {1301, ControlKind::PushButton, L"&Add Row", 245, 53, 50, 14},
    {1302, ControlKind::PushButton, L"&Delete Row", 245, 70, 50, 14},
    {1, ControlKind::DefPushButton, L"OK", 190, 180, 50, 14},
    {2, ControlKind::PushButton, L"Cancel", 245, 180, 50, 14},
};

// Again the piecewise layout, with a radio button widened to 220 for its longer caption. Browse
// has the id below the path's here (1218, 1219), whereas in the IQ dialog it has the one above
// (1298, 1297).
inline constexpr ControlResource kNoiseDataControls[] = {
    {1220, ControlKind::RadioButton, L"&Link to file", 7, 7, 100, 10},
    {1221, ControlKind::RadioButton, L"&Enter Frequency/Noise Power Spectral Density points", 7, 40, 220, 10},
    {1219, ControlKind::Edit, L"", 20, 20, 220, 14},
    {1218, ControlKind::PushButton, L"&Browse...", 245, 20, 50, 14},
    {1222, ControlKind::Custom, L"Frequency\nPSD", 20, 53, 220, 120},
    {1285, ControlKind::PushButton, L"&Add Row", 245, 53, 50, 14},
    {1286, ControlKind::PushButton, L"&Delete Row", 245, 70, 50, 14},
    {1, ControlKind::DefPushButton, L"OK", 190, 180, 50, 14},
    {2, ControlKind::PushButton, L"Cancel", 245, 180, 50, 14},
};

// Rows for a dialog table: id, caption, controls and their number. There is no comma after the
// last row, so the table using the macro supplies it. The names are looked up where the macro is
// expanded, which therefore has to be a scope that finds sourcedesc:: and has std::size declared.
#define TARVIC_SOURCE_DESC_DIALOG_ROWS                                                                          \
    {221, L"Source Selection", sourcedesc::kSourceControls, std::size(sourcedesc::kSourceControls)},            \
        {217, L"", sourcedesc::kSourcePageControls, std::size(sourcedesc::kSourcePageControls)},                \
        {174, L"Modulation Source", sourcedesc::kModulationSourceControls,                                      \
         std::size(sourcedesc::kModulationSourceControls)},                                                     \
        {245, L"", sourcedesc::kModulationPageControls, std::size(sourcedesc::kModulationPageControls)},        \
        {220, L"Piecewise Waveform List", sourcedesc::kPiecewiseControls, std::size(sourcedesc::kPiecewiseControls)}, \
        {524, L"IQ Data", sourcedesc::kIQDataControls, std::size(sourcedesc::kIQDataControls)},                 \
        {517, L"Noise Data List", sourcedesc::kNoiseDataControls, std::size(sourcedesc::kNoiseDataControls)}

// The waveform of each source kind.
#define TARVIC_SOURCE_DESC_BITMAP_ROWS                                                                        \
    {320, L"Pulse waveform"}, {321, L"Piecewise linear waveform"}, {324, L"Sinusoidal waveform"},             \
        {325, L"DC waveform"}, {340, L"IQ modulated waveform"}

}  // namespace tarvic_res::sourcedesc
