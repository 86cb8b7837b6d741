// The tones of a multi-tone analysis page while it is open: their count, each tone's name
// with its highest harmonic (in tone order) and the tone texts. They are working copies
// that replace the setup's only when the page applies; the tone editor edits them.
#pragma once

#include <vector>

#include "platform/host/core/AString.h"
#include "setups/MultiToneText.h"

class CDataExchange;
class COrvelSimSetup;
class CWnd;
class IValueDesign;

// Whether the page edits a copy of a setup the design holds (a new setup is none): a field
// of such a page left as it opened keeps the setup's own text.
bool EditsStoredSetup(const COrvelSimSetup* setup);

struct SPageTones {
    int count = 0;
    MaxkMap maxk;
    std::vector<AString> tones;
    // Set while the page shows the one tone it started with for a setup without tones
    // (StartWithOneToneWhenEmpty) and the user has not changed it in the tone editor: the
    // page then writes none of it back (KeepsSetupTones), so a setup is never given the
    // page's own default tone.
    bool shownDefault = false;

    // A setup without tones starts with one: "F1" (or the prefix's first name) with the
    // highest harmonic 7 at "1Ghz".
    void StartWithOneToneWhenEmpty(const wchar_t* namePrefix = L"F");
    // Whether the page leaves the setup's tones as they are: it shows only its default tone.
    bool KeepsSetupTones() const { return shownDefault; }
    // Runs the tone editor on the tones (the caption, empty for the default one; the
    // default number title, new rows named prefix + row number, numbers above 0, 7 for
    // new tones), each row showing its tone's highest harmonic. On OK the count and the
    // tone texts become the editor's and the map is rebuilt from its rows' names and
    // numbers; answers false (nothing changed) on Cancel and on an OK that changed nothing
    // (the editor left as it opened, or rows the same as before).
    bool Edit(IValueDesign* design, CWnd* parent, const AString& caption = AString(),
              const wchar_t* namePrefix = L"F");
};

// What the harmonic-balance pages over several tones (N-tone, envelope) edit alike: the
// tones, the solver method, the refinement request and the trim tolerance, in controls of
// the same ids on every such page.
struct SMultiToneFields {
    enum {
        IDC_TONE_COUNT = 1163,
        IDC_EDIT_TONES = 1236,
        IDC_METHOD = 1289,
        IDC_AUTO_REFINE = 1288,
        IDC_TRIM_TOLERANCE = 1290,
    };
    static const wchar_t* const kMethods[2];     // "HB", "Shooting"
    static const wchar_t* const kAutoRefine[2];  // "No", "Yes"

    SPageTones tones;
    AString method;
    AString autoRefine;
    double trimTolerance = 0;
    // The words the lists showed as the page opened: on a stored setup, a list left so
    // keeps the setup's text (an empty one is not given the word shown for it).
    AString shownMethod;
    AString shownAutoRefine;
    bool keepsShown = false;

    // The count (shown only), method, refinement and trim tolerance.
    void Exchange(CDataExchange* dx);
    // From the setup: the lists of fixed words set from its texts, the trim tolerance and
    // the tones (one tone when it has none).
    template <class Setup>
    void Load(const Setup& setup, CWnd& page)
    {
        method = setup.GetMethod();
        autoRefine = setup.GetAutoRefineSolution();
        FillLists(page);
        shownMethod = method;
        shownAutoRefine = autoRefine;
        keepsShown = EditsStoredSetup(&setup);
        trimTolerance = setup.GetTrimTolerance();
        tones.maxk = setup.GetMaxkMap();
        tones.tones = setup.GetTones();
        tones.count = setup.GetNumberOfTones();
        tones.StartWithOneToneWhenEmpty();
    }
    // Into the setup: the count, the tone map and tones (replaced; a stored setup keeps its
    // own while the page shows only its default tone), method, refinement and trim
    // tolerance.
    template <class Setup>
    void Apply(Setup& setup) const
    {
        if (!(keepsShown && tones.KeepsSetupTones())) {
            setup.SetNumberOfTones(tones.count);
            setup.SetMaxkMap(tones.maxk);
            setup.SetTones(tones.tones);
        }
        ApplySolver(setup);
        setup.SetTrimTolerance(trimTolerance);
    }
    // Into the setup: method and refinement, those of a stored setup when changed.
    template <class Setup>
    void ApplySolver(Setup& setup) const
    {
        if (!keepsShown || method != shownMethod) setup.SetMethod(method);
        if (!keepsShown || autoRefine != shownAutoRefine) setup.SetAutoRefineSolution(autoRefine);
    }
    // The count control shows the count only (the tone editor changes it); with one tone
    // the method may be chosen; the trim tolerance applies from three tones on.
    void EnableControls(CWnd& page) const;
    // "Edit Tones/Maxk": the tone editor with the values of the setup's design; on OK the
    // count control shows the new count and the rules above follow it.
    void EditTones(COrvelSimSetup* setup, CWnd& page);

private:
    void FillLists(CWnd& page);
};
