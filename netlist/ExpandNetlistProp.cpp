/*
 * Expands a netlist template property into statement text in three passes: pin and property
 * references first, then folder macros, repeats, optional groups, conditionals and escapes, and
 * last the runs of blanks. The free functions find the template in the element's own list or its
 * fallbacks, run one Expander on it and move the caller's internal-net counter past the nets used.
 * NetlistTemplateWriter serves many elements: it keeps simple templates as lists of steps, writes
 * those directly, and falls back to the full expansion when an element needs it. While a
 * ComponentPinsScope is alive on the thread, pins on no net and missing properties refuse the
 * netlist.
 */
#include "netlist/ExpandNetlistProp.h"

#include <climits>
#include <cstdint>
#include <optional>
#include <algorithm>

#include "netlist/BasicProductNetlist.h"
#include "netlist/IProductNetlist.h"
#include "platform/host/core/ControlCharacter.h"
#include "platform/host/core/Assert.h"
#include "platform/host/core/LongFileName.h"
#include "platform/host/core/Message.h"
#include "platform/host/core/MessageWindow.h"
#include "platform/host/schematic/Property.h"
#include "platform/host/schematic/Schematic.h"
#include "platform/host/ui/FileSelect.h"

namespace {

// Set while a ComponentPinsScope is alive; the component whose pins they are, when given.
thread_local bool componentPins = false;
thread_local const IComponent* pinsComponent = nullptr;


constexpr size_t npos = AString::npos;
// Deepest nesting of optional groups and conditionals, and longest chain of property
// references, that one expansion follows.
constexpr int kMaxNesting = 100;
constexpr size_t kMaxReferenceChain = 100;

// The first of the characters that stand, between the passes, for a component's template
// fields whose property is missing (private-use characters, which no pass acts on), and
// how many there are.
constexpr wchar_t kFieldMark = 0xE000;
constexpr size_t kMostFieldMarks = 0x1000;

// Thrown inside the expander to end a quiet expansion at its first problem; never leaves it.
struct QuietAbort {};

// Only the space counts. A tab or line break is ordinary text to the passes and is not collapsed.
bool IsBlank(wchar_t c) { return c == L' '; }

size_t SkipBlanks(const AString& s, size_t i)
{
    while (i < s.size() && IsBlank(s[i])) ++i;
    return i;
}

// Position of the ')' that matches the '(' at `open`, counting parentheses only; npos at the end.
size_t SkipParens(const AString& s, size_t open)
{
    // For "(a(b)c)" with `open` at 0, the depth goes 1, 2, 1, 0 and the result is 6.
    int depth = 0;
    for (size_t i = open; i < s.size(); ++i) {
        if (s[i] == L'(')
            ++depth;
        else if (s[i] == L')' && --depth == 0)
            return i;
    }
    return npos;
}

// One expansion of one template. It keeps references to the caller's lists, pins and caption,
// which must outlive it. The in-progress list, the memo and the error flags belong to a single
// Run, so a new expansion needs a new object.
class Expander {
public:
    Expander(const PropList& props, const AString& templateProp, const std::vector<AString>& pins,
             IProductNetlist& dialect, int counter, std::span<const PropList* const> fallbacks,
             const AString& caption, bool quiet)
        : props_(props), templateProp_(templateProp), pins_(pins), dialect_(dialect), counter_(counter),
          fallbacks_(fallbacks), caption_(caption), quiet_(quiet)
    {
        // The braces stand unless the dialect sets other quote characters.
        wchar_t open = L'{', close = L'}';
        dialect_.GetQuoteChars(open, close);
        open_ = open;
        close_ = close;
    }

    AString Run(const Property& templ)
    {
        // The template itself is the first entry in progress, so a property that refers back to it
        // is found as a cycle and does not recurse without end.
        inProgress_.push_back(&templ);
        template_ = templ.GetText();
        const AString first = Pass1(template_);
        AString second;
        second.reserve(first.size());
        bool closed = false;
        Scan(first, 0, second, false, 0, closed);
        // This has to come after Scan, which drops the marks in groups that are left out, and
        // before Pass3, which closes the gap a mark leaves: "R1", mark, "5" parted by blanks turns
        // into two blanks in a row and then into "R1 5".
        TakeFieldMarks(second);
        return Pass3(second);
    }

    bool Error() const { return error_; }
    int HighestInternalNet() const { return highestInternal_; }

private:
    const Property* Lookup(const AString& name) const { return FindTemplateProperty(props_, fallbacks_, name); }

    void SetError()
    {
        // In a quiet expansion the throw means that nothing after a SetError call runs; callers
        // continue past it only when problems are told as messages.
        error_ = true;
        if (quiet_) throw QuietAbort();
    }

    void Post(int number, const std::vector<AString>& args)
    {
        // A quiet expansion ends at any message, even without a caption. Otherwise a message alone
        // does not set `error_`: a template that only posts still counts as expanded.
        if (quiet_) throw QuietAbort();
        if (caption_.IsEmpty()) return;
        BrevixMessage m(1, 20000, number, 20000, 6, AString(), AString());
        m.AddArgument(caption_);
        for (const AString& a : args) m.AddArgument(a);
        if (MessageWindow* window = GetNetlistMessageHandler(&dialect_)) window->Post(m);
    }

    void PostUnwritable(const Property& p, const AString& value)
    {
        SetError();
        // An empty value is not told in a message; the error flag alone records it.
        if (!value.IsEmpty()) Post(17, {p.GetText(), value});
    }

    // Appends within the length limit; beyond it the text is dropped and the expansion fails.
    void Append(AString& out, const AString& text)
    {
        // The overflow flag stays set, so a later short piece that would fit is dropped too and
        // the text does not resume after a gap.
        if (overflow_ || out.size() + text.size() > kMaxExpandedLength) {
            overflow_ = true;
            SetError();
            return;
        }
        out += text;
    }

