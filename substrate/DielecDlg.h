// The dielectric pages of the substrate dialog: one child page per dielectric kind in the
// dialog's "Dielectric" group. A page edits the parameters of a dielectric part in
// value-with-unit fields, takes values from a project material or a stackup layer and
// shows that reference (which "Edit" drops again), validates its fields and creates the
// new part when the dialog closes with OK. The four- and five-layer pages edit one layer
// at a time, chosen with a spin control.
#pragma once

#include "platform/mfc/SpinButton.h"
#include "platform/mfc/Dialog.h"
#include "ui/setup/ValueEdit.h"
#include "ui/setup/ValueParam.h"

#include <memory>
#include <vector>

class CDielecBase;
class CMaterial;
class CSubstrateDefDlg;
class IStackupLayer;

class CDielecBaseDlg : public CDialog {
public:
    enum {
        IDC_SELECT = 3055,
        IDC_EDIT = 3056,
        IDC_LAYER_REFERENCE = 3186,
        IDC_MATERIAL_REFERENCE = 3187,
        IDC_H = 3052,
        IDC_H_UNIT = 3024,
        IDC_HU = 3046,
        IDC_HU_UNIT = 3053,
        IDC_HL = 3064,
        IDC_HL_UNIT = 3067,
        IDC_B = 3060,
        IDC_B_UNIT = 3061,
        IDC_BL = 3062,
        IDC_BL_UNIT = 3063,
        IDC_ER = 3047,
        IDC_TAND = 3048,
        IDC_TANM = 3049,
        IDC_MSAT = 3050,
        IDC_MREM = 3051,
        IDC_UR = 3071,
        IDC_LAYER = 3072,
        IDC_LAYER_SPIN = 3073,
        IDC_H_LABEL = 3123,
        IDC_ER_LABEL = 3124,
        IDC_TAND_LABEL = 3125,
    };

    // One value field of a page: its edit (and unit box for a length), the parameter
    // record it shows and its range.
    struct FieldSpec {
        int control;
        int unitBox;  // 0: none
        int param;
        const wchar_t* name;
        double minimum;
        bool minIncluded;
        double maximum;
        bool maxIncluded;
        bool required;
        int unitType;
    };

    CDielecBaseDlg(UINT templateId, CWnd* parent);
    ~CDielecBaseDlg() override;

    // The dielectric kind (0-10) the page edits.
    virtual int GetKind() const = 0;
    // A null part changes nothing.
    virtual void LoadFromDielectric(const CDielecBase* part) = 0;
    virtual void StoreToDielectric(CDielecBase* part) = 0;
    // A new part of the page's kind owned by the dialog's working copy, filled by
    // StoreToDielectric.
    virtual CDielecBase* CreateDielectric();
    // The fields in their order; false at the first that fails.
    virtual bool Validate() = 0;
    // Shows the reference ("Material reference: ", "Layer reference: ") and enables the
    // fields it does not give.
    virtual void ShowReference();
    // A project material's permittivity, loss tangents (those it has) and, when given, the
    // thickness, as a material reference.
    virtual void ApplyMaterial(const CMaterial* material, const SValueParam* thickness);
    // The thickness and material of the layer's first sub-layer, as a stackup-layer
    // reference (a material reference on pages that keep only those); nothing when the
    // project has no such material.
    virtual void ApplyStackupLayer(IStackupLayer* layer);
    // The setters of the named fields; a page without the field ignores them.
    virtual void SetEr(const SValueParam&) {}
    virtual void SetH(const SValueParam&) {}
    virtual void SetTAND(const SValueParam&) {}
    virtual void SetTANM(const SValueParam&) {}
    virtual int GetReference(AString& name) const;
    virtual void SetReference(int kind, const AString& name);
    virtual bool UsesMaterialReferenceOnly() const { return false; }

    void SetOwner(CSubstrateDefDlg* owner) { m_owner = owner; }
    CSubstrateDefDlg* GetOwner() const { return m_owner; }

    BOOL OnInitDialog() override;
    // "Edit": asks before the reference is dropped.
    void OnEditReference();
    // "Select ...": a stackup layer or a project material, applied to the page shown.
    void OnSelectSource();

protected:
    struct Field {
        FieldSpec spec;
        CValueEdit edit;
        CUnitCombo unit;
    };
    // Makes the page's fields; DoDataExchange binds them, OnInitDialog sets them up.
    void AddFields(const std::vector<FieldSpec>& specs);
    Field* FindField(int param);
    // Shows the parameter in the field of that record, when the page has one.
    void SetField(int param, const SValueParam& value);
    // The fields' checks in order; false at the first failure.
    bool ValidateFields();
    void DoDataExchange(CDataExchange* dx) override;

    std::vector<std::unique_ptr<Field>> m_fields;

private:
    CSubstrateDefDlg* m_owner = nullptr;
    int m_refKind = 0;
    AString m_refName;

    DECLARE_MESSAGE_MAP()
};

