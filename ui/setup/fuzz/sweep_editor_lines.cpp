// Random sweep texts (they also come from project files) shown as the sweep editor's lines
// and collected back: no crash, and when every line is valid the collected text holds the
// same tokens in the same order (nothing typed or stored is lost).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/host/values/ValueText.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"
#include "resources/FactoryResources.h"
#include "ui/setup/AddEditSweepDlg.h"

namespace {

std::vector<AString> Tokens(const AString& text)
{
    std::vector<AString> tokens;
    AString current;
    for (wchar_t c : text) {
        if (valtext::IsBlank(c)) {
            if (!current.empty()) tokens.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) tokens.push_back(current);
    return tokens;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 2048) return 0;
    static AFX_MODULE_STATE state{L"Tarvic", nullptr, &tarvic_res::ModuleResourceTable(), nullptr, false};
    AFX_MAINTAIN_STATE2 current(&state);
    const AString text = AString::FromUTF8(std::string_view(reinterpret_cast<const char*>(data), size));
    CFunctionUiDriver driver([&text](CDialog& d) {
        auto& dlg = static_cast<CAddEditSweepDlg&>(d);
        AString collected;
        const bool valid = dlg.CollectSweepText(collected);
        if (valid && Tokens(collected) != Tokens(text)) std::abort();
        dlg.EndDialog(IDCANCEL);
    });
    CScopedUiDriver scope(&driver);
    CAddEditSweepDlg dlg(nullptr, nullptr, false, {});
    dlg.SetSweep(L"x", text, false);
    dlg.DoModal();
    return 0;
}
