// The host's block format: named blocks of named values, function items and nested
// blocks, as the project file and packed objects keep them.
#pragma once

#include "platform/host/core/AString.h"
#include "platform/host/core/Token.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace io {

class CBlock;

// Result of reading an object from a block: 0 read in full, 1 a part dropped (the
// object is usable), anything else an error that the caller returns at once.
typedef int ReadError;
enum : int {
    kReadOK = 0,
    kReadPartDropped = 1,
    kReadMissing = 2,  // the item to read was not there
    kReadBadData = 3,  // the item was there but unusable
};

class CBlockTreeBuilder;

// Storage of a block's items and a function item's arguments: an array on the heap, or
// an exactly sized array in the pool of a tree that was read (not owned: it goes with the
// pool). Appending to a pool array moves it to the heap first.
template <class T>
class CBlockArray {
public:
    CBlockArray() = default;
    CBlockArray(const CBlockArray& o) { CopyFrom(o); }
    CBlockArray(CBlockArray&& o) noexcept { TakeFrom(o); }
    CBlockArray& operator=(const CBlockArray& o)
    {
        if (this != &o) {
            CBlockArray copy(o);
            *this = std::move(copy);
        }
        return *this;
    }
    CBlockArray& operator=(CBlockArray&& o) noexcept
    {
        if (this != &o) {
            Reset();
            TakeFrom(o);
        }
        return *this;
    }
    ~CBlockArray() { Reset(); }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T* data() { return m_data; }
    const T* data() const { return m_data; }
    T& operator[](size_t i) { return m_data[i]; }
    const T& operator[](size_t i) const { return m_data[i]; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }
    void clear() { Reset(); }

    template <class... A>
    T& emplace_back(A&&... args)
    {
        if (m_size >= m_capacity || InPool()) Regrow(m_size < 4 ? 8 : 2 * static_cast<size_t>(m_size));
        T* p = new (m_data + m_size) T(std::forward<A>(args)...);
        ++m_size;
        return *p;
    }
    void push_back(const T& v) { emplace_back(v); }
    void push_back(T&& v) { emplace_back(std::move(v)); }
    void reserve(size_t n)
    {
        if (n > m_capacity || InPool()) Regrow(n > m_size ? n : m_size);
    }

private:
    friend class CBlockTreeBuilder;
    // Pool storage whose elements need no destruction (they own nothing).
    static constexpr uint32_t kPoolPlain = 0xFFFFFFFFu;
    bool InPool() const { return m_data && (m_capacity == 0 || m_capacity == kPoolPlain); }
    void Reset()
    {
        if (m_capacity != kPoolPlain) std::destroy(m_data, m_data + m_size);
        if (m_capacity && m_capacity != kPoolPlain) std::allocator<T>().deallocate(m_data, m_capacity);
        m_data = nullptr;
        m_size = m_capacity = 0;
    }
    void Regrow(size_t capacity)
    {
        T* d = std::allocator<T>().allocate(capacity);
        std::uninitialized_move(m_data, m_data + m_size, d);
        const uint32_t n = m_size;
        Reset();
        m_data = d;
        m_size = n;
        m_capacity = static_cast<uint32_t>(capacity);
    }
    void CopyFrom(const CBlockArray& o)
    {
        if (o.m_size == 0) return;
        m_data = std::allocator<T>().allocate(o.m_size);
        std::uninitialized_copy(o.begin(), o.end(), m_data);
        m_size = m_capacity = o.m_size;
    }
    void TakeFrom(CBlockArray& o)
    {
        if (o.InPool()) {
            // The pool may go before this array: the elements move to the heap.
            if (o.m_size) {
                m_data = std::allocator<T>().allocate(o.m_size);
                std::uninitialized_move(o.m_data, o.m_data + o.m_size, m_data);
                m_size = m_capacity = o.m_size;
            }
            o.Reset();
            return;
        }
        m_data = o.m_data;
        m_size = o.m_size;
        m_capacity = o.m_capacity;
        o.m_data = nullptr;
        o.m_size = o.m_capacity = 0;
    }

    T* m_data = nullptr;
    uint32_t m_size = 0;
    uint32_t m_capacity = 0;  // 0 or kPoolPlain with data: pool storage
};

