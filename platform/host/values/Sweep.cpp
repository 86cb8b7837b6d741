/*
 * Turns the text of a sweep into a list of points, held in SI units beside the unit each was given
 * in. A SweepDefinition keeps the variable's name and the text; the text is split into tokens, the
 * tokens are grouped into ranges, and each range is evaluated and appended to a Sweep. CreateSweep
 * runs that whole path after finding the variable, whose unit then applies to bare numbers. A
 * failure stops the path at once and leaves its message in error_. Write and Read store the text,
 * not the points, so the points are worked out anew from it.
 */
#include "platform/host/values/Sweep.h"

#include <cmath>

#include "platform/host/values/Value.h"
#include "platform/host/values/ValueText.h"
#include "platform/host/values/Variable.h"

// ---------------------------------------------------------------------------------------
// Sweep

Sweep::Sweep(Variable* variable, int units)
    : variable_(variable), name_(variable ? variable->GetName() : AString()), units_(units)
{
}

Sweep::Sweep(const AString& name, int units) : variable_(nullptr), name_(name), units_(units) {}

double Sweep::GetValue(int index) const
{
    if (index < 0 || index >= GetCount())
        return std::nan("");
    return values_[static_cast<size_t>(index)];
}

// Converts the stored SI value back to the point's own unit, so points given in different units
// each print in theirs.
AString Sweep::GetSingleValueText(int index) const
{
    if (index < 0 || index >= GetCount())
        return AString();
    const size_t i = static_cast<size_t>(index);
    const int u = pointUnits_[i];
    // Always with the unit, so that the text reads back to the same value in any unit.
    return valtext::FormatDouble(Units::ConvertFromSI(values_[i], u), AString()) + Units::GetUnitString(u);
}

// Appends to the list without clearing it; the result counts this sweep's points, not the list's
// length.
int Sweep::GetValuesText(std::vector<AString>& texts) const
{
    for (int i = 0; i < GetCount(); ++i)
        texts.push_back(GetSingleValueText(i));
    return GetCount();
}

// The sub-sweep keeps a plain pointer to this sweep, so the sweep must outlive any use of that
// pointer, such as SubsweepVector::GetVariable. Its values, when asked for, are a copy.
Subsweep Sweep::CreateSubsweep(bool withValues) const
{
    Subsweep s;
    s.name = name_;
    if (withValues)
        s.values = values_;
    s.sweep = this;
    return s;
}

void Sweep::Clear()
{
    values_.clear();
    pointUnits_.clear();
}

// Values and units grow together here and are emptied together in Clear; GetSingleValueText relies
// on both lists having the same length. A full sweep is left unchanged.
bool Sweep::AddValue(double siValue, int units)
{
    if (values_.size() >= maxPoints_)
        return false;
    values_.push_back(siValue);
    pointUnits_.push_back(units);
    return true;
}

// ---------------------------------------------------------------------------------------
// SweepDefinition

