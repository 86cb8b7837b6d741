// The matching tab of the Smith tool: a ladder matching network built on the chart element
// by element from a start impedance (series and shunt resistors, capacitors, inductors,
// line sections and an ideal transformer). The chart reports each element's chart values;
// the tab turns them into component values at the tool's frequency, shows each element's
// nominal value, normalised impedance and admittance, moves the element when one of them
// is typed, keeps the component values when the frequency changes and exports the network.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/mfc/Dialog.h"
#include "ui/tools/SmithEdit.h"

#include <cstdint>
#include <functional>
#include <vector>

class CSmithTool;
class CPlot2d;

// One element as the chart reports it and the tab keeps it.
struct MatchElement {
    int32_t kind = 0;
    int32_t index = 0;
    float a = 0.0f;
    float b = 0.0f;
    float fromR = 0.0f;
    float fromX = 0.0f;
};

// Element kinds; the kind of an element button is its control id minus 1475.
enum MatchElementKind : int {
    kMatchNone = 0,
    kMatchStart = 1,
    kMatchSeriesRes = 2,
    kMatchSeriesCap = 3,
    kMatchSeriesInd = 4,
    kMatchSeriesLine = 5,
    kMatchTransformer = 6,
    kMatchShuntRes = 7,
    kMatchShuntCap = 8,
    kMatchShuntInd = 9,
    kMatchShuntLine = 10,
    kMatchStub = 11,
};

// The arithmetic of the elements against a reference impedance ZRef = Zr + jZi, in 32-bit
// floats: nominal values at a frequency, display texts, and the element set from a typed
// value.
class MatchArithmetic {
public:
    MatchArithmetic(float zr = 50.0f, float zi = 0.0f) : m_zr(zr), m_zi(zi) {}

    // Texts shown for an element: its label ("C3"), nominal value, normalised impedance
    // (an electrical length for lines) and normalised admittance (empty for lines).
    struct Texts {
        AString label;
        AString value;
        AString impedance;
        AString admittance;
    };

    // Zr, or 0.1 when Zr is zero.
    float Z0() const;
    // 2π·f with π as 3.1415926.
    static float Omega(double frequency);
    // 3e8 / (2w); 9.5e36 when w is zero.
    static float HalfWavelengthFactor(float w);
    // Zero exactly when the value is 0 (the near-equality used with a zero tolerance).
    static bool IsZero(float v);
    static bool IsNearlyEqual(double a, double b, double scale, double relTol, double absTol);

    AString GetElementValueText(const MatchElement& e, double frequency) const;
    Texts GetElementTexts(const MatchElement& e, double frequency) const;
    // The electrical length in radians of a line element (kinds 5, 10, 11).
    float ElectricalLength(const MatchElement& e) const;
    // Sets a and b from a nominal value text at the frequency.
    void SetElementFromValueText(MatchElement& e, const AString& text, double frequency) const;
    // Sets the element from a typed normalised impedance or electrical length (1432) or a
    // normalised admittance (1434); fromR and fromX stay.
    void ApplyImpedanceText(MatchElement& e, const AString& text) const;
    void ApplyAdmittanceText(MatchElement& e, const AString& text) const;
    // A series line's angle from its electrical length θ with its current start and b.
    float SeriesLineAngle(const MatchElement& e, float theta) const;

    // A value text, optionally led by a label and "=", as a complex number (a plain
    // number has imaginary part 0); 0 + j0 when it reads as neither.
    static void ParseComplexText(const AString& text, float& re, float& im);
    // The value part of a "label=value" text (the text itself without "=").
    static AString ValuePart(const AString& text);
    // A number with an optional unit in SI (a bare number as written); 0 when unreadable.
    static float ParseNumber(const AString& text, bool* ok = nullptr);
    // A physical length in metres: a number followed by a length unit ("5mm"; a bare "m"
    // is the metre, "0.01m"), else read as ParseNumber does.
    static float ParseLength(const AString& text);
    // One part of a normalised impedance or admittance (see the display texts).
    static AString FormatPart(float v, bool impedancePartZero);

private:
    float m_zr;
    float m_zi;
};

class CSmithMatchingTab : public CDialog {
public:
    enum { IDD = 264 };
    enum {
        IDC_FIRST_ELEMENT = 1477,
        IDC_LAST_ELEMENT = 1486,
        IDC_VALUE_LABEL = 1498,
        IDC_VALUE = 1465,
        IDC_IMPEDANCE_LABEL = 1499,
        IDC_IMPEDANCE = 1432,
        IDC_ADMITTANCE_LABEL = 1500,
        IDC_ADMITTANCE = 1434,
        IDC_NEW_MATCH = 1466,
        IDC_DELETE = 1468,
        IDC_EXPORT = 1469,
        IDC_MESSAGE = 1444,
    };
    static constexpr int kElementButtonBase = 1475;
    static constexpr int kElementButtonCount = IDC_LAST_ELEMENT - IDC_FIRST_ELEMENT + 1;

