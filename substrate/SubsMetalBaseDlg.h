// The metal pages of the substrate dialog: one child page per metal kind (by material, by
// stackup layer, by surface resistivity) in the dialog's "Trace Metallization" group. Each
// page edits the roughness of the metal part it was given and keeps a copy of that part,
// so that the part it creates on OK is the one it loaded with the roughness as edited.
#pragma once

#include "platform/mfc/Dialog.h"
#include "ui/setup/ValueEdit.h"

#include <memory>

class CSubsMetalBase;
class CSubstrateDefDlg;

class CSubsMetalBaseDlg : public CDialog {
public:
    enum { IDC_ROUGHNESS = 3059, IDC_ROUGHNESS_UNIT = 3126 };

    // A page of metal kind 0, 1 or 2 with the dialog as parent; its window is made by
    // Create(GetTemplateId(), parent).
    CSubsMetalBaseDlg(int kind, CWnd* parent);
    ~CSubsMetalBaseDlg() override;

    int GetKind() const { return m_kind; }
    // 3144 (by material), 3146 (by stackup layer), 3147 (by surface resistivity).
    virtual int GetTemplateId() const;
    // Takes a copy of a part of the page's kind and shows its roughness; a null part or
    // one of another kind changes nothing.
    virtual void LoadFromMetal(const CSubsMetalBase* part);
    // Writes the loaded part's metals and the roughness into a part of the page's kind.
    virtual void StoreToMetal(CSubsMetalBase* part);
    // A new part of the page's kind owned by the dialog's working copy, filled by
    // StoreToMetal.
    virtual CSubsMetalBase* CreateMetal();
    // The roughness field's check.
    virtual bool Validate();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    CSubstrateDefDlg* GetOwner() const;
    CValueEdit& RoughnessEdit() { return m_roughness; }

private:
    int m_kind;
    CValueEdit m_roughness;
    CUnitCombo m_roughnessUnit;
    std::unique_ptr<CSubsMetalBase> m_loaded;
};

// The page of metal kind 0, 1 or 2, its window made with the parent; any other kind
// reports the assertion "0" and gives null (as does a page whose window cannot be made).
CSubsMetalBaseDlg* CreateMetalPage(int kind, CWnd* parent);
