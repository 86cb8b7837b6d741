/*
 * Runs text commands against a design's data blocks. A command name is matched without regard to
 * case, its arguments are checked, the values go into a new block or a clone, and the result is
 * handed to the manager or to the design's command processing. A flag selects one of two tables of
 * block kinds, analysis setups or the other data blocks, so one add and edit path serves both. Two
 * free functions use the setup table to list the value fields of the setups. New blocks and clones
 * stay in a unique_ptr until they are handed over, so an early return drops them.
 */
#include "module/DataBlockScript.h"

#include "module/CSCircuit.h"
#include "module/CSDataBlockMgr.h"
#include "module/DataBlock.h"
#include "module/SetupScript.h"
#include "platform/host/values/Units.h"
#include "netlist/NportDataBlock.h"
#include "module/FieldTable.h"
#include "platform/host/core/ControlCharacter.h"
#include "netlist/ModulationSource.h"
#include "netlist/NoiseBlocks.h"
#include "setups/AlterDataBlock.h"
#include "setups/DCSetup.h"
#include "setups/CosimulationOptions.h"
#include "setups/HB1ToneSetup.h"
#include "setups/EnvelopeSetup.h"
#include "setups/HBnToneSetup.h"
#include "setups/LNASetup.h"
#include "setups/OrvelSimAnalysisOptions.h"
#include "setups/PXFSetup.h"
#include "setups/OrvelSimSetupMgr.h"
#include "setups/OscResonantFrequencySetup.h"
#include "setups/OscillatorNtoneSetup.h"
#include "setups/OscillatorSetup.h"
#include "setups/TransientSetup.h"
#include "setups/TVNoiseSetup.h"
#include "substrate/SubstrateListing.h"

#include <memory>
#include <span>
#include <string>
#include <typeinfo>

namespace {

// Ties the add and edit command names of one block kind to the number CreateDataBlock makes it
// from. The edit command needs the number as well, to make a probe block whose class the edited
// block must match.
struct KindCommand {
    const wchar_t* add;
    const wchar_t* edit;
    int type;
};
const KindCommand kKinds[] = {
    {L"AddLibRefDataBlock", L"EditLibRefDataBlock", kLibraryBlockType},
    {L"AddNetlistDataBlock", L"EditNetlistDataBlock", kIncludeNetlistType},
    {L"AddTemperatureDataBlock", L"EditTemperatureDataBlock", kTemperatureType},
    {L"AddNPortDataBlock", L"EditNPortDataBlock", kNportDataType},
    {L"AddModulationDataBlock", L"EditModulationDataBlock", CModulationSource::kType},
    {L"AddNoiseSourceDataBlock", L"EditNoiseSourceDataBlock", CNoiseSourceBlock::kType},
    {L"AddSubstrateDataBlock", L"EditSubstrateDataBlock", kSubstrateDefType},
};
// The field listings walk this table too, so a setup kind added here gets its script commands and
// its listing lines together, and the order of the rows is the order of the lines.
const KindCommand kSetupKinds[] = {
    {L"AddAnalysisOptions", L"EditAnalysisOptions", kAnalysisOptionsType},
    {L"AddAlterBlock", L"EditAlterBlock", kAlterBlockType},
    {L"AddHB1Tone", L"EditHB1Tone", CHB1ToneSetup::kType},
    {L"AddDCAnalysis", L"EditDCAnalysis", CDCSetup::kType},
    {L"AddTransient", L"EditTransient", CTransientSetup::kType},
    {L"AddHBnTone", L"EditHBnTone", CHBnToneSetup::kType},
    {L"AddEnvelopeSetup", L"EditEnvelopeSetup", CEnvelopeSetup::kType},
    {L"AddLinearNetworkAnalysis", L"EditLinearNetworkAnalysis", CLNASetup::kType},
    {L"AddTVNoise", L"EditTVNoise", CTVNoiseSetup::kType},
    {L"AddPXFSetup", L"EditPXFSetup", CPXFSetup::kType},
    {L"AddOscillatorAnalysis", L"EditOscillatorAnalysis", COscillatorSetup::kType},
    {L"AddOscillatorNtoneAnalysis", L"EditOscillatorNtoneAnalysis", COscillatorNtoneSetup::kType},
    {L"AddOscResonantFrequencySearch", L"EditOscResonantFrequencySearch", COscResonantFrequencySetup::kType},
};

bool TextArg(const std::vector<ScriptArgInfo>& args, size_t i, AString& value)
{
    // The size test comes first, so an index past the end never reaches the vector; a missing
    // argument leaves the caller's value as it was.
    return i < args.size() && args[i].GetValue(value);
}

// A block whose name, or whose statement with the given texts, could not be written, or
// which holds a value that is not of its field's kind, is refused at once.
bool RefusedStatement(CDataBlock* block, AString& error)
{
    // An empty refusal means the block can be written. Callers ask this before they release the
    // block, so a refusal leaves the design unchanged and the unique_ptr deletes the block.
    error = block->GetScriptRefusal();
    return !error.IsEmpty();
}

// After a done add or edit of option overrides: every item left out is posted as a warning
// and told in the output; a step none of whose items was stored fails all the same (the
// block stays, and undo takes it back), so that a script does not take it for success.
bool TellLeftOut(const LeftOutReport& leftOut, AString& output, AString& error)
{
    // Posted before the result is decided, so the warnings come out for a failed step as well.
    PostOptionWarnings(leftOut.warnings);
    if (leftOut.nothingStored) {
        // The caller has already put its "added" or "edited" line into the output; it is carried
        // into the error so that the reader learns the block is there although the step failed.
        error = output + leftOut.FailureText();
        return false;
    }
    for (const AString& warning : leftOut.warnings) output += AString(L"warning: ") + warning + AString(L"\n");
    return true;
}

// Why the design's command processing refused the last command: the command's own text, or
// `fallback` when it gave none.
AString Refusal(CCSCircuit* design, const wchar_t* fallback)
{
    const AString& text = design->GetCommandProcessor().GetLastErrorText();
    return text.IsEmpty() ? AString(fallback) : text;
}

}  // namespace