// An item's name: its own text, or a text of the pool of the tree it was read into.
// Copies and moves always own their text, so they outlive the pool. One word per name:
// a read tree has a name per item, and most share a few texts.
class CBlockName {
public:
    CBlockName() = default;
    explicit CBlockName(const AString& text) { Set(text); }
    explicit CBlockName(AString&& text)
    {
        if (!text.empty()) m_bits = reinterpret_cast<uintptr_t>(new AString(std::move(text))) | kOwned;
    }
    CBlockName(const CBlockName& o) { Set(o.Get()); }
    CBlockName(CBlockName&& o) noexcept
    {
        if (o.IsShared()) {
            Set(o.Get());
        } else {
            m_bits = o.m_bits;
            o.m_bits = 0;
        }
    }
    CBlockName& operator=(const CBlockName& o)
    {
        if (this != &o) Set(o.Get());
        return *this;
    }
    CBlockName& operator=(CBlockName&& o) noexcept
    {
        if (this != &o) {
            if (o.IsShared()) {
                Set(o.Get());
            } else {
                Release();
                m_bits = o.m_bits;
                o.m_bits = 0;
            }
        }
        return *this;
    }
    ~CBlockName() { Release(); }

    const AString& Get() const { return m_bits ? *reinterpret_cast<const AString*>(m_bits & ~kOwned) : Empty(); }
    void Set(const AString& text)
    {
        AString* own = text.empty() ? nullptr : new AString(text);  // before `text` may go with the old one
        Release();
        if (own) m_bits = reinterpret_cast<uintptr_t>(own) | kOwned;
    }
    static const AString& Empty();

private:
    friend class CBlockTreeBuilder;
    static constexpr uintptr_t kOwned = 1;  // texts are aligned: the low bit tells an own text
    bool IsShared() const { return m_bits && !(m_bits & kOwned); }
    // The pool's text (not owned).
    void SetShared(const AString* text)
    {
        Release();
        m_bits = reinterpret_cast<uintptr_t>(text);
    }
    void Release()
    {
        if (m_bits & kOwned) delete reinterpret_cast<AString*>(m_bits & ~kOwned);
        m_bits = 0;
    }
    uintptr_t m_bits = 0;  // 0: empty
};

// Stand-in for the host's block value.
// One typed value: bool, int, unsigned, long, double, or text (quoted, or a word of type 15).
class CBlock_value {
public:
    CBlock_value() : m_type(CToken::kString), m_text(nullptr) {}
    CBlock_value(const bool& v) : m_type(CToken::kBool), m_long(0) { m_bool = v; }
    CBlock_value(const int& v) : m_type(CToken::kInt), m_long(0) { m_int = v; }
    CBlock_value(const unsigned int& v) : m_type(CToken::kUnsigned), m_long(0) { m_unsigned = v; }
    CBlock_value(const long& v) : m_type(CToken::kLong), m_long(v) {}
    CBlock_value(const double& v) : m_type(CToken::kDouble) { m_double = v; }
    CBlock_value(const AString& text) : m_type(CToken::kString), m_text(NewText(text)) {}
    CBlock_value(AString&& text) : m_type(CToken::kString), m_text(NewText(std::move(text))) {}
    // A text with a token type: CToken::kWord (15) keeps it as a word; any other type a text.
    CBlock_value(const AString& text, CToken::TTokenType type);
    CBlock_value(const wchar_t* text) : m_type(CToken::kString), m_text(NewText(AString(text))) {}
    CBlock_value(const char* utf8) : m_type(CToken::kString), m_text(NewText(AString(utf8))) {}
    // A zero-terminated UTF-16 text, as the platform's wide C strings are.
    CBlock_value(const unsigned short* utf16);
    CBlock_value(const CBlock_value& other);
    CBlock_value(CBlock_value&& other) noexcept;
    CBlock_value& operator=(const CBlock_value& other);
    CBlock_value& operator=(CBlock_value&& other) noexcept;
    ~CBlock_value()
    {
        if (IsText() && !m_sharedText) delete m_text;
    }

    CToken::TTokenType Type() const { return m_type; }
    bool IsText() const { return m_type == CToken::kString || m_type == CToken::kWord; }
    const AString& Text() const;  // empty unless IsText()

