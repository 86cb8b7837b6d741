// How a command or a design step ends, by one rule for all of them: it fails when it failed
// itself, or when an error was posted while it ran (the module's messages, the netlister's, a
// run's, a reader's) that no `refused` step took as its expected answer.
#pragma once

#include <cstddef>
#include <string>

namespace host {

// Where the posted errors stand when a command or a step begins.
class ErrorMark {
public:
    ErrorMark();
    // Whether an error was posted since the mark that no refused step took; `text` says which.
    bool Posted(std::string& text) const;

private:
    size_t m_at;
};

// The errors posted so far were the answer a step was expected to give (a refused step):
// no command or step that ends later counts them.
void TakePostedErrors();

// The end of a command or a step begun at `mark`: `ok` when it succeeded itself and no error
// was posted; else false, with `error` saying why (its own reason first).
bool EndOf(const ErrorMark& mark, bool ok, std::string& error);

}  // namespace host
