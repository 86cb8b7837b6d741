// The host's block format: values, items, blocks, lookups, and blocks on token streams.
#include "platform/host/core/Block.h"

#include "platform/host/core/ControlCharacter.h"

#include "platform/host/core/BlockPool.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace io {

namespace {

inline bool EqualNoCase(const AString& a, const AString& b)
{
    // Unequal lengths end the comparison at once, as folding here maps one character to one
    // character. Two ASCII characters are folded by adding 32 to capitals: 'K' (75) becomes 107
    // and matches 'k', while '[' (91) is no letter, stays 91 and differs from '{' (123). Pairs
    // with a character from 128 up go through AString::FoldCase.
    const size_t n = a.size();
    if (n != b.size()) return false;
    const wchar_t* pa = a.data();
    const wchar_t* pb = b.data();
    for (size_t i = 0; i < n; ++i) {
        wchar_t x = pa[i], y = pb[i];
        if (x == y) continue;
        if (x < 128 && y < 128) {
            if (x >= L'A' && x <= L'Z') x = static_cast<wchar_t>(x + 32);
            if (y >= L'A' && y <= L'Z') y = static_cast<wchar_t>(y + 32);
            if (x != y) return false;
        } else if (AString::FoldCase(x) != AString::FoldCase(y)) {
            return false;
        }
    }
    return true;
}

uint64_t Bits(double v)
{
    // Lets doubles be compared by representation: a NaN equals a NaN with the same bits, and 0.0
    // differs from -0.0, which the == of double would answer the other way round.
    uint64_t b;
    std::memcpy(&b, &v, 8);
    return b;
}

std::string Utf8(const AString& s) { return s.UTF8(); }

}  // namespace

// ---------------------------------------------------------------- CBlock_value

CBlock_value::CBlock_value(const AString& text, CToken::TTokenType type)
    : m_type(type == CToken::kWord ? CToken::kWord : CToken::kString), m_text(NewText(text))
{
}

CBlock_value::CBlock_value(const unsigned short* utf16) : m_type(CToken::kString), m_text(nullptr)
{
    // A null pointer leaves m_text null, which Text() reads as an empty text.
    if (!utf16) return;
    AString text;
    for (const unsigned short* p = utf16; *p; ++p) {
        uint32_t c = *p;
        // Joins a surrogate pair into one character: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600. Reading p[1] stays inside the text because *p is not the terminator. A
        // surrogate without its partner is kept as it stands.
        if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(p[1]) - 0xDC00);
            ++p;
        }
        text.push_back(static_cast<wchar_t>(c));
    }
    m_text = NewText(std::move(text));
}

CBlock_value::CBlock_value(const CBlock_value& o) : m_type(o.m_type), m_long(o.m_long)
{
    // The copy gets a text of its own even when the source's text belongs to a pool, so it can
    // outlive that pool. For other types the copied m_long has already carried the value, since
    // the number and the text pointer share storage.
    if (IsText()) m_text = o.m_text ? new AString(*o.m_text) : nullptr;
}

CBlock_value::CBlock_value(CBlock_value&& o) noexcept : m_type(o.m_type), m_long(o.m_long)
{
    // Copying m_long has already taken over the text pointer, as they share storage. What remains
    // is to settle who owns the text: either this value makes its own copy, or the source lets go
    // of its pointer.
    if (!IsText()) return;
    if (o.m_sharedText)
        m_text = o.m_text ? new AString(*o.m_text) : nullptr;  // a pool's text is not taken away
    else
        o.m_text = nullptr;  // the moved-from value is an empty text of its type
}

CBlock_value& CBlock_value::operator=(const CBlock_value& o)
{
    if (this != &o) {
        // Copying first means that a failed allocation leaves this value as it was.
        CBlock_value copy(o);
        *this = std::move(copy);
    }
    return *this;
}

CBlock_value& CBlock_value::operator=(CBlock_value&& o) noexcept
{
    if (this != &o) {
        CBlock_value moved(std::move(o));
        // The old text is deleted while m_type and m_sharedText still describe it; a pool's text
        // is left alone. After that the fields may be overwritten.
        if (IsText() && !m_sharedText) delete m_text;
        m_type = moved.m_type;
        // The temporary made above owns its text in either case, so the result is not shared. Its
        // pointer is then cleared, or the temporary's destructor would free the text just taken.
        m_sharedText = false;
        m_long = moved.m_long;
        if (IsText()) moved.m_text = nullptr;
    }
    return *this;
}

const AString& CBlock_value::Text() const
{
    // A null m_text stands for an empty text, and numbers have none, so callers get a valid
    // reference whatever the type.
    static const AString empty;
    return IsText() && m_text ? *m_text : empty;
}

bool CBlock_value::Query(bool& v) const
{
    // Integers pass as a bool just when they are 0 or 1: an int 2 is refused rather than read as
    // true. As in the other overloads, a refusal leaves v unchanged.
    switch (m_type) {
    case CToken::kBool: v = m_bool; return true;
    case CToken::kInt: if (m_int == 0 || m_int == 1) { v = m_int == 1; return true; } return false;
    case CToken::kUnsigned: if (m_unsigned <= 1) { v = m_unsigned == 1; return true; } return false;
    case CToken::kLong: if (m_long == 0 || m_long == 1) { v = m_long == 1; return true; } return false;
    default: return false;
    }
}

bool CBlock_value::Query(int& v) const
{
    switch (m_type) {
    case CToken::kBool: v = m_bool ? 1 : 0; return true;
    case CToken::kInt: v = m_int; return true;
    // Range checks come before the narrowing casts, so an unsigned 3000000000 is refused instead
    // of turning negative. Doubles and texts are not converted to integers at all, not even 1.0.
    case CToken::kUnsigned: if (m_unsigned <= 0x7FFFFFFFu) { v = static_cast<int>(m_unsigned); return true; } return false;
    case CToken::kLong:
        if (m_long >= std::numeric_limits<int32_t>::min() && m_long <= std::numeric_limits<int32_t>::max()) {
            v = static_cast<int>(m_long);
            return true;
        }
        return false;
    default: return false;
    }
}

bool CBlock_value::Query(unsigned int& v) const
{
    switch (m_type) {
    case CToken::kBool: v = m_bool ? 1u : 0u; return true;
    case CToken::kInt: if (m_int >= 0) { v = static_cast<unsigned>(m_int); return true; } return false;
    case CToken::kUnsigned: v = m_unsigned; return true;
    case CToken::kLong:
        if (m_long >= 0 && m_long <= static_cast<int64_t>(std::numeric_limits<uint32_t>::max())) {
            v = static_cast<unsigned>(m_long);
            return true;
        }
        return false;
    default: return false;
    }
}

bool CBlock_value::Query(long& v) const
{
    switch (m_type) {
    case CToken::kBool: v = m_bool ? 1 : 0; return true;
    case CToken::kInt: v = m_int; return true;
    case CToken::kUnsigned: v = static_cast<long>(m_unsigned); return true;
    case CToken::kLong: v = static_cast<long>(m_long); return true;
    default: return false;
    }
}

bool CBlock_value::Query(double& v) const
{
    // Unlike the integer overloads, this one refuses a bool.
    switch (m_type) {
    case CToken::kInt: v = m_int; return true;
    case CToken::kUnsigned: v = m_unsigned; return true;
    case CToken::kLong: {
        // Only longs that a double holds exactly.
        const double d = static_cast<double>(m_long);
        // The long 9007199254740993 (2^53 + 1) becomes 9007199254740992 as a double, so the way
        // back differs and it is refused. The largest long rounds up to 2^63, which does not fit
        // an int64_t; it must be caught before the cast, whose result would be undefined.
        if (d >= 9223372036854775808.0 || static_cast<int64_t>(d) != m_long) return false;
        v = d;
        return true;
    }
    case CToken::kDouble: v = m_double; return true;
    default: return false;
    }
}

bool CBlock_value::Query(AString& v) const
{
    if (!IsText()) return false;
    v = Text();
    return true;
}

bool CBlock_value::operator==(const CBlock_value& o) const
{
    // The type counts as part of the value: an int 1 is not equal to an unsigned 1, nor a word to
    // a string with the same characters.
    if (m_type != o.m_type) return false;
    switch (m_type) {
    case CToken::kBool: return m_bool == o.m_bool;
    case CToken::kInt: return m_int == o.m_int;
    case CToken::kUnsigned: return m_unsigned == o.m_unsigned;
    case CToken::kLong: return m_long == o.m_long;
    case CToken::kDouble: return Bits(m_double) == Bits(o.m_double);
    default: return Text() == o.Text();
    }
}

void CBlock_value::ToToken(CToken& t) const
{
    switch (m_type) {
    case CToken::kBool: t.SetBool(m_bool); break;
    case CToken::kInt: t.SetInt(m_int); break;
    case CToken::kUnsigned: t.SetUnsigned(m_unsigned); break;
    case CToken::kLong: t.SetLong(m_long); break;
    case CToken::kDouble: t.SetDouble(m_double); break;
    default: t.SetType(m_type); t.Text() = Text(); break;
    }
}

