/*
 * Carries the steady-state fields that several pages share, and keeps the per-tone lists and the
 * enabled controls consistent with the tone count and the kind of steady state. EditTones updates
 * the tones, then the relative harmonic numbers, then the controls, and returns the old count so
 * that the page can adjust its own lists by the difference.
 */
#include "ui/setup/SteadyStateTones.h"

#include <algorithm>
#include <memory>

#include "module/OrvelSimDesign.h"
#include "platform/host/design/Desktop.h"
#include "platform/mfc/DialogEdits.h"
#include "setups/OrvelSimSetup.h"
#include "setups/SetupMessageBox.h"
#include "ui/setup/AddEditSweepDlg.h"
#include "ui/setup/AnalysisSetupPage.h"
#include "ui/setup/EditToneMaxkDlg.h"

void ResizeToneList(std::vector<AString>& list, int count, const wchar_t* fill)
{
    // The clamp matters because a negative count cast to size_t would ask for a huge list.
    list.resize(static_cast<size_t>(std::max(count, 0)), AString(fill));
}

void ResizeSidebandVectors(std::vector<AString>& vectors, int delta)
{
    for (AString& vector : vectors) {
        // At most one of the two loops runs, and a delta of 0 runs neither. With -2, "1,0,2"
        // becomes "1"; with -1, "3" has no comma and stays.
        for (int i = 0; i < delta; ++i) vector += L",0";
        for (int i = 0; i < -delta; ++i) {
            const int comma = vector.ReverseFind(L',');
            if (comma < 0) break;
            vector = vector.Left(comma);
        }
    }
}

bool CheckSweepDefined(OrvelSimSetupPP& page)
{
    constexpr unsigned kDefineSweep = 38646;
    if (page.HasSweepRow(AString())) return true;
    ShowSetupMessage(&page, kDefineSweep, MB_OK | MB_ICONERROR);
    return false;
}

const wchar_t* const SSteadyStateFields::kAnalysisTypes[2] = {L"HB", L"OSC"};

void SSteadyStateFields::FillList(CWnd& page)
{
    FillFixedWords(dynamic_cast<CComboBox*>(page.GetDlgItem(IDC_ANALYSIS_TYPE)), kAnalysisTypes, analysisType);
}

void SSteadyStateFields::EnableControls(CWnd& page) const
{
    // An oscillator steady state makes hb false, which disables refinement, method and trim
    // tolerance whatever the count.
    const bool hb = IsHarmonicBalance();
    const int count = multi.tones.count;
    auto enable = [&page](int id, bool on) {
        if (CWnd* control = page.GetDlgItem(id)) control->EnableWindow(on ? TRUE : FALSE);
    };
    enable(SMultiToneFields::IDC_TONE_COUNT, false);
    enable(SMultiToneFields::IDC_AUTO_REFINE, hb);
    enable(SMultiToneFields::IDC_METHOD, hb && count == 1);
    enable(SMultiToneFields::IDC_TRIM_TOLERANCE, hb && count > 2);
}

int SSteadyStateFields::EditTones(COrvelSimSetup* setup, CWnd& page)
{
    std::unique_ptr<CCircuitValueScope> scope;
    // Taken before the editor runs, because Edit overwrites the count.
    const int before = multi.tones.count;
    if (!multi.tones.Edit(DesignValueScope(setup ? setup->GetDesign() : nullptr, scope), &page)) return -1;
    // An empty list stays empty, so a setup without relative harmonic numbers is not given zeros.
    // With numbers, "1" becomes "1", "0" when a second tone is added.
    if (!relHarmNums.empty() && static_cast<int>(relHarmNums.size()) != multi.tones.count)
        ResizeToneList(relHarmNums, multi.tones.count, L"0");
    EnableControls(page);
    // Only the count is shown again: the other fields keep what the user typed.
    if (CWnd* shown = page.GetDlgItem(SMultiToneFields::IDC_TONE_COUNT))
        shown->SetWindowText(AString::Format(L"%d", multi.tones.count));
    return before;
}

bool SSteadyStateFields::EditPerToneNumbers(COrvelSimSetup* setup, CWnd& page, const wchar_t* caption,
                                            const wchar_t* title, int defaultNumber, bool negativeAllowed,
                                            std::vector<AString>& numbers) const
{
    std::unique_ptr<CCircuitValueScope> scope;
    CEditToneMaxkDlg editor(DesignValueScope(setup ? setup->GetDesign() : nullptr, scope), AString(caption),
                            AString(), true, AString(title), defaultNumber, true, negativeAllowed, &page);
    editor.m_numTones = multi.tones.count;
    editor.m_values = multi.tones.tones;
    // The names give the rows their labels; of the editor's results, only the numbers are taken
    // back.
    for (const auto& entry : multi.tones.maxk) editor.m_names.push_back(entry.first);
    editor.m_numbers = numbers;
    // Left as it opened, the editor's rows may show its default number for tones the list
    // holds none for: nothing of them is taken.
    if (editor.DoModal() != IDOK || IsLeftAsOpened(editor)) return false;
    numbers = editor.m_numbers;
    return true;
}

void SSteadyStateFields::OnAnalysisTypeChanged(CWnd& page)
{
    if (auto* list = dynamic_cast<CComboBox*>(page.GetDlgItem(IDC_ANALYSIS_TYPE))) {
        const int selected = list->GetCurSel();
        // With no selection the previous kind is kept. The text is read straight from the list, so
        // the page's other fields are not exchanged.
        if (selected != CB_ERR) list->GetLBText(selected, analysisType);
    }
    // Runs after the text is read, since the rule depends on analysisType.
    EnableControls(page);
}
