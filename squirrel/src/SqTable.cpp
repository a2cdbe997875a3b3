// Tables: a chained scatter table over a power-of-two node array, laid out exactly as Squirrel 3.0 lays
// its tables out, so a foreach walks keys in the same order. A removed key leaves its node empty but keeps
// the node's chain link, so lookups through it still work and a walk's positions stay where they were
// (unless the removal shrinks or grows the table, as Squirrel 3.0 does).
#include "SqState.h"

SQTable::SQTable(SQSharedState* s, SQInteger sizeHint) : SQCollectable(s)
{
    // a hint alone cannot ask for gigabytes
    while (SQInteger(planned) < sizeHint && planned < (SQUnsignedInteger(1) << 24))
        planned *= 2;
}

SQTable::~SQTable()
{
    FreeNodes();
    if (delegate && --delegate->refs == 0)
        delegate->Destroy();
}

SQTable* SQTable::Make(SQSharedState* s, SQInteger sizeHint)
{
    return new (s->blocks.Take(sizeof(SQTable))) SQTable(s, sizeHint);
}

Value SQTable::Create(SQSharedState* s, SQInteger sizeHint)
{
    return Value(OT_TABLE, Make(s, sizeHint));
}

void SQTable::Dispose()
{
    SQSharedState* s = ss;
    this->~SQTable();
    s->blocks.Give(this, sizeof(SQTable));
}

void SQTable::AllocNodes(SQUnsignedInteger n)
{
    nodes = static_cast<Node*>(ss->blocks.Take(sizeof(Node) * n));
    SQAdviseLargeBlock(nodes, sizeof(Node) * n);
    for (SQUnsignedInteger i = 0; i < n; i++)
        new (&nodes[i]) Node();
    capacity = n;
    firstFree = &nodes[n - 1];
}

void SQTable::FreeNodes()
{
    if (!nodes)
        return;
    for (SQUnsignedInteger i = 0; i < capacity; i++)
        nodes[i].~Node();
    ss->blocks.Give(nodes, sizeof(Node) * capacity);
    nodes = nullptr;
    capacity = 0;
}

bool SQTable::Get(const SQObject& key, Value& out) const
{
    Node* n = Lookup(key, HashValue(key));
    if (!n)
        return false;
    out = n->val;
    return true;
}

bool SQTable::Set(const SQObject& key, const Value& val)
{
    Node* n = Lookup(key, HashValue(key));
    if (!n)
        return false;
    n->val = val;
    return true;
}

// Grows past three quarters full, shrinks at a quarter or less (never below the minimum), and when forced
// rebuilds at the same size; the old nodes go back in index order. Keys and values move over as they stand,
// with their references and hashes: no count changes and no key is read. The new array always has a free
// node for every key, as the nodes above the free one are all taken while it fills.
void SQTable::Rehash(bool force)
{
    const SQUnsignedInteger oldSize = capacity;
    SQUnsignedInteger newSize;
    if (count >= oldSize - oldSize / 4)
        newSize = oldSize * 2;
    else if (count <= oldSize / 4 && oldSize > MIN_NODES)
        newSize = oldSize / 2;
    else if (force)
        newSize = oldSize;
    else
        return;
    Node* old = nodes;
    AllocNodes(newSize);
    count = 0;
    bool lastFree = false;
    for (SQUnsignedInteger i = 0; i < oldSize; i++)
    {
        Node& from = old[i];
        if (from.IsFree())
            continue;
        Node* to = Claim(from.Key(), from.keyHash, lastFree);
        std::swap(static_cast<SQObject&>(to->val), static_cast<SQObject&>(from.val));
        from.keyType = OT_NULL;
        count++;
    }
    // every node of the old array is empty now: nothing to release
    ss->blocks.Give(old, sizeof(Node) * oldSize);
}

// Gives a key not yet in the table its node, with the key's parts and hash written in but no reference
// taken. When the key's main position is taken by a key that belongs elsewhere, that key moves to the free
// node and the new one takes its place; otherwise the new key goes to the free node, chained after its main
// position. lastFree tells that no free node is left for the next key.
SQTable::Node* SQTable::Claim(const SQObject& key, SQHash h, bool& lastFree)
{
    const SQUnsignedInteger mask = capacity - 1;
    Node* target = &nodes[h & mask];
    if (!target->IsFree())
    {
        Node* free = firstFree;
        Node* occupantHome = &nodes[target->keyHash & mask];
        if (target > free && occupantHome != target)
        {
            Node* prev = occupantHome;
            while (prev->next != target)
                prev = prev->next;
            prev->next = free;
            free->keyBits = target->keyBits;
            free->keyType = target->keyType;
            free->keyHash = target->keyHash;
            std::swap(static_cast<SQObject&>(free->val), static_cast<SQObject&>(target->val));
            free->next = target->next;
            target->next = nullptr;
        }
        else
        {
            free->next = target->next;
            target->next = free;
            target = free;
        }
    }
    target->keyBits = key._unVal;
    target->keyType = key._type;
    target->keyHash = h;
    // the free node moves down to the next node that is empty and ends no chain
    for (;;)
    {
        if (firstFree->IsFree() && !firstFree->next)
            return target;
        if (firstFree == nodes)
            break;
        firstFree--;
    }
    lastFree = true;
    return target;
}

