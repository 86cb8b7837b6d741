// Compiling behavioural-model data: the blocks are written in the NMF file form, parsed back
// into models and their decibel units turned into linear values; and the interpolation of
// tables over frequency.
#include <cmath>
#include <cstdio>

#include "network/ENMFData.h"
#include "network/NmfReader.h"
#include "platform/host/core/Token.h"

namespace {

constexpr double kDegreesPerRadian = 57.29577951307855;
constexpr double kRadiansPerDegree = 0.017453292519944444;
// Longest narrow path handed to the reader.
constexpr size_t kMaxNarrowPath = 259;

// The names are compared without regard to case, so Pin, PIN and P1 all count. Compile applies the
// test to parameters and to the independent variable alike.
bool IsPowerName(const std::string& name)
{
    return AString::FromUTF8(name).EqualsNoCase(L"p1") || AString::FromUTF8(name).EqualsNoCase(L"pin");
}

bool IsName(const std::string& name, const wchar_t* a, const wchar_t* b)
{
    const AString n = AString::FromUTF8(name);
    return n.EqualsNoCase(a) || n.EqualsNoCase(b);
}

}  // namespace

// Gives 0 when the file was removed and -1 on failure, which includes a file that did not exist.
int DeleteFileByName(const AString& path) { return std::remove(path.UTF8().c_str()) == 0 ? 0 : -1; }

// Replaces the models by those of a file and makes the first one current. The old state is dropped
// before the path is looked at, so a refused or unreadable path leaves the object without models,
// not with the earlier ones.
int CENMFData::ReadNmfFile(const AString& path)
{
    m_models.clear();
    m_currentModel = nullptr;
    m_inputPowers.clear();
    const std::string narrow = path.UTF8();
    // The limit counts UTF-8 bytes, not characters: 130 two-byte characters make 260 bytes and are
    // refused.
    if (narrow.size() > kMaxNarrowPath)
        return 1;
    // Compiling reads the values: they are kept in memory whatever the file's size.
    m_models = ParseNmfFile(narrow, kNmfStoreMemory);
    m_currentModel = m_models.empty() ? nullptr : m_models.front().get();
    return m_currentModel ? 0 : 1;
}

// The blocks in the NMF file form, parsed from memory: no file is written.
bool CENMFData::RoundTrip()
{
    // Models that are already there win over the blocks, whether they came from a file or from an
    // earlier parse. Blocks added after that are not parsed here.
    if (!m_models.empty())
        return true;
    if (m_blocks.empty())
        return false;
    io::CToken_ostring out;
    out.Format(false);
    if (WriteBlocks(out, true) != 0)
        return false;
    // The values pass through the text of the NMF form, which carries six significant digits, so
    // 1.23456789 in a block is parsed back as 1.23457.
    m_models = ParseNmfText(out.Str().UTF8(), kNmfStoreMemory);
    m_currentModel = m_models.empty() ? nullptr : m_models.front().get();
    m_inputPowers.clear();
    return m_currentModel != nullptr;
}

// Rewrites one column of every data set in place. Type 1 turns dBm into watts (30 gives 1), type 2
// a power ratio in dB into a linear one (10 gives 10), type 3 an amplitude ratio (20 gives 10).
// Types 4 and 5 give the square root of the value over a divisor: the row's own first value, or
// one divisor per data set. Gives 1 on bad arguments or a zero divisor; rows converted before the
// failure stay converted.
int CENMFData::ConvertColumns(int column, int valuesPerRow, int type, const double* divisors)
{
    NmfModel* model = m_currentModel;
    if (!model || valuesPerRow < 1 || model->networkSets.empty() || column < 0 || column >= valuesPerRow ||
        model->storageMode != kNmfStoreMemory || type < 1 || type > 5 || (type == 5 && !divisors))
        return 1;
    const size_t width = static_cast<size_t>(valuesPerRow);
    int failed = 0;
    for (size_t i = 0; i < model->networkSets.size() && !failed; ++i) {
        const NmfDataSetRecord& set = model->networkSets[i];
        // Whole rows only: 10 stored values at a width of 4 make 2 rows, and the last 2 values are
        // left alone.
        const size_t rows = set.count / width;
        for (size_t r = 0; r < rows; ++r) {
            const size_t at = set.first + r * width;
            if (at + width > model->store.size())
                return 1;
            double& v = model->store[at + static_cast<size_t>(column)];
            switch (type) {
            case 1:
                v = std::pow(10.0, (v - 30.0) * 0.1);
                break;
            case 2:
                v = std::pow(10.0, v * 0.1);
                break;
            case 3:
                v = std::pow(10.0, v * 0.05);
                break;
            default: {
                // Type 4 divides by column 0, so the independent variable must already be in watts
                // when it is used. An output of 4 W at an input of 1 W becomes 2.
                const double d = type == 4 ? model->store[at] : divisors[i];
                if (d == 0)
                    failed = 1;
                else
                    v = std::sqrt(v / d);
            }
            }
        }
    }
    return failed;
}

