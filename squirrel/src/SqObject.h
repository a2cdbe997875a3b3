// Values and the heap objects they point to. Every heap object is reference counted and released the moment
// its last reference goes; objects that can hold references sit on the collector's list so unreachable cycles
// are found.
#pragma once

#include "SqAllocator.h"
#include "SqValueVector.h"
#include "squirrel.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

struct SQSharedState;
struct SQWeakRef;

struct SQRefCounted : SQAllocated
{
    SQWeakRef* weakref = nullptr;
    // last, so a derived object's first 4-byte member takes the padding after it (a string's hash does)
    SQUnsignedInteger refs = 0;
    virtual ~SQRefCounted();
    // Called when the count reaches zero.
    virtual void Destroy() { delete this; }
};

inline bool IsRefCounted(SQObjectType t)
{
    return (t & SQOBJECT_REF_COUNTED) != 0;
}

// Layout-compatible with HSQOBJECT so API handles and stack slots are interchangeable.
struct Value : SQObject
{
    Value()
    {
        _type = OT_NULL;
        _unVal.raw = 0;
    }
    Value(const SQObject& o)
    {
        _type = o._type;
        _unVal = o._unVal;
        AddRef();
    }
    Value(const Value& o) : SQObject()
    {
        _type = o._type;
        _unVal = o._unVal;
        AddRef();
    }
    Value(Value&& o) noexcept : SQObject()
    {
        _type = o._type;
        _unVal = o._unVal;
        o._type = OT_NULL;
        o._unVal.raw = 0;
    }
    explicit Value(SQInteger i)
    {
        _type = OT_INTEGER;
        _unVal.raw = 0;
        _unVal.nInteger = i;
    }
    explicit Value(SQFloat f)
    {
        _type = OT_FLOAT;
        _unVal.raw = 0;
        _unVal.fFloat = f;
    }
    explicit Value(bool b)
    {
        _type = OT_BOOL;
        _unVal.raw = 0;
        _unVal.nInteger = b ? 1 : 0;
    }
    Value(SQObjectType t, SQRefCounted* p)
    {
        _type = t;
        _unVal.raw = 0;
        _unVal.pRefCounted = p;
        AddRef();
    }
    static Value UserPointer(SQUserPointer p)
    {
        Value v;
        v._type = OT_USERPOINTER;
        v._unVal.pUserPointer = p;
        return v;
    }
    ~Value() { Release(); }