    explicit CSmithMatchingTab(CSmithTool* tool);

    BOOL OnInitDialog() override;
    // Enter and Esc never close the page.
    void OnOK() override {}
    void OnCancel() override {}

    CSmithTool* GetTool() const { return m_tool; }
    // The arithmetic against the tool's reference impedance.
    MatchArithmetic Arithmetic() const;
    // The tool's selected frequency in hertz (0 without a tool).
    double GetCurrentFrequency() const;

    AString GetElementValueText(const MatchElement& e, double frequency) const;
    void GetElementTexts(const MatchElement& e, AString& label, AString& value, AString& impedance,
                         AString& admittance) const;
    void SetElementFromValueText(MatchElement& e, const AString& text, double frequency) const;
    // Reads the edited field (1465, 1432 or 1434) and updates the element; the display
    // texts are written again.
    void ApplyEditedField(MatchElement& e, int fieldId);
    // The chart's element event.
    void OnElementReport(long id, int kind, int index, float a, float b, float fromR, float fromX);
    // "Export": the network as a new design (nothing in the base).
    virtual void ExportMatchingNetwork() {}
    // The tool window's Clear: the value fields, Delete, Export and the element buttons
    // are disabled.
    void DisableValueFields();

    bool IsOffered(int kind) const;
    bool AreEditsApplied() const { return m_editsApplied; }
    int GetPendingField() const { return m_pendingField; }
    bool IsCollecting() const { return m_collecting; }
    const std::vector<MatchElement>& GetCollected() const { return m_collected; }

protected:
    // Offers (or not) the button of an element kind; only offered buttons are enabled.
    void SetOffered(int kind, bool offered);
    CPlot2d* GetPlot() const;
    // Collects the chart's elements in chain order (for the export), and ends collecting.
    void CollectElements();
    void StopCollecting() { m_collecting = false; }

private:
    void OnElementButton(int kind);
    void OnNewMatch();
    void OnDelete();
    void OnExport() { ExportMatchingNetwork(); }
    void OnFieldEdited(int fieldId);
    void OnFieldEnter(int fieldId);
    // Fetches the chart's current element, applies the field and sends it back.
    bool ApplyPendingEdit(int fieldId);
    void ShowElementTexts(const MatchElement& e);
    void SetLabelsForKind(int kind);
    void EnableValueFields(bool enable);

    CSmithTool* m_tool;
    bool m_offered[kElementButtonCount] = {};
    int m_pendingField = -1;
    bool m_editsApplied = true;
    bool m_writing = false;
    bool m_collecting = false;
    std::vector<MatchElement> m_collected;
    CSmithEdit m_fields[3];

    // The element buttons' clicks.
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* ui) override;
    DECLARE_MESSAGE_MAP()
};

// One schematic component of an exported matching network: the library component, its
// instance name and properties, the pins that join the chain (by index) and those that go
// to ground, and where it is placed (metres; rotation in radians).
struct MatchExportPart {
    AString component;
    AString id;
    std::vector<std::pair<AString, AString>> properties;
    int inPin = 0;
    int outPin = 1;
    std::vector<int> groundedPins;
    double x = 0.0;
    double y = 0.0;
    double rotation = 0.0;
};

// The product's matching tab: the eight lumped, series-line and transformer buttons, and
// the export into a new circuit design.
class CTarvicSmithMatchingTab : public CSmithMatchingTab {
public:
    explicit CTarvicSmithMatchingTab(CSmithTool* tool);
    BOOL OnInitDialog() override;
    // Collects the chain and makes it a new circuit design of the project: one component
    // per element wired in series, an interface port at each end, grounds where elements
    // meet ground; the user is told the new design's name, or that the export failed.
    void ExportMatchingNetwork() override;
    // The components of a chain at a frequency, in chain order (the start point makes none).
    static std::vector<MatchExportPart> PlanExport(const std::vector<MatchElement>& chain,
                                                   const MatchArithmetic& math, double frequency);
    // The design the last export made (null before one, or when none could be made).
    class COrvelSimDesign* GetExportedDesign() const { return m_exported; }

private:
    class COrvelSimDesign* m_exported = nullptr;
};
