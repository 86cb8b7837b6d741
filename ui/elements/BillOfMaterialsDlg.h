// The bill of materials of a design instance: its components (those of its sub-circuits
// once per use) grouped by definition, with their count, reference designators and chosen
// property values. Rows can be excluded; the list is copied to the clipboard, printed or
// saved as fixed-width or delimited text, in the layout of the format options.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/ui/BrevixGrid.h"
#include "platform/mfc/Dialog.h"
#include "ui/elements/BillOfMaterialsFormatDlg.h"

#include <memory>
#include <set>
#include <vector>

class CCSCircuitItem;

class CBillOfMaterialsDlg : public CDialog {
public:
    enum {
        IDD = 680,
        IDC_FORMAT = 1255,
        IDC_COPY = 1256,
        IDC_PRINT = 1257,
        IDC_CIRCUIT = 1258,
        IDC_GRID = 1259,
        IDC_SAVE = 1260,
    };
    enum { kExcludeColumn = 0 };

    // (the design instance listed; the option store's desktop, null: the module's)
    CBillOfMaterialsDlg(CCSCircuitItem* instance, CWnd* parent, IDesktop* desktop = nullptr);
    ~CBillOfMaterialsDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnFormat();
    void OnCopy();
    void OnPrint();
    void OnSave();
    // Tells why the bill of materials was not saved: a box, and an error of the command.
    void NotSaved(const AString& why);

    // Adds the leaf components of the instance and its sub-circuit instances to the groups.
    static void CollectComponents(CCSCircuitItem* instance, BomGroups& groups);
    // Rebuilds the grid's columns and rows from the groups (collected on first use).
    void FillGrid();
    // The texts of the rows that are not excluded, one line each ("\r\n"), no header.
    AString MakeFixedWidthText() const;
    AString MakeDelimitedText() const;
    // The name, then the delimiter and the name for each further one.
    static AString JoinNames(const std::set<AString, BomNoCaseLess>& names, const AString& delimiter);

    CBillOfMaterialsFormatDlg& GetFormat() { return *m_format; }
    const BomGroups& GetGroups() const { return m_groups; }
    CBrevixGrid& GetGrid() { return m_grid; }

    DECLARE_MESSAGE_MAP()

private:
    // The cells of the included rows, each with the settings of its column.
    template <class Emit>
    AString MakeText(Emit emit) const;

    CCSCircuitItem* m_instance;
    std::unique_ptr<CBillOfMaterialsFormatDlg> m_format;
    BomGroups m_groups;
    CBrevixGrid m_grid;
};
