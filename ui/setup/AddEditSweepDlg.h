// The sweep editor: the modal dialog in which the user composes the sweep of one variable
// of an analysis setup, one line per single value or segment (LIN start stop step, LINC,
// DEC, OCT or ESTP start stop count). The result is the variable's name and one sweep
// text, the lines joined by single blanks.
#pragma once

#include <memory>
#include <vector>

#include "platform/host/values/ValueDesign.h"
#include "platform/host/values/Variable.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/DialogResizer.h"
#include "ui/setup/ValueEdit.h"
#include "ui/setup/ValueValidation.h"

class COrvelSimSetup;
class DesignBase;
class CCircuitValueScope;
class OrvelSimulationSetup;

// Host message posted for a variable that bears a reserved name and cannot be swept.
constexpr int kHostMsgReservedSweepVariable = 7008;

// A value edit that tells its dialog of every change of its text.
class CSweepValueEdit : public CValueEdit {
public:
    std::function<void()> onChange;
    void OnChange() override
    {
        CValueEdit::OnChange();
        if (onChange) onChange();
    }
};

// The "Sweep Values" edit: its text changes and its gaining the focus reach the dialog.
class CSweepLinesEdit : public CEdit {
public:
    std::function<void()> onChange;
    std::function<void()> onFocus;
    void OnChange() override
    {
        if (onChange) onChange();
    }
    void OnSetFocus(CWnd*) override
    {
        if (onFocus) onFocus();
    }
};

// The variable list: a selection the user makes reaches the dialog.
class CSweepVariableList : public CComboBox {
public:
    std::function<void()> onSelChange;
    void OnSelChange() override
    {
        if (onSelChange) onSelChange();
    }
};

class CAddEditSweepDlg : public CResizableDialog, public CValueValidation {
public:
    enum {
        IDD = 225,
        IDC_VARIABLE = 1144,
        IDC_KIND_SINGLE = 1147,  // 1147..1152: single value, LIN, LINC, DEC, OCT, ESTP
        IDC_KIND_EXPONENTIAL = 1152,
        IDC_START_LABEL = 1153,
        IDC_START = 1154,
        IDC_STOP = 1155,
        IDC_STEP = 1156,
        IDC_STOP_LABEL = 1157,
        IDC_STEP_LABEL = 1158,
        IDC_ADD = 1159,
        IDC_REMOVE = 1160,
        IDC_DELETE = 1161,
        IDC_COUNT = 1163,
        IDC_OFFSET = 1331,
        IDC_STOP_UNIT = 1375,
        IDC_STEP_UNIT = 1376,
        IDC_START_UNIT = 1383,
        IDC_VALUES = 1412,
    };
    enum Kind { kSingle = 0, kLinearStep = 1, kLinearCount = 2, kDecade = 3, kOctave = 4, kExponential = 5 };
    // (the design whose variables may be swept and whose values are parsed; the host
    // setup; whether the offset from F1 may be chosen; names that may not be swept)
    CAddEditSweepDlg(IValueDesign* design, OrvelSimulationSetup* simSetup, bool offsetCapable,
                     std::vector<AString> reservedNames, UINT templateId = IDD, CWnd* parent = nullptr);

    // Presets the variable, the sweep text and the offset state: the dialog edits that sweep.
    void SetSweep(const AString& name, const AString& sweepText, bool offset);
    const AString& GetVariableName() const { return m_resultName; }
    const AString& GetSweepText() const { return m_resultText; }
    // Whether the offset applies; `offset` is the offset state.
    bool GetOffset(bool& offset) const;

    // The sweep text as lines: a keyword and its three values, or a single value, each
    // line ending with "\r\n". A keyword without three values after it is kept as its own
    // line with what follows it, so that nothing typed is lost.
    static AString FormatSweepLines(const AString& text);
    // A value token split into its leading number and the rest; false when it does not
    // start with a number (both left empty).
    static bool SplitNumberAndUnit(const AString& token, AString& number, AString& unit);