    Value& operator=(const Value& o)
    {
        if (IsRefCounted(o._type))
            o._unVal.pRefCounted->refs++;
        SQObjectType t = _type;
        SQObjectValue old = _unVal;
        _type = o._type;
        _unVal = o._unVal;
        if (IsRefCounted(t) && --old.pRefCounted->refs == 0)
            old.pRefCounted->Destroy();
        return *this;
    }
    Value& operator=(Value&& o) noexcept
    {
        if (this == &o)
            return *this;
        SQObjectType t = _type;
        SQObjectValue old = _unVal;
        _type = o._type;
        _unVal = o._unVal;
        o._type = OT_NULL;
        o._unVal.raw = 0;
        if (IsRefCounted(t) && --old.pRefCounted->refs == 0)
            old.pRefCounted->Destroy();
        return *this;
    }
    void SetInteger(SQInteger i)
    {
        if (IsRefCounted(_type))
            Release();
        SQObjectValue bits;
        bits.raw = 0;
        bits.nInteger = i;
        _type = OT_INTEGER;
        _unVal = bits;
    }
    void SetFloat(SQFloat f)
    {
        if (IsRefCounted(_type))
            Release();
        _type = OT_FLOAT;
        _unVal.raw = 0;
        _unVal.fFloat = f;
    }
    void SetBool(bool b)
    {
        if (IsRefCounted(_type))
            Release();
        SQObjectValue bits;
        bits.raw = 0;
        bits.nInteger = b ? 1 : 0;
        _type = OT_BOOL;
        _unVal = bits;
    }
    void Null()
    {
        SQObjectType t = _type;
        SQObjectValue old = _unVal;
        _type = OT_NULL;
        _unVal.raw = 0;
        if (IsRefCounted(t) && --old.pRefCounted->refs == 0)
            old.pRefCounted->Destroy();
    }
    void AddRef() const
    {
        if (IsRefCounted(_type))
            _unVal.pRefCounted->refs++;
    }
    void Release()
    {
        if (IsRefCounted(_type) && --_unVal.pRefCounted->refs == 0)
        {
            SQRefCounted* p = _unVal.pRefCounted;
            _type = OT_NULL;
            _unVal.raw = 0;
            p->Destroy();
        }
    }
    SQObjectType Type() const { return _type; }
    bool IsNull() const { return _type == OT_NULL; }
    bool IsNumeric() const { return (_type & SQOBJECT_NUMERIC) != 0; }
    SQInteger Int() const { return _unVal.nInteger; }
    SQFloat Float() const { return _unVal.fFloat; }
    SQFloat AsFloat() const { return _type == OT_INTEGER ? SQFloat(_unVal.nInteger) : _unVal.fFloat; }
    SQInteger AsInt() const { return _type == OT_INTEGER ? _unVal.nInteger : SQInteger(_unVal.fFloat); }
    SQString* Str() const { return _unVal.pString; }
    SQTable* Table() const { return _unVal.pTable; }
    SQArray* Array() const { return _unVal.pArray; }
    SQClosure* Closure() const { return _unVal.pClosure; }
    SQNativeClosure* Native() const { return _unVal.pNativeClosure; }
    SQClass* Class() const { return _unVal.pClass; }
    SQInstance* Instance() const { return _unVal.pInstance; }
    SQGenerator* Generator() const { return _unVal.pGenerator; }
    SQUserData* UserData() const { return _unVal.pUserData; }
    SQVM* Thread() const { return _unVal.pThread; }
    SQWeakRef* WeakRef() const { return _unVal.pWeakRef; }
    SQOuter* Outer() const { return _unVal.pOuter; }
    SQFunctionProto* Proto() const { return _unVal.pFunctionProto; }
    SQRefCounted* Ref() const { return _unVal.pRefCounted; }
};

// A character as scripts see it: 3.0 ran where char is signed, so bytes past 127 read as negative numbers.
inline SQInteger CharacterCode(char c)
{
    return SQInteger(static_cast<signed char>(c));
}

// Swaps n values between two places: each keeps its single owner, so no reference count changes.
inline void ExchangeValues(Value* a, Value* b, SQInteger n)
{
    for (SQInteger i = 0; i < n; i++)
        std::swap(static_cast<SQObject&>(a[i]), static_cast<SQObject&>(b[i]));
}

inline bool RawEqual(const SQObject& a, const SQObject& b)
{
    return a._type == b._type && a._unVal.raw == b._unVal.raw;
}
bool IsFalse(const SQObject& o);
const char* TypeName(SQObjectType t);
// The referenced object for a weak reference, the value itself otherwise.
Value DerefWeak(const Value& v);

struct SQString : SQRefCounted
{
    // Squirrel 3.0's hash, which places the string as a table key. Worked out when the string first goes into
    // a table, as most strings (joined text, numbers as text) never do; 0 until then. Lookups read it as it
    // stands: a string never put in a table is in none, so wherever a 0 leads, it is not found. First, so it
    // takes the padding after the count.
    SQHash hash;
    SQSharedState* ss;
    SQString* next;   // intern chain
    SQHash internKey; // files the string in the intern table
    SQInteger len;
    // Whether the bytes hold a zero byte, worked out the first time a C reader's view is asked for.
    enum class ZeroByte : uint8_t
    {
        Unknown,
        Absent,
        Present
    };
    ZeroByte zeroByte = ZeroByte::Unknown;
    char data[1];
    // The hash, worked out if it is not yet (a string whose hash is 0 works it out each time, which costs
    // time only).
    SQHash KeyHash() { return hash ? hash : WorkOutHash(); }
    // The bytes from `from` (0 to len) up to the first zero byte or the end, as a C reader sees them: a
    // string with no zero byte answers at once once it is known to have none.
    SQInteger SpanBeforeZero(SQInteger from);
    void Destroy() override;
    static SQString* Create(SQSharedState* ss, const char* s, SQInteger len = -1);
    // The interned string of a followed by b; both lengths are at least 0 and their sum fits SQInteger.
    static SQString* Concat(SQSharedState* ss, const char* a, SQInteger aLen, const char* b, SQInteger bLen);
    // The interned string of text followed by n's decimal digits, or those digits followed by text when
    // numberFirst: the digits go straight into the new string.
    static SQString* ConcatInteger(SQSharedState* ss, const char* text, SQInteger textLen, SQInteger n,
                                   bool numberFirst);

private:
    SQHash WorkOutHash();
};
inline Value MakeString(SQSharedState* ss, const char* s, SQInteger len = -1)
{
    return Value(OT_STRING, SQString::Create(ss, s, len));
}