namespace {

// Calls `visit` with each field of a value of every setup kind (the options aside), then with
// the values of the sweeps every setup holds (a frequency for a frequency variable).
template <typename Visit>
void ForEachSetupField(CCSCircuit* design, Visit visit)
{
    for (const KindCommand& kind : kSetupKinds) {
        // A throwaway block of each kind is made only to read its fields and is deleted at the end
        // of the turn. Without a design the pointer is null for each kind and nothing is visited.
        std::unique_ptr<CDataBlock> block(design ? design->CreateDataBlock(kind.type) : nullptr);
        const auto* setup = dynamic_cast<const COrvelSimSetup*>(block.get());
        // A kind that could not be made, or that is not a setup, is passed over and the walk goes
        // on with the next row.
        if (!setup || dynamic_cast<const COrvelSimAnalysisOptions*>(setup)) continue;
        std::vector<COrvelSimSetup::ValueText> fields;
        setup->GetValueTexts(fields);
        fields.push_back({L"sweep value", {}, Units::kAnyUnit, COrvelSimSetup::FieldKind::kValue, false,
                          ValueNames::kNumberOnly});
        for (const auto& field : fields) visit(kind, field);
    }
}

}  // namespace

AString ListSetupValueFields(CCSCircuit* design)
{
    AString output;
    ForEachSetupField(design, [&](const KindCommand& kind, const COrvelSimSetup::ValueText& field) {
        AString name(field.field);
        // The parts of a line are set apart by spaces, so spaces inside a field name become
        // hyphens: the "sweep value" entry of AddDCAnalysis gives a line that begins "setup
        // AddDCAnalysis sweep-value Number".
        name.Replace(AString(L" "), AString(L"-"));
        // A count is named before the unit type is looked at, so a count field reads "Count"
        // whatever its unit type; only a field with a definite unit type gets that unit's name.
        AString what = field.kind == COrvelSimSetup::FieldKind::kCount ? AString(L"Count")
                       : field.unitType == Units::kAnyUnit          ? AString(L"Number")
                                                                    : Units::GetUnitTypeString(field.unitType);
        // A choice replaces the word picked above. Choices "on" and "off" give "Choice=on|off",
        // the bar being left out before the first.
        if (field.kind == COrvelSimSetup::FieldKind::kChoice) {
            what = AString(L"Choice=");
            for (size_t i = 0; i < field.choices.size(); ++i) what += (i ? AString(L"|") : AString()) + field.choices[i];
        }
        output += AString(L"setup ") + kind.add + L" " + name + L" " + what +
                  (field.emptyAllowed ? L" optional\n" : L"\n");
    });
    return output;
}

