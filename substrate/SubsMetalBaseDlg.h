// The metal pages of the substrate dialog: one child page per metal kind (by material, by
// stackup layer, by surface resistivity) in the dialog's "Trace Metallization" group. All
// share the roughness field; each page edits the metals of its kind, checks them on OK and
// creates the new metal part of its kind.
#pragma once

#include "platform/mfc/Dialog.h"
#include "substrate/SubsMetal.h"
#include "ui/setup/ValueEdit.h"

#include <vector>

class CSubstrateDefDlg;

class CSubsMetalBaseDlg : public CDialog {
public:
    enum { IDC_ROUGHNESS = 3059, IDC_ROUGHNESS_UNIT = 3126, IDC_METAL_TYPE = 1007 };

    CSubsMetalBaseDlg(UINT templateId, CWnd* parent);
    ~CSubsMetalBaseDlg() override;

    // The metal kind (0 by material, 1 by stackup layer, 2 by surface resistivity).
    virtual int GetKind() const = 0;
    // 3144 (by material), 3146 (by stackup layer), 3147 (by surface resistivity); -1 here.
    virtual int GetTemplateId() const { return -1; }
    // Fill the page from a part of the page's kind, or write the page into one; a null
    // part or one of another kind changes nothing.
    virtual void LoadFromMetal(const CSubsMetalBase* part) = 0;
    virtual void StoreToMetal(CSubsMetalBase* part) = 0;
    // What the page shows now is the user's (the rows StoreToMetal would keep as loaded
    // are written as the page shows them).
    virtual void TakeAsEdited() {}
    // A new part of the page's kind owned by the dialog's working copy, filled by
    // StoreToMetal.
    virtual CSubsMetalBase* CreateMetal();
    // The roughness field's check (the pages check their own fields first).
    virtual bool Validate();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // The page paints no background of its own: its dialog colour request is answered
    // with the hollow stock brush.
    HBRUSH CtlColor(CDC* dc, UINT ctlColor) override;

    CSubstrateDefDlg* GetOwner() const;
    CValueEdit& RoughnessEdit() { return m_roughness; }

protected:
    UINT GetCtlColorKind() const override { return CTLCOLOR_DLG; }
    // Shows a message in the desktop's message box (style 0 OK, 48 exclamation, 36 Yes/No).
    int Ask(const AString& text, UINT style);
    // The metals of a list part past those its three grid rows show: kept as loaded and
    // stored after the rows, so that a list read with more metals loses none.
    std::vector<SMetalEntry>& HiddenMetals() { return m_hidden; }
    void KeepHiddenMetals(const std::vector<SMetalEntry>& list, size_t shown);

private:
    CValueEdit m_roughness;
    CUnitCombo m_roughnessUnit;
    std::vector<SMetalEntry> m_hidden;
};

// The page of metal kind 0, 1 or 2, its window made from GetTemplateId with the parent;
// any other kind reports the assertion "0" and gives null (as does a page whose window
// cannot be made).
CSubsMetalBaseDlg* CreateMetalPage(int kind, CWnd* parent);
