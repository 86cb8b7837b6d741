#include "platform/host/core/ScriptArgInfo.h"

#include <limits>

bool ScriptArgInfo::GetValue(bool& value) const {
    if (kind_ != kBool && kind_ != kInt) return false;
    value = int_ != 0;
    return true;
}

bool ScriptArgInfo::GetValue(int& value) const {
    if (kind_ == kBool || kind_ == kInt) {
        if (int_ < std::numeric_limits<int>::min() || int_ > std::numeric_limits<int>::max()) return false;
        value = static_cast<int>(int_);
        return true;
    }
    if (kind_ == kDouble) {
        if (!(double_ >= std::numeric_limits<int>::min() && double_ <= std::numeric_limits<int>::max())) return false;
        value = static_cast<int>(double_);
        return true;
    }
    return false;
}

bool ScriptArgInfo::GetValue(double& value) const {
    if (kind_ == kDouble) value = double_;
    else if (kind_ == kInt || kind_ == kBool) value = static_cast<double>(int_);
    else return false;
    return true;
}

bool ScriptArgInfo::GetValue(AString& value) const {
    if (kind_ != kString) return false;
    value = text_;
    return true;
}

AString ScriptArgInfo::ToScriptText() const {
    AString text;
    if (!name_.empty()) text = name_ + L"=";
    switch (kind_) {
        case kEmpty: break;
        case kBool: text += int_ ? L"true" : L"false"; break;
        case kInt: text += AString::Format("%lld", int_); break;
        case kDouble: text += AString::Format("%.15g", double_); break;
        case kString: {
            AString quoted = text_;
            quoted.Replace(L"\"", L"\"\"");
            text += L"\"" + quoted + L"\"";
            break;
        }
        case kList: {
            text += L"[";
            for (size_t i = 0; i < list_.size(); ++i) {
                if (i) text += L", ";
                text += list_[i].ToScriptText();
            }
            text += L"]";
            break;
        }
    }
    return text;
}

bool ScriptArgInfo::operator==(const ScriptArgInfo& o) const {
    if (name_ != o.name_ || kind_ != o.kind_) return false;
    switch (kind_) {
        case kEmpty: return true;
        case kBool:
        case kInt: return int_ == o.int_;
        case kDouble: return double_ == o.double_ || (double_ != double_ && o.double_ != o.double_);
        case kString: return text_ == o.text_;
        case kList: return list_ == o.list_;
    }
    return false;
}
