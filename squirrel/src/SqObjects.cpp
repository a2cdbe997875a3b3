// Arrays, closures, outers, generators, user data and weak references.
#include "SqState.h"
#include "SqVM.h"

#include <algorithm>

SQRefCounted::~SQRefCounted()
{
    // The weak reference outlives its target, so clearing its slot here makes every holder of that
    // reference read null from then on.
    if (weakref)
        weakref->obj._type = OT_NULL, weakref->obj._unVal.raw = 0;
}

SQWeakRef::~SQWeakRef()
{
    // While the target is still alive, the link back from the target is cut, so the target's
    // destructor will not write into freed memory.
    if (IsRefCounted(obj._type))
        obj._unVal.pRefCounted->weakref = nullptr;
}

Value MakeWeakRef(const Value& target)
{
    // Values that are not reference counted cannot die, so asking for a weak reference to an
    // integer, for example, gives back the integer itself.
    if (!IsRefCounted(target._type))
        return target;
    SQRefCounted* r = target.Ref();
    // Each object has at most one weak reference, made on first request and shared by later
    // requests.
    if (!r->weakref)
    {
        r->weakref = new SQWeakRef();
        r->weakref->obj = target;
    }
    return Value(OT_WEAKREF, r->weakref);
}

SQCollectable::SQCollectable(SQSharedState* s) : ss(s)
{
    // Every collectable joins the shared state's list when built and leaves it in the destructor.
    s->Link(this);
}
SQCollectable::~SQCollectable()
{
    ss->Unlink(this);
}

Value SQArray::Create(SQSharedState* s, SQInteger size)
{
    SQArray* a = new SQArray(s);
    a->cells.resize(size_t(size));
    return Value(OT_ARRAY, a);
}

// The cells move out as they are, references and all, so no count changes on the way.
void SQArray::Widen()
{
    SQValueVector values;
    values.reserve(cells.size());
    for (SQCell& c : cells)
        values.push_back(c.Take());
    cells.clear();
    wide = std::move(values);
    wideOn = true;
}
void SQArray::SetWide(size_t i, const SQObject& v)
{
    // The copy is taken before Widen, which empties cells, so the value is held even if v refers
    // into this array's own storage.
    Value keep(v);
    if (!wideOn)
        Widen();
    wide[i] = std::move(keep);
}
void SQArray::AppendOutOfLine(Value&& v)
{
    if (Packs(v))
    {
        cells.push_back(SQCell::Adopt(v));
        return;
    }
    if (!wideOn)
        Widen();
    wide.push_back(std::move(v));
}
bool SQArray::Element(SQInteger i, Value& out) const
{
    if (i < 0 || size_t(i) >= Size())
        return false;
    // Weak references stored in the array are resolved to their target on read.
    out = DerefWeak(Get(size_t(i)));
    return true;
}
void SQArray::AppendAll(const Value* first, const Value* last)
{
    // The whole range is reserved up front, so the loop below grows the store at most once.
    Reserve(Size() + size_t(last - first));
    for (; first != last; ++first)
        Append(*first);
}
void SQArray::Insert(size_t at, const SQObject& v)
{
    if (Packs(v))
    {
        cells.insert(cells.begin() + at, SQCell(v));
        return;
    }
    Value keep(v);
    if (!wideOn)
        Widen();
    wide.insert(wide.begin() + at, keep);
}
void SQArray::Remove(size_t at)
{
    if (wideOn)
        wide.erase(wide.begin() + at);
    else
        cells.erase(cells.begin() + at);
}
Value SQArray::Pop()
{
    // The array must not be empty.
    Value last = Get(Size() - 1);
    if (wideOn)
        wide.pop_back();
    else
        cells.pop_back();
    return last;
}
void SQArray::Resize(size_t n, const SQObject& fill)
{
    if (n <= Size())
    {
        if (wideOn)
            wide.resize(n);
        else
            cells.resize(n);
        return;
    }
    // A fill value that cannot live in a cell moves the array to the wide store before it grows.
    if (!wideOn && !SQCell::Fits(fill))
        Widen();
    if (wideOn)
        wide.resize(n, Value(fill));
    else
        cells.resize(n, SQCell(fill));
}
void SQArray::Reserve(size_t n)
{
    if (wideOn)
        wide.reserve(n);
    else
        cells.reserve(n);
}
void SQArray::Reverse()
{
    // With 5 elements this swaps 0 with 4 and 1 with 3, then stops at i=2, j=3 and leaves the
    // middle alone.
    for (size_t i = 0, j = Size(); i + 1 < j; i++, j--)
        Swap(i, j - 1);
}
// Integers order without a call, and equal ones cannot be told apart: any sort leaves them as the heap sort
// a plain sort() runs would, so a faster one serves.
bool SQArray::SortIntegers()
{
    // A false result means nothing was sorted and the caller must sort another way.
    if (wideOn)
        return false;
    for (const SQCell& c : cells)
        if (!c.IsInteger())
            return false;
    std::sort(cells.begin(), cells.end(),
              [](const SQCell& a, const SQCell& b) { return a.IntegerValue() < b.IntegerValue(); });
    return true;
}
void SQArray::Clear()
{
    // both stores empty before any value is released
    SQValueVector goneWide(std::move(wide));
    SQRelocatingVector<SQCell> goneCells(std::move(cells));
    wideOn = false;
}
Value SQArray::Clone() const
{
    Value copy = Create(ss);
    SQArray* a = copy.Array();
    a->cells = cells;
    a->wide = wide;
    a->wideOn = wideOn;
    return copy;
}
SQValueVector SQArray::Snapshot() const
{
    if (wideOn)
        return wide;
    SQValueVector values;
    values.reserve(cells.size());
    for (const SQCell& c : cells)
        values.push_back(c.Get());
    return values;
}