    // Pass 1: pin and property references.
    AString Pass1(const AString& t)
    {
        AString out;
        out.reserve(t.size() + 16);
        // `pieceEmpty` is true at the start and after a blank or comma, and only there does '%'
        // begin a pin reference: "a%1" stays as it is. `escaped` is true between an escaped
        // opening and an escaped closing quote, where property references are expanded raw.
        bool pieceEmpty = true, escaped = false;
        const size_t n = t.size();
        size_t i = 0;
        while (i < n) {
            const wchar_t c = t[i];
            if (c == L' ' || c == L',') {
                out += c;
                pieceEmpty = true;
                ++i;
            } else if (c == open_) {
                // Quoted text is copied with its quotes, and references inside it are not
                // expanded. A quote that is not closed runs to the end.
                const size_t k = t.find(close_, i + 1);
                const size_t e = k == npos ? n : k + 1;
                out.append(t, i, e - i);
                pieceEmpty = false;
                i = e;
            } else if (c == L'\\') {
                // The backslash is kept together with its character, because Scan resolves escapes
                // later. Taking both at once also keeps "\@" from being read as a reference.
                out += c;
                pieceEmpty = false;
                if (i + 1 < n) {
                    const wchar_t d = t[i + 1];
                    out += d;
                    if ((!escaped && d == open_) || (escaped && d == close_)) escaped = !escaped;
                    i += 2;
                } else {
                    ++i;
                }
            } else if (c == L'%' && pieceEmpty) {
                i = PinReference(t, i, out);
                pieceEmpty = true;
            } else if (c == L'@') {
                i = TemplateReference(t, i, out, escaped, pieceEmpty);
            } else {
                out += c;
                pieceEmpty = false;
                ++i;
            }
        }
        return out;
    }

    // Expands the reference whose '%' is at `i`, writes the character that ends it, and returns
    // the position after that character.
    size_t PinReference(const AString& t, size_t i, AString& out)
    {
        const size_t n = t.size();
        // Only a blank or comma ends the reference, so in "%1)" the text "1)" is looked at as a
        // whole.
        size_t k = t.find_first_of(L" ,", i + 1);
        if (k == npos) k = n;
        const AString r(std::wstring_view(t).substr(i + 1, k - i - 1));
        int number = 0;
        if (!r.empty() && r[0] == L'_') {
            const AString rest = r.substr(1);
            if (!rest.empty() && rest.IsNumber(number, 10) && number >= 0) {
                // With the counter at 5, "%_0" writes inet_5 and "%_2" writes inet_7. The sum is
                // made in long long so that a large counter cannot overflow. Expand later moves
                // the counter past the highest number noted here.
                out += AString::Format(L"%s%lld", L"inet_", static_cast<long long>(counter_) + number);
                if (number > highestInternal_) highestInternal_ = number;
            } else {
                Post(1, {template_});
                NoteUnexpanded(r, AString(L"names no internal net"));
                out += L"%_" + rest;
            }
        } else {
            const bool isNumber = !r.empty() && r.IsNumber(number, 10);
            const int pinCount = static_cast<int>(pins_.size());
            if (isNumber && pinCount > 0 && number >= 0 && number < pinCount) {
                const AString& net = pins_[static_cast<size_t>(number)];
                // A component's pin on no net has no node to write: its field would vanish and
                // the fields after it take its place.
                if (net.empty() && componentPins) NoteUnexpanded(r, PinOnNoNet(number));
                out += net;
            } else {
                // A numbered pin of an element without pins gets no message, and outside a
                // ComponentPinsScope it does not refuse the netlist either. The reference stays in
                // the text as written.
                if (!(isNumber && pinCount == 0)) Post(2, {template_});
                if (!isNumber)
                    NoteUnexpanded(r, AString(L"names no pin"));
                else if (pinCount > 0 || componentPins)
                    NoteUnexpanded(r, AString::Format(L"names pin %d, which is not connected (the component has %d pin%s)",
                                                      number, pinCount, pinCount == 1 ? L"" : L"s"));
                out += L"%" + r;
            }
        }
        if (k < n) {
            out += t[k];
            return k + 1;
        }
        // At the end of the template a blank stands in for the missing separator: "R1 %0" with net
        // n1 gives "R1 n1 ". ReadPlain has to add the same blank for both ways to agree.
        out += L' ';
        return n;
    }

    static AString PinOnNoNet(int number)
    {
        // The component may be null, and its pin name is asked for only within its pin count;
        // without a name, the number alone is told.
        const IComponent* c = pinsComponent;
        const AString name = c && number < c->GetPinCount() ? c->GetPinName(number) : AString();
        return name.empty() ? AString::Format(L"names pin %d, which is on no net", number)
                            : AString::Format(L"names pin %d ('%s'), which is on no net", number, ShownText(name));
    }

    // A pin reference that cannot be expanded refuses the netlist it is written into.
    void NoteUnexpanded(const AString& reference, const AString& why)
    {
        NoteNetlistRefusal(AString(L"component '") + ShownText(caption_) + L"': its template field '%" +
                           ShownText(reference) + L"' " + why + L"; its statement is not written");
    }

    // Expands the reference whose '@' is at `i` and returns where reading goes on. After the
    // bracketed form a new piece begins, so in "@(model)%1" the "%1" is read as a pin. The
    // bracketed name ends at the first ')'.
    size_t TemplateReference(const AString& t, size_t i, AString& out, bool raw, bool& pieceEmpty)
    {
        const size_t n = t.size();
        const size_t j = i + 1;
        pieceEmpty = true;
        if (j < n && t[j] == L'(') {
            const size_t k = t.find(L')', j + 1);
            AString name;
            size_t next;
            if (k == npos) {
                Post(3, {template_});
                name = t.substr(j + 1);
                next = n;
            } else {
                name = t.substr(j + 1, k - j - 1);
                next = k + 1;
            }
            AppendField(out, name, raw);
            return next;
        }
        // The character that ends the name is copied here and not read again by Pass1. In "@w,%1"
        // the comma leaves the piece empty and "%1" is a pin; in "@w=%1" the '=' begins a piece
        // and "%1" stays literal.
        size_t k = t.find_first_of(L" &()*,=?\\~", j);
        if (k == npos) k = n;
        AppendField(out, t.substr(j, k - j), raw);
        if (k >= n) return n;
        out += t[k];  // a blank or comma is a piece of its own; the others begin the next piece
        pieceEmpty = t[k] == L' ' || t[k] == L',';
        return k + 1;
    }

