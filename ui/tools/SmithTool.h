// The Smith tool: a modal window on a Smith-chart report of the solutions that have a
// frequency sweep. It lists the solutions, their circuit and the frequencies of the chosen
// one, shows the reference impedance and, for a linear network analysis of a circuit with
// two ports or more, the stability factor, minimum noise figure and maximum gain at the
// chosen frequency; a display tab and a matching tab work on its chart.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/report/Column.h"
#include "platform/host/report/Plot2d.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/TabCtrl.h"

#include <complex>
#include <functional>
#include <memory>
#include <vector>

class COrvelSimDesignInstance;
class CSmithDisplayTab;
class CSmithMatchingTab;
class OrvelSimDataExtractor;
class Report2D;
class SolutionPointSet;
class SweepBase;
class Trace;

class CSmithTool : public CDialog, public IPlot2dEvents {
public:
    enum { IDD = 262 };
    enum {
        IDC_SOLUTION = 1502,
        IDC_CIRCUIT = 1430,
        IDC_FREQUENCY = 1427,
        IDC_TABS = 1439,
        IDC_ZREF = 1440,
        IDC_K = 1443,
        IDC_FMIN = 1442,
        IDC_GMAX = 1441,
        IDC_CLOSE = 1501,
        IDC_CLEAR = 1436,
    };
    // The chart's left edge when the window has no tab control.
    static constexpr int kDefaultTabWidth = 200;

    // (the solutions' extractors, the report made for the tool, the design instance, parent)
    CSmithTool(const std::vector<OrvelSimDataExtractor*>& extractors, Report2D* report,
               COrvelSimDesignInstance* instance, CWnd* parent);
    ~CSmithTool() override;

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    void OnClose() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    OrvelSimDataExtractor* GetCurrentExtractor() const { return m_current; }
    Report2D* GetReport() const { return m_report; }
    COrvelSimDesignInstance* GetDesignInstance() const { return m_instance; }
    CPlot2d* GetPlot() const;
    bool IsMultiCircuit() const { return m_multiCircuit; }
    bool IsNoiseEnabled() const { return m_noise; }
    // The reference impedance, 50 + j0 ohms.
    double GetZRefReal() const { return m_zRef[0]; }
    double GetZRefImag() const { return m_zRef[1]; }
    CSmithDisplayTab* GetDisplayTab() const { return m_displayTab.get(); }
    CSmithMatchingTab* GetMatchingTab() const { return m_matchingTab.get(); }
    // The frequency of the selected entry in hertz and its index (0 and 0 when none).
    void GetSelectedFrequency(double& frequency, int& index) const;
    double GetCurrentFrequency() const { return m_frequency; }
    // The previous and current frequency; answers whether a frequency change is being
    // passed on to the chart's elements.
    bool GetFrequencyState(double& previous, double& current) const;
    // The name in double quotes when it holds more than one word.
    static AString QuoteCircuitName(const AString& name);

    // Whether the current solution has data for the design instance; when it has none the
    // user is asked whether to run its analysis, and the answer is whether that gave data.
    bool HasSolutionData();
    // Whether the current solution is a linear network analysis of a circuit with at least
    // two ports (the readouts and the display tab's circles need one).
    bool IsTwoPortNetworkAnalysis() const;
    // A 2-D trace of the expression against "F" over a point set of the selected frequency
    // alone; null (the point set removed again) when the expression is not a quantity of
    // the solution. The caller owns the trace; its point set goes with it.
    std::unique_ptr<Trace> EvaluateAtFrequency(const AString& expression);
    // Its two steps: a point set of the current solution over the selected frequency alone
    // (owned by the extractor; null without one), and a trace of an expression on it (null
    // when the expression is not a quantity of the solution).
    SolutionPointSet* CreateFrequencyPointSet();
    std::unique_ptr<Trace> CreateFrequencyTrace(SolutionPointSet* set, const AString& expression);
    // The one value of the expression at the selected frequency, of the column kind asked
    // for (a real, complex or circle column); false when there is none. A column of another
    // kind reports "col", a column not holding exactly one value "vals.size() == 1".
    bool EvaluateReal(const AString& expression, double& value);
    bool EvaluateComplex(const AString& expression, std::complex<double>& value);
    bool EvaluateCircle(const AString& expression, CircleData& value);
    // Computes the traces' curves (their point sets are loaded once) through the current
    // solution's extractor; answers how many were computed.
    int ComputeTraces(const std::vector<Trace*>& traces);

