// Stands for the host's name servers (BrevixNameServer, LocalNameServer): the check of a
// name typed by the user against a set of disallowed characters and the names in use.
#pragma once

#include "platform/host/core/AString.h"

#include <set>

class BrevixNameServer {
public:
    virtual ~BrevixNameServer() = default;
    // Characters no name may hold (besides the control characters, never allowed).
    void SetCharsToDisallow(const AString& chars) { m_disallowed = chars; }
    const AString& GetCharsToDisallow() const { return m_disallowed; }
    // True when the name can be used; otherwise false and `explanation` says why.
    virtual bool IsNameValid(const AString& name, AString& explanation) const;

private:
    AString m_disallowed;
};

// A name server of one scope: besides the character rules, a name must not be in use in
// that scope (compared ignoring case).
class LocalNameServer : public BrevixNameServer {
public:
    void AddName(const AString& name) { m_names.insert(name.Lower()); }
    void RemoveName(const AString& name) { m_names.erase(name.Lower()); }
    bool IsNameInUse(const AString& name) const { return m_names.count(name.Lower()) != 0; }
    bool IsNameValid(const AString& name, AString& explanation) const override;

private:
    std::set<std::wstring> m_names;
};