// The pages of one dielectric layer: their fields come from a table.
class CDielecSingleLayerDlg : public CDielecBaseDlg {
public:
    CDielecSingleLayerDlg(UINT templateId, CWnd* parent, const std::vector<FieldSpec>& fields);
    void LoadFromDielectric(const CDielecBase* part) override;
    void StoreToDielectric(CDielecBase* part) override;
    bool Validate() override { return ValidateFields(); }
    void SetEr(const SValueParam& value) override;
    void SetH(const SValueParam& value) override;
    void SetTAND(const SValueParam& value) override;
    void SetTANM(const SValueParam& value) override;
};

#define TARVIC_DIELECTRIC_PAGE(Class, Kind)              \
    class Class : public CDielecSingleLayerDlg {         \
    public:                                              \
        explicit Class(CWnd* parent = nullptr);          \
        int GetKind() const override { return Kind; }    \
        TARVIC_PAGE_EXTRAS                               \
    };
#define TARVIC_PAGE_EXTRAS
TARVIC_DIELECTRIC_PAGE(CDielecMicrostripDlg, 0)
TARVIC_DIELECTRIC_PAGE(CDielecStriplineDlg, 1)
TARVIC_DIELECTRIC_PAGE(CDielecOffStriplineDlg, 2)
TARVIC_DIELECTRIC_PAGE(CDielecCopWaveguideDlg, 3)
TARVIC_DIELECTRIC_PAGE(CDielecGrCopWaveguideDlg, 4)
TARVIC_DIELECTRIC_PAGE(CDielecSusStriplineDlg, 5)
TARVIC_DIELECTRIC_PAGE(CDielecSlotlineDlg, 6)
#undef TARVIC_PAGE_EXTRAS
// The rectangular waveguide keeps only material references (a stackup layer gives its
// material).
#define TARVIC_PAGE_EXTRAS                                              \
    bool UsesMaterialReferenceOnly() const override { return true; }    \
    void LoadFromDielectric(const CDielecBase* part) override;
TARVIC_DIELECTRIC_PAGE(CDielecRectWaveguideDlg, 9)
#undef TARVIC_PAGE_EXTRAS
#undef TARVIC_DIELECTRIC_PAGE

// The reference substrate: a name without substrate data; the page carries the first
// layer's reference and nothing else.
class CDielecReferenceDlg : public CDielecBaseDlg {
public:
    explicit CDielecReferenceDlg(CWnd* parent = nullptr);
    int GetKind() const override { return 10; }
    void LoadFromDielectric(const CDielecBase* part) override;
    void StoreToDielectric(CDielecBase* part) override;
    bool Validate() override { return true; }
};

// The four- and five-layer pages: H, Er and TAND of the layer the spin control shows,
// each layer with its own values and reference.
class CDielecMultiLayerDlg : public CDielecBaseDlg {
public:
    CDielecMultiLayerDlg(UINT templateId, CWnd* parent, int layers);
    ~CDielecMultiLayerDlg() override;

    void LoadFromDielectric(const CDielecBase* part) override;
    void StoreToDielectric(CDielecBase* part) override;
    // The shown layer's fields, then every layer from the first; false at the first layer
    // that fails (it stays shown).
    bool Validate() override;
    void SetEr(const SValueParam& value) override;
    void SetH(const SValueParam& value) override;
    void SetTAND(const SValueParam& value) override;
    int GetReference(AString& name) const override;
    void SetReference(int kind, const AString& name) override;

    BOOL OnInitDialog() override;
    // The layer edit's text changed (typed, or by the spin control).
    void OnLayerChange();
    int GetCurrentLayer() const { return m_current; }
    int GetLayerCount() const { return static_cast<int>(m_layers.size()); }

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    struct Layer {
        SValueParam h, er, tand;
        int refKind = 0;
        AString refName;
    };
    class CLayerEdit : public CEdit {
    public:
        CDielecMultiLayerDlg* page = nullptr;
        void OnChange() override;
    };
    // Keeps the fields in the current layer's record, makes `layer` current and shows it.
    void GoToLayer(int layer);
    void ShowLayer();
    Layer& Current() { return m_layers[static_cast<size_t>(m_current - 1)]; }
    const Layer& Current() const { return m_layers[static_cast<size_t>(m_current - 1)]; }

    std::vector<Layer> m_layers;
    int m_current = 1;
    bool m_changing = false;
    CLayerEdit m_layerEdit;
    CSpinButtonCtrl m_spin;
};

class CDielecFourLayerDlg : public CDielecMultiLayerDlg {
public:
    explicit CDielecFourLayerDlg(CWnd* parent = nullptr) : CDielecMultiLayerDlg(3034, parent, 4) {}
    int GetKind() const override { return 7; }
};

class CDielecFiveLayerDlg : public CDielecMultiLayerDlg {
public:
    explicit CDielecFiveLayerDlg(CWnd* parent = nullptr) : CDielecMultiLayerDlg(3138, parent, 5) {}
    int GetKind() const override { return 8; }
};