bool CBlock_value::FromToken(CToken&& t, CBlock_value& v)
{
    // Symbols, block marks and other tokens without a value give false, with both t and v
    // untouched. ReadValue relies on this to put the refused token back.
    switch (t.Type()) {
    case CToken::kBool: v = CBlock_value(t.Bool()); return true;
    case CToken::kInt: { int x = t.Int(); v = CBlock_value(x); return true; }
    case CToken::kUnsigned: { unsigned x = t.Unsigned(); v = CBlock_value(x); return true; }
    case CToken::kLong: { long x = static_cast<long>(t.Long()); v = CBlock_value(x); return true; }
    case CToken::kDouble: v = CBlock_value(t.Double()); return true;
    case CToken::kString:
    case CToken::kWord: {
        CBlock_value text(std::move(t.Text()));
        // The text was built without its kind, so the token's type is set afterwards to keep words
        // and strings apart.
        text.m_type = t.Type();
        v = std::move(text);
        return true;
    }
    default: return false;
    }
}

// ---------------------------------------------------------------- items

static_assert(sizeof(CBlockName) == sizeof(void*), "a name is one word");

const AString& CBlockName::Empty()
{
    // One object for the whole program, so a shared name may point to it without regard to any
    // pool's life.
    static const AString empty;
    return empty;
}

CBlock_item::~CBlock_item() = default;

CBlock_func& CBlock_func::operator<<(const CBlock_value& value)
{
    AddArg(CBlock_value(value));
    return *this;
}

CBlock_func& CBlock_func::operator<<(const CBlock_named_value& value)
{
    AddArg(AString(value.Name()), CBlock_value(value.Value()));
    return *this;
}

void CBlock_func::AddArg(CBlock_value&& value)
{
    m_values.push_back(std::move(value));
    // m_names is either empty, while no argument has a name, or exactly as long as m_values. Once
    // it is in use, an unnamed argument needs a blank entry to keep the indexes in step.
    if (!m_names.empty()) m_names.emplace_back();
}

void CBlock_func::AddArg(AString&& name, CBlock_value&& value)
{
    // The first named argument brings m_names up to the length of m_values. For f(1, 2, x=3) the
    // third call finds two values, adds two blank entries and then the one for x, so index 2 means
    // x in both arrays.
    if (m_names.empty()) {
        m_names.reserve(m_values.size() + 1);
        for (size_t i = 0; i < m_values.size(); ++i) m_names.emplace_back();
    }
    m_values.push_back(std::move(value));
    m_names.push_back(ArgName{CBlockName(std::move(name)), true});
}

const CBlock_func& CBlock_func::operator>>(CBlock_named_value& value) const
{
    // Walks m_names, so a function whose arguments are all unnamed finds nothing. The first name
    // that matches without regard to case wins; if none does, the caller's value keeps what it
    // held.
    for (size_t i = 0; i < m_names.size(); ++i) {
        if (m_names[i].named && EqualNoCase(m_names[i].name.Get(), value.Name())) {
            value.SetValue(m_values[i]);
            m_found = true;
            return *this;
        }
    }
    m_found = false;
    return *this;
}

bool CBlock_func::operator==(const CBlock_func& o) const
{
    // Arguments must agree in order as well as in content, so f(a=1, b=2) and f(b=2, a=1) differ.
    if (Name() != o.Name() || Size() != o.Size()) return false;
    for (size_t i = 0; i < Size(); ++i)
        if (!((*this)[i] == o[i])) return false;
    return true;
}

namespace {
template <class T>
bool QueryArg(CBlock_func::const_iterator& it, T& value)
{
    if (it.AtEnd()) return false;
    const CBlock_func::Arg& a = *it;
    // The iterator moves on before the argument is judged, so a named argument or one of the wrong
    // type is used up although the answer is false. Only at the end does it stay in place.
    ++it;
    return !a.named && a.value.Query(value);
}
}  // namespace

bool QueryUnamedValues(CBlock_func::const_iterator& it, bool& value) { return QueryArg(it, value); }
bool QueryUnamedValues(CBlock_func::const_iterator& it, int& value) { return QueryArg(it, value); }
bool QueryUnamedValues(CBlock_func::const_iterator& it, unsigned int& value) { return QueryArg(it, value); }
bool QueryUnamedValues(CBlock_func::const_iterator& it, long& value) { return QueryArg(it, value); }
bool QueryUnamedValues(CBlock_func::const_iterator& it, double& value) { return QueryArg(it, value); }
bool QueryUnamedValues(CBlock_func::const_iterator& it, AString& value) { return QueryArg(it, value); }

CBlockPtr::CBlockPtr(const AString& name) : m_p(std::make_shared<CBlock>(name)) {}

// ---------------------------------------------------------------- CBlock

namespace {
std::shared_ptr<CBlock_item> CloneItem(const CBlock_item& item)
{
    // Uses ItemKind to choose the concrete type to copy. For a block this runs the CBlock copy
    // constructor, which calls back here for its items, so the whole subtree is duplicated.
    switch (item.ItemKind()) {
    case CBlock_item::kNamedValue: return std::make_shared<CBlock_named_value>(static_cast<const CBlock_named_value&>(item));
    case CBlock_item::kFunc: return std::make_shared<CBlock_func>(static_cast<const CBlock_func&>(item));
    default: return std::make_shared<CBlock>(static_cast<const CBlock&>(item));
    }
}
}  // namespace

namespace {
bool HoldsPool(const CBlock_item& item)
{
    // A block outside the pool can still have children inside it: the root that CBlockTreeBuilder
    // fills is an ordinary block whose items are pool nodes. That is why the search goes down
    // through the children.
    if (item.InPool()) return true;
    if (item.ItemKind() != CBlock_item::kBlock) return false;  // a value or argument copied out owns its text
    for (const auto& child : static_cast<const CBlock&>(item))
        if (HoldsPool(*child)) return true;
    return false;
}
}  // namespace

std::shared_ptr<CBlock_item> OwnedItem(const std::shared_ptr<CBlock_item>& item)
{
    // Copies only when a pool node is found in the tree. Otherwise the same shared item comes
    // back, so later changes to it are seen by both holders. Null is passed through.
    return item && HoldsPool(*item) ? CloneItem(*item) : item;
}

std::shared_ptr<CBlock> OwnedItem(const std::shared_ptr<CBlock>& block)
{
    return block && HoldsPool(*block) ? std::make_shared<CBlock>(*block) : block;
}

CBlock::CBlock(const CBlock& other) : CBlock_item(other), m_found(other.m_found), m_error(other.m_error)
{
    m_items.reserve(other.m_items.size());
    // Items are cloned, not shared, so changing the copy leaves the original alone, even for
    // blocks that were added by pointer.
    for (const auto& it : other.m_items) m_items.push_back(CloneItem(*it));
}

