/*
 * Turns parsed models into plain text and wraps the two readers in C functions that report through
 * callbacks. One export parses an NMF file and lists its models; the other reads and compiles
 * model data, lists it and adds interpolated values. Both build the whole text first and hand it
 * to the out callback in one piece, and both catch standard exceptions and report them through the
 * error callback. Values are read from a model's store, which holds them in memory mode alone, so
 * the listing checks the storage mode before it touches the store.
 */
#include "network/NmfListing.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <filesystem>

#include "network/ENMFData.h"
#include "network/ENMFListing.h"
#include "platform/host/core/TabFile.h"

namespace {


void AppendDouble(std::string& out, double v)
{
    // Fifteen significant digits in general form need far fewer than 64 characters, so the result
    // code needs no test. std::to_chars ignores the locale, so the decimal point stays a point.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    out.append(buf, r.ptr);
}

const char* KindName(int kind)
{
    switch (kind) {
    case kNmfStandard: return "standard";
    case kNmfMixerSpurs: return "mixer spurs";
    case kNmfNoiseFigure: return "noise figure";
    case kNmfPout: return "output power";
    case kNmfIP3: return "third-order intercept";
    case kNmfPsat: return "saturated power";
    case kNmfNoise: return "noise";
    default: return "generic";
    }
}

const char* FormatName(int format)
{
    switch (format) {
    case kNmfFormatMA: return "MA";
    case kNmfFormatRI: return "RI";
    case kNmfFormatDB: return "DB";
    case kNmfFormatDBM: return "DBM";
    default: return "real";
    }
}

void ListParameter(std::string& out, const char* what, const NmfParameter& p)
{
    out.append("  ").append(what).append(" ").append(p.name).append(": unit class ");
    out.append(std::to_string(p.unitClass)).append(", scale ");
    AppendDouble(out, p.scale);
    out.append(", interpolation ").append(p.interpolation ? "yes" : "no").append("\n");
}

void ListSets(std::string& out, const NmfModel& model, const std::vector<NmfDataSetRecord>& sets, const char* what)
{
    int index = 0;
    for (const NmfDataSetRecord& set : sets) {
        out.append("  ").append(what).append(" set ").append(std::to_string(++index)).append(":");
        // Values pair with parameters by index; the double bound keeps the loop inside the shorter
        // list.
        for (size_t p = 0; p < set.parameterValues.size() && p < model.parameters.size(); ++p) {
            out.append(" ").append(model.parameters[p].name).append(" = ");
            AppendDouble(out, set.parameterValues[p]);
        }
        // In this mode set.first is a position in the text and the store holds no values, so
        // indexing the store with it would be wrong.
        if (model.storageMode != kNmfStoreMemory) {
            out.append(" (values left in the file at offset ").append(std::to_string(set.first)).append(")\n");
            continue;
        }
        out.append(set.parameterValues.empty() ? " " : ", ").append(std::to_string(set.count)).append(" values\n");
        // A row width of 0 marks rows of changing length, as single-sided mixer spur sets have.
        // Width 1 avoids a division by zero and puts each value on a row of its own.
        const size_t width = set.rowWidth > 0 ? static_cast<size_t>(set.rowWidth) : 1;
        for (size_t i = 0; i < set.count; ++i) {
            // With width 3 and count 6, rows open at values 0 and 3. The line feed is written
            // before a row, except the first, so the last row is closed after the loop.
            const bool rowStart = i % width == 0;
            if (rowStart)
                out.append(i == 0 ? "    row" : "\n    row");
            out.push_back(' ');
            AppendDouble(out, model.store[set.first + i]);
        }
        if (set.count)
            out.append("\n");
    }
}

void ListModel(std::string& out, const NmfModel& m, int index)
{
    out.append("model ").append(std::to_string(index)).append(" \"").append(m.name).append("\": kind ");
    out.append(std::to_string(m.kind)).append(" (").append(KindName(m.kind)).append("), ");
    out.append(m.storageMode == kNmfStoreMemory ? "in memory" : "left in the file").append("\n");
    if (m.kind == kNmfStandard) {
        out.append("  ports ").append(std::to_string(m.ports)).append(", network type ");
        out.append(m.networkType == kNmfNetworkS ? "S" : m.networkType == kNmfNetworkY ? "Y" : "Z");
        out.append(", format ").append(FormatName(m.format)).append(", reference impedances");
        for (const auto& z : m.referenceImpedances) {
            out.append(" (");
            AppendDouble(out, z.real());
            out.append(", ");
            AppendDouble(out, z.imag());
            out.append(")");
        }
        out.append("\n");
    } else if (m.kind == kNmfMixerSpurs) {
        out.append("  maximum order ").append(std::to_string(m.maxOrder));
        out.append(m.matrixType == 0 ? ", single-sided" : ", double-sided");
        out.append(", format ").append(FormatName(m.numberFormat));
        out.append(m.spurReference == 0 ? ", REF\n" : ", ABS\n");
    }
    if (m.hasIndependent)
        ListParameter(out, "independent", m.independent);
    for (const NmfParameter& p : m.parameters)
        ListParameter(out, "parameter", p);
    for (const NmfColumn& c : m.columns) {
        out.append("  column ").append(c.name).append(": ").append(FormatName(c.format));
        out.append(", unit class ").append(std::to_string(c.unitClass)).append("\n");
    }
    ListSets(out, m, m.networkSets, "network");
    ListSets(out, m, m.noiseSets, "noise");
}


// The values of one column of a set interpolated at the points.
void ListInterpolation(std::string& out, CENMFData& data, const NmfModel& m, const double* points, int count)
{
    // Row width includes the abscissa, so a width below 2 leaves nothing to interpolate. Mixer
    // spur rows have no such abscissa column, and file mode has no values in the store.
    const size_t width = static_cast<size_t>(m.RowWidth());
    if (m.kind == kNmfMixerSpurs || m.storageMode != kNmfStoreMemory || width < 2)
        return;
    struct Column {
        std::string name;
        int format;
    };
    std::vector<Column> columns;
    if (m.kind == kNmfStandard) {
        // Row by row, the order in which the parser stores the matrix entries. The entries share
        // the header's format, because the parser converts each set to it.
        for (int i = 1; i <= m.ports; ++i)
            for (int j = 1; j <= m.ports; ++j)
                columns.push_back({"entry " + std::to_string(i) + "," + std::to_string(j), m.format});
    } else {
        for (const NmfColumn& c : m.columns)
            columns.push_back({c.name, c.format});
    }
    int index = 0;
    for (const NmfDataSetRecord& set : m.networkSets) {
        ++index;
        const size_t rows = set.count / width;
        if (rows == 0)
            continue;
        // The abscissae are the first number of each row.
        std::vector<double> xs(rows);
        for (size_t r = 0; r < rows; ++r)
            xs[r] = m.store[set.first + r * width];
        // A null pointer gives an empty range whatever count says. The midpoints then step in:
        // abscissae 1, 2, 4 give 1.5 and 3, and a set of one row gives no point and so no lines.
        std::vector<double> at(points, points + (points ? count : 0));
        if (at.empty())
            for (size_t r = 0; r + 1 < rows; ++r)
                at.push_back((xs[r] + xs[r + 1]) / 2);
        // Offset of the column within a row. It starts behind the abscissa and moves by 2 past a
        // pair: formats real, MA, real sit at offsets 1, 2 and 4.
        size_t col = 1;
        for (const Column& c : columns) {
            const bool pair = c.format != kNmfFormatReal;
            // One value per row, or two side by side for a pair format, gathered from the rows so
            // that the column is contiguous.
            std::vector<double> values;
            for (size_t r = 0; r < rows; ++r) {
                values.push_back(m.store[set.first + r * width + col]);
                if (pair)
                    values.push_back(m.store[set.first + r * width + col + 1]);
            }
            for (double x : at) {
                // Starts as NaN, so a value that the call leaves unset is listed as nan and not as
                // a plausible number.
                double a = std::nan(""), b = std::nan("");
                data.InterpolateAt(x, static_cast<int>(rows), xs.data(), values.data(), c.format, 1, &a, &b, L"");
                out.append("  set ").append(std::to_string(index)).append(" ").append(c.name).append(" at ");
                AppendDouble(out, x);
                out.append(": ");
                AppendDouble(out, a);
                if (pair) {
                    out.append(" ");
                    AppendDouble(out, b);
                }
                out.append("\n");
            }
            col += pair ? 2 : 1;
        }
    }
}

}  // namespace

