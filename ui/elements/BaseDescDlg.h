// The dialog base of a named description of one type (a source, a modulation source): a
// name edit, a type box, and a sheet of parameter grids below them that follow the type's
// catalogue model. A default name follows the type; OK checks the name and every row
// before the dialog writes its element. What is specific comes through the hooks.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/schematic/Property.h"
#include "platform/mfc/DialogResizer.h"
#include "platform/mfc/PropertySheet.h"
#include "ui/elements/BaseDescPropPage.h"

#include <functional>
#include <memory>
#include <vector>

struct SourceParamEntry;

// The unit in which an SI value of that unit kind reads best: the one that gives the
// smallest shown value of at least 1 (the first unit when none reaches 1); the kind's
// default unit for 0, no unit (90) for the unitless kind and for kinds without units.
int BestDisplayUnit(double si, int unitKind);
// A record's default as a value in its best unit.
Value DefaultValueOf(const SourceParamEntry& entry);

class CBaseDescDlg : public CDialog {
public:
    enum { IDS_INVALID_NAME = 34436 };

    CBaseDescDlg(UINT templateId, int pageAreaId, int typeComboId, int nameEditId, CWnd* parent);
    ~CBaseDescDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Checks, then closes; subclasses write their element before they call it.
    void OnOK() override;
    void OnCancel() override;

    AString GetName() const { return m_name; }
    void SetName(const AString& name);
    AString GetTypeKeyword() const { return GetTypeKeyword(m_type); }
    AString GetPreviousTypeKeyword() const { return GetTypeKeyword(m_previousType); }
    int GetTypeIndex() const { return m_type; }
    CBaseDescPropPage* AddPage(int pageKind);
    void RemovePages();
    void ReadAllGrids();
    // The name (when changed) and every row of the pages shown; false keeps the dialog open.
    bool Validate();

    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CBaseDescPropPage* GetPage(int index) const;
    CBaseDescPropPage* FindPage(int pageKind) const;
    // The tab texts, in page order.
    const std::vector<AString>& GetTabTitles() const { return m_titles; }
    bool IsAutoName() const { return m_autoName; }

    virtual void BuildPages();
    virtual void LoadPages(bool carryValues, bool readGrids);
    virtual bool IsNameValid(const AString& name) = 0;
    virtual bool IsDefaultName(const AString& name, const AString& keyword) = 0;
    virtual AString MakeDefaultName(const AString& keyword) = 0;
    virtual AString GetTypeKeyword(int index) const = 0;
    virtual std::unique_ptr<PropList> CreatePropList(int pageKind) = 0;
    virtual void OnPageLoaded(CBaseDescPropPage* page) = 0;
    virtual std::unique_ptr<CBaseDescPropPage> CreatePage(int pageKind) = 0;
    virtual void OnTypeChanged(const AString& keyword);

protected:
    // A new type chosen in the type box; the name edit left.
    void OnTypeSelected();
    void OnNameLeft();
    CComboBox& GetTypeCombo() { return m_typeCombo; }
    bool HasSheetWindow() const { return m_sheet.HasWindow(); }
    CPropertySheet& GetSheet() { return m_sheet; }
    // Ends the pages' part of OK or Cancel: the lists go, then the pages.
    void DropPages(bool ok);

    AString m_openingName;
    AString m_openingKeyword;
    int m_previousType = 0;
    int m_type = 0;

private:
    class TypeCombo : public CComboBox {
    public:
        std::function<void()> onSelChange;
        void OnSelChange() override
        {
            if (onSelChange) onSelChange();
        }
    };
    class NameEdit : public CEdit {
    public:
        std::function<void()> onLeave;
        void OnKillFocus(CWnd*) override
        {
            if (onLeave) onLeave();
        }
    };
    void LayOutSheet();

    int m_pageAreaId;
    int m_typeComboId;
    int m_nameEditId;
    bool m_autoName = false;
    AString m_name;
    CPoint m_pageAreaOffset;
    std::unique_ptr<CDlgItemResizer> m_resizer;
    TypeCombo m_typeCombo;
    NameEdit m_nameEdit;
    CPropertySheet m_sheet;
    std::vector<std::unique_ptr<CBaseDescPropPage>> m_pages;
    std::vector<AString> m_titles;
};