namespace {

// Indexed by the sweep kinds of SweepRange, so the order here must follow that enumeration.
const wchar_t* const kTypeNames[] = {L"", L"LIN", L"LINC", L"DEC", L"OCT", L"ESTP"};

// Write and Read share these item names; renaming one makes data already stored under the old name
// unreadable.
const wchar_t* const kItemVariable = L"Variable";
const wchar_t* const kItemData = L"Data";
const wchar_t* const kItemOffset = L"OffsetF1";
const wchar_t* const kItemSync = L"Synchronize";

// A value of a sweep text in the sweep's unit: its SI value and the unit it is given in.
bool EvaluateToken(const AString& token, int units, double& si, int& pointUnits, AString& error)
{
    Value v(units);
    if (!v.SetValueText(token, units)) {
        error = L"'" + token + L"': " + val::GetLastParseError();
        return false;
    }
    if (v.GetParameterType() != val::kDoubleParam) {
        error = L"'" + token + L"' is not a real number.";
        return false;
    }
    si = v.GetValue();
    if (!std::isfinite(si)) {
        error = L"'" + token + L"' is not a finite number.";
        return false;
    }
    pointUnits = v.GetUnits();
    return true;
}

// Accepts a whole number from 1 to kMaxPoints, which may also be the result of an expression. The
// test is written as !(x >= 1.0) so that the NaN of a failed parse is refused too, and it comes
// before the cast to long.
bool EvaluateCount(const AString& token, long& count, AString& error)
{
    Value v(Units::kNoUnit);
    double x = 0;
    if (v.SetValueText(token, Units::kNoUnit) && v.GetParameterType() == val::kDoubleParam)
        x = v.GetValue();
    else
        x = std::nan("");
    if (!(x >= 1.0) || x > static_cast<double>(Sweep::kMaxPoints) || std::fabs(x - std::round(x)) > 1e-9) {
        error = L"'" + token + L"' is not a count of points.";
        return false;
    }
    count = static_cast<long>(std::round(x));
    return true;
}

// Checks the room left before a loop starts: with a limit of 100 and 40 points held, 60 more pass
// and 61 do not. The negated comparison also refuses NaN.
bool TooMany(double n, const Sweep& sweep, AString& error)
{
    if (!(n <= static_cast<double>(sweep.GetMaxPoints() - sweep.GetValues().size()))) {
        error = L"The sweep has too many points.";
        return true;
    }
    return false;
}

// Points of one range, appended to the sweep.
bool AddRange(const SweepRange& r, Sweep& sweep, AString& error)
{
    double start = 0, stop = 0;
    int startUnits = Units::kNoUnit, stopUnits = Units::kNoUnit;
    if (!EvaluateToken(r.start, sweep.GetUnits(), start, startUnits, error) ||
        !EvaluateToken(r.stop, sweep.GetUnits(), stop, stopUnits, error))
        return false;
    // Each point of a range is recorded with the unit of its start, even when the stop is given in
    // another.
    const auto add = [&](double si) {
        if (!sweep.AddValue(si, startUnits)) {
            error = L"The sweep has too many points.";
            return false;
        }
        return true;
    };
    switch (r.type) {
    case SweepRange::kLinearStep: {
        // Units that convert with more than a factor (temperatures, dBm) are stepped in
        // the start's own unit; the others in SI units.
        const UnitDefinition* su = Units::GetUnitDef(startUnits);
        const bool inUnit = su && !su->HasSimpleFactorConversion();
        double step = 0;
        int stepUnits = Units::kNoUnit;
        // For such units the step is taken as a bare number on the unit's scale: converting it
        // back from SI below cancels the offset that parsing added.
        if (!EvaluateToken(r.step, inUnit ? static_cast<int>(Units::kNoUnit) : sweep.GetUnits(), step, stepUnits, error))
            return false;
        double a = start, b = stop;
        if (inUnit) {
            a = su->ConvertFromSI(start);
            b = su->ConvertFromSI(stop);
            step = Units::ConvertFromSI(step, stepUnits);
        }
        const auto toSI = [&](double x) { return inUnit ? su->ConvertToSI(x) : x; };
        // Handled before the division below. A zero step is valid only when start and stop
        // coincide, and then gives one point.
        if (step == 0.0) {
            if (a != b) {
                error = L"The step of '" + r.start + L"' to '" + r.stop + L"' is zero.";
                return false;
            }
            return add(start);
        }
        // The number of steps from start to stop, negative when the step has the wrong sign.
        // Falling ranges work because both difference and step are then negative.
        const double q = (b - a) / step;
        if (!std::isfinite(q) || q < -1e-9) {
            error = L"The step '" + r.step + L"' does not lead from the start to the stop value.";
            return false;
        }
        // Rounding could lose the last point: 0.3 / 0.1 comes out just under 3, and the tolerance
        // lifts it so that floor gives 3 steps, hence 4 points. The relative part takes over above
        // 1000 steps.
        const double n = std::floor(q + std::max(1e-9, std::fabs(q) * 1e-12));
        if (TooMany(n + 1, sweep, error))
            return false;
        const long count = static_cast<long>(n) + 1;
        // Each point is computed from its index, so rounding errors do not add up. The stop is
        // used exactly when the last point lands on it; otherwise the range ends short of it, as 0
        // to 1 by 0.3 ends at 0.9.
        for (long i = 0; i < count; ++i) {
            double x = a + static_cast<double>(i) * step;
            if (i == count - 1 && std::fabs(x - b) <= std::fabs(step) * 1e-9)
                x = b;
            if (!add(i == 0 ? start : (x == b ? stop : toSI(x))))
                return false;
        }
        return true;
    }
    case SweepRange::kLinearCount: {
        long count = 0;
        if (!EvaluateCount(r.step, count, error) || TooMany(static_cast<double>(count), sweep, error))
            return false;
        // A single point is the start; it also keeps count - 1 from being a zero divisor below.
        if (count == 1)
            return add(start);
        const UnitDefinition* su = Units::GetUnitDef(startUnits);
        const bool inUnit = su && !su->HasSimpleFactorConversion();
        const double a = inUnit ? su->ConvertFromSI(start) : start;
        const double b = inUnit ? su->ConvertFromSI(stop) : stop;
        // Both ends are the given values untouched and only inner points are interpolated: 0 to 1
        // with 5 points gives 0, 0.25, 0.5, 0.75, 1.
        for (long i = 0; i < count; ++i) {
            double x = stop;
            if (i == 0)
                x = start;
            else if (i < count - 1) {
                const double y = a + (b - a) * static_cast<double>(i) / static_cast<double>(count - 1);
                x = inUnit ? su->ConvertToSI(y) : y;
            }
            if (!add(x))
                return false;
        }
        return true;
    }
    case SweepRange::kDecade:
    case SweepRange::kOctave:
    case SweepRange::kExponential: {
        long count = 0;
        if (!EvaluateCount(r.step, count, error) || TooMany(static_cast<double>(count), sweep, error))
            return false;
        // Keeps the ratio positive, as the logarithm needs; two negative ends are fine.
        if (start == 0.0 || stop == 0.0 || (start < 0) != (stop < 0)) {
            error = L"A logarithmic sweep needs a start and stop of the same sign, not zero.";
            return false;
        }
        const double ratio = stop / start;
        if (r.type == SweepRange::kExponential) {
            if (count == 1)
                return add(start);
            // Here the count is the total, spread evenly by ratio: 1 to 100 with 3 points gives 1,
            // 10, 100.
            for (long i = 0; i < count; ++i) {
                const double x = i == count - 1 ? stop : start * std::pow(ratio, static_cast<double>(i) / static_cast<double>(count - 1));
                if (!add(x))
                    return false;
            }
            return true;
        }
        // count points per decade (per octave): every point start * base^(i/count) up to stop.
        const double base = r.type == SweepRange::kDecade ? 10.0 : 2.0;
        const double span = std::log(ratio) / std::log(base);  // negative for a falling sweep
        // From 1 to 1000 with 10 per decade the span is 3, giving 30 steps and 31 points. A stop
        // off the grid is not added: 1 to 50 with 1 per decade gives 1 and 10.
        const double steps = std::floor(std::fabs(span) * static_cast<double>(count) + 1e-9);
        if (TooMany(steps + 1, sweep, error))
            return false;
        const double dir = span < 0 ? -1.0 : 1.0;
        for (long i = 0; i <= static_cast<long>(steps); ++i) {
            double x = start * std::pow(base, dir * static_cast<double>(i) / static_cast<double>(count));
            if (std::fabs(x - stop) <= std::fabs(stop) * 1e-9)
                x = stop;
            if (!add(x))
                return false;
        }
        return true;
    }
    default:
        error = L"Unknown sweep kind.";
        return false;
    }
}

}  // namespace

