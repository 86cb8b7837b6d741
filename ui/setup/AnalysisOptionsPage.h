// The base of the simulator option pages: a property page that reads its options from
// its option set when it opens (and again on the reload command) and writes every one of
// them back, in its own order, when the sheet confirms.
#pragma once

#include <functional>

#include "platform/host/core/AString.h"
#include "platform/mfc/PropertySheet.h"

class CAnalysisOptions;
class Value;

class CAnalysisOptionsPage : public CPropertyPage {
public:
    // Command that makes a page read its option set again.
    enum { ID_RELOAD_OPTIONS = 1415 };

    explicit CAnalysisOptionsPage(UINT templateId) : CPropertyPage(templateId) {}

    // Reads the page's options from its set into its fields (the override when the set
    // holds one, else the table default; a field whose option does not read keeps its
    // value) and shows them.
    virtual void LoadFromOptions() = 0;

    // Shows the fields, then loads them from the set.
    BOOL OnInitDialog() override;
    // Reads the controls; when all of them read, writes every option of the page into the
    // set and confirms the page. A control that does not read has been reported and has
    // the focus; then nothing is written.
    void OnOK() override;

    // A view-only page never writes into its set.
    void SetViewOnly(bool viewOnly) { m_viewOnly = viewOnly; }
    bool IsViewOnly() const { return m_viewOnly; }

protected:
    // Writes the page's fields into its set, in the page's order.
    virtual void StoreOptions() = 0;
    void OnReloadOptions() { LoadFromOptions(); }

    // Option access for the pages; a name the set's table lacks, or one of another kind,
    // leaves the field (loading) or the set (storing) as it is.
    static bool LoadOption(const CAnalysisOptions* options, const wchar_t* name, bool& field);
    static bool LoadOption(const CAnalysisOptions* options, const wchar_t* name, int& field);
    static bool LoadOption(const CAnalysisOptions* options, const wchar_t* name, double& field);
    static bool LoadOption(const CAnalysisOptions* options, const wchar_t* name, AString& field);
    static bool LoadOption(const CAnalysisOptions* options, const wchar_t* name, Value& field);
    // An older option that a newer one replaced: when the set holds an override of it
    // whose value text reads as a number, the number replaces the field (true).
    static bool LoadReplacedOption(const CAnalysisOptions* options, const wchar_t* olderName, double& field);
    static bool StoreOption(CAnalysisOptions* options, const wchar_t* name, bool value, bool force = false);
    static bool StoreOption(CAnalysisOptions* options, const wchar_t* name, int value, bool force = false);
    static bool StoreOption(CAnalysisOptions* options, const wchar_t* name, double value, bool force = false);
    static bool StoreOption(CAnalysisOptions* options, const wchar_t* name, const AString& value, bool force = false);
    static bool StoreOption(CAnalysisOptions* options, const wchar_t* name, const Value& value, bool force = false);

    DECLARE_MESSAGE_MAP()

private:
    bool m_viewOnly = false;
};

// Shows a value in a drop-down: the first entry that begins with it, ignoring case, is
// selected; with none, or for an empty value, nothing is selected and the value itself is
// the drop-down's text.
void SelectComboEntryByValue(CComboBox& combo, const AString& value);

// A drop-down of an option page or dialog that tells its owner of a selection the user made.
class COptionsComboBox : public CComboBox {
public:
    std::function<void()> onSelChange;
    void OnSelChange() override
    {
        if (onSelChange) onSelChange();
    }
};

// The list entry that equals the text ignoring case, spelt as the entry; any other text
// (a name the list does not offer) as it stands.
AString MatchListEntry(const AString& text, const wchar_t* const* entries, int count);
