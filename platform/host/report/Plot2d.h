// Stands for the host's plot control (CPlot2d) and the wrapper that makes one in a window
// (CPlotWrapper): a chart that shows report traces, a Smith chart's grids and map tools
// (picked grid values, a gamma cursor, a chain of matching elements), and tells its owner
// of what the user did on it through four events.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/host/core/AString.h"
#include "platform/mfc/Dialog.h"

class Trace;

// One matching element of the chart's chain: its id, kind, sequence number and its values
// (their meaning depends on the kind); fromR and fromX give the normalised impedance at
// which it starts.
struct PlotElement {
    long id = 0;
    int kind = 0;
    int index = 0;
    float a = 0.0f;
    float b = 0.0f;
    float fromR = 0.0f;
    float fromX = 0.0f;
};

// What the chart tells its owner: a grid value picked (event 1), an element reported
// (event 2), the gamma cursor moved or placed (event 3), a trace removed by the user
// (event 5).
class IPlot2dEvents {
public:
    virtual ~IPlot2dEvents() = default;
    virtual void OnPlotValue(float /*value*/, short /*kind*/) {}
    virtual void OnPlotElement(long /*id*/, short /*kind*/, short /*index*/, float /*a*/, float /*b*/,
                               float /*fromR*/, float /*fromX*/)
    {
    }
    virtual void OnPlotGammaCursor(short /*type*/, float /*x*/, float /*y*/, float /*v1*/, float /*v2*/) {}
    virtual void OnPlotTraceRemoved(long /*key*/) {}
};

class CPlot2d : public CWnd {
public:
    static constexpr int kControlId = 2929;
    // Map-tool modes: 0 none, 1 pick a grid value of a kind, 5 conjugate / Z->Y / Y->Z,
    // 6 start a new match, 8 place an element of a kind, 9 clear the elements.
    enum { kModeNone = 0, kModePick = 1, kModeTransform = 5, kModeNewMatch = 6, kModePlace = 8, kModeClear = 9 };

    CPlot2d() : CWnd(kControlId, ControlKind::Custom) {}

    void SetEventSink(IPlot2dEvents* sink) { m_sink = sink; }
    // Where the chart keeps its settings (a registry path of the desktop).
    void SetSettingsPath(const AString& path) { m_settingsPath = path; }
    const AString& GetSettingsPath() const { return m_settingsPath; }
    // Sets the map-tool mode; mode 9 removes every element at once (the mode then is 0).
    void SetMapToolMode(int mode, int argument);
    int GetMapToolMode() const { return m_mode; }
    int GetMapToolArgument() const { return m_argument; }
    // The conjugate and Z/Y tools applied (mode 5), each by its argument, oldest first.
    const std::vector<int>& GetTransformsApplied() const { return m_transforms; }

    // Grids shown: impedance, admittance, polar.
    void SetGridVisibility(bool impedance, bool admittance, bool polar);
    void GetGridVisibility(bool& impedance, bool& admittance, bool& polar) const;
    // A constant-value grid circle (marker) of a kind (0 R .. 7 Ang) through a value.
    struct GridCircle {
        int kind;
        float value;
        bool visible;
    };
    void AddGridCircle(int kind, float value, bool visible);
    const std::vector<GridCircle>& GetGridCircles() const { return m_gridCircles; }

    // The chain of elements. The current element is the last one (false when there is none);
    // setting it replaces the element of the same id (else the last) and redraws it.
    bool GetCurrentElement(PlotElement& element) const;
    bool SetCurrentElement(const PlotElement& element);
    // Changes the element of that id; false when there is none.
    bool UpdateElement(long id, int kind, int index, float a, float b);
    bool DeleteLastElement();
    // Reports every element, in chain order, through event 2 (the argument is the caller's:
    // 1 collecting, 0 a new frequency).
    void ReportAllElements(int argument);
    const std::vector<PlotElement>& GetElements() const { return m_elements; }

    // Traces drawn: a trace is attached with one chart element (its key); drawing its last
    // element again adds a key. Deleting a key deletes its trace's drawing.
    long AttachTrace(Trace* trace);
    // The keys of a trace's elements (none when it is not attached).
    std::vector<long> GetTraceKeys(const Trace* trace) const;
    bool DrawLastTraceElement(const Trace* trace, bool redraw);
    bool DeleteTrace(long key);
    void DeleteAllTraces();
    std::vector<Trace*> GetAttachedTraces() const;
    // The gamma cursor: started with two circles (radius, centre magnitude, centre angle in
    // degrees of each), it stands at the centre of the first and answers that point; moved
    // with the point and the readout.
    void StartGammaCursor(float r1, float m1, float a1, float r2, float m2, float a2, float& x, float& y);
    void MoveGammaCursor(float x, float y, float magnitude, float angle);
    struct GammaCursor {
        bool active = false;
        float circles[6] = {};
        float x = 0.0f, y = 0.0f, magnitude = 0.0f, angle = 0.0f;
    };
    const GammaCursor& GetGammaCursor() const { return m_cursor; }

    // The drawing is brought up to date; counted.
    void UpdatePlot() { ++m_updates; }
    int GetUpdateCount() const { return m_updates; }

    // What a user does on the chart. In new-match mode a click at a normalised impedance
    // (r, x) starts the chain with a start point (kind 1); in placement mode a drag gives
    // the next element of the mode's kind with its values (it starts where the chain ends).
    // False when the mode takes no such action.
    bool UserClickImpedance(float r, float x);
    bool UserPlaceElement(float a, float b);
    // In pick mode: a grid value of the mode's kind picked.
    bool UserPickValue(float value);
    // The gamma cursor moved (type 2 or 3) or placed (4) at a point.
    bool UserMoveGammaCursor(short type, float x, float y);
    // The user deletes a drawn trace by one of its keys.
    bool UserDeleteTrace(long key);
    // UI drivers act as the user with texts: "start R X", "place A B", "pick V",
    // "cursor TYPE X Y", "delete KEY".
    bool OnDriverText(const AString& value) override;

    // The normalised impedance at the end of the chain (1 + j0 when it is empty). Series
    // parts add their impedance, shunt parts their admittance, a transformer multiplies by
    // its ratio and a line turns the impedance by half its angle on its own impedance.
    void GetChainEnd(float& r, float& x) const;

private:
    IPlot2dEvents* m_sink = nullptr;
    AString m_settingsPath;
    int m_mode = 0;
    int m_argument = 0;
    std::vector<int> m_transforms;
    bool m_grids[3] = {true, false, false};
    std::vector<GridCircle> m_gridCircles;
    std::vector<PlotElement> m_elements;
    long m_nextElementId = 1;
    std::vector<std::pair<Trace*, std::vector<long>>> m_traces;
    long m_nextKey = 1;
    GammaCursor m_cursor;
    int m_updates = 0;
};

// Makes the plot control in a window: a plot kind (4 a Smith chart) and a title; the
// control takes the window's place for it (the control of id 2929 of the window's
// template) when the plot is created, and goes with the wrapper.
class CPlotWrapper {
public:
    CPlotWrapper(CWnd* parent, int plotKind, const AString& title);
    CPlot2d* GetPlot() { return m_plot.get(); }
    int GetPlotKind() const { return m_kind; }
    const AString& GetTitle() const { return m_title; }
    // Gives the control its window in the parent; false when it has one already or the
    // parent holds no place for it.
    bool CreatePlot();
    bool IsCreated() const { return m_created; }

private:
    CWnd* m_parent;
    int m_kind;
    AString m_title;
    std::unique_ptr<CPlot2d> m_plot;
    bool m_created = false;
};
