/*
 * Holds a plot's state in plain lists and turns user actions into calls on the sink. The elements
 * form a chain in list order: a clicked impedance starts it, and each placed element records the
 * impedance reached before it. The map tool mode decides whether a click, a placement or a pick is
 * accepted, while cursor moves need a started cursor and trace deletions a known key. Driver texts
 * run through the same user actions. Element ids and trace keys come from running counters that
 * clearing does not set back.
 */
#include "platform/host/report/Plot2d.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <sstream>
#include <string>

void CPlot2d::SetMapToolMode(int mode, int argument)
{
    // Clearing is an act and not a lasting mode: the elements go and the mode ends as none, while
    // transforms, grid circles and traces stay.
    if (mode == kModeClear) {
        m_elements.clear();
        m_mode = kModeNone;
        m_argument = 0;
        return;
    }
    if (mode == kModeTransform) m_transforms.push_back(argument);
    m_mode = mode;
    m_argument = argument;
}

void CPlot2d::SetGridVisibility(bool impedance, bool admittance, bool polar)
{
    m_grids[0] = impedance;
    m_grids[1] = admittance;
    m_grids[2] = polar;
}

void CPlot2d::GetGridVisibility(bool& impedance, bool& admittance, bool& polar) const
{
    impedance = m_grids[0];
    admittance = m_grids[1];
    polar = m_grids[2];
}

void CPlot2d::AddGridCircle(int kind, float value, bool visible)
{
    m_gridCircles.push_back(GridCircle{kind, value, visible});
}

bool CPlot2d::GetCurrentElement(PlotElement& element) const
{
    if (m_elements.empty()) return false;
    element = m_elements.back();
    return true;
}

bool CPlot2d::SetCurrentElement(const PlotElement& element)
{
    if (m_elements.empty()) return false;
    // An unknown id falls back to the last element. The target keeps its own id: with elements 3
    // and 4, passing id 9 overwrites element 4, which is still 4 afterwards.
    auto it = std::find_if(m_elements.begin(), m_elements.end(), [&](const PlotElement& e) { return e.id == element.id; });
    PlotElement& target = it != m_elements.end() ? *it : m_elements.back();
    const long id = target.id;
    target = element;
    target.id = id;
    return true;
}

bool CPlot2d::UpdateElement(long id, int kind, int index, float a, float b)
{
    // Only kind, index and the two values change; the impedance recorded as the element's start
    // stays, here and in the elements after it.
    auto it = std::find_if(m_elements.begin(), m_elements.end(), [&](const PlotElement& e) { return e.id == id; });
    if (it == m_elements.end()) return false;
    it->kind = kind;
    it->index = index;
    it->a = a;
    it->b = b;
    return true;
}

bool CPlot2d::DeleteLastElement()
{
    if (m_elements.empty()) return false;
    m_elements.pop_back();
    return true;
}

void CPlot2d::ReportAllElements(int /*argument*/)
{
    // A copy: the owner may change elements while they are reported.
    const std::vector<PlotElement> elements = m_elements;
    // The sink is tested again for each element, so it may be detached during a call.
    for (const PlotElement& e : elements)
        if (m_sink)
            m_sink->OnPlotElement(e.id, static_cast<short>(e.kind), static_cast<short>(e.index), e.a, e.b, e.fromR,
                                  e.fromX);
}

long CPlot2d::AttachTrace(Trace* trace)
{
    if (!trace) return 0;
    auto it = std::find_if(m_traces.begin(), m_traces.end(), [&](const auto& t) { return t.first == trace; });
    // Attaching a trace again answers its first key and adds nothing. An entry is made with one
    // key and never loses keys singly, so front() is valid.
    if (it != m_traces.end()) return it->second.front();
    m_traces.push_back({trace, {m_nextKey}});
    return m_nextKey++;
}

std::vector<long> CPlot2d::GetTraceKeys(const Trace* trace) const
{
    for (const auto& t : m_traces)
        if (t.first == trace) return t.second;
    return {};
}

