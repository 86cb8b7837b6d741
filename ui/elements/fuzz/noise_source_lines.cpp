// Random data lines of a noise-source block (keywords, values, units, correlation pairs)
// loaded into each of the dialog's three layouts and saved: no crash, no more grid rows than
// the values present allow, and lines saved once read and save back the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "module/OrvelSimDesign.h"
#include "netlist/NoiseBlocks.h"
#include "platform/host/design/Project.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"
#include "resources/FactoryResources.h"
#include "ui/elements/NoiseSourceBlockDlg.h"

namespace {

// Runs the dialog on the block and confirms it; the grid's rows are checked first.
void Confirm(CNoiseSourceBlock& block, size_t values)
{
    CNoiseSourceBlockDlg dialog(&block);
    CFunctionUiDriver user([&](CDialog& d) {
        if (static_cast<size_t>(dialog.GetGrid().GetRowCount()) > values + 1) std::abort();
        d.ClickButton(IDOK);
    });
    CScopedUiDriver scope(&user);
    if (dialog.DoModal() != IDOK) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096) return 0;
    const AString text = AString::FromUTF8(std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<AString> lines = text.Split(AString(L"\n"));
    size_t values = 0;
    for (const AString& line : lines) {
        std::vector<AString> pieces;
        values = std::max(values, static_cast<size_t>(line.TokenizeString(AString(L" "), pieces, AString::kSkipEmptyTokens)));
    }

    static AFX_MODULE_STATE state{L"Tarvic", nullptr, &tarvic_res::ModuleResourceTable(), nullptr, false};
    AFX_MAINTAIN_STATE2 current(&state);
    CProject project(L"P");
    auto* design = new COrvelSimDesign(nullptr, &project, L"D", true);
    project.AddDesign(design);
    for (int type = 0; type < 3; ++type) {
        CNoiseSourceBlock block(design);
        block.SetSourceType(type);
        block.SetSavedType(type);
        block.SetDataLines(lines);
        Confirm(block, values);
        if (block.GetSavedType() != type) std::abort();
        const std::vector<AString> saved = block.GetDataLines();
        Confirm(block, values);
        if (block.GetDataLines() != saved) std::abort();
    }
    return 0;
}
