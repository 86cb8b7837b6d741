// The host's name servers: disallowed characters, empty names and names in use.
#include <gtest/gtest.h>

#include "platform/host/core/NameServer.h"

TEST(NameServer, CharactersEmptyNamesAndNamesInUse)
{
    LocalNameServer names;
    names.SetCharsToDisallow(L"+-,");
    names.AddName(L"Amp");
    struct Case {
        const wchar_t* name;
        bool ok;
        const wchar_t* reason;  // a word the explanation holds
    };
    // Two blanks count as an empty name, and "AMP" clashes with the added "Amp" because case makes
    // no difference.
    for (const Case& c : {Case{L"Filter", true, L""}, Case{L"a+b", false, L"'+'"}, Case{L"x,y", false, L"','"},
                          Case{L"  ", false, L"empty"}, Case{L"tab\there", false, L"control"},
                          Case{L"AMP", false, L"in use"}}) {
        // The dash shows whether the call touched the explanation: an accepted name must leave it
        // as it was.
        AString why(L"-");
        EXPECT_EQ(names.IsNameValid(c.name, why), c.ok) << AString(c.name).UTF8();
        if (c.ok)
            EXPECT_EQ(why, AString(L"-"));
        else
            EXPECT_TRUE(why.Contains(c.reason)) << why.UTF8();
    }
    // Removal ignores case as well, so "amp" frees "Amp".
    names.RemoveName(L"amp");
    AString why;
    EXPECT_TRUE(names.IsNameValid(L"Amp", why));
}