    // A property reference of the template: its value. A component's field naming a
    // property the component does not have leaves a mark instead, which stays in the text
    // only where the field is written (not in a part that a condition leaves out).
    void AppendField(AString& out, const AString& name, bool raw)
    {
        if (componentPins && !overflow_ && !Lookup(name)) {
            // Each missing field takes the next mark, a repeated name included. Once 4096 names
            // are held, further ones share the last mark, so the character stays inside the range
            // that TakeFieldMarks removes.
            const size_t mark = std::min(missing_.size(), kMostFieldMarks - 1);
            if (mark == missing_.size()) missing_.push_back(name);
            out += static_cast<wchar_t>(kFieldMark + mark);
            return;
        }
        Append(out, ExpandReference(name, raw));
    }

    // The marks of missing properties left in the text after its conditions: the first
    // refuses the netlist; all go.
    void TakeFieldMarks(AString& text)
    {
        // Without a missing property the text is left untouched.
        if (missing_.empty()) return;
        bool told = false;
        size_t kept = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            const wchar_t c = text[i];
            // The distance from the first mark is the index of the name: 0xE002 stands for
            // missing_[2]. The text is compacted in place, with `kept` trailing `i`, and the
            // resize cuts off the rest.
            const size_t mark = static_cast<size_t>(c) - static_cast<size_t>(kFieldMark);
            if (c >= kFieldMark && mark < kMostFieldMarks) {
                if (!told) NoteMissingProperty(missing_[std::min(mark, missing_.size() - 1)]);
                told = true;
                continue;
            }
            text[kept++] = c;
        }
        text.resize(kept);
    }

    void NoteMissingProperty(const AString& name)
    {
        NoteNetlistRefusal(AString(L"component '") + ShownText(caption_) + L"': its template field '@" +
                           ShownText(name) + L"' names the property '" + ShownText(name) +
                           L"', which the component does not have; its statement is not written");
    }

    // The expanded value of a property; a property already being expanded (a reference
    // cycle) gives an empty text. Each property is expanded once per raw flag.
    const AString& ExpandReference(const AString& name, bool raw)
    {
        // Static, because the function returns a reference that must stay valid when there is no
        // property to hand out.
        static const AString kEmpty;
        const Property* p = overflow_ ? nullptr : Lookup(name);
        if (!p) return kEmpty;
        // The raw flag is passed to the dialect and on to nested references, so the two forms of a
        // value may differ and are kept apart. Entries are matched by property object, not by the
        // name in the reference.
        auto& memo = memo_[raw ? 1 : 0];
        for (const auto& done : memo)
            if (done.first == p) return done.second;
        // With a = "@b" and b = "@a", expanding a meets a again while it is still in progress: the
        // inner reference is empty and the error is set. The template counts as one entry, so a
        // chain of a hundred references passes and the next one fails.
        if (std::find(inProgress_.begin(), inProgress_.end(), p) != inProgress_.end() ||
            inProgress_.size() > kMaxReferenceChain) {
            SetError();
            return kEmpty;
        }
        inProgress_.push_back(p);
        bool ok = true;
        const AString value = dialect_.GetPropertyValueText(p, ok, raw, caption_);
        // Outside quiet mode the text the dialect returned is still used after the error is noted.
        if (!ok) PostUnwritable(*p, value);
        // Nested references come back to ExpandReference from here, which is why the property is
        // on the in-progress list around this call. A QuietAbort skips the pop, but the expander
        // is then discarded.
        AString expanded = RescanValue(value, raw);
        inProgress_.pop_back();
        // The reference handed out is used before the next reference is expanded, so the
        // list may move its texts when it grows.
        memo.emplace_back(p, std::move(expanded));
        return memo.back().second;
    }

    // Expands the references inside a property's value. Unlike in Pass1, '%' is plain text, a
    // comma does not end a name, and the character that ends a name is left for the loop to read.
    // Quotes and escapes are copied through for the second pass.
    AString RescanValue(const AString& v, bool raw)
    {
        wchar_t open = L'{', close = L'}';
        dialect_.GetQuoteChars(open, close);
        AString out;
        out.reserve(v.size());
        bool escaped = false;
        const size_t n = v.size();
        size_t i = 0;
        while (i < n) {
            const wchar_t c = v[i];
            if (c == open) {
                const size_t k = v.find(close, i + 1);
                const size_t e = k == npos ? n : k + 1;
                out.append(v, i, e - i);
                i = e;
            } else if (c == L'\\') {
                out += c;
                if (i + 1 < n) {
                    const wchar_t d = v[i + 1];
                    out += d;
                    if ((!escaped && d == open) || (escaped && d == close)) escaped = !escaped;
                    i += 2;
                } else {
                    ++i;
                }
            } else if (c == L'@') {
                const size_t j = i + 1;
                AString name;
                if (j < n && v[j] == L'(') {
                    const size_t k = v.find(L')', j + 1);
                    if (k == npos) {
                        Post(3, {v});
                        name = v.substr(j + 1);
                        i = n;
                    } else {
                        name = v.substr(j + 1, k - j - 1);
                        i = k + 1;
                    }
                } else {
                    size_t k = v.find_first_of(L" &()*=?\\~", j);
                    if (k == npos) k = n;
                    name = v.substr(j, k - j);
                    i = k;
                }
                // Raw is inherited: once a value is expanded raw, the references below it are too.
                Append(out, ExpandReference(name, raw || escaped));
            } else {
                out += c;
                ++i;
            }
        }
        return out;
    }

