// Frames, calls and the interpreter loop.
#include "SqVM.h"

#include "SqOpcodes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

// The slot block is reserved once, with room for MAX_STACK_SLOTS values or for size values when
// size is larger. Only the slots below stackSize hold constructed values: ExtendStack builds the
// rest on demand, and the destructor destroys exactly stackSize of them. Because the block never
// moves, pointers into the stack stay valid while the stack grows.
SQVM::SQVM(SQSharedState* s, SQInteger size) : SQCollectable(s)
{
    stackRoom = size > MAX_STACK_SLOTS ? size : MAX_STACK_SLOTS;
    stackSize = 0;
    stack = static_cast<Value*>(SQReserveBlock(sizeof(Value) * size_t(stackRoom)));
    if (!stack)
        throw std::bad_alloc();
    // ExtendStack takes the last index it needs, so passing FIRST_STACK_SLOTS - 1 constructs
    // exactly FIRST_STACK_SLOTS slots up front.
    ExtendStack(FIRST_STACK_SLOTS - 1);
    calls.Reserve(64);
}

// `last` is an inclusive slot index. The method returns true at once when that slot is already
// constructed, and false when it lies beyond the reserved room. Otherwise it constructs null
// values up to the larger of twice the current size and last + 1, capped at the room. Existing
// slots are never moved or reset.
bool SQVM::ExtendStack(SQInteger last)
{
    if (last < stackSize)
        return true;
    if (last >= stackRoom)
        return false;
    // Two worked cases: with stackSize 8 and last 20, made = max(16, 21) = 21; with stackSize 8
    // and last 10, made = 16. Doubling keeps the number of small extensions low.
    SQInteger made = stackSize * 2 > last + 1 ? stackSize * 2 : last + 1;
    if (made > stackRoom)
        made = stackRoom;
    for (SQInteger i = stackSize; i < made; i++)
        new (&stack[i]) Value();
    stackSize = made;
    return true;
}

// This only grows the frame array, never shrinks it, and it keeps the frames already pushed. After
// a growth, `frames`, `last` and `limit` point into the new array, so any pointer taken into the
// old array no longer refers to a live frame.
void SQCallStack::Reserve(size_t n)
{
    const size_t count = size();
    if (n <= size_t(limit - frames.get()))
        return;
    // The new array default-constructs all n entries, and the first `count` of them are then
    // overwritten with the live frames.
    std::unique_ptr<SQCallInfo[]> grown(new SQCallInfo[n]);
    std::copy(frames.get(), last, grown.get());
    frames = std::move(grown);
    last = frames.get() + count;
    limit = frames.get() + n;
}

// The outers are closed first, so closures still holding them get the slot values before those
// slots are destroyed. Then only the constructed slots below stackSize are destroyed, and the
// block is released with the same size it was reserved with, stackRoom.
SQVM::~SQVM()
{
    CloseOuters(0); // closures that escaped this thread keep their values
    for (SQInteger i = 0; i < stackSize; i++)
        stack[i].~Value();
    SQReleaseBlock(stack, sizeof(Value) * size_t(stackRoom));
}

void SQVM::Traverse(void (*fn)(const SQObject&, void*), void* ctx)
{
    // The collector sees every slot below the API top first. Script frames may use registers up to
    // base + maxStack, above top, so the highest such extent is found and those slots are visited
    // too.
    for (SQInteger i = 0; i < top; i++)
        fn(stack[i], ctx);
    // frames may use slots above the API top
    SQInteger limit = top;
    for (const SQCallInfo& ci : calls)
    {
        // A native frame has no closure and contributes only its base. For example, with top 10
        // and a script frame at base 8 with maxStack 6, the limit becomes 14 and slots 10 to 13
        // are also visited.
        SQInteger end = ci.closure ? ci.base + ci.closure->Proto()->maxStack : ci.base;
        if (end > limit)
            limit = end;
    }
    // The limit is also capped at stackSize, because the slots above it were never constructed.
    for (SQInteger i = top; i < limit && i < stackSize; i++)
        fn(stack[i], ctx);
    // Callees kept alive for tail calls and the thread's global values are reported after the
    // stack, so none of them is collected while this thread can still reach them.
    for (const SQTailHold& h : tailHolds)
        fn(h.callee, ctx);
    fn(roottable, ctx);
    fn(lastError, ctx);
    fn(errorHandler, ctx);
    fn(debugHook, ctx);
}

// The root table goes first, then the error and the hooks, then the stack from the bottom up.
void SQVM::Finalize()
{
    roottable.Null();
    lastError.Null();
    errorHandler.Null();
    debugHook.Null();
    // The outers are closed after the globals are dropped but before the slots are nulled, so each
    // escaped closure keeps the value its slot had rather than null.
    CloseOuters(0);
    for (SQInteger i = 0; i < stackSize; i++)
        stack[i].Null();
    // Clearing frames, traps and tail holds and zeroing top and stackBase leaves the thread with
    // no frame. A later call starts from an empty stack.
    calls.clear();
    traps.clear();
    tailHolds.Clear();
    top = 0;
    stackBase = 0;
}

// openOuters is kept sorted by slot index, highest first. The walk stops at the first outer whose
// index is not above `slot`, and an outer already open for that slot is returned. This way two
// closures capturing the same local share one outer. Otherwise a new outer is linked in at that
// point, which keeps the order. Example: with the list 9→5→2, slot 5 returns the existing outer,
// while slot 4 is inserted between 5 and 2.
SQOuter* SQVM::FindOuter(SQInteger slot)
{
    SQOuter** link = &openOuters;
    while (*link && (*link)->index > slot)
        link = &(*link)->nextOpen;
    if (*link && (*link)->index == slot)
        return *link;
    SQOuter* o = SQOuter::Create(ss);
    o->vm = this;
    o->index = slot;
    o->nextOpen = *link;
    *link = o;
    return o;
}

// Because the list is sorted from high slots to low, the outers at or above fromSlot form a
// prefix, and the loop pops only that prefix. Each popped outer copies its slot's current value
// into `closed` and drops its link to this VM. Example: with the list 9→5→2 and fromSlot 5, the
// outers for 9 and 5 are closed and 2 stays open.
void SQVM::CloseOuters(SQInteger fromSlot)
{
    while (openOuters && openOuters->index >= fromSlot)
    {
        SQOuter* o = openOuters;
        openOuters = o->nextOpen;
        o->closed = stack[o->index];
        o->vm = nullptr;
        o->nextOpen = nullptr;
    }
}

// Each trap records calls.size() from the moment its frame pushed it. Popping while the newest
// trap's depth equals the current size therefore removes only the innermost frame's traps, so this
// must run while that frame is still on `calls`.
void SQVM::DropFrameTraps()
{
    while (!traps.empty() && traps.back().callDepth == SQInteger(calls.size()))
        traps.pop_back();
}

namespace
{
// Whether a script function takes nargs arguments ('this' included): more than its parameters only when it
// has varargs, fewer only as far as its defaults reach.
bool TakesArguments(const SQFunctionProto* p, SQInteger nargs)
{
    // The count includes 'this'. Example: with nparams 3 and ndefaults 1, nargs 2 is accepted (3 -
    // 2 = 1 ≤ 1) and nargs 1 is refused. Nargs 4 is accepted only when varParams is set.
    const SQInteger np = p->nparams;
    return nargs > np ? p->varParams : np - nargs <= p->ndefaults;
}

// Completes the nargs arguments from argBase as the function's parameters: the defaults fill the parameters
// left out, and the arguments past the parameters move into the varargs array.
SQ_ALWAYS_INLINE void PlaceArguments(SQVM& vm, const SQClosure* c, const SQFunctionProto* p,
                                     SQInteger argBase, SQInteger nargs)
{
    // The defaults cover the last ndefaults parameters. Example: with np 4, ndefaults 2 and nargs
    // 2, parameter 2 takes defaults[0] and parameter 3 takes defaults[1]. With nargs 3, only
    // parameter 3 is filled, from defaults[1].
    const SQInteger np = p->nparams;
    for (SQInteger i = nargs; i < np; i++)
        vm.stack[argBase + i] = c->defaults[size_t(p->ndefaults - (np - i))];
    // A varargs function always gets its array, empty when no extra argument was passed. Example:
    // with np 2 and nargs 4, the values in slots 2 and 3 are moved into the array, slot 3 is left
    // null, and the array lands in slot 2.
    if (p->varParams)
    {
        Value va = SQArray::Create(vm.ss);
        for (SQInteger i = np; i < nargs; i++)
        {
            va.Array()->Append(std::move(vm.stack[argBase + i]));
            vm.stack[argBase + i].Null();
        }
        vm.stack[argBase + np] = std::move(va);
    }
}
} // namespace

