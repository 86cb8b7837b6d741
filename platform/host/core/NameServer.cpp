/*
 * Checks a name in two stages, the character rules first and then the names in use in one scope,
 * and stops at the first rule broken. The explanation is written only on failure, so it keeps its
 * old content when the name is valid.
 */
#include "platform/host/core/NameServer.h"

#include "platform/host/core/ControlCharacter.h"

bool BrevixNameServer::IsNameValid(const AString& name, AString& explanation) const
{
    if (name.Trimmed().IsEmpty()) {
        explanation = AString(L"The name is empty.");
        return false;
    }
    for (wchar_t ch : name) {
        if (IsControlCharacter(ch)) {
            explanation = AString(L"The name contains a control character.");
            return false;
        }
        if (m_disallowed.Find(ch) >= 0) {
            explanation = AString::Format(L"The name contains the character '%s', which is not allowed.",
                                          AString(ch));
            return false;
        }
    }
    return true;
}

bool LocalNameServer::IsNameValid(const AString& name, AString& explanation) const
{
    // The character rules go first, so their explanation wins for a name that breaks both.
    if (!BrevixNameServer::IsNameValid(name, explanation)) return false;
    if (IsNameInUse(name)) {
        explanation = AString::Format(L"The name '%s' is already in use.", name);
        return false;
    }
    return true;
}
