/*
 * Answers script commands about analysis setups. It first recognises the command word, then checks
 * that there is a setup manager and a suitable design instance, and then either runs the wizard
 * for a new setup or finds the named setup to edit it or report on it. Apart from the new-setup
 * wizard, the commands need exactly one argument, the setup's name. The caller reads the result
 * from three places: `handled` says whether the word belongs here, the return value says whether
 * the command succeeded, and the text is in `output` or `error`.
 */
#include "module/SetupScript.h"

#include "engine/OrvelBaseSolution.h"
#include "engine/OrvelSimulationSetup.h"
#include "extract/OrvelSimDataExtractor.h"
#include "module/OrvelSimDesignInstance.h"
#include "netlist/CircuitNetlister.h"
#include "setups/OrvelSimSetup.h"
#include "setups/OrvelSimSetupMgr.h"
#include "ui/tools/Node.h"

namespace {

// The analysis setup named by the only argument, or null with `error` set.
COrvelSimSetup* NamedSetup(COrvelSimSetupMgr* setups, const AString& command, const std::vector<ScriptArgInfo>& args,
                           AString& error)
{
    AString name;
    // A missing, extra or unconvertible argument is answered with the usage line, which repeats
    // the command word as the caller wrote it.
    if (args.size() != 1 || !args[0].GetValue(name)) {
        error = AString(L"usage: ") + command + AString(L" <setup>");
        return nullptr;
    }
    // The cast gives null both for a name that is not found and for a block of another class, so
    // both end in the same message.
    auto* setup = dynamic_cast<COrvelSimSetup*>(setups->FindBlock(name));
    // Option blocks are setup-like blocks, not analyses.
    if (!setup || setup->GetType() == kAnalysisOptionsType) {
        error = AString(L"no analysis setup named '") + name + AString(L"'");
        return nullptr;
    }
    return setup;
}

}  // namespace