    // The folder of a location (CFileSelect::FileLocation), as the dialect names it, in this
    // system's form (forward slashes, none at its end): the engine opens the path.
    const AString& Folder(int location)
    {
        // The remainder keeps the index inside the four entries. A folder is worked out at its
        // first use and then kept for the whole expansion.
        const size_t which = static_cast<size_t>(location) % 4;
        if (!folders_[which]) {
            const DesignFolders folders{dialect_.GetPersonalLibDir(), dialect_.GetUserLibDir(), dialect_.GetSysLibDir(),
                                        dialect_.GetProjectDir()};
            AString f(LongFileName(CFileSelect::LocationFolder(location, folders)).NativePath());
            while (f.size() > 1 && f.back() == L'/') f.pop_back();
            folders_[which] = ReplaceControlChars(f);
        }
        return *folders_[which];
    }

    // A folder macro of the file selector's ("$SYSLIB", "$userlib", ...; letter case ignored).
    size_t Macro(const AString& s, size_t i, AString& out)
    {
        // A length left at zero means that no macro starts here; the '$' is then written as it
        // stands and scanning goes on after it.
        size_t length = 0;
        const int location = CFileSelect::MatchFolderMacro(s, i, length);
        if (length > 0) {
            const size_t end = i + length;
            // A folder that is not known leaves the macro as written: dropped, the
            // rest of a path after it would name a file at the root of the file system.
            Append(out, Folder(location).IsEmpty() ? AString(s.substr(i, end - i)) : Folder(location));
            return end;
        }
        out += L'$';
        return i + 1;
    }

    // Pass 2 from `i` into `out`. A body (after its '(') ends at its matching ')', whose
    // position is returned with `closed` set; otherwise the scan runs to the end.
    size_t Scan(const AString& s, size_t i, AString& out, bool body, int nest, bool& closed)
    {
        closed = false;
        // The caller has already passed the opening parenthesis, hence the start at 1. For the
        // body "a(b)c)" the inner pair is copied, the ')' at 5 brings the depth to 0, and 5 is
        // returned with "a(b)c" written. In a body '&' is ordinary text.
        int depth = 1;
        const size_t n = s.size();
        while (i < n) {
            const wchar_t c = s[i];
            if (body && c == L'(') {
                ++depth;
                out += c;
                ++i;
            } else if (body && c == L')') {
                if (--depth == 0) {
                    closed = true;
                    return i;
                }
                out += c;
                ++i;
            } else if (c == L'$') {
                i = Macro(s, i, out);
            } else if (c == L'&' && !body) {
                i = Repeat(s, i, out);
            } else if (c == open_) {
                // Quoted text is copied whole, so parentheses in it do not count toward the depth.
                // A quote without an end takes the rest of the text and leaves a surrounding body
                // unclosed.
                const size_t k = s.find(close_, i + 1);
                if (k == npos) {
                    out.append(s, i, npos);
                    return n;
                }
                out.append(s, i, k + 1 - i);
                i = k + 1;
            } else if ((c == L'*' || c == L'?' || c == L'~') && nest >= kMaxNesting) {
                // Groups call Scan again through Body, so this limit bounds the recursion. The
                // character is then copied as text and the error is set.
                SetError();
                out += c;
                ++i;
            } else if (c == L'*') {
                i = Optional(s, i, out, nest + 1);
            } else if (c == L'?' || c == L'~') {
                i = Conditional(s, i, out, nest + 1);
            } else if (c == L'\\') {
                // A backslash that ends the text is dropped.
                if (i + 1 >= n) {
                    ++i;
                } else if (s[i + 1] == L'n') {
                    // The character after the 'n' is consumed as well: "a\n b" gives "a", a line
                    // feed and "b". A template therefore needs a separator there.
                    out += L'\n';
                    i = std::min(i + 3, n);
                } else {
                    out += s[i + 1];
                    i += 2;
                }
            } else if (c == L'|') {
                // Lets a template produce a '?' that is not taken for a conditional, since what is
                // written to `out` is not scanned again.
                out += L'?';
                ++i;
            } else {
                out += c;
                ++i;
            }
        }
        return n;
    }

    // The body whose '(' is at `open` is expanded; returns the position after its ')', or the
    // end (with `closed` false) when the text ends first.
    size_t Body(const AString& s, size_t open, AString& out, int nest, bool& closed)
    {
        // Scan returns the position of the ')', so the text after the body begins one further on.
        const size_t e = Scan(s, open + 1, out, true, nest, closed);
        return closed ? e + 1 : s.size();
    }

    // Handles "&(pattern)", optionally followed by "^(names)" to leave out. The pattern is written
    // once per listed property, '$' as its name and '#' as its value with a blank. If the dialect
    // leaves names and values as they are, "$=#" with R = 5 and C = 2 gives "R=5 C=2 ".
    size_t Repeat(const AString& s, size_t i, AString& out)
    {
        const size_t n = s.size();
        const size_t j = SkipBlanks(s, i + 1);
        if (j >= n || s[j] != L'(') {
            Post(11, {s.substr(i)});
            return std::min(j + 1, n);
        }
        AString pattern;
        size_t next;
        // The pattern ends at the first ')', so it cannot hold a parenthesis pair of its own.
        const size_t k = s.find(L')', j + 1);
        if (k == npos) {
            Post(10, {s.substr(i)});
            pattern = s.substr(j + 1);
            next = n;
        } else {
            pattern = s.substr(j + 1, k - j - 1);
            next = k + 1;
        }
        std::vector<AString> excluded;
        if (next < n && s[next] == L'^') {
            if (next + 1 < n && s[next + 1] == L'(') {
                const size_t m = s.find(L')', next + 2);
                AString list;
                if (m == npos) {
                    list = s.substr(next + 2);
                    next = n;
                } else {
                    list = s.substr(next + 2, m - next - 2);
                    next = m + 1;
                }
                list.TokenizeString(L",", excluded, AString::kKeepEmptyTokens);
                for (AString& e : excluded) e.Trim();
            } else {
                next = std::min(next + 2, n);
            }
        }
        // The template's own property is left out too; otherwise its text could be written into
        // its own expansion.
        excluded.push_back(templateProp_);
        // Only the element's own list is repeated. Fallback lists serve single references, not
        // this group.
        for (const auto& holder : props_) {
            const Property& p = *holder;
            if (!p.TestPropFlag(1) && !p.TestPropFlag(6)) continue;
            bool skip = false;
            for (const AString& e : excluded)
                if (e.size() == p.PropertyName().size() && e.EqualsNoCase(p.PropertyName())) {
                    skip = true;
                    break;
                }
            if (skip) continue;
            for (wchar_t c : pattern) {
                if (c == L'$') {
                    Append(out, dialect_.MakeLegalVariableName(p.PropertyName()));
                } else if (c == L'#') {
                    bool ok = true;
                    AString value = dialect_.GetPropertyValueText(&p, ok, false, caption_);
                    // A value beginning with '|' gets '?' at both ends: "|x|" becomes "?x?". It
                    // goes straight to the output, so the '?' does not start a conditional.
                    if (!value.IsEmpty() && value[0] == L'|') {
                        value[0] = L'?';
                        value.back() = L'?';
                    }
                    if (!ok) PostUnwritable(p, value);
                    // The blank separates the value from the next property's text; doubled blanks
                    // are removed by Pass3.
                    value += L' ';
                    Append(out, value);
                } else {
                    out += c;
                }
            }
        }
        return next;
    }

