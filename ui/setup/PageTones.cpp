#include "ui/setup/PageTones.h"

#include <algorithm>

#include "module/OrvelSimDesign.h"
#include "setups/OrvelSimSetup.h"
#include "ui/setup/AddEditSweepDlg.h"
#include "ui/setup/EditToneMaxkDlg.h"

namespace {

constexpr int kDefaultMaxHarmonic = 7;

}  // namespace

void SPageTones::StartWithOneToneWhenEmpty()
{
    if (count != 0) return;
    count = 1;
    maxk.clear();
    maxk.emplace(ToneKey(1), AString::Format(L"%d", kDefaultMaxHarmonic));
    tones.assign(1, AString(L"1Ghz"));
}

bool SPageTones::Edit(IValueDesign* design, CWnd* parent)
{
    CEditToneMaxkDlg editor(design, AString(), AString(L"F"), false, AString(), kDefaultMaxHarmonic, false, false,
                            parent);
    editor.m_numTones = count;
    editor.m_values = tones;
    for (const auto& [name, harmonic] : maxk) {
        editor.m_names.push_back(name);
        editor.m_numbers.push_back(harmonic);
    }
    if (editor.DoModal() != IDOK) return false;
    count = editor.m_numTones;
    tones = editor.m_values;
    maxk.clear();
    const size_t pairs = std::min(editor.m_names.size(), editor.m_numbers.size());
    for (size_t i = 0; i < pairs; ++i) maxk.emplace(editor.m_names[i], editor.m_numbers[i]);
    return true;
}

bool SPageTones::EditOnPage(COrvelSimSetup* setup, CWnd& page, int countId, int methodId, int trimToleranceId)
{
    std::unique_ptr<CCircuitValueScope> scope;
    if (!Edit(DesignValueScope(setup ? setup->GetDesign() : nullptr, scope), &page)) return false;
    EnableToneControls(page, count, countId, methodId, trimToleranceId);
    // Only the count is shown again: the other fields keep what the user typed.
    if (CWnd* shown = page.GetDlgItem(countId)) shown->SetWindowText(AString::Format(L"%d", count));
    return true;
}

void EnableToneControls(CWnd& page, int toneCount, int countId, int methodId, int trimToleranceId)
{
    if (CWnd* shown = page.GetDlgItem(countId)) shown->EnableWindow(FALSE);
    if (CWnd* method = page.GetDlgItem(methodId)) method->EnableWindow(toneCount == 1 ? TRUE : FALSE);
    if (CWnd* trim = page.GetDlgItem(trimToleranceId)) trim->EnableWindow(toneCount > 2 ? TRUE : FALSE);
}