bool RunSetupScriptCommand(COrvelSimSetupMgr* setups, IDesignInstance* instance, const AString& command,
                           const std::vector<ScriptArgInfo>& args, AString& output, AString& error, bool& handled)
{
    const bool wizard = command.CompareNoCase(AString(L"Wizard")) == 0;
    const bool wizardEdit = command.CompareNoCase(AString(L"WizardEdit")) == 0;
    const bool netlist = command.CompareNoCase(AString(L"Netlist")) == 0;
    const bool sweeps = command.CompareNoCase(AString(L"Sweeps")) == 0;
    const bool outputs = command.CompareNoCase(AString(L"Outputs")) == 0;
    const bool statement = command.CompareNoCase(AString(L"Statement")) == 0;
    const bool catalog = command.CompareNoCase(AString(L"Catalog")) == 0;
    const bool quantities = command.CompareNoCase(AString(L"Quantities")) == 0;
    // Settled before anything can fail, so that a caller can tell an unknown word (`handled`
    // false) from a known command that failed (`handled` true and `error` set).
    handled = wizard || wizardEdit || netlist || sweeps || outputs || statement || catalog || quantities;
    if (!handled) return false;
    // A null instance stays null through the cast and is refused by the same test as one of
    // another class.
    auto* product = dynamic_cast<COrvelSimDesignInstance*>(instance);
    if (!setups || !product) {
        error = AString(L"the design has no analysis setups");
        return false;
    }
    if (wizard) {
        if (!args.empty()) {
            error = AString(L"usage: Wizard");
            return false;
        }
        // The count taken before the wizard decides the outcome: with 3 blocks before, at least 4
        // must be there afterwards, and the last one is reported as the new setup. A wizard that
        // ends well without adding a block counts as cancelled, and cancelling is still a
        // successful command.
        const size_t before = setups->GetDataBlocks().size();
        if (!setups->RunNewSetupWizard(product) || setups->GetDataBlocks().size() <= before) {
            output = AString(L"cancelled\n");
            return true;
        }
        output = AString(L"added '") + setups->GetDataBlocks().back()->GetName() + AString(L"'\n");
        return true;
    }
    COrvelSimSetup* setup = NamedSetup(setups, command, args, error);
    if (!setup) return false;
    if (wizardEdit) {
        bool changed = false;
        // Three outcomes, each a success for the script: "cancelled" when the wizard returns
        // false, otherwise "edited" or "unchanged" according to the flag it sets.
        output = !setups->EditSetupWithWizard(product, setup, &changed) ? AString(L"cancelled\n")
                 : changed ? AString(L"edited '") + setup->GetName() + AString(L"'\n")
                           : AString(L"unchanged '") + setup->GetName() + AString(L"'\n");
        return true;
    }
    if (statement) {
        // The setup's netlist statement on one line.
        AString text;
        setup->GetNetlistText(text);
        // Line breaks become blanks before trimming, so "a\nb\n" turns into "a b " and is shown as
        // "a b".
        text.Replace(AString(L"\n"), AString(L" "));
        output = text.Trimmed() + AString(L"\n");
        return true;
    }
    if (sweeps) {
        // Each sweep as the page's grid shows it, then the lines the netlist gets.
        std::vector<SweepDefinition*> definitions;
        setup->GetSweepDefinitions(definitions);
        for (const SweepDefinition* d : definitions) {
            output += AString(L"  ") + d->GetVariableName() + AString(L" = ") + d->GetSweepText();
            // A sync number of 0 adds nothing; a sweep with number 2 gets " (sync 2)" after its
            // text.
            if (d->GetSyncNumber() != 0) output += AString::Format(L" (sync %d)", d->GetSyncNumber());
            output += AString(L"\n");
        }
        output += setup->GetSweepLines();
        return true;
    }
    if (outputs) {
        // The output and noise-output quantities by name and node type, then the texts the
        // setup keeps of them.
        const auto list = [&output](const wchar_t* what, std::vector<CNode*>& nodes) {
            for (CNode* node : nodes) {
                output += AString::Format(L"  %s %s (type %d)\n", what, node->GetOutputName().c_str(), node->GetNodeType());
                // The nodes have to be freed here once they are printed; the vector holds dangling
                // pointers until it is cleared.
                delete node;
            }
        };
        std::vector<CNode*> nodes;
        setup->GetOutputQuantities(nodes);
        list(L"output", nodes);
        // Needed before the second query: nodes already deleted must not be printed and deleted
        // again.
        nodes.clear();
        setup->GetNoiseOutputQuantities(nodes);
        list(L"noise", nodes);
        output += AString(L"  filter: ") + setup->GetOutputFilterText(0) + AString(L"\n  harmonics: ") +
                  setup->GetHarmonicsText() + AString(L"\n");
        return true;
    }
    OrvelSimulationSetup* host = setup->GetSimulationSetup();
    if (catalog) {
        // The output-quantity catalogue of the setup's current version (built when missing).
        if (host) host->GetQuantitySet(0);
        // A setup without a simulation setup has no catalogue either, so both cases share one
        // error.
        const QuantityCatalog* built = host ? host->FindCatalog() : nullptr;
        if (!built) {
            error = AString(L"no output quantities for '") + setup->GetName() + AString(L"'");
            return false;
        }
        output = DescribeQuantityCatalog(*built);
        return true;
    }
    if (quantities) {
        // The report lists of the setup's default solution: domains, categories, quantities.
        OrvelBaseSolution* solution = host ? host->GetSolution() : nullptr;
        // A null at any link, from simulation setup to solution to extractor, is passed down, and
        // the single test below covers them all.
        OrvelSimDataExtractor* extractor = solution ? solution->GetDataExtractor() : nullptr;
        if (!extractor) {
            error = AString(L"no solution for '") + setup->GetName() + AString(L"'");
            return false;
        }
        output = extractor->DescribeQuantityLists();
        return true;
    }
    AString text;
    // A result of 0 means that no netlist was built. The setup's own refusal is preferred as the
    // reason. The circuit's last refusal is asked for only when there is a host, because without
    // one no build was tried and that text would belong to an earlier run. If both are empty, a
    // general message is given.
    if (!host || host->BuildSetupNetlistText(product, text) == 0) {
        AString why = setup->GetNetlistRefusal();
        if (why.IsEmpty() && host) why = CircuitNetlister::GetLastRefusal();  // the circuit's own refusal
        error = why.IsEmpty() ? AString(L"no netlist for '") + setup->GetName() + AString(L"'") : why;
        return false;
    }
    output = text;
    return true;
}
