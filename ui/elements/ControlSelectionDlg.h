// The selection dialogs of a data block that a component property names: a list of the
// names of the design's blocks of one kind, then those of its enclosing designs (a design's
// own block hides one of the same name further up); OK answers the selected name.
// `CSubCTEx` lists substrate definitions and can make, edit, clone and remove them;
// `CNoiseCTEx` lists noise-device data.
#pragma once

#include "platform/mfc/Dialog.h"

#include <vector>

class CCSCircuit;
class CDataBlock;
class CSubstrateDef;
class CNoiseDeviceBlock;
class IDesignInstance;

template <class TBlock, UINT TemplateId>
class CControlSelection : public CDialog {
public:
    enum { IDD = TemplateId, IDC_LIST = 1006 };

    CControlSelection(CCSCircuit* circuit, const AString& currentName, CWnd* parent = nullptr);

    // After OK: the chosen name (the name the dialog opened with when nothing was selected).
    const AString& GetSelectedName() const { return m_selected; }
    // The names the list shows, in order.
    std::vector<AString> CollectNames() const;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

protected:
    // Empties and fills the list, then selects the selected name (the last listed name
    // when the selected name is empty).
    void FillList();
    // The name of the selected entry (empty when none).
    AString GetListSelection() const;
    // The listed block of that name: in the circuit, else up the enclosing designs; with the
    // first design instance of the design that holds it (null when it has none).
    TBlock* FindListedBlock(const AString& name, IDesignInstance*& instance) const;

    CCSCircuit* m_circuit;
    AString m_selected;
    CComboBox m_list;
};

class CSubCTEx : public CControlSelection<CSubstrateDef, 3141> {
public:
    enum { IDC_NEW = 3, IDC_EDIT = 4, IDC_CLONE = 6, IDC_REMOVE = 7 };
    using CControlSelection::CControlSelection;

    void OnNew();
    void OnEdit();
    void OnClone();
    void OnRemove();

    DECLARE_MESSAGE_MAP()
};

class CNoiseCTEx : public CControlSelection<CNoiseDeviceBlock, 3142> {
public:
    enum { IDC_ADD = 3 };
    using CControlSelection::CControlSelection;

    // The design offers no way to make noise-device data: the list stays as it is.
    void OnAdd() { FillList(); }

    DECLARE_MESSAGE_MAP()
};