    // Handles "*name(body)" and "*(name)(body)". The body is written when the property exists,
    // carries flag 1 and has a text. References were replaced in the first pass, so with such a
    // property tc = 3, "*tc(TC=@tc)" arrives as "*tc(TC=3)" and gives "TC=3"; without tc, nothing
    // is written.
    size_t Optional(const AString& s, size_t i, AString& out, int nest)
    {
        const size_t n = s.size();
        size_t j = SkipBlanks(s, i + 1);
        AString name;
        if (j < n && s[j] == L'(') {
            const size_t k = s.find(L')', j + 1);
            if (k == npos) {
                Post(12, {s.substr(i)});
                return n;
            }
            name = s.substr(j + 1, k - j - 1);
            j = k + 1;
        } else {
            const size_t k = s.find(L'(', j);
            if (k == npos) {
                Post(13, {s.substr(i)});
                return n;
            }
            name = s.substr(j, k - j);
            name.Trim();
            j = k;
        }
        const Property* p = Lookup(name);
        j = SkipBlanks(s, j);
        if (j >= n || s[j] != L'(') {
            Post(13, {s.substr(i)});
            return std::min(j + 1, n);
        }
        if (p && p->TestPropFlag(1) && !p->GetText().IsEmpty()) {
            bool closed = false;
            return Body(s, j, out, nest, closed);
        }
        // A body that is left out is only measured, not expanded, so its macros and groups have no
        // effect and post no messages.
        const size_t e = SkipParens(s, j);
        if (e == npos) {
            Post(14, {s.substr(i)});
            return n;
        }
        return e + 1;
    }

    // Handles "?name(a):(b)", where the part from ':' is optional, and the '~' form, which swaps
    // the two. The name may carry a comparison such as "==value" and may be bracketed together
    // with it. One of the two bodies is expanded into `out`; the other is skipped.
    size_t Conditional(const AString& s, size_t i, AString& out, int nest)
    {
        const size_t n = s.size();
        const bool negate = s[i] == L'~';
        size_t j = SkipBlanks(s, i + 1);
        AString name, value;
        bool hasValue = false;
        // At '=' or '!': the comparison must be "==" or "!="; returns where the value starts.
        auto comparison = [&](size_t k) -> size_t {
            if (k + 1 < n && s[k + 1] == L'=') return k + 2;
            Post(4, {s.substr(i)});
            return k + 1;
        };
        if (j < n && s[j] == L'(') {
            // The depth count lets a value hold parentheses: "(m==f(x))" gives the name "m" and
            // the value "f(x)". Only the first comparison splits the text; a later '=' belongs to
            // the value.
            int depth = 1;
            size_t k = j + 1, start = k;
            while (k < n) {
                const wchar_t c = s[k];
                if (c == L'(') {
                    ++depth;
                } else if (c == L')') {
                    if (--depth == 0) break;
                } else if ((c == L'=' || c == L'!') && !hasValue) {
                    name = s.substr(start, k - start);
                    start = k = comparison(k);
                    hasValue = true;
                    continue;
                }
                ++k;
            }
            if (k >= n) {
                Post(5, {s.substr(i)});
                return n;
            }
            (hasValue ? value : name) = s.substr(start, k - start);
            j = k + 1;
        } else {
            // Without brackets the first '(' begins the body, so a value containing a parenthesis
            // needs the bracketed form.
            size_t k = s.find_first_of(L"(=!", j);
            if (k == npos) {
                Post(7, {s.substr(i)});
                return n;
            }
            name = s.substr(j, k - j);
            if (s[k] != L'(') {
                const size_t v = comparison(k);
                const size_t b = s.find(L'(', v);
                if (b == npos) {
                    Post(6, {s.substr(i)});
                    return n;
                }
                value = s.substr(v, b - v);
                hasValue = true;
                k = b;
            }
            j = k;
        }
        // Blanks around the name and the value do not take part in the lookup or the comparison.
        name.Trim();
        value.Trim();
        const Property* p = Lookup(name);
        // A missing property and one with an empty text both count as false, so "~tc(x)" writes
        // "x" in either case. The value is compared ignoring letter case.
        const bool condition =
            p && !p->GetText().IsEmpty() && (!hasValue || p->GetText().EqualsNoCase(value));
        const bool holds = negate ? !condition : condition;

        j = SkipBlanks(s, j);
        if (j >= n || s[j] != L'(') {
            Post(6, {s.substr(i)});
            return j;
        }
        if (holds) {
            bool closed = false;
            const size_t next = Body(s, j, out, nest, closed);
            // A body that is not closed has run to the end of the text, so no other part can
            // follow.
            if (!closed) return n;
            if (next < n && s[next] == L':') {
                if (next + 1 < n && s[next + 1] == L'(') {
                    // The part not chosen is only stepped over.
                    const size_t f = SkipParens(s, next + 1);
                    if (f == npos) {
                        Post(8, {s.substr(i)});
                        return n;
                    }
                    return f + 1;
                }
                Post(8, {s.substr(i)});
                return next + 1;
            }
            return next;
        }
        // For "?tc(a):(b)" without tc, the first body is skipped from 3 to 5, the ':' is found at
        // 6, and the body opened at 7 is expanded: "b" is written and scanning goes on at 10.
        const size_t e = SkipParens(s, j);
        if (e == npos) {
            Post(9, {s.substr(i)});
            return n;
        }
        const size_t next = e + 1;
        if (next < n && s[next] == L':') {
            if (next + 1 < n && s[next + 1] == L'(') {
                bool closed = false;
                const size_t f = Body(s, next + 1, out, nest, closed);
                if (!closed) Post(8, {s.substr(i)});
                return f;
            }
            BRV_FAIL("ExpandNetlistProp", "*(ch + 1) == openparen");
            return next + 1;
        }
        return next;
    }

