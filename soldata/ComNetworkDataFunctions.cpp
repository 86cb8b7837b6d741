/*
 * Exports a solved network solution as text, either as an S-parameter table or as a behavioural
 * model. Both exports open with the same chain of FindSource, Writable and ChooseFrequencies, then
 * build the whole text in memory and hand it to WriteWhole. One ExportSource travels through all
 * steps: the step that fails stores its code and text there, and Answer turns whatever it holds
 * into the reply to the script. FindSource has to come first, since the later steps rely on the
 * network it finds.
 */
#include "soldata/ComNetworkDataFunctions.h"

#include "network/ComplexMatrix.h"
#include "network/ComplexVector.h"
#include "network/ENMFData.h"
#include "network/NetworkData.h"
#include "network/NetworkDataSolution.h"
#include "platform/host/core/Command.h"
#include "platform/host/core/IDServer.h"
#include "platform/host/core/OutputFiles.h"
#include "platform/host/core/Token.h"
#include "platform/host/core/TabFile.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/DesignInstance.h"
#include "platform/host/solution/BaseSolutionManager.h"
#include "platform/host/solution/SimulationSetup.h"
#include "platform/host/solution/Solution.h"
#include "soldata/OrvelSolutionUtility.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <complex>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// What an export works on, or the code and text of why it cannot.
struct ExportSource {
    DesignInstanceBase* instance = nullptr;
    IDesktop* desktop = nullptr;
    // Null when the solution found is of another kind; FindSource then reports it as having no
    // network data.
    IHFSolution* solution = nullptr;
    AString solutionName;
    AString key;
    // Borrowed from the solution, so an export that changes the data works on a clone.
    const CNetworkDataSolution* network = nullptr;
    // Starts as success, so an export that no step has failed answers with success without setting
    // anything.
    long code = kCmdSuccess;
    AString text;

    // Returns false so that a check can record its failure and leave in one statement, as in
    // "return s.Fail(...)".
    bool Fail(long c, const AString& t)
    {
        code = c;
        text = t;
        return false;
    }
};

HRESULT Answer(const ExportSource& s) { return ComReturn(s.desktop, s.code, std::wstring(s.text)); }

// The solution, the variation and its network data.
bool FindSource(ExportSource& s, DesignInstanceBase* instance, const AString& solution, const CComVariant& variation)
{
    s.instance = instance;
    s.desktop = instance ? instance->GetInstanceDesktop() : nullptr;
    DesignBase* design = instance ? instance->GetDesignBase() : nullptr;
    if (!design) return s.Fail(kCmdWrongDesignInstance, AString());
    s.solutionName = solution.Trimmed();
    ISolution* found = FindNamedSolution(design->GetISolutionMgr(), s.solutionName);
    if (!found) return s.Fail(kCmdNotFound, AString(L"No solution '") + s.solutionName + AString(L"'"));
    s.solution = dynamic_cast<IHFSolution*>(found);
    std::wstring key;
    // Besides choosing the branch, this test fills `key`, which the text branch below uses. A key
    // of blanks only counts as no variation; any other key is passed on untrimmed.
    if (variation.vt == VT_EMPTY || (variation.GetText(key) && AString(key).Trimmed().IsEmpty()))
        s.key = instance->GetCurrentVariationKey();
    else if (variation.vt == VT_BSTR)
        s.key = AString(key);
    else
        return s.Fail(kCmdValueOutOfRange, AString(L"The variation is given as the text of its key"));
    // Only a variation the solution has results of.
    std::list<AString> solved;
    found->GetAvailableVariations(solved, id::invalidID);
    const bool isSolved = std::find(solved.begin(), solved.end(), s.key) != solved.end();
    // The network is asked for only when the key is among the solved variations, so an unsolved
    // key ends in the "analyse it first" answer below.
    s.network = s.solution && isSolved ? s.solution->GetNetworkDataSolution(s.key, id::invalidID) : nullptr;
    if (!s.network || s.network->GetNumFrequencies() == 0)
        return s.Fail(kCmdNotFound, AString(L"The solution '") + s.solutionName +
                                        AString(L"' has no network data of the variation '") + s.key +
                                        AString(L"': analyse it first"));
    return true;
}