// The arguments, 'this' first, must already lie at argBase. The method checks the count, makes
// room for the callee's registers plus overhead, completes the parameters and applies a bound
// environment. A generator function is not run: its registers move into a new generator, which is
// handed back through `generator` with `entered` left false. Otherwise a script frame is pushed,
// `entered` is set, and the debug hook hears a 'c' event. Every refusal goes through Raise.
bool SQVM::EnterFrame(SQClosure* c, SQInteger argBase, SQInteger nargs, SQInteger target, bool root,
                      bool& entered, Value& generator)
{
    entered = false;
    SQFunctionProto* p = c->Proto();
    if (!TakesArguments(p, nargs))
        return Raise("wrong number of parameters");
    if (!ExtendStack(argBase + p->maxStack + MIN_STACK_OVERHEAD))
        return Raise("stack overflow");
    PlaceArguments(*this, c, p, argBase, nargs);
    // a bound environment replaces 'this'; once it has been freed, 'this' is null
    if (c->env._type == OT_WEAKREF)
        stack[argBase] = Value(c->env.WeakRef()->obj);
    if (p->generator)
    {
        // The new generator takes the frame's registers instead of the stack, so the call's result
        // is the generator object itself.
        SQGenerator* g = new SQGenerator(ss);
        generator = Value(OT_GENERATOR, g);
        g->closure = Value(OT_CLOSURE, c);
        g->stack.resize(size_t(p->maxStack));
        // The exchange leaves the arguments in the generator's own register array and gives the
        // caller's slots the fresh values the resize made.
        ExchangeValues(g->stack.data(), stack + argBase, p->maxStack);
        // The first resume starts at the function's first instruction.
        g->pc = p->code.data();
        return true;
    }
    PushScriptFrame(c, p, argBase, target, root);
    entered = true;
    if (debugHook._type != OT_NULL)
        CallDebugHook('c', p->LineAt(0));
    return true;
}

// Holds are kept ordered by depth, with at most one per depth. A new hold first drops every hold
// at its depth or deeper, because those frames have been replaced. Example: with holds at depths 2
// and 4, Hold(3) drops 4 and then appends 3. The `any` flag lets the end of a loop skip the
// release cheaply.
void SQTailHolds::Hold(SQInteger depth, const Value& callee)
{
    while (!holds.empty() && holds.back().depth >= depth)
        holds.pop_back();
    holds.push_back({depth, callee});
    any = true;
}

// This replaces the current frame with a call to the closure in register fnReg, keeping the
// frame's base, target and root flag. As a result, the callee returns to wherever the caller would
// have returned. The local copy `fn` keeps the callee alive while the register holding it is
// overwritten.
bool SQVM::TailCall(SQInteger fnReg, SQInteger nargs)
{
    SQCallInfo& ci = calls.back();
    const SQInteger base = ci.base;
    const Value fn = stack[base + fnReg]; // holds the callee while its register is cleared
    SQClosure* c = fn.Closure();
    SQFunctionProto* p = c->Proto();
    if (!TakesArguments(p, nargs))
        return Raise("wrong number of parameters");
    // The room needed covers both the callee's registers and the arguments still waiting above the
    // function register, hence the larger of maxStack and nargs.
    if (!ExtendStack(base + std::max(p->maxStack, nargs) + MIN_STACK_OVERHEAD))
        return Raise("stack overflow");
    // a frame the script called from a register keeps its function in that register, the call's target
    if (!ci.root && ci.target == base - 1)
        stack[ci.target] = fn;
    else
        tailHolds.Hold(SQInteger(calls.size()), fn);
    // the bound environment is taken before the caller's registers go, which may hold the only reference
    Value env;
    if (c->env._type == OT_WEAKREF)
        env = Value(c->env.WeakRef()->obj);
    // The outers are closed before the arguments move down, so closures made by the old frame keep
    // the old values rather than the arguments.
    if (openOuters && openOuters->index >= base)
        CloseOuters(base);
    // The arguments, 'this' first, move from just above the function register down to the base.
    // Example: with fnReg 5 and nargs 3, slots base+6 to base+8 become base+0 to base+2.
    for (SQInteger n = 0; n < nargs; n++)
        stack[base + n] = std::move(stack[base + fnReg + 1 + n]);
    // Clearing runs from top - 1 down to base + nargs and drops the old frame's leftover
    // registers, so no stale value outlives the old frame.
    for (Value *slot = stack + top, *low = stack + base + nargs; slot-- > low;)
        slot->Null();
    PlaceArguments(*this, c, p, base, nargs);
    // The environment is written back after PlaceArguments, replacing whatever 'this' the
    // arguments carried.
    if (c->env._type == OT_WEAKREF)
        stack[base] = std::move(env);
    // The frame is updated in place. Its base, target, root flag and saved top and stackBase stay
    // those of the replaced frame.
    ci.pc = p->code.data();
    ci.closure = c;
    ci.literals = p->literals.data();
    top = base + p->maxStack;
    return true;
}

// A generator whose frame is left while it runs, by a return or by an unwinding error, is marked
// Dead so it cannot be resumed.
void SQVM::LeaveFrame()
{
    const SQCallInfo& ci = calls.back();
    // A generator that is not in the Running state is left as it is.
    if (ci.generator && ci.generator->state == SQGenerator::Running)
        ci.generator->state = SQGenerator::Dead;
    // a generator's frame also lets go of the slot below it that holds the generator
    PopFrame(ci, stack + (ci.generator ? ci.base - 1 : ci.base));
}

namespace
{
// "integer|float" for a parameter type mask, as the parameter check reports it. Squirrel 3.0 names only the
// types of the mask's low 16 bits, so a weak reference (bit 16) never shows: a mask of only 'r' reads ''.
std::string TypeMaskNames(SQInteger mask)
{
    // Names come out in this list's order, each once, joined by '|'. Types whose bit is not in the
    // mask are skipped, so a mask with none of these bits yields an empty string.
    static const SQObjectType kTypes[] = {OT_NULL,    OT_INTEGER,       OT_FLOAT,     OT_BOOL,
                                          OT_STRING,  OT_TABLE,         OT_ARRAY,     OT_USERDATA,
                                          OT_CLOSURE, OT_NATIVECLOSURE, OT_GENERATOR, OT_USERPOINTER,
                                          OT_THREAD,  OT_CLASS,         OT_INSTANCE};
    std::string names;
    for (SQObjectType t : kTypes)
    {
        if (!(mask & _RAW_TYPE(t)))
            continue;
        if (!names.empty())
            names += "|";
        names += TypeName(t);
    }
    return names;
}
} // namespace

// The hook gets (event, source, line, function); it does not see its own execution.
void SQVM::CallDebugHook(SQInteger event, SQInteger line)
{
    // While the hook runs, its own calls, lines and returns do not call it again.
    if (inDebugHook)
        return;
    const SQCallInfo& ci = calls.back();
    SQFunctionProto* p = ci.closure ? ci.closure->Proto() : nullptr;
    // The event character is passed as an integer. The source and function name are null when the
    // innermost frame is a native, because such a frame has no closure.
    Value args[4] = {Value(event), p ? p->sourceName : Value(), Value(line), p ? p->name : Value()};
    // The hook is copied so that the call keeps it alive even if the hook replaces debugHook. The
    // saved error is put back afterwards, so an error inside the hook never replaces the error the
    // script was handling.
    Value hook = debugHook, ignored, savedError = lastError;
    inDebugHook = true;
    // The hook runs with the root table as 'this'. Its result and any failure are ignored.
    CallWith(hook, roottable, args, 4, ignored);
    inDebugHook = false;
    lastError = savedError;
}

void SQVM::NotifyError()
{
    if (errorHandler._type == OT_NULL)
        return;
    // The handler receives the error as its only argument, with the root table as 'this'.
    // lastError is restored afterwards, so a handler that fails or throws does not change the
    // error being reported.
    Value err = lastError;
    Value handler = errorHandler;
    Value ignored;
    const bool saved = raiseErrors;
    raiseErrors = false; // an error inside the handler does not call it again
    CallWith(handler, roottable, &err, 1, ignored);
    raiseErrors = saved;
    lastError = err;
}

// The innermost loop's frames lie above its root frame; a trap set by one of them catches the error.
bool SQVM::TrappedInThisLoop() const
{
    // The scan goes from the innermost frame down to the nearest root frame, at index i. A trap
    // belongs to this loop when its recorded depth, which is the frame count at push time and so
    // index + 1, exceeds i. Example: with a root frame at index 2, a trap of depth 3 counts and a
    // trap of depth 2 does not. Only the newest trap is checked. With no root frame at all, any
    // trap counts.
    for (size_t i = calls.size(); i-- > 0;)
        if (calls[i].root)
            return !traps.empty() && traps.back().callDepth > SQInteger(i);
    return !traps.empty();
}

bool SQVM::RaiseArgType(SQInteger index, const Value& arg, SQInteger mask)
{
    // The index counts from 0, where 0 is 'this'.
    return Raise("parameter %d has an invalid type '%s' ; expected: '%s'", int(index), TypeName(arg._type),
                 TypeMaskNames(mask).c_str());
}

