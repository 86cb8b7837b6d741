// Value-with-unit fields: a value edit (CValueEdit) where the user types a number or an
// expression, paired with a unit box (CUnitCombo) listing the units of one unit type. The
// pair stores one value text ("1GHz", "(2*w)mm" or a bare expression) and checks itself
// when the focus leaves the edit: an invalid text turns red and the focus comes back.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/mfc/Dialog.h"
#include "ui/setup/ValueValidation.h"

class CValueValidation;
struct SValueParam;

// Directions of the last Tab key seen by a value edit.
enum : int { kTabNone = 0, kTabBackward = 3, kTabForward = 4 };

// The stored form of a value text T with its unit U: empty for an empty T, T followed
// directly by U for a plain number, T for an expression without unit, else "(T)U";
// trimmed. A number with a scale letter and no unit is read in SI units first
// (ReadScaleLetterInSI: "3G" with GHz is "3GHz", not "3e9GHz").
AString ComposeValueText(const AString& text, const AString& unit);

class CUnitCombo : public CComboBox {
public:
    CUnitCombo() = default;

    // Stores the unit type and the flag; with reset, starts the list again from its empty
    // entry. Adds the unit choices of the type (none for temperature with the flag set),
    // selects the default unit and disables an empty box.
    void FillUnits(int unitType, bool reset, bool unitlessTemperature);
    // The default unit of the type (the empty entry for unitless temperatures).
    void SelectDefaultUnit();
    // An empty unit selects the empty entry; else the entry of that unit (FindUnit), or the
    // default unit when the box has none.
    void SelectUnit(const AString& valueText, const AString& unitText);
    // The text of the selected entry, empty when none is selected.
    AString GetSelectedUnit() const;
    // Whether SelectUnit would find the unit in the list rather than fall back on the
    // default unit; the empty unit always has its entry.
    bool OffersUnit(const AString& unitText) const;
    // The entry of a unit text, by its whole name: the entry spelled so; else, for a unit of
    // the unit table, the entry of that same unit in any case ("ghz" finds GHz, "S" finds
    // no "s"); else an entry equal to it ignoring case. CB_ERR for none and for the empty
    // text.
    int FindUnit(const AString& unitText) const;

    // Only on a box with a window that is enabled: with clear, the selection is saved
    // once and an empty first entry (inserted when missing) selected; without clear a saved
    // selection is forgotten. Then the box is disabled.
    void Disable(bool clear);
    // Only on a box with a window that is disabled: an empty entry Disable inserted is
    // removed again (the default unit selected); an empty list stays disabled; else the box
    // is enabled and, with restore, a saved selection comes back.
    void Enable(bool restore);

    void SetPrevCtrlID(int id) { m_nPrevCtrlID = id; }
    void SetNextCtrlID(int id) { m_nNextCtrlID = id; }
    int GetUnitType() const { return m_nUnitType; }
    bool IsUnitlessTemperature() const { return m_bUnitlessTemperature; }
    bool HasInsertedEmptyEntry() const { return m_bEmptyInserted; }

    // Enter acts as Tab; Tab and Shift+Tab go to their target ids when set.
    BOOL PreTranslateMessage(MSG* msg) override;

private:
    int m_nPrevCtrlID = -1;
    int m_nNextCtrlID = -1;
    int m_nUnitType = Units::kAnyUnit;
    bool m_bUnitlessTemperature = false;
    bool m_bEmptyInserted = false;
    int m_nSavedSel = CB_ERR;
    bool m_bSelSaved = false;
};

class CValueEdit : public CEdit, public SValueRange {
public:
    CValueEdit();

    // Pairs the unit box (not owned; null for none), fills it and selects its empty entry.
    void AttachUnitCombo(CUnitCombo* combo, int unitType, bool unitlessTemperature = false);
    // Sets the validator (not owned) and the whole range of the edit.
    using SValueRange::SetRange;  // the bounds only
    void SetRange(CValueValidation* validator, const AString& name, double minimum, double maximum,
                  bool minInclusive, bool maxInclusive, bool emptyAllowed, int unitType);
    // Sets the validator and, when a range is given, copies it.
    void SetRangeFrom(CValueValidation* validator, const SValueRange* range);
    void SetRangeName(const AString& name) { m_strName = name; }
    void SetPrevCtrlID(int id) { m_nPrevCtrlID = id; }
    void SetNextCtrlID(int id) { m_nNextCtrlID = id; }

    // Shows a stored value text: the validator splits it quietly into value and unit, the
    // value goes into the edit and the unit is selected in the box; a unit the box does not
    // offer stays with its number in the edit (the box shows the empty entry) and makes the
    // verdict false. Answers the split's verdict (true without a validator); shows no
    // message.
    bool SetValueText(const AString& text);
    bool SetValue(const SValueParam& param);
    // The stored form of the edit's text and the box's unit after a quiet check; answers
    // the check's verdict (true without a validator), false too for a typed unit that the
    // box does not offer; shows no message.
    bool GetValueText(AString& text);
    bool GetValue(SValueParam& param);

    // Checks the text against the range through the validator: the edit shows the
    // normalised text and the box its unit on success (changed: the text was rewritten);
    // a unit the box does not offer fails with "Invalid unit type." and the text stays as
    // typed; a failure is drawn red unless the text is empty, and with the validator's
    // messages on, shows the error, selects the text and takes the focus.
    bool CheckText(bool& changed, bool& empty);
    bool Validate();

    // Switches the field off (with clear: blanks it, keeping the text) and on again (with
    // restore: the kept text comes back); the unit box follows.
    void Disable(bool clear);
    void Enable(bool restore);
    // Shows or hides the unit box with the edit.
    BOOL ShowWindow(int cmd);

    bool IsValidMark() const { return m_bValid; }
    CUnitCombo* GetUnitCombo() const { return m_pUnitCombo; }
    CValueValidation* GetValidator() const { return m_pValidator; }
    int GetTabDirection() const { return m_nTabDirection; }

    // True while a value edit of the module checks its text on a focus loss.
    static bool IsCheckRunning();

    void OnKillFocus(CWnd* newWnd) override;
    void OnChar(UINT ch, UINT repeat, UINT flags) override;
    void OnChange() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    HBRUSH CtlColor(CDC* dc, UINT ctlColor) override;

private:
    bool ShowsMessages() const;

    CUnitCombo* m_pUnitCombo = nullptr;
    CValueValidation* m_pValidator = nullptr;
    int m_nPrevCtrlID = -1;
    int m_nNextCtrlID = -1;
    bool m_bValid = true;
    COLORREF m_crBackground;
    CBrush m_brBackground;
    int m_nTabDirection = kTabNone;
    AString m_strSavedText;
    bool m_bTextSaved = false;
};
