/*
 * Carries messages as plain data and keeps the shared tables of library names and message texts.
 * Pack flattens a message into one escaped text; Unpack splits that text, checks it and only then
 * replaces the message. The tables are two maps, one keyed by library base and one by base and
 * number, and the functions that register or look up entries take the same mutex.
 * FormatMessageText uses neither table: it puts arguments into whatever text it is handed.
 */
#include "platform/host/core/Message.h"
#include "platform/host/core/MessageTexts.h"

#include <climits>
#include <mutex>
#include <utility>

namespace {

// Built on first use, as both maps are, so a registration made while another file's static objects
// are initialised finds it ready.
std::mutex& LibraryMutex() {
    static std::mutex m;
    return m;
}

// The simulator engine's message library: the host holds its texts. Each takes the values
// of the engine's error record in the order of the record's argument format.
constexpr int kEngineLibrary = 7000;

// Hands out the map itself, so a caller must hold LibraryMutex for as long as it uses the
// reference or an iterator.
std::map<int, AString>& Libraries() {
    static std::map<int, AString> libraries{{kEngineLibrary, AString(L"Simulator engine")}};
    return libraries;
}

std::map<std::pair<int, int>, AString>& Texts() {
    static std::map<std::pair<int, int>, AString> texts{
        {{kEngineLibrary, 1}, AString(L"The netlist has an error at line %1.")},
        {{kEngineLibrary, 2}, AString(L"The analysis did not converge in %1 iterations.")},
        {{kEngineLibrary, 3}, AString(L"%1 nodes of the circuit have no DC path to ground.")},
        {{kEngineLibrary, 4}, AString(L"The value %1 of %2 is out of range.")},
    };
    return texts;
}

// Packed form: "BRVMSG1|" then fields separated by '|'; texts escape '\' and '|'.
void AppendField(AString& out, const AString& text) {
    out.push_back(L'|');
    for (wchar_t c : text) {
        // A backslash before either special character keeps it part of the field: a|b is written
        // as a\|b.
        if (c == L'\\' || c == L'|') out.push_back(L'\\');
        out.push_back(c);
    }
}

void AppendField(AString& out, long long value) { AppendField(out, AString(std::to_wstring(value))); }

// Undoes the escaping while it splits. Empty fields are kept, so n unescaped separators give n + 1
// fields; a text that ends in a lone backslash is refused.
bool SplitFields(const AString& packed, std::vector<AString>& fields) {
    AString cur;
    bool escape = false;
    for (wchar_t c : packed) {
        if (escape) {
            cur.push_back(c);
            escape = false;
        } else if (c == L'\\') {
            escape = true;
        } else if (c == L'|') {
            fields.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (escape) return false;
    fields.push_back(cur);
    return true;
}

bool ToInt(const AString& s, int& v) { return s.IsNumber(v, 10); }

}  // namespace

void BrevixMessage::AddArgument(const AString& value, int flag) {
    arguments_.push_back(value);
    argumentFlags_.push_back(flag);
}

void BrevixMessage::AddArgument(int value, int flag) { AddArgument(AString::Format("%d", value), flag); }

// Up to fifteen significant digits keep 0.1 as "0.1"; seventeen would show 0.10000000000000001.
void BrevixMessage::AddArgument(double value, int flag) { AddArgument(AString::Format("%.15g", value), flag); }

bool BrevixMessage::operator==(const BrevixMessage& o) const {
    return severity_ == o.severity_ && library_ == o.library_ && index_ == o.index_ && id_ == o.id_ &&
           elementKind_ == o.elementKind_ && text1_ == o.text1_ && text2_ == o.text2_ &&
           arguments_ == o.arguments_ && argumentFlags_ == o.argumentFlags_ && messageText_ == o.messageText_;
}

// The order of the fields is the format: Unpack reads them by position, so a change here needs the
// same change there.
AString BrevixMessage::Pack() const {
    AString out(L"BRVMSG1");
    AppendField(out, severity_);
    AppendField(out, library_);
    AppendField(out, index_);
    AppendField(out, id_);
    AppendField(out, elementKind_);
    AppendField(out, text1_);
    AppendField(out, text2_);
    AppendField(out, messageText_);
    AppendField(out, static_cast<long long>(arguments_.size()));
    // Both vectors have the same length because AddArgument always appends to both.
    for (size_t i = 0; i < arguments_.size(); ++i) {
        AppendField(out, argumentFlags_[i]);
        AppendField(out, arguments_[i]);
    }
    return out;
}

bool BrevixMessage::Unpack(const AString& packed) {
    std::vector<AString> f;
    // Ten is the tag plus the nine fixed fields, the count of a message without arguments.
    if (!SplitFields(packed, f) || f.size() < 10 || f[0] != L"BRVMSG1") return false;
    // Filled aside, so a bad field further on leaves this message as it was.
    BrevixMessage m;
    int count = 0;
    if (!ToInt(f[1], m.severity_) || !ToInt(f[2], m.library_) || !ToInt(f[3], m.index_) || !ToInt(f[4], m.id_) ||
        !ToInt(f[5], m.elementKind_) || !ToInt(f[9], count) || count < 0)
        return false;
    // Each argument takes two fields, so two arguments need exactly 14. This check also keeps the
    // indexes in the loop below within range.
    if (f.size() != 10 + 2 * static_cast<size_t>(count)) return false;
    m.text1_ = f[6];
    m.text2_ = f[7];
    m.messageText_ = f[8];
    for (int i = 0; i < count; ++i) {
        int flag = 0;
        if (!ToInt(f[10 + 2 * i], flag)) return false;
        m.AddArgument(f[11 + 2 * i], flag);
    }
    *this = std::move(m);
    return true;
}

void RegisterMessageLibrary(int base, const char* name) {
    std::lock_guard<std::mutex> lock(LibraryMutex());
    Libraries()[base] = AString(name ? name : "");
}

AString GetMessageLibraryName(int base) {
    std::lock_guard<std::mutex> lock(LibraryMutex());
    auto it = Libraries().find(base);
    return it == Libraries().end() ? AString() : it->second;
}

void RegisterMessageText(int base, int number, const AString& text) {
    std::lock_guard<std::mutex> lock(LibraryMutex());
    Texts()[{base, number}] = text;
}

// The text is copied while the lock is held, so a later registration cannot change what the caller
// got.
AString GetRegisteredMessageText(int base, int number) {
    std::lock_guard<std::mutex> lock(LibraryMutex());
    auto it = Texts().find({base, number});
    return it == Texts().end() ? AString() : it->second;
}

bool HasMessageTexts(int base) {
    std::lock_guard<std::mutex> lock(LibraryMutex());
    // Finds the first key at or after the smallest possible one of this base. That key may belong
    // to a higher base, hence the comparison that follows.
    auto it = Texts().lower_bound({base, INT_MIN});
    return it != Texts().end() && it->first.first == base;
}

// With the arguments a and b, "%2 of %1%%" gives "b of a%". Inserted arguments are not scanned
// again, so a % inside one stays as it is.
AString FormatMessageText(const AString& text, const std::vector<AString>& arguments) {
    AString out;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c != L'%' || i + 1 >= text.size()) {
            out.push_back(c);
            continue;
        }
        if (text[i + 1] == L'%') {
            out.push_back(L'%');
            ++i;
            continue;
        }
        size_t end = i + 1;
        size_t number = 0;
        // Stopping once the number reaches 1000 keeps a long run of digits from overflowing it.
        while (end < text.size() && text[end] >= L'0' && text[end] <= L'9' && number < 1000)
            number = number * 10 + static_cast<size_t>(text[end++] - L'0');
        // A % that names no argument stays in the text; its digits follow as ordinary characters
        // in the next passes.
        if (end == i + 1 || number == 0 || number > arguments.size()) {
            out.push_back(c);
            continue;
        }
        out += arguments[number - 1];
        i = end - 1;
    }
    return out;
}
