// The substrate definition dialog: edits a substrate definition's name, its dielectric
// kind with the kind's parameters, and its metallization. The dialog is itself a working
// copy of the definition (the parts its pages create belong to it) and the value
// validation of its pages; it hosts one child page per dielectric kind and one per metal
// kind, shows those of the chosen kinds, and on OK gives the edited definition the parts
// and name the pages accepted.
#pragma once

#include "platform/mfc/Dialog.h"
#include "platform/mfc/Menu.h"
#include "platform/host/values/ValueDesign.h"
#include "platform/mfc/Static.h"
#include "substrate/SubstrateDef.h"
#include "ui/setup/ValueValidation.h"

#include <array>
#include <functional>
#include <memory>

class CDielecBaseDlg;
class CSubsMetalBaseDlg;
class IStackupLayer;

namespace subs {
// Keeps the value scope the dialog's validation is made on.
struct ValueScopeHolder {
    explicit ValueScopeHolder(CCSCircuit* design) : m_valueScope(MakeSubstrateValueScope(design)) {}
    std::unique_ptr<IValueDesign> m_valueScope;
};
}  // namespace subs

class CSubstrateDefDlg : public CDialog, public CSubstrateDef, private subs::ValueScopeHolder, public CValueValidation {
public:
    enum {
        IDD = 3026,
        IDC_METAL_TYPE = 1007,
        IDC_NAME = 3023,
        IDC_TYPE = 3057,
        IDC_PICTURE = 3025,
        IDC_DIELECTRIC_GROUP = 3058,
        IDC_METAL_GROUP = 1034,
    };
    static constexpr int kReferenceKind = 10;

    // A dialog on the definition: the working copy is a copy of it; no page exists yet.
    CSubstrateDefDlg(CSubstrateDef* definition, CWnd* parent = nullptr);
    ~CSubstrateDefDlg() override;
    CSubstrateDefDlg(const CSubstrateDefDlg&) = delete;
    CSubstrateDefDlg& operator=(const CSubstrateDefDlg&) = delete;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnClose() override;
    void DoDataExchange(CDataExchange* dx) override;
    using CSubstrateDef::DoDataExchange;
    void OnTypeChange();
    void OnMetalTypeChange();

    // The checks the pages make: the validation's answer for the texts and the range; a
    // failure is shown when asked, unless the focus is on Cancel.
    bool CheckValueWithUnit(const AString& text, const AString& unit, const SValueRange& range, bool show);
    bool CheckValue(const AString& text, const SValueRange& range, bool show);
    // The stackup-layer metal page's metals become the material page's, which is shown.
    void ConvertLayerMetalToMaterial();
    // A stackup layer or project material chosen for the dielectric page shown.
    void ApplyStackupLayer(IStackupLayer* layer);
    void ApplyMaterialByName(const AString& name);

    // The page of the kind's class (not yet a window); null for another kind.
    static CDielecBaseDlg* CreateDielectricPage(int kind, CWnd* parent);
    // Asks the user in the desktop's message box (the window's own without a desktop).
    static int AskUser(CWnd& wnd, const AString& text, UINT style);

    CSubstrateDef* GetDefinition() const { return m_definition; }
    CDielecBaseDlg* GetDielectricPage(int kind) const;
    CDielecBaseDlg* GetCurrentDielectricPage() const { return m_currentDielec; }
    CSubsMetalBaseDlg* GetMetalPage(int kind) const;
    CSubsMetalBaseDlg* GetCurrentMetalPage() const { return m_currentMetal; }
    CStatic& Picture() { return m_picture; }

private:
    // A combo box that tells the dialog of a selection the user made.
    class CNotifyCombo : public CComboBox {
    public:
        std::function<void()> onSelChange;
        void OnSelChange() override
        {
            if (onSelChange) onSelChange();
        }
    };
    // Command 3127 has no effect here.
    void OnIgnoredCommand() {}
    // Frees the pages and pictures (once; later calls find nothing to free).
    void ReleasePages();
    int SelectedKind() const;

    CNotifyCombo m_metalType;
    CEdit m_name;
    CNotifyCombo m_type;
    CStatic m_picture;
    CSubsMetalBaseDlg* m_currentMetal = nullptr;
    CSubsMetalBaseDlg* m_openingMetal = nullptr;  // the metal page shown as the dialog opened
    CDielecBaseDlg* m_openingDielec = nullptr;    // the dielectric page shown as the dialog opened
    std::array<std::unique_ptr<CSubsMetalBaseDlg>, 3> m_metalPages;
    CDielecBaseDlg* m_currentDielec = nullptr;
    std::array<std::unique_ptr<CDielecBaseDlg>, subs::kMaxSubstrateType> m_dielecPages;
    std::array<std::unique_ptr<CBitmap>, subs::kMaxSubstrateType> m_pictures;
    CSubstrateDef* m_definition;

    DECLARE_MESSAGE_MAP()
};
