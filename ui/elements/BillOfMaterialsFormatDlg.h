// The format options of the bill of materials: which fields it shows and writes and how
// wide each is, the text between reference designators (and between a property's distinct
// values) and the field separator of the spreadsheet text. The object is the model the bill
// of materials reads and the modal dialog that edits it; the options are kept per user in
// the desktop's option store.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/ui/BrevixGrid.h"
#include "platform/mfc/Dialog.h"

#include <map>
#include <vector>

class CCSCircuitItem;
class IComponent;
class IDesktop;

// Case-insensitive ordering of names and values.
struct BomNoCaseLess {
    bool operator()(const AString& a, const AString& b) const { return a.CompareNoCase(b) < 0; }
};

// One use of a component: the component and the circuit instance it was found in.
struct BomOccurrence {
    IComponent* component = nullptr;
    CCSCircuitItem* instance = nullptr;
};
// The components of a design grouped by their definition's name.
using BomGroups = std::map<AString, std::vector<BomOccurrence>, BomNoCaseLess>;

struct BomFieldSettings {
    int length = 0;
    bool excluded = false;
};

class CBillOfMaterialsFormatDlg : public CDialog {
public:
    enum {
        IDD = 682,
        IDC_GRID = 1247,
        IDC_REFDES_DELIMITER = 1263,
        IDC_SPREADSHEET_FORMAT = 1264,
        IDC_SPREADSHEET_DELIMITER = 1265,
        IDC_SPREADSHEET_LABEL = 1269,
    };
    // Grid columns.
    enum { kExcludeColumn = 0, kNameColumn = 1, kLengthColumn = 2 };
    static const wchar_t* const kSection;

    // The four fixed fields with their defaults, then the stored options. `desktop` is
    // the option store's (null: the module's desktop).
    explicit CBillOfMaterialsFormatDlg(CWnd* owner, IDesktop* desktop = nullptr);

    size_t GetFieldCount() const { return m_fields.size(); }
    const AString& GetFieldName(size_t position) const { return m_fields[position]; }
    // The settings of a field, made (length 0, shown) when it has none.
    BomFieldSettings& GetFieldSettings(const AString& name) { return m_settings[name]; }
    // The settings of a field, null when it has none (counts as excluded with length 0).
    const BomFieldSettings* FindFieldSettings(const AString& name) const;
    AString GetRefdesDelimiter() const { return m_refdesDelimiter; }
    AString GetSpreadsheetDelimiter() const { return m_spreadsheetDelimiter; }
    bool m_spreadsheetFormat = false;

    // Adds the property names of the first component of each group as fields (length 10,
    // excluded), then reads the stored options again.
    void AddPropertyFields(const BomGroups& groups);
    void LoadSettings();
    void SaveSettings() const;
    // The properties a bill of materials lists for a component, by name in list order.
    static std::vector<AString> GetListedPropertyNames(const IComponent* component);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Takes the delimiters, the flag and every row whose length is an integer, saves them.
    void OnOK() override;
    void OnSpreadsheetFormat();
    CBrevixGrid& GetGrid() { return m_grid; }

    DECLARE_MESSAGE_MAP()

private:
    void EnableSpreadsheetDelimiter();
    void AddField(const AString& name, int length, bool excluded);

    IDesktop* m_desktop;
    std::vector<AString> m_fields;
    std::map<AString, BomFieldSettings, BomNoCaseLess> m_settings;
    AString m_refdesDelimiter = L";";
    AString m_spreadsheetDelimiter = L",";
    // The dialog's copies.
    AString m_editRefdes;
    AString m_editSpreadsheet;
    bool m_editFormat = false;
    CBrevixGrid m_grid;
};

// A grid check-box cell: ticked when it reads "1".
bool IsBomCellTicked(const CBrevixGrid& grid, int row, int column);
void SetBomCellCheck(CBrevixGrid& grid, int row, int column, bool ticked);