CBlock& CBlock::operator=(const CBlock& other)
{
    if (this != &other) {
        // The copy is complete before the old items go, so a block may be assigned from one of its
        // own descendants.
        CBlock copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CBlock::CBlock(CBlock&& other) noexcept
    : CBlock_item(kBlock, AString()), m_items(std::move(other.m_items)), m_found(other.m_found), m_error(other.m_error)
{
    m_name = std::move(other.m_name);
}

CBlock& CBlock::operator=(CBlock&& other) noexcept
{
    if (this != &other) {
        // Contents and flags move over, but m_inPool stays as it is, because it tells where this
        // node itself was allocated.
        m_name = std::move(other.m_name);
        m_items = std::move(other.m_items);
        m_found = other.m_found;
        m_error = other.m_error;
    }
    return *this;
}

CBlock::~CBlock() = default;

CBlock& CBlock::operator<<(const CBlock_named_value& value)
{
    m_items.push_back(std::make_shared<CBlock_named_value>(value));
    return *this;
}

CBlock& CBlock::operator<<(const CBlock_func& func)
{
    m_items.push_back(std::make_shared<CBlock_func>(func));
    return *this;
}

CBlock& CBlock::operator<<(const CBlock& block)
{
    m_items.push_back(std::make_shared<CBlock>(block));
    return *this;
}

CBlock& CBlock::operator<<(CBlock_named_value&& value)
{
    m_items.push_back(std::make_shared<CBlock_named_value>(std::move(value)));
    return *this;
}

CBlock& CBlock::operator<<(CBlock_func&& func)
{
    m_items.push_back(std::make_shared<CBlock_func>(std::move(func)));
    return *this;
}

CBlock& CBlock::operator<<(CBlock&& block)
{
    if (&block == this) return *this << static_cast<const CBlock&>(block);  // a copy of itself, as ever
    m_items.push_back(std::make_shared<CBlock>(std::move(block)));
    return *this;
}

CBlock& CBlock::operator<<(const CBlockPtr& block)
{
    // The block is shared, not copied: later changes through the caller's pointer show up in this
    // tree. Null, or the block itself, adds nothing and raises m_error; a block that contained
    // itself would send the recursive walks round without end.
    if (!block || block.get() == this)
        m_error = true;
    else
        m_items.push_back(block.shared());
    return *this;
}

void CBlock::Append(std::shared_ptr<CBlock_item> item)
{
    // The same rule as for adding by pointer: the refusal shows in Error(), not in a return value.
    if (!item || item.get() == this) {
        m_error = true;
        return;
    }
    m_items.push_back(std::move(item));
}

const CBlock_item* CBlock::FindItem(const AString& name) const
{
    // Matches items of whatever kind and returns the first in order. m_found can change in a const
    // block; it holds the outcome of the latest lookup. The pointer belongs to the block and lasts
    // while the item does.
    for (const auto& it : m_items) {
        if (EqualNoCase(it->Name(), name)) {
            m_found = true;
            return it.get();
        }
    }
    m_found = false;
    return nullptr;
}

const CBlock_named_value* CBlock::FindValue(const AString& name) const
{
    for (const auto& it : m_items) {
        // Other kinds of the same name are skipped, so a block and a value may share a name and
        // both be found. With duplicates the first one wins.
        if (it->ItemKind() == kNamedValue && EqualNoCase(it->Name(), name)) {
            m_found = true;
            return static_cast<const CBlock_named_value*>(it.get());
        }
    }
    m_found = false;
    return nullptr;
}

const CBlock_func* CBlock::FindFunc(const AString& name) const
{
    for (const auto& it : m_items) {
        if (it->ItemKind() == kFunc && EqualNoCase(it->Name(), name)) {
            m_found = true;
            return static_cast<const CBlock_func*>(it.get());
        }
    }
    m_found = false;
    return nullptr;
}

CBlockPtr CBlock::FindBlock(const AString& name) const
{
    for (const auto& it : m_items) {
        if (it->ItemKind() == kBlock && EqualNoCase(it->Name(), name)) {
            m_found = true;
            // The result shares the node with this tree, so edits through it change this block.
            return CBlockPtr(std::static_pointer_cast<CBlock>(it));
        }
    }
    m_found = false;
    return CBlockPtr();
}

const CBlock& CBlock::operator>>(CBlock_named_value& value) const
{
    // A missing name leaves the caller's value alone, so a default set beforehand survives;
    // m_found tells the two cases apart.
    if (const CBlock_named_value* v = FindValue(value.Name())) value.SetValue(v->Value());
    return *this;
}

const CBlock& CBlock::operator>>(CBlock_func& func) const
{
    if (const CBlock_func* f = FindFunc(func.Name())) func = *f;
    return *this;
}

const CBlock& CBlock::operator>>(CBlockPtr& block) const
{
    // The block passed in supplies the name to look for, so a null pointer has nothing to search
    // by and counts as not found. When the lookup fails, the caller gets a fresh empty block of
    // that name instead of its old contents.
    if (!block) {
        m_found = false;
        return *this;
    }
    CBlockPtr found = FindBlock(block->Name());
    if (found)
        block = found;
    else
        block = CBlockPtr(block->Name());
    return *this;
}

const CBlock& CBlock::operator>>(CBlock& block) const
{
    CBlockPtr found = FindBlock(block.Name());
    // The caller may pass the very child that the lookup finds. It already holds the right
    // contents, so nothing is copied.
    if (found.get() == &block) return *this;
    if (found) {
        // Assignment overwrites the name as well. Lookup ignores case, so the found block may be
        // spelled "NET" where the caller asked for "Net"; the caller's spelling is put back.
        // Unlike the pointer form, this yields an independent copy.
        AString name = block.Name();
        block = *found;
        block.SetName(name);
    } else {
        block.Clear();
    }
    return *this;
}

bool CBlock::Error(bool clear) const
{
    // Reads the flag before clearing it, so a caller can collect an error once. The flag is
    // mutable, which lets a const block be cleared too.
    const bool e = m_error;
    if (clear) m_error = false;
    return e;
}

bool CBlock::operator==(const CBlock& o) const
{
    // Order matters, and the found and error flags do not take part. Kinds are compared before the
    // casts below, which are valid only when both items have the same kind.
    if (Name() != o.Name() || m_items.size() != o.m_items.size()) return false;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const CBlock_item& a = *m_items[i];
        const CBlock_item& b = *o.m_items[i];
        if (a.ItemKind() != b.ItemKind()) return false;
        switch (a.ItemKind()) {
        case kNamedValue:
            if (!(static_cast<const CBlock_named_value&>(a) == static_cast<const CBlock_named_value&>(b))) return false;
            break;
        case kFunc:
            if (!(static_cast<const CBlock_func&>(a) == static_cast<const CBlock_func&>(b))) return false;
            break;
        case kBlock:
            if (static_cast<const CBlock&>(a) != static_cast<const CBlock&>(b)) return false;
            break;
        }
    }
    return true;
}

// ---------------------------------------------------------------- enumerations

namespace {
template <class Word>
ReadError ExchangeEnum(CBlock& block, bool read, const AString& key, int first, int count, const Word* words,
                       int& value, int flags)
{
    // Maps between a number and its word, words[i] standing for first + i. With first 1 and words
    // a, b, c, reading "B" matches at i = 1 and gives 2; writing 3 takes index 2 and stores "c".
    // On a failed read, value keeps what it held.
    if (!words || count <= 0) return kReadBadData;
    if (read) {
        const CBlock_named_value* v = block.FindValue(key);
        // A missing key and a wrong one are told apart: no value of that name gives kReadMissing,
        // while one that is not text, or is not in the list, gives kReadBadData.
        if (!v) return kReadMissing;
        AString text;
        if (!v->Value().Query(text)) return kReadBadData;
        for (int i = 0; i < count; ++i) {
            if (EqualNoCase(text, AString(words[i]))) {
                value = first + i;
                return kReadOK;
            }
        }
        return kReadBadData;
    }
    // Widened before the subtraction, so that where long has 64 bits a value near the int limits
    // cannot overflow and slip through the range check.
    const long index = static_cast<long>(value) - first;
    if (index < 0 || index >= count) {
        // Nothing is added to the block for a value out of range, so the flag is what remains for
        // a caller that ignores the return value.
        block.SetError();
        return kReadBadData;
    }
    const AString word(words[index]);
    block << CBlock_named_value(key, (flags & kEnumAsWord) ? CBlock_value(word, CToken::kWord) : CBlock_value(word));
    return kReadOK;
}
}  // namespace

ReadError DoDataExchangeEnum(CBlock& block, bool read, const AString& key, int first, int count,
                             const wchar_t* const* words, int& value, int flags)
{
    return ExchangeEnum(block, read, key, first, count, words, value, flags);
}

ReadError DoDataExchangeEnum(CBlock& block, bool read, const AString& key, int first, int count,
                             const AString* words, int& value, int flags)
{
    return ExchangeEnum(block, read, key, first, count, words, value, flags);
}

// ---------------------------------------------------------------- token streams

CAbstract_ostream& operator<<(CAbstract_ostream& out, const CBlock_value& v)
{
    switch (v.m_type) {
    case CToken::kBool: out << v.m_bool; break;
    case CToken::kInt: out << static_cast<int>(v.m_int); break;
    case CToken::kUnsigned: out << static_cast<unsigned>(v.m_unsigned); break;
    case CToken::kLong: out << static_cast<long>(v.m_long); break;
    case CToken::kDouble: out << v.m_double; break;
    // Words and strings go out by different calls, so that reading them back restores the same
    // type and operator== still holds.
    case CToken::kWord: out.Keyword(v.Text()); break;
    default: out.String(v.Text()); break;
    }
    return out;
}

CAbstract_ostream& operator<<(CAbstract_ostream& out, const CBlock_named_value& v)
{
    out.Name(v.Name());
    out.Symbol(L'=');
    return out << v.Value();
}

CAbstract_ostream& operator<<(CAbstract_ostream& out, const CBlock_func& f)
{
    out.Name(f.Name());
    out.Symbol(L'(');
    bool firstArg = true;
    for (const CBlock_func::Arg& a : f) {
        if (!firstArg) out.Symbol(L',');
        firstArg = false;
        if (a.named) {
            out.Name(a.name);
            out.Symbol(L'=');
        }
        out << a.value;
    }
    out.Symbol(L')');
    return out;
}

namespace {
// Writes a block's items in order, nested blocks the same way. `goOn` is asked after each
// item (a nested block counts as one) whether to write on; writing stops when it says no.
template <class GoOn>
bool WriteBlockItems(CAbstract_ostream& out, const CBlock& block, GoOn& goOn);

template <class GoOn>
bool WriteOneItem(CAbstract_ostream& out, const CBlock_item& item, GoOn& goOn)
{
    // Nested blocks recurse through WriteBlockItems. A no from goOn inside one returns false
    // through the levels above without writing their end marks, so stopped output is incomplete.
    switch (item.ItemKind()) {
    case CBlock_item::kNamedValue:
        out << static_cast<const CBlock_named_value&>(item);
        out.EndRecord();
        break;
    case CBlock_item::kFunc:
        out << static_cast<const CBlock_func&>(item);
        out.EndRecord();
        break;
    case CBlock_item::kBlock:
        if (!WriteBlockItems(out, static_cast<const CBlock&>(item), goOn)) return false;
        break;
    }
    return goOn();
}

template <class GoOn>
bool WriteBlockItems(CAbstract_ostream& out, const CBlock& block, GoOn& goOn)
{
    out.BeginBlock(block.Name());
    // Parts produced on demand come before the block's own items. That is the order
    // MakeBlockOfParts gives when it makes the parts at once and other items are added later.
    if (const size_t parts = block.PartsMadeOnWrite()) {
        // Each part is made, written and dropped before the next.
        CBlock made;
        for (size_t part = 0; part < parts; ++part) {
            // The same holder serves the parts in turn; without clearing it, earlier parts would
            // be written again with the later ones.
            made.Clear();
            block.MakePartOnWrite(part, made);
            for (const auto& item : made)
                if (!WriteOneItem(out, *item, goOn)) return false;
        }
    }
    for (const auto& item : block)
        if (!WriteOneItem(out, *item, goOn)) return false;
    out.EndBlock(block.Name());
    return true;
}
}  // namespace

// An ordinary block produces nothing on demand; a block that reports parts has to override this.
void CBlock::MakePartOnWrite(size_t, CBlock&) const {}

namespace {
// A counter rather than a flag, so that scopes can nest and the inner one's end leaves the outer
// one active. It is per thread: a scope has no effect on trees built by other threads.
thread_local int t_writeOnlyTrees = 0;
}  // namespace

CWriteOnlyTreeScope::CWriteOnlyTreeScope() { ++t_writeOnlyTrees; }
CWriteOnlyTreeScope::~CWriteOnlyTreeScope() { --t_writeOnlyTrees; }
bool CWriteOnlyTreeScope::Active() { return t_writeOnlyTrees > 0; }

std::shared_ptr<CBlock> MakeBlockOfParts(const AString& name, size_t parts, CBlockMadeOnWrite::Maker make)
{
    // Inside a write-only scope the maker is kept and called during writing, so whatever it refers
    // to must live until then. Outside, the parts are made right here, in order, into an ordinary
    // block.
    if (CWriteOnlyTreeScope::Active()) return std::make_shared<CBlockMadeOnWrite>(name, parts, std::move(make));
    auto block = std::make_shared<CBlock>(name);
    for (size_t part = 0; part < parts; ++part) make(part, *block);
    return block;
}

CAbstract_ostream& operator<<(CAbstract_ostream& out, const CBlock& block)
{
    auto always = [] { return true; };
    WriteBlockItems(out, block, always);
    return out;
}

bool ReadValue(CAbstract_istream& in, CBlock_value& value)
{
    CToken t;
    if (in.NextToken(t) && CBlock_value::FromToken(std::move(t), value)) return true;
    // A token that is no value goes back to the stream, still intact because FromToken did not
    // take it, so the caller can try another reading. At the end of input there is nothing to put
    // back.
    if (t.Type() != CToken::kEof) in.PutBack(std::move(t));
    in.SetFail();
    return false;
}

namespace {

bool Bad(CAbstract_istream& in, const std::string& message)
{
    // Returns false so that a caller can record the fault and leave in one statement.
    in.SetBadInput(message);
    return false;
}

std::string Quote(const AString& s)
{
    // A name read from the file may hold a line break: shown as an escape, the error stays
    // on its line.
    std::string u = Utf8(ShownText(s));
    return "'" + u + "'";
}

// After an item's name: "= value" or "(arguments)".
std::shared_ptr<CBlock_item> ReadItemRest(CAbstract_istream& in, AString name, CToken& t)
{
    if (!in.NextToken(t)) {
        Bad(in, "unexpected end of input after " + Quote(name));
        return nullptr;
    }
    if (t.IsSymbol(L'=')) {
        CBlock_value value;
        if (!in.NextToken(t) || !CBlock_value::FromToken(std::move(t), value)) {
            Bad(in, "expected a value after " + Quote(name) + "=");
            return nullptr;
        }
        return std::make_shared<CBlock_named_value>(std::move(name), std::move(value));
    }
    if (!t.IsSymbol(L'(')) {
        Bad(in, "expected '=' or '(' after " + Quote(name) + ", found " + Utf8(t.Describe()));
        return nullptr;
    }
    // The name is copied, not moved, because the error messages below still quote it.
    auto func = std::make_shared<CBlock_func>(name);
    // Empty parentheses are handled before the loop. Inside it a comma must be followed by another
    // argument, so "f()" is accepted and "f(1,)" is not.
    if (in.NextIsSymbol(L')')) {
        in.NextToken(t);
        return func;
    }
    for (;;) {
        if (!in.NextToken(t) || !t.IsValue()) {
            Bad(in, "expected an argument of " + Quote(name) + ", found " + Utf8(t.Describe()));
            return nullptr;
        }
        CBlock_value value;
        // A word or string is an argument's name only if '=' comes next, which takes a look one
        // token ahead: in f(x=1, y) x is a name and y is a value.
        if ((t.Is(CToken::kWord) || t.Is(CToken::kString)) && in.NextIsSymbol(L'=')) {
            AString argName = std::move(t.Text());
            in.NextToken(t);  // the '='
            if (!in.NextToken(t) || !CBlock_value::FromToken(std::move(t), value)) {
                Bad(in, "expected a value after " + Quote(argName) + "= in " + Quote(name));
                return nullptr;
            }
            func->AddArg(std::move(argName), std::move(value));
        } else {
            // The result can be ignored, as IsValue was checked at the top of the loop.
            CBlock_value::FromToken(std::move(t), value);
            func->AddArg(std::move(value));
        }
        if (!in.NextToken(t)) {
            Bad(in, "unexpected end of input in the arguments of " + Quote(name));
            return nullptr;
        }
        if (t.IsSymbol(L')')) return func;
        if (!t.IsSymbol(L',')) {
            Bad(in, "expected ',' or ')' in the arguments of " + Quote(name) + ", found " + Utf8(t.Describe()));
            return nullptr;
        }
    }
}

// After a block's begin mark: its items up to the matching end mark. Iterative, so
// that the nesting depth costs no stack.
bool ReadBlockBody(CAbstract_istream& in, CBlock& root)
{
    // The open blocks, root first and the current one last. The pointers do not own: a nested
    // block is attached to its parent before its body is read, and growing an item array moves
    // shared pointers, not the blocks themselves.
    std::vector<CBlock*> stack{&root};
    CToken t;
    for (;;) {
        if (!in.NextToken(t)) {
            // When the stream has already recorded a fault of its own, that message is kept, since
            // it is closer to the cause than an unexpected end.
            if (!in.BadInput())
                Bad(in, "unexpected end of input inside block " + Quote(stack.back()->Name()) + ", expected } " +
                            Quote(stack.back()->Name()));
            return false;
        }
        switch (t.Type()) {
        case CToken::kEndBlock:
            // Binary end marks carry no name, so the check applies to text. There the name must
            // match exactly, unlike in lookups.
            if (!in.IsBinary() && t.Text() != stack.back()->Name())
                return Bad(in, "block " + Quote(stack.back()->Name()) + " is closed by } " + Quote(t.Text()));
            stack.pop_back();
            // Closing the root ends the read. Whatever follows stays in the stream, and it is for
            // the caller to accept or refuse it.
            if (stack.empty()) return true;
            break;
        case CToken::kBeginBlock: {
            // The stack includes the root, so with kMaxBlockDepth blocks open one more is refused.
            // CBlockTreeBuilder applies the same limit.
            if (stack.size() >= static_cast<size_t>(kMaxBlockDepth))
                return Bad(in, "blocks nested deeper than " + std::to_string(kMaxBlockDepth));
            auto b = std::make_shared<CBlock>(std::move(t.Text()));
            CBlock* raw = b.get();
            stack.back()->Append(std::move(b));
            stack.push_back(raw);
            break;
        }
        case CToken::kWord:
        case CToken::kString: {
            auto item = ReadItemRest(in, std::move(t.Text()), t);
            if (!item) return false;
            stack.back()->Append(std::move(item));
            break;
        }
        default:
            return Bad(in, "expected an item, { or } in block " + Quote(stack.back()->Name()) + ", found " +
                               Utf8(t.Describe()));
        }
    }
}

}  // namespace

std::unique_ptr<CBlock_item> ReadBlockItem(CAbstract_istream& in)
{
    CToken t;
    // An end of input or a token that cannot start an item sets the fail state, and the token is
    // put back. A fault inside an item that has begun is recorded as bad input instead. Both
    // return null.
    if (!in.NextToken(t)) {
        in.SetFail();
        return nullptr;
    }
    if (t.Is(CToken::kBeginBlock)) {
        auto block = std::make_unique<CBlock>(std::move(t.Text()));
        if (!ReadBlockBody(in, *block)) return nullptr;
        return block;
    }
    if (t.Is(CToken::kWord) || t.Is(CToken::kString)) {
        auto item = ReadItemRest(in, std::move(t.Text()), t);
        if (!item) return nullptr;
        // The item is held alone: copy it out of its shared holder.
        if (item->ItemKind() == CBlock_item::kNamedValue)
            return std::make_unique<CBlock_named_value>(std::move(static_cast<CBlock_named_value&>(*item)));
        return std::make_unique<CBlock_func>(std::move(static_cast<CBlock_func&>(*item)));
    }
    in.PutBack(std::move(t));
    in.SetFail();
    return nullptr;
}

bool ReadBlock(CAbstract_istream& in, CBlock& block)
{
    AString name;
    if (!in.ReadBeginBlock(name)) return false;
    // Reads into a separate block, so the caller's block keeps its contents when the body turns
    // out to be faulty.
    CBlock b(name);
    if (!ReadBlockBody(in, b)) return false;
    block = std::move(b);
    return true;
}

namespace {
// A close upper guess of the encoded size, so the output grows once.
size_t EstimateSize(const CBlock& block, size_t depth)
{
    // The name counts twice, for the begin and end marks, and depth stands for the indentation. A
    // block "AB" at depth 0 counts 2*2 + 24 = 28; an int item "x" in it adds 1 + 0 + 4 and 26,
    // which makes 59. Parts made on write are not counted, so their output may still make the
    // buffer grow.
    size_t n = 2 * block.Name().size() + 24 + 2 * depth;
    for (const auto& item : block) {
        n += item->Name().size() + depth + 4;
        switch (item->ItemKind()) {
        case CBlock_item::kNamedValue: {
            const CBlock_value& v = static_cast<const CBlock_named_value&>(*item).Value();
            n += v.IsText() ? v.Text().size() + 4 : 26;
            break;
        }
        case CBlock_item::kFunc:
            for (const CBlock_func::Arg& a : static_cast<const CBlock_func&>(*item))
                n += a.name.size() + 4 + (a.value.IsText() ? a.value.Text().size() + 4 : 26);
            break;
        case CBlock_item::kBlock: n += EstimateSize(static_cast<const CBlock&>(*item), depth + 1); break;
        }
    }
    return n;
}
}  // namespace

std::string WriteBlockText(const CBlock& block) { return WriteBlockText(block, std::string()); }

std::string WriteBlockBinary(const CBlock& block) { return WriteBlockBinary(block, std::string()); }

namespace {
std::string WriteDocument(const CBlock& block, std::string&& buffer, bool binary)
{
    // The caller's string is taken over for its capacity, which lets one buffer serve several
    // documents without a new allocation.
    CAbstract_ostream out(binary, std::move(buffer));
    if (out.Capacity() < 4096) {
        // A fresh buffer is sized once; a reused one grows as needed.
        out.Reserve(EstimateSize(block, 0));
        // Must follow Reserve, which may move the bytes to another address.
        AdviseHugePages(reinterpret_cast<uintptr_t>(out.Bytes().data()), out.Capacity());
    }
    out << block;
    return out.TakeBytes();
}
}  // namespace

std::string WriteBlockText(const CBlock& block, std::string&& buffer) { return WriteDocument(block, std::move(buffer), false); }

namespace {
// A text stream that hands its bytes on whenever a piece is full: between items, where
// the stream's state lies in its flags, not in the bytes already written.
class CPieceStream : public CAbstract_ostream {
public:
    // Fullness is checked between items, so a piece can run past pieceBytes by the length of an
    // item; the extra 4096 bytes take this up in ordinary cases without growing the buffer. The
    // callback is held by reference and must outlive the stream.
    CPieceStream(const std::function<bool(std::string_view)>& write, size_t pieceBytes)
        : CAbstract_ostream(false, pieceBytes + 4096), m_write(write), m_pieceBytes(pieceBytes)
    {
    }
    bool Block(const CBlock& block)
    {
        // With pieceBytes 100, a buffer of 98 bytes after an item is kept, and if the next item
        // brings it to 130, all 130 go out in one call. Pieces therefore vary in size. When the
        // callback answers false, so does Flush, and WriteBlockItems stops.
        auto flushWhenFull = [this] { return m_out.size() < m_pieceBytes || Flush(); };
        return WriteBlockItems(*this, block, flushWhenFull);
    }
    bool Flush()
    {
        // An empty buffer counts as success without calling the callback, so the last flush does
        // not hand out an empty piece.
        if (m_out.empty()) return true;
        const bool ok = m_write(m_out);
        m_out.clear();
        return ok;
    }

private:
    const std::function<bool(std::string_view)>& m_write;
    size_t m_pieceBytes;
};
}  // namespace

bool WriteBlockText(const CBlock& block, const std::function<bool(std::string_view)>& write, size_t pieceBytes)
{
    // Zero becomes 1, which hands the bytes on after each item.
    CPieceStream out(write, pieceBytes > 0 ? pieceBytes : 1);
    // The last piece, with the root's end mark, is normally smaller than the limit and goes out
    // only through this flush. It is skipped if writing was stopped.
    return out.Block(block) && out.Flush();
}

std::string WriteBlockBinary(const CBlock& block, std::string&& buffer) { return WriteDocument(block, std::move(buffer), true); }

namespace {
// Whole documents are decoded straight into nodes, without the token path: a lexer of
// the encoding hands the grammar below its marks, names, symbols and values. It takes
// exactly the documents the token reader takes, into the same tree; at anything else it
// gives up, and the token reader reads the document again to report the fault as always.
enum class Mark { kEnd, kBegin, kName, kOther };

// A name as a lexer found it: plain ASCII bytes of the document as they stand, or decoded.
struct LexedName {
    // A view into the document, not a copy, so it holds only as long as the input bytes do. Which
    // of ascii and text counts is decided by isAscii.
    std::string_view ascii;
    bool isAscii = false;
    AString text;

    void SetAscii(std::string_view bytes)
    {
        ascii = bytes;
        isAscii = true;
    }
    AString& Decoded()
    {
        // Switches over before handing out the buffer, so that what the lexer writes there is what
        // later calls read.
        isAscii = false;
        return text;
    }
    const AString& Text()
    {
        if (isAscii) {
            // Widens the bytes on the first call and then marks the name as decoded, so a second
            // call returns the same text without repeating the work.
            text.resize(ascii.size());
            for (size_t k = 0; k < ascii.size(); ++k) text[k] = static_cast<wchar_t>(static_cast<unsigned char>(ascii[k]));
            isAscii = false;
        }
        return text;
    }
    bool Equals(const AString& s) const
    {
        // Compares plain bytes directly with the block's name, so checking an end mark needs no
        // widened copy.
        if (!isAscii) return text == s;
        if (s.size() != ascii.size()) return false;
        for (size_t k = 0; k < ascii.size(); ++k)
            if (s[k] != static_cast<wchar_t>(static_cast<unsigned char>(ascii[k]))) return false;
        return true;
    }
};

uint64_t HashBytes(std::string_view b)
{
    // The length goes into the start value because the tail is padded with zero bytes: without it,
    // a short name and the same name followed by a zero byte would hash alike.
    uint64_t h = 0x9E3779B97F4A7C15ull ^ b.size();
    size_t i = 0;
    for (; i + 8 <= b.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, b.data() + i, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
    }
    uint64_t w = 0;
    // Takes the 0 to 7 bytes left over by the loop: an 11-byte name has one round of eight and a
    // tail of three. w starts at zero, so the unused bytes are defined.
    std::memcpy(&w, b.data() + i, b.size() - i);
    h ^= w;
    // Every bit of the input reaches the low bits that pick a cache entry.
    h = (h ^ (h >> 33)) * 0xFF51AFD7ED558CCDull;
    h = (h ^ (h >> 33)) * 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 33);
}
}  // namespace