void SQArray::Traverse(void (*fn)(const SQObject&, void*), void* ctx)
{
    for (const SQCell& c : cells)
        fn(c.Peek(), ctx);
    for (const Value& v : wide)
        fn(v, ctx);
}

SQInteger SQFunctionProto::LineAt(SQInteger pc) const
{
    // Entries must be in ascending pc order for the break to hold. With entries pc0→10, pc5→12,
    // pc9→15 and pc=7, the loop keeps 12 and stops at pc9. A pc before the first entry gives the
    // first line, and an empty table gives 0.
    SQInteger line = lines.empty() ? 0 : lines[0].line;
    for (const SQLineInfo& l : lines)
    {
        if (l.pc > pc)
            break;
        line = l.line;
    }
    return line;
}

SQOuter* SQOuter::Create(SQSharedState* s)
{
    // Outers come from the shared block pool rather than new, so they must be released with
    // Dispose.
    return new (s->blocks.Take(sizeof(SQOuter))) SQOuter(s);
}

void SQOuter::Dispose()
{
    // The shared state is read before the destructor runs, because the object may not be touched
    // afterwards.
    SQSharedState* s = ss;
    this->~SQOuter();
    s->blocks.Give(this, sizeof(SQOuter));
}

SQOuter::~SQOuter()
{
    if (vm)
    {
        // A non-null vm means the outer is still open and linked into that VM's list. The loop
        // finds the pointer that leads to this outer and splices the outer out.
        SQOuter** link = &vm->openOuters;
        while (*link && *link != this)
            link = &(*link)->nextOpen;
        if (*link)
            *link = nextOpen;
    }
}

void SQOuter::Traverse(void (*fn)(const SQObject&, void*), void* ctx)
{
    // An open outer's value lives on the VM stack, so only a closed value is visited.
    if (!vm)
        fn(closed, ctx);
}

SQClosure::SQClosure(SQSharedState* s, const Value& p, size_t nouters, size_t ndefaults)
    : SQCollectable(s), proto(p)
{
    // Outer and default values are placed in the same block, directly after the closure object.
    Value* tail = reinterpret_cast<Value*>(this + 1);
    for (size_t k = 0; k < nouters + ndefaults; k++)
        new (tail + k) Value();
    outers = {tail, nouters};
    defaults = {tail + nouters, ndefaults};
    tailCount = nouters + ndefaults;
}

