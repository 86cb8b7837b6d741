/*
 * Keeps a page's tones as working copies, supplies a default tone when there are none, and passes
 * them through the tone editor and back. StartWithOneToneWhenEmpty sets shownDefault and an
 * accepted change in Edit clears it, which is how Apply tells a user's tone from the page's own. A
 * new count then decides which solver controls are enabled.
 */
#include "ui/setup/PageTones.h"

#include <algorithm>

#include "module/CSDataBlockMgr.h"
#include "module/OrvelSimDesign.h"
#include "platform/mfc/DialogEdits.h"
#include "setups/OrvelSimSetup.h"
#include "ui/setup/AddEditSweepDlg.h"
#include "ui/setup/AnalysisSetupPage.h"
#include "ui/setup/EditToneMaxkDlg.h"

namespace {

constexpr int kDefaultMaxHarmonic = 7;

}  // namespace

// Looks for a block of the same name in the setup's manager and answers true when it is another
// object than the one edited. It depends on the name, so it has to run before the copy is renamed;
// SMultiToneFields::Load keeps the answer in keepsShown.
bool EditsStoredSetup(const COrvelSimSetup* setup)
{
    auto* edited = const_cast<COrvelSimSetup*>(setup);
    CCSDataBlockMgr* setups = edited ? edited->GetDataBlockMgr() : nullptr;
    const CDataBlock* stored = setups ? setups->FindBlock(edited->GetName()) : nullptr;
    return stored && stored != edited;
}

void SPageTones::StartWithOneToneWhenEmpty(const wchar_t* namePrefix)
{
    // Tones stored without their count are as many as there are.
    if (count == 0 && !tones.empty()) count = static_cast<int>(tones.size());
    shownDefault = false;
    if (count != 0) return;
    shownDefault = true;
    count = 1;
    // Pairs left in the map would otherwise stand beside the single default tone.
    maxk.clear();
    maxk.emplace(AString(namePrefix) + L"1", AString::Format(L"%d", kDefaultMaxHarmonic));
    tones.assign(1, AString(L"1Ghz"));
}

bool SPageTones::Edit(IValueDesign* design, CWnd* parent, const AString& caption, const wchar_t* namePrefix)
{
    CEditToneMaxkDlg editor(design, caption, AString(namePrefix), false, AString(), kDefaultMaxHarmonic, false,
                            false, parent);
    editor.m_numTones = count;
    editor.m_values = tones;
    for (const auto& [name, harmonic] : maxk) {
        editor.m_names.push_back(name);
        editor.m_numbers.push_back(harmonic);
    }
    if (editor.DoModal() != IDOK || IsLeftAsOpened(editor)) return false;
    MaxkMap edited;
    // A name without a number, or a number without a name, is dropped.
    const size_t pairs = std::min(editor.m_names.size(), editor.m_numbers.size());
    for (size_t i = 0; i < pairs; ++i) edited.emplace(editor.m_names[i], editor.m_numbers[i]);
    // Answering false here leaves shownDefault set, so an OK on the unchanged default tone does
    // not count as the user's choice.
    if (editor.m_numTones == count && editor.m_values == tones && edited == maxk) return false;
    count = editor.m_numTones;
    tones = editor.m_values;
    maxk = std::move(edited);
    shownDefault = false;
    return true;
}

const wchar_t* const SMultiToneFields::kMethods[2] = {L"HB", L"Shooting"};
const wchar_t* const SMultiToneFields::kAutoRefine[2] = {L"No", L"Yes"};

void SMultiToneFields::Exchange(CDataExchange* dx)
{
    // Saving reads the count back from its disabled control, so code that changes tones.count must
    // rewrite that control too, or the old count returns.
    DDX_Text(dx, IDC_TONE_COUNT, tones.count);
    DDX_CBString(dx, IDC_METHOD, method);
    DDX_CBString(dx, IDC_AUTO_REFINE, autoRefine);
    DDX_Text(dx, IDC_TRIM_TOLERANCE, trimTolerance);
}

void SMultiToneFields::FillLists(CWnd& page)
{
    FillFixedWords(dynamic_cast<CComboBox*>(page.GetDlgItem(IDC_METHOD)), kMethods, method);
    FillFixedWords(dynamic_cast<CComboBox*>(page.GetDlgItem(IDC_AUTO_REFINE)), kAutoRefine, autoRefine);
}

void SMultiToneFields::EnableControls(CWnd& page) const
{
    if (CWnd* shown = page.GetDlgItem(IDC_TONE_COUNT)) shown->EnableWindow(FALSE);
    // With one tone the method is enabled and the trim tolerance is not; with two both are
    // disabled; with three the trim tolerance is enabled.
    if (CWnd* list = page.GetDlgItem(IDC_METHOD)) list->EnableWindow(tones.count == 1 ? TRUE : FALSE);
    if (CWnd* trim = page.GetDlgItem(IDC_TRIM_TOLERANCE)) trim->EnableWindow(tones.count > 2 ? TRUE : FALSE);
}

void SMultiToneFields::EditTones(COrvelSimSetup* setup, CWnd& page)
{
    std::unique_ptr<CCircuitValueScope> scope;
    if (!tones.Edit(DesignValueScope(setup ? setup->GetDesign() : nullptr, scope), &page)) return;
    EnableControls(page);
    // Only the count is shown again: the other fields keep what the user typed.
    if (CWnd* shown = page.GetDlgItem(IDC_TONE_COUNT)) shown->SetWindowText(AString::Format(L"%d", tones.count));
}