    // Pass 3: runs of blanks outside quotes become one blank; leading blanks go.
    AString Pass3(const AString& s) const
    {
        // A blank is dropped when the result is still empty or already ends in a blank, so one
        // trailing blank can remain. Inside the dialect's quotes or double quotes, blanks are
        // copied unchanged.
        AString out;
        out.reserve(s.size());
        bool inQuote = false, inDouble = false;
        for (wchar_t c : s) {
            if (inQuote) {
                if (c == close_) inQuote = false;
            } else if (inDouble) {
                if (c == L'"') inDouble = false;
            } else if (c == open_) {
                inQuote = true;
            } else if (c == L'"') {
                inDouble = true;
            } else if (c == L' ' && (out.empty() || out.back() == L' ')) {
                continue;
            }
            out += c;
        }
        return out;
    }

    const PropList& props_;
    const AString& templateProp_;
    const std::vector<AString>& pins_;
    IProductNetlist& dialect_;
    int counter_;
    std::span<const PropList* const> fallbacks_;
    const AString& caption_;
    bool quiet_;
    wchar_t open_ = L'{';
    wchar_t close_ = L'}';
    AString template_;
    bool error_ = false;
    bool overflow_ = false;
    // -1 means that no internal net was used, which makes the counter advance by 0.
    int highestInternal_ = -1;
    // Properties being expanded (innermost last) and those done, per raw flag; an element has
    // few properties, so plain lists serve.
    std::vector<const Property*> inProgress_;
    std::vector<std::pair<const Property*, AString>> memo_[2];
    // The names of a component's fields whose property is missing, by mark (kFieldMark + i).
    std::vector<AString> missing_;
    // An entry without a value has not been asked for yet; one holding an empty text is a folder
    // that is not known.
    std::optional<AString> folders_[4];
};

// The expansion with the lists searched in turn.
AString Expand(const PropList& props, const AString& templateProp, const std::vector<AString>& pins,
               IProductNetlist& dialect, int& internalNets, std::span<const PropList* const> fallbacks,
               const AString& caption, bool quiet, bool& error)
{
    error = false;
    const Property* templ = FindTemplateProperty(props, fallbacks, templateProp);
    if (!templ) {
        // Without a template the counter is left as it was.
        error = true;
        return AString();
    }
    Expander expander(props, templateProp, pins, dialect, internalNets, fallbacks, caption, quiet);
    AString result;
    try {
        result = expander.Run(*templ);
    } catch (const QuietAbort&) {
        // This is where a quiet expansion that was ended early arrives. Its partial text is
        // dropped and the counter is not moved.
        error = true;
        return AString();
    }
    error = expander.Error();
    // With the counter at 5 and 2 as the highest number used, the next element starts at 8.
    // Numbers that were skipped are not used later. The sum is held at INT_MAX if it would pass
    // it.
    const long long advanced = static_cast<long long>(internalNets) + expander.HighestInternalNet() + 1;
    internalNets = advanced > INT_MAX ? INT_MAX : static_cast<int>(advanced);
    return result;
}

// A single fallback list (or none) as a list of lists.
std::span<const PropList* const> OneList(const PropList* const& fallback)
{
    // The span points at the caller's own pointer variable, which is why that is taken by
    // reference; a copy made here would be gone before Expand reads it.
    return fallback ? std::span<const PropList* const>(&fallback, 1) : std::span<const PropList* const>();
}

}  // namespace

// The previous values are kept so that scopes can nest. They are per thread, so a scope has to end
// on the thread it began on, the inner one first. The component is kept by pointer and must
// outlive the scope; it may be null.
ComponentPinsScope::ComponentPinsScope(const IComponent* component)
    : m_was(componentPins), m_wasComponent(pinsComponent)
{
    componentPins = true;
    pinsComponent = component;
}

ComponentPinsScope::~ComponentPinsScope()
{
    componentPins = m_was;
    pinsComponent = m_wasComponent;
}

// Puts a backslash before each character that a pass would act on, so that the text comes out of
// an expansion unchanged: "a@b" becomes "a\@b", which Pass1 copies and Scan turns back. Blanks are
// not protected, so a run of them outside quotes still becomes one.
AString EscapeTemplateText(const AString& text, wchar_t open, wchar_t close)
{
    static constexpr std::wstring_view kActive = L"\\@%$&*?~|()\"";
    AString out;
    out.reserve(text.size() + 8);
    for (wchar_t c : text) {
        if (c == open || c == close || kActive.find(c) != std::wstring_view::npos) out += L'\\';
        out += c;
    }
    return out;
}

wchar_t FindTemplateCharacter(const AString& text)
{
    // Wider than the set that EscapeTemplateText escapes by ':' and the single quote, but without
    // the dialect's own quote characters.
    static constexpr std::wstring_view kTemplateCharacters = L"@%?~*&():$|\\'\"";
    for (wchar_t c : text)
        if (kTemplateCharacters.find(c) != std::wstring_view::npos) return c;
    return 0;
}

// Gives a clause for a caller's message about the first such character, or an empty text when
// there is none.
AString TemplateCharacterFault(const AString& text)
{
    const wchar_t c = FindTemplateCharacter(text);
    if (!c) return AString();
    return AString(L"it holds '") + AString(std::wstring(1, c)) + L"', a character the netlist templates read as their own";
}