// Builds the tree of a whole document in a pool: nodes, exactly sized item and argument
// arrays and shared names and texts, so that the tree is a few large allocations.
class CBlockTreeBuilder {
public:
    explicit CBlockTreeBuilder(size_t inputBytes)
        : m_pool(CBlockPool::Create(inputBytes)), m_cacheNames(inputBytes >= kSmallDocument)
    {
        // Room for 256 arguments up front. When this vector grows, the move constructor turns pool
        // texts into separate heap copies, which the reserve avoids for ordinary argument lists.
        if (m_values.capacity() < 256) m_values.reserve(256);
        if (m_cacheNames) {
            m_names.resize(kCachedNames);
            // Thread storage keeps these entries from the document before, whose pool may be gone.
            // A null text marks an entry as unusable even if its hash and bytes still match. Small
            // documents skip the cache, so they need no clearing.
            for (CachedName& c : m_names) c.text = nullptr;  // texts of an earlier pool
        }
    }
    ~CBlockTreeBuilder()
    {
        // The nodes of a document that failed go before their pool; the thread keeps
        // working storage of ordinary sizes only.
        for (Level& level : m_levels) {
            if (level.items.capacity() > kKeptScratch)
                std::vector<std::shared_ptr<CBlock_item>>().swap(level.items);
            else
                level.items.clear();
        }
        if (m_values.capacity() > kKeptScratch) std::vector<CBlock_value>().swap(m_values);
        m_values.clear();
        m_argNames.clear();
        m_pool->Release();
    }
    CBlockTreeBuilder(const CBlockTreeBuilder&) = delete;
    CBlockTreeBuilder& operator=(const CBlockTreeBuilder&) = delete;