    // Conversions; false (target untouched) when the value does not convert:
    // numbers convert among themselves when exact and in range (never from text),
    // bool from bool or the integers 0 and 1, text only from text.
    bool Query(bool& v) const;
    bool Query(int& v) const;
    bool Query(unsigned int& v) const;
    bool Query(long& v) const;
    bool Query(double& v) const;
    bool Query(AString& v) const;

    // Same type and same value (doubles bit for bit).
    bool operator==(const CBlock_value& other) const;
    bool operator!=(const CBlock_value& other) const { return !(*this == other); }

    // Token form of the value.
    void ToToken(CToken& token) const;
    static bool FromToken(CToken&& token, CBlock_value& value);

private:
    friend class CBlockTreeBuilder;
    friend CAbstract_ostream& operator<<(CAbstract_ostream& out, const CBlock_value& value);
    CToken::TTokenType m_type;
    bool m_sharedText = false;  // the text belongs to a read tree's pool
    union {
        bool m_bool;
        int32_t m_int;
        uint32_t m_unsigned;
        int64_t m_long;
        double m_double;
        AString* m_text;  // owned unless shared; null for an empty text
    };
    // Numbers stay small: a text lives on the heap, only when not empty.
    static AString* NewText(const AString& t) { return t.empty() ? nullptr : new AString(t); }
    static AString* NewText(AString&& t) { return t.empty() ? nullptr : new AString(std::move(t)); }
};

// Base of the items of a block; items are told apart by class (or by Kind()).
class CBlock_item {
public:
    enum Kind { kNamedValue, kFunc, kBlock };
    virtual ~CBlock_item();
    Kind ItemKind() const { return m_kind; }
    const AString& Name() const { return m_name.Get(); }
    void SetName(const AString& name) { m_name.Set(name); }
    // Whether the item itself lies in the pool of a tree that was read (see OwnedItem).
    bool InPool() const { return m_inPool; }

protected:
    CBlock_item(Kind kind, const AString& name) : m_kind(kind), m_name(name) {}
    CBlock_item(Kind kind, AString&& name) : m_kind(kind), m_name(std::move(name)) {}
    CBlock_item(const CBlock_item& other) : m_kind(other.m_kind), m_name(other.m_name) {}  // a copy is its own
    CBlock_item(CBlock_item&& other) noexcept : m_kind(other.m_kind), m_name(std::move(other.m_name)) {}
    CBlock_item& operator=(const CBlock_item& other)
    {
        m_name = other.m_name;
        return *this;
    }

    friend class CBlockTreeBuilder;
    Kind m_kind;
    bool m_inPool = false;  // set by the reader for the nodes it makes in a pool
    CBlockName m_name;
};

// Stand-in for the host's named value.
// A name and a value: the key = value item of a block, or a named argument of a function item.
class CBlock_named_value : public CBlock_item {
public:
    CBlock_named_value() : CBlock_item(kNamedValue, AString()) {}
    explicit CBlock_named_value(const AString& name) : CBlock_item(kNamedValue, name) {}
    CBlock_named_value(const AString& name, const CBlock_value& value) : CBlock_item(kNamedValue, name), m_value(value) {}
    CBlock_named_value(AString&& name, CBlock_value&& value)
        : CBlock_item(kNamedValue, std::move(name)), m_value(std::move(value)) {}
    CBlock_named_value(const CBlock_named_value&) = default;
    CBlock_named_value(CBlock_named_value&&) noexcept = default;
    CBlock_named_value& operator=(const CBlock_named_value&) = default;

    const CBlock_value& Value() const { return m_value; }
    CBlock_value& Value() { return m_value; }
    void SetValue(const CBlock_value& value) { m_value = value; }

    bool operator==(const CBlock_named_value& o) const { return Name() == o.Name() && m_value == o.m_value; }

private:
    friend class CBlockTreeBuilder;
    CBlock_value m_value;
};

// Stand-in for the host's function item.
// A name with ordered arguments, each an unnamed value or a named value: Name(1, 'a', V='x').
// The values lie in one contiguous array (Values()); names only where an argument has one.
class CBlock_func : public CBlock_item {
public:
    // One argument, as a view into the function item.
    struct Arg {
        const CBlock_value& value;
        const AString& name;  // empty for an unnamed argument
        bool named;
        bool operator==(const Arg& o) const { return named == o.named && name == o.name && value == o.value; }
    };