SweepDefinition::SweepDefinition(const AString& variableName, const AString& sweepText, int syncNumber)
    : variable_(variableName), text_(sweepText), sync_(syncNumber)
{
}

// Compares the texts as written, so two spellings of the same points count as different.
bool SweepDefinition::operator==(const SweepDefinition& o) const
{
    return variable_ == o.variable_ && text_ == o.text_ && sync_ == o.sync_ && offset_ == o.offset_;
}

AString SweepDefinition::GetDataKeyword() { return L"SweepDefinition"; }

AString SweepDefinition::GetSweepTypeName(int type)
{
    if (type < 0 || type > SweepRange::kExponential)
        return AString();
    return kTypeNames[type];
}

// Ignores case and gives -1 for a token that is no keyword, which GetSweepDataInStruct then takes
// as a single value.
int SweepDefinition::GetSweepType(const AString& keyword)
{
    for (int t = SweepRange::kLinearStep; t <= SweepRange::kExponential; ++t)
        if (keyword.EqualsNoCase(kTypeNames[t]))
            return t;
    return -1;
}

// Separators inside parentheses stay in the token, so "LIN 0 max(1, 2) 0.1" gives four tokens.
// Runs of separators add no empty tokens, and an unclosed parenthesis takes in the rest of the
// text.
std::vector<AString> SweepDefinition::SplitSweepText(const AString& text)
{
    std::vector<AString> tokens;
    AString current;
    int depth = 0;
    for (wchar_t c : text) {
        if (c == L'(')
            ++depth;
        else if (c == L')' && depth > 0)
            --depth;
        if (depth == 0 && (valtext::IsBlank(c) || c == L',')) {
            if (!current.empty())
                tokens.push_back(current);
            current.clear();
            continue;
        }
        current.push_back(c);
    }
    if (!current.empty())
        tokens.push_back(current);
    return tokens;
}