// Anything that may hold references to other objects: the cycle collector visits these.
struct SQCollectable : SQRefCounted
{
    SQSharedState* ss;
    SQCollectable* gcprev = nullptr;
    SQCollectable* gcnext = nullptr;
    SQUnsignedInteger gcrefs = 0;
    bool gcmark = false;
    explicit SQCollectable(SQSharedState* s);
    ~SQCollectable() override;
    // Releasing one object can release a long chain of others; past a depth they are queued, not recursed
    // into.
    void Destroy() override;
    // Ends the object and frees its block, as its kind was allocated.
    virtual void Dispose() { delete this; }
    // Calls fn on every reference this object holds.
    virtual void Traverse(void (*fn)(const SQObject&, void*), void* ctx) = 0;
    // Drops every reference this object holds (used to break garbage cycles).
    virtual void Finalize() = 0;
    virtual SQObjectType ObjectType() const = 0;
};

// Visits a reference held as a raw pointer (delegates, classes), if there is one.
inline void VisitRaw(SQObjectType type, SQRefCounted* p, void (*fn)(const SQObject&, void*), void* ctx)
{
    if (!p)
        return;
    SQObject o;
    o._type = type;
    o._unVal.raw = 0;
    o._unVal.pRefCounted = p;
    fn(o, ctx);
}

struct SQWeakRef : SQRefCounted
{
    SQObject obj; // not counted; set to null when the target goes
    ~SQWeakRef() override;
};
Value MakeWeakRef(const Value& target);

struct SQTable : SQCollectable
{
    SQObjectType ObjectType() const override { return OT_TABLE; }
    // A key lives at its main position (hash & mask) or in a node chained from there; a colliding key takes
    // the highest free node. Walking the nodes by index gives the same order as Squirrel 3.0.
    // The key is held as its parts, with its hash in the room a value would leave as padding: rebuilding
    // and collisions then re-place keys without reading the objects they point to. A node owns a
    // reference to its key as to its value; a free node's key type is OT_NULL.
    struct Node
    {
        SQObjectValue keyBits{};
        SQObjectType keyType = OT_NULL;
        SQHash keyHash = 0;
        Node* next = nullptr;
        Value val;
        ~Node() { TakeKey(); }
        bool IsFree() const { return keyType == OT_NULL; }
        bool Holds(const SQObject& k) const { return keyType == k._type && keyBits.raw == k._unVal.raw; }
        // The key, its reference not counted.
        SQObject Key() const
        {
            SQObject k;
            k._type = keyType;
            k._unVal = keyBits;
            return k;
        }
        // Moves the key out with its reference, leaving the node's key null.
        Value TakeKey()
        {
            Value k;
            static_cast<SQObject&>(k) = Key();
            keyType = OT_NULL;
            keyBits.raw = 0;
            keyHash = 0;
            return k;
        }
    };
    static constexpr SQUnsignedInteger MIN_NODES = 4;
    Node* nodes = nullptr;
    SQUnsignedInteger capacity = 0; // node count, a power of two; 0 until the first key arrives
    SQUnsignedInteger count = 0;
    SQTable* delegate = nullptr;

