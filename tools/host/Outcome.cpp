#include "tools/host/Outcome.h"

#include "platform/host/core/ControlCharacter.h"
#include "platform/host/core/PostedErrors.h"

#include <algorithm>

namespace host {

namespace {
size_t taken = 0;  // errors posted up to here were a refused step's answer
}  // namespace

ErrorMark::ErrorMark() : m_at(GetErrorsPosted()) {}

bool ErrorMark::Posted(std::string& text) const
{
    if (GetErrorsPosted() <= std::max(m_at, taken)) return false;
    // A stored text the message quotes never starts a line of the output.
    text = EscapeControlCharacters(GetLastPostedErrorText()).UTF8();
    return true;
}

void TakePostedErrors() { taken = GetErrorsPosted(); }

bool EndOf(const ErrorMark& mark, bool ok, std::string& error)
{
    std::string posted;
    if (!mark.Posted(posted)) return ok;
    if (ok || error.empty()) error = "an error was posted: " + posted;
    return false;
}

}  // namespace host
