// Stand-in for the host's script argument (ScriptArgInfo): one named argument of a
// recorded script command; a value, a list, or a named block of arguments.
#pragma once

#include <memory>
#include <vector>

#include "platform/host/core/AString.h"

namespace io {
class CBlock;
}

class ScriptArgInfo {
public:
    enum Kind { kEmpty = 0, kBool = 1, kInt = 2, kDouble = 3, kString = 4, kList = 5, kBlock = 6 };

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
    // A named block of arguments.
    static ScriptArgInfo MakeBlock(const AString& name, const std::vector<ScriptArgInfo>& elements) {
        ScriptArgInfo a(name, elements);
        a.kind_ = kBlock;
        return a;
    }
    // A block of the project-file format as one argument (named as the block).
    explicit ScriptArgInfo(const io::CBlock& block);

    const AString& GetName() const { return name_; }
    void SetName(const AString& name) { name_ = name; }
    Kind GetKind() const { return kind_; }

    // Typed reads: true when the argument holds that kind (numbers convert between
    // int and double; a bool reads as an int).
    bool GetValue(bool& value) const;
    bool GetValue(int& value) const;
    bool GetValue(double& value) const;
    bool GetValue(AString& value) const;
    // Elements of a list or of a block made of arguments.
    const std::vector<ScriptArgInfo>& GetList() const { return list_; }
    std::vector<ScriptArgInfo>& GetList() { return list_; }
    // The project-file block the argument was made from, or null.
    const io::CBlock* GetBlock() const { return block_.get(); }

    // Writes the argument into a block of the project-file format: a block argument made
    // from a block gives a copy of it; a block or list of arguments gives its elements
    // (named values; a named list of unnamed values as one function item with those
    // arguments; nested blocks for other lists and blocks); a named value gives one
    // named value. False when an element has no name (it could not be read back).
    bool ExportVariant(io::CBlock& block) const;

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
    std::shared_ptr<const io::CBlock> block_;
};