    ~SQTable() override;
    static Value Create(SQSharedState* s, SQInteger sizeHint = 0);
    // Tables come and go with every small table a script or a library call makes (a match's range, a
    // frame's infos): their blocks, and the node blocks of small ones, are recycled.
    static SQTable* Make(SQSharedState* s, SQInteger sizeHint = 0);
    void Dispose() override;
    bool Get(const SQObject& key, Value& out) const;
    Value* Find(const SQObject& key) const;
    bool Set(const SQObject& key, const Value& val); // only if present
    void NewSlot(const SQObject& key, const Value& val);
    bool Remove(const SQObject& key);
    // Iteration over node positions: returns the next position holding a key at or after pos, or -1.
    SQInteger Next(SQInteger pos, Value& key, Value& val) const;
    void Clear();
    Value Clone() const;
    // A table of the same size holding the same slots, inserted in walk order; no delegate.
    SQTable* CopySlots() const;
    void SetDelegate(SQTable* d);
    void Traverse(void (*fn)(const SQObject&, void*), void* ctx) override;
    void Finalize() override;

private:
    SQTable(SQSharedState* s, SQInteger sizeHint);
    SQUnsignedInteger planned = MIN_NODES; // node count allocated by the first insert
    Node* firstFree = nullptr;             // no node above it is free; colliding keys take it
    SQUnsignedInteger NodeCount() const { return capacity ? capacity : planned; }
    void AllocNodes(SQUnsignedInteger n);
    void FreeNodes();
    void Rehash(bool force);
    Node* Claim(const SQObject& key, SQHash h, bool& lastFree);
    Node* Lookup(const SQObject& key, SQHash h) const;
};
// Keys hash as Squirrel 3.0 hashes them (32-bit): strings by their string hash, integers and bools by
// value, floats by their value truncated to an integer, everything else by its address.
inline SQHash HashValue(const SQObject& key)
{
    switch (key._type)
    {
    case OT_STRING:
        return key._unVal.pString->hash; // see SQString::hash
    case OT_INTEGER:
    case OT_BOOL:
        return SQHash(key._unVal.nInteger);
    case OT_FLOAT:
    {
        float f = key._unVal.fFloat;
        // out of range and NaN truncate to the integer indefinite value, as the x86 conversion gives
        if (!(f >= -2147483648.0f && f < 2147483648.0f))
            return 0x80000000u;
        return SQHash(int32_t(f));
    }
    default:
        return SQHash(key._unVal.raw >> 3);
    }
}

inline SQTable::Node* SQTable::Lookup(const SQObject& key, SQHash h) const
{
    // null is never a key: free and deleted nodes have a null key
    if (!capacity || key._type == OT_NULL)
        return nullptr;
    for (Node* n = &nodes[h & (capacity - 1)]; n; n = n->next)
        if (n->Holds(key))
            return n;
    return nullptr;
}

inline Value* SQTable::Find(const SQObject& key) const
{
    Node* n = Lookup(key, HashValue(key));
    return n ? &n->val : nullptr;
}

// The types an array cell can hold, by the position of their raw-type bit; the other entries match no type.
constexpr uint32_t CELL_NO_TYPE = 0xFFFFFFFF;
// clang-format off
constexpr uint32_t CELL_TYPES[32] = {
    OT_NULL,         OT_INTEGER,      OT_FLOAT,        OT_BOOL,         OT_STRING,       OT_TABLE,
    OT_ARRAY,        OT_USERDATA,     OT_CLOSURE,      OT_NATIVECLOSURE, OT_GENERATOR,   OT_USERPOINTER,
    OT_THREAD,       OT_FUNCPROTO,    OT_CLASS,        OT_INSTANCE,     OT_WEAKREF,      OT_OUTER,
    CELL_NO_TYPE,    CELL_NO_TYPE,    CELL_NO_TYPE,    CELL_NO_TYPE,    CELL_NO_TYPE,    CELL_NO_TYPE,
    CELL_NO_TYPE,    CELL_NO_TYPE,    CELL_NO_TYPE,    CELL_NO_TYPE,    CELL_NO_TYPE,    CELL_NO_TYPE,
    CELL_NO_TYPE,    CELL_NO_TYPE};
// clang-format on
constexpr bool CellTypesInPlace()
{
    for (int i = 0; i < 32; i++)
        if (CELL_TYPES[i] != CELL_NO_TYPE && (CELL_TYPES[i] & _RT_MASK) != uint32_t(1) << i)
            return false;
    return true;
}
static_assert(CellTypesInPlace(), "each cell type sits at the position of its raw-type bit");

