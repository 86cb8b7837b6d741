// The pattern every analysis page of the setup wizard follows, on top of the common part:
// the page binds only a setup of its own kind; it opens with the common initialisation,
// then its fixed sweep variables, the setup's sweeps, its own fields, its controls and
// its enabling rules; each time it is shown it puts its title on the wizard; and it
// applies the common part, the name, the sweeps, its own fields and the enabled flag, in
// this order. A kind's page derives from TAnalysisSetupPage with its setup class and
// overrides the steps it has.
#pragma once

#include "ui/setup/OrvelSimSetupPP.h"

class CComboBox;

// Selects the entry of a list of fixed words that begins with the text (ignoring case);
// an empty text, or one no entry begins with, selects the first entry. The text becomes
// the selected entry's (as the list shows it). Answers the index, CB_ERR for an empty list
// (the text is then left alone).
int SelectFixedWord(CComboBox& list, AString& text);
// Fills the list with the words, in order, then selects as SelectFixedWord does. A null
// list is left alone.
int FillFixedWords(CComboBox* list, const wchar_t* const* words, int count, AString& text);
template <size_t N>
int FillFixedWords(CComboBox* list, const wchar_t* const (&words)[N], AString& text)
{
    return FillFixedWords(list, words, static_cast<int>(N), text);
}

class CAnalysisSetupPage : public OrvelSimSetupPP {
public:
    // (dialog id, design instance, new-setup flag, the wizard title of the kind)
    CAnalysisSetupPage(UINT templateId, IDesignInstance* instance, bool newSetup, const wchar_t* title)
        : OrvelSimSetupPP(templateId, instance, newSetup), m_title(title)
    {
    }

    COrvelSimSetup* GetSetup() override { return m_bound; }
    // Binds the setup when it is of the page's kind, else null; answers what it bound.
    COrvelSimSetup* SetSetup(COrvelSimSetup* setup) override;
    // The common apply; the name when not empty; the sweeps; the own fields (once they
    // were loaded from the setup); the enabled flag. Without a setup only the common apply
    // runs (it reports the missing setup).
    void ApplyToSetup() override;
    // The common initialisation, in which the grid takes the page's fixed sweep variables
    // and then the setup's sweeps; with a setup bound, then the own fields, the controls
    // and the enabling rules (the page counts as initialised once they ran).
    BOOL OnInitDialog() override;
    // The common activation, then the kind's title on the wizard; the page may always be
    // shown.
    BOOL OnSetActive() override;

    // The wizard title of the page's kind.
    const wchar_t* GetPageTitle() const { return m_title; }

protected:
    // The fixed sweep variables, then the setup's sweeps.
    void InitSweepRows(COrvelSimSetup* setup) override;
    // The setup when it is of the page's kind, else null.
    virtual COrvelSimSetup* OfKind(COrvelSimSetup* setup) const = 0;
    // The steps of a kind, each run only with a setup bound.
    virtual void AddFixedVariables() {}
    virtual void LoadOwnFields() {}
    // The controls from the fields (the dialog's data exchange by default).
    virtual void LoadControls() { UpdateData(FALSE); }
    virtual void UpdateEnabling() {}
    virtual void ApplyOwnFields() {}

    COrvelSimSetup* m_bound = nullptr;

private:
    // The own fields hold what the bound setup's initialisation loaded.
    bool m_loaded = false;
    const wchar_t* m_title;
};

// The page of one setup class.
template <class Setup>
class TAnalysisSetupPage : public CAnalysisSetupPage {
public:
    // (the setup, bound when it is of the kind; design instance; new-setup flag; dialog id;
    // wizard title)
    TAnalysisSetupPage(COrvelSimSetup* setup, IDesignInstance* instance, bool newSetup, UINT templateId,
                       const wchar_t* title)
        : CAnalysisSetupPage(templateId, instance, newSetup, title)
    {
        m_bound = OfKindSetup(setup);
    }

    // The bound setup as its class, or null.
    Setup* GetKindSetup() const { return static_cast<Setup*>(m_bound); }

protected:
    COrvelSimSetup* OfKind(COrvelSimSetup* setup) const override { return OfKindSetup(setup); }

private:
    static Setup* OfKindSetup(COrvelSimSetup* setup) { return dynamic_cast<Setup*>(setup); }
};