bool CPlot2d::DrawLastTraceElement(const Trace* trace, bool redraw)
{
    auto it = std::find_if(m_traces.begin(), m_traces.end(), [&](const auto& t) { return t.first == trace; });
    if (it == m_traces.end()) return false;
    // The trace gains a further key beside its earlier ones, for instance {5} becomes {5, 6};
    // GetTraceKeys gives them all.
    it->second.push_back(m_nextKey++);
    if (redraw) UpdatePlot();
    return true;
}

bool CPlot2d::DeleteTrace(long key)
{
    // Any one of a trace's keys removes the whole entry with all its keys. The erase invalidates
    // the iterator, hence the return straight after it.
    for (auto it = m_traces.begin(); it != m_traces.end(); ++it)
        if (std::find(it->second.begin(), it->second.end(), key) != it->second.end()) {
            m_traces.erase(it);
            return true;
        }
    return false;
}

void CPlot2d::DeleteAllTraces()
{
    m_traces.clear();
}

std::vector<Trace*> CPlot2d::GetAttachedTraces() const
{
    std::vector<Trace*> out;
    for (const auto& t : m_traces) out.push_back(t.first);
    return out;
}

void CPlot2d::StartGammaCursor(float r1, float m1, float a1, float r2, float m2, float a2, float& x, float& y)
{
    const float circles[6] = {r1, m1, a1, r2, m2, a2};
    std::copy(std::begin(circles), std::end(circles), m_cursor.circles);
    m_cursor.active = true;
    // The start point is magnitude m1 at angle a1 in degrees: 0.5 at 90 gives x near 0 and y =
    // 0.5. The other values are only stored.
    const double radians = a1 * 3.14159265358979323846 / 180.0;
    x = static_cast<float>(m1 * std::cos(radians));
    y = static_cast<float>(m1 * std::sin(radians));
    m_cursor.x = x;
    m_cursor.y = y;
}

void CPlot2d::MoveGammaCursor(float x, float y, float magnitude, float angle)
{
    m_cursor.x = x;
    m_cursor.y = y;
    m_cursor.magnitude = magnitude;
    m_cursor.angle = angle;
}

void CPlot2d::GetChainEnd(float& r, float& x) const
{
    // The walk starts from 1 + j0, which is also the answer for an empty chain.
    std::complex<double> z(1.0, 0.0);
    // Adds an admittance in parallel: z = 1 with y = j1 gives 1 / (1 + j1) = 0.5 - j0.5. When the
    // sum is zero, 1e30 stands for an open circuit in place of a division by zero.
    const auto shunt = [&](std::complex<double> y) {
        const std::complex<double> total = 1.0 / z + y;
        z = total == 0.0 ? std::complex<double>(1e30, 0.0) : 1.0 / total;
    };
    for (const PlotElement& e : m_elements) {
        switch (e.kind) {
        // A start impedance replaces whatever the chain had reached.
        case 1: z = {e.a, e.b}; break;
        case 2: z += e.a; break;
        case 3:
        case 4: z += std::complex<double>(0.0, e.b); break;
        // With a = pi / 2, b = 100 and z = 1, zc is 2 and the tangent 1, so z becomes 2(1 + j2) /
        // (2 + j1) = 1.6 + j1.2. A zero line impedance leaves z as it was.
        case 5: {
            // On a line of impedance Zc (normalised to 50 ohms) of electrical length a / 2.
            const double zc = e.b / 50.0;
            const std::complex<double> t(0.0, std::tan(e.a / 2.0));
            if (zc != 0.0) z = zc * (z + zc * t) / (zc + z * t);
            break;
        }
        case 6: z *= e.a; break;
        case 7: shunt(e.a); break;
        case 8:
        case 9:
        case 10:
        case 11: shunt(std::complex<double>(0.0, e.b)); break;
        default: break;
        }
    }
    r = static_cast<float>(z.real());
    x = static_cast<float>(z.imag());
}