// One array element in 8 bytes, where a value takes 16 on a 64-bit host: large arrays of numbers are the
// bulk of a script's memory. The low 16 bits hold a tag (the position of the type's raw-type bit, and a bit
// for a counted reference), the high 48 the value's bits as they stand. Scalars (32-bit here) and heap
// pointers of x86-64 and AArch64 user space fit; a value that does not (a user pointer with high bits set)
// makes its array keep full values instead. A cell owns a counted reference, as a value does. Null is 0.
class SQCell
{
public:
    SQCell() = default;
    // o must fit
    explicit SQCell(const SQObject& o) : bits(Bits(o)) { AddRef(); }
    SQCell(const SQCell& o) : bits(o.bits) { AddRef(); }
    SQCell(SQCell&& o) noexcept : bits(o.bits) { o.bits = 0; }
    ~SQCell() { Release(bits); }
    SQCell& operator=(const SQCell& o)
    {
        SQCell copy(o);
        return *this = std::move(copy);
    }
    // the new value is in place before the old one is released, whose release may read this cell's array
    SQCell& operator=(SQCell&& o) noexcept
    {
        const uint64_t old = bits;
        bits = o.bits;
        o.bits = 0;
        Release(old);
        return *this;
    }
    friend void swap(SQCell& a, SQCell& b) noexcept { std::swap(a.bits, b.bits); }

    // A value fits when its bits need no more than 48 and its type word is a type: a type's lowest bit is
    // its raw-type bit, and the entry there must be the whole word.
    static bool Fits(const SQObject& o)
    {
        const uint32_t t = uint32_t(o._type);
        return (o._unVal.raw >> PAYLOAD_BITS) == 0 && CELL_TYPES[__builtin_ctz(t | 0x80000000u)] == t;
    }
    // Holds o in place of its value, when o fits; false, and the cell unchanged, otherwise. The new value is
    // in place before the old one is released.
    bool Replace(const SQObject& o)
    {
        uint64_t b;
        if (!Pack(o, b))
            return false;
        const uint64_t old = bits;
        bits = b;
        AddRef();
        Release(old);
        return true;
    }
    // Moves a fitting value in, taking over its reference.
    static SQCell Adopt(Value& v)
    {
        SQCell c;
        c.bits = Bits(v);
        v._type = OT_NULL;
        v._unVal.raw = 0;
        return c;
    }
    SQObjectType Type() const { return SQObjectType(CELL_TYPES[bits & TYPE_MASK]); }
    bool IsWeakRef() const { return uint16_t(bits) == TagOf(OT_WEAKREF); }
    bool IsInteger() const { return uint16_t(bits) == TagOf(OT_INTEGER); }
    // for an integer cell
    SQInteger IntegerValue() const { return SQInteger(uint32_t(bits >> TAG_BITS)); }
    // The value, its reference not counted.
    SQObject Peek() const
    {
        SQObject o;
        o._type = Type();
        o._unVal.raw = bits >> TAG_BITS;
        return o;
    }
    Value Get() const { return Value(Peek()); }
    // Moves the value out, with its reference; the cell is left null.
    Value Take()
    {
        Value v;
        static_cast<SQObject&>(v) = Peek();
        bits = 0;
        return v;
    }

private:
    static constexpr int TAG_BITS = 16;
    static constexpr int PAYLOAD_BITS = 64 - TAG_BITS;
    static constexpr uint64_t TYPE_MASK = 31;
    static constexpr uint64_t COUNTED_BIT = 32;
    static_assert(SQOBJECT_REF_COUNTED >> 22 == COUNTED_BIT, "the counted flag moves to the tag by a shift");
    static constexpr uint64_t TagOf(uint32_t type)
    {
        return uint64_t(__builtin_ctz(type)) | (type & SQOBJECT_REF_COUNTED) >> 22;
    }
    uint64_t bits = 0;

