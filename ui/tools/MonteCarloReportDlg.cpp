/*
 * Backs the Monte Carlo report sheet: shared helpers of its two pages and the state those pages
 * exchange. The Sweeps page writes the extractor, domain, context and sweep selections into the
 * sheet, and MakeSubsweepVector turns the selections into host sub-sweeps when a report needs
 * them. The sheet owns its pages and each page refers back to it, so neither works without the
 * other. The page sizer must have its controls registered before it accepts a first size.
 */
#include "ui/tools/MonteCarloReportDlg.h"

#include <algorithm>

#include "extract/OrvelSimDataExtractor.h"
#include "module/CSCircuitItem.h"
#include "ui/tools/MonteCarloPlotPage.h"
#include "ui/tools/MonteCarloSweepsPage.h"

void CMonteCarloComboBox::OnChar(UINT ch, UINT repeat, UINT flags)
{
    // The base class runs first so that the edit text already holds the new character when the
    // page reads it.
    CComboBox::OnChar(ch, repeat, flags);
    if (onEditChange) onEditChange();
}

void CMonteCarloComboBox::OnKillFocus(CWnd* newWnd)
{
    CComboBox::OnKillFocus(newWnd);
    if (onEditChange) onEditChange();
}

void CMonteCarloPageSizer::Start(CWnd* page)
{
    m_page = page;
    CRect own;
    if (page) page->GetWindowRect(&own);
    Resize(own.Width(), own.Height());
}

void CMonteCarloPageSizer::Resize(int width, int height)
{
    if (!m_page) return;
    CRect own;
    m_page->GetWindowRect(&own);
    if (!m_minimumKnown) {
        if (width <= 10 || height <= 10) return;
        // The first size: the controls follow the page from here.
        m_minimum = CSize(width, height);
        // Set before MoveWindow, so a nested Resize cannot take this branch twice. Items added
        // after this point never reach m_resizer.
        m_minimumKnown = true;
        m_page->MoveWindow(own.left, own.top, width, height);
        m_resizer.Attach(m_page);
        for (const Item& item : m_items) m_resizer.Add(item.name, item.id, item.how);
        return;
    }
    // With a minimum of 400 by 300, a request for 350 by 500 becomes 400 by 500.
    width = std::max(width, m_minimum.cx);
    height = std::max(height, m_minimum.cy);
    m_page->MoveWindow(own.left, own.top, width, height);
    m_resizer.Resize(width, height);
}

void CheckMonteCarloRange(CDataExchange* dx, int id, int value, int lower, int upper)
{
    // Bounds are inclusive. An exchange that has already failed is left alone, so the user gets no
    // second message.
    if (!dx->m_bSaveAndValidate || dx->m_failed || (value >= lower && value <= upper)) return;
    dx->PrepareEditCtrl(id);
    if (dx->m_pDlgWnd)
        dx->m_pDlgWnd->MessageBox(AString::Format(L"Please enter an integer between %d and %d.", lower, upper));
    dx->Fail();
}

CMonteCarloReportDlg::CMonteCarloReportDlg(CCSCircuitItem* instance, OrvelSolutionMgr* solutions,
                                           IItem* resultsFolder, CWnd* parent)
    : m_instance(instance), m_solutions(solutions), m_resultsFolder(resultsFolder), m_parentWnd(parent),
      m_sweepsPage(std::make_unique<CMonteCarloSweepsPage>(*this)),
      m_plotPage(std::make_unique<CMonteCarloPlotPage>(*this))
{
    SetTitle(AString(L"Monte Carlo Reports"));
}

CMonteCarloReportDlg::~CMonteCarloReportDlg()
{
    // The pages leave before they go.
    RemoveAllPages();
}

INT_PTR CMonteCarloReportDlg::DoModal()
{
    // Pages are added once, so running the sheet again does not duplicate them.
    if (GetPageCount() == 0) {
        AddPage(m_sweepsPage.get());
        AddPage(m_plotPage.get());
    }
    SetActivePage(m_sweepsPage.get());
    return CPropertySheet::DoModal();
}

void CMonteCarloReportDlg::SetDomainName(const AString& name)
{
    // Name and context id change together; setting one alone would make the pages disagree about
    // the domain.
    m_domainName = name;
    m_context.SetDomainID(OrvelSimDataExtractor::GetDomainIdOfName(name));
}

SubsweepVector CMonteCarloReportDlg::MakeSubsweepVector() const
{
    SubsweepVector out;
    for (const SweepSelection& selection : m_subsweeps) {
        Subsweep subsweep;
        subsweep.name = selection.name;
        if (selection.all) {
            subsweep.values = selection.values;
        } else {
            // Positions beyond the values are skipped: values 1, 2, 5 with indices 0, 2, 3 give 1,
            // 5.
            for (int index : selection.indices)
                if (index >= 0 && static_cast<size_t>(index) < selection.values.size())
                    subsweep.values.push_back(selection.values[static_cast<size_t>(index)]);
        }
        subsweep.sweep = m_extractor ? m_extractor->GetSweep(selection.name) : nullptr;
        out.Add(subsweep);
    }
    return out;
}
