/*
 * Edits two independent tone sets, oscillator and driven, next to shared noise fields. Loading
 * copies both sets from the setup into the page, the tone editor then works on those copies, and
 * only applying the page writes them back. The count controls are part of the data path although
 * nobody can type in them, because each saving exchange reads them back into the sets.
 */
#include "ui/setup/OscillatorNtoneSetupDlg.h"

#include <memory>

#include "module/OrvelSimDesign.h"
#include "ui/setup/AddEditSweepDlg.h"

IMPLEMENT_DYNCREATE(COscillatorNtoneSetupDlg, OrvelSimSetupPP)

BEGIN_MESSAGE_MAP(COscillatorNtoneSetupDlg, OrvelSimSetupPP)
ON_BN_CLICKED(COscillatorNoiseFields::IDC_NOISE, OnNoiseClicked)
ON_BN_CLICKED(COscillatorNtoneSetupDlg::IDC_EDIT_OSCILLATOR_TONES, OnEditOscillatorTones)
ON_BN_CLICKED(COscillatorNtoneSetupDlg::IDC_EDIT_DRIVEN_TONES, OnEditDrivenTones)
END_MESSAGE_MAP()

const wchar_t* const COscillatorNtoneSetupDlg::kOscillatorCaption = L"Edit Oscillator Tones/Max Harmonic number";
const wchar_t* const COscillatorNtoneSetupDlg::kDrivenCaption = L"Edit Driven Tones/Max Harmonic number";

COscillatorNtoneSetupDlg::COscillatorNtoneSetupDlg(COrvelSimSetup* setup, IDesignInstance* instance, bool newSetup)
    : TAnalysisSetupPage(setup, instance, newSetup, IDD, L"Oscillator N-Tone Analysis")
{
}

COscillatorNtoneSetupDlg::~COscillatorNtoneSetupDlg() = default;

// Appends without clearing the vector first. Two sets that each hold just their starting tone add
// 7 and then 7.
void COscillatorNtoneSetupDlg::GetMaxHarmonics(std::vector<int>& harmonics)
{
    AppendMaxHarmonics(m_oscillator.maxk, harmonics);
    AppendMaxHarmonics(m_driven.maxk, harmonics);
}

void COscillatorNtoneSetupDlg::DoDataExchange(CDataExchange* dx)
{
    OrvelSimSetupPP::DoDataExchange(dx);
    m_noise.Exchange(dx);
    DDX_Text(dx, IDC_OSCILLATOR_COUNT, m_oscillator.count);
    DDX_Text(dx, IDC_DRIVEN_COUNT, m_driven.count);
}

void COscillatorNtoneSetupDlg::LoadOwnFields()
{
    COscillatorNtoneSetup* setup = GetKindSetup();
    m_noise.Load(*setup);
    m_oscillator.maxk = setup->GetMaxkMap();
    m_oscillator.tones = setup->GetTones();
    m_oscillator.count = setup->GetNumberOfOscillatorTones();
    // Comes after map, tones and count are copied, since it decides by them whether the set is
    // empty.
    m_oscillator.StartWithOneToneWhenEmpty(L"F");
    m_driven.maxk = setup->GetDrivenMaxkMap();
    m_driven.tones = setup->GetDrivenTones();
    m_driven.count = setup->GetNumberOfDrivenTones();
    m_driven.StartWithOneToneWhenEmpty(L"RF");
}

void COscillatorNtoneSetupDlg::UpdateEnabling()
{
    for (int id : {int(IDC_OSCILLATOR_COUNT), int(IDC_DRIVEN_COUNT)})
        if (CWnd* shown = GetDlgItem(id)) shown->EnableWindow(FALSE);
    // Switch begins with a saving UpdateData, so the controls must already show the loaded values
    // here, or stale control texts would replace them.
    m_noise.Switch();
}

void COscillatorNtoneSetupDlg::EditTones(SPageTones& tones, const wchar_t* caption, const wchar_t* prefix,
                                         int countId)
{
    COscillatorNtoneSetup* setup = GetKindSetup();
    // Declared outside the call so that it outlives the whole editing session.
    std::unique_ptr<CCircuitValueScope> scope;
    if (!tones.Edit(DesignValueScope(setup ? setup->GetDesign() : nullptr, scope), this, AString(caption), prefix))
        return;
    // The control must follow the set: after going from 1 tone to 3, a control still showing 1
    // would put 1 back into the count at the next saving exchange.
    if (CWnd* shown = GetDlgItem(countId)) shown->SetWindowText(AString::Format(L"%d", tones.count));
}

void COscillatorNtoneSetupDlg::ApplyOwnFields()
{
    COscillatorNtoneSetup* setup = GetKindSetup();
    m_noise.Apply(*setup);
    // A set the page shows only with its default tone keeps what the setup holds.
    if (!m_oscillator.KeepsSetupTones()) {
        setup->SetNumberOfOscillatorTones(m_oscillator.count);
        MaxkMap oscillatorMaxk;
        CopyToneMaxkEntries(m_oscillator.maxk, oscillatorMaxk);
        setup->SetMaxkMap(oscillatorMaxk);
        setup->SetTones(m_oscillator.tones);
    }
    if (!m_driven.KeepsSetupTones()) {
        setup->SetNumberOfDrivenTones(m_driven.count);
        setup->SetDrivenMaxkMap(m_driven.maxk);
        setup->SetDrivenTones(m_driven.tones);
    }
}