    // The cell bits of a fitting o.
    static uint64_t Bits(const SQObject& o) { return o._unVal.raw << TAG_BITS | TagOf(uint32_t(o._type)); }
    // The cell bits of o, or false when o does not fit: Fits and Bits at once, where a store wants both.
    static bool Pack(const SQObject& o, uint64_t& out)
    {
        const uint32_t t = uint32_t(o._type);
        const uint32_t at = uint32_t(__builtin_ctz(t | 0x80000000u));
        if ((o._unVal.raw >> PAYLOAD_BITS) != 0 || CELL_TYPES[at] != t)
            return false;
        out = o._unVal.raw << TAG_BITS | at | (t & SQOBJECT_REF_COUNTED) >> 22;
        return true;
    }
    static SQRefCounted* Pointer(uint64_t b) { return reinterpret_cast<SQRefCounted*>(b >> TAG_BITS); }
    void AddRef() const
    {
        if (bits & COUNTED_BIT)
            Pointer(bits)->refs++;
    }
    static void Release(uint64_t b)
    {
        if ((b & COUNTED_BIT) && --Pointer(b)->refs == 0)
            Pointer(b)->Destroy();
    }
};
static_assert(OT_NULL == CELL_TYPES[0], "a null cell is 0");

// A script array. Its values live as cells while every value it has held since it was last cleared fits
// one; the first that does not turns the whole array to full values. Either way the values leave the array
// before they are released, so a release that reads or changes the array finds it already changed.
struct SQArray : SQCollectable
{
    SQObjectType ObjectType() const override { return OT_ARRAY; }
    explicit SQArray(SQSharedState* s) : SQCollectable(s) {}
    static Value Create(SQSharedState* s, SQInteger size = 0);

    size_t Size() const { return wideOn ? wide.size() : cells.size(); }
    bool Empty() const { return Size() == 0; }
    Value Get(size_t i) const
    {
        if (!wideOn)
            return cells[i].Get();
        return wide[i];
    }
    // Element i with a weak reference resolved, or false past the end; out of line, for the general lookup.
    bool Element(SQInteger i, Value& out) const;
    // The VM's fast paths. Copies element i into out, when the array holds cells, i is in range and the
    // element is no weak reference; false otherwise, for the general lookup to settle. An array of full
    // values has no cells, so one bounds check covers both.
    bool GetCell(size_t i, Value& out) const
    {
        if (i >= cells.size() || cells[i].IsWeakRef())
            return false;
        out = cells[i].Get();
        return true;
    }
    // Stores v as element i, when the array holds cells, i is in range and v fits a cell; false otherwise.
    bool SetCell(size_t i, const SQObject& v) { return i < cells.size() && cells[i].Replace(v); }
    void Set(size_t i, const SQObject& v)
    {
        if (Packs(v))
            cells[i] = SQCell(v);
        else
            SetWide(i, v);
    }
    // Growth and full values take the call out of line, so the common append stays small where it is used.
    void Append(const SQObject& v)
    {
        if (Packs(v) && cells.size() < cells.capacity())
            cells.push_back(SQCell(v));
        else
            AppendOutOfLine(Value(v));
    }
    void Append(Value&& v)
    {
        if (Packs(v) && cells.size() < cells.capacity())
            cells.push_back(SQCell::Adopt(v));
        else
            AppendOutOfLine(std::move(v));
    }
    // The whole append, for sites where the inline fast path costs more than it saves (the VM's loop).
    void AppendOutOfLine(Value&& v);
    void AppendAll(const Value* first, const Value* last);
    void Insert(size_t at, const SQObject& v);
    void Remove(size_t at);
    Value Pop();
    void Resize(size_t n, const SQObject& fill);
    void Reserve(size_t n);
    void Swap(size_t i, size_t j)
    {
        if (wideOn)
            ExchangeValues(&wide[i], &wide[j], 1);
        else
            swap(cells[i], cells[j]);
    }
    void Reverse();
    // Sorts the array, when every element is an integer, and answers whether it did.
    bool SortIntegers();
    // Empties the array, which may then hold cells again.
    void Clear();
    Value Clone() const;
    // A copy of the values, for a walk that calls scripts, which may change the array meanwhile.
    SQValueVector Snapshot() const;
    void Traverse(void (*fn)(const SQObject&, void*), void* ctx) override;
    void Finalize() override { Clear(); }

private:
    SQRelocatingVector<SQCell> cells;
    SQValueVector wide;
    bool wideOn = false;
    bool Packs(const SQObject& v) const { return !wideOn && SQCell::Fits(v); }
    void Widen();
    void SetWide(size_t i, const SQObject& v);
};