    // The readout texts (value, and whether one came out where that matters).
    static AString FormatK(double k);
    static AString FormatFmin(double value);
    static AString FormatGain(const AString& name, double value);
    // The gain readout's quantity: "GMAX" when k > 1 or the sweep has several frequencies.
    static AString GainName(double k, int frequencyCount);

    // Chart events, passed on to the tab that handles each.
    void OnPlotValue(float value, short kind) override;
    void OnPlotElement(long id, short kind, short index, float a, float b, float fromR, float fromX) override;
    void OnPlotGammaCursor(short type, float x, float y, float v1, float v2) override;
    void OnPlotTraceRemoved(long key) override;

protected:
    // The readouts of the current solution at the current frequency.
    virtual void UpdateReadouts() {}
    virtual std::unique_ptr<CSmithDisplayTab> CreateDisplayTab();
    virtual std::unique_ptr<CSmithMatchingTab> CreateMatchingTab();
    void SetMultiCircuit(bool on) { m_multiCircuit = on; }
    void SetNoiseEnabled(bool on) { m_noise = on; }
    int GetFrequencyCount() const;

private:
    // A drop-down list or editable box that tells the window of the user's selections,
    // typed characters and Enter.
    class CNotifyCombo : public CComboBox {
    public:
        std::function<void()> onSelChange;
        std::function<void(UINT)> onChar;
        std::function<bool()> onEnter;
        void OnSelChange() override
        {
            if (onSelChange) onSelChange();
        }
        void OnChar(UINT ch, UINT repeat, UINT flags) override;
        BOOL PreTranslateMessage(MSG* msg) override;
    };

    void OnSolutionChange();
    void OnCircuitChange();
    void OnFrequencyChange();
    // A character typed into the frequency box: the typed text selects the first entry
    // that begins with it, or stays as typed.
    void OnFrequencyChar(UINT ch);
    // Enter in the frequency box: the typed value selects the sweep's equal value.
    bool OnFrequencyEnter();
    void OnOK() override;
    void OnClear();
    void OnTabChange();
    // Shows page i on the tab control and hides the other.
    void ShowPage(int index);
    void FillCircuitList();
    void FindFrequencySweep();
    void FillFrequencyList();
    void PlaceChart();
    // The column of the expression's one value, or null.
    std::unique_ptr<Column> EvaluateColumn(const AString& expression);

    std::vector<OrvelSimDataExtractor*> m_extractors;
    OrvelSimDataExtractor* m_current;
    Report2D* m_report;
    COrvelSimDesignInstance* m_instance;
    std::unique_ptr<CPlotWrapper> m_plot;
    const SweepBase* m_frequencySweep = nullptr;  // the extractor's
    double m_zRef[2] = {50.0, 0.0};
    double m_frequency = 0.0;
    double m_previousFrequency = 0.0;
    bool m_frequencyChanged = false;
    bool m_multiCircuit = true;
    bool m_noise = true;
    AString m_typedFrequency;
    int m_frequencyIndex = 0;  // the entry last chosen
    CNotifyCombo m_solutionList;
    CNotifyCombo m_circuitList;
    CNotifyCombo m_frequencyList;
    CTabCtrl m_tabs;
    std::unique_ptr<CSmithDisplayTab> m_displayTab;
    std::unique_ptr<CSmithMatchingTab> m_matchingTab;

    DECLARE_MESSAGE_MAP()
};

// The product's Smith tool: one circuit, no circuit choice; it shows the readouts and
// makes the product's tabs.
class CTarvicSmithTool : public CSmithTool {
public:
    CTarvicSmithTool(const std::vector<OrvelSimDataExtractor*>& extractors, Report2D* report,
                     COrvelSimDesignInstance* instance, CWnd* parent);

protected:
    void UpdateReadouts() override;
    std::unique_ptr<CSmithDisplayTab> CreateDisplayTab() override;
    std::unique_ptr<CSmithMatchingTab> CreateMatchingTab() override;
};