    // Walks the arguments; knows its end, so QueryUnamedValues can stop there.
    class const_iterator {
    public:
        // What operator-> points into.
        struct ArgPointer {
            Arg arg;
            const Arg* operator->() const { return &arg; }
        };

        const_iterator() = default;
        const_iterator(const CBlock_func* func, size_t index) : m_func(func), m_index(index) {}
        Arg operator*() const { return (*m_func)[m_index]; }
        ArgPointer operator->() const { return ArgPointer{(*m_func)[m_index]}; }
        const_iterator& operator++()
        {
            if (!AtEnd()) ++m_index;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator t = *this;
            ++*this;
            return t;
        }
        bool operator==(const const_iterator& o) const { return m_func == o.m_func && m_index == o.m_index; }
        bool operator!=(const const_iterator& o) const { return !(*this == o); }
        bool AtEnd() const { return !m_func || m_index >= m_func->Size(); }

    private:
        const CBlock_func* m_func = nullptr;
        size_t m_index = 0;
    };

    CBlock_func() : CBlock_item(kFunc, AString()) {}
    explicit CBlock_func(const AString& name) : CBlock_item(kFunc, name) {}
    explicit CBlock_func(AString&& name) : CBlock_item(kFunc, std::move(name)) {}
    CBlock_func(const CBlock_func&) = default;
    CBlock_func(CBlock_func&&) noexcept = default;
    CBlock_func& operator=(const CBlock_func&) = default;

    // Appending arguments, in order.
    CBlock_func& operator<<(const CBlock_value& value);
    CBlock_func& operator<<(const CBlock_named_value& value);
    void AddArg(CBlock_value&& value);
    void AddArg(AString&& name, CBlock_value&& value);

    size_t Size() const { return m_values.size(); }
    bool Empty() const { return m_values.empty(); }
    Arg operator[](size_t i) const
    {
        if (m_names.empty()) return Arg{m_values[i], CBlockName::Empty(), false};
        return Arg{m_values[i], m_names[i].name.Get(), m_names[i].named};
    }
    // The values of all arguments, in order (named ones included).
    const CBlock_value* Values() const { return m_values.data(); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, Size()); }
    void Clear()
    {
        m_values.clear();
        m_names.clear();
    }

    // Looks a named argument up by name (ignoring case); sets the found flag and,
    // when found, the value of `value`.
    const CBlock_func& operator>>(CBlock_named_value& value) const;
    bool Found() const { return m_found; }
    void ResetFound(bool found = false) const { m_found = found; }

    bool operator==(const CBlock_func& o) const;

private:
    friend class CBlockTreeBuilder;
    struct ArgName {
        CBlockName name;
        bool named = false;
    };
    CBlockArray<CBlock_value> m_values;
    CBlockArray<ArgName> m_names;  // empty while no argument is named, else one per value
    mutable bool m_found = false;
};

// Reads the unnamed argument at `it` into `value` and moves `it` on (when not at the
// end). False at the end, for a named argument, or when the value does not convert.
bool QueryUnamedValues(CBlock_func::const_iterator& it, bool& value);
bool QueryUnamedValues(CBlock_func::const_iterator& it, int& value);
bool QueryUnamedValues(CBlock_func::const_iterator& it, unsigned int& value);
bool QueryUnamedValues(CBlock_func::const_iterator& it, long& value);
bool QueryUnamedValues(CBlock_func::const_iterator& it, double& value);
bool QueryUnamedValues(CBlock_func::const_iterator& it, AString& value);

// Stand-in for the host's shared block pointer.
// A block held by reference count; nested blocks of a block are shared through it.
class CBlockPtr {
public:
    CBlockPtr() = default;
    explicit CBlockPtr(const AString& name);  // a new empty block with that name
    explicit CBlockPtr(std::shared_ptr<CBlock> p) : m_p(std::move(p)) {}
    CBlock* operator->() const { return m_p.get(); }
    CBlock& operator*() const { return *m_p; }
    CBlock* get() const { return m_p.get(); }
    explicit operator bool() const { return m_p != nullptr; }
    const std::shared_ptr<CBlock>& shared() const { return m_p; }

private:
    std::shared_ptr<CBlock> m_p;
};