bool CPlot2d::UserClickImpedance(float r, float x)
{
    if (m_mode != kModeNewMatch) return false;
    // A new start drops the former chain; the new element's own values also serve as its recorded
    // start.
    m_elements.clear();
    m_elements.push_back(PlotElement{m_nextElementId++, 1, 0, r, x, r, x});
    const PlotElement& e = m_elements.back();
    if (m_sink) m_sink->OnPlotElement(e.id, 1, 0, e.a, e.b, e.fromR, e.fromX);
    return true;
}

bool CPlot2d::UserPlaceElement(float a, float b)
{
    // A placement needs a chain that has been started, and kind 1 is kept for that start, so the
    // argument must be 2 or more.
    if (m_mode != kModePlace || m_elements.empty() || m_argument < 2) return false;
    float r = 0.0f, x = 0.0f;
    // Taken before the new element is added, since the walk covers the whole list and would
    // otherwise include it. The size is likewise read before the addition, so the first element
    // after the start gets index 1.
    GetChainEnd(r, x);
    m_elements.push_back(PlotElement{m_nextElementId++, m_argument, static_cast<int>(m_elements.size()), a, b, r, x});
    const PlotElement& e = m_elements.back();
    if (m_sink)
        m_sink->OnPlotElement(e.id, static_cast<short>(e.kind), static_cast<short>(e.index), e.a, e.b, e.fromR,
                              e.fromX);
    return true;
}

bool CPlot2d::UserPickValue(float value)
{
    if (m_mode != kModePick) return false;
    if (m_sink) m_sink->OnPlotValue(value, static_cast<short>(m_argument));
    return true;
}

bool CPlot2d::UserMoveGammaCursor(short type, float x, float y)
{
    if (!m_cursor.active) return false;
    // Type 4 ends the cursor: this move is still reported, later ones answer false. The stored
    // position is changed by MoveGammaCursor, not here.
    if (type == 4) m_cursor.active = false;
    if (m_sink) m_sink->OnPlotGammaCursor(type, x, y, 0.0f, 0.0f);
    return true;
}

bool CPlot2d::UserDeleteTrace(long key)
{
    if (GetAttachedTraces().empty()) return false;
    bool known = false;
    for (const auto& t : m_traces) known = known || std::find(t.second.begin(), t.second.end(), key) != t.second.end();
    if (!known) return false;
    // The key is only reported; the trace stays listed until DeleteTrace or DeleteAllTraces is
    // called.
    if (m_sink) m_sink->OnPlotTraceRemoved(key);
    return true;
}

bool CPlot2d::OnDriverText(const AString& value)
{
    std::wistringstream in{std::wstring(value)};
    std::wstring verb;
    in >> verb;
    // "place 0.5 1.2" calls UserPlaceElement(0.5, 1.2), and "cursor 4 0.1 0.2" gives the type
    // first. Verbs are case-sensitive. An unknown verb, a missing number and an action the plot
    // refuses all answer false.
    double p = 0.0, q = 0.0, t = 0.0;
    if (verb == L"start" && in >> p >> q) return UserClickImpedance(static_cast<float>(p), static_cast<float>(q));
    if (verb == L"place" && in >> p >> q) return UserPlaceElement(static_cast<float>(p), static_cast<float>(q));
    if (verb == L"pick" && in >> p) return UserPickValue(static_cast<float>(p));
    if (verb == L"cursor" && in >> t >> p >> q)
        return UserMoveGammaCursor(static_cast<short>(t), static_cast<float>(p), static_cast<float>(q));
    if (verb == L"delete" && in >> p) return UserDeleteTrace(static_cast<long>(p));
    return false;
}

CPlotWrapper::CPlotWrapper(CWnd* parent, int plotKind, const AString& title)
    : m_parent(parent), m_kind(plotKind), m_title(title), m_plot(std::make_unique<CPlot2d>())
{
}

bool CPlotWrapper::CreatePlot()
{
    // Works once per wrapper; the mark is set only on success, so a failed attempt may be
    // repeated.
    if (m_created || !m_parent || !m_plot->SubclassDlgItem(CPlot2d::kControlId, m_parent)) return false;
    m_created = true;
    return true;
}
