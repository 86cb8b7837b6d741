// Stand-in for the host's script argument (ScriptArgInfo): one named argument of a
// recorded script command; a value, or a list of arguments.
#pragma once

#include <vector>

#include "platform/host/core/AString.h"

class ScriptArgInfo {
public:
    enum Kind { kEmpty, kBool, kInt, kDouble, kString, kList };

    ScriptArgInfo() = default;
    ScriptArgInfo(const AString& name, bool value) : name_(name), kind_(kBool), int_(value ? 1 : 0) {}
    ScriptArgInfo(const AString& name, int value) : name_(name), kind_(kInt), int_(value) {}
    ScriptArgInfo(const AString& name, long value) : name_(name), kind_(kInt), int_(value) {}
    ScriptArgInfo(const AString& name, double value) : name_(name), kind_(kDouble), double_(value) {}
    ScriptArgInfo(const AString& name, const AString& value) : name_(name), kind_(kString), text_(value) {}
    ScriptArgInfo(const AString& name, const wchar_t* value) : ScriptArgInfo(name, AString(value)) {}
    ScriptArgInfo(const AString& name, const char* value) : ScriptArgInfo(name, AString(value)) {}
    ScriptArgInfo(const AString& name, const std::vector<ScriptArgInfo>& list)
        : name_(name), kind_(kList), list_(list) {}

    const AString& GetName() const { return name_; }
    void SetName(const AString& name) { name_ = name; }
    Kind GetKind() const { return kind_; }

    // Typed reads: true when the argument holds that kind (numbers convert between
    // int and double; a bool reads as an int).
    bool GetValue(bool& value) const;
    bool GetValue(int& value) const;
    bool GetValue(double& value) const;
    bool GetValue(AString& value) const;
    const std::vector<ScriptArgInfo>& GetList() const { return list_; }
    std::vector<ScriptArgInfo>& GetList() { return list_; }

    // The argument as text for the script record: numbers in decimal, texts quoted,
    // lists in brackets, "name=" in front of named arguments.
    AString ToScriptText() const;

    bool operator==(const ScriptArgInfo& o) const;

private:
    AString name_;
    Kind kind_ = kEmpty;
    long long int_ = 0;
    double double_ = 0.0;
    AString text_;
    std::vector<ScriptArgInfo> list_;
};