// Every call of a built-in method comes through here, so the common case (no outers, no bound environment,
// stack room at hand) takes no call out of line. The closure is held for the whole call, so its caller need
// not hold it: the native may drop every other reference to itself.
bool SQVM::CallNative(SQNativeClosure* nc, SQInteger argBase, SQInteger nargs, Value& ret,
                      Value* suspendValue)
{
    // Every refusal below happens before a frame is pushed, so a failed check leaves the stack and
    // call frames untouched.
    const Value fnHold(OT_NATIVECLOSURE, nc);
    if (NestedTooDeep())
        return Raise("Native stack overflow");
    const SQInteger expected = nc->nparamscheck;
    // A positive nparamscheck demands exactly that many arguments. Zero or a negative value
    // demands at least its magnitude. Example: -2 accepts 2 or more arguments, and 0 accepts any
    // count.
    if (expected > 0 ? nargs != expected : nargs < -expected)
        return Raise("wrong number of parameters");
    const SQInteger* masks = nc->typecheck.data();
    const SQInteger checked = std::min(SQInteger(nc->typecheck.size()), nargs);
    // Only the first min(typecheck size, nargs) arguments are checked. A mask of -1 accepts any
    // type, and otherwise the argument's type bits must meet the mask.
    for (SQInteger i = 0; i < checked; i++)
    {
        const Value& arg = stack[argBase + i];
        if (!(arg._type & masks[i]) && masks[i] != -1)
            return RaiseArgType(i, arg, masks[i]);
    }
    const SQInteger nouters = SQInteger(nc->outers.size());
    // The native's outers sit right above its arguments and count as its stack. Example: with
    // argBase 10, nargs 3 and 2 outers, slots 13 and 14 receive the outers and top becomes 15.
    const SQInteger frameTop = argBase + nargs + nouters;
    // Comparing with stackSize first avoids the call out of line whenever the slots are already
    // constructed.
    if (frameTop + MIN_STACK_OVERHEAD >= stackSize && !ExtendStack(frameTop + MIN_STACK_OVERHEAD))
        return Raise("stack overflow");
    if (nouters)
        std::copy(nc->outers.begin(), nc->outers.end(), stack + argBase + nargs);
    if (nc->env._type == OT_WEAKREF)
        stack[argBase] = Value(nc->env.WeakRef()->obj);
    // The frame is filled where it lies. The pop at the end reads calls.back() afresh instead of
    // reusing this reference, since the native may push and pop frames of its own.
    SQCallInfo& ci = calls.emplace_back(); // filled where it lies: every native call pushes one
    ci.pc = nullptr;
    ci.closure = nullptr;
    ci.native = nc;
    ci.literals = nullptr;
    ci.base = argBase;
    // A target of -1 names no register: the result leaves through `ret`.
    ci.target = -1;
    ci.prevTop = top;
    ci.prevStackBase = stackBase;
    ci.generator = nullptr;
    ci.root = false;
    stackBase = argBase;
    top = frameTop;
    // The depth counters are raised only around the native's own body, so callbacks it makes count
    // as nested calls.
    nativeDepth++;
    nestedDepth++;
    ss->nestedCalls++;
    const SQInteger r = nc->func(this);
    nativeDepth--;
    nestedDepth--;
    ss->nestedCalls--;
    // the result leaves its slot, which the frame's clearing would null anyway; a native's frame has no
    // outers
    if (r > 0)
    {
        if (top > stackBase)
            ret = std::move(stack[top - 1]);
        else
            ret.Null();
    }
    else if (r == 0)
    {
        ret.Null();
    }
    else if (r == SQ_SUSPEND_FLAG)
    {
        Value& out = suspendValue ? *suspendValue : ret;
        if (top > stackBase)
            out = std::move(stack[top - 1]);
        else
            out.Null();
        suspended = true;
    }
    // The frame is popped from argBase whatever the outcome, failure included.
    PopFrame(calls.back(), stack + argBase);
    return r >= 0 || r == SQ_SUSPEND_FLAG;
}

// Strings, arrays, numbers and functions take a method name (a key that cannot be an index) from their
// default delegate alone, so a method call on one reads that table directly. Null when the general lookup
// must answer. A weak reference found stays unresolved, as the general lookup leaves it.
const Value* SQVM::FindBuiltinMethod(const Value& obj, const Value& key) const
{
    // Numbers, bools and closures look up any key in their delegate. Strings and arrays look up
    // only non-numeric keys, because a numeric key indexes them. A delegate that is not a table
    // yields null, leaving the answer to the general lookup.
    const Value* methods;
    switch (obj._type)
    {
    case OT_STRING:
        methods = &ss->stringDelegate;
        break;
    case OT_ARRAY:
        methods = &ss->arrayDelegate;
        break;
    case OT_INTEGER:
    case OT_FLOAT:
    case OT_BOOL:
        return ss->numberDelegate._type == OT_TABLE ? ss->numberDelegate.Table()->Find(key) : nullptr;
    case OT_CLOSURE:
    case OT_NATIVECLOSURE:
        return ss->closureDelegate._type == OT_TABLE ? ss->closureDelegate.Table()->Find(key) : nullptr;
    default:
        return nullptr;
    }
    return !key.IsNumeric() && methods->_type == OT_TABLE ? methods->Table()->Find(key) : nullptr;
}

bool SQVM::CreateClassInstance(SQClass* c, SQInteger argBase, SQInteger nargs, Value& ret)
{
    // With a constructor, the new instance becomes 'this' at argBase, and the constructor's own
    // return value is discarded. Without one, the arguments are ignored. On a failed constructor,
    // `ret` stays unchanged.
    Value inst = c->CreateInstance();
    if (!c->constructor.IsNull())
    {
        stack[argBase] = inst;
        Value ignored;
        Value ctor = c->constructor;
        if (!Call(ctor, argBase, nargs, ignored))
            return false;
    }
    ret = inst;
    return true;
}

bool SQVM::EnterConstructorFrame(SQClass* c, SQInteger argBase, SQInteger nargs, SQInteger resultSlot)
{
    // The caller's register, resultSlot, receives the instance before the constructor runs. This
    // way the call's value is the instance whatever the constructor returns, and the instance is
    // kept alive while it runs.
    Value inst = c->CreateInstance();
    Value ctor = c->constructor;
    stack[resultSlot] = inst;
    stack[argBase] = std::move(inst);
    bool entered;
    Value generator;
    // The frame's result goes to its own base slot, which is no register of the caller's live values: the
    // constructor's returned value is dropped there.
    return EnterFrame(ctor.Closure(), argBase, nargs, argBase, false, entered, generator);
}

bool SQVM::Call(const Value& fn, SQInteger argBase, SQInteger nargs, Value& ret)
{
    // Each nested interpreter loop (metamethods, callbacks from natives, other threads) uses the C stack.
    if (NestedTooDeep())
        return Raise("Native stack overflow");
    switch (fn._type)
    {
    case OT_CLOSURE:
    {
        // The `hold` copy keeps the closure alive until this call returns, even if the frame drops
        // its last other reference to it.
        Value hold = fn;
        SQClosure* c = fn.Closure();
        SQFunctionProto* p = c->Proto();
        // natives calling back (sort, map, apply) mostly call plain functions: push the frame directly
        if (nargs == p->nparams && p->simpleCall && c->env._type == OT_NULL && debugHook._type == OT_NULL &&
            argBase + p->maxStack + MIN_STACK_OVERHEAD < stackSize)
        {
            // The frame is a root frame, so its RETURN ends the Execute started here and hands
            // back the value through `ret`.
            PushScriptFrame(c, p, argBase, -1, true);
            return Execute(ret);
        }
        bool entered;
        Value gen;
        if (!EnterFrame(fn.Closure(), argBase, nargs, -1, true, entered, gen))
        {
            // No loop runs to report a refused first frame (a thread called with the wrong number of
            // arguments): with no frame below it, the handler hears of it here, as in 3.0.
            if (calls.empty() && raiseErrors)
                NotifyError();
            return false;
        }
        // A generator function is not run here: the call's value is the generator.
        if (!entered)
        {
            ret = gen;
            return true;
        }
        return Execute(ret);
    }
    case OT_NATIVECLOSURE:
        return CallNative(fn.Native(), argBase, nargs, ret);
    case OT_CLASS:
        return CreateClassInstance(fn.Class(), argBase, nargs, ret);
    case OT_TABLE:
    case OT_INSTANCE:
    case OT_USERDATA:
    {
        Value mm;
        if (GetMetaMethod(fn, MT_CALL, mm))
        {
            Value self = fn;
            // An object with a `_call` metamethod is called through it, passing the object as self
            // and the nargs values starting at argBase. With no such metamethod, the call falls
            // through to the error below.
            return CallWith(mm, self, &stack[argBase], nargs, ret);
        }
        break;
    }
    default:
        break;
    }
    return Raise("attempt to call '%s'", TypeName(fn._type));
}