// The frequencies asked for, each one the network solution holds (as it holds it); every
// held frequency when none is asked for.
bool ChooseFrequencies(ExportSource& s, const CComVariant& asked, std::vector<double>& out)
{
    std::vector<double> held;
    s.network->GetFrequencies(held, false);
    // Points into `asked`, which outlives this call. An empty array adds nothing and so means
    // every held frequency, like no value at all.
    std::vector<const CComVariant*> values;
    if (asked.IsArray())
        for (const CComVariant& v : asked.array) values.push_back(&v);
    else if (asked.vt != VT_EMPTY)
        values.push_back(&asked);
    if (values.empty()) {
        out = held;
        return true;
    }
    for (const CComVariant* v : values) {
        double f = 0;
        // Text is refused before GetDouble could convert it, so "1e9" given as a string fails;
        // infinities and NaN are refused as well.
        if (v->vt == VT_BSTR || !v->GetDouble(f) || !std::isfinite(f))
            return s.Fail(kCmdValueOutOfRange, AString(L"The frequencies are given as numbers in Hz"));
        bool found = false;
        for (double h : held)
            if (!found && std::fabs(h - f) <= 1e-9 * std::fabs(h)) {
                out.push_back(h);
                found = true;
            }
        if (!found)
            return s.Fail(kCmdValueOutOfRange, AString::Format(L"The solution has no solved point at %.12g Hz", f));
    }
    return true;
}

// A file the command reads or a project keeps is never written over (a name left blank is the
// design's own, checked when it is known).
bool Writable(ExportSource& s, const AString& path)
{
    if (path.Trimmed().IsEmpty()) return true;
    if (const std::string refusal = outputfiles::Refusal(path.UTF8()); !refusal.empty())
        return s.Fail(kCmdCannotOpenFile,
                      AString(L"The export file ") + AString::FromUTF8(refusal) + AString(L"; nothing was written"));
    return true;
}

bool WriteWhole(ExportSource& s, const AString& path, const std::string& text)
{
    // The callers have checked the name they were given, but a default name is only made up just
    // before this call, so the check is repeated here.
    if (!Writable(s, path)) return false;
    std::string why;
    if (tabfile::WriteAtomically(path.UTF8(), text, &why, tabfile::LinkAtPath::kReplace)) return true;
    return s.Fail(kCmdCannotOpenFile, AString(L"Cannot open file ") + AString::FromUTF8(why));
}

std::string Number(double value, int digits)
{
    // Room enough for the longest result: 17 digits with sign, point and a three-digit exponent
    // take 24 characters.
    char text[48];
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    return text;
}

void Append(std::string& text, std::initializer_list<std::string> parts)
{
    for (const std::string& part : parts) text.append(part);
}

std::string ComplexText(const AComplex& z)
{
    std::string text;
    // Number writes the minus of a negative imaginary part itself, so only the plus is added here:
    // 50 ohm gives "50+0j", and 50 with -5 gives "50-5j".
    Append(text, {Number(z.re, 12), z.im < 0 ? "" : "+", Number(z.im, 12), "j"});
    return text;
}

// The reference impedances of the ports at a point (none for a point that has none).
std::vector<AComplex> PortImpedances(CNetworkData* point)
{
    std::vector<AComplex> out;
    // Only modal data carries port impedances; a point of another kind gives an empty list, which
    // the callers tell by its length.
    auto* modal = dynamic_cast<CNetworkModalData*>(point);
    const ComplexVector* z = modal ? modal->GetPortImpedance() : nullptr;
    if (z)
        for (int i = 0; i < z->Size(); ++i) out.push_back((*z)[i]);
    return out;
}

// After renormalising to `impedance`: every port's reference is that impedance and every
// S-parameter is a finite number, else the export fails naming the impedance (the arithmetic
// does not hold at that impedance, or the data cannot be renormalised).
bool Renormalised(ExportSource& s, const std::vector<AComplex>& references, const ComplexMatrix& sm, int ports,
                  double impedance, double f)
{
    // A point without one impedance per port fails at once, and `ok` in the loop conditions then
    // keeps the matrix from being read. The references may be off by a relative 1e-12, which is
    // 5e-11 ohm at 50 ohm; a NaN fails the comparison too.
    bool ok = references.size() == static_cast<size_t>(ports);
    for (const AComplex& z : references)
        ok = ok && std::fabs(z.re - impedance) <= 1e-12 * impedance && std::fabs(z.im) <= 1e-12 * impedance;
    for (int i = 0; ok && i < ports; ++i)
        for (int j = 0; ok && j < ports; ++j) ok = std::isfinite(sm[i][j].re) && std::isfinite(sm[i][j].im);
    if (ok) return true;
    return s.Fail(kCmdValueOutOfRange,
                  AString::Format(L"The network data cannot be renormalised to %.15g ohm (at %.12g Hz): "
                                  L"the values do not hold there",
                                  impedance, f));
}

}  // namespace

