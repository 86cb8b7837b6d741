// The modal property sheet "Monte Carlo Reports" of a design instance: on its "Sweeps" page
// the user picks a solution that holds Monte Carlo trials, a report domain, the sweep values
// to include and the report context; on its "Plot" page a quantity whose trial statistics
// are drawn, and whose report OK adds to the instance's "Results" folder. The sheet holds
// what both pages share.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/host/core/AString.h"
#include "platform/host/report/ReportDefinition.h"
#include "platform/host/values/Sweep.h"
#include "platform/host/values/SubsweepVector.h"
#include "platform/mfc/DialogResizer.h"
#include "platform/mfc/PropertySheet.h"

class CCSCircuitItem;
class CMonteCarloPlotPage;
class CMonteCarloSweepsPage;
class IItem;
class OrvelSimDataExtractor;
class OrvelSolutionMgr;

// A combo box of the Monte Carlo pages that tells its page of a selection the user made
// and of text the user typed into its edit part (each typed character, and leaving it).
class CMonteCarloComboBox : public CComboBox {
public:
    std::function<void()> onSelChange;
    std::function<void()> onEditChange;
    void OnSelChange() override
    {
        if (onSelChange) onSelChange();
    }
    void OnChar(UINT ch, UINT repeat, UINT flags) override;
    void OnKillFocus(CWnd* newWnd) override;
};

// The sizing of a Monte Carlo page: the first size above 10 by 10 it is given (its own size
// when it starts, when that is one) is the least it keeps; the registered controls follow
// each size from there.
class CMonteCarloPageSizer {
public:
    // Registers a control that follows the page's size (CDlgItemResizer's edges).
    void Add(const AString& name, int controlId, unsigned how) { m_items.push_back({name, controlId, how}); }
    // The page's size from now on; its current size may be the first.
    void Start(CWnd* page);
    void Resize(int width, int height);
    CSize GetMinimumSize() const { return m_minimum; }

private:
    struct Item {
        AString name;
        int id;
        unsigned how;
    };
    CWnd* m_page = nullptr;
    CDlgItemResizer m_resizer;
    std::vector<Item> m_items;
    CSize m_minimum;
    bool m_minimumKnown = false;
};

// A number field's range check when the fields are read: a number outside lower..upper
// shows the platform's standard message and fails the exchange.
void CheckMonteCarloRange(CDataExchange* dx, int id, int value, int lower, int upper);

class CMonteCarloReportDlg : public CPropertySheet {
public:
    // The selection of one sweep of the selected solution and domain: all its values, or
    // those at the selected indices.
    struct SweepSelection {
        AString name;
        std::vector<double> values;  // every value of the sweep
        bool all = true;
        std::vector<int> indices;  // when not all, in row order
    };

    // (the design instance, the design's solution manager, the instance's "Results" folder,
    // the parent window or null)
    CMonteCarloReportDlg(CCSCircuitItem* instance, OrvelSolutionMgr* solutions, IItem* resultsFolder, CWnd* parent);
    ~CMonteCarloReportDlg() override;

    // Adds the Sweeps page and the Plot page, activates the Sweeps page and runs the sheet
    // (OK applies the pages, Cancel nothing). The sheet has no Help and no Apply button.
    INT_PTR DoModal() override;

    CCSCircuitItem* GetDesignInstance() const { return m_instance; }
    OrvelSolutionMgr* GetSolutionMgr() const { return m_solutions; }
    IItem* GetResultsFolder() const { return m_resultsFolder; }
    CWnd* GetParentWindow() const { return m_parentWnd; }

    // The selected solution's data extractor (null until one is chosen).
    OrvelSimDataExtractor* GetExtractor() const { return m_extractor; }
    void SetExtractor(OrvelSimDataExtractor* extractor) { m_extractor = extractor; }

    // The selected domain: its name, and its id in the report context.
    const AString& GetDomainName() const { return m_domainName; }
    void SetDomainName(const AString& name);

    // The report context: domain 3, calculation 0, 2 cycles, 0, 1.0, 1.0 at start; the Sweeps
    // page sets its domain, cycles and the keys "TS", "TE" and "MH".
    SimValueContext GetContext() const { return m_context; }
    SimValueContext& GetContextForEdit() { return m_context; }

    // The sweep selections, one per sweep of the selected solution and domain, in order.
    std::vector<SweepSelection>& GetSubsweeps() { return m_subsweeps; }
    const std::vector<SweepSelection>& GetSubsweeps() const { return m_subsweeps; }
    // The host's sub-sweeps of the selections: each sweep's name with its selected values,
    // over the extractor's sweep of that name when it has one.
    SubsweepVector MakeSubsweepVector() const;

    CMonteCarloSweepsPage& GetSweepsPage() { return *m_sweepsPage; }
    CMonteCarloPlotPage& GetPlotPage() { return *m_plotPage; }

private:
    CCSCircuitItem* m_instance;
    OrvelSolutionMgr* m_solutions;
    IItem* m_resultsFolder;
    CWnd* m_parentWnd;
    OrvelSimDataExtractor* m_extractor = nullptr;
    std::vector<SweepSelection> m_subsweeps;
    AString m_domainName;
    SimValueContext m_context{3, 0, 2, 0, 1.0, 1.0};
    std::unique_ptr<CMonteCarloSweepsPage> m_sweepsPage;
    std::unique_ptr<CMonteCarloPlotPage> m_plotPage;
};
