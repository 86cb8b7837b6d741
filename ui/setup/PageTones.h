// The tones of a multi-tone analysis page while it is open: their count, each tone's name
// with its highest harmonic (in tone order) and the tone texts. They are working copies
// that replace the setup's only when the page applies; the tone editor edits them.
#pragma once

#include <vector>

#include "platform/host/core/AString.h"
#include "setups/MultiToneText.h"

class COrvelSimSetup;
class CWnd;
class IValueDesign;

struct SPageTones {
    int count = 0;
    MaxkMap maxk;
    std::vector<AString> tones;

    // A setup without tones starts with one: "F1" with the highest harmonic 7 at "1Ghz".
    void StartWithOneToneWhenEmpty();
    // Runs the tone editor on the tones (default caption and number title, names "F<n>",
    // numbers above 0, 7 for new tones), each row showing its tone's highest harmonic. On
    // OK the count and the tone texts become the editor's and the map is rebuilt from its
    // rows' names and numbers; answers false (nothing changed) on Cancel.
    bool Edit(IValueDesign* design, CWnd* parent);
    // "Edit Tones/Maxk" of a page: Edit with the values of the setup's design; on OK the
    // page's count control shows the new count and Method and Trim Tolerance follow it.
    bool EditOnPage(COrvelSimSetup* setup, CWnd& page, int countId, int methodId, int trimToleranceId);
};

// The tone count control shows the count only (the tone editor changes it); with one tone
// the solver method may be chosen; the trim tolerance applies from three tones on.
// Enables the page's three controls by those rules.
void EnableToneControls(CWnd& page, int toneCount, int countId, int methodId, int trimToleranceId);