// A keyword consumes the three tokens after it: "1 LIN 2 4 1 9" becomes the value 1, a range from
// 2 to 4 by 1, and the value 9. The caller's list is extended only when the whole text could be
// grouped.
bool SweepDefinition::GetSweepDataInStruct(std::vector<SweepRange>& ranges) const
{
    const std::vector<AString> tokens = SplitSweepText(text_);
    std::vector<SweepRange> out;
    for (size_t i = 0; i < tokens.size(); ++i) {
        SweepRange r;
        const int type = GetSweepType(tokens[i]);
        if (type > 0) {
            if (i + 3 >= tokens.size())
                return false;
            r.type = type;
            r.start = tokens[i + 1];
            r.stop = tokens[i + 2];
            r.step = tokens[i + 3];
            i += 3;
        } else {
            r.start = tokens[i];
        }
        out.push_back(std::move(r));
    }
    ranges.insert(ranges.end(), out.begin(), out.end());
    return true;
}

// Ranges are added in text order without sorting or removing duplicates. On failure the points
// added so far stay in the sweep, and with `replace` the earlier ones are already gone.
bool SweepDefinition::ParseSweepData(Sweep& sweep, bool replace) const
{
    error_.clear();
    if (replace)
        sweep.Clear();
    std::vector<SweepRange> ranges;
    if (!GetSweepDataInStruct(ranges)) {
        error_ = L"A sweep keyword needs a start, a stop and a step or count.";
        return false;
    }
    if (ranges.empty()) {
        error_ = L"The sweep has no values.";
        return false;
    }
    for (const SweepRange& r : ranges) {
        if (r.type == SweepRange::kSingle) {
            double si = 0;
            int u = Units::kNoUnit;
            if (!EvaluateToken(r.start, sweep.GetUnits(), si, u, error_))
                return false;
            if (!sweep.AddValue(si, u)) {
                error_ = L"The sweep has too many points.";
                return false;
            }
        } else if (!AddRange(r, sweep, error_)) {
            return false;
        }
    }
    return true;
}

// Looks for the variable among the intrinsic ones, then in the server, then in the current scope.
// The caller owns the returned sweep; null means the text failed to parse.
Sweep* SweepDefinition::CreateSweep(const IVariableServer* server, bool replace) const
{
    Variable* var = nullptr;
    if (Value::IsIntrinsicVariableName(variable_))
        var = Value::GetIntrinsicVariable(variable_);
    if (!var && server)
        var = server->ResolveVariable(variable_);
    if (!var)
        var = VariableNameSpace::Resolve(variable_);
    const int units = var ? var->GetUnits() : Units::kNoUnit;
    auto sweep = std::make_unique<Sweep>(var, units);
    // Without a variable the first constructor leaves the name empty, so the sweep is built again
    // from the name itself.
    if (!var)
        sweep = std::make_unique<Sweep>(variable_, units);
    // Values may name the server's variables.
    VariableNameSpace scope(const_cast<IVariableServer*>(server), 1, 1);
    if (!ParseSweepData(*sweep, replace))
        return nullptr;
    return sweep.release();
}

void SweepDefinition::Write(io::CBlock& block) const
{
    block << io::CBlock_named_value(kItemVariable, io::CBlock_value(variable_));
    block << io::CBlock_named_value(kItemData, io::CBlock_value(text_));
    block << io::CBlock_named_value(kItemOffset, io::CBlock_value(offset_));
    block << io::CBlock_named_value(kItemSync, io::CBlock_value(sync_));
}

// The variable and the data are required and are both checked before either member changes. The
// other two are optional: when absent or unreadable they keep their current value, and an
// unreadable one is reported as kReadPartDropped while the rest is still taken.
int SweepDefinition::Read(const io::CBlock& block)
{
    readError_ = io::kReadOK;
    AString name, text;
    const io::CBlock_named_value* v = block.FindValue(kItemVariable);
    const io::CBlock_named_value* d = block.FindValue(kItemData);
    if (!v || !d) {
        readError_ = io::kReadMissing;
        return readError_;
    }
    if (!v->Value().Query(name) || !d->Value().Query(text) || name.Trimmed().empty()) {
        readError_ = io::kReadBadData;
        return readError_;
    }
    variable_ = name;
    text_ = text;
    if (const io::CBlock_named_value* o = block.FindValue(kItemOffset)) {
        bool offset = false;
        if (o->Value().Query(offset))
            offset_ = offset;
        else
            readError_ = io::kReadPartDropped;
    }
    if (const io::CBlock_named_value* s = block.FindValue(kItemSync)) {
        int sync = 0;
        if (s->Value().Query(sync))
            sync_ = sync;
        else
            readError_ = io::kReadPartDropped;
    }
    return readError_;
}
