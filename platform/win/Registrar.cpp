/*
 * Turns a registration script into changes to the process-wide registry, in two stages. Parser
 * splits the script into tokens and reads them by recursive descent into trees of RootNode and
 * KeyNode, filling in replacements on the way. Once the whole script has parsed, CRegistrar::Run
 * walks the trees with ApplyRegister or ApplyUnregister and then saves the registry once. Parsing
 * must stay free of registry changes, because that is what lets a bad script leave the registry as
 * it was.
 */
#include "platform/win/Registrar.h"

#include <cwctype>
#include <memory>

namespace win {

namespace {

struct Token {
    std::wstring text;
    // Keeps data apart from syntax: a quoted '}' or 'val' is a plain name, the bare word is
    // structure.
    bool quoted = false;
};

// NoRemove matters only when unregistering. Delete removes the key when registering and makes
// unregistering skip it. ForceRemove clears the whole tree in both directions.
enum class Flag { None, NoRemove, ForceRemove, Delete };

struct ValueSpec {
    std::wstring name; // empty: the key's default value
    RegistryValue value;
};

struct KeyNode {
    Flag flag = Flag::None;
    std::wstring name;
    // Tells "Key" from "Key = s ''": only the second writes a default value, even though its text
    // is empty.
    bool hasDefault = false;
    RegistryValue defaultValue;
    std::vector<ValueSpec> values;
    std::vector<KeyNode> children;
};

struct RootNode {
    RootKey root;
    std::vector<KeyNode> keys;
};

// Two strings are equal when neither sorts before the other, so script words and replacement names
// match by the same rule as the registry's own keys.
bool NoCaseEqual(const std::wstring& a, const wchar_t* b)
{
    NoCaseLess less;
    return !less(a, b) && !less(b, a);
}

// Good for one Parse() call, since the tokens and the position are not reset. It keeps references
// to the script and the replacements, so both must outlive it.
class Parser {
public:
    Parser(const std::wstring& text, const std::vector<std::pair<std::wstring, std::wstring>>& repl)
        : m_text(text), m_repl(repl)
    {
    }

    bool Parse(std::vector<RootNode>& roots)
    {
        if (!Tokenize()) return false;
        while (m_pos < m_tokens.size()) {
            Token t = m_tokens[m_pos++];
            auto root = t.quoted ? std::nullopt : Registry::RootFromName(t.text);
            if (!root) return Fail(L"unknown root key '" + t.text + L"'");
            RootNode node{*root, {}};
            if (!Expect(L"{")) return false;
            if (!ParseKeys(node.keys, 0)) return false;
            roots.push_back(std::move(node));
        }
        return true;
    }

    std::wstring error;

private:
    bool Fail(const std::wstring& e)
    {
        if (error.empty()) error = e;
        return false;
    }