SQClosure* SQClosure::Create(SQSharedState* s, const Value& proto)
{
    const size_t nouters = proto.Proto()->outers.size();
    const size_t ndefaults = size_t(proto.Proto()->ndefaults);
    static_assert(sizeof(SQClosure) % alignof(Value) == 0, "the values start aligned after the closure");
    // With 2 outers and 1 default, the block is sizeof(SQClosure) plus 3 values.
    void* block = s->blocks.Take(sizeof(SQClosure) + (nouters + ndefaults) * sizeof(Value));
    return new (block) SQClosure(s, proto, nouters, ndefaults);
}

size_t SQClosure::BlockSize() const
{
    // tailCount is used rather than the two counts because Finalize sets those counts to zero.
    return sizeof(SQClosure) + tailCount * sizeof(Value);
}

void SQClosure::Dispose()
{
    SQSharedState* s = ss;
    // The size is read before destruction, because BlockSize needs the live object.
    const size_t size = BlockSize();
    this->~SQClosure();
    s->blocks.Give(this, size);
}

// Releases in the order the members were once destroyed in: base, env, defaults, outers, then the prototype.
SQClosure::~SQClosure()
{
    base.Null();
    env.Null();
    for (Value& d : defaults)
        d.Null();
    for (Value& o : outers)
        o.Null();
    // every value in the block is null now (Finalize may have emptied the rows first)
    Value* tail = reinterpret_cast<Value*>(this + 1);
    for (size_t k = 0; k < tailCount; k++)
        tail[k].~Value();
}

Value SQClosure::Clone() const
{
    SQClosure* c = Create(ss, proto);
    // The new closure is wrapped in a Value before the copies are made, so it is owned from the
    // start.
    Value v(OT_CLOSURE, c);
    std::copy(outers.begin(), outers.end(), c->outers.begin());
    std::copy(defaults.begin(), defaults.end(), c->defaults.begin());
    c->env = env;
    c->base = base;
    return v;
}

void SQClosure::Traverse(void (*fn)(const SQObject&, void*), void* ctx)
{
    for (const Value& o : outers)
        fn(o, ctx);
    for (const Value& d : defaults)
        fn(d, ctx);
    fn(base, ctx);
}

void SQClosure::Finalize()
{
    for (Value& o : outers)
        o.Null();
    // Zeroing the counts keeps the destructor and Traverse from walking values already released.
    outers.count = 0;
    for (Value& d : defaults)
        d.Null();
    defaults.count = 0;
    env.Null();
    base.Null();
}

Value SQNativeClosure::Clone() const
{
    SQNativeClosure* c = new SQNativeClosure(ss);
    Value v(OT_NATIVECLOSURE, c);
    c->func = func;
    c->outers = outers;
    c->typecheck = typecheck;
    c->nparamscheck = nparamscheck;
    c->name = name;
    c->env = env;
    return v;
}

void SQNativeClosure::Traverse(void (*fn)(const SQObject&, void*), void* ctx)
{
    for (const Value& o : outers)
        fn(o, ctx);
}

void SQNativeClosure::Finalize()
{
    outers.clear();
    env.Null();
}

void SQGenerator::Traverse(void (*fn)(const SQObject&, void*), void* ctx)
{
    fn(closure, ctx);
    for (const Value& v : stack)
        fn(v, ctx);
}

void SQGenerator::Finalize()
{
    stack.clear();
    closure.Null();
    // The generator is marked Dead once its stack and closure are gone.
    state = Dead;
}

SQUserData::~SQUserData()
{
    // The hook sees the data before the delegate is released.
    if (hook)
        hook(data.data(), size);
    if (delegate && --delegate->refs == 0)
        delegate->Destroy();
}

void SQUserData::Traverse(void (*fn)(const SQObject&, void*), void* ctx)
{
    // The delegate is a raw pointer that the table counts by hand, so it is visited through
    // VisitRaw.
    VisitRaw(OT_TABLE, delegate, fn, ctx);
}

void SQUserData::Finalize()
{
    SQTable* d = delegate;
    // The field is cleared before the release, so the destructor's check finds null and does not
    // drop the count a second time.
    delegate = nullptr;
    if (d && --d->refs == 0)
        d->Destroy();
}