struct SQInstruction
{
    uint8_t op;
    uint8_t x;
    uint16_t a;
    union
    {
        struct
        {
            uint16_t b;
            uint16_t c;
        };
        int32_t sbx;
    };
};

struct SQOuterInfo
{
    bool fromStack; // a local of the enclosing function, else one of its outers
    SQInteger index;
    Value name;
};
struct SQLocalInfo
{
    Value name;
    SQInteger reg;
    SQInteger startPc;
    SQInteger endPc;
};
struct SQLineInfo
{
    SQInteger pc;
    SQInteger line;
};

struct SQFunctionProto : SQRefCounted
{
    std::vector<SQInstruction> code;
    std::vector<Value> literals;
    std::vector<Value> functions; // nested prototypes
    std::vector<SQOuterInfo> outers;
    std::vector<SQLocalInfo> locals;
    std::vector<SQLineInfo> lines;
    Value name;
    Value sourceName;
    SQInteger nparams = 1; // including 'this'
    SQInteger ndefaults = 0;
    SQInteger maxStack = 2;
    bool varParams = false;
    bool generator = false;
    bool simpleCall = true; // fixed parameters, not a generator: calls take the fast path
    // The line of the last entry at or before pc (the first entry's line before them all).
    SQInteger LineAt(SQInteger pc) const;
};

struct SQOuter final : SQCollectable
{
    SQObjectType ObjectType() const override { return OT_OUTER; }
    SQVM* vm = nullptr; // while open: the thread whose stack holds the value
    SQInteger index = 0;
    SQOuter* nextOpen = nullptr;
    Value closed;
    // Outers come and go with every closure that captures a local: their blocks are recycled.
    static SQOuter* Create(SQSharedState* s);
    void Dispose() override;
    ~SQOuter() override;
    inline Value& Get(); // defined in SqVM.h, which knows the thread's stack
    void Traverse(void (*fn)(const SQObject&, void*), void* ctx) override;
    void Finalize() override { closed.Null(); }

private:
    explicit SQOuter(SQSharedState* s) : SQCollectable(s) {}
};

// A run of values whose length is fixed when its owner is made; the owner holds the storage.
struct SQValueRow
{
    Value* items = nullptr;
    size_t count = 0;
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    Value& operator[](size_t i) const { return items[i]; }
    Value* begin() const { return items; }
    Value* end() const { return items + count; }
};

struct SQClosure final : SQCollectable
{
    SQObjectType ObjectType() const override { return OT_CLOSURE; }
    Value proto;
    // One per outer and per default parameter of the prototype, null until set. Both rows live in the
    // closure's own block, so making a closure costs one allocation.
    SQValueRow outers;
    SQValueRow defaults;
    Value env;  // weak reference bound by bindenv, or null
    Value base; // class the method belongs to, for 'base'
    // The block, from the shared state's cache, holds the closure followed by its values.
    static SQClosure* Create(SQSharedState* s, const Value& proto);
    ~SQClosure() override;
    SQFunctionProto* Proto() const { return proto.Proto(); }
    Value Clone() const;
    void Traverse(void (*fn)(const SQObject&, void*), void* ctx) override;
    void Finalize() override;
    void Dispose() override;

private:
    size_t tailCount = 0; // values in the block, which Finalize does not change
    SQClosure(SQSharedState* s, const Value& proto, size_t nouters, size_t ndefaults);
    size_t BlockSize() const;
};

struct SQNativeClosure : SQCollectable
{
    SQObjectType ObjectType() const override { return OT_NATIVECLOSURE; }
    SQFUNCTION func = nullptr;
    std::vector<Value> outers;
    std::vector<SQInteger> typecheck;
    SQInteger nparamscheck = 0;
    Value name;
    Value env;
    explicit SQNativeClosure(SQSharedState* s) : SQCollectable(s) {}
    Value Clone() const;
    void Traverse(void (*fn)(const SQObject&, void*), void* ctx) override;
    void Finalize() override;
};

struct SQCallInfo;
struct SQExceptionTrap
{
    SQInteger stackBase; // absolute
    SQInteger target;    // register (relative) receiving the error
    const SQInstruction* catchPc;
    SQInteger callDepth;
};

