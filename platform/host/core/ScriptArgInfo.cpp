/*
 * Converts a script argument, a tree of named scalars, lists and blocks, into block items, typed
 * values or script text. ExportVariant and ExportElement call each other to walk the tree: the
 * first handles a container's contents, the second adds one element to its parent. A block is held
 * either as a finished io::CBlock in block_ or as elements in list_, and export, text and
 * comparison each look at block_ first.
 */
#include "platform/host/core/ScriptArgInfo.h"

#include <limits>

#include "platform/host/core/Block.h"

// The block is copied once into a const object; copies of this argument can share it because
// nobody can change it through block_.
ScriptArgInfo::ScriptArgInfo(const io::CBlock& block)
    : name_(block.Name()), kind_(kBlock), block_(std::make_shared<const io::CBlock>(block)) {}

namespace {

bool IsScalar(const ScriptArgInfo& e) {
    return e.GetKind() != ScriptArgInfo::kList && e.GetKind() != ScriptArgInfo::kBlock && e.GetKind() != ScriptArgInfo::kEmpty;
}

io::CBlock_value ScalarValue(const ScriptArgInfo& e) {
    bool b = false;
    int i = 0;
    double d = 0;
    AString s;
    if (e.GetKind() == ScriptArgInfo::kBool && e.GetValue(b)) return io::CBlock_value(b);
    if (e.GetKind() == ScriptArgInfo::kInt) {
        // An integer outside the range of int is written as a double: 3000000000 fails the int
        // read and goes out as 3000000000.0.
        if (e.GetValue(i)) return io::CBlock_value(i);
        e.GetValue(d);
        return io::CBlock_value(d);
    }
    if (e.GetKind() == ScriptArgInfo::kDouble && e.GetValue(d)) return io::CBlock_value(d);
    e.GetValue(s);
    return io::CBlock_value(s);
}

bool ExportElement(const ScriptArgInfo& e, io::CBlock& out) {
    if (e.GetKind() == ScriptArgInfo::kList && !e.GetName().empty()) {
        bool plain = true;
        // One named or non-scalar element is enough to make the list a nested block. So r=[1, 2]
        // becomes r(1, 2), while r=[1, x=2] is tried as a block and fails, since the 1 has no name
        // to be stored under.
        for (const ScriptArgInfo& x : e.GetList()) plain = plain && IsScalar(x) && x.GetName().empty();
        if (plain) {  // a list of values: one function item with positional arguments
            io::CBlock_func func(e.GetName());
            for (const ScriptArgInfo& x : e.GetList()) func << ScalarValue(x);
            out << func;
            return true;
        }
    }
    switch (e.GetKind()) {
        case ScriptArgInfo::kList:
        case ScriptArgInfo::kBlock: {
            io::CBlock nested(e.GetName());
            if (!e.ExportVariant(nested)) return false;
            // Exporting a held block replaces all of nested, its name included, so the element's
            // own name is set again.
            nested.SetName(e.GetName());
            out << nested;
            return true;
        }
        case ScriptArgInfo::kEmpty: return false;
        default: break;
    }
    if (e.GetName().empty()) return false;
    out << io::CBlock_named_value(e.GetName(), ScalarValue(e));
    return true;
}

}  // namespace

bool ScriptArgInfo::ExportVariant(io::CBlock& block) const {
    if (block_) {
        block = *block_;
        return true;
    }
    if (kind_ == kList || kind_ == kBlock) {
        // A name the caller has already given the block is kept.
        if (block.Name().empty()) block.SetName(name_);
        for (const ScriptArgInfo& e : list_)
            if (!ExportElement(e, block)) return false;
        return true;
    }
    return ExportElement(*this, block);
}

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
        // Written as a negated range test so that NaN, which fails both comparisons, is refused
        // too. Within the range the fraction is cut off: 2.9 gives 2 and -2.9 gives -2.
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
    // Numbers are not turned into text here; ToScriptText does that.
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
            // A quote inside the text is doubled, so a"b is written as "a""b".
            quoted.Replace(L"\"", L"\"\"");
            text += L"\"" + quoted + L"\"";
            break;
        }
        case kBlock:
            if (block_) {
                // A held block is shown by its name only; its contents are not written out.
                text += L"<block " + block_->Name() + L">";
                break;
            }
            [[fallthrough]];
        case kList: {
            text += kind_ == kBlock ? L"{" : L"[";
            for (size_t i = 0; i < list_.size(); ++i) {
                if (i) text += L", ";
                text += list_[i].ToScriptText();
            }
            text += kind_ == kBlock ? L"}" : L"]";
            break;
        }
    }
    return text;
}

bool ScriptArgInfo::operator==(const ScriptArgInfo& o) const {
    // Kinds are compared without conversion, so the integer 1 and the double 1.0 are unequal.
    if (name_ != o.name_ || kind_ != o.kind_) return false;
    switch (kind_) {
        case kEmpty: return true;
        case kBool:
        case kInt: return int_ == o.int_;
        // NaN never equals itself, so two NaN values are matched explicitly; otherwise an argument
        // holding one would differ from its own copy.
        case kDouble: return double_ == o.double_ || (double_ != double_ && o.double_ != o.double_);
        case kString: return text_ == o.text_;
        case kList: return list_ == o.list_;
        case kBlock:
            // A held block equals only another held block, never one built from elements, even if
            // both would export the same items.
            if (block_ || o.block_) return block_ && o.block_ && *block_ == *o.block_;
            return list_ == o.list_;
    }
    return false;
}