HRESULT ComNetworkDataFunctions::ExportNetworkData(DesignInstanceBase* instance, const AString& solution,
                                                   const CComVariant& variation, LONG precision, const AString& file,
                                                   const CComVariant& frequencies, LONG renormalize, double impedance,
                                                   const AString& format)
{
    ExportSource s;
    std::vector<double> chosen;
    if (!FindSource(s, instance, solution, variation) || !Writable(s, file) || !ChooseFrequencies(s, frequencies, chosen))
        return Answer(s);
    // 17 significant digits are enough to give back any double exactly, so more would add nothing.
    if (precision < 0 || precision > 17) {
        s.Fail(kCmdValueOutOfRange, AString::Format(L"The precision %d is not 1 to 17 digits (0: 10)", precision));
        return Answer(s);
    }
    const int digits = precision == 0 ? 10 : static_cast<int>(precision);
    AString form = format.Trimmed();
    form.MakeUpper();
    if (form.IsEmpty()) form = AString(L"MA");
    if (form != AString(L"MA") && form != AString(L"RI") && form != AString(L"DB")) {
        s.Fail(kCmdValueOutOfRange, AString(L"No network data format '") + format + AString(L"' (MA, RI or DB)"));
        return Answer(s);
    }
    // Written as a negated test so that NaN is refused along with zero, negative and infinite
    // values. The impedance is not looked at when no renormalising is asked for.
    if (renormalize != 0 && !(std::isfinite(impedance) && impedance > 0)) {
        s.Fail(kCmdValueOutOfRange, AString::Format(L"The reference impedance %g is no positive number of ohms",
                                                    impedance));
        return Answer(s);
    }

    // Renormalising changes the data in place, so it is done on a copy and the solution keeps its
    // own references.
    std::unique_ptr<CNetworkDataSolution> data(s.network->Clone());
    const int ports = data ? data->GetNumPorts() : 0;
    if (ports <= 0) {
        s.Fail(kCmdNotFound, AString(L"The network data of '") + s.solutionName + AString(L"' has no ports"));
        return Answer(s);
    }
    if (renormalize != 0) {
        ComplexVector z(ports);
        for (int i = 0; i < ports; ++i) z[i] = AComplex(impedance, 0.0);
        if (!data->RenormalizeAll(z, false)) {
            s.Fail(kCmdValueOutOfRange, AString(L"The network data cannot be renormalised"));
            return Answer(s);
        }
    }

    // The order of the entries: S11 S21 S12 S22 for two ports, else row by row.
    std::vector<std::pair<int, int>> order;
    // For two ports the indices are swapped, which makes the first one run fastest: (0,0), (1,0),
    // (0,1), (1,1). Both the rows and the column heading go through this list, so they stay in
    // step.
    for (int a = 0; a < ports; ++a)
        for (int b = 0; b < ports; ++b) order.emplace_back(ports == 2 ? b : a, ports == 2 ? a : b);

    std::string rows;
    std::vector<AComplex> references;
    bool referencesVary = false, firstPoint = true;
    for (double f : chosen) {
        CNetworkData* point = data->GetDataPoint(f, 0.0, false);
        ComplexMatrix* sm = point ? point->GetSMatrix(true) : nullptr;
        if (!sm || sm->Rows() != ports || sm->Cols() != ports) {
            s.Fail(kCmdNotFound, AString::Format(L"The network data has no S-parameters at %.12g Hz", f));
            return Answer(s);
        }
        const std::vector<AComplex> here = PortImpedances(point);
        if (firstPoint)
            references = here;
        else if (here != references)
            referencesVary = true;
        firstPoint = false;
        if (renormalize != 0 && !Renormalised(s, here, *sm, ports, impedance, f)) return Answer(s);
        // The frequency gets 15 digits whatever the precision asked for, which applies to the
        // S-parameters only.
        rows += Number(f, 15);
        for (const auto& [i, j] : order) {
            const AComplex z = (*sm)[i][j];
            const std::complex<double> c(z.re, z.im);
            // An entry of 0 + 0.5j has the angle 90 and is written at 10 digits as "0.5 90" in MA,
            // "0 0.5" in RI and "-6.020599913 90" in DB.
            const double angle = std::arg(c) * 180.0 / kPi;
            if (form == AString(L"RI"))
                Append(rows, {" ", Number(z.re, digits), " ", Number(z.im, digits)});
            else if (form == AString(L"DB"))
                Append(rows, {" ", Number(20.0 * std::log10(std::abs(c)), digits), " ", Number(angle, digits)});
            else
                Append(rows, {" ", Number(std::abs(c), digits), " ", Number(angle, digits)});
        }
        rows += "\n";
    }

    // How the file declares the ports' references: one real impedance for all ports goes on
    // the option line ("R"); real impedances that differ between ports are declared per port
    // in the version 2 form ("[Reference]"). Anything else (a complex impedance, impedances
    // that change with frequency) has no declaration a reader takes: refused rather than
    // written as a file that a reader would take at 50 ohms.
    const bool known = references.size() == static_cast<size_t>(ports);
    // Both start from `known`, so a list that does not match the port count leads neither to an
    // "R" nor to a "[Reference]" line.
    bool real = known, uniform = known;
    for (const AComplex& z : references) {
        real = real && z.im == 0 && std::isfinite(z.re) && z.re > 0;
        // With 50 and 50 this stays true and the option line gets "R 50"; with 50 and 75 it turns
        // false and the per-port form is used.
        uniform = uniform && z == references.front();
    }
    if (known && (referencesVary || !real)) {
        AString listed;
        for (size_t i = 0; i < references.size(); ++i)
            listed += AString::FromUTF8((i ? ", " : "") + ComplexText(references[i]));
        s.Fail(kCmdValueOutOfRange,
               AString(L"The ports' reference impedances (") + listed +
                   AString(referencesVary ? L" ohm, changing with frequency" : L" ohm") +
                   AString(L") cannot be declared in the file: renormalise the export to one impedance"));
        return Answer(s);
    }
    // Past the refusal above, known references are real, positive and the same at every frequency,
    // so only a difference between ports is left to declare.
    const bool perPort = known && !uniform;

    DesignBase* design = instance->GetDesignBase();
    std::string text;
    Append(text, {"! Network data of ", design->GetName().UTF8(), ", solution ", s.solutionName.UTF8(),
                  ", variation '", s.key.UTF8(), "'\n"});
    text += "! Ports:";
    for (int i = 0; i < ports; ++i) {
        Append(text, {" ", std::to_string(i + 1), " ", data->GetMatrixEntryName(static_cast<unsigned>(i)).UTF8()});
        // The list can be shorter than the port count or empty, so each port is checked before its
        // impedance is read.
        if (static_cast<size_t>(i) < references.size())
            Append(text, {" (", ComplexText(references[static_cast<size_t>(i)]), " ohm)"});
        text += i + 1 < ports ? "," : "\n";
    }
    // The version 2 form requires this keyword ahead of the option line and the number of ports
    // right after it, so the per-port parts are split around the option line.
    if (perPort) text += "[Version] 2.0\n";
    Append(text, {"# HZ S ", form.UTF8()});
    if (known && uniform) Append(text, {" R ", Number(references.front().re, 15)});
    text += "\n";
    if (perPort) {
        Append(text, {"[Number of Ports] ", std::to_string(ports), "\n"});
        // Names the order that `order` was built in for two ports, S21 before S12; the two must be
        // changed together.
        if (ports == 2) text += "[Two-Port Data Order] 21_12\n";
        // One row is written for each chosen entry, so this count also holds when a frequency was
        // asked for twice.
        Append(text, {"[Number of Frequencies] ", std::to_string(chosen.size()), "\n[Reference]"});
        for (const AComplex& z : references) Append(text, {" ", Number(z.re, 15)});
        text += "\n[Network Data]\n";
    }
    text += "! F";
    for (const auto& [i, j] : order) Append(text, {" S", std::to_string(i + 1), ",", std::to_string(j + 1)});
    Append(text, {"\n", rows});
    if (perPort) text += "[End]\n";

    const AString path = file.Trimmed().IsEmpty() ? design->GetName() + AString::Format(L".s%dp", ports) : file;
    // The result needs no test: a failed write is recorded in `s`, and Answer reports it.
    WriteWhole(s, path, text);
    return Answer(s);
}

