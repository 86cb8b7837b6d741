/*
 * Stores the extra settings of harmonic and transient traces and moves them to and from a report's
 * block. A harmonic trace holds its cycle count in a member, while a transient trace keeps its
 * span as four keys in its point set's context, so traces on one point set share the span. Reading
 * gathers the stored values in locals and applies them last, so an unreadable item leaves the
 * earlier settings. Registration ties each class name to a maker that builds a trace over
 * placeholder components, and must have run before a stored report can make these traces again.
 */
#include <cmath>

#include "extract/OrvelHarmonicTrace.h"
#include "extract/OrvelTransientTrace.h"
#include "platform/host/core/Assert.h"
#include "platform/host/report/Report2D.h"

namespace {

const char kSource[] = "OrvelTraces";

// The context keys of a transient trace's span.
const wchar_t kStartKey[] = L"TS";
const wchar_t kEndKey[] = L"TE";
// The counts go into the context as plain numbers without a unit, which is why GetTimeSpan rounds
// and bounds them again.
const wchar_t kMaxHarmonicKey[] = L"MH";
const wchar_t kSamplesKey[] = L"NS";

// A count stored as a number: rounded to the nearest integer within 1 .. limit; a number
// that is not finite leaves `count` as it is.
void TakeCount(double stored, int limit, int& count)
{
    if (!std::isfinite(stored)) return;
    const double rounded = std::trunc(stored + 0.5);
    // The limits are compared while the number is still a double, because casting one outside the
    // range of int is undefined. With a limit of 100, 2.5 becomes 3, 0.2 becomes 0 and is raised
    // to 1, and 1e12 becomes 100.
    count = rounded < 1 ? 1 : rounded > limit ? limit : static_cast<int>(rounded);
}

// A time stored with its unit; a number that is not finite, or a unit the host does not
// know, leaves `value` as it is.
void TakeTime(double si, int units, FloatValue& value)
{
    if (!std::isfinite(si) || !Units::GetUnitDef(units)) return;
    value = FloatValue(si, units);
}

// The maker of a stored trace of one class: the class's placeholder trace of the
// dimension, none of another.
template <class Trace2DClass, class Trace3DClass>
Report2D::TraceMaker MakerOf(int dimension)
{
    // The return type is spelled out because the branches give a null pointer and two different
    // pointer types. The dimension is captured by value, since the maker is kept after this call
    // has returned.
    return [dimension](SolutionPointSet* set, int asked) -> std::unique_ptr<Trace> {
        if (asked != dimension) return nullptr;
        const TraceComponent placeholder(L"?", 0, 0, false, Units::kNoUnit);
        if (dimension == 2) return std::make_unique<Trace2DClass>(set, placeholder, placeholder);
        return std::make_unique<Trace3DClass>(set, placeholder, placeholder, placeholder);
    };
}

}  // namespace

// The item names are part of the stored report: after a rename, FindFunc no longer finds the items
// written earlier and the read answers 2.
const wchar_t* const COrvelHarmonicTrace::kItemName = L"HarmonicCycles";
const wchar_t* const COrvelTransientTrace::kItemName = L"TransientTimeSpan";
const wchar_t* const COrvelHarmonicTrace2D::kClassName = L"COrvelHarmonicTrace2D";
const wchar_t* const COrvelHarmonicTrace3D::kClassName = L"COrvelHarmonicTrace3D";
const wchar_t* const COrvelTransientTrace2D::kClassName = L"COrvelTransientTrace2D";
const wchar_t* const COrvelTransientTrace3D::kClassName = L"COrvelTransientTrace3D";

// Harmonic traces -------------------------------------------------------------------------------

int COrvelHarmonicTrace::ReadHarmonicCycles(const io::CBlock& block)
{
    const io::CBlock_func* item = block.FindFunc(AString(kItemName));
    if (!item) return 2;
    auto it = item->begin();
    int count = 0;
    // The number is read into a local, so a missing or unreadable value leaves m_CycleCount
    // untouched.
    if (!io::QueryUnamedValues(it, count)) return 2;
    m_CycleCount = TransientTimeSpan::BoundCount(count, TransientTimeSpan::kMaxCyclesLimit);
    return 0;
}

bool COrvelHarmonicTrace::WriteHarmonicCycles(io::CBlock& block) const
{
    io::CBlock_func item{AString(kItemName)};
    item << io::CBlock_value(m_CycleCount);
    block << item;
    return !block.Error();
}

// Transient traces ------------------------------------------------------------------------------

SolutionPointSet* COrvelTransientTrace::PointSet() const
{
    // A cross-cast from the settings mixin to the trace it is combined with; it succeeds only in
    // an object that also derives from Trace.
    const auto* trace = dynamic_cast<const Trace*>(this);
    if (!BRV_ASSERT_TEXT(kSource, trace != nullptr, "tr")) return nullptr;
    return trace->GetSolutionPointSet();
}

