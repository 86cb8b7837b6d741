// The display tab of the Smith tool: the chart's impedance, admittance and polar grids;
// gain, stability, noise and reflection circles at the selected frequency drawn as traces
// of the tool's report; a point mapped between the source and load planes with the chart's
// gamma cursor; the conjugate and Z/Y tools; constant-value grid circles (marker points)
// with their readouts.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/mfc/Dialog.h"
#include "ui/tools/SmithEdit.h"

#include <functional>
#include <vector>

class CPlot2d;
class CSmithTool;
class Trace;

class CSmithDisplayTab : public CDialog {
public:
    enum { IDD = 263 };
    enum {
        IDC_GRID_IMPEDANCE = 1424,
        IDC_GRID_ADMITTANCE = 1438,
        IDC_GRID_POLAR = 1445,
        IDC_CIRCLES = 1431,
        IDC_CIRCLE_START = 1437,
        IDC_CIRCLE_STOP = 1493,
        IDC_CIRCLE_INCR = 1429,
        IDC_CIRCLE_STEP = 1495,
        IDC_CIRCLE_APPLY = 1455,
        IDC_CIRCLE_START_LABEL = 1496,
        IDC_CIRCLE_STOP_LABEL = 1492,
        IDC_CIRCLE_INCR_LABEL = 1494,
        IDC_MAPPING = 1428,
        IDC_GAIN = 1435,
        IDC_GAIN_LABEL = 1583,
        IDC_MISMATCH = 1425,
        IDC_MISMATCH_LABEL = 1497,
        IDC_MAPPING_APPLY = 1456,
        IDC_CONJUGATE = 1457,
        IDC_Z_TO_Y = 1458,
        IDC_Y_TO_Z = 1459,
        IDC_MARKER_FIRST = 1446,  // R, X, G, B, Q, VSWR, Rho, Ang
        IDC_MARKER_LAST = 1453,
        IDC_MARKER_START = 1433,
        IDC_MARKER_STOP = 1489,
        IDC_MARKER_INCR = 1426,
        IDC_MARKER_STEP = 1491,
        IDC_MESSAGE = 1444,
        IDC_GROUP_GRIDS = 1460,
        IDC_GROUP_CIRCLES = 1461,
        IDC_GROUP_MAPPING = 1462,
        IDC_GROUP_MARKER = 1463,
    };
    // Marker kinds; a name that is none of them reads as kMarkerUnknown.
    enum { kMarkerR = 0, kMarkerX, kMarkerG, kMarkerB, kMarkerQ, kMarkerVSWR, kMarkerRho, kMarkerAng, kMarkerUnknown = 9 };

    explicit CSmithDisplayTab(CSmithTool* tool);

    BOOL OnInitDialog() override;
    // Enter elsewhere than in the fields does nothing; Esc leaves the chart's tools.
    void OnOK() override {}
    void OnCancel() override;

    CSmithTool* GetTool() const { return m_tool; }
    int GetCircleKind() const;
    int GetMapping() const;
    bool IsMarkerFromChart() const { return m_markerFromChart; }
    const std::vector<Trace*>& GetAddedTraces() const { return m_traces; }

    // The expressions of the product (empty and false in the base).
    virtual AString GetCircleExpression(float value);
    struct MappingCircle {
        double magnitude = 0.0;
        double angle = 0.0;
        double radius = 0.0;
    };
    virtual bool GetMappingCircles(MappingCircle& first, MappingCircle& second);
    virtual bool MapGammaPoint(float x, float y, double& magnitude, double& angle);
    virtual bool DrawMappingTraces(float x, float y);

    // The circle values from Start (dB), Stop (dB), Incr and Step; false when a needed
    // text does not read as a number.
    bool GetCircleValues(std::vector<float>& values) const;
    // The marker values of a kind (kMarkerUnknown: the kind named in the Start text as
    // name=value), normalised with ZRef when the Start text carries a unit; false when a
    // text cannot be read.
    bool GetMarkerValues(int& kind, std::vector<float>& values) const;
    static int MarkerKindOfName(const AString& name);
    // The Start text after a grid value of a kind was picked on the chart.
    AString MarkerReadout(float value, int kind) const;

    // Draws the circles of the selected kind; answers how many traces were added.
    int DrawCircles();
    // Draws one expression as a trace of the report; the chart draws its last element with
    // the redraw flag. False when nothing was drawn.
    bool AddReportTrace(const AString& expression, bool redraw);

    // From the tool window.
    void OnSolutionChanged();
    void OnChartValue(float value, int kind);
    void OnGammaCursor(int type, float x, float y, float v1, float v2);
    void OnTraceRemoved(long key);
    // Clear: the page's traces leave the report, the chart shows the report's own traces,
    // the fields are emptied.
    void ClearAdditions();
    // The tool closes: the page's traces leave the report.
    void RemoveAddedTraces();

protected:
    CPlot2d* GetPlot() const;
    // Reads a number from an edit of the page.
    bool ReadNumber(int id, float& value) const;

private:
    void ApplyEnabling();
    void OnCircleKindChange();
    void OnMappingChange();
    void OnCircleStep();
    void OnMarkerStep();
    void OnGrid();
    void OnApplyCircles() { DrawCircles(); }
    void OnApplyMapping();
    void OnMarkerButton(int kind);
    void OnMarkerEnter();
    void OnTransform(int argument);
    void OnConjugate() { OnTransform(0); }
    void OnZToY() { OnTransform(1); }
    void OnYToZ() { OnTransform(2); }
    // Adds traces of the expressions on one point set of the selected frequency; the last
    // one drawn again with the redraw flag when asked.
    int AddTraces(const std::vector<AString>& expressions, bool drawLast, bool redraw);
    void Enable(std::initializer_list<int> ids, bool enable);
    void SetText(int id, const AString& text);
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* ui) override;

    // A group label, drawn in blue on a transparent background.
    class CBlueLabel : public CWnd {
    public:
        CBlueLabel() { m_brush.CreateStockObject(HOLLOW_BRUSH); }
        HBRUSH CtlColor(CDC* dc, UINT ctlColor) override;

    private:
        CBrush m_brush;
    };
    class CNotifyList : public CComboBox {
    public:
        std::function<void()> onSelChange;
        void OnSelChange() override
        {
            if (onSelChange) onSelChange();
        }
    };

    CSmithTool* m_tool;
    bool m_grids[3] = {true, false, false};
    bool m_markerFromChart = true;
    bool m_writing = false;
    std::vector<Trace*> m_traces;       // added to the report by this page
    std::vector<long> m_traceReportIds; // their ids in the report
    CNotifyList m_circleList;
    CNotifyList m_mappingList;
    CSmithEdit m_edits[8];
    CBlueLabel m_groups[4];

    DECLARE_MESSAGE_MAP()
};

// The product's display tab: the circle and mapping expressions of the product's
// radio-frequency circle quantities.
class CTarvicSmithDisplayTab : public CSmithDisplayTab {
public:
    explicit CTarvicSmithDisplayTab(CSmithTool* tool) : CSmithDisplayTab(tool) {}
    AString GetCircleExpression(float value) override;
    bool GetMappingCircles(MappingCircle& first, MappingCircle& second) override;
    bool MapGammaPoint(float x, float y, double& magnitude, double& angle) override;
    bool DrawMappingTraces(float x, float y) override;
};
