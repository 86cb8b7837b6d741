// The parameter grid of a source description: one page of a description dialog's sheet
// that shows the parameters of a source or modulation model (or the properties of a list)
// as grid rows of name, value, unit, an edit button and a description, checks each row
// against the model's parameter record and writes the rows back into its property list.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/schematic/Property.h"
#include "platform/host/ui/BrevixGrid.h"
#include "platform/mfc/PropertySheet.h"

#include <memory>
#include <vector>

class SourceModelDescriptor;
struct SourceParamEntry;
class SourceParamValue;

class CBaseDescPropPage : public CPropertyPage {
public:
    // Which tab a page is.
    enum PageKind : int {
        kParametersPage = 1,
        kVariablesPage = 3,
        kPropertiesPage = 8,
        kDiagramPage = 9,
        kFilterPage = 11,
        kChannelMeasPage = 12,
    };
    enum Column : int { kNameColumn = 0, kValueColumn = 1, kUnitColumn = 2, kButtonColumn = 3, kDescriptionColumn = 4 };
    enum {
        IDS_INVALID_RANGE = 34437,
        IDS_NOT_INTEGER = 34438,
        IDS_REQUIRES_VALUE = 34439,
        IDS_UNIT_TYPE = 38633,  // "Invalid unit type."
    };

    CBaseDescPropPage(UINT templateId, int gridId, int pictureId, int pageKind);
    ~CBaseDescPropPage() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // The rows go with the window.
    BOOL DestroyWindow() override;

    // The model of that keyword in the page's model class; with `refill` and a window
    // the grid is rebuilt. An unknown keyword keeps the model (and is reported).
    void LoadModel(const AString& keyword, bool refill);
    const SourceModelDescriptor* GetModel() const { return m_model; }
    const AString& GetModelClass() const { return m_modelClass; }
    int GetPageKind() const { return m_pageKind; }
    // The picture of a Diagram page (a bitmap resource id, 0 none); other pages keep none.
    void SetPicture(UINT bitmapId);
    UINT GetPicture() const { return m_picture; }
    // Every row is checked (none skipped after a failure); true when all pass.
    bool CheckAllRows();
    // While clear, failed row checks are silent.
    void SetMessages(bool on) { m_messages = on; }
    bool GetMessages() const { return m_messages; }

    // The list the page shows (owned by the page from SetPropList on), or null.
    PropList* GetPropList() const { return m_list.get(); }
    // Deletes the list; the rows stay until the next fill.
    void DeletePropList() { m_list.reset(); }
    CBrevixGrid& GetGrid() { return m_grid; }
    // The catalogue record of a row, or null.
    const SourceParamEntry* GetRowEntry(int row) const;

    // The page's content, in the order a description dialog uses it.
    virtual void SetPropList(std::unique_ptr<PropList> list);
    virtual void FillGrid();
    virtual AString GetTitle() const;
    // Writes the rows back into the list: changed and required values, values the list
    // already had and rows without a record; properties of no row (or of an emptied row)
    // leave the list. A page whose window never existed keeps its list as it is.
    virtual void ReadGrid();
    virtual void ClearRows();
    virtual void GetModulationNames(std::vector<AString>& names) const;
    virtual void GetNoiseNames(std::vector<AString>& names) const;
    virtual bool CheckRow(int row);
    virtual void BuildRows(CBrevixGrid& grid, PropList* list, const SourceModelDescriptor* model, bool propertyRows);
    virtual void SetRow(CBrevixGrid& grid, int row, const Property* property, const SourceParamEntry* entry);
    virtual void OnEditButton(int row);

protected:
    // The grid's notifications; a cell changed (column 1 checks the row) and a cell's
    // button pressed (column 3) answer whether the grid may go on.
    virtual void OnGridEvent(int event, int row, int column);
    bool OnCellChanged(int row, int column);
    bool OnCellButton(int row, int column);
    // Shows a text while messages are on.
    void ShowRowMessage(const AString& text);
    SourceParamValue* GetRowValue(int row) const;
    bool HasGridWindow() const { return m_filled; }

    AString m_modelClass = AString(L"MH");
    bool m_propertyRows = false;

private:
    int m_gridId;
    int m_pictureId;
    int m_pageKind;
    const SourceModelDescriptor* m_model = nullptr;
    std::unique_ptr<PropList> m_list;
    UINT m_picture = 0;
    bool m_messages = false;
    bool m_filled = false;  // the grid was filled since the window was made
    CBrevixGrid m_grid;
};