void SQTable::NewSlot(const SQObject& key, const Value& val)
{
    if (key._type == OT_NULL) // callers refuse a null key; a null-keyed node reads as a free one
        return;
    if (key._type == OT_STRING)
    {
        // from here on the string's hash places it, in this table and any other
        key._unVal.pString->KeyHash();
    }
    if (!nodes)
        AllocNodes(planned);
    const SQHash h = HashValue(key);
    if (Node* n = Lookup(key, h))
    {
        n->val = val;
        return;
    }
    if (IsRefCounted(key._type))
        key._unVal.pRefCounted->refs++; // the table holds the key from here on
    bool lastFree = false;
    Node* n = Claim(key, h, lastFree);
    if (!lastFree)
    {
        n->val = val;
        count++;
        return;
    }
    // out of free nodes: rebuild (the new key goes along, its value still unset), then set the value
    Rehash(true);
    Lookup(key, h)->val = val;
}

bool SQTable::Remove(const SQObject& key)
{
    Node* n = Lookup(key, HashValue(key));
    if (!n)
        return false;
    // released once the table is in order again
    Value k = n->TakeKey();
    Value v = std::move(n->val);
    count--;
    Rehash(false);
    return true;
}

SQInteger SQTable::Next(SQInteger pos, Value& key, Value& val) const
{
    for (SQUnsignedInteger i = SQUnsignedInteger(pos < 0 ? 0 : pos); i < capacity; i++)
    {
        if (!nodes[i].IsFree())
        {
            key = Value(nodes[i].Key());
            val = nodes[i].val;
            return SQInteger(i);
        }
    }
    return -1;
}

// Empties the table; like Squirrel 3.0, the node array then halves once (down to the minimum).
void SQTable::Clear()
{
    if (!nodes)
        return;
    for (SQUnsignedInteger i = 0; i < capacity; i++)
    {
        nodes[i].TakeKey();
        nodes[i].val.Null();
    }
    // a released value's code may have added a slot meanwhile: count what is there
    count = 0;
    for (SQUnsignedInteger i = 0; i < capacity; i++)
        count += !nodes[i].IsFree();
    Rehash(true);
}

SQTable* SQTable::CopySlots() const
{
    SQTable* t = Make(ss, SQInteger(NodeCount()));
    for (SQUnsignedInteger i = 0; i < capacity; i++)
        if (!nodes[i].IsFree())
            t->NewSlot(nodes[i].Key(), nodes[i].val);
    return t;
}

Value SQTable::Clone() const
{
    Value copy(OT_TABLE, CopySlots());
    copy.Table()->SetDelegate(delegate);
    return copy;
}

void SQTable::SetDelegate(SQTable* d)
{
    if (d)
        d->refs++;
    SQTable* old = delegate;
    delegate = d;
    if (old && --old->refs == 0)
        old->Destroy();
}

void SQTable::Traverse(void (*fn)(const SQObject&, void*), void* ctx)
{
    for (SQUnsignedInteger i = 0; i < capacity; i++)
    {
        if (nodes[i].IsFree())
            continue;
        fn(nodes[i].Key(), ctx);
        fn(nodes[i].val, ctx);
    }
    VisitRaw(OT_TABLE, delegate, fn, ctx);
}

void SQTable::Finalize()
{
    // detach the nodes first: releasing a value can run code that reaches this table again
    Node* old = nodes;
    SQUnsignedInteger oldCapacity = capacity;
    nodes = nullptr;
    capacity = 0;
    count = 0;
    for (SQUnsignedInteger i = 0; i < oldCapacity; i++)
    {
        old[i].TakeKey();
        old[i].val.Null();
    }
    for (SQUnsignedInteger i = 0; i < oldCapacity; i++)
        old[i].~Node();
    if (old)
        ss->blocks.Give(old, sizeof(Node) * oldCapacity);
    SetDelegate(nullptr);
}