bool SQVM::EnterGenerator(SQGenerator* g, SQInteger target, bool root)
{
    // Dead and running generators are refused before anything is touched.
    if (g->state == SQGenerator::Dead)
        return Raise("resuming dead generator");
    if (g->state == SQGenerator::Running)
        return Raise("resuming active generator");
    SQClosure* c = g->closure.Closure();
    SQFunctionProto* p = c->Proto();
    // The slot at top is kept for the generator itself, and the frame starts just above it.
    // Example: with top 20, the generator sits in slot 20 and its frame's base is 21. LeaveFrame
    // relies on this layout when it clears from base - 1.
    const SQInteger base = top + 1;
    const SQInteger last = base + p->maxStack + MIN_STACK_OVERHEAD;
    if (last >= stackSize && !ExtendStack(last))
        return Raise("stack overflow");
    // A script may drop its last reference to the generator while the generator runs.
    stack[top] = Value(OT_GENERATOR, g);
    // The saved frame keeps its size and takes the free slots' nulls, ready for the next yield.
    ExchangeValues(stack + base, g->stack.data(), SQInteger(g->stack.size()));
    PushScriptFrame(c, p, base, target, root);
    SQCallInfo& ci = calls.back();
    // The saved pc points just past the yield, or at the first instruction on a first resume.
    ci.pc = g->pc;
    ci.generator = g;
    // Saved traps store their stackBase relative to the frame, so they are rebased to the new
    // base. They take the current depth so that they belong to the generator's frame. They are
    // pushed in their saved order.
    if (!g->traps.empty())
    {
        for (SQExceptionTrap t : g->traps)
        {
            t.stackBase += base;
            t.callDepth = SQInteger(calls.size());
            traps.push_back(t);
        }
        g->traps.clear();
    }
    g->state = SQGenerator::Running;
    return true;
}

// Numbers what the generator yields from 0, the iterator keeping the same number as the index. A foreach
// enters its generator once a step, so the entry is built into this function rather than called.
[[gnu::flatten]] bool SQVM::EnterForeachGenerator(Value* regs, SQInteger valueSlot, bool& over)
{
    // regs[0] holds the generator, regs[1] the iterator and regs[2] the index, while the yielded
    // value goes to valueSlot. A dead generator only sets `over`, and the loop jumps past its end
    // instead of raising.
    SQGenerator* g = regs[0].Generator();
    over = g->state == SQGenerator::Dead;
    if (over)
        return true;
    if (g->state == SQGenerator::Running)
        return Raise("cannot iterate %s", TypeName(OT_GENERATOR));
    Value& iter = regs[1];
    // A non-integer iterator, as on the first step, starts the count at 0. After that, each step
    // adds 1, giving 0, 1, 2 and so on.
    const SQInteger idx = iter._type == OT_INTEGER ? iter.Int() + 1 : 0;
    regs[2].SetInteger(idx);
    iter.SetInteger(idx);
    return EnterGenerator(g, valueSlot, false);
}

bool SQVM::ResumeGenerator(SQGenerator* g, Value& out)
{
    // The `hold` copy keeps the generator alive for the whole resume. The frame is a root frame
    // with target -1, so its yield or return ends this Execute and the value arrives in `out`.
    Value hold(OT_GENERATOR, g);
    if (!EnterGenerator(g, -1, true))
        return false;
    return Execute(out);
}

namespace
{
// Whether obj holds key itself (unresolved names assigned inside methods fall back to the root table).
bool HasSlot(const Value& obj, const Value& key)
{
    // Any other type answers true, so the root-table fallback in SETK never applies to it.
    if (obj._type == OT_TABLE)
        return obj.Table()->Find(key) != nullptr;
    if (obj._type == OT_INSTANCE)
        return obj.Instance()->klass->members->Find(key) != nullptr;
    if (obj._type == OT_CLASS)
        return obj.Class()->members->Find(key) != nullptr;
    return true;
}
inline bool IsInt2(const Value& a, const Value& b)
{
    // Both operand types are tested with one AND and one compare, instead of two separate type
    // tests.
    return (a._type & b._type) == OT_INTEGER;
}
} // namespace

namespace
{
// The running instruction as one 64-bit word: the dispatch loads it whole, and each handler takes out only
// the fields it uses, so no field is decoded ahead for handlers that do not need it. The fields lie as in
// SQInstruction; sbx spans b and c. The hottest handlers read their fields straight from the instruction at
// pc[-1] instead (one load a field, no shifts); handlers that call out keep to this copy.
struct InstructionWord
{
    // The widths add up to 64 bits: an 8-bit opcode, an 8-bit flag byte x, and three 16-bit
    // operands.
    uint16_t op : 8;
    uint16_t x : 8;
    uint16_t a : 16;
    uint16_t b : 16;
    uint16_t c : 16;
    void Load(const SQInstruction* at) { std::memcpy(this, at, sizeof *this); }
    // sbx takes b as its low half and c as its high half. Example: b = 0xFFFE and c = 0xFFFF give
    // -2.
    int32_t sbx() const { return int32_t(uint32_t(b) | uint32_t(c) << 16); }
};
static_assert(sizeof(SQInstruction) == sizeof(InstructionWord), "an instruction is one 64-bit word");
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "InstructionWord reads the fields of a little-endian SQInstruction"
#endif

// This raises a counter for a scope, and the destructor lowers it on every exit from Execute,
// error returns included.
struct DepthGuard
{
    SQInteger& depth;
    explicit DepthGuard(SQInteger& d) : depth(d) { depth++; }
    ~DepthGuard() { depth--; }
};
// When a loop ends, the callees its frames held for their tail calls go with the frames.
struct TailHoldRelease
{
    SQVM& vm;
    ~TailHoldRelease()
    {
        // The release drops every hold deeper than the frames left on the call stack when the loop
        // exits.
        if (SQ_UNLIKELY(vm.tailHolds.Any()))
            vm.tailHolds.ReleaseAbove(SQInteger(vm.calls.size()));
    }
};
// Sets a flag for a scope and puts the old value back when the scope ends.
struct FlagRestore
{
    bool& flag;
    const bool saved;
    // The old value is captured before the new one is set, so the destructor restores exactly what
    // the scope found.
    FlagRestore(bool& f, bool value) : flag(f), saved(f) { flag = value; }
    ~FlagRestore() { flag = saved; }
};
} // namespace