AString ListSetupFieldTable(CCSCircuit* design)
{
    AString output;
    ForEachSetupField(design, [&](const KindCommand& kind, const COrvelSimSetup::ValueText& field) {
        FieldRule rule;
        // Whatever is neither a count nor a choice is treated as a value. The limits, names and
        // unit type stay separate in the rule, and FieldLine turns them into text.
        rule.type = field.kind == COrvelSimSetup::FieldKind::kCount    ? FieldType::kCount
                    : field.kind == COrvelSimSetup::FieldKind::kChoice ? FieldType::kChoice
                                                                       : FieldType::kValue;
        rule.choices = field.choices;
        rule.unitType = field.unitType;
        rule.low = field.least;
        rule.emptyAllowed = field.emptyAllowed;
        rule.names = field.names;
        output += FieldLine(AString(L"setup ") + kind.add, AString(field.field), rule);
    });
    return output;
}

// The commands run for the design's first instance, and one is created when the design has none,
// so calling this can itself change the design. The design must not be null; RunScriptCommand
// tests that before its first call.
IDesignInstance* CDataBlockScript::Instance()
{
    if (m_design->GetDesignInstances().empty()) return m_design->CreateDesignInstance(nullptr, nullptr, 0, 0);
    return m_design->GetDesignInstances().front().get();
}