const Property* FindTemplateProperty(const PropList& props, std::span<const PropList* const> fallbacks,
                                     const AString& name)
{
    // The element's own list wins, even when its property has an empty text. The fallbacks follow
    // in order, and null entries are passed over.
    const Property* p = props.Find(name);
    for (size_t i = 0; !p && i < fallbacks.size(); ++i)
        if (fallbacks[i]) p = fallbacks[i]->Find(name);
    return p;
}

AString ExpandNetlistPropEx(const PropList& props, const AString& templateProp, const std::vector<AString>& pins,
                            IProductNetlist& dialect, int& internalNets, const PropList* fallback,
                            const AString& caption, bool quiet, bool& error)
{
    return Expand(props, templateProp, pins, dialect, internalNets, OneList(fallback), caption, quiet, error);
}

AString ExpandNetlistProp(const PropList& props, const AString& templateProp, const std::vector<AString>& pins,
                          IProductNetlist& dialect, int& internalNets, const PropList* fallback,
                          const AString& caption)
{
    // The error is not handed on; callers that need to know use ExpandNetlistPropEx.
    bool error = false;
    return Expand(props, templateProp, pins, dialect, internalNets, OneList(fallback), caption, false, error);
}

AString ExpandNetlistProp(const PropList& props, const AString& templateProp, const std::vector<AString>& pins,
                          IProductNetlist& dialect, int& internalNets, std::span<const PropList* const> fallbacks,
                          const AString& caption)
{
    bool error = false;
    return Expand(props, templateProp, pins, dialect, internalNets, fallbacks, caption, false, error);
}

// ---- many elements into one text ----

struct NetlistTemplateWriter::Plain {
    // A template as a flat list of steps, carried out from left to right. The steps hold nothing
    // of a single element, so one form serves the elements that share a template text.
    enum Kind { kLiteral, kPin, kInternalNet, kReference };
    struct Step {
        Kind kind;
        size_t number;  // pin or internal net
        AString text;   // literal text or property name
    };
    std::vector<Step> steps;
};

namespace {

// Most distinct template texts whose forms are kept; others are expanded in full.
constexpr size_t kMaxPlainForms = 4096;

// Characters the later passes act on, and '@', which the pass over a property value acts on:
// one bit per character code below 128, and the dialect's opening quote.
constexpr uint64_t ActedOnBit(wchar_t c) { return uint64_t(1) << (static_cast<unsigned>(c) % 64); }
// The low mask covers codes 0 to 63 and the high mask 64 to 127, so '@', code 64, is bit 0 of the
// high one. Parentheses are left out because the later passes read them only within a group that
// one of the listed characters opens.
constexpr uint64_t kActedOnLow = ActedOnBit(L'"') | ActedOnBit(L'$') | ActedOnBit(L'&') | ActedOnBit(L'*') |
                                 ActedOnBit(L'?');
constexpr uint64_t kActedOnHigh = ActedOnBit(L'@') | ActedOnBit(L'\\') | ActedOnBit(L'|') | ActedOnBit(L'~');

bool IsActedOn(wchar_t c, wchar_t open)
{
    if (c == open) return true;
    if (c < 64) return (kActedOnLow >> c) & 1;
    if (c < 128) return (kActedOnHigh >> (c - 64)) & 1;
    return false;
}

// Only decimal digits, at most nine of them.
bool SmallNumber(std::wstring_view s, size_t& number)
{
    // Nine digits keep the number at 999999999 or less, which fits an int, so the full expansion
    // reads the same number.
    if (s.empty() || s.size() > 9) return false;
    number = 0;
    for (wchar_t c : s) {
        if (c < L'0' || c > L'9') return false;
        number = number * 10 + static_cast<size_t>(c - L'0');
    }
    return true;
}

}  // namespace

NetlistTemplateWriter::NetlistTemplateWriter(IProductNetlist& dialect) : m_dialect(dialect)
{
    // The closing quote is not kept: without an opening quote before it, the passes treat it as
    // plain text.
    wchar_t close = L'}';
    m_dialect.GetQuoteChars(m_open, close);
}

NetlistTemplateWriter::~NetlistTemplateWriter() = default;

// Reads the template as the first pass does; the text is plain when that pass meets nothing
// but literal text, pin and internal-net references and property references, and the literal
// text holds nothing the later passes act on.
std::unique_ptr<NetlistTemplateWriter::Plain> NetlistTemplateWriter::ReadPlain(const AString& t, wchar_t open)
{
    auto plain = std::make_unique<Plain>();
    AString literal;
    // The literal gathered so far goes in before the new step, which keeps the template's order.
    // It is cleared explicitly because a moved-from text has no defined content.
    auto add = [&](Plain::Kind kind, size_t number, AString text) {
        if (!literal.empty()) plain->steps.push_back({Plain::kLiteral, 0, std::move(literal)});
        literal.clear();
        plain->steps.push_back({kind, number, std::move(text)});
    };
    const size_t n = t.size();
    bool pieceEmpty = true;
    size_t i = 0;
    while (i < n) {
        const wchar_t c = t[i];
        if (c == L' ' || c == L',') {
            literal += c;
            pieceEmpty = true;
            ++i;
        } else if (c == open || c == L'\\') {
            // Quotes and escapes change how the text after them is read, so such a template is
            // left to the full expansion.
            return nullptr;
        } else if (c == L'%' && pieceEmpty) {
            size_t k = t.find_first_of(L" ,", i + 1);
            if (k == npos) k = n;
            const std::wstring_view r = std::wstring_view(t).substr(i + 1, k - i - 1);
            size_t number = 0;
            const bool internal = !r.empty() && r[0] == L'_';
            // A reference that is not a small number is refused here, so that the full expansion
            // can post its messages about it.
            if (!SmallNumber(internal ? r.substr(1) : r, number)) return nullptr;
            add(internal ? Plain::kInternalNet : Plain::kPin, number, AString());
            literal += k < n ? t[k] : L' ';
            i = k < n ? k + 1 : n;
        } else if (c == L'@') {
            pieceEmpty = true;
            const size_t j = i + 1;
            if (j < n && t[j] == L'(') {
                const size_t k = t.find(L')', j + 1);
                if (k == npos) return nullptr;
                add(Plain::kReference, 0, t.substr(j + 1, k - j - 1));
                i = k + 1;
            } else {
                // The characters that end a name must stay the same as in TemplateReference, or
                // the two ways would read different property names.
                size_t k = t.find_first_of(L" &()*,=?\\~", j);
                if (k == npos) k = n;
                add(Plain::kReference, 0, t.substr(j, k - j));
                if (k < n) {
                    literal += t[k];
                    pieceEmpty = t[k] == L' ' || t[k] == L',';
                }
                i = k < n ? k + 1 : n;
            }
        } else {
            literal += c;
            pieceEmpty = false;
            ++i;
        }
    }
    if (!literal.empty()) plain->steps.push_back({Plain::kLiteral, 0, std::move(literal)});
    // Also catches a character such as '*' that ended a property name and was taken as literal.
    // Property values are not known yet; AppendInserted tests them for each element.
    for (const Plain::Step& step : plain->steps)
        if (step.kind == Plain::kLiteral)
            for (wchar_t c : step.text)
                if (IsActedOn(c, open)) return nullptr;
    return plain;
}