    // A text value whose text is the pool's (`v` holds no text of its own).
    // Words are kept once per distinct word; quoted texts each as they come.
    void SetText(CBlock_value& v, std::wstring_view text, CToken::TTokenType type)
    {
        v.m_type = type;
        v.m_sharedText = true;
        // Null stands for an empty text. The const_cast only fits the member's type: m_sharedText
        // keeps assignment from deleting the text, and the move constructor from handing it on.
        v.m_text = text.empty() ? nullptr
                                : const_cast<AString*>(type == CToken::kWord ? m_pool->Share(text) : m_pool->Keep(text));
    }
    // A number token's value (`v` holds no text of its own).
    static void SetNumber(CBlock_value& v, const CToken& t)
    {
        v.m_type = t.Type();
        switch (t.Type()) {
        // m_int fills only part of the storage, while copies transfer the whole of m_long, so the
        // rest is zeroed first.
        case CToken::kInt: v.m_long = 0; v.m_int = t.Int(); break;
        case CToken::kUnsigned: v.m_long = 0; v.m_unsigned = t.Unsigned(); break;
        case CToken::kLong: v.m_long = t.Long(); break;
        default: v.m_double = t.Double(); break;
        }
    }

    template <class Lexer>
    bool Document(Lexer& lex, CBlock& out)
    {
        // Runs the grammar over either lexer, with one level of gathered items per open block. A
        // false return means giving the document up, with out left untouched; the caller then
        // reads it again with the token reader.
        LexedName& name = m_name;
        if (lex.Next(name) != Mark::kBegin) return false;
        // The root is an ordinary block on the stack, not a pool node, since its contents are
        // moved into the caller's block at the end.
        CBlock root(name.Text());
        size_t depth = 0;
        Enter(&root, 0);
        for (;;) {
            switch (lex.Next(name)) {
            case Mark::kEnd: {
                Level& level = m_levels[depth];
                if (!lex.Closes(name, level.block->Name())) return false;
                if (depth == 0) {
                    // Whatever follows the root's end mark makes the document unacceptable here,
                    // just as it does for the token reader.
                    if (!lex.AtEnd()) return false;
                    // The root's items go into an ordinary array, while nested blocks get theirs
                    // from the pool.
                    root.m_items.reserve(level.items.size());
                    for (auto& item : level.items) root.m_items.push_back(std::move(item));
                    level.items.clear();
                    out = std::move(root);
                    return true;
                }
                // The number of items is known only when the block ends, so they are gathered in
                // the level's vector and then moved to an array of exactly that size. The vector
                // is left empty for the next block at this depth.
                InPool(level.block->m_items, level.items);
                --depth;
                break;
            }
            case Mark::kBegin: {
                // depth starts at 0 for the root, so depth + 1 is the number of open blocks and
                // the limit is the one ReadBlockBody sets. A difference would let one path accept
                // what the other refuses.
                if (depth + 1 >= static_cast<size_t>(kMaxBlockDepth)) return false;
                auto b = NewNode<CBlock>(Share(name));
                CBlock* raw = b.get();
                // The parent takes the node before Enter is called: Enter may resize m_levels and
                // so move its elements, and the parent's list must be complete by then.
                m_levels[depth].items.push_back(std::move(b));
                Enter(raw, ++depth);
                break;
            }
            case Mark::kName:
                if (!ItemRest(lex, Share(name), m_levels[depth].items)) return false;
                break;
            case Mark::kOther: return false;
            }
        }
    }

private:
    struct Level {
        CBlock* block = nullptr;
        std::vector<std::shared_ptr<CBlock_item>> items;  // gathered until the block ends
    };

