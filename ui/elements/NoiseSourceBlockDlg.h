// The noise-source block dialog: the block's name, one of three ways of giving the noise
// (phase and AM noise, upper sideband and AM noise, or the full correlation of both
// sidebands) and a grid with a row per frequency offset. The block's data lines
// (KEYWORD=values) fill the grid's columns by keyword; OK writes the grid back as lines.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/ui/BrevixGrid.h"
#include "platform/mfc/Dialog.h"
#include "ui/elements/NotifyControls.h"

#include <vector>

class CNoiseBlock;

// The part of a noise block's dialog every kind shares: the source-type combo box, the
// block-name edit, the grid and the block being edited (the caller's edit copy).
class CNoiseBlockDlg : public CDialog {
public:
    enum { IDC_NAME = 1143, IDC_GRID = 1247, IDC_SOURCE_TYPE = 1250 };

    CNoiseBlockDlg(UINT templateId, CNoiseBlock* block, CWnd* parent);

    void DoDataExchange(CDataExchange* dx) override;
    CBrevixGrid& GetGrid() { return m_grid; }

protected:
    // A user's choice in the source-type combo box.
    virtual void OnSourceTypeChanged() {}

    CNoiseBlock* m_block;
    CBrevixGrid m_grid;
    CNotifyCombo m_type;
};

class CNoiseSourceBlockDlg : public CNoiseBlockDlg {
public:
    enum { IDD = 158 };
    // The three ways of giving the noise, as the combo box lists them.
    enum SourceType { kPhaseAndAM = 0, kSidebandAndAM = 1, kFullCorrelation = 2, kTypeCount = 3 };
    static constexpr int kPlaces = 6;  // columns a layout may have
    // String-table texts of the combo box (34411 + type) and of the column titles.
    enum : unsigned { IDS_FIRST_TYPE = 34411 };

    explicit CNoiseSourceBlockDlg(CNoiseBlock* block, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    // Takes the trimmed name (blanks keep the old one; a name another block holds is
    // refused), writes the grid into the block's lines, notes the type they were saved
    // with and marks the block edited.
    void OnOK() override;

    // The keyword of a column of the current type ("" for none), and the column of a
    // keyword ignoring case (-1 for none).
    AString GetKeyword(int column) const;
    int FindKeywordColumn(const AString& keyword) const;
    int GetSourceType() const { return m_current; }
    // The combo box's texts, loaded once per process.
    static const std::vector<AString>& GetTypeTexts();

    // Layout operations on the current type.
    void BuildColumns();
    void LoadDataLines();
    std::vector<AString> SaveDataLines() const;

protected:
    void OnSourceTypeChanged() override;

private:
    // The column roles of the current layout (-1: the layout has no such column).
    struct Roles {
        int frequency = 0;
        int unit = 1;
        int upper = -1;
        int lower = -1;
        int magnitude = -1;
        int angle = -1;
        int count = 0;
    };
    void SetType(int type);
    int AddRow();
    bool IsRowEmpty(int row) const;
    // A text may go into a cell when it cannot split or end a data line.
    static bool IsCellTextAllowed(const AString& text);
    void OnGridEvent(int event, int row, int column);

    // Whether a data line is one of a layout's keywords (else no layout shows it).
    static bool IsNoiseKeywordLine(const AString& line);

    int m_current = kFullCorrelation;
    bool m_tableEdited = false;  // a cell edited or another type chosen: OK saves the table
    Roles m_roles;
    std::vector<AString> m_units;  // the frequency unit choices
};