const NetlistTemplateWriter::Plain* NetlistTemplateWriter::PlainForm(const AString& text)
{
    // Neighbouring elements often share a template, which saves the map lookup. The pointer refers
    // to a key in `m_forms` and relies on keys staying in place as the map grows. A null form is
    // kept too, so a template that is not plain is read only once.
    if (m_lastText && *m_lastText == text) return m_lastForm;
    auto it = m_forms.find(text);
    if (it == m_forms.end()) {
        if (m_forms.size() >= kMaxPlainForms) return nullptr;
        it = m_forms.emplace(text, ReadPlain(text, m_open)).first;
    }
    m_lastText = &it->first;
    m_lastForm = it->second.get();
    return m_lastForm;
}

bool NetlistTemplateWriter::AppendInserted(AString& out, size_t start, std::wstring_view text) const
{
    // The whole text is checked before anything is appended, so a false result leaves `out` as it
    // was.
    bool blank = false;
    for (wchar_t c : text) {
        if (c == L' ')
            blank = true;
        else if (IsActedOn(c, m_open))
            return false;
    }
    if (!blank) {
        out.append(text);
        return true;
    }
    // Does at once what Pass3 does afterwards: with "R1 " written, " 5  k" gives "R1 5 k". Blanks
    // are judged from `start`, so what stood in `out` before this element has no influence.
    for (wchar_t c : text)
        if (c != L' ' || (out.size() > start && out.back() != L' ')) out += c;
    return true;
}

bool NetlistTemplateWriter::AppendPlain(AString& out, const Plain& plain, const Property& templ,
                                        const PropList& props, std::span<const PropList* const> fallbacks,
                                        const std::vector<AString>& pins, int& internalNets, const AString& caption)
{
    const size_t start = out.size();
    // Counted before blanks are collapsed, because the full expansion applies its limit to the
    // uncollapsed text. Beyond the limit, that expansion takes over and records the failure.
    size_t firstPass = 0;  // the length of the first pass's text
    long long highest = -1;
    for (const Plain::Step& step : plain.steps) {
        switch (step.kind) {
        case Plain::kLiteral:
            // The result needs no check, as ReadPlain has refused literals with characters that
            // AppendInserted would reject.
            AppendInserted(out, start, step.text);
            firstPass += step.text.size();
            break;
        case Plain::kPin:
            // A pin on no net is told by the whole expansion.
            if (step.number >= pins.size() || pins[step.number].empty() ||
                !AppendInserted(out, start, pins[step.number]))
                return false;
            firstPass += pins[step.number].size();
            break;
        case Plain::kInternalNet: {
            const std::wstring net = L"inet_" + std::to_wstring(static_cast<long long>(internalNets) +
                                                                static_cast<long long>(step.number));
            AppendInserted(out, start, net);
            firstPass += net.size();
            highest = std::max(highest, static_cast<long long>(step.number));
            break;
        }
        case Plain::kReference: {
            const Property* p = FindTemplateProperty(props, fallbacks, step.text);
            // A component's field naming a property it lacks is told by the whole expansion.
            if (!p && componentPins) return false;
            // Outside a ComponentPinsScope a missing property adds nothing, as in ExpandReference.
            if (!p) break;
            if (p == &templ) return false;  // the template refers to itself
            bool ok = true;
            // The raw flag is false because raw expansion starts only within escaped quotes, which
            // a plain template does not have. A value holding '@' is rejected below, so nested
            // references and cycles go to the full expansion.
            const AString value = m_dialect.GetPropertyValueText(p, ok, false, caption);
            if (!ok || !AppendInserted(out, start, value)) return false;
            firstPass += value.size();
            break;
        }
        }
        if (firstPass > kMaxExpandedLength) return false;
    }
    // The counter moves only on success, so a full expansion after a false result starts from the
    // same number.
    const long long advanced = static_cast<long long>(internalNets) + highest + 1;
    internalNets = advanced > INT_MAX ? INT_MAX : static_cast<int>(advanced);
    return true;
}

bool NetlistTemplateWriter::Append(AString& out, const PropList& props, std::span<const PropList* const> fallbacks,
                                   const AString& templateProp, const std::vector<AString>& pins, int& internalNets,
                                   const AString& caption)
{
    const Property* templ = FindTemplateProperty(props, fallbacks, templateProp);
    // The only case that gives false, with `out` unchanged.
    if (!templ) return false;
    const size_t start = out.size();
    if (const Plain* plain = PlainForm(templ->GetText()))
        if (AppendPlain(out, *plain, *templ, props, fallbacks, pins, internalNets, caption)) return true;
    // Removes what AppendPlain wrote before it gave up; otherwise the beginning of the statement
    // would stand twice.
    out.resize(start);
    out += ExpandNetlistProp(props, templateProp, pins, m_dialect, internalNets, fallbacks, caption);
    return true;
}
