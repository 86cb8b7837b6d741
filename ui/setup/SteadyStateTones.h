// What the small-signal pages around a periodic steady state (time-varying noise, periodic
// transfer function) edit alike: the steady state's tones, solver method, refinement and
// trim tolerance, the kind of steady state ("HB" or "OSC") and the relative harmonic
// numbers, with the per-tone lists that follow the tone count.
#pragma once

#include <functional>
#include <vector>

#include "platform/mfc/Dialog.h"
#include "ui/setup/PageTones.h"

class COrvelSimSetup;
class OrvelSimSetupPP;

// Cuts the list to `count` entries or extends it with `fill`; a count below 0 empties it.
void ResizeToneList(std::vector<AString>& list, int count, const wchar_t* fill);
// The sideband vectors (integers joined by ",") after the tone count changed by `delta`:
// each gains ",0" per new tone, or loses its last value per tone gone (a vector of one
// value keeps it).
void ResizeSidebandVectors(std::vector<AString>& vectors, int delta);

// Finish of a page whose analysis needs a sweep: while the sweeps grid has no row it shows
// "Please define a sweep for this setup." and answers false (the wizard stays open).
bool CheckSweepDefined(OrvelSimSetupPP& page);

// A drop-down list that tells the page of each selection the user makes.
class CSteadyStateTypeList : public CComboBox {
public:
    std::function<void()> onSelChange;
    void OnSelChange() override
    {
        if (onSelChange) onSelChange();
    }
};

struct SSteadyStateFields {
    enum { IDC_ANALYSIS_TYPE = 1267, IDC_EDIT_REL_HARM = 1270 };
    static const wchar_t* const kAnalysisTypes[2];  // "HB", "OSC"

    SMultiToneFields multi;
    std::vector<AString> relHarmNums;
    AString analysisType;

    void Exchange(CDataExchange* dx)
    {
        multi.Exchange(dx);
        DDX_CBString(dx, IDC_ANALYSIS_TYPE, analysisType);
    }
    // From the setup: method, refinement, trim tolerance, the kind of steady state, the
    // tones (one tone when it has none) and the relative harmonic numbers.
    template <class Setup>
    void Load(const Setup& setup, CWnd& page)
    {
        multi.Load(setup, page);
        relHarmNums = setup.GetRelHarmNums();
        analysisType = setup.GetSmallSignalAnalysis();
        FillList(page);
    }
    // Into the setup: the count, the tone map, the tones and the relative harmonic numbers.
    template <class Setup>
    void ApplyTones(Setup& setup) const
    {
        setup.SetNumberOfTones(multi.tones.count);
        setup.SetMaxkMap(multi.tones.maxk);
        setup.SetTones(multi.tones.tones);
        setup.SetRelHarmNums(relHarmNums);
    }
    // Into the setup: the kind of steady state, method, refinement and trim tolerance.
    template <class Setup>
    void ApplySolver(Setup& setup) const
    {
        setup.SetSmallSignalAnalysis(analysisType);
        multi.ApplySolver(setup);
        setup.SetTrimTolerance(multi.trimTolerance);
    }

    bool IsHarmonicBalance() const { return analysisType.CompareNoCase(L"HB") == 0; }
    // A harmonic-balance steady state may be refined, takes a method with one tone and a
    // trim tolerance from three tones on; an oscillator steady state takes none of them.
    // The count is shown only.
    void EnableControls(CWnd& page) const;
    // "Edit Tones/Maxk": on OK the tones, the relative harmonic numbers following the count
    // (when there are any), the rule above and the count shown; answers the count before
    // (-1 on Cancel).
    int EditTones(COrvelSimSetup* setup, CWnd& page);
    // A locked tone editor (the count and tones fixed) on one number per tone: on OK the
    // list becomes the editor's numbers; false on Cancel.
    bool EditPerToneNumbers(COrvelSimSetup* setup, CWnd& page, const wchar_t* caption, const wchar_t* title,
                            int defaultNumber, bool negativeAllowed, std::vector<AString>& numbers) const;
    // "Edit RelHarmNum".
    bool EditRelHarmNums(COrvelSimSetup* setup, CWnd& page)
    {
        return EditPerToneNumbers(setup, page, L"Edit RelHarmNum", L"RelHarmNum", 0, false, relHarmNums);
    }
    // A new selection of the kind of steady state: read from its list, then the rule.
    void OnAnalysisTypeChanged(CWnd& page);

private:
    void FillList(CWnd& page);
};