// Makes the current model linear in a fixed order: independent variable, parameters, then
// dependent columns. The order matters because an output power column is divided by the input
// power, which must be in watts by then. Gives 0 when done or when there is nothing to do, 1 on
// failure.
int CENMFData::Compile()
{
    if (!RoundTrip())
        return 1;
    NmfModel& model = *m_currentModel;
    if (model.kind == kNmfMixerSpurs || model.compiled)
        return 0;
    const int width = model.RowWidth();

    // The independent variable.
    if (model.hasIndependent) {
        // A reference, so the new unit lands in the model, and it is written only after the column
        // was converted. The later test for an input power in watts relies on it.
        int& unit = model.independent.unitClass;
        if (unit == kNmfUnitDBm || unit == kNmfUnitDBw) {
            if (ConvertColumns(0, width, unit == kNmfUnitDBm ? 1 : 2, nullptr) != 0)
                return 1;
            unit = kNmfUnitWatt;
        } else if (unit == kNmfUnitDB) {
            if (ConvertColumns(0, width, 3, nullptr) != 0)
                return 1;
            unit = kNmfUnitNone;
        }
    }

    // Parameter values; the input power is the value of the parameter "p1" or "pin" in watts.
    int powerParameter = -1;
    for (size_t p = 0; p < model.parameters.size(); ++p) {
        NmfParameter& param = model.parameters[p];
        // The first matching parameter is taken; a later one of either name is converted but does
        // not serve as input power.
        if (powerParameter < 0 && IsPowerName(param.name))
            powerParameter = static_cast<int>(p);
        const int unit = param.unitClass;
        if (unit != kNmfUnitDBm && unit != kNmfUnitDBw && unit != kNmfUnitDB)
            continue;
        for (NmfDataSetRecord& set : model.networkSets) {
            double& v = set.parameterValues[p];
            v = unit == kNmfUnitDBm ? std::pow(10.0, (v - 30.0) * 0.1)
                : unit == kNmfUnitDBw ? std::pow(10.0, v * 0.1)
                                      : std::pow(10.0, v * 0.05);
        }
        param.unitClass = unit == kNmfUnitDB ? kNmfUnitNone : kNmfUnitWatt;
    }
    m_inputPowers.clear();
    // One power per data set, in the order of the sets, because ConvertColumns picks its divisor
    // by the index of the set.
    if (powerParameter >= 0 && model.parameters[static_cast<size_t>(powerParameter)].unitClass == kNmfUnitWatt)
        for (const NmfDataSetRecord& set : model.networkSets)
            m_inputPowers.push_back(set.parameterValues[static_cast<size_t>(powerParameter)]);
    // Set as soon as the independent variable and the parameters are linear, so that a later call
    // on this model does not convert them a second time.
    model.compiled = true;

    if (model.kind == kNmfStandard) {
        if (model.format == kNmfFormatDBM || model.format == kNmfFormatDB) {
            const int type = model.format == kNmfFormatDBM ? 1 : 3;
            // Each parameter takes a magnitude and an angle after the independent variable, so the
            // magnitudes stand in the odd columns: 1, 3, 5 and 7 for two ports. The angles are not
            // converted.
            for (int k = 0; k < model.ports * model.ports; ++k)
                if (ConvertColumns(1 + 2 * k, width, type, nullptr) != 0)
                    return 1;
            model.format = kNmfFormatMA;
        }
        return 0;
    }

    // Tested after the conversion above, so a power sweep given in dBm or dBw passes as well.
    const bool powerIndependent = model.hasIndependent && IsPowerName(model.independent.name) &&
                                  model.independent.unitClass == kNmfUnitWatt;
    int col = 1;
    for (NmfColumn& column : model.columns) {
        int type = 0;
        int unit = column.unitClass;
        if (column.format == kNmfFormatDBM) {
            type = 1;
            column.format = kNmfFormatMA;
            unit = kNmfUnitWatt;
        } else if (column.format == kNmfFormatDB) {
            type = 3;
            column.format = kNmfFormatMA;
            unit = kNmfUnitNone;
        } else if (column.format == kNmfFormatReal) {
            if (unit == kNmfUnitDBm || unit == kNmfUnitDBw) {
                type = unit == kNmfUnitDBm ? 1 : 2;
                unit = kNmfUnitWatt;
            } else if (unit == kNmfUnitDB) {
                // A noise figure is a ratio of powers, so 3 dB becomes about 2; other dB columns
                // are amplitude ratios, where 3 dB becomes about 1.41.
                type = IsName(column.name, L"nf", L"_nf") ? 2 : 3;
                unit = kNmfUnitNone;
            }
        }
        if (type != 0) {
            if (ConvertColumns(col, width, type, nullptr) != 0)
                return 1;
            column.unitClass = unit;
        }
        // With an input power at hand, the output power becomes an amplitude gain: 100 W out for 1
        // W in gives 10. A swept input power goes before one given as a parameter. The column's
        // own conversion to watts has to come first.
        if (IsName(column.name, L"pout", L"_pout")) {
            int gain = 0;
            if (powerIndependent)
                gain = ConvertColumns(col, width, 4, nullptr);
            else if (!m_inputPowers.empty() && m_inputPowers.size() == model.networkSets.size())
                gain = ConvertColumns(col, width, 5, m_inputPowers.data());
            if (gain != 0)
                return 1;
            column.unitClass = kNmfUnitNone;
        }
        // Complex columns fill two places in a row, real ones a single place. The rewriting of dB
        // formats to magnitude and angle keeps this width.
        col += column.format == kNmfFormatReal ? 1 : 2;
    }
    return 0;
}