// Stand-in for the host's block.
// A name and items in appending order; lookups by name ignore case and set a found flag.
// The items of a tree that was read live in a pool (see BlockPool.h); they stay valid
// while anything holds them.
class CBlock : public CBlock_item {
public:
    typedef const std::shared_ptr<CBlock_item>* const_iterator;

    CBlock() : CBlock_item(kBlock, AString()) {}
    explicit CBlock(const AString& name) : CBlock_item(kBlock, name) {}
    explicit CBlock(AString&& name) : CBlock_item(kBlock, std::move(name)) {}
    CBlock(const CBlock& other);  // deep copy
    CBlock& operator=(const CBlock& other);
    CBlock(CBlock&&) noexcept;
    CBlock& operator=(CBlock&&) noexcept;
    ~CBlock() override;

    size_t Size() const { return m_items.size(); }
    bool Empty() const { return m_items.empty(); }
    void Clear() { m_items.clear(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }
    static const CBlock_item* Item(const_iterator it) { return it->get(); }
    const CBlock_item* ItemAt(size_t i) const { return m_items[i].get(); }

    // Appending, in order. A nested block is copied (moved when given as an rvalue); a
    // CBlockPtr is shared.
    CBlock& operator<<(const CBlock_named_value& value);
    CBlock& operator<<(const CBlock_func& func);
    CBlock& operator<<(const CBlock& block);
    CBlock& operator<<(CBlock_named_value&& value);
    CBlock& operator<<(CBlock_func&& func);
    CBlock& operator<<(CBlock&& block);
    CBlock& operator<<(const CBlockPtr& block);  // a null pointer appends nothing and sets the error state
    void Append(std::shared_ptr<CBlock_item> item);

    // Lookups by name, ignoring case; each sets the found flag.
    const CBlock_item* FindItem(const AString& name) const;  // the first item of any kind
    const CBlock_named_value* FindValue(const AString& name) const;
    const CBlock_func* FindFunc(const AString& name) const;
    CBlockPtr FindBlock(const AString& name) const;
    // The first named value called value.Name(): its value is copied into `value`.
    const CBlock& operator>>(CBlock_named_value& value) const;
    // The first function item called func.Name(): copied into `func`.
    const CBlock& operator>>(CBlock_func& func) const;
    // The first nested block called block->Name() (a null pointer: nothing is found);
    // when absent `block` becomes a new empty block of that name.
    const CBlock& operator>>(CBlockPtr& block) const;
    // The first nested block called block.Name(), copied into `block`; when absent
    // `block` is emptied.
    const CBlock& operator>>(CBlock& block) const;
    bool Found() const { return m_found; }
    void ResetFound(bool found = false) const { m_found = found; }

    // Error state: set by failed writes into the block; Error(true) also clears it.
    bool Error(bool clear = false) const;
    void SetError() const { m_error = true; }

    // Same name, same items in the same order with the same kinds and values.
    bool operator==(const CBlock& other) const;
    bool operator!=(const CBlock& other) const { return !(*this == other); }

    // Items made only as the block is written (see CBlockMadeOnWrite): the number of parts,
    // and part `part` appended to `into`. An ordinary block has none.
    virtual size_t PartsMadeOnWrite() const { return 0; }
    virtual void MakePartOnWrite(size_t part, CBlock& into) const;

private:
    friend class CBlockTreeBuilder;
    CBlockArray<std::shared_ptr<CBlock_item>> m_items;
    mutable bool m_found = false;
    mutable bool m_error = false;
};

// A block whose leading items are made part by part only when it is written, each part
// written and dropped before the next is made, so a large list (the setups of a design)
// is never held whole as a tree. Its own items follow the made ones. To anything but a
// writer it shows its own items alone (a copy is an ordinary block of those), so it is
// made only while a CWriteOnlyTreeScope says the tree is written and then dropped, with
// what `make` reads left as it is until then.
class CBlockMadeOnWrite : public CBlock {
public:
    using Maker = std::function<void(size_t part, CBlock& into)>;
    CBlockMadeOnWrite(const AString& name, size_t parts, Maker make)
        : CBlock(name), m_parts(parts), m_make(std::move(make))
    {
    }
    size_t PartsMadeOnWrite() const override { return m_parts; }
    void MakePartOnWrite(size_t part, CBlock& into) const override
    {
        if (part < m_parts && m_make) m_make(part, into);
    }

private:
    size_t m_parts;
    Maker m_make;
};

// Says, on this thread while it lives, that the trees written for a document are only
// written and then dropped before anything they were written from changes: writers of
// large lists may then hand them as CBlockMadeOnWrite. Scopes nest.
class CWriteOnlyTreeScope {
public:
    CWriteOnlyTreeScope();
    ~CWriteOnlyTreeScope();
    CWriteOnlyTreeScope(const CWriteOnlyTreeScope&) = delete;
    CWriteOnlyTreeScope& operator=(const CWriteOnlyTreeScope&) = delete;
    static bool Active();
};

// A block named `name` whose leading items are the `parts` parts `make` makes: while a
// CWriteOnlyTreeScope lives, a CBlockMadeOnWrite; otherwise an ordinary block with the parts
// made at once. Either way a writer writes the same.
std::shared_ptr<CBlock> MakeBlockOfParts(const AString& name, size_t parts, CBlockMadeOnWrite::Maker make);

// The item when nothing in it lies in the pool of a tree that was read, else a deep copy
// that owns all it holds. A pool stays while any item of it lives, so an item kept after
// its tree is dropped (an unknown item written back as read) goes through here: the
// tree's memory then goes with the tree.
std::shared_ptr<CBlock_item> OwnedItem(const std::shared_ptr<CBlock_item>& item);
std::shared_ptr<CBlock> OwnedItem(const std::shared_ptr<CBlock>& block);

// Exchanges an enumeration by name: writing appends key = words[value - first] (a
// quoted text, or a word token with flags & kEnumAsWord); reading sets value to first
// + the index of the stored word among the count words (ignoring case).
// Answers kReadOK, kReadMissing (key absent, value untouched) or kReadBadData (value
// out of range, or a stored word that is not among the words).
enum : int { kEnumAsWord = 1 };
ReadError DoDataExchangeEnum(CBlock& block, bool read, const AString& key, int first, int count,
                             const wchar_t* const* words, int& value, int flags);
ReadError DoDataExchangeEnum(CBlock& block, bool read, const AString& key, int first, int count,
                             const AString* words, int& value, int flags);

// Items on token streams.
CAbstract_ostream& operator<<(CAbstract_ostream& out, const CBlock_value& value);
CAbstract_ostream& operator<<(CAbstract_ostream& out, const CBlock_named_value& value);
CAbstract_ostream& operator<<(CAbstract_ostream& out, const CBlock_func& func);
CAbstract_ostream& operator<<(CAbstract_ostream& out, const CBlock& block);
// Reads one value token; false (token put back, stream failed) for any other token.
bool ReadValue(CAbstract_istream& in, CBlock_value& value);
// Reads one item (a named value, a function item or a whole nested block); null (and
// the stream failed) when the next tokens are not an item. Nesting deeper than
// kMaxBlockDepth is refused as malformed.
std::unique_ptr<CBlock_item> ReadBlockItem(CAbstract_istream& in);
// Reads one whole block (its begin mark, items and end mark) into `block`.
bool ReadBlock(CAbstract_istream& in, CBlock& block);
inline CAbstract_istream& operator>>(CAbstract_istream& in, CBlock& block) { ReadBlock(in, block); return in; }
constexpr int kMaxBlockDepth = 256;

// Whole documents: exactly one block, nothing after it but blanks.
struct CBlockReadResult {
    bool ok = true;
    size_t position = 0;  // line (text) or byte offset (binary) of the error
    std::string message;  // "line 4: ..." or "offset 17: ..."
};
std::string WriteBlockText(const CBlock& block);
std::string WriteBlockBinary(const CBlock& block);
// The same into a reused buffer (its storage is kept, its content replaced).
std::string WriteBlockText(const CBlock& block, std::string&& buffer);
std::string WriteBlockBinary(const CBlock& block, std::string&& buffer);
// The text of a block handed to `write` in pieces of about `pieceBytes`, in order, so that a
// large document is never held whole; false as soon as `write` answers false.
bool WriteBlockText(const CBlock& block, const std::function<bool(std::string_view)>& write,
                    size_t pieceBytes = size_t{64} << 10);
CBlockReadResult ReadBlockText(std::string_view utf8, CBlock& block);
CBlockReadResult ReadBlockBinary(std::string_view bytes, CBlock& block);

}  // namespace io
