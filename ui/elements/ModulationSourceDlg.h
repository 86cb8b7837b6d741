// The modulation block's edit dialog: its name, its modulation type (one of 23, each a
// catalogue model of class "MODULATE") and the model's parameters on a "Parameters" page,
// for the digital types also on a "Filter" page (with the pulse-shaping filter) and a
// "Channel Meas" page. OK stores the values as "name=value" texts with the type and the
// filter in the block.
#pragma once

#include "ui/elements/BaseDescDlg.h"

class CDataBlock;
class CModulationSource;

// What the data-block dialogs check before OK: a non-empty name no other block of the
// design has. False (and the user told) otherwise.
bool CheckDataBlockDialogName(CDialog& dialog, CDataBlock* block, const AString& name);

// A page of the modulation dialog; the Filter page offers the filter types and shows the
// rows the chosen filter uses.
class CModSourcePropPage : public CBaseDescPropPage {
public:
    enum { IDD = 245, IDC_FILTER_LABEL = 1391, IDC_FILTER = 1301, IDC_PICTURE = 1387, IDC_GRID = 1388 };

    explicit CModSourcePropPage(int pageKind);

    void DoDataExchange(CDataExchange* dx) override;
    void SetPropList(std::unique_ptr<PropList> list) override;
    AString GetTitle() const override;
    void FillGrid() override;

    int GetFilterIndex() const { return m_filter; }
    void SetFilterIndex(int filter) { m_filter = filter; }
    CComboBox& GetFilterCombo() { return m_filterCombo; }

private:
    class FilterCombo : public CComboBox {
    public:
        std::function<void()> onSelChange;
        void OnSelChange() override
        {
            if (onSelChange) onSelChange();
        }
    };
    void OnFilterSelected();
    // Offers "IS-95 FIR" only for the IS-95 model and leaves out the rows the filter
    // does not use (from the full list kept since the page got its list).
    void ApplyFilter();

    FilterCombo m_filterCombo;
    std::unique_ptr<PropList> m_fullList;
    int m_filter = 0;
    AString m_fifthFilter;
};

class CModulationSourceDlg : public CBaseDescDlg {
public:
    enum { IDD = 174, IDC_NAME = 1385, IDC_TYPE = 1302, IDC_PAGE_AREA = 1386 };
    static constexpr int kTypeCount = 23;

    explicit CModulationSourceDlg(CModulationSource* block, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // The combo texts of the types, in type-index order.
    static AString GetTypeText(int index);
    // The names a page offers, in order (none for pages without rows of their own).
    static const std::vector<AString>& GetPageNames(int pageKind, bool digital);

    AString GetTypeKeyword(int index) const override;
    using CBaseDescDlg::GetTypeKeyword;
    bool IsNameValid(const AString&) override { return true; }
    bool IsDefaultName(const AString&, const AString&) override { return false; }
    AString MakeDefaultName(const AString& keyword) override { return keyword + AString(L"1"); }
    std::unique_ptr<PropList> CreatePropList(int pageKind) override;
    std::unique_ptr<CBaseDescPropPage> CreatePage(int pageKind) override;
    void BuildPages() override;
    void OnPageLoaded(CBaseDescPropPage*) override {}

    // The values as OK leaves them for the block.
    const std::vector<AString>& GetValueList() const { return m_values; }

private:
    bool IsDigitalIndex(int index) const;
    void LoadStoredValues();
    // The pages' values as "name=value" texts, in page and list order.
    std::vector<AString> CollectValues() const;
    // What a value list keeps of what the block held: a row left as it opened keeps the
    // block's own text, or stays out when the block held none (a default the user did not
    // touch); what no page shows stays as it was.
    std::vector<AString> KeepUneditedValues(const std::vector<AString>& values) const;

    CModulationSource* m_block;
    std::vector<AString> m_values;
    std::vector<AString> m_openingValues;  // CollectValues as the dialog opened
    int m_openingType = -1;
    int m_typeIndex = 0;
    int m_filterIndex = 0;
};
