// The "Solution Options" dialog: edits one options block's name and its options through
// the five option pages embedded in it; the page shown first follows the analysis kind.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/mfc/Dialog.h"
#include "ui/setup/AnalysisOptionsSheet.h"

class COrvelSimAnalysisOptions;

class COrvelSimAnalysisOptionsDlg : public CDialog {
public:
    enum { IDD = 675, IDC_NAME = 1532, IDC_SHEET_FRAME = 1533, IDC_NAME_LABEL = 1563 };
    enum { IDS_INVALID_NAME = 38602 };

    // The caller owns the block.
    COrvelSimAnalysisOptionsDlg(COrvelSimAnalysisOptions* block, int analysisKind, CWnd* parent = nullptr);

    void SetAnalysisKind(int kind) { m_analysisKind = kind; }
    void SetViewOnly(bool viewOnly) { m_viewOnly = viewOnly; }
    // Names taken by other entries of the select dialog: a new name may not be one of them
    // nor the name of a block of the manager that is not an options block.
    void SetNamesInUse(std::vector<AString> names) { m_namesInUse = std::move(names); }

    // The page index shown first for an analysis kind.
    static int PageForAnalysisKind(int kind);

    // Makes the five pages for the run and destroys them after it.
    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

    CAnalysisOptionsSheet& GetSheet() { return m_sheet; }

private:
    bool IsNameFree(const AString& name) const;

    AString m_nameText;
    CAnalysisOptionsSheet m_sheet;
    COrvelSimAnalysisOptions* m_block;
    bool m_viewOnly = false;
    AString m_keptName;
    int m_analysisKind;
    std::optional<std::vector<AString>> m_namesInUse;
};
