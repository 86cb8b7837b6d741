// The "Plot" page of the Monte Carlo report sheet: the user names a quantity; "Plot" builds
// the report "MonteCarlo Plot" of it over the sheet's solution, domain, sub-sweeps and
// context, and draws in the page's plot area either the chosen statistics of the trials
// (minimum, maximum, midrange, average) over x, or the histogram of the trial values at one
// x value. On OK the report can join the design instance's "Results" folder.
#pragma once

#include <memory>
#include <vector>

#include "platform/host/core/AString.h"
#include "platform/host/core/Block.h"
#include "platform/host/values/Value.h"
#include "platform/mfc/DialogResizer.h"
#include "platform/mfc/PropertySheet.h"
#include "ui/tools/MonteCarloFunctions.h"
#include "ui/tools/MonteCarloReportDlg.h"

class Report2D;
class Trace;

// What the page's plot area shows: its curves in the order drawn and its x axis, with the
// counts of complete drawings (the first creates the plot, later ones refresh it).
struct MonteCarloPlot {
    struct Curve {
        AString setName;   // the name of the trace the curve comes from
        AString statName;  // the statistic's name, empty for a trace's own curve
        std::vector<double> x;
        std::vector<double> y;
        int units = 0;
        int axis = 1;
        int traceType = 0;
        bool several = false;  // one of several statistics drawn for the trace
        int lineStyle = 0;
        int lineWidth = 0;
    };
    std::vector<Curve> curves;
    AString xAxisName;
    int xAxisUnits = 0;
    int creates = 0;
    int updates = 0;
    CRect rect;
};

class CMonteCarloPlotPage : public CPropertyPage {
public:
    enum { IDD = 1141 };
    enum {
        IDC_LABEL = 1020,
        IDC_QUANTITY = 1018,
        IDC_EDIT = 1547,
        IDC_PLOT = 1548,
        IDC_MIN = 1013,
        IDC_MAX = 1014,
        IDC_MEAN = 1015,
        IDC_AVG = 1016,
        IDC_FRAME = 1541,
        IDC_ADD_REPORT = 1374,
        IDC_XY_PLOT = 1021,
        IDC_HISTOGRAM = 1017,
        IDC_BINS = 1023,
        IDC_X_VALUE = 1024,
        IDC_BINS_LABEL = 1025,
        IDC_X_VALUE_LABEL = 1026,
        IDC_UPDATE = 1027,
    };
    enum { IDS_REPORT_FAILED = 55567 };
    static constexpr int kMaxBins = 5000;

    explicit CMonteCarloPlotPage(CMonteCarloReportDlg& sheet);
    ~CMonteCarloPlotPage() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void DoDataExchange(CDataExchange* dx) override;
    // The sheet's OK: a report held with "Add report to project tree." ticked goes to the
    // instance's "Results" folder through the host's undoable command.
    void OnOK() override;
    // The page was given a new size: it keeps at least its first size above 10 by 10; the
    // plot area and the check box follow it, and the plot lies on the frame.
    void OnSize(UINT type, int width, int height);
    CSize GetMinimumSize() const { return m_sizer.GetMinimumSize(); }

    // A quantity text as the page reads it, in the sheet's context with the extractor as
    // the value parser: accepted when it is a real value (an output variable's name when its
    // expression is). `function` is the id of an outer
    // function removed from it (0 when none) and `inner` the text of what it was applied to
    // (the whole text when none).
    struct ParsedQuantity {
        bool ok = false;
        int function = 0;
        AString inner;
    };
    ParsedQuantity ParseQuantity(const AString& text) const;
    // The report definition "MonteCarlo Plot" of a quantity (the function id and the text of
    // the quantity in use) against `x`, in `domain` and the context written as text.
    static io::CBlock BuildReportDefinition(int domain, int function, const AString& x, const AString& quantity,
                                            const AString& contextText);
    // The items of a context's "SimValueContext" block as text.
    static AString ContextText(const SimValueContext& context);

    // The report built last (held until OK hands it over), and the plot drawn.
    Report2D* GetReport() const { return m_report.get(); }
    const MonteCarloPlot* GetPlot() const { return m_plot.get(); }
    const AString& GetQuantity() const { return m_quantity; }
    bool IsPlotEnabled() const { return m_plotEnabled; }

    // The statistics and the store of their common x grid.
    MinFunction& GetMin() { return m_min; }
    MaxFunction& GetMax() { return m_max; }
    AvgFunction& GetAvg() { return m_avg; }
    MeanFunction& GetMean() { return m_mean; }
    HistogramFunction& GetHistogram() { return m_histogramFunction; }
    BaseFunction& GetGrid() { return m_grid; }

private:
    void OnEdit();
    void OnPlot();
    void OnOptionChanged();
    void OnQuantityEdited();
    void OnQuantityChosen();

    void SetLabel();
    void FillQuantityList();
    void ValidateQuantity();
    void ApplyEnablingRules();
    bool BuildReport();
    void Draw();
    void DrawTraceCurves(const Trace& trace);
    void DrawStatistics(const Trace& trace, const std::vector<BaseFunction*>& statistics, bool histogram);
    // Discards the parse error a failed parse left, so that typing raises no message.
    static void DiscardParseError();
    ParsedQuantity ParseExpression(const AString& text) const;

    CMonteCarloReportDlg& m_sheet;
    CMonteCarloComboBox m_quantityBox;
    CMonteCarloPageSizer m_sizer;

    AString m_quantity;
    int m_addReport = 0;
    int m_minChecked = 0;
    int m_maxChecked = 0;
    int m_meanChecked = 0;
    int m_avgChecked = 0;
    int m_histogramPlot = 0;
    int m_xyPlot = 1;
    int m_bins = 5;
    FloatValue m_xValue{0.0, Units::kNoUnit};
    std::unique_ptr<Report2D> m_report;
    std::unique_ptr<MonteCarloPlot> m_plot;
    bool m_drawnOnce = false;
    bool m_plotEnabled = false;

    MinFunction m_min;
    MaxFunction m_max;
    AvgFunction m_avg;
    MeanFunction m_mean;
    HistogramFunction m_histogramFunction;
    BaseFunction m_grid;

    DECLARE_MESSAGE_MAP()
};
