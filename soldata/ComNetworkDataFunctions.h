// Stands for the host's automation service that exports the network data of a solved
// design (ComNetworkDataFunctions): the S-parameters of a solution's network solution as a
// Touchstone-like text table, and its behavioural model as an NMF file. Each outcome goes to
// the script host through ComReturn; every file is written through a temporary file beside
// it that replaces it whole, so that a failed export leaves no part of a file.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/win/Dispatch.h"

class DesignInstanceBase;

class ComNetworkDataFunctions {
public:
    // The arguments, in call order:
    //  solution     "SETUP" (its default solution) or "SETUP : SOLUTION";
    //  variation    the design-variation key text of the results (name='value' ...); empty
    //               (or no value) for the instance's current variation;
    //  precision    significant digits of the values, 1 to 17; 0 for 10;
    //  file         the file; empty for the design's name followed by ".sNp" (N ports);
    //  frequencies  no value or an empty list: every solved frequency; else a number or a list
    //               of numbers in Hz, each a solved frequency (within a relative 1e-9);
    //  renormalize  non-zero: every port renormalised to `impedance`;
    //  impedance    the reference impedance in ohms (finite and positive when renormalising);
    //  format       the number form of the values: "MA" (magnitude, angle in degrees; the
    //               default when empty), "RI" (real, imaginary) or "DB" (dB, angle in degrees).
    // The file: comment lines ("!") naming the design, solution and variation, the ports
    // with their reference impedances and the columns; the option line "# HZ S <format>",
    // with "R <ohms>" when every port has the same real reference impedance; then one line
    // per frequency: the frequency in Hz and the S-parameters as pairs, for two ports in the
    // order S11 S21 S12 S22, else row by row. Ports of real reference impedances that differ
    // get the version 2 form: "[Version] 2.0" before the option line (without "R"), then
    // "[Number of Ports]", for two ports "[Two-Port Data Order] 21_12", "[Number of
    // Frequencies]", "[Reference]" with the ports' impedances in port order and "[Network
    // Data]" before the lines, "[End]" after them.
    // 0 when written; 521 without a design instance; 515 for no such solution or no network
    // data of the variation (not analysed); 514 for an argument the export cannot honour:
    // references no file can declare (complex, or changing with frequency; the text names
    // them and says to renormalise), or a renormalisation whose values are not finite or
    // whose references are not `impedance` (the text names it); 518 when the file cannot be
    // written. No file is left on any failure.
    static HRESULT ExportNetworkData(DesignInstanceBase* instance, const AString& solution, const CComVariant& variation,
                                     LONG precision, const AString& file, const CComVariant& frequencies,
                                     LONG renormalize, double impedance, const AString& format);

    // The arguments, in call order: variation, solution, frequencies and file as above (the
    // file's default is the design's name followed by ".nmf"), then renormalize and
    // impedance. The file is the behavioural model the solution gives of the variation (of a
    // linear network: its S-parameters as magnitude and angle and its noise figure against
    // frequency) written in the NMF file form, its rows restricted to the frequencies asked
    // for. The model keeps the ports' own
    // reference impedances: renormalising is refused (514). Codes as ExportNetworkData; 515
    // also when the solution gives no behavioural model.
    static HRESULT ExportNMFData(DesignInstanceBase* instance, const CComVariant& variation, const AString& solution,
                                 const CComVariant& frequencies, const AString& file, LONG renormalize,
                                 double impedance);
};
