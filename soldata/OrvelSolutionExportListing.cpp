/*
 * Runs the behavioural-model exporters directly on a result file. The analysis's own sweeps are
 * rewritten as sweep definitions for an extractor, the analysis kind picks the exporter, and the
 * packed text becomes the output and, on request, the source of an NMF file. The C entry point
 * checks the NMF path first, then hands its arguments through PrintResultFile as an untyped
 * pointer.
 */
#include "extract/OrvelSimDataExtractor.h"
#include "network/ENMFData.h"
#include "platform/host/core/LongFileName.h"
#include "platform/host/core/OutputFiles.h"
#include "platform/host/values/Sweep.h"
#include "setups/AnalysisKind.h"
#include "soldata/OrvelSolutionBaseData.h"
#include "soldata/OrvelSolutionData.h"
#include "soldata/OrvelSolutionExport.h"
#include "soldata/OrvelSolutionListing.h"
#include "soldata/OrvelSolutionUtility.h"

#include <cstdio>

namespace {

// The analysis's sweeps as sweep definitions: every value written in full precision.
std::vector<SweepDefinition> SweepsOf(OrvelSolutionBaseData& analysis)
{
    std::vector<SweepDefinition> definitions;
    std::vector<AString> names;
    analysis.GetVariableNames(AString(), names);
    for (const AString& name : names) {
        std::vector<double> values;
        if (analysis.GetSweepValues(name, values) == 0) continue;
        AString text;
        for (double v : values) {
            char number[32];
            // 17 significant digits bring a double back unchanged when the text is parsed. The
            // longest such number, with sign and three-digit exponent, takes 24 characters and so
            // fits the buffer.
            std::snprintf(number, sizeof number, "%.17g", v);
            if (!text.empty()) text += L" ";
            text += AString::FromUTF8(number);
        }
        definitions.emplace_back(name, text);
    }
    return definitions;
}

}  // namespace

bool PrintSolutionEnmf(OrvelSolutionData& data, const AString& analysis, const AString& nmfPath, std::string& out,
                       std::string& error)
{
    OrvelSolutionBaseData* a = data.FindAnalysis(analysis);
    if (!a) {
        error = "no analysis " + analysis.UTF8() + "\n";
        return false;
    }
    a->SelectInReader();
    OrvelSimDataExtractor extractor(nullptr);
    // Has to be set before the export, which enumerates its combinations from the extractor's
    // sweeps and fails when there are none.
    extractor.SetSolutionSweepDefinitions(SweepsOf(*a));
    AString packed;
    bool exported = false;
    if (a->GetAnalysisKind() == kAnalysisHB) {
        exported = ExportHBSolutionToENMF(analysis, &extractor, &data, {}, packed);
    } else if (a->GetAnalysisKind() == kAnalysisLNA) {
        std::vector<AString> names;
        const int n = a->GetMatrixSize();
        // The exporter expects n * n names: a 2-port needs four.
        AppendMatrixQuantityNames(names, AString(L"S"), n, n);
        exported = ExportLNASolutionToENMF(analysis, &extractor, &data, names, packed);
    } else {
        error = analysis.UTF8() + " is neither a harmonic-balance nor a linear network analysis\n";
        return false;
    }
    if (!exported) {
        error = "cannot export " + analysis.UTF8() + " as a behavioural model\n";
        return false;
    }
    // Set before the NMF step, so a failed NMF write answers false with the model text already in
    // out.
    out = packed.UTF8();
    if (!nmfPath.empty()) {
        CENMFData model;
        // Stands when ReadText fails, because WriteNmfFile, which can replace it, is then not
        // reached.
        std::string why = "the model data cannot be read back";
        if (model.ReadText(packed) != 0 || model.WriteNmfFile(nmfPath, &why) != 0) {
            error = "cannot write the NMF file " + nmfPath.UTF8() + ": " + why + "\n";
            return false;
        }
        out.append("NMF file written: ").append(nmfPath.UTF8()).append("\n");
    }
    return true;
}

namespace {

// Borrowed pointers, valid only during the call that supplies them.
struct EnmfRequest {
    const char* analysis;
    const char* nmfPath;
};

}  // namespace

extern "C" int TarvicExportResultEnmf(const char* path, const char* analysis, const char* nmfPath,
                                      void (*sink)(const char* text, void* context), void* context)
{
    if (!analysis) return 1;
    // The result file read is no file to write the NMF form to.
    const std::string read = path ? path : "";
    // A named local, so it lives until the function returns and spans both the refusal check and
    // the export's own write.
    const outputfiles::KeptFile input(read, "the result file this command reads (" + read + ")");
    // Refused before the result file is read.
    if (nmfPath && *nmfPath && sink)
        if (const std::string refusal = outputfiles::Refusal(LongFileName(AString::FromUTF8(nmfPath)).NativePath());
            !refusal.empty()) {
            sink(("cannot write the NMF file " + std::string(nmfPath) + ": " + refusal + "; nothing was written\n").c_str(),
                 context);
            return 1;
        }
    // A null path becomes an empty one, which PrintSolutionEnmf takes as no NMF file wanted.
    const EnmfRequest request{analysis, nmfPath ? nmfPath : ""};
    return PrintResultFile(
        path, sink, context,
        [](OrvelSolutionData& data, const void* r, std::string& out, std::string& error) {
            const auto* e = static_cast<const EnmfRequest*>(r);
            return PrintSolutionEnmf(data, AString::FromUTF8(e->analysis), AString::FromUTF8(e->nmfPath), out, error);
        },
        &request);
}