void COrvelTransientTrace::SetTimeSpan(const TransientTimeSpan& span)
{
    SolutionPointSet* set = PointSet();
    if (!set) return;
    SimValueContext& context = set->GetSimValueContextForEdit();
    context.SetKeyValue(kStartKey, span.Start.GetValue(), span.Start.GetUnits());
    context.SetKeyValue(kEndKey, span.End.GetValue(), span.End.GetUnits());
    context.SetKeyValue(kMaxHarmonicKey, span.MaxHarmonic, Units::kNoUnit);
    context.SetKeyValue(kSamplesKey, span.Samples, Units::kNoUnit);
}

TransientTimeSpan COrvelTransientTrace::GetTimeSpan() const
{
    // Starts from the defaults and lets each key replace its own field, so a context holding only
    // "TS" and "TE" still gives usable counts.
    TransientTimeSpan span = TransientTimeSpan::TraceDefault();
    const SolutionPointSet* set = PointSet();
    if (!set) return span;
    const SimValueContext& context = set->GetSimValueContext();
    double value = 0;
    int units = Units::kNoUnit;
    if (context.GetKeyValue(kStartKey, value, units)) TakeTime(value, units, span.Start);
    if (context.GetKeyValue(kEndKey, value, units)) TakeTime(value, units, span.End);
    if (context.GetKeyValue(kMaxHarmonicKey, value))
        TakeCount(value, TransientTimeSpan::kMaxHarmonicLimit, span.MaxHarmonic);
    if (context.GetKeyValue(kSamplesKey, value)) TakeCount(value, TransientTimeSpan::kMaxSamplesLimit, span.Samples);
    return span;
}

int COrvelTransientTrace::ReadTimeSpan(const io::CBlock& block)
{
    const io::CBlock_func* item = block.FindFunc(AString(kItemName));
    if (!item) return 2;
    auto it = item->begin();
    AString startText, endText;
    int maxHarmonic = 0, samples = 0;
    // The values are read by position, in the order WriteTimeSpan puts them: start, end, highest
    // harmonic, samples. One missing value rejects the whole item.
    if (!io::QueryUnamedValues(it, startText) || !io::QueryUnamedValues(it, endText) ||
        !io::QueryUnamedValues(it, maxHarmonic) || !io::QueryUnamedValues(it, samples))
        return 2;
    FloatValue start, end;
    if (!start.SetValueText(startText) || !end.SetValueText(endText) || !std::isfinite(start.GetValue()) ||
        !std::isfinite(end.GetValue()))
        return 2;
    // Reached only when all four values were readable, so the point set never gets half a span
    // from a block.
    SetTimeSpan(TransientTimeSpan(start, end,
                                  TransientTimeSpan::BoundCount(maxHarmonic, TransientTimeSpan::kMaxHarmonicLimit),
                                  TransientTimeSpan::BoundCount(samples, TransientTimeSpan::kMaxSamplesLimit)));
    return 0;
}

bool COrvelTransientTrace::WriteTimeSpan(io::CBlock& block) const
{
    // Taken through GetTimeSpan rather than from the raw keys, so that keys never set are written
    // as defaults and the item has the four values the reader demands.
    const TransientTimeSpan span = GetTimeSpan();
    io::CBlock_func item{AString(kItemName)};
    // The texts carry their units whatever the host's setting, so that they read back alike.
    item << io::CBlock_value(span.Start.GetValueText(AString(), true))
         << io::CBlock_value(span.End.GetValueText(AString(), true)) << io::CBlock_value(span.MaxHarmonic)
         << io::CBlock_value(span.Samples);
    block << item;
    return !block.Error();
}

// Registration ---------------------------------------------------------------------------------

void RegisterOrvelTraceClasses(bool on)
{
    // An empty maker stands for removal, so both directions run through the same four
    // registrations and cannot drift apart.
    const auto maker = [on](auto made) { return on ? made : Report2D::TraceMaker(); };
    // The number must agree with the class name: it decides which of the two template classes the
    // maker builds and which requests it answers with null.
    Report2D::RegisterTraceClass(COrvelHarmonicTrace2D::kClassName,
                                 maker(MakerOf<COrvelHarmonicTrace2D, COrvelHarmonicTrace3D>(2)));
    Report2D::RegisterTraceClass(COrvelHarmonicTrace3D::kClassName,
                                 maker(MakerOf<COrvelHarmonicTrace2D, COrvelHarmonicTrace3D>(3)));
    Report2D::RegisterTraceClass(COrvelTransientTrace2D::kClassName,
                                 maker(MakerOf<COrvelTransientTrace2D, COrvelTransientTrace3D>(2)));
    Report2D::RegisterTraceClass(COrvelTransientTrace3D::kClassName,
                                 maker(MakerOf<COrvelTransientTrace2D, COrvelTransientTrace3D>(3)));
}