    void Enter(CBlock* block, size_t depth)
    {
        if (m_levels.size() <= depth) m_levels.resize(depth + 1);
        // A slot kept from an earlier block or document still points to that one, so both fields
        // are set afresh.
        m_levels[depth].block = block;
        m_levels[depth].items.clear();
    }

    template <class T>
    std::shared_ptr<T> NewNode(const AString* name)
    {
        // The node and its reference count come from the pool in one piece. The name is set as a
        // pointer to a shared text, so a thousand items of one name hold one copy of it.
        auto node = std::allocate_shared<T>(CBlockPoolAllocator<T>(m_pool));
        node->m_inPool = true;
        node->m_name.SetShared(name);
        return node;
    }
    // Names repeat: a small cache maps the bytes of a plain name to its shared text.
    const AString* Share(LexedName& name)
    {
        // The cache is keyed by plain bytes, so a decoded name goes straight to the pool, as do
        // all names of a small document. The cache only saves widening and looking up.
        if (!name.isAscii || !m_cacheNames) return m_pool->Share(name.Text());
        const uint64_t h = HashBytes(name.ascii);
        CachedName& c = m_names[h % kCachedNames];
        // The hash picks one entry, and both hash and bytes must agree, because different names
        // can share an entry or even a hash. On a mismatch the newer name simply takes the entry
        // over.
        if (c.text && c.hash == h && c.bytes == name.ascii) return c.text;
        c.hash = h;
        c.bytes.assign(name.ascii);
        c.text = m_pool->Share(name.Text());
        return c.text;
    }

    // Moves the gathered elements into an exactly sized array of the pool.
    template <class T>
    void InPool(CBlockArray<T>& array, std::vector<T>& from)
    {
        if (from.empty()) return;
        T* d = m_pool->AllocateArray<T>(from.size());
        // The array is raw memory, so elements are constructed in place rather than assigned.
        // Clearing the vector afterwards destroys the emptied originals.
        std::uninitialized_move(from.begin(), from.end(), d);
        array.m_data = d;
        array.m_size = static_cast<uint32_t>(from.size());
        array.m_capacity = 0;
        from.clear();
    }
    // Values are relocated as they are, a text of the pool staying the pool's.
    void InPool(CBlockArray<CBlock_value>& array, std::vector<CBlock_value>& from)
    {
        const size_t n = from.size();
        CBlock_value* d = m_pool->AllocateArray<CBlock_value>(n);
        bool owning = false;  // a text copied when the scratch array grew
        for (size_t i = 0; i < n; ++i) {
            CBlock_value& f = from[i];
            // True when a text is owned by its value and not by the pool. This happens when an
            // argument list grows past the reserved room: moving a shared text makes a heap copy
            // of it.
            owning |= f.IsText() && !f.m_sharedText && f.m_text;
            CBlock_value* v = new (d + i) CBlock_value;
            // Fields are carried over one by one because the move constructor would copy a pool
            // text to the heap. m_long brings the text pointer along. The source is then reset to
            // an empty string, so that clearing the vector cannot free a text now held by the new
            // element.
            v->m_type = f.m_type;
            v->m_sharedText = f.m_sharedText;
            v->m_long = f.m_long;
            f.m_type = CToken::kString;
            f.m_text = nullptr;
        }
        array.m_data = d;
        array.m_size = static_cast<uint32_t>(n);
        // kPoolPlain is set when no element owns a heap text, and 0 when at least one does.
        // Marking an array with owned texts as plain would misstate what its elements hold.
        array.m_capacity = owning ? 0 : CBlockArray<CBlock_value>::kPoolPlain;
        from.clear();
    }