    // Bare tokens run up to the next whitespace, so braces and '=' need space around them: "{Key"
    // is one token. A quoted token ends at its closing quote and may be empty.
    bool Tokenize()
    {
        size_t i = 0;
        const size_t n = m_text.size();
        while (i < n) {
            if (std::iswspace(static_cast<wint_t>(m_text[i]))) {
                ++i;
                continue;
            }
            Token t;
            if (m_text[i] == L'\'') {
                t.quoted = true;
                ++i;
                for (;;) {
                    if (i >= n) return Fail(L"unterminated quoted string");
                    if (m_text[i] == L'\'') {
                        // A doubled quote stands for one quote inside the string: 'it''s' gives
                        // it's.
                        if (i + 1 < n && m_text[i + 1] == L'\'') {
                            t.text.push_back(L'\'');
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    t.text.push_back(m_text[i++]);
                }
            } else {
                while (i < n && !std::iswspace(static_cast<wint_t>(m_text[i]))) t.text.push_back(m_text[i++]);
            }
            m_tokens.push_back(std::move(t));
        }
        return true;
    }

    bool AtText(const wchar_t* s) const
    {
        return m_pos < m_tokens.size() && !m_tokens[m_pos].quoted && m_tokens[m_pos].text == s;
    }

    bool Expect(const wchar_t* s)
    {
        if (!AtText(s)) return Fail(std::wstring(L"expected '") + s + L"'");
        ++m_pos;
        return true;
    }

    // Copies the text and swaps each %NAME% for its value. The inserted value is not scanned
    // again, so a '%' inside it stays as it is. For "50%%" the two signs enclose an empty name,
    // which gives "50%".
    bool Substitute(const std::wstring& in, std::wstring& out)
    {
        out.clear();
        for (size_t i = 0; i < in.size(); ++i) {
            if (in[i] != L'%') {
                out.push_back(in[i]);
                continue;
            }
            size_t end = in.find(L'%', i + 1);
            if (end == std::wstring::npos) return Fail(L"unpaired '%' in '" + in + L"'");
            std::wstring name = in.substr(i + 1, end - i - 1);
            if (name.empty()) {
                out.push_back(L'%');
            } else {
                const std::wstring* value = nullptr;
                for (const auto& [k, v] : m_repl)
                    if (NoCaseEqual(k, name.c_str())) value = &v;
                if (!value) return Fail(L"no replacement for '%" + name + L"%'");
                out += *value;
            }
            // Continues after the closing '%', which must not be taken as the start of another
            // name.
            i = end;
        }
        return true;
    }

    // Reads one key or value name. Bare '{', '}' and '=' are refused here, so a forgotten name is
    // reported instead of swallowing the structure after it.
    bool ReadName(std::wstring& name)
    {
        if (m_pos >= m_tokens.size()) return Fail(L"missing name");
        const Token& t = m_tokens[m_pos++];
        if (!t.quoted && (t.text == L"{" || t.text == L"}" || t.text == L"=")) return Fail(L"missing name");
        if (!Substitute(t.text, name)) return false;
        // A quoted '' passes, because for 'val' it means the default value; ParseOneKey refuses it
        // for keys.
        if (name.empty() && !t.quoted) return Fail(L"empty name");
        // Checked after substitution, so a replacement cannot add path levels to a name.
        if (name.find(L'\\') != std::wstring::npos) return Fail(L"'\\' in name '" + name + L"'");
        return true;
    }

    // Takes two tokens, a type and its data. Numbers are normalised to decimal text, as
    // RegistryValue keeps them: "0x1F" is stored as "31".
    bool ReadValue(RegistryValue& v)
    {
        if (m_pos + 1 >= m_tokens.size()) return Fail(L"missing value");
        const Token& type = m_tokens[m_pos++];
        const Token& data = m_tokens[m_pos++];
        std::wstring text;
        if (!Substitute(data.text, text)) return false;
        if (!type.quoted && NoCaseEqual(type.text, L"s")) {
            v = RegistryValue{L's', text};
            return true;
        }
        if (!type.quoted && NoCaseEqual(type.text, L"d")) {
            unsigned long long n = 0;
            size_t i = 0;
            int base = 10;
            // A lone "0x" does not count as a prefix; it is read as decimal and fails at the 'x'.
            if (text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) {
                base = 16;
                i = 2;
            }
            if (i >= text.size()) return Fail(L"bad number '" + text + L"'");
            for (; i < text.size(); ++i) {
                wchar_t c = text[i];
                int d = (c >= L'0' && c <= L'9')                ? c - L'0'
                        : (base == 16 && c >= L'a' && c <= L'f') ? c - L'a' + 10
                        : (base == 16 && c >= L'A' && c <= L'F') ? c - L'A' + 10
                                                                 : -1;
                if (d < 0) return Fail(L"bad number '" + text + L"'");
                n = n * static_cast<unsigned>(base) + static_cast<unsigned>(d);
                // Testing after every digit keeps n within 32 bits before the next multiplication,
                // so the 64-bit sum cannot wrap however long the text is.
                if (n > 0xFFFFFFFFull) return Fail(L"number out of range '" + text + L"'");
            }
            v = RegistryValue{L'd', std::to_wstring(n)};
            return true;
        }
        return Fail(L"unknown value type '" + type.text + L"'");
    }

    bool ParseKeys(std::vector<KeyNode>& keys, int depth)
    {
        for (;;) {
            if (m_pos >= m_tokens.size()) return Fail(L"missing '}'");
            if (AtText(L"}")) {
                ++m_pos;
                return true;
            }
            if (AtText(L"val")) return Fail(L"'val' outside a key");
            if (!ParseOneKey(keys, depth)) return false;
        }
    }

    bool ParseBody(KeyNode& key, int depth)
    {
        if (depth > 64) return Fail(L"keys nested too deeply");
        for (;;) {
            if (m_pos >= m_tokens.size()) return Fail(L"missing '}'");
            if (AtText(L"}")) {
                ++m_pos;
                return true;
            }
            if (AtText(L"val")) {
                ++m_pos;
                ValueSpec v;
                if (!ReadName(v.name)) return false;
                if (!Expect(L"=")) return false;
                if (!ReadValue(v.value)) return false;
                key.values.push_back(std::move(v));
                continue;
            }
            if (!ParseOneKey(key.children, depth)) return false;
        }
    }

    // Reads an optional flag, a name, an optional default value and an optional body. It recurses
    // through ParseBody, and the depth limit bounds that recursion as well as the later walks over
    // the tree. Both callers have checked that a token is left at m_pos.
    bool ParseOneKey(std::vector<KeyNode>& out, int depth)
    {
        if (depth > 64) return Fail(L"keys nested too deeply");
        KeyNode key;
        const Token& t = m_tokens[m_pos];
        // Flag words count only when bare, so a key really named Delete has to be quoted.
        if (!t.quoted) {
            if (NoCaseEqual(t.text, L"NoRemove")) key.flag = Flag::NoRemove;
            else if (NoCaseEqual(t.text, L"ForceRemove")) key.flag = Flag::ForceRemove;
            else if (NoCaseEqual(t.text, L"Delete")) key.flag = Flag::Delete;
            if (key.flag != Flag::None) ++m_pos;
        }
        if (!ReadName(key.name)) return false;
        if (key.name.empty()) return Fail(L"empty key name");
        if (AtText(L"=")) {
            ++m_pos;
            if (!ReadValue(key.defaultValue)) return false;
            key.hasDefault = true;
        }
        if (AtText(L"{")) {
            ++m_pos;
            if (!ParseBody(key, depth + 1)) return false;
        }
        out.push_back(std::move(key));
        return true;
    }

    const std::wstring& m_text;
    const std::vector<std::pair<std::wstring, std::wstring>>& m_repl;
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
};

// Works from parent to child, since path is built from the parent's. For a Delete key the values
// and children in the script are ignored.
void ApplyRegister(Registry& reg, RootKey root, const std::wstring& parent, const KeyNode& key)
{
    std::wstring path = parent.empty() ? key.name : parent + L"\\" + key.name;
    if (key.flag == Flag::Delete) {
        reg.DeleteTree(root, path);
        return;
    }
    // Must come before CreateKey, so that the key starts empty and holds only what the script
    // gives it.
    if (key.flag == Flag::ForceRemove) reg.DeleteTree(root, path);
    reg.CreateKey(root, path);
    if (key.hasDefault) reg.SetValue(root, path, L"", key.defaultValue);
    for (const auto& v : key.values) reg.SetValue(root, path, v.name, v.value);
    for (const auto& child : key.children) ApplyRegister(reg, root, path, child);
}

// Undoes a registration from the leaves up, because a key can go only after its sub-keys have
// gone.
void ApplyUnregister(Registry& reg, RootKey root, const std::wstring& parent, const KeyNode& key)
{
    std::wstring path = parent.empty() ? key.name : parent + L"\\" + key.name;
    if (key.flag == Flag::Delete) return;
    if (key.flag == Flag::ForceRemove) {
        reg.DeleteTree(root, path);
        return;
    }
    for (const auto& child : key.children) ApplyUnregister(reg, root, path, child);
    // Comes after the children, so a NoRemove key keeps itself and its values while the keys below
    // it are still cleaned up.
    if (key.flag == Flag::NoRemove) return;
    for (const auto& v : key.values) reg.DeleteValue(root, path, v.name);
    // Sub-keys that the script did not name keep the key alive. For a key that is already gone the
    // list is empty and DeleteKey just answers false.
    if (reg.SubKeys(root, path).empty()) reg.DeleteKey(root, path);
}

} // namespace

// Overwrites a name that is already there, ignoring case, so Substitute finds at most one match
// for a name.
void CRegistrar::AddReplacement(const std::wstring& name, const std::wstring& value)
{
    for (auto& [k, v] : m_replacements)
        if (NoCaseEqual(k, name.c_str())) {
            v = value;
            return;
        }
    m_replacements.emplace_back(name, value);
}

HRESULT CRegistrar::Run(const std::wstring& script, bool doRegister)
{
    Parser parser(script, m_replacements);
    std::vector<RootNode> roots;
    if (!parser.Parse(roots)) {
        m_error = parser.error;
        return DISP_E_EXCEPTION;
    }
    m_error.clear();
    Registry& reg = Registry::Instance();
    for (const auto& r : roots)
        for (const auto& k : r.keys) {
            if (doRegister)
                ApplyRegister(reg, r.root, L"", k);
            else
                ApplyUnregister(reg, r.root, L"", k);
        }
    return reg.Save();
}

HRESULT CRegistrar::StringRegister(const std::wstring& script) { return Run(script, true); }

HRESULT CRegistrar::StringUnregister(const std::wstring& script) { return Run(script, false); }

} // namespace win