std::string ListNmfModels(const NmfModelList& models)
{
    std::string out;
    out.append("models: ").append(std::to_string(models.size())).append("\n");
    // Models are numbered from 1 in the listing.
    int index = 0;
    for (const auto& m : models)
        ListModel(out, *m, ++index);
    return out;
}

extern "C" int TarvicReadNmfFile(const char* path, void (*out)(const char* text, void* context),
                                 void (*error)(const char* text, void* context), void* context)
{
    if (!path || !out || !error)
        return 1;
    try {
        std::error_code ec;
        // Tested here because ParseNmfFile answers a file it cannot read with an empty list and no
        // message.
        if (!std::filesystem::is_regular_file(path, ec)) {
            error((std::string("cannot read NMF file ") + path + ": no such file\n").c_str(), context);
            return 1;
        }
        std::string text;
        // Storage mode 0 lets the reader choose by size. The hook writes into the same text, so
        // the messages of the parse stand before the listing; a negative line number means the
        // message belongs to no line and gets no prefix.
        const NmfModelList models = ParseNmfFile(path, 0, [&](int line, const std::string& message) {
            text.append(line >= 0 ? "line " + std::to_string(line) + ": " : std::string()).append(message).append("\n");
        });
        text.append(ListNmfModels(models));
        out(text.c_str(), context);
        // The text has already gone out, so the messages that explain the failure reach the caller
        // as well as the error.
        if (models.empty()) {
            error((std::string("NMF file ") + path + ": no model read\n").c_str(), context);
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        error((std::string("NMF file ") + path + ": " + e.what() + "\n").c_str(), context);
        return 1;
    }
}

extern "C" int TarvicCompileENMFFile(const char* path, const double* points, int count,
                                     void (*out)(const char* text, void* context),
                                     void (*error)(const char* text, void* context), void* context)
{
    if (!path || !out || !error || count < 0 || (count > 0 && !points))
        return 1;
    // Holds the start of the message; the failing paths below append their cause, leave the switch
    // and meet at the one error call at the end.
    std::string reason = std::string("cannot compile model file ") + path + ": ";
    try {
        std::string bytes;
        std::string cause;
        const tabfile::ReadStatus status = tabfile::ReadWhole(path, kMaxModelFileBytes, bytes, &cause);
        switch (status) {
        case tabfile::ReadStatus::kRead: {
            CENMFData data;
            if (data.ReadText(AString::FromUTF8(bytes)) != 0) {
                reason.append("reading stopped at a step the data refused\n");
                break;
            }
            const int rc = data.Compile();
            // Listed before the result is looked at, so a failed compile still shows the models it
            // got to.
            std::string text = ListNmfModels(data.GetModels());
            if (rc != 0) {
                out(text.c_str(), context);
                reason.append(data.GetBlocks().empty() ? "no finished block\n" : "a conversion failed\n");
                break;
            }
            // The current model is dereferenced without a test, which relies on Compile having set
            // it when it returns 0.
            text.append("compiled model ").append(data.GetCurrentModel()->name).append("\n");
            ListInterpolation(text, data, *data.GetCurrentModel(), points, count);
            out(text.c_str(), context);
            return 0;
        }
        case tabfile::ReadStatus::kMissing:
        case tabfile::ReadStatus::kTooLarge:
        case tabfile::ReadStatus::kUnreadable:
            AppendModelFileReadFailure(reason, status, cause);
            break;
        }
    } catch (const std::exception& e) {
        reason.append(e.what()).append("\n");
    }
    error(reason.c_str(), context);
    return 1;
}
