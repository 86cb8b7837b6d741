// The three metal pages: metals by project material or resistivity value in a grid of
// three rows, the metals of a stackup layer shown read-only, and a surface resistivity
// with its thickness and frequency.
#pragma once

#include "platform/host/ui/BrevixGrid.h"
#include "substrate/SubsMetalBaseDlg.h"
#include "ui/setup/ValueValidation.h"

namespace subs {
// The metal grid's look: border style 1, the Material column four tenths of the width and
// the others two each, Thickness right-justified, and that many empty rows.
void SetUpMetalGrid(CBrevixGrid& grid, int rows);
// The grid emptied to that many empty rows.
void ResizeMetalGrid(CBrevixGrid& grid, int rows);
// The keyboard focus to the grid's cell.
void FocusMetalCell(CBrevixGrid& grid, int row, int column);
}  // namespace subs

class CSubsMetalInMaterialDlg : public CSubsMetalBaseDlg {
public:
    enum { IDD = 3144, IDC_GRID = 3036, IDC_CLEAR_MATERIAL = 1048 };
    enum Column { kMaterial = 0, kResistivity = 1, kThickness = 2, kUnit = 3 };
    static constexpr int kRows = 3;

    explicit CSubsMetalInMaterialDlg(CWnd* parent = nullptr);
    int GetKind() const override { return kMetalByMaterial; }
    int GetTemplateId() const override { return IDD; }
    void LoadFromMetal(const CSubsMetalBase* part) override;
    // A row the user did not edit keeps the entry it was loaded from, as it was written.
    void StoreToMetal(CSubsMetalBase* part) override;
    void TakeAsEdited() override;
    // Ends the grid's edit, then every row's Resistivity and Thickness (with its unit),
    // then the roughness.
    bool Validate() override;

    BOOL OnInitDialog() override;
    void OnClearMaterial();
    // The grid's events: a cell's action (a button cell pressed, an edit committed), an
    // edit about to be committed, the selected row changing; others are ignored.
    void OnGridEvent(int event, int row, int column);
    // A row's material: its resistivity from the project material's conductivity; false
    // (the row unchanged) when the material has no conductivity.
    bool SetRowMaterial(int row, const AString& name);
    CBrevixGrid& Grid() { return m_grid; }

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    // Cell types and the disabled unit cell of a new row.
    void SetUpRow(int row);
    void ClearRow(int row);
    // The unit cell becomes a drop-down of the length units (an empty one first) showing
    // the unit, or the default length unit for a unit of another type.
    void SetUnitCell(int row, const AString& unit);
    void OnCellAction(int row, int column);

    CBrevixGrid m_grid;
    std::vector<SMetalEntry> m_loadedRows;  // the entries the rows were loaded from
    std::vector<bool> m_rowEdited;          // by row: the user edited it since it was loaded
    SValueRange m_resistivityOptional;
    SValueRange m_resistivityRequired;
    SValueRange m_thicknessOptional;
    SValueRange m_thicknessRequired;

    DECLARE_MESSAGE_MAP()
};

class CSubsMetalInLayerDlg : public CSubsMetalBaseDlg {
public:
    enum { IDD = 3146, IDC_SELECT = 1012, IDC_GRID = 3036, IDC_EDIT = 3037 };
    static constexpr int kRows = 3;

    explicit CSubsMetalInLayerDlg(CWnd* parent = nullptr);
    int GetKind() const override { return kMetalByLayer; }
    int GetTemplateId() const override { return IDD; }
    void LoadFromMetal(const CSubsMetalBase* part) override;
    void StoreToMetal(CSubsMetalBase* part) override;
    // Refuses a grid without metal data, then the roughness.
    bool Validate() override;

    BOOL OnInitDialog() override;
    // "(select)": a layer of the stackup, whose metals fill the grid.
    void OnSelectLayer();
    // "Edit": asks, then the owner makes these metals the material page's.
    void OnEditMetals();
    // The layer's sub-layers fill the grid; an empty name empties it. False (and the
    // message) for a layer the stackup lacks.
    bool LoadLayer(const AString& name);
    // The chosen layer's name; empty while the button shows "(select)".
    AString GetLayerName() const;
    CBrevixGrid& Grid() { return m_grid; }

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void ShowLayerName(const AString& name);
    void ClearGrid();

    CBrevixGrid m_grid;

    DECLARE_MESSAGE_MAP()
};

class CSubsMetalInResistivityDlg : public CSubsMetalBaseDlg {
public:
    enum {
        IDD = 3147,
        IDC_RS = 3129,
        IDC_TS = 3130,
        IDC_F = 3133,
        IDC_RS_UNIT = 3134,
        IDC_TS_UNIT = 3135,
        IDC_F_UNIT = 3136,
    };

    explicit CSubsMetalInResistivityDlg(CWnd* parent = nullptr);
    int GetKind() const override { return kMetalByResistivity; }
    int GetTemplateId() const override { return IDD; }
    void LoadFromMetal(const CSubsMetalBase* part) override;
    void StoreToMetal(CSubsMetalBase* part) override;
    bool Validate() override;

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    CValueEdit m_rs, m_ts, m_f;
    CUnitCombo m_rsUnit, m_tsUnit, m_fUnit;
};