struct SQGenerator : SQCollectable
{
    SQObjectType ObjectType() const override { return OT_GENERATOR; }
    enum State
    {
        Running,
        Suspended,
        Dead
    } state = Suspended;
    Value closure;
    std::vector<Value> stack;
    std::vector<SQExceptionTrap> traps;
    const SQInstruction* pc = nullptr;
    SQInteger target = 0;
    explicit SQGenerator(SQSharedState* s) : SQCollectable(s) {}
    void Traverse(void (*fn)(const SQObject&, void*), void* ctx) override;
    void Finalize() override;
};

enum SQMetaMethod
{
    MT_ADD,
    MT_SUB,
    MT_MUL,
    MT_DIV,
    MT_UNM,
    MT_MODULO,
    MT_SET,
    MT_GET,
    MT_TYPEOF,
    MT_NEXTI,
    MT_CMP,
    MT_CALL,
    MT_CLONED,
    MT_NEWSLOT,
    MT_DELSLOT,
    MT_TOSTRING,
    MT_NEWMEMBER,
    MT_INHERITED,
    MT_LAST
};

struct SQClassMember
{
    Value val;
    Value attrs;
};

// Member index encoding in a class's member table.
constexpr SQInteger MEMBER_FIELD_FLAG = 0x02000000;
constexpr SQInteger MEMBER_METHOD_FLAG = 0x01000000;
constexpr SQInteger MEMBER_INDEX_MASK = 0x00FFFFFF;

struct SQClass : SQCollectable
{
    SQObjectType ObjectType() const override { return OT_CLASS; }
    SQClass* base = nullptr;
    SQTable* members;
    std::vector<SQClassMember> fields;  // per-instance defaults
    std::vector<SQClassMember> methods; // shared: methods and static members
    Value metamethods[MT_LAST];
    Value attributes;
    Value constructor;
    SQUserPointer typetag = nullptr;
    SQInteger udsize = 0;
    SQRELEASEHOOK hook = nullptr;
    bool locked = false;
    SQClass(SQSharedState* s, SQClass* baseClass);
    ~SQClass() override;
    bool Get(const SQObject& key, Value& out) const;
    bool NewSlot(SQSharedState* ss, const Value& key, const Value& val, bool isStatic);
    bool SetAttributes(const SQObject& key, const Value& attrs);
    bool GetAttributes(const SQObject& key, Value& out) const;
    // An instance fixes its class's fields and those of every class it derives from.
    void Lock();
    Value CreateInstance();
    // An instance without a native area: no constructor runs.
    Value CreateBareInstance();
    // Metamethods are kept beside the members; iterating a class lists the members only.
    bool IsMetaMethodKey(const SQSharedState* s, const SQObject& key) const;
    void Traverse(void (*fn)(const SQObject&, void*), void* ctx) override;
    void Finalize() override;
};

struct SQInstance : SQCollectable
{
    SQObjectType ObjectType() const override { return OT_INSTANCE; }
    SQClass* klass;
    std::vector<Value> values;
    SQUserPointer up = nullptr;
    SQRELEASEHOOK hook = nullptr;
    SQInteger udsize = 0;
    void* area = nullptr; // the native object's room, owned
    bool bare = false;
    SQInstance(SQSharedState* s, SQClass* c);
    ~SQInstance() override;
    void AllocateArea(SQInteger size);
    bool Get(const SQObject& key, Value& out) const;
    bool Set(const SQObject& key, const Value& val);
    bool InstanceOf(const SQClass* c) const;
    Value Clone() const;
    void Traverse(void (*fn)(const SQObject&, void*), void* ctx) override;
    void Finalize() override;
};

struct SQUserData : SQCollectable
{
    SQObjectType ObjectType() const override { return OT_USERDATA; }
    SQTable* delegate = nullptr;
    SQUserPointer typetag = nullptr;
    SQRELEASEHOOK hook = nullptr;
    SQInteger size = 0;
    std::vector<unsigned char> data;
    explicit SQUserData(SQSharedState* s) : SQCollectable(s) {}
    ~SQUserData() override;
    void Traverse(void (*fn)(const SQObject&, void*), void* ctx) override;
    void Finalize() override;
};