    // After an item's name: "= value" or "(arguments)".
    template <class Lexer>
    bool ItemRest(Lexer& lex, const AString* name, std::vector<std::shared_ptr<CBlock_item>>& items)
    {
        // A symbol is consumed only if it matches, so the alternatives can be tried in turn. The
        // value is read straight into the new node; after a failure the node is dropped along with
        // the whole attempt.
        if (lex.Symbol('=')) {
            auto v = NewNode<CBlock_named_value>(name);
            if (!lex.Value(v->m_value)) return false;
            items.push_back(std::move(v));
            return true;
        }
        if (!lex.Symbol('(')) return false;
        auto func = NewNode<CBlock_func>(name);
        if (!lex.Symbol(')')) {
            m_values.clear();
            // Must be emptied here: InPool clears m_values, but nothing else clears the names
            // gathered for the function before, and they would be applied to this one.
            m_argNames.clear();
            for (;;) {
                CBlock_value& value = m_values.emplace_back();
                if (!lex.Value(value)) return false;
                // What was read as a value turns out to be a name. Its pool text is noted with the
                // argument's index, and the value is reset to an empty text before the real value
                // is read into it. The reference stays valid because m_values does not grow until
                // the next round.
                if (value.IsText() && lex.Symbol('=')) {
                    m_argNames.push_back(ArgName{m_values.size() - 1, value.m_text});
                    value.m_type = CToken::kString;
                    value.m_text = nullptr;
                    if (!lex.Value(value)) return false;
                }
                if (lex.Symbol(')')) break;
                if (!lex.Symbol(',')) return false;
            }
            InPool(func->m_values, m_values);
            if (!m_argNames.empty()) {
                // Keeps AddArg's rule that names, if there are any, are as many as the values. For
                // f(1, x=2) there are two entries: index 0 stays unnamed and index 1 gets x. A
                // function without names has no such array.
                const size_t n = func->m_values.size();
                CBlock_func::ArgName* names = m_pool->AllocateArray<CBlock_func::ArgName>(n);
                std::uninitialized_default_construct(names, names + n);
                for (const ArgName& a : m_argNames) {
                    // SetText leaves a null pointer for an empty text, while a shared name needs
                    // an object to point to.
                    names[a.index].name.SetShared(a.name ? a.name : &CBlockName::Empty());
                    names[a.index].named = true;
                }
                func->m_names.m_data = names;
                func->m_names.m_size = static_cast<uint32_t>(n);
                func->m_names.m_capacity = CBlockArray<CBlock_func::ArgName>::kPoolPlain;
            }
        }
        items.push_back(std::move(func));
        return true;
    }

    struct ArgName {
        size_t index;
        const AString* name;
    };

    struct CachedName {
        uint64_t hash = 0;
        std::string bytes;
        const AString* text = nullptr;
    };
    static constexpr size_t kCachedNames = 256;
    // 16384 bytes. Shorter documents do without the name cache, which saves clearing its 256
    // entries for little reuse.
    static constexpr size_t kSmallDocument = 16 << 10;
    static constexpr size_t kKeptScratch = 4096;

    // Working storage, kept by each thread from one document to the next.
    struct Scratch {
        LexedName name;
        std::vector<CachedName> names;
        std::vector<Level> levels;
        std::vector<CBlock_value> values;
        std::vector<ArgName> argNames;
    };
    static Scratch& ThreadScratch()
    {
        // Threads read documents without sharing storage. Within one thread only one builder may
        // be at work at a time, since a second one would use the same lists.
        thread_local Scratch scratch;
        return scratch;
    }

    CBlockPool* m_pool;
    bool m_cacheNames;  // not for small documents
    // Members are initialized in the order of their declaration, so this reference must stay above
    // those that are bound to its fields.
    Scratch& m_scratch = ThreadScratch();
    LexedName& m_name = m_scratch.name;
    std::vector<CachedName>& m_names = m_scratch.names;
    std::vector<Level>& m_levels = m_scratch.levels;
    std::vector<CBlock_value>& m_values = m_scratch.values;
    std::vector<ArgName>& m_argNames = m_scratch.argNames;
};

namespace {

// Decodes varints the way the token reader does: at most maxBytes bytes, and 32 bits
// for the 5-byte ones.
bool DecodeVarint(const unsigned char*& p, const unsigned char* end, uint64_t& v, unsigned maxBytes)
{
    // Seven bits per byte, lowest first, with the top bit set while more follow: AC 02 gives 0x2C
    // + (2 << 7) = 300. Input that ends too early, or that has no last byte within maxBytes, gives
    // false.
    v = 0;
    for (unsigned k = 0; k < maxBytes && p < end; ++k) {
        const unsigned char b = *p++;
        v |= static_cast<uint64_t>(b & 0x7F) << (7 * k);
        // Five bytes can carry 35 bits, so a value above 32 bits is refused instead of being cut
        // short.
        if (!(b & 0x80)) return maxBytes != 5 || v <= 0xFFFFFFFFull;
    }
    return false;
}

// The binary encoding: one tag byte per token, then its data.
class BinaryLexer {
public:
    BinaryLexer(std::string_view in, CBlockTreeBuilder& builder)
        : m_p(reinterpret_cast<const unsigned char*>(in.data())), m_end(m_p + in.size()), m_builder(builder)
    {
    }

    Mark Next(LexedName& name)
    {
        if (m_p >= m_end) return Mark::kOther;
        switch (*m_p++) {
        case kEnd: return Mark::kEnd;
        case kBegin: return Name(name) ? Mark::kBegin : Mark::kOther;
        case kWord:
        case kString: return Name(name) ? Mark::kName : Mark::kOther;
        default: return Mark::kOther;
        }
    }
    bool Closes(const LexedName&, const AString&) const { return true; }  // binary end marks carry no name
    bool AtEnd() const { return m_p == m_end; }

    bool Symbol(char c)
    {
        // Moves on only when both the tag and the character match, so the caller can test for
        // another symbol at the same place.
        if (m_end - m_p < 2 || m_p[0] != kSymbol || m_p[1] != static_cast<unsigned char>(c)) return false;
        m_p += 2;
        return true;
    }

    // Into a value that holds no text of its own.
    bool Value(CBlock_value& v)
    {
        if (m_p >= m_end) return false;
        const unsigned char tag = *m_p++;
        uint64_t u;
        switch (tag) {
        case kDouble: {
            if (m_end - m_p < 8) return false;
            uint64_t b;
            std::memcpy(&b, m_p, 8);
            // The eight bytes are stored lowest first, so a big-endian machine has to reverse
            // them.
            if constexpr (std::endian::native == std::endian::big) b = __builtin_bswap64(b);
            m_p += 8;
            double d;
            std::memcpy(&d, &b, 8);
            v = CBlock_value(d);
            return true;
        }
        case kFalse: v = CBlock_value(false); return true;
        case kTrue: v = CBlock_value(true); return true;
        case kInt: {
            if (!DecodeVarint(m_p, m_end, u, 5)) return false;
            const uint32_t x = static_cast<uint32_t>(u);
            // Undoes the zigzag form, in which the lowest bit carries the sign: 4 gives 2, and 3
            // gives 1 ^ 0xFFFFFFFF = 0xFFFFFFFE, which is -2. Working unsigned avoids signed
            // overflow.
            v = CBlock_value(static_cast<int>(static_cast<int32_t>((x >> 1) ^ (~(x & 1) + 1))));
            return true;
        }
        case kUnsigned:
            if (!DecodeVarint(m_p, m_end, u, 5)) return false;
            v = CBlock_value(static_cast<unsigned>(u));
            return true;
        case kLong:
            if (!DecodeVarint(m_p, m_end, u, 10)) return false;
            v = CBlock_value(static_cast<long>(static_cast<int64_t>((u >> 1) ^ (~(u & 1) + 1))));
            return true;
        case kWord:
        case kString:
            if (!Text(m_text)) return false;
            // m_text is reused from value to value; SetText gives v a text of the pool, so the
            // next read does not disturb it.
            m_builder.SetText(v, m_text, tag == kWord ? CToken::kWord : CToken::kString);
            return true;
        default: return false;
        }
    }

private:
    enum : unsigned char {
        kBegin = 0x01, kEnd = 0x02, kSymbol = 0x04, kWord = 0x05, kString = 0x06, kFalse = 0x07,
        kTrue = 0x08, kInt = 0x09, kUnsigned = 0x0A, kLong = 0x0B, kDouble = 0x0C,
    };

    // A text whose characters are all ASCII is one byte each: taken as it stands.
    bool Name(LexedName& name)
    {
        const unsigned char* p = m_p;
        // A length below 128 is a single byte, and the comparison is strict because that byte
        // counts too: 3 characters need 4 bytes. A longer name, or one with a character from 128
        // up, leaves m_p unmoved, so Text starts again from the length.
        if (p < m_end && *p < 0x80 && static_cast<size_t>(m_end - p) > *p) {
            const size_t count = *p++;
            size_t k = 0;
            while (k < count && p[k] < 0x80) ++k;
            if (k == count) {
                name.SetAscii(std::string_view(reinterpret_cast<const char*>(p), count));
                m_p = p + count;
                return true;
            }
        }
        return Text(name.Decoded());
    }

