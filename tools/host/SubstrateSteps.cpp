/*
 * Maintains the project's materials and passes substrate definitions on to a design's script
 * module. The material steps work directly on the project's material manager, while the design
 * steps find their design through `find` and go out as script commands by RunScriptStep. Words,
 * numbers and files are checked before the call that changes something, so a step refused by those
 * checks leaves project and design as they were.
 */
#include "tools/host/SubstrateSteps.h"

#include "platform/host/core/Block.h"
#include "platform/host/core/ScriptArgInfo.h"
#include "platform/host/core/TabFile.h"
#include "platform/host/design/DesignBase.h"
#include "platform/host/design/Project.h"
#include "platform/host/materials/Material.h"
#include "platform/host/core/ControlCharacter.h"
#include "platform/host/values/Units.h"
#include "platform/host/values/Value.h"
#include "platform/host/values/ValueKind.h"
#include "tools/host/SetupSteps.h"

#include <cerrno>
#include <cstdio>
#include <memory>

namespace host {

namespace {

// The limit handed to the file reader: 16 times 1,048,576, or 16,777,216 bytes.
constexpr std::uintmax_t kMaxBlockFileBytes = 16u << 20;

// The "SubstrateData" block of a file, as a script argument.
bool ReadSubstrateFile(const std::string& path, io::CBlock& block, std::string& error)
{
    std::string text, cause;
    // After the switch `cause` doubles as the failure flag: a missing or too large file gets its
    // text here, and kUnreadable keeps what ReadWhole put there.
    switch (tabfile::ReadWhole(path, kMaxBlockFileBytes, text, &cause)) {
    case tabfile::ReadStatus::kRead: break;
    case tabfile::ReadStatus::kMissing: cause = tabfile::SystemCause(ENOENT); break;
    case tabfile::ReadStatus::kTooLarge: cause = "too large for a substrate block"; break;
    case tabfile::ReadStatus::kUnreadable: break;
    }
    if (!cause.empty()) {
        error = "cannot read " + path + ": " + cause;
        return false;
    }
    const io::CBlockReadResult read = io::ReadBlockText(text, block);
    if (!read.ok) {
        error = path + ": " + read.message;
        return false;
    }
    // Text that parses can still hold a block of another kind, so the name is checked before the
    // block can reach the design.
    if (block.Name() != AString(L"SubstrateData")) {
        error = path + ": the block is '" + block.Name().UTF8() + "', not 'SubstrateData'";
        return false;
    }
    return true;
}

// One material a line: its name, then each property as name=text (a simple one) or
// name(value, default) (one with a number and a default).
void PrintMaterials(const CMaterialDefMgr& materials)
{
    std::printf("materials: %zu\n", materials.GetCount());
    for (size_t i = 0; i < materials.GetCount(); ++i) {
        const CMaterial* m = materials.GetAt(i);
        std::string line("  '");
        line += m->GetName().UTF8();
        line += '\'';
        for (const auto& [id, p] : m->GetProperties()) {
            line += ' ';
            line += CMatProperty::IDtoName(id).UTF8();
            // A simple property has only its text, so the value and default part below is skipped
            // for it.
            if (p.IsSimple()) {
                line += '=';
                line += p.GetText().UTF8();
                continue;
            }
            line += '(';
            // A property without a value still shows its default, as name(unset, default D), so
            // GetValue is called only when there is a value.
            line += p.HasValue() ? Units::FormatDouble(p.GetValue(), AString()).UTF8() : std::string("unset");
            line += ", default ";
            line += Units::FormatDouble(p.GetDefault(), AString()).UTF8();
            line += ')';
        }
        // The stored texts it quotes show their control characters as escapes.
        std::printf("%s\n", EscapeControlCharacters(AString::FromUTF8(line)).UTF8().c_str());
    }
}

}  // namespace

bool RunSubstrateStep(CProject& project, DesignBase* (*find)(void*, const std::string&), void* context,
                      const std::vector<std::string>& w, bool& handled, std::string& error)
{
    const std::string& op = w[0];
    // A word added here without a branch of its own below would fall through to the design steps
    // and end up as a substrate-add, because only "substrates" and "substrate-edit" are told apart
    // there.
    static const char* const kOps[] = {"substrate-add", "substrate-edit", "substrates",    "materials",
                                       "material-add",  "material-set",   "material-remove"};
    handled = false;
    for (const char* k : kOps) handled = handled || op == k;
    if (!handled) return false;
    CMaterialDefMgr& materials = *project.GetMaterialManager();

    if (op == "materials") {
        if (w.size() != 1) {
            error = "materials: expected no arguments";
            return false;
        }
        PrintMaterials(materials);
        return true;
    }
    if (op == "material-add") {
        // material-add NAME [PROPERTY=NUMBER...]
        if (w.size() < 2) {
            error = "material-add: expected a name and PROPERTY=NUMBER words";
            return false;
        }
        // The pairs are gathered first and handed over in one call, so a bad third word cannot
        // leave a material with only its first two properties.
        std::vector<std::pair<AString, double>> properties;
        for (size_t i = 2; i < w.size(); ++i) {
            // The split is at the first '=', so "A=4.4" gives the name A and the text 4.4, and any
            // later '=' stays in the number's text.
            const size_t eq = w[i].find('=');
            if (eq == std::string::npos) {
                error = "material-add: '" + w[i] + "' is no PROPERTY=NUMBER";
                return false;
            }
            // Each number read as material-set reads it.
            const AString text(w[i].substr(eq + 1));
            Value read(Units::kNoUnit);
            // This call only decides whether the text is a number; the wording of the error comes
            // from the material's own check of the same text.
            if (ReadValueOfKind(text, Units::kUnitless, Units::kNoUnit, &read) != ValueKindFault::kNone) {
                error = "material-add: " + CMaterial::CheckNumberText(text).UTF8();
                return false;
            }
            properties.emplace_back(AString(w[i].substr(0, eq)), read.GetValue());
        }
        // The manager answers a plain false whatever the reason, which is why the message lists
        // the possible ones together.
        if (!materials.AddMaterial(AString(w[1]), properties)) {
            error = "material-add: the project refuses '" + w[1] +
                    "' (a name it has, an unknown property, or a number that is not finite)";
            return false;
        }
        std::printf("material '%s' added\n", w[1].c_str());
        return true;
    }
    if (op == "material-set" || op == "material-remove") {
        const bool set = op == "material-set";
        // The counts include the step's own word: four for a set, two for a remove. A property
        // text with spaces must therefore arrive as a single word.
        if (w.size() != (set ? 4u : 2u)) {
            error = op + (set ? ": expected a material, a property and its text" : ": expected a material");
            return false;
        }
        // Both steps share this lookup, so removing an unknown material is an error and not a
        // silent success.
        CMaterial* m = materials.FindMaterial(AString(w[1]));
        if (!m) {
            error = op + ": the project has no material '" + w[1] + "'";
            return false;
        }
        if (!set) {
            materials.RemoveMaterial(AString(w[1]));
            std::printf("material '%s' removed\n", w[1].c_str());
            return true;
        }
        // The name is resolved to an id first, so that an unknown property gets its own message
        // and SetPropertyText never receives the invalid id.
        const int id = CMatProperty::NameToID(AString(w[2]));
        if (id == CMatProperty::kInvalidID) {
            error = "material-set: no material property '" + w[2] + "'";
            return false;
        }
        AString refused;
        if (!m->SetPropertyText(id, AString(w[3]), refused)) {
            error = "material-set: " + refused.UTF8();
            return false;
        }
        // The property is printed by the name its id maps back to, the text as the script gave it.
        std::printf("material '%s': %s=%s\n", m->GetName().UTF8().c_str(), CMatProperty::IDtoName(id).UTF8().c_str(),
                    w[3].c_str());
        return true;
    }

    // The design steps.
    if (w.size() < 2) {
        error = op + ": no design named";
        return false;
    }
    // `context` is passed through unread; it has a meaning only to the caller's `find`.
    DesignBase* d = find(context, w[1]);
    if (!d) {
        error = "no design named '" + w[1] + "'";
        return false;
    }
    if (op == "substrates") {
        if (w.size() > 3) {
            error = "substrates: expected a design and at most one definition";
            return false;
        }
        // With no definition named the argument list stays empty, which asks the module for all of
        // them.
        std::vector<ScriptArgInfo> args;
        if (w.size() == 3) args.emplace_back(AString(), AString(w[2]));
        return RunScriptStep(d, L"SubstrateList", args, error);
    }
    const bool edit = op == "substrate-edit";
    if (w.size() != (edit ? 4u : 3u)) {
        error = op + (edit ? ": expected a design, a definition and a block file" : ": expected a design and a block file");
        return false;
    }
    io::CBlock block;
    // The block file is the last word: at index 3 for an edit, where the definition stands at 2,
    // and at index 2 for an add. It is read before any script command runs.
    if (!ReadSubstrateFile(w[edit ? 3 : 2], block, error)) return false;
    if (!edit) return RunScriptStep(d, L"AddSubstrateDataBlock", {ScriptArgInfo(block)}, error);
    // The file's block is sent as it stands; nothing here merges it with what the definition
    // already holds.
    return RunScriptStep(d, L"EditSubstrateDataBlock", {ScriptArgInfo(AString(), AString(w[2])), ScriptArgInfo(block)},
                         error);
}


}  // namespace host