    // The lines of "Sweep Values" joined by single blanks; true only when every line is
    // valid (invalid lines are left out).
    bool CollectSweepText(AString& text);
    bool ValidateLine(int index);
    // Shows the text as lines in "Sweep Values".
    void ShowSweepText(const AString& text);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;
    // The dialog's own value check: a "db" unit and a trailing "db" are taken off before
    // the common check; the unit then reads "dB".
    bool Validate(AString& text, AString& unit, const SValueRange& range) override;
    // A dB value stays in its field as typed ("0dB"), whatever the variable's unit box lists.
    bool KeepsUnlistedUnit(const AString& unit) const override;

    void OnKindSingle() { SelectKind(kSingle); }
    void OnKindLinearStep() { SelectKind(kLinearStep); }
    void OnKindLinearCount() { SelectKind(kLinearCount); }
    void OnKindDecade() { SelectKind(kDecade); }
    void OnKindOctave() { SelectKind(kOctave); }
    void OnKindExponential() { SelectKind(kExponential); }
    void OnAdd();
    void OnRemove();
    void OnDelete();

protected:
    // Appends the variables that may be swept; by default the design's and the project's
    // (the variables of the design's editor when the design creates none of its own).
    virtual void AppendVariables(std::vector<Variable*>& variables);
    void SelectKind(int kind);
    void UpdateKindControls();
    void UpdateAddButton();
    void OnVariableChanged();
    void OnValuesChanged();
    bool ValidateFields();
    // Splits a unit typed into the value text off into the unit box, when the box lists it.
    void SplitTypedUnit(CSweepValueEdit& edit, CUnitCombo& box);
    AString FormatFieldValue(const AString& text, const CUnitCombo& box) const;
    int CurrentUnitType() const;
    bool AllLinesValid();

    std::vector<AString> m_reserved;
    OrvelSimulationSetup* m_simSetup;
    int m_kind = kLinearStep;
    bool m_offsetCapable;
    bool m_offset = true;
    bool m_offsetApplies = false;
    bool m_editMode = false;
    bool m_initialized = false;
    AString m_countText = L"10";
    AString m_presetName;
    AString m_presetText;
    AString m_resultName;
    AString m_resultText;
    std::vector<Variable*> m_variables;
    Variable* m_current = nullptr;

    CSweepValueEdit m_start, m_stop, m_step, m_count;
    CUnitCombo m_startUnit, m_stopUnit, m_stepUnit;
    CSweepVariableList m_variableList;
    CSweepLinesEdit m_values;

    DECLARE_MESSAGE_MAP()
};

// The sweep editor the setup pages open: the setup's intrinsic variables come first, and
// the exponential kind is not offered. It starts with "Linear count".
class COrvelAddEditSweepDlg : public CAddEditSweepDlg {
public:
    COrvelAddEditSweepDlg(COrvelSimSetup* setup, OrvelSimulationSetup* simSetup, bool offsetCapable,
                          std::vector<AString> reservedNames, UINT templateId = IDD, CWnd* parent = nullptr);
    ~COrvelAddEditSweepDlg() override;
    BOOL OnInitDialog() override;

protected:
    void AppendVariables(std::vector<Variable*>& variables) override;

private:
    COrvelSimSetup* m_setup;
    std::unique_ptr<CCircuitValueScope> m_scope;
};

// The values of a circuit design as the value checks see them: the variables of its
// schematic (design variables, parameters and local variables). Names no scope knows are
// not created.
class CCircuitValueScope : public IValueDesign {
public:
    // (the design; null: plain values only)
    explicit CCircuitValueScope(DesignBase* design) : m_design(design) {}
    IVariableServer* GetProjectVariableServer() override { return nullptr; }
    IVariableServer* GetEditorVariableServer() override;
    IVariableServer* GetHierarchyVariableServer() override { return nullptr; }
    VariableServer* GetDesignVariables() override { return nullptr; }
    VariableServer* GetProjectVariables() override { return nullptr; }
    bool GetParseErrorText(AString&) override { return false; }

private:
    DesignBase* m_design;
};

// The value scope of a design: the design itself when it answers for its values, else
// `scope` made for the design (kept by the caller); null without a design.
IValueDesign* DesignValueScope(DesignBase* design, std::unique_ptr<CCircuitValueScope>& scope);