    bool Text(AString& out)
    {
        uint64_t count;
        // The count is in characters, and each takes at least one byte, so a count above the bytes
        // left cannot be right. Refusing it before the resize keeps a wrong count from asking for
        // a huge allocation.
        if (!DecodeVarint(m_p, m_end, count, 10) || count > static_cast<uint64_t>(m_end - m_p)) return false;
        out.resize(static_cast<size_t>(count));
        wchar_t* d = out.data();
        for (size_t k = 0; k < count; ++k) {
            // Most of the work for ordinary texts ends here with one byte per character. Others
            // take several: with count 2, the bytes 41 E9 01 give 0x41 and then 0x69 + (1 << 7) =
            // 0xE9.
            if (m_p < m_end && *m_p < 0x80) {
                d[k] = static_cast<wchar_t>(*m_p++);
                continue;
            }
            uint64_t c;
            if (!DecodeVarint(m_p, m_end, c, 5)) return false;
            d[k] = static_cast<wchar_t>(static_cast<uint32_t>(c));
        }
        return true;
    }

    const unsigned char* m_p;
    const unsigned char* m_end;
    CBlockTreeBuilder& m_builder;
    AString m_text;
};

// The text encoding, read by the same rules as the token reader's.
class TextLexer {
public:
    TextLexer(std::string_view in, CBlockTreeBuilder& builder)
        : m_p(in.data()), m_end(in.data() + in.size()), m_builder(builder)
    {
    }

    Mark Next(LexedName& name)
    {
        SkipBlanks();
        if (m_p >= m_end) return Mark::kOther;
        const unsigned char c = static_cast<unsigned char>(*m_p);
        if (c == '\'') return QuotedName(name) ? Mark::kName : Mark::kOther;
        // In the place of an item's name the '@' makes no difference, as both marks yield kName;
        // in Value it decides between a word and a string.
        if (c == '@') {
            ++m_p;
            return QuotedName(name) ? Mark::kName : Mark::kOther;
        }
        if (IsLabelStart(c)) {
            const std::string_view w = Label();
            // These four spell values, so they cannot open an item unless they are quoted.
            if (w == "true" || w == "false" || w == "inf" || w == "nan") return Mark::kOther;
            name.SetAscii(w);
            return Mark::kName;
        }
        if (c != '{' && c != '}') return Mark::kOther;
        // Between the brace and its quoted name only spaces and tabs are skipped; a line break
        // there makes the lexer give up.
        ++m_p;
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t')) ++m_p;
        return QuotedName(name) ? (c == '{' ? Mark::kBegin : Mark::kEnd) : Mark::kOther;
    }
    bool Closes(const LexedName& endName, const AString& blockName) const { return endName.Equals(blockName); }
    bool AtEnd()
    {
        SkipBlanks();
        return m_p == m_end;
    }

    bool Symbol(char c)
    {
        SkipBlanks();
        // The blanks stay skipped even when the symbol does not match, which does no harm because
        // the other readers skip them too.
        if (m_p >= m_end || *m_p != c) return false;
        ++m_p;
        return true;
    }

    // Into a value that holds no text of its own.
    bool Value(CBlock_value& v)
    {
        SkipBlanks();
        if (m_p >= m_end) return false;
        const unsigned char c = static_cast<unsigned char>(*m_p);
        // A minus sign must be followed by a digit or by 'i', the latter for a negative infinity,
        // which is left to the number scanner.
        if (IsDigit(c) || (c == '-' && m_end - m_p > 1 && (IsDigit(static_cast<unsigned char>(m_p[1])) || m_p[1] == 'i')))
            return Number(v);
        if (c == '\'' || c == '@') {
            // Steps past the mark so that Quoted finds the quote; c keeps the first character and
            // still decides the type below.
            if (c == '@') ++m_p;
            if (!Quoted(m_text)) return false;
            m_builder.SetText(v, m_text, c == '@' ? CToken::kWord : CToken::kString);
            return true;
        }
        if (IsLabelStart(c)) {
            const std::string_view w = Label();
            if (w == "true" || w == "false") {
                v = CBlock_value(w == "true");
            } else if (w == "inf") {
                v = CBlock_value(HUGE_VAL);
            } else if (w == "nan") {
                if (m_p < m_end && *m_p == '(') return false;  // a NaN with its bits: the token reader's
                const uint64_t bits = 0x7ff8000000000000ull;  // the NaN the token reader makes
                double d;
                std::memcpy(&d, &bits, 8);
                v = CBlock_value(d);
            } else {
                Widen(w, m_text);
                m_builder.SetText(v, m_text, CToken::kWord);
            }
            return true;
        }
        return false;
    }

private:
    static bool IsLabelStart(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
    static bool IsLabelChar(unsigned char c) { return IsLabelStart(c) || IsDigit(c); }
    static bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

    void SkipBlanks()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\r' || *m_p == '\n')) ++m_p;
    }
    std::string_view Label()
    {
        // Callers have already checked the first character with IsLabelStart, so the result is not
        // empty; digits are accepted from the second one on.
        const char* start = m_p;
        while (m_p < m_end && IsLabelChar(static_cast<unsigned char>(*m_p))) ++m_p;
        return std::string_view(start, static_cast<size_t>(m_p - start));
    }
    static void Widen(std::string_view w, AString& out)
    {
        out.resize(w.size());
        for (size_t k = 0; k < w.size(); ++k) out[k] = static_cast<wchar_t>(w[k]);
    }

    // A number, by the token reader's own rules.
    bool Number(CBlock_value& v)
    {
        // Shares the scanner with the token reader, so that both paths give a number the same type
        // and value. The position moves only if the scan succeeds.
        const TextScan s = ScanNumber(m_p, m_end, m_token);
        if (s.fault) return false;
        m_p = s.stop;
        CBlockTreeBuilder::SetNumber(v, m_token);
        return true;
    }
    // A quoted name of plain printable ASCII without escapes is taken as it stands.
    bool QuotedName(LexedName& name)
    {
        if (m_p >= m_end || *m_p != '\'') return false;
        const char* q = m_p + 1;
        while (q < m_end && *q >= 32 && *q < 127 && *q != '\'' && *q != '\\') ++q;
        // The scan stopped either at the closing quote, and the name can be taken as a view, or at
        // an escape, a non-ASCII byte or the end. In those cases m_p is still at the opening quote
        // and Quoted decodes the name from the start.
        if (q < m_end && *q == '\'') {
            name.SetAscii(std::string_view(m_p + 1, static_cast<size_t>(q - m_p - 1)));
            m_p = q + 1;
            return true;
        }
        return Quoted(name.Decoded());
    }
    bool Quoted(AString& out)
    {
        if (m_p >= m_end || *m_p != '\'') return false;
        const TextScan s = ScanQuotedText(m_p, m_end, out);
        if (s.fault) return false;
        m_p = s.stop;
        return true;
    }

    const char* m_p;
    const char* m_end;
    CBlockTreeBuilder& m_builder;
    CToken m_token;
    AString m_text;
};

template <class Lexer>
bool DecodeDocument(std::string_view bytes, CBlock& block)
{
    // Built before the lexer, which keeps a reference to it, and destroyed after it. The builder
    // gives up its hold on the pool when this returns, whatever the outcome.
    CBlockTreeBuilder builder(bytes.size());
    Lexer lex(bytes, builder);
    return builder.Document(lex, block);
}

CBlockReadResult ReadDocument(std::string_view bytes, bool binary, CBlock& block)
{
    CBlockReadResult r;
    // The fast attempt settles the document if it succeeds. If not, block is unchanged and the
    // token reader starts again at the first byte. It usually finds the fault and its position,
    // but it can also succeed, as with a NaN that has its bits written out.
    if (binary ? DecodeDocument<BinaryLexer>(bytes, block) : DecodeDocument<TextLexer>(bytes, block)) return r;
    CAbstract_istream in(bytes, binary);
    CToken t;
    if (!in.NextToken(t)) {
        if (!in.BadInput()) in.SetBadInput(binary ? "empty input" : "empty input, expected { 'Name'");
    } else if (!t.Is(CToken::kBeginBlock)) {
        in.SetBadInput("expected { 'Name', found " + Utf8(t.Describe()));
    } else {
        CBlock b(t.Text());
        if (ReadBlockBody(in, b)) {
            // A further token after the root's end is a fault even though the block itself was
            // complete. The caller's block is replaced only when the input ends cleanly there, so
            // a failed read leaves it as it was.
            if (in.NextToken(t))
                in.SetBadInput("unexpected " + Utf8(t.Describe()) + " after the end of block " + Quote(b.Name()));
            else if (!in.BadInput())
                block = std::move(b);
        }
    }
    // The stream holds the verdict for the branches above, so the position and message are copied
    // from it in this one place.
    if (in.BadInput()) {
        r.ok = false;
        r.position = in.ErrorPosition();
        r.message = in.ErrorMessage();
    }
    return r;
}
}  // namespace

CBlockReadResult ReadBlockText(std::string_view utf8, CBlock& block) { return ReadDocument(utf8, false, block); }
CBlockReadResult ReadBlockBinary(std::string_view bytes, CBlock& block) { return ReadDocument(bytes, true, block); }

}  // namespace io