// Branches are tried from top to bottom and the first match returns. List and Held work in both
// modes; with m_setups set, the setup handler comes next and can take a command before the tables
// are searched. The table commands, dialogs, Rename and Remove follow, and a command nobody took
// ends in the error at the bottom.
bool CDataBlockScript::RunScriptCommand(const AString& command, const std::vector<ScriptArgInfo>& args,
                                        AString& output, AString& error)
{
    if (!m_design || !m_manager) {
        error = AString(L"the design has no data blocks");
        return false;
    }
    if (command.CompareNoCase(AString(L"List")) == 0) {
        for (CDataBlock* b : m_manager->GetDataBlocks()) {
            AString text;
            if (auto* nport = dynamic_cast<CNportDataBlock*>(b)) {
                // N-port data lists its model statement.
                text = AString(L" ");
                nport->AppendNetlistString(text);
            } else {
                b->GetNetlistText(text);
            }
            // Line breaks become spaces so that a statement of several lines stays on its block's
            // line. A break at the end would leave a space behind, which TrimRight removes below:
            // " a\nb\n" becomes " a b".
            text.Replace(AString(L"\n"), AString(L" "));
            output += b->GetItemName() + AString(L" '") + EscapeControlCharacters(b->GetName()) + AString(L"':") +
                      text.TrimRight() +
                      AString(L"\n");
        }
        return true;
    }
    // "Held" <name>: what the block holds, as the block argument of its edit command, in the
    // project's block text; an edit that starts from it changes only what it replaces.
    if (command.CompareNoCase(AString(L"Held")) == 0) {
        AString name;
        // A wrong number of arguments gives a null block just as an unknown name does, so both end
        // in the same error; with the wrong count the name it quotes is empty.
        CDataBlock* block = args.size() == 1 && TextArg(args, 0, name) ? m_manager->FindBlock(name) : nullptr;
        if (!block) {
            error = AString(L"no data block named '") + name + AString(L"'");
            return false;
        }
        std::vector<ScriptArgInfo> held;
        block->GetScriptArguments(held, nullptr);
        io::CBlock written;
        // The edit commands take exactly one block argument, so a block whose arguments do not
        // come to one exportable value cannot be shown in that form.
        if (held.size() != 1 || !held[0].ExportVariant(written)) {
            error = AString(L"'") + name + AString(L"' could not be written");
            return false;
        }
        output = AString::FromUTF8(io::WriteBlockText(written));
        return true;
    }
    if (m_setups) {
        bool handled = false;
        const bool ok = RunSetupScriptCommand(dynamic_cast<COrvelSimSetupMgr*>(m_manager), Instance(), command, args,
                                              output, error, handled);
        // The handled flag decides, not the result: a setup command that ran and failed returns
        // its own error here, while one the handler did not know goes on to the code below.
        if (handled) return ok;
    }
    // The add and edit loop and DialogAdd search only the table chosen here. An add command of the
    // other group finds no row and ends as an unknown command, unless the setup handler has taken
    // it.
    const std::span<const KindCommand> kinds = m_setups ? std::span<const KindCommand>(kSetupKinds)
                                                        : std::span<const KindCommand>(kKinds);
    if (m_setups && (command.CompareNoCase(AString(L"OptionsText")) == 0 ||
                     command.CompareNoCase(AString(L"AlterText")) == 0)) {
        const bool options = command.CompareNoCase(AString(L"OptionsText")) == 0;
        AString name, group;
        CDataBlock* block = TextArg(args, 0, name) ? m_manager->FindBlock(name) : nullptr;
        auto* optionBlock = dynamic_cast<COrvelSimAnalysisOptions*>(block);
        auto* alterBlock = dynamic_cast<CAlterDataBlock*>(block);
        // The casts test the kind of block, so an existing block of the wrong class is answered
        // with the usage text, as are a missing block and a wrong number of arguments.
        if (options ? (!optionBlock || args.size() != 2 || !TextArg(args, 1, group)) : (!alterBlock || args.size() != 1)) {
            error = AString(L"usage: ") + command + (options ? AString(L" <option block> <group>") : AString(L" <alter block>"));
            return false;
        }
        if (options) {
            const std::wstring digits = group;
            // Only one or two decimal digits pass, which keeps std::stoi from throwing on other
            // text or on a number too large. "7" and "07" both give group 7, while "100" and "-1"
            // are refused.
            if (digits.empty() || digits.size() > 2 || digits.find_first_not_of(L"0123456789") != std::wstring::npos) {
                error = AString(L"bad option group '") + group + AString(L"'");
                return false;
            }
            optionBlock->GetOptionsText(output, std::stoi(digits));
        } else {
            alterBlock->GetAlterText(output);
        }
        return true;
    }
    // The design's co-simulation options: one block argument "CosimulationOptions" holding
    // "ModifiedOptions", the whole set of overrides (the recorded command's argument).
    if (!m_setups && command.CompareNoCase(AString(L"CosimulationText")) == 0) {
        CCosimulationOptions* options = GetDesignCosimulationOptions(m_design);
        // The options are found through the design and not by name, so this command takes no
        // argument.
        if (!options || !args.empty()) {
            error = AString(L"usage: CosimulationText");
            return false;
        }
        options->GetNetlistText(output);
        return true;
    }
    if (!m_setups && command.CompareNoCase(AString(L"EditCosimulationOptions")) == 0) {
        CCosimulationOptions* options = GetDesignCosimulationOptions(m_design);
        // The arguments are read into a clone, so the design's own options stay as they are if a
        // value is bad or the statement is refused.
        std::unique_ptr<CCosimulationOptions> copy(options ? dynamic_cast<CCosimulationOptions*>(options->Clone())
                                                           : nullptr);
        if (!copy || args.size() != 1 || !copy->SetFromScriptArgs(args[0])) {
            error = AString(L"bad arguments for ") + command;
            return false;
        }
        if (RefusedStatement(copy.get(), error)) return false;
        // The name and the report are taken now because the copy is given away by release() below
        // and the pointer is null afterwards.
        const AString name = copy->GetName();
        const LeftOutReport leftOut = GetLeftOutReport(copy.get());
        if (!m_design->ExecCommand(new CCosimulationOptionsCmd(Instance(), copy.release()))) {
            error = Refusal(m_design, L"the edit failed");
            return false;
        }
        output = AString(L"edited '") + name + AString(L"'\n");
        return TellLeftOut(leftOut, output, error);
    }
    for (const KindCommand& kind : kinds) {
        if (command.CompareNoCase(AString(kind.add)) == 0) {
            std::unique_ptr<CDataBlock> block(m_design->CreateDataBlock(kind.type));
            if (!block || args.size() != 1 || !block->SetFromScriptArgs(args[0])) {
                error = AString(L"bad arguments for ") + command;
                return false;
            }
            if (RefusedStatement(block.get(), error)) return false;
            // The name goes through MakeUniqueName before it is set, so it can differ from the one
            // in the arguments. The output gives the name actually used, which a script needs for
            // later commands on the block.
            AString name = block->GetName();
            m_manager->MakeUniqueName(name);
            block->SetName(name);
            block->SetOwnerDesign(m_design);
            const LeftOutReport leftOut = GetLeftOutReport(block.get());
            // release() hands the block over, so the refusal path deletes nothing.
            if (!m_manager->AddDataBlock(Instance(), block.release())) {
                error = AString(L"the block could not be added: ") + Refusal(m_design, L"the add was refused");
                return false;
            }
            output = AString(L"added '") + name + AString(L"'\n");
            return TellLeftOut(leftOut, output, error);
        }
        if (command.CompareNoCase(AString(kind.edit)) == 0) {
            AString name;
            CDataBlock* target = TextArg(args, 0, name) ? m_manager->FindBlock(name) : nullptr;
            if (!target || args.size() != 2) {
                error = AString(L"no data block named '") + name + AString(L"'");
                return false;
            }
            // The command names the kind: a block of another kind is not edited by it.
            std::unique_ptr<CDataBlock> probe(m_design->CreateDataBlock(kind.type));
            // typeid compares the exact classes, so a block of a derived class is refused where a
            // dynamic_cast would accept it. The null test must come first, since typeid of a
            // dereferenced null pointer throws.
            if (!probe || typeid(*probe) != typeid(*target)) {
                error = AString(L"'") + name + AString(L"' is not a block of ") + command;
                return false;
            }
            if (auto* nport = dynamic_cast<CNportDataBlock*>(target); nport && nport->IsLinked()) {
                error = AString(L"'") + name + AString(L"' holds the data of a component: they are edited with the component");
                return false;
            }
            // Reading into a clone keeps the target whole when the arguments fail halfway; the
            // target changes only through EditDataBlock.
            std::unique_ptr<CDataBlock> copy(dynamic_cast<CDataBlock*>(target->Clone()));
            if (!copy || !copy->SetFromScriptArgs(args[1])) {
                error = AString(L"bad arguments for ") + command;
                return false;
            }
            if (RefusedStatement(copy.get(), error)) return false;
            // An edit does not look for a free name as an add does: an unavailable name is
            // refused. The target is passed along because the name is judged for that block, which
            // may keep its own.
            if (!m_manager->IsNameAvailable(target, copy->GetName())) {
                error = AString(L"a data block named '") + copy->GetName() + AString(L"' exists");
                return false;
            }
            const LeftOutReport leftOut = GetLeftOutReport(copy.get());
            if (!m_manager->EditDataBlock(Instance(), target, copy.release())) {
                error = Refusal(m_design, L"the edit failed");
                return false;
            }
            output = AString(L"edited '") + target->GetName() + AString(L"'\n");
            return TellLeftOut(leftOut, output, error);
        }
    }
    // The edit dialogs, run by whoever plays the user: "DialogAdd" (an add command naming
    // the kind, a base name) and "DialogEdit" (name). A cancelled dialog changes nothing.
    if (command.CompareNoCase(AString(L"DialogAdd")) == 0 || command.CompareNoCase(AString(L"DialogEdit")) == 0) {
        AString first, second;
        if (!TextArg(args, 0, first) || args.size() != (command.CompareNoCase(AString(L"DialogAdd")) == 0 ? 2u : 1u)) {
            error = AString(L"bad arguments for ") + command;
            return false;
        }
        // The test above let two arguments through only for DialogAdd, so from here the count
        // alone tells the two commands apart.
        if (args.size() == 2) {
            const KindCommand* found = nullptr;
            for (const KindCommand& kind : kinds)
                if (first.CompareNoCase(AString(kind.add)) == 0) found = &kind;
            if (!found || !TextArg(args, 1, second) || second.Trimmed().empty()) {
                error = AString(L"usage: DialogAdd <add command> <base name>");
                return false;
            }
            // As the manager's CreateDataBlock, but a refused add (the name the dialog was given
            // is taken, say) is told apart from a cancelled dialog.
            AString name = second;
            m_manager->MakeFreeName(name);
            std::unique_ptr<CDataBlock> block(m_design->CreateDataBlock(found->type));
            if (!block) {
                error = AString(L"no block of ") + first;
                return false;
            }
            block->SetName(name);
            block->SetOwnerDesign(m_design);
            // Result 2 means cancelled. The block has not reached the manager yet, so the
            // unique_ptr deletes it and the script sees success; other results go on to the add.
            if (m_manager->RunEditDialog(block.get()) == 2) {
                output = AString(L"cancelled\n");
                return true;
            }
            CDataBlock* raw = block.release();
            if (!m_manager->AddDataBlock(Instance(), raw)) {
                error = AString(L"the block could not be added: ") + Refusal(m_design, L"the add was refused");
                return false;
            }
            // The name is read from the block, not from the one proposed, since the dialog may
            // have changed it. The raw pointer was kept for this, because release() emptied the
            // unique_ptr.
            output = AString(L"added '") + raw->GetName() + AString(L"'\n");
            return true;
        }
        CDataBlock* target = m_manager->FindBlock(first);
        std::unique_ptr<CDataBlock> copy(target ? dynamic_cast<CDataBlock*>(target->Clone()) : nullptr);
        if (!copy) {
            error = AString(L"no data block named '") + first + AString(L"'");
            return false;
        }
        copy->SetOwnerDesign(m_design);
        // Results 2 (cancelled) and 3 (unchanged) both return before EditDataBlock, so no edit is
        // run for them and the clone is dropped; other results go on to the name check.
        const int ended = m_manager->RunEditDialog(copy.get());
        if (ended == 2) {
            output = AString(L"cancelled\n");
            return true;
        }
        if (ended == 3) {
            output = AString(L"unchanged '") + target->GetName() + AString(L"'\n");
            return true;
        }
        if (!m_manager->IsNameAvailable(target, copy->GetName())) {
            error = AString(L"a data block named '") + copy->GetName() + AString(L"' exists");
            return false;
        }
        if (!m_manager->EditDataBlock(Instance(), target, copy.release())) {
            error = Refusal(m_design, L"the edit failed");
            return false;
        }
        output = AString(L"edited '") + target->GetName() + AString(L"'\n");
        return true;
    }
    if (command.CompareNoCase(AString(L"Rename")) == 0) {
        AString name, newName;
        CDataBlock* block = TextArg(args, 0, name) ? m_manager->FindBlock(name) : nullptr;
        if (!block || !TextArg(args, 1, newName) || newName.Trimmed().empty()) {
            error = AString(L"usage: Rename <name> <new name> (an existing block, a non-empty name)");
            return false;
        }
        // This test and the next run before the manager is asked, so a taken name and a block that
        // cannot be renamed each get a message of their own. A rename, too, refuses a taken name
        // and does not seek another.
        if (!m_manager->IsNameUnique(newName)) {
            error = AString(L"a data block named '") + newName + AString(L"' exists");
            return false;
        }
        if (!block->CanRename()) {
            error = AString(L"'") + name + AString(L"' cannot be renamed");
            return false;
        }
        // The manager's rename may still refuse (the setup manager refuses an imported item's
        // name): its reason is the answer, and nothing changed.
        if (!m_manager->RenameDataBlock(Instance(), block, newName)) {
            error = Refusal(m_design, L"the rename was refused");
            return false;
        }
        // The old name comes from the argument, not from the block, which carries the new one by
        // now.
        output = AString(L"renamed '") + name + AString(L"' to '") + newName + AString(L"'\n");
        return true;
    }
    if (command.CompareNoCase(AString(L"Remove")) == 0) {
        AString name;
        CDataBlock* block = TextArg(args, 0, name) ? m_manager->FindBlock(name) : nullptr;
        // The block may still be null here, as the missing block is reported only by the next
        // test.
        if (block && !block->CanDelete()) {
            error = AString(L"'") + name + AString(L"' is in use and cannot be removed");
            return false;
        }
        if (!block) {
            error = AString(L"no data block named '") + name + AString(L"'");
            return false;
        }
        if (!m_manager->RemoveDataBlock(Instance(), block)) {
            // An options block a setup uses goes only when the user agrees; else the command's
            // reason.
            auto* setups = dynamic_cast<COrvelSimSetupMgr*>(m_manager);
            // Worked out only after the removal has failed, and only to choose the message. The
            // block is still in the list then, so its type and name can be read.
            const bool inUse = setups && block->GetType() == kAnalysisOptionsType &&
                               setups->IsOptionBlockInUse(block->GetName());
            error = inUse ? AString(L"'") + name + AString(L"' is used by a setup and was kept")
                          : Refusal(m_design, L"the block was not removed");
            return false;
        }
        // The message is built from the argument's text, so nothing is read from the block after
        // its removal.
        output = AString(L"removed '") + name + AString(L"'\n");
        return true;
    }
    // "SubstrateList" [name]: the substrate definitions with their parts, layer stacks and
    // temporary materials (building the stacks may make temporary materials).
    if (!m_setups && command.CompareNoCase(AString(L"SubstrateList")) == 0) {
        AString name;
        // No argument is allowed and leaves the name empty; a single one must convert to text, and
        // more than one is refused.
        if (args.size() > 1 || (args.size() == 1 && !TextArg(args, 0, name))) {
            error = AString(L"usage: SubstrateList [name]");
            return false;
        }
        if (!DescribeSubstrateDefs(m_manager->GetDataBlocks(), name, output)) {
            error = AString(L"no substrate definition named '") + name + AString(L"'");
            return false;
        }
        return true;
    }
    // Commands tied to the other mode arrive here as well, such as OptionsText without m_setups.
    error = AString(L"unknown DataBlock command ") + command;
    return false;
}
