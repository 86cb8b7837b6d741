/*
 * Splits a dynamic link name into a base name and optional geom, theta and phi values. The values
 * are collected in locals and copied out only after the last check, so a false return leaves the
 * caller's strings unchanged.
 */
#include "extract/DynamicLinkName.h"

#include <vector>

namespace {

const wchar_t kDynamicLinkPrefix[] = L"dynlnk_";

// The option's value as stored: trimmed, without quotes and closing parentheses.
AString CleanOptionValue(const AString& value)
{
    AString v = value;
    v.Remove(L'\'');
    v.Remove(L'"');
    v.Remove(L')');
    return v.Trim();
}

}  // namespace

bool ParseDynamicLinkName(const AString& name, AString& baseName, AString& geom, AString& theta, AString& phi)
{
    std::vector<AString> tokens;
    name.TokenizeString(AString(L",="), tokens);
    if (tokens.size() <= 1) {
        baseName = name;
        geom.Empty();
        theta.Empty();
        phi.Empty();
        return true;
    }
    // The cut at the first separator drops the closing parenthesis, so it is put back:
    // dynlnk_A(B,geom='x',theta='y',phi='z') gives the base dynlnk_A(B).
    AString base = tokens[0] + AString(L")");
    AString g, t, p;
    bool optionGiven = false;
    for (size_t i = 1; i < tokens.size(); ++i) {
        AString keyword = tokens[i];
        keyword.Trim();
        AString* target = keyword.EqualsNoCase(AString(L"geom"))    ? &g
                          : keyword.EqualsNoCase(AString(L"theta")) ? &t
                          : keyword.EqualsNoCase(AString(L"phi"))   ? &p
                                                                    : nullptr;
        // Unknown tokens are skipped singly, so the token after one is itself tested as a keyword.
        if (!target) continue;
        // A keyword that ends the name has no value: the name is malformed.
        if (i + 1 >= tokens.size()) return false;
        *target = tokens[++i];
        target->Trim();
        optionGiven = true;
    }
    // A base without the prefix is accepted only if an option was found, and then gains the
    // prefix.
    if (!base.Match(AString(kDynamicLinkPrefix) + AString(L"*"))) {
        if (!optionGiven) return false;
        base = AString(kDynamicLinkPrefix) + base;
    }
    g = CleanOptionValue(g);
    t = CleanOptionValue(t);
    p = CleanOptionValue(p);
    // A geom value needs both angles, while theta or phi may stand without geom.
    if (!g.IsEmpty() && (t.IsEmpty() || p.IsEmpty())) return false;
    baseName = base;
    geom = g;
    theta = t;
    phi = p;
    return true;
}

bool ParseDynamicLinkName(const AString& name, DynamicLinkName& parts)
{
    return ParseDynamicLinkName(name, parts.base, parts.geom, parts.theta, parts.phi);
}
