// The source of a dielectric: a dielectric layer of the design's stackup (drawn in the list
// with its colour and fill pattern) or a material of the project. OK hands the choice to
// the substrate dialog, which applies it to the dielectric page shown.
#pragma once

#include "platform/mfc/Dialog.h"

#include <functional>

class CSubstrateDefDlg;

class CSubstrateSelect : public CDialog {
public:
    enum { IDD = 3040, IDC_STACKUP = 3109, IDC_MATERIAL = 3110, IDC_SELECT_MATERIAL = 3111 };
    // What the dialog selects: a dielectric.
    static constexpr int kDielectric = -1;

    CSubstrateSelect(CSubstrateDefDlg* owner, int kind = kDielectric);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnStackupSelChange();
    // "Select ...": a material of the project's materials.
    void OnSelectMaterial();
    // Draws an item of the stackup list: "none", or a layer's swatch and name.
    void OnDrawItem(int controlId, DRAWITEMSTRUCT* item) override;
    // "none" and the stackup's dielectric layers; answers the entry count.
    int FillStackupCombo();
    // True for a project material with a relative permittivity; otherwise the message
    // and the name emptied.
    bool CheckMaterial(AString& name);

    CComboBox& StackupCombo() { return m_stackup; }
    int GetKind() const { return m_kind; }

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    class CStackupCombo : public CComboBox {
    public:
        std::function<void()> onSelChange;
        void OnSelChange() override
        {
            if (onSelChange) onSelChange();
        }
    };
    // Selects the edit's whole text and gives it the focus.
    void FocusMaterial();

    CStackupCombo m_stackup;
    CEdit m_material;
    CSubstrateDefDlg* m_owner;
    int m_kind;

    DECLARE_MESSAGE_MAP()
};