// Linear interpolation in a table whose xs ascend, held at the end values outside it. Kinds 0 to 3
// read pairs from values, the real kind single numbers. When the arguments are refused, the
// outputs keep what they held.
void CENMFData::InterpolateAt(double x, int count, const double* xs, const double* values, int kind, int mode,
                              double* out1, double* out2, const AString&)
{
    // The table comes from the arguments, not from the models; an object with neither models nor
    // finished blocks gives no answer.
    if (m_models.empty() && !RoundTrip() && m_blocks.empty())
        return;
    if (mode != 1 || count < 1 || !xs || !values || !out1)
        return;
    const bool pair = kind >= 0 && kind <= 3;
    if (!pair && kind != kNmfFormatReal)
        return;
    if (pair && !out2)
        return;
    const int stride = pair ? 2 : 1;
    auto give = [&](int i) {
        *out1 = values[stride * i];
        if (pair)
            *out2 = values[stride * i + 1];
    };
    if (count == 1 || x <= xs[0])
        return give(0);
    if (x >= xs[count - 1])
        return give(count - 1);
    int i = 1;
    // Finds the first point not below x: for xs of 1, 2, 4 and x = 3 it stops at i = 2, and t
    // becomes 0.5. The negated comparison also holds for a NaN, which therefore runs to the end of
    // the table.
    while (i < count && !(x <= xs[i]))
        ++i;
    if (i >= count)
        return;  // not a number
    const double x0 = xs[i - 1], x1 = xs[i];
    const double* v0 = values + stride * (i - 1);
    const double* v1 = values + stride * i;
    // Points this close would make the division below blow up, so their mean is given instead.
    if (std::fabs(x1 - x0) <= 1e-20) {
        *out1 = (v0[0] + v1[0]) / 2;
        if (pair)
            *out2 = (v0[1] + v1[1]) / 2;
        return;
    }
    const double t = (x - x0) / (x1 - x0);
    *out1 = v0[0] + t * (v1[0] - v0[0]);
    if (!pair)
        return;
    if (kind == kNmfFormatRI) {
        *out2 = v0[1] + t * (v1[1] - v0[1]);
        return;
    }
    // The angle through its unit vector: 170 and -170 degrees meet at 180, not at 0.
    const double a0 = v0[1] * kRadiansPerDegree, a1 = v1[1] * kRadiansPerDegree;
    // The result lies between -180 and 180 whatever range the table uses: two points at 350
    // degrees give -10. It is not linear in the angle either: between 0 and 90 degrees, t = 0.25
    // gives about 18.4, not 22.5.
    const double c = std::cos(a0) + t * (std::cos(a1) - std::cos(a0));
    const double s = std::sin(a0) + t * (std::sin(a1) - std::sin(a0));
    *out2 = c == 0 && s == 0 ? 0.0 : std::atan2(s, c) * kDegreesPerRadian;
}
