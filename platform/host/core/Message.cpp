#include "platform/host/core/Message.h"

#include <mutex>

namespace {

std::mutex& LibraryMutex() {
    static std::mutex m;
    return m;
}

std::map<int, AString>& Libraries() {
    static std::map<int, AString> libraries;
    return libraries;
}

// Packed form: "BRVMSG1|" then fields separated by '|'; texts escape '\' and '|'.
void AppendField(AString& out, const AString& text) {
    out.push_back(L'|');
    for (wchar_t c : text) {
        if (c == L'\\' || c == L'|') out.push_back(L'\\');
        out.push_back(c);
    }
}

void AppendField(AString& out, long long value) { AppendField(out, AString(std::to_wstring(value))); }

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

void BrevixMessage::AddArgument(double value, int flag) { AddArgument(AString::Format("%.15g", value), flag); }

bool BrevixMessage::operator==(const BrevixMessage& o) const {
    return severity_ == o.severity_ && library_ == o.library_ && index_ == o.index_ && id_ == o.id_ &&
           elementKind_ == o.elementKind_ && text1_ == o.text1_ && text2_ == o.text2_ &&
           arguments_ == o.arguments_ && argumentFlags_ == o.argumentFlags_ && messageText_ == o.messageText_;
}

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
    for (size_t i = 0; i < arguments_.size(); ++i) {
        AppendField(out, argumentFlags_[i]);
        AppendField(out, arguments_[i]);
    }
    return out;
}

bool BrevixMessage::Unpack(const AString& packed) {
    std::vector<AString> f;
    if (!SplitFields(packed, f) || f.size() < 10 || f[0] != L"BRVMSG1") return false;
    BrevixMessage m;
    int count = 0;
    if (!ToInt(f[1], m.severity_) || !ToInt(f[2], m.library_) || !ToInt(f[3], m.index_) || !ToInt(f[4], m.id_) ||
        !ToInt(f[5], m.elementKind_) || !ToInt(f[9], count) || count < 0)
        return false;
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
