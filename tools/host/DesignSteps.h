// The steps a design script may hold, one table for the whole host: a step the table does not
// name is refused before it runs, and `tarvic-host help design` lists the table by group.
#pragma once

#include <string>
#include <vector>

namespace host {

// What a step does to the project, which its outcome answers to (the step runner's rule):
// a step that fails leaves the project as it was, whatever its effect.
enum class StepEffect {
    kChanges,    // it changes what it names: taken, it fails when the project is as it was
    kMayChange,  // it may rightly leave the project as it was: a dialog's Cancel or OK on fields
                 // left as they are, a member that only asks, a "no", an undo or an import of
                 // what the project file does not hold
    kLooks,      // it lists, asks, saves or runs: the project is not its to change
    kSetsUpHost, // it sets up the host (its library folders, its servers), which keeps that from
                 // project to project: the project is not its to change
};

struct DesignStepHelp {
    const char* group;  // what the step acts on
    const char* name;
    const char* words;  // its arguments
    const char* what;   // what it does
    StepEffect effect = StepEffect::kChanges;
    // The stored field each word sets, as the item's listing names it: "WORD=FIELD ...".
    // FIELD is the key its listing shows the value under (KEY=VALUE, KEY(VALUE) or the word
    // after KEY), "<WORD2>" the field named by word WORD2, and "@name" the item's name; the
    // item is the one the word after D names. "" for a step that stores no value of a word.
    const char* sets = "";
};

const std::vector<DesignStepHelp>& DesignStepTable();
bool IsDesignStep(const std::string& name);
// The effect the table gives the step (kLooks for a name it does not hold).
StepEffect DesignStepEffect(const std::string& name);
// The field of the item a dialog's control sets, as the item's listing names it (see
// DesignStepHelp::sets); nullptr for a control the table does not hold.
const char* DialogControlField(unsigned dialog, int control);
// The steps grouped by what they act on, each with its arguments and a line of help.
std::string DesignStepsHelp();
// The known name nearest to `word` (fewest letters to change) when it is close: at most two
// letters to change, or else a name that holds the word (of three letters or more). "" when
// no name is that close: a suggestion far off would only mislead.
std::string NearestName(const std::string& word, const std::vector<std::string>& names);
// " (did you mean 'X'?)" for the step nearest to `word`, "" when none is close.
std::string DesignStepSuggestion(const std::string& word);

}  // namespace host
