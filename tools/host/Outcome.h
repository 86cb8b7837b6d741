// How a command or a design step ends, by one rule for all of them: it fails when it failed
// itself, when an error was posted while it ran (the module's messages, the netlister's, a
// run's, a reader's), or when a scripting member it called answered a refusal (a code other
// than 0); each unless a `refused` step took it as its expected answer. A check of the program
// shown as failed ("Assertion failed") while it ran fails it always, inside `refused` too: no
// input is meant to reach one, so it is never an answer a step was expected to give.
#pragma once

#include <cstddef>
#include <string>

namespace host {

// Where the posted errors and the scripting members' refusals stand when a command or a step
// begins.
class ErrorMark {
public:
    ErrorMark();
    // Whether an error was posted since the mark that no refused step took; `text` says which.
    bool Posted(std::string& text) const;
    // Whether anything since the mark fails the step (a posted error, a member's refusal) that
    // no refused step took; `reason` says what.
    bool Failed(std::string& reason) const;

private:
    size_t m_errors;
    size_t m_refusals;
    size_t m_checks;
};

// The errors and refusals so far were the answer a step was expected to give (a refused step):
// no command or step that ends later counts them (the failed program checks it keeps).
void TakePostedErrors();

// While one lives, the errors posted are none of a command's or a step's: made to learn
// something (a netlist made for the files a design names), what they told is not its answer.
class UncountedErrors {
public:
    UncountedErrors();
    ~UncountedErrors();
    UncountedErrors(const UncountedErrors&) = delete;
    UncountedErrors& operator=(const UncountedErrors&) = delete;

private:
    size_t m_posted;
};

// The end of a command or a step begun at `mark`: `ok` when it succeeded itself and nothing
// since the mark fails it; else false, with `error` saying why (its own reason first).
bool EndOf(const ErrorMark& mark, bool ok, std::string& error);

// The mark the command being run began at, while one lives: a command fails at its end when
// anything since it fails it (EndOf), so what it would write is checked against it first. A
// command that is to fail writes no project and says no "project saved".
class CommandRun {
public:
    explicit CommandRun(const ErrorMark& mark);
    ~CommandRun();
    CommandRun(const CommandRun&) = delete;
    CommandRun& operator=(const CommandRun&) = delete;

private:
    const ErrorMark* m_outer;
};

// Whether anything since the command began fails it (a posted error, a member's refusal, a
// failed check of the program), with `reason` saying what; false outside a command.
bool CommandFailsSoFar(std::string& reason);

}  // namespace host