HRESULT ComNetworkDataFunctions::ExportNMFData(DesignInstanceBase* instance, const CComVariant& variation,
                                               const AString& solution, const CComVariant& frequencies,
                                               const AString& file, LONG renormalize, double /*impedance*/)
{
    ExportSource s;
    std::vector<double> chosen;
    if (!FindSource(s, instance, solution, variation) || !Writable(s, file) || !ChooseFrequencies(s, frequencies, chosen))
        return Answer(s);
    if (renormalize != 0) {
        s.Fail(kCmdValueOutOfRange,
               AString(L"The behavioural model keeps the ports' own reference impedances: it is not renormalised"));
        return Answer(s);
    }
    auto* model = s.solution ? static_cast<IHierarchySolution*>(s.solution->GetInterface(kIHierarchySolutionInterfaceID))
                             : nullptr;
    std::vector<AString> names;
    const int ports = s.network->GetNumPorts();
    // The model is asked for by the names of its S-parameters, one for each pair of ports.
    AppendMatrixQuantityNames(names, AString(L"S"), ports, ports);
    AString packed;
    CENMFData read;
    // The order of the tests matters: `packed` is filled by ExportModelBlock, and the blocks exist
    // only after ReadText has parsed it, with 0 for success.
    if (!model || !model->ExportModelBlock(s.key, names, packed) || read.ReadText(packed) != 0 ||
        read.GetBlocks().empty()) {
        s.Fail(kCmdNotFound, AString(L"The solution '") + s.solutionName +
                                 AString(L"' gives no behavioural model of the variation '") + s.key + AString(L"'"));
        return Answer(s);
    }

    // The model again, its rows restricted to the chosen frequencies.
    CENMFData kept;
    // The copy is built by calls that act on the block and data set begun last, so each block is
    // begun, described, filled and ended before the next one.
    for (const auto& block : read.GetBlocks()) {
        kept.BeginBlock(block->GetName());
        kept.SetModelType(block->GetModelType());
        if (block->GetModelType() == kEnmfMixerSpurs)
            kept.SetSpurInfo(block->GetMaxOrder(), block->GetSpurReference(), block->GetSingleSided());
        for (const auto& def : block->GetVarDefs()) kept.AddVarDef(def->GetName(), def->GetUnit(), def->GetInterpolation(), false);
        if (CENMFDataBlock* current = kept.GetCurrentBlock()) current->SetIndependentVar(block->GetIndependentName());
        for (const auto& set : block->GetDataSets()) {
            kept.BeginDataSet();
            kept.AddDataRow(set->GetParameterValues());
            for (const auto& column : set->GetColumns())
                kept.AddFormatSpec(column->GetName(), column->GetFormat(), column->GetUnit());
            for (const std::vector<double>& row : set->GetRows()) {
                // front() below needs at least one value.
                if (row.empty()) continue;
                bool wanted = false;
                // The first value of a row is its frequency, matched within a relative 1e-9 of a
                // chosen one. As this only sets a flag, a row is kept once even when its frequency
                // was asked for twice, unlike in the S-parameter table.
                for (double f : chosen) wanted = wanted || std::fabs(f - row.front()) <= 1e-9 * std::fabs(f);
                // The frequency is passed on its own, so the values start at the second entry of
                // the row.
                if (wanted) kept.AddDataPoint(row.front(), std::vector<double>(row.begin() + 1, row.end()));
            }
        }
        kept.EndBlock();
    }
    io::CToken_ostring out;
    out.Format(false);
    // All blocks are written to memory first, so a block that fails ends the export before a file
    // is touched.
    for (const auto& block : kept.GetBlocks())
        if (block->WriteText(out, true) != 0) {
            s.Fail(kCmdNotFound, AString(L"The behavioural model cannot be written"));
            return Answer(s);
        }
    DesignBase* design = instance->GetDesignBase();
    const AString path = file.Trimmed().IsEmpty() ? design->GetName() + AString(L".nmf") : file;
    WriteWhole(s, path, out.Str().UTF8());
    return Answer(s);
}