// This runs the innermost frame and the frames it pushes until a root frame returns or yields, a
// native suspends, or an error escapes past the root frame. The result is `true` with `ret` set in
// the first two cases and `false` in the last. Locals cache the frame: ci, pc, registers and
// literals. These must be reloaded after anything that pushes or pops frames. Handlers that call
// out store pc first, so that errors, hooks and traps see where the frame stopped.
bool SQVM::Execute(Value& ret)
{
    DepthGuard guard(nestedDepth);
    TailHoldRelease releaseHolds{*this};
    DepthGuard shared(ss->nestedCalls);
    // Only the loop a host call starts raises errors; loops it nests (metamethods, callbacks) start quiet.
    const bool raiseHere = raiseErrors;
    FlagRestore restoreRaise(raiseErrors, false);
    SQCallInfo* ci;
    const SQInstruction* pc;
    Value* stk;
    const Value* K;
// This reloads every cached value after the frame changed, because the new frame has its own pc,
// registers and literals.
#define LOAD_FRAME()                                                                                         \
    do                                                                                                       \
    {                                                                                                        \
        ci = &calls.back();                                                                                  \
        pc = ci->pc;                                                                                         \
        stk = stack + ci->base;                                                                              \
        K = ci->literals;                                                                                    \
    } while (0)
#define SAVE_PC() (ci->pc = pc)
// After a call out, ci and stk are derived again while pc and K are kept, because frames may have
// been pushed and popped in between.
#define REFRESH()                                                                                            \
    do                                                                                                       \
    {                                                                                                        \
        ci = &calls.back();                                                                                  \
        stk = stack + ci->base;                                                                              \
    } while (0)
#define FAIL() goto error
    // Each handler ends in its own indirect jump, which predicts far better than one shared switch.
    static const void* const kHandlers[] = {
        &&L_OP_LOADK,     &&L_OP_LOADINT,    &&L_OP_LOADNULL, &&L_OP_LOADBOOL, &&L_OP_MOVE,
        &&L_OP_GETOUTER,  &&L_OP_SETOUTER,   &&L_OP_NEWTABLE, &&L_OP_NEWARRAY, &&L_OP_APPEND,
        &&L_OP_GET,       &&L_OP_GETK,       &&L_OP_SET,      &&L_OP_SETK,     &&L_OP_NEWSLOT,
        &&L_OP_NEWMEMBER, &&L_OP_DELETE,     &&L_OP_CALL,     &&L_OP_TAILCALL, &&L_OP_PREPCALL,
        &&L_OP_PREPCALLK, &&L_OP_CLOSURE,    &&L_OP_RETURN,   &&L_OP_YIELD,    &&L_OP_JMP,
        &&L_OP_JZ,        &&L_OP_JNZ,        &&L_OP_ADD,      &&L_OP_SUB,      &&L_OP_MUL,
        &&L_OP_DIV,       &&L_OP_MOD,        &&L_OP_BAND,     &&L_OP_BOR,      &&L_OP_BXOR,
        &&L_OP_SHL,       &&L_OP_SHR,        &&L_OP_USHR,     &&L_OP_EQ,       &&L_OP_NE,
        &&L_OP_LT,        &&L_OP_LE,         &&L_OP_GT,       &&L_OP_GE,       &&L_OP_CMP3,
        &&L_OP_JLT,       &&L_OP_JLE,        &&L_OP_JGT,      &&L_OP_JGE,      &&L_OP_JEQ,
        &&L_OP_JNE,       &&L_OP_NEG,        &&L_OP_NOT,      &&L_OP_BNOT,     &&L_OP_INC,
        &&L_OP_TYPEOF,    &&L_OP_INSTANCEOF, &&L_OP_IN,       &&L_OP_CLONE,    &&L_OP_RESUME,
        &&L_OP_FOREACH,   &&L_OP_CLASS,      &&L_OP_THROW,    &&L_OP_PUSHTRAP, &&L_OP_POPTRAP,
        &&L_OP_CLOSE,     &&L_OP_GETBASE,    &&L_OP_GETROOT,  &&L_OP_LINE};
    static_assert(sizeof(kHandlers) / sizeof(kHandlers[0]) == OP_LINE + 1,
                  "one handler per opcode, in order");
    InstructionWord i;
    const Value* prepKey; // the key of a PREPCALL or PREPCALLK
// pc is advanced before the jump, so pc[-1] is the running instruction and jump offsets count from
// the next one. Example: a JMP at index 10 with sbx 3 continues at 14.
#define DISPATCH()                                                                                           \
    do                                                                                                       \
    {                                                                                                        \
        i.Load(pc++);                                                                                        \
        goto* kHandlers[i.op];                                                                               \
    } while (0)
#define NEXT() goto next_instruction
    LOAD_FRAME();
    // A thread resumed to throw starts in the error path with whatever lastError holds, before any
    // instruction runs.
    if (throwOnResume)
    {
        throwOnResume = false;
        goto error;
    }
    DISPATCH();
    {
        {
        L_OP_LOADK:
            stk[pc[-1].a] = K[pc[-1].sbx];
            DISPATCH();
        L_OP_LOADINT:
            stk[pc[-1].a].SetInteger(pc[-1].sbx);
            DISPATCH();
        L_OP_LOADNULL:
            // b is a count of consecutive registers cleared from a.
            for (SQInteger n = 0; n < i.b; n++)
                stk[i.a + n].Null();
            DISPATCH();
        L_OP_LOADBOOL:
            stk[i.a].SetBool(i.b != 0);
            DISPATCH();
        L_OP_MOVE:
            stk[pc[-1].a] = stk[pc[-1].b];
            DISPATCH();
        L_OP_GETOUTER:
            // b selects the closure's outer, and Get yields the live slot while the outer is open
            // and the closed copy after it.
            stk[pc[-1].a] = ci->closure->outers[pc[-1].b].Outer()->Get();
            DISPATCH();
        L_OP_SETOUTER:
            ci->closure->outers[pc[-1].a].Outer()->Get() = stk[pc[-1].b];
            DISPATCH();
        L_OP_NEWTABLE:
            // b is passed to SQTable::Create as its second argument, and NEWARRAY uses b as the
            // reserve for the new array.
            stk[i.a] = SQTable::Create(ss, i.b);
            DISPATCH();
        L_OP_NEWARRAY:
        {
            Value a = SQArray::Create(ss);
            a.Array()->Reserve(i.b);
            stk[i.a] = std::move(a);
            NEXT();
        }
        L_OP_APPEND:
            // only loaded bytecode can aim an append at anything but the array the compiler built
            if (stk[i.a]._type != OT_ARRAY)
            {
                SAVE_PC();
                Raise("append to a '%s'", TypeName(stk[i.a]._type));
                FAIL();
            }
            // The appended value is copied, so the source register keeps its value.
            stk[i.a].Array()->AppendOutOfLine(Value(stk[i.b]));
            DISPATCH();
        L_OP_GET:
        {
            const Value& o = stk[i.b];
            const Value& k = stk[i.c];
            // Two fast paths avoid Get: an array with an integer index, and a table hit that is
            // not a weak reference. A negative index becomes a large uint32 through the cast, and
            // a failed GetCell falls through to the general Get, which reports it.
            if (o._type == OT_ARRAY && k._type == OT_INTEGER)
            {
                if (o.Array()->GetCell(uint32_t(k.Int()), stk[i.a]))
                    DISPATCH();
            }
            else if (o._type == OT_TABLE)
            {
                Value* v = o.Table()->Find(k);
                if (v && v->_type != OT_WEAKREF)
                {
                    stk[i.a] = *v;
                    DISPATCH();
                }
            }
            // The result goes through a temporary and is stored only after REFRESH, because Get
            // may run script that changes frames.
            SAVE_PC();
            Value tmp;
            if (!Get(o, k, tmp, false))
                FAIL();
            REFRESH();
            stk[i.a] = std::move(tmp);
            NEXT();
        }
        L_OP_GETK:
        {
            const Value& o = stk[i.b];
            if (o._type == OT_TABLE)
            {
                Value* v = o.Table()->Find(K[i.c]);
                if (v && v->_type != OT_WEAKREF)
                {
                    stk[i.a] = *v;
                    DISPATCH();
                }
            }
            else if (o._type == OT_INSTANCE)
            {
                SQInstance* inst = o.Instance();
                // Class members map a name to an integer. MEMBER_FIELD_FLAG marks an index into
                // the instance's values, and otherwise the index points into the class's methods.
                Value* idx = inst->klass->members->Find(K[i.c]);
                if (idx)
                {
                    SQInteger m = idx->Int();
                    const Value& v = (m & MEMBER_FIELD_FLAG)
                                         ? inst->values[size_t(m & MEMBER_INDEX_MASK)]
                                         : inst->klass->methods[size_t(m & MEMBER_INDEX_MASK)].val;
                    if (v._type != OT_WEAKREF)
                    {
                        stk[i.a] = v;
                        DISPATCH();
                    }
                }
            }
            SAVE_PC();
            Value tmp;
            if (!Get(o, K[i.c], tmp, i.x != 0))
                FAIL();
            REFRESH();
            stk[i.a] = std::move(tmp);
            NEXT();
        }
        L_OP_SET:
        {
            const Value& o = stk[i.a];
            const Value& k = stk[i.b];
            // The index is bounds-checked before SetCell. A failed SetCell still falls through to
            // the general Set.
            if (o._type == OT_ARRAY && k._type == OT_INTEGER && uint32_t(k.Int()) < o.Array()->Size() &&
                o.Array()->SetCell(uint32_t(k.Int()), stk[i.c]))
                DISPATCH();
            SAVE_PC();
            if (!Set(o, k, stk[i.c]))
                FAIL();
            REFRESH();
            DISPATCH();
        }
        L_OP_SETK:
        {
            const Value& o = stk[i.a];
            if (o._type == OT_INSTANCE)
            {
                SQInstance* inst = o.Instance();
                Value* idx = inst->klass->members->Find(K[i.b]);
                // Only fields are written directly. A name that maps to a method, or no name at
                // all, goes through Set.
                if (idx && (idx->Int() & MEMBER_FIELD_FLAG))
                {
                    inst->values[size_t(idx->Int() & MEMBER_INDEX_MASK)] = stk[i.c];
                    DISPATCH();
                }
            }
            SAVE_PC();
            // With x set, a key the object does not hold is stored in the root table. When that
            // Set fails, the general Set on the object runs.
            if (i.x && roottable._type == OT_TABLE && !HasSlot(o, K[i.b]) &&
                roottable.Table()->Set(K[i.b], stk[i.c]))
                DISPATCH();
            if (!Set(o, K[i.b], stk[i.c]))
                FAIL();
            REFRESH();
            DISPATCH();
        }
        L_OP_NEWSLOT:
            SAVE_PC();
            // Bit 0 of x selects a literal key instead of a register key.
            if (!NewSlot(stk[i.a], (i.x & 1) ? K[i.b] : stk[i.b], stk[i.c], false))
                FAIL();
            REFRESH();
            DISPATCH();
        L_OP_NEWMEMBER:
        {
            SAVE_PC();
            // Bit 0 of x says that the attributes sit in the register just below the key. Bit 1 is
            // passed on as NewMember's last flag.
            Value attrs = (i.x & 1) ? stk[i.b - 1] : Value();
            if (!NewMember(stk[i.a], stk[i.b], stk[i.c], attrs, (i.x & 2) != 0))
                FAIL();
            REFRESH();
            NEXT();
        }
        L_OP_DELETE:
        {
            SAVE_PC();
            Value tmp;
            // The value DeleteSlot returns is stored in register a.
            if (!DeleteSlot(stk[i.b], stk[i.c], tmp))
                FAIL();
            REFRESH();
            stk[i.a] = std::move(tmp);
            NEXT();
        }
        L_OP_PREPCALL:
            // A PREPCALL leaves the function in register a and the object in a+1, where it serves
            // as the call's 'this'.
            prepKey = &stk[i.c];
            goto prepare_call;
        L_OP_PREPCALLK:
            prepKey = &K[i.c];
        prepare_call:
        {
            const Value& key = *prepKey;
            const Value* method = nullptr;
            const Value& obj = stk[i.b];
            // On an instance, only a method is taken directly. A field holding a function goes
            // through Get, like any name not found.
            if (obj._type == OT_INSTANCE)
            {
                SQInstance* inst = obj.Instance();
                Value* idx = inst->klass->members->Find(key);
                if (idx && !(idx->Int() & MEMBER_FIELD_FLAG))
                    method = &inst->klass->methods[size_t(idx->Int() & MEMBER_INDEX_MASK)].val;
            }
            else if (obj._type == OT_TABLE)
            {
                Value* v = obj.Table()->Find(key);
                if (v && v->_type != OT_WEAKREF)
                    method = v;
            }
            if (method)
            {
                // obj stays alive in a+1 while a is overwritten (a and b may be the same register)
                if (i.a + 1 != i.b)
                    stk[i.a + 1] = stk[i.b];
                stk[i.a] = *method;
                DISPATCH();
            }
            SAVE_PC();
            // A built-in method is placed like a direct hit, with no call to Get.
            if (const Value* builtin = FindBuiltinMethod(obj, key))
            {
                if (i.a + 1 != i.b)
                    stk[i.a + 1] = stk[i.b];
                stk[i.a] = *builtin;
                DISPATCH();
            }
            // The object is copied before Get, because Get may run script that overwrites register
            // b.
            Value o = stk[i.b];
            Value fn;
            if (!Get(o, key, fn, i.x != 0))
                FAIL();
            REFRESH();
            stk[i.a + 1] = std::move(o);
            stk[i.a] = std::move(fn);
            NEXT();
        }
        L_OP_TAILCALL:
        {
            Value& fn = stk[i.a];
            // 3.0 reuses the frame for any script function but a generator, whatever entered the frame; a
            // debug hook sees the caller return and the callee called, so then the frame is not reused
            if (fn._type == OT_CLOSURE && !ci->generator && debugHook._type == OT_NULL)
            {
                SQClosure* c = fn.Closure();
                SQFunctionProto* p = c->Proto();
                // The in-place path requires the same conditions as CALL's fast push. In addition,
                // the frame must not be a root frame and must have been pushed by a script CALL,
                // so that its target is the caller's function register.
                if (i.b == p->nparams && p->simpleCall && c->env._type == OT_NULL && !ci->root &&
                    ci->target == ci->base - 1 && ci->base + p->maxStack + MIN_STACK_OVERHEAD < stackSize)
                {
                    if (openOuters && openOuters->index >= ci->base)
                        CloseOuters(ci->base);
                    stack[ci->target] =
                        fn; // the caller's slot held this frame's closure; now it keeps the callee
                    // The arguments move down to the frame's base, and the registers above them,
                    // up to the old top, are cleared.
                    for (SQInteger n = 0; n < i.b; n++)
                        stk[n] = std::move(stk[i.a + 1 + n]);
                    for (Value *slot = stack + top, *low = stk + i.b; slot-- > low;)
                        slot->Null();
                    ci->pc = p->code.data();
                    ci->closure = c;
                    ci->literals = p->literals.data();
                    top = ci->base + p->maxStack;
                    // This loads the callee's first instruction and literals into the cached
                    // locals.
                    LOAD_FRAME();
                    DISPATCH();
                }
                // a trap left by loaded bytecode belongs to this frame's code, so that frame stays
                if (!p->generator && (traps.empty() || traps.back().callDepth != SQInteger(calls.size())))
                {
                    SAVE_PC();
                    // TailCall may replace the frame of any closure callee that is not a
                    // generator. It fails only after Raise, for a wrong count or a stack overflow.
                    if (!TailCall(i.a, i.b))
                        FAIL();
                    LOAD_FRAME();
                    NEXT();
                }
            }
            goto L_OP_CALL;
        }
        L_OP_CALL:
        {
            Value& fn = stk[i.a];
            // The arguments start one slot above the function register. Example: with base 10 and
            // a 4, 'this' is at 15, and the result returns to slot 14.
            SQInteger argBase = ci->base + i.a + 1;
            SAVE_PC();
            if (fn._type == OT_CLOSURE)
            {
                SQClosure* c = fn.Closure();
                SQFunctionProto* p = c->Proto();
                if (i.b == p->nparams && p->simpleCall && c->env._type == OT_NULL &&
                    argBase + p->maxStack + MIN_STACK_OVERHEAD < stackSize && debugHook._type == OT_NULL)
                {
                    // The new frame's target is the function register, which is also what TailCall
                    // later uses to recognise a script-pushed frame.
                    PushScriptFrame(c, p, argBase, argBase - 1, false);
                    LOAD_FRAME();
                    DISPATCH();
                }
                bool entered;
                Value gen;
                if (!EnterFrame(fn.Closure(), argBase, i.b, ci->base + i.a, false, entered, gen))
                    FAIL();
                // A generator function's call yields the generator in the function register, and
                // the loop continues in the same frame.
                if (!entered)
                {
                    stk[i.a] = std::move(gen);
                    NEXT();
                }
                LOAD_FRAME();
                NEXT();
            }
            // A script constructor runs in this loop, so an uncaught error in it is reported from inside it.
            if (fn._type == OT_CLASS && fn.Class()->constructor._type == OT_CLOSURE)
            {
                if (!EnterConstructorFrame(fn.Class(), argBase, i.b, ci->base + i.a))
                    FAIL();
                LOAD_FRAME();
                NEXT();
            }
            // A native's result goes straight to the callee's register: the native holds itself while it
            // runs, and the stack never moves. A failed call leaves the register as it was, and so does a
            // suspension, whose value leaves this loop.
            if (fn._type == OT_NATIVECLOSURE)
            {
                // On suspension, the value leaves through `ret`, and suspendTarget records the
                // register that will receive the value once the thread is resumed.
                const bool ok = CallNative(fn.Native(), argBase, i.b, fn, &ret);
                REFRESH();
                if (!ok)
                    FAIL();
                if (suspended)
                {
                    suspendTarget = ci->base + i.a;
                    return true;
                }
                NEXT();
            }
            Value r;
            // The callee is copied because the call may run script that overwrites its register.
            Value callee = fn;
            const bool ok = Call(callee, argBase, i.b, r);
            REFRESH();
            if (!ok)
                FAIL();
            if (suspended)
            {
                suspendTarget = ci->base + i.a;
                ret = r;
                return true;
            }
            stk[i.a] = std::move(r);
            NEXT();
        }
        L_OP_CLOSURE:
        {
            // b selects the nested prototype. Outers captured from the stack share the open outer
            // for that slot through FindOuter, while the others are copied from the enclosing
            // closure. The default values are read from registers starting at c.
            const Value& proto = ci->closure->Proto()->functions[i.b];
            SQClosure* c = SQClosure::Create(ss, proto);
            Value cv(OT_CLOSURE, c);
            const std::vector<SQOuterInfo>& outers = proto.Proto()->outers;
            for (size_t n = 0; n < outers.size(); n++)
            {
                if (outers[n].fromStack)
                    c->outers[n] = Value(OT_OUTER, FindOuter(ci->base + outers[n].index));
                else
                    c->outers[n] = ci->closure->outers[size_t(outers[n].index)];
            }
            for (size_t d = 0; d < c->defaults.size(); d++)
                c->defaults[d] = stk[i.c + d];
            stk[i.a] = std::move(cv);
            NEXT();
        }
        L_OP_RETURN:
        {
            // Without a generator or a hook, PopFrame hands the value over directly. x says
            // whether a value was returned, and register a holds it.
            if (!ci->generator && debugHook._type == OT_NULL)
            {
                const bool root = ci->root;
                PopFrame(*ci, stk, &ret, i.x != 0, stk + i.a);
                // A root frame ends this loop with its value in `ret`. Any other frame gives
                // control back to the frame below it.
                if (root)
                    return true;
                LOAD_FRAME();
                DISPATCH();
            }
            // Otherwise the value is copied out first, because the hook may run and LeaveFrame
            // clears the frame's slots.
            Value v;
            if (i.x)
                v = stk[i.a];
            if (debugHook._type != OT_NULL)
            {
                SAVE_PC();
                // The line reported is that of the instruction offset where the return stopped.
                CallDebugHook(
                    'r', ci->closure->Proto()->LineAt(SQInteger(pc - ci->closure->Proto()->code.data())));
                REFRESH();
            }
            bool root = ci->root;
            SQInteger target = ci->target;
            const bool generatorEnds = ci->generator != nullptr;
            LeaveFrame();
            if (root)
            {
                ret = std::move(v);
                return true;
            }
            stack[target] = std::move(v);
            LOAD_FRAME();
            // a foreach that resumed the generator leaves its loop once the generator is over
            if (generatorEnds && pc[-1].op == OP_FOREACH)
                pc += pc[-1].sbx;
            NEXT();
        }
        L_OP_YIELD:
        {
            // Only a generator's frame may yield.
            SQGenerator* g = ci->generator;
            if (!g)
            {
                SAVE_PC();
                Raise("internal error: yield outside a generator");
                FAIL();
            }
            Value v;
            if (i.x)
                v = stk[i.a];
            SQFunctionProto* p = ci->closure->Proto();
            // The frame's outers are closed and its registers are exchanged into the generator, so
            // the stack slots are left with the generator's previous values.
            if (openOuters && openOuters->index >= ci->base)
                CloseOuters(ci->base);
            g->stack.resize(size_t(p->maxStack));
            ExchangeValues(g->stack.data(), stk, p->maxStack);
            // The frame's traps move into the generator with their stackBase made frame-relative.
            // Inserting at the front keeps the oldest first. Example: traps t1 and t2 become [t1,
            // t2], and EnterGenerator pushes them back as t1 and then t2.
            while (!traps.empty() && traps.back().callDepth == SQInteger(calls.size()))
            {
                SQExceptionTrap t = traps.back();
                t.stackBase -= ci->base;
                g->traps.insert(g->traps.begin(), t);
                traps.pop_back();
            }
            // The saved pc is past the yield, so the next resume continues after it.
            g->pc = pc;
            g->state = SQGenerator::Suspended;
            const bool root = ci->root;
            const SQInteger target = ci->target;
            // This leaves the frame, and the value is delivered like a return: through `ret` for a
            // root frame, or otherwise to the target register.
            LeaveSuspendedFrame(p->maxStack);
            if (root)
            {
                ret = std::move(v);
                return true;
            }
            stack[target] = std::move(v);
            LOAD_FRAME();
            NEXT();
        }
        L_OP_JMP:
            // The offset is relative to the instruction after the jump.
            pc += pc[-1].sbx;
            DISPATCH();
        L_OP_JZ:
            if (IsFalse(stk[pc[-1].a]))
                pc += pc[-1].sbx;
            DISPATCH();
        L_OP_JNZ:
            if (!IsFalse(stk[pc[-1].a]))
                pc += pc[-1].sbx;
            DISPATCH();
// x selects a literal as the right operand. Two integers and two floats are computed inline, and
// any other pair goes through Arith, which may run metamethods.
#define ARITH_INT_FLOAT(opcode, expr_int, expr_float)                                                        \
    L_##opcode:                                                                                              \
    {                                                                                                        \
        const SQInstruction& in = pc[-1];                                                                    \
        const Value& x = stk[in.b];                                                                          \
        const Value& y = in.x ? K[in.c] : stk[in.c];                                                         \
        if (IsInt2(x, y))                                                                                    \
        {                                                                                                    \
            uint32_t a = uint32_t(x.Int()), b = uint32_t(y.Int());                                           \
            stk[in.a].SetInteger(SQInteger(expr_int));                                                       \
            DISPATCH();                                                                                      \
        }                                                                                                    \
        if (x._type == OT_FLOAT && y._type == OT_FLOAT)                                                      \
        {                                                                                                    \
            SQFloat a = x.Float(), b = y.Float();                                                            \
            stk[in.a].SetFloat(expr_float);                                                                  \
            DISPATCH();                                                                                      \
        }                                                                                                    \
        SAVE_PC();                                                                                           \
        Value tmp;                                                                                           \
        if (!Arith(opcode, x, y, tmp))                                                                       \
            FAIL();                                                                                          \
        REFRESH();                                                                                           \
        stk[i.a] = std::move(tmp);                                                                           \
        NEXT();                                                                                              \
    }
            ARITH_INT_FLOAT(OP_ADD, a + b, a + b)
            ARITH_INT_FLOAT(OP_SUB, a - b, a - b)
            ARITH_INT_FLOAT(OP_MUL, a * b, a * b)
// Each opcode names itself, so no handler reads the opcode back from the instruction.
#define ARITH_OUT_OF_LINE(opcode)                                                                            \
    L_##opcode:                                                                                              \
    {                                                                                                        \
        SAVE_PC();                                                                                           \
        Value tmp;                                                                                           \
        if (!Arith(opcode, stk[i.b], i.x ? K[i.c] : stk[i.c], tmp))                                          \
            FAIL();                                                                                          \
        REFRESH();                                                                                           \
        stk[i.a] = std::move(tmp);                                                                           \
        NEXT();                                                                                              \
    }
            ARITH_OUT_OF_LINE(OP_DIV)
            ARITH_OUT_OF_LINE(OP_MOD)
            ARITH_OUT_OF_LINE(OP_BAND)
            ARITH_OUT_OF_LINE(OP_BOR)
            ARITH_OUT_OF_LINE(OP_BXOR)
            ARITH_OUT_OF_LINE(OP_SHL)
            ARITH_OUT_OF_LINE(OP_SHR)
            ARITH_OUT_OF_LINE(OP_USHR)
        L_OP_EQ:
            // x selects a literal as the right operand. Equal is not checked for failure, so EQ
            // and NE never leave through the error path.
            stk[i.a].SetBool(Equal(stk[i.b], i.x ? K[i.c] : stk[i.c]));
            DISPATCH();
        L_OP_NE:
            stk[i.a].SetBool(!Equal(stk[i.b], i.x ? K[i.c] : stk[i.c]));
            DISPATCH();
// Sets r to whether b rel c holds; the value and jump forms are separate handlers, so each branches once.
#define COMPARE_OPERANDS(rel)                                                                                \
    const SQInstruction& in = pc[-1];                                                                        \
    const Value& x = stk[in.b];                                                                              \
    const Value& y = (in.x & 1) ? K[in.c] : stk[in.c];                                                       \
    bool r;                                                                                                  \
    if (IsInt2(x, y))                                                                                        \
        r = x.Int() rel y.Int();                                                                             \
    else if (x._type == OT_FLOAT && y._type == OT_FLOAT)                                                     \
        r = FloatOrder(x, y) rel 0;                                                                          \
    else                                                                                                     \
    {                                                                                                        \
        SAVE_PC();                                                                                           \
        SQInteger c;                                                                                         \
        if (!CompareOther(x, y, c))                                                                          \
            FAIL();                                                                                          \
        REFRESH();                                                                                           \
        r = c rel 0;                                                                                         \
    }
// In the jump form, bit 0 of x selects a literal operand and bit 1 says whether to jump when the
// relation holds or when it fails. The next word carries the offset, which is applied after that
// word is skipped.
#define COMPARE(opcode, jopcode, rel)                                                                        \
    L_##opcode:                                                                                              \
    {                                                                                                        \
        COMPARE_OPERANDS(rel)                                                                                \
        stk[in.a].SetBool(r);                                                                                \
        DISPATCH();                                                                                          \
    }                                                                                                        \
    L_##jopcode:                                                                                             \
    {                                                                                                        \
        COMPARE_OPERANDS(rel)                                                                                \
        const SQInstruction& j = *pc++;                                                                      \
        if (r == ((in.x & 2) != 0))                                                                          \
            pc += j.sbx;                                                                                     \
        DISPATCH();                                                                                          \
    }
            COMPARE(OP_LT, OP_JLT, <)
            COMPARE(OP_LE, OP_JLE, <=)
            COMPARE(OP_GT, OP_JGT, >)
            COMPARE(OP_GE, OP_JGE, >=)
#define JUMP_EQUAL(opcode, same)                                                                             \
    L_##opcode:                                                                                              \
    {                                                                                                        \
        bool r = Equal(stk[i.b], (i.x & 1) ? K[i.c] : stk[i.c]) == same;                                     \
        const SQInstruction& j = *pc++;                                                                      \
        if (r == ((i.x & 2) != 0)) /* bit 1: jump when the comparison holds */                               \
            pc += j.sbx;                                                                                     \
        DISPATCH();                                                                                          \
    }
            JUMP_EQUAL(OP_JEQ, true)
            JUMP_EQUAL(OP_JNE, false)
        L_OP_CMP3:
        {
            // Two integers give IntegerOrder's result directly. Any other pair goes through
            // CompareOther, and its three-way result is stored as an integer.
            const Value& x = stk[i.b];
            const Value& y = i.x ? K[i.c] : stk[i.c];
            if (IsInt2(x, y))
            {
                stk[i.a].SetInteger(IntegerOrder(x.Int(), y.Int()));
                DISPATCH();
            }
            SAVE_PC();
            SQInteger c;
            if (!CompareOther(x, y, c))
                FAIL();
            REFRESH();
            stk[i.a].SetInteger(c);
            DISPATCH();
        }
        L_OP_NEG:
        {
            SAVE_PC();
            Value tmp;
            if (!Negate(stk[i.b], tmp))
                FAIL();
            REFRESH();
            stk[i.a] = std::move(tmp);
            NEXT();
        }
        L_OP_NOT:
            // NOT stores IsFalse of the operand as a bool and never raises.
            stk[i.a].SetBool(IsFalse(stk[i.b]));
            DISPATCH();
        L_OP_BNOT:
            // Only integers are accepted.
            if (stk[i.b]._type != OT_INTEGER)
            {
                SAVE_PC();
                Raise("attempt to perform a bitwise op on a %s", TypeName(stk[i.b]._type));
                FAIL();
            }
            stk[i.a].SetInteger(~stk[i.b].Int());
            DISPATCH();
        L_OP_INC:
        {
            const SQInstruction& in = pc[-1];
            const Value& v = stk[in.b];
            // The step is the signed x byte. Example: x = 0xFF gives a step of -1.
            SQInteger delta = int8_t(in.x);
            if (v._type == OT_INTEGER)
            {
                const SQInteger counter = SQInteger(uint32_t(v.Int()) + uint32_t(delta));
                stk[in.a].SetInteger(counter);
                // A counting loop tests its counter right after stepping it: against an integer bound the
                // test runs here, as its own handler would run it, and saves a dispatch.
                const SQInstruction& test = *pc;
                // The fusion applies only when the next instruction is a JLT testing the register
                // just written. pc += 2 skips both the test and its offset word, and the jump is
                // then taken relative to the word after them, as JLT would take it.
                if (test.op == OP_JLT && test.b == in.a)
                {
                    const Value& bound = (test.x & 1) ? K[test.c] : stk[test.c];
                    if (bound._type == OT_INTEGER)
                    {
                        const int32_t offset = pc[1].sbx; // the jump's offset follows the test
                        pc += 2;
                        if ((counter < bound.Int()) == ((test.x & 2) != 0))
                            pc += offset;
                        DISPATCH();
                    }
                }
                DISPATCH();
            }
            // A float is stepped inline, and any other type goes through Arith with OP_ADD and the
            // step as an integer.
            if (v._type == OT_FLOAT)
            {
                stk[i.a].SetFloat(v.Float() + SQFloat(delta));
                DISPATCH();
            }
            SAVE_PC();
            Value tmp;
            if (!Arith(OP_ADD, v, Value(delta), tmp))
                FAIL();
            REFRESH();
            stk[i.a] = std::move(tmp);
            NEXT();
        }
        L_OP_TYPEOF:
        {
            SAVE_PC();
            Value tmp;
            if (!TypeOf(stk[i.b], tmp))
                FAIL();
            REFRESH();
            stk[i.a] = std::move(tmp);
            NEXT();
        }
        L_OP_INSTANCEOF:
        {
            const Value& c = stk[i.c];
            // A class must be on the right. A left operand that is not an instance gives false
            // instead of an error.
            if (c._type != OT_CLASS)
            {
                SAVE_PC();
                Raise("cannot apply instanceof between a %s and a %s", TypeName(c._type),
                      TypeName(stk[i.b]._type));
                FAIL();
            }
            bool r = stk[i.b]._type == OT_INSTANCE && stk[i.b].Instance()->InstanceOf(c.Class());
            stk[i.a].SetBool(r);
            DISPATCH();
        }
        L_OP_IN:
        {
            SAVE_PC();
            // Register c is the container and register b the key. The result is stored as a bool
            // without an error check.
            stk[i.a].SetBool(Contains(stk[i.c], stk[i.b]));
            NEXT();
        }
        L_OP_CLONE:
        {
            SAVE_PC();
            Value tmp;
            if (!Clone(stk[i.b], tmp))
                FAIL();
            REFRESH();
            stk[i.a] = std::move(tmp);
            NEXT();
        }
        L_OP_RESUME:
        {
            SAVE_PC();
            if (stk[i.b]._type != OT_GENERATOR)
            {
                Raise("trying to resume a '%s',only genenerator can be resumed", TypeName(stk[i.b]._type));
                FAIL();
            }
            // the generator runs on in this loop and yields back into the caller's register
            if (!EnterGenerator(stk[i.b].Generator(), ci->base + i.a, false))
                FAIL();
            LOAD_FRAME();
            NEXT();
        }
        L_OP_FOREACH:
        {
            SAVE_PC();
            // For a generator, the yielded value goes to register a+3. A finished generator jumps
            // past the loop. Otherwise the generator's frame is loaded and runs in this loop.
            if (stk[i.a]._type == OT_GENERATOR)
            {
                bool over;
                if (!EnterForeachGenerator(stk + i.a, ci->base + i.a + 3, over))
                    FAIL();
                if (over)
                    pc += i.sbx();
                else
                    LOAD_FRAME();
                DISPATCH();
            }
            bool done;
            // For any other value, ForeachStep advances the iteration, and `done` makes the loop
            // jump by its offset.
            if (!ForeachStep(stk + i.a, done))
            {
                REFRESH();
                FAIL();
            }
            REFRESH();
            if (done)
                pc += i.sbx();
            DISPATCH();
        }
        L_OP_CLASS:
        {
            SAVE_PC();
            Value tmp;
            // NO_REG in b or c passes null for that operand to MakeClass.
            if (!MakeClass(i.b == NO_REG ? nullptr : &stk[i.b], i.c == NO_REG ? nullptr : &stk[i.c], tmp))
                FAIL();
            REFRESH();
            stk[i.a] = std::move(tmp);
            NEXT();
        }
        L_OP_THROW:
            SAVE_PC();
            // The thrown value becomes lastError, and the error path either catches it in this
            // loop or unwinds.
            lastError = stk[i.a];
            FAIL();
        L_OP_PUSHTRAP:
            // The trap records the frame base, the register that receives the error, the catch
            // address, and the depth of the frame that pushed it.
            traps.push_back({ci->base, i.a, pc + i.sbx(), SQInteger(calls.size())});
            DISPATCH();
        L_OP_POPTRAP:
            // a frame drops only the traps it pushed, whatever count loaded bytecode asks for
            for (SQInteger n = 0;
                 n < i.b && !traps.empty() && traps.back().callDepth == SQInteger(calls.size()); n++)
                traps.pop_back();
            DISPATCH();
        L_OP_CLOSE:
            // This closes the outers of register a and every register above it in this frame.
            CloseOuters(ci->base + i.a);
            DISPATCH();
        L_OP_GETBASE:
            // The result is the base class of the closure's class, or null when there is none.
            if (ci->closure->base._type == OT_CLASS && ci->closure->base.Class()->base)
                stk[i.a] = Value(OT_CLASS, ci->closure->base.Class()->base);
            else
                stk[i.a].Null();
            DISPATCH();
        L_OP_GETROOT:
            stk[i.a] = roottable;
            DISPATCH();
        L_OP_LINE:
            // The line number is the instruction's sbx, and the hook runs only when one is set.
            if (debugHook._type != OT_NULL)
            {
                SAVE_PC();
                CallDebugHook('l', i.sbx());
                REFRESH();
            }
            DISPATCH();
        }
    next_instruction:
        DISPATCH();
    error:
        // Every loop an error leaves uncaught reports it, so an error crossing a native that called back into
        // script reaches the handler once per loop the host asked to raise errors in.
        if (ss->notifyAllExceptions || (raiseHere && !TrappedInThisLoop()))
            NotifyError();
        for (;;)
        {
            // Frames unwind one at a time. A trap pushed by the innermost frame catches the error:
            // the registers are reset to that frame's extent, the error goes to the trap's
            // register, and execution resumes at the catch address.
            ci = &calls.back();
            if (!traps.empty() && traps.back().callDepth == SQInteger(calls.size()))
            {
                SQExceptionTrap t = traps.back();
                traps.pop_back();
                stk = stack + ci->base;
                K = ci->literals;
                // Only script frames push traps, so the frame that catches always has a closure.
                top = ci->base + ci->closure->Proto()->maxStack;
                stk[t.target] = lastError;
                pc = t.catchPc;
                DISPATCH();
            }
            bool root = ci->root;
            // A frame without a trap is left, marking a running generator as dead. When it was the
            // root frame, this loop returns false and leaves lastError for its caller.
            LeaveFrame();
            if (root)
                return false;
        }
    }
#undef LOAD_FRAME
#undef SAVE_PC
#undef REFRESH
#undef FAIL
#undef DISPATCH
#undef NEXT
}
