// The harmonic-balance and oscillator option pages loaded and confirmed over option sets
// with random overrides. The input is lines "name=K:value" with K the kind of the value
// given to the set (b bool, i int, r real, t text, v value with unit); names and kinds need
// not match the table. Each page is confirmed twice: the second confirmation must leave
// the set as the first left it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/core/I18n.h"
#include "platform/mfc/ModuleState.h"
#include "platform/mfc/UiDriver.h"
#include "resources/FactoryResources.h"
#include "setups/AnalysisOptionTable.h"
#include "ui/setup/HBOptions.h"
#include "ui/setup/OscillatorOptions.h"

namespace {

void AddOverride(CAnalysisOptions& options, std::string_view line)
{
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos || eq + 2 >= line.size() || line[eq + 2] != ':') return;
    const AString name = AString::FromUTF8(line.substr(0, eq));
    const std::string text(line.substr(eq + 3));
    const AString wide = AString::FromUTF8(text);
    switch (line[eq + 1]) {
    case 'b': options.SetValue(name, text == "1", true); break;
    case 'i': options.SetValue(name, static_cast<int>(std::strtol(text.c_str(), nullptr, 10)), true); break;
    case 'r': options.SetValue(name, std::strtod(text.c_str(), nullptr), true); break;
    case 't': options.SetValue(name, CString(i18n::CStr(wide)), true); break;
    case 'v': options.SetValue(name, Value(wide, Units::kNoUnit), true); break;
    default: break;
    }
}

// The overrides as name, kind and value text.
std::vector<std::wstring> Snapshot(const CAnalysisOptions& options)
{
    std::vector<std::wstring> items;
    for (const auto& o : options.GetOverrides())
    {
        std::wstring item(o->GetName());
        item += L'|';
        item += std::to_wstring(o->GetKind());
        item += L'|';
        item += std::wstring(o->GetValueText());
        items.push_back(std::move(item));
    }
    return items;
}

// Opens the page on the set and confirms it as the sheet's OK does.
void Confirm(CAnalysisOptionsPage& page)
{
    CFunctionUiDriver user([&](CDialog& d) {
        page.OnOK();
        d.EndDialog(IDOK);
    });
    CScopedUiDriver scope(&user);
    page.DoModal();
}

template <class Page>
void ConfirmTwice(CAnalysisOptions& options)
{
    {
        Page page(&options);
        Confirm(page);
    }
    const auto first = Snapshot(options);
    {
        Page page(&options);
        Confirm(page);
    }
    if (Snapshot(options) != first) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096) return 0;
    static const bool ready = [] {
        Value::InitializeValues();
        CValueValidation::SetMessageBoxHandler([](const AString&) {});
        return true;
    }();
    (void)ready;
    static AFX_MODULE_STATE state{L"Tarvic", nullptr, &tarvic_res::ModuleResourceTable(), nullptr, false};
    AFX_MAINTAIN_STATE2 current(&state);

    CAnalysisOptions options;
    options.SetPrototypeTable(AnalysisOptionTable(), kAnalysisOptionCount);
    std::string_view in(reinterpret_cast<const char*>(data), size);
    while (!in.empty()) {
        const size_t end = in.find('\n');
        AddOverride(options, in.substr(0, end));
        in = end == std::string_view::npos ? std::string_view() : in.substr(end + 1);
    }
    ConfirmTwice<CHBOptions>(options);
    ConfirmTwice<COscillatorOptions>(options);
    return 0;
}
