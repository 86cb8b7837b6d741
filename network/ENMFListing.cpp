/*
 * Turns behavioural-model data into indented text and runs one whole command around it: a model
 * file is read as bytes, parsed into a CENMFData, listed, and then either packed back into the
 * stream form or written as an NMF file. ListENMFData passes the blocks to ListBlock, which
 * resolves stored word indexes through Word and UnitText. The exported function gives the listing
 * to one callback and the reason for a failure to the other.
 */
#include "network/ENMFListing.h"

#include <charconv>
#include <exception>

#include "network/ENMFData.h"
#include "platform/host/core/OutputFiles.h"
#include "platform/host/core/TabFile.h"

namespace {


void AppendDouble(std::string& out, double v)
{
    // Fifteen significant digits hide binary rounding noise: 0.1 prints as 0.1, not
    // 0.10000000000000001. to_chars ignores the locale and writes no terminating zero, so the text
    // is appended up to r.ptr; sign, digits and exponent together stay well below 64 bytes.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    out.append(buf, r.ptr);
}

std::string Word(const wchar_t* const* table, int count, int index)
{
    // The range check must precede the table access, because -1 is an ordinary stored index for a
    // word that was not set.
    if (index < 0 || index >= count)
        return "(none)";
    return AString(table[index]).UTF8();
}

std::string UnitText(int unit)
{
    // The unit table ends with two lone spaces, which would be invisible in a listing. Index -1
    // still gives "(none)", so a blank unit and no unit stay distinguishable.
    const std::string word = Word(EnmfUnitWords, kEnmfUnitCount, unit);
    return word == " " ? "(blank)" : word;
}

void ListBlock(std::string& out, const CENMFDataBlock& block, bool open)
{
    out.append("block \"").append(block.GetName().UTF8()).append("\"");
    if (open)
        out.append(" (not ended)");
    out.append(": model type ").append(Word(EnmfModelTypeWords, kEnmfModelTypeCount, block.GetModelType()));
    out.append(", ").append(std::to_string(block.GetVarDefs().size())).append(" definitions, ");
    out.append(std::to_string(block.GetDataSets().size())).append(" data sets\n");
    if (block.GetModelType() == kEnmfMixerSpurs) {
        out.append("  spurs: ").append(block.GetSpurReference() ? "REF" : "ABS");
        out.append(block.GetSingleSided() ? ", single-sided" : ", double-sided");
        out.append(", maximum order ").append(std::to_string(block.GetMaxOrder())).append("\n");
    }
    for (const auto& def : block.GetVarDefs()) {
        out.append("  definition ").append(def->GetName().UTF8());
        out.append(": unit ").append(UnitText(def->GetUnit()));
        out.append(", interpolation ").append(def->GetInterpolation() ? "yes" : "no");
        // Compared by address, not by name, so of two definitions with the same name just the one
        // the block points to is marked.
        if (def.get() == block.GetIndependentVarDef())
            out.append(", independent");
        out.append("\n");
    }
    // Printed separately from the mark above, since a block can hold an independent name that
    // matches none of its definitions.
    if (!block.GetIndependentName().empty())
        out.append("  independent variable: ").append(block.GetIndependentName().UTF8()).append("\n");
    int index = 0;
    for (const auto& set : block.GetDataSets()) {
        out.append("  data set ").append(std::to_string(++index));
        out.append(": ").append(std::to_string(set->GetColumns().size())).append(" columns, ");
        out.append(std::to_string(set->GetRows().size())).append(" rows");
        if (set->IsMixerSpurs())
            out.append(", mixer spurs of maximum order ").append(std::to_string(set->GetMaxOrder()));
        out.append("\n");
        const auto& names = set->GetDependentNames();
        const auto& values = set->GetParameterValues();
        for (size_t i = 0; i < values.size(); ++i) {
            // Parameter values are stored without a check against the number of names; with two
            // names and three values the third is listed as "(no name)".
            out.append("    ").append(i < names.size() ? names[i].UTF8() : std::string("(no name)")).append(" = ");
            AppendDouble(out, values[i]);
            out.append("\n");
        }
        for (const auto& column : set->GetColumns()) {
            out.append("    column ").append(column->GetName().UTF8()).append(": ");
            // Format 0 is a lone space in the word table, so its readable word is supplied here
            // instead of by the lookup.
            out.append(column->GetFormat() == 0 ? std::string("REAL")
                                                : Word(EnmfFormatWords, kEnmfFormatCount, column->GetFormat()));
            out.append(", unit ").append(UnitText(column->GetUnit())).append("\n");
        }
        for (const auto& row : set->GetRows()) {
            out.append("    row");
            for (double v : row) {
                out.push_back(' ');
                AppendDouble(out, v);
            }
            out.append("\n");
        }
    }
}

}  // namespace

void AppendModelFileReadFailure(std::string& reason, tabfile::ReadStatus status, const std::string& cause)
{
    switch (status) {
    case tabfile::ReadStatus::kMissing: reason.append("no such file\n"); break;
    case tabfile::ReadStatus::kTooLarge: reason.append("larger than 512 MB\n"); break;
    default: reason.append(cause).append("\n"); break;
    }
}

std::string ListENMFData(const CENMFData& data)
{
    std::string out;
    // The block still being built is kept apart from the finished ones: two finished and one open
    // give "blocks: 3", the open one listed last.
    const size_t blocks = data.GetBlocks().size() + (data.GetCurrentBlock() ? 1 : 0);
    out.append("blocks: ").append(std::to_string(blocks)).append("\n");
    for (const auto& block : data.GetBlocks())
        ListBlock(out, *block, false);
    if (data.GetCurrentBlock())
        ListBlock(out, *data.GetCurrentBlock(), true);
    return out;
}

extern "C" int TarvicReadENMFFile(const char* path, const char* nmfOut, void (*out)(const char* text, void* context),
                                  void (*error)(const char* text, void* context), void* context)
{
    // Without both callbacks nothing can be reported, so this case answers 1 silently.
    if (!path || !out || !error)
        return 1;
    // Built before the try block so that the handler can extend it. Failures after the file was
    // read replace the whole text, because "cannot read" no longer fits them.
    std::string reason = std::string("cannot read model file ") + path + ": ";
    try {
        // The model file read is no file to write the NMF form to.
        const outputfiles::KeptFile input(path, std::string("the model file this command reads (") + path + ")");
        std::string bytes;
        std::string cause;
        const tabfile::ReadStatus status = tabfile::ReadWhole(path, kMaxModelFileBytes, bytes, &cause);
        switch (status) {
        case tabfile::ReadStatus::kRead: {
            CENMFData data;
            const int read = data.ReadText(AString::FromUTF8(bytes));
            // Taken before the result is checked, so that a reading that stopped early still shows
            // the blocks gathered up to that point.
            std::string text = ListENMFData(data);
            if (read != 0) {
                out(text.c_str(), context);
                reason = std::string("model file ") + path + ": reading stopped at a step the data refused\n";
                break;
            }
            if (!nmfOut) {
                text.append("stream form:\n").append(data.Pack().UTF8());
                out(text.c_str(), context);
                return 0;
            }
            if (std::string why; data.WriteNmfFile(AString::FromUTF8(nmfOut), &why) != 0) {
                out(text.c_str(), context);
                reason = std::string("cannot write NMF file ") + nmfOut + ": " + why + "\n";
                break;
            }
            text.append("NMF file written: ").append(nmfOut).append("\n");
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
    // Reached by leaving the switch or through the handler; the successful paths return from
    // inside the first case.
    error(reason.c_str(), context);
    return 1;
}
