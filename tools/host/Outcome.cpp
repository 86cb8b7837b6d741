#include "tools/host/Outcome.h"

#include "platform/host/core/AString.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/ControlCharacter.h"
#include "platform/host/core/PostedErrors.h"
#include "platform/win/ScriptRefusals.h"

#include <algorithm>

namespace host {

namespace {
// Errors and refusals up to these counts were a refused step's answer.
size_t takenErrors = 0, takenRefusals = 0;
// Errors posted while an UncountedErrors lived.
size_t uncountedErrors = 0;
// The mark of the command being run.
const ErrorMark* commandMark = nullptr;

// The errors that count, posted so far.
size_t CountedErrors() { return GetErrorsPosted() - uncountedErrors; }

// A stored text a message quotes never starts a line of the output.
std::string Shown(const AString& text) { return EscapeControlCharacters(text).UTF8(); }
}  // namespace

ErrorMark::ErrorMark()
    : m_errors(CountedErrors()), m_refusals(win::GetScriptRefusals()), m_checks(brv::GetShownAssertCount())
{
}

bool ErrorMark::Posted(std::string& text) const
{
    if (CountedErrors() <= std::max(m_errors, takenErrors)) return false;
    text = Shown(GetLastPostedErrorText());
    return true;
}

bool ErrorMark::Failed(std::string& reason) const
{
    // (no refused step takes a failed check of the program)
    if (brv::GetShownAssertCount() > m_checks) {
        reason = "a check of the program failed: " + Shown(AString::FromUTF8(brv::GetLastShownAssertText()));
        return true;
    }
    std::string text;
    if (Posted(text)) {
        reason = "an error was posted: " + text;
        return true;
    }
    if (win::GetScriptRefusals() > std::max(m_refusals, takenRefusals)) {
        const win::ErrorInfo refusal = win::GetLastScriptRefusal();
        reason = "a scripting member refused the call: code " + std::to_string(CommandErrorOf(refusal.hr)) +
                 (refusal.description.empty() ? "" : ", " + Shown(AString(refusal.description)));
        return true;
    }
    return false;
}

void TakePostedErrors()
{
    takenErrors = CountedErrors();
    takenRefusals = win::GetScriptRefusals();
}

UncountedErrors::UncountedErrors() : m_posted(GetErrorsPosted()) {}

UncountedErrors::~UncountedErrors() { uncountedErrors += GetErrorsPosted() - m_posted; }

bool EndOf(const ErrorMark& mark, bool ok, std::string& error)
{
    std::string reason;
    if (!mark.Failed(reason)) return ok;
    if (ok || error.empty()) error = reason;
    return false;
}

CommandRun::CommandRun(const ErrorMark& mark) : m_outer(commandMark) { commandMark = &mark; }

CommandRun::~CommandRun() { commandMark = m_outer; }

bool CommandFailsSoFar(std::string& reason) { return commandMark && commandMark->Failed(reason); }

}  // namespace host
