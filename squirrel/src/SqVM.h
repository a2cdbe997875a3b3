// A thread of execution: its value stack, call frames and exception traps, and the operations scripts perform
// on values (get, set, arithmetic, comparison, calls), which honour delegates and metamethods.
#pragma once

#include "SqObject.h"
#include "SqState.h"

#include <memory>
#include <string>

struct SQCallInfo
{
    SQCallInfo() {} // callers set every field; pushing a frame does not zero it first
    const SQInstruction* pc;
    SQClosure* closure;      // null for a native function
    SQNativeClosure* native; // the native function of a native frame, else null
    const Value* literals;
    SQInteger base;   // absolute index of register 0 ('this')
    SQInteger target; // absolute slot receiving the result, or -1
    SQInteger prevTop;
    SQInteger prevStackBase;
    SQGenerator* generator;
    bool root; // Execute returns when this frame returns
};

// The interpreter loop is one large function where the compiler stops inlining on its own. A test that every
// call makes and that almost never passes is marked unlikely, so the common path runs straight through.
#if defined(__GNUC__)
#define SQ_ALWAYS_INLINE inline __attribute__((always_inline))
#define SQ_UNLIKELY(x) __builtin_expect(!!(x), 0)
#else
#define SQ_ALWAYS_INLINE inline
#define SQ_UNLIKELY(x) (x)
#endif

// The call frames of a thread. A push sits on the interpreter's hot path, so only growing is out of line; a
// push may move the frames, so pointers to them are taken again after one.
class SQCallStack
{
public:
    size_t size() const { return size_t(last - frames.get()); }
    bool empty() const { return last == frames.get(); }
    SQCallInfo& back() { return last[-1]; }
    const SQCallInfo& back() const { return last[-1]; }
    SQCallInfo& operator[](size_t i) { return frames[i]; }
    const SQCallInfo& operator[](size_t i) const { return frames[i]; }
    const SQCallInfo* begin() const { return frames.get(); }
    const SQCallInfo* end() const { return last; }
    SQ_ALWAYS_INLINE SQCallInfo& emplace_back()
    {
        if (last == limit)
            Reserve(size() ? size() * 2 : 16);
        return *last++;
    }
    void pop_back() { --last; }
    void clear() { last = frames.get(); }
    void Reserve(size_t n);

private:
    std::unique_ptr<SQCallInfo[]> frames;
    SQCallInfo* last = nullptr;  // one past the top frame
    SQCallInfo* limit = nullptr; // one past the room reserved
};

// Two integers order as -1, 0 or 1.
inline SQInteger IntegerOrder(SQInteger a, SQInteger b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

// Two floats are the same only when their bits are (so 0.0 and -0.0 differ, and a NaN equals itself);
// otherwise the first is after the second unless it is less, which puts a NaN after everything.
inline SQInteger FloatOrder(const Value& a, const Value& b)
{
    return a.Float() < b.Float() ? -1 : a._unVal.raw == b._unVal.raw ? 0 : 1;
}

constexpr SQInteger MIN_STACK_OVERHEAD = 20;
// Interpreter loops and native calls nest on the C stack: at most this many in one thread, as Squirrel 3.0
// counts them, and twice that across threads that call one another.
constexpr SQInteger MAX_NATIVE_CALLS = 100;
constexpr SQInteger MAX_NESTED_CALLS = 2 * MAX_NATIVE_CALLS;
// A thread's stack grows to this many slots; a deeper recursion fails with "stack overflow" rather than
// taking all the memory there is.
constexpr SQInteger MAX_STACK_SLOTS = 1 << 20;
constexpr SQInteger THREAD_STACK_SIZE = 1 << 13; // what a script's newthread asks for; it still grows
constexpr SQInteger FIRST_STACK_SLOTS = 1024;    // slots a new thread makes at once

// The callee of a tail call made by a frame whose caller keeps no register for the frame's function (a
// frame a native entered, or a constructor's): it is held here, by the frame's depth, while the frame runs.
struct SQTailHold
{
    SQInteger depth;
    Value callee;
};

// A thread's tail call holds, lowest depth first; an entry above the frames is stale. Every interpreter loop
// lets go of the stale ones when it ends, and hardly any loop made one: whether any is held is a flag, so
// that the loop's end tests one byte.
class SQTailHolds
{
public:
    bool Any() const { return any; }
    // Holds callee for the frame at depth, in place of the holds of frames at that depth or above, which
    // have left.
    void Hold(SQInteger depth, const Value& callee);
    // Lets go of the holds of frames above depth.
    void ReleaseAbove(SQInteger depth)
    {
        while (!holds.empty() && holds.back().depth > depth)
            holds.pop_back();
        any = !holds.empty();
    }
    void Clear()
    {
        holds.clear();
        any = false;
    }
    std::vector<SQTailHold>::const_iterator begin() const { return holds.begin(); }
    std::vector<SQTailHold>::const_iterator end() const { return holds.end(); }

private:
    std::vector<SQTailHold> holds;
    bool any = false; // holds is not empty
};

struct SQVM : SQCollectable
{
    SQObjectType ObjectType() const override { return OT_THREAD; }
    SQVM(SQSharedState* ss, SQInteger stackSize);
    ~SQVM() override;

    // The stack never moves, so references into it stay valid across calls. Its block reserves address space
    // for stackRoom slots from the start (at least MAX_STACK_SLOTS), but only the first stackSize are made:
    // slots are made as calls reach them, so a thread that stays shallow never touches (or pages in) the rest
    // of its block, and the stack grows as 3.0's does without ever moving.
    Value* stack;
    SQInteger stackSize;
    SQInteger stackRoom;
    // Makes slots up to and including index last, within the block; false when the block has no such slot.
    [[gnu::noinline, gnu::cold]] bool ExtendStack(SQInteger last);
    SQInteger top = 0;
    SQInteger stackBase = 0;
    // Nested C calls; a thread cannot suspend across them. Kept apart from nestedDepth, which a native call
    // also counts: side by side, the compiler updates the two through a vector register, which costs more.
    SQInteger nativeDepth = 0;
    SQCallStack calls;
    std::vector<SQExceptionTrap> traps;
    SQTailHolds tailHolds;
    SQOuter* openOuters = nullptr;
    Value roottable;
    Value lastError;
    Value errorHandler;
    Value debugHook;
    SQDEBUGHOOK nativeDebugHook = nullptr; // called through a native closure held in debugHook
    SQUserPointer foreignPtr = nullptr;
    SQInteger state = SQ_VMSTATE_IDLE;
    // Nested interpreter loops (metamethods, callbacks) and C calls together, the count Squirrel 3.0 limits:
    // one counter, so that the limit costs one test a call.
    SQInteger nestedDepth = 0;
    // Whether one more interpreter loop or native call would nest too deep on the C stack.
    bool NestedTooDeep() const
    {
        return SQ_UNLIKELY(nestedDepth >= MAX_NATIVE_CALLS || ss->nestedCalls >= MAX_NESTED_CALLS);
    }
    SQInteger suspendTarget = -1; // slot receiving the wake-up value
    bool suspended = false;
    bool throwOnResume = false; // sq_wakeupvm asked to resume by raising lastError
    bool raiseErrors = true;    // the next interpreter loop hands its uncaught errors to the error handler

    // Hands an error to the error handler while the frames that raised it still exist.
    void NotifyError();
    // Whether a try of the innermost interpreter loop will catch the error now raised.
    bool TrappedInThisLoop() const;
    bool inDebugHook = false;
    void CallDebugHook(SQInteger event, SQInteger line);

    // API stack helpers (indexes relative to stackBase, negative from top).
    // A push past the stack's largest size is dropped and reported rather than written out of bounds.
    void Push(const Value& v)
    {
        if (top < stackSize || ExtendStack(top))
            stack[top++] = v;
        else
            Raise("stack overflow");
    }
    void Push(Value&& v)
    {
        if (top < stackSize || ExtendStack(top))
            stack[top++] = std::move(v);
        else
            Raise("stack overflow");
    }
    void Pop(SQInteger n = 1)
    {
        while (n-- > 0)
            stack[--top].Null();
    }
    Value& At(SQInteger idx) { return idx >= 0 ? stack[stackBase + idx - 1] : stack[top + idx]; }
    SQInteger AbsIndex(SQInteger idx) const { return idx >= 0 ? stackBase + idx - 1 : top + idx; }

    // Errors: set lastError and return false.
    bool Raise(const char* fmt, ...);
    bool RaiseValue(const Value& v);
    bool RaiseIndexError(const Value& key);

    // Calls fn with nargs arguments at stack[argBase...] (argBase holds 'this').
    bool Call(const Value& fn, SQInteger argBase, SQInteger nargs, Value& ret);
    // Calls fn with self and the given arguments, placed above the current top.
    bool CallWith(const Value& fn, const Value& self, const Value* args, SQInteger nargs, Value& ret);
    bool CallMetaMethod(const Value& obj, SQMetaMethod mm, const Value* args, SQInteger nargs, Value& ret,
                        bool& found);
    bool GetMetaMethod(const Value& obj, SQMetaMethod mm, Value& fn) const;

    bool Get(const Value& obj, const Value& key, Value& out, bool rootFallback);
    // The built-in method a call of key on obj takes, when no other lookup can answer first; else null.
    [[gnu::noinline]] const Value* FindBuiltinMethod(const Value& obj, const Value& key) const;
    bool GetNoError(const Value& obj, const Value& key, Value& out, bool& failed);
    bool GetThroughDelegates(const Value& obj, const Value& key, Value& out, bool& failed);
    bool Contains(const Value& obj, const Value& key);
    // What a _get or _set did with a key: answered it, raised an error, or declined (absent or no error).
    enum class MetaResult
    {
        Answered,
        Failed,
        Declined
    };
    MetaResult CallGetter(const Value& obj, const Value& key, Value& out);
    bool AskGetter(const Value& obj, const Value& key, Value& out, bool& failed);
    MetaResult CallSetter(const Value& obj, const Value& key, const Value& val);
    bool Set(const Value& obj, const Value& key, const Value& val);
    bool NewSlot(const Value& obj, const Value& key, const Value& val, bool isStatic);
    bool NewMember(const Value& cls, const Value& key, const Value& val, const Value& attrs, bool isStatic);
    bool DeleteSlot(const Value& obj, const Value& key, Value& out);
    bool Arith(uint8_t op, const Value& a, const Value& b, Value& out);
    bool Compare(const Value& a, const Value& b, SQInteger& result)
    {
        // sorting and the comparison operators meet two integers far more often than anything else
        if (a._type == OT_INTEGER && b._type == OT_INTEGER)
        {
            result = IntegerOrder(a.Int(), b.Int());
            return true;
        }
        return CompareOther(a, b, result);
    }
    bool CompareOther(const Value& a, const Value& b, SQInteger& result);
    bool Equal(const Value& a, const Value& b) const;
    bool ToString(const Value& v, Value& out);
    // buf holds at least NUMBER_TEXT_SIZE bytes.
    bool TextOf(const Value& v, Value& holder, char* buf, const char*& text, SQInteger& len);
    bool Concat(const Value& a, const Value& b, Value& out);
    // Any two values joined as text, out of line: its number buffers would slow the common joins' calls.
    __attribute__((noinline)) bool ConcatTexts(const Value& a, const Value& b, Value& out);
    bool TypeOf(const Value& v, Value& out);
    bool Clone(const Value& v, Value& out);
    bool Negate(const Value& v, Value& out);
    // Runs a generator until it yields or returns, in a loop of its own (for the host API).
    bool ResumeGenerator(SQGenerator* gen, Value& out);
    // Pushes a suspended generator's frame above the top, ready to run on; what it yields or returns goes to
    // the absolute slot 'target'. The slot just below the frame holds the generator while it runs.
    bool EnterGenerator(SQGenerator* gen, SQInteger target, bool root);
    // A foreach step over the generator in regs[0] (iterator, index and value follow): sets 'over' when the
    // generator has ended, else enters its frame, which yields into valueSlot.
    bool EnterForeachGenerator(Value* regs, SQInteger valueSlot, bool& over);
    bool InvokeDefaultDelegate(const Value& obj, const Value& key, Value& out);
    // One step of a foreach: regs holds container, iterator, key and value.
    bool ForeachStep(Value* regs, bool& done);
    bool MakeClass(const Value* base, const Value* attrs, Value& out);

    // Runs script frames from the top frame until the root frame returns (or the thread suspends).
    bool Execute(Value& ret);
    // What the native returns goes to ret; when it suspends the thread, to suspendValue instead if given.
    bool CallNative(SQNativeClosure* nc, SQInteger argBase, SQInteger nargs, Value& ret,
                    Value* suspendValue = nullptr);
    [[gnu::cold]] bool RaiseArgType(SQInteger index, const Value& arg, SQInteger mask);
    // Prepares a script frame; sets 'ret' (and returns true without a frame) when the call makes a generator.
    bool EnterFrame(SQClosure* c, SQInteger argBase, SQInteger nargs, SQInteger target, bool root,
                    bool& entered, Value& generator);
    // Turns the top frame into a frame of the script function in register fnReg, with the nargs values
    // after it as arguments, as a call that the frame returns at once. The function is no generator.
    [[gnu::noinline]] bool TailCall(SQInteger fnReg, SQInteger nargs);
    // Leaves the top frame whatever its kind, marking a generator that ran in it dead.
    void LeaveFrame();
    // Leaves a generator's frame that has just yielded: the exchange left its slots null, and its outers and
    // traps went with the generator, so only the slot below it that holds the generator is left to clear
    // (unless values sit above the frame). Every yield runs it, so it sits in the interpreter loop.
    SQ_ALWAYS_INLINE void LeaveSuspendedFrame(SQInteger frameSize)
    {
        const SQCallInfo& ci = calls.back();
        if (top > ci.base + frameSize)
        {
            LeaveFrame(); // slots above the frame still hold values
            return;
        }
        top = ci.base; // the frame's own slots are null already
        PopFrame<true>(ci, stack + ci.base - 1);
    }
    // The one way every frame ends (a return, an error unwinding it, a native's return, a yield): the outers
    // still open over its slots close, keeping the values they hold (a yield has closed them and taken the
    // traps already: outersAndTrapsGone); the traps it set go; when out is given, the result (null without
    // one) moves to the frame's target slot, or to out for a root frame, after the outers close so that an
    // outer over the result's register keeps it; the slots from the top down to low are cleared highest
    // first, so release hooks run last-declared first; and the caller's top and base come back.
    template <bool outersAndTrapsGone = false>
    SQ_ALWAYS_INLINE void PopFrame(const SQCallInfo& ci, Value* low, Value* out = nullptr,
                                   bool hasResult = false, Value* result = nullptr)
    {
        if (!outersAndTrapsGone && openOuters && openOuters->index >= ci.base)
            CloseOuters(ci.base);
        if (!outersAndTrapsGone && !traps.empty() && traps.back().callDepth == SQInteger(calls.size()))
            DropFrameTraps();
        if (out)
        {
            Value& dst = ci.root ? *out : stack[ci.target];
            if (hasResult)
                dst = std::move(*result);
            else
                dst.Null();
        }
        for (Value* slot = stack + top; slot-- > low;)
            slot->Null();
        top = ci.prevTop;
        stackBase = ci.prevStackBase;
        calls.pop_back();
    }
    // The frame of a script function whose arguments are in place; the caller has checked the stack room.
    SQ_ALWAYS_INLINE void PushScriptFrame(SQClosure* c, SQFunctionProto* p, SQInteger argBase,
                                          SQInteger target, bool root)
    {
        calls.emplace_back();
        SQCallInfo& ci = calls.back();
        ci.pc = p->code.data();
        ci.closure = c;
        ci.native = nullptr;
        ci.literals = p->literals.data();
        ci.base = argBase;
        ci.target = target;
        ci.prevTop = top;
        ci.prevStackBase = stackBase;
        ci.generator = nullptr;
        ci.root = root;
        top = argBase + p->maxStack;
    }
    void CloseOuters(SQInteger fromSlot);
    // Drops the traps the top frame set.
    [[gnu::noinline, gnu::cold]] void DropFrameTraps();
    SQOuter* FindOuter(SQInteger slot);
    bool CreateClassInstance(SQClass* c, SQInteger argBase, SQInteger nargs, Value& ret);
    // Puts a new instance in resultSlot and enters the class's script constructor as a frame of the
    // running loop, as a script call would be; the constructor's own result is dropped.
    bool EnterConstructorFrame(SQClass* c, SQInteger argBase, SQInteger nargs, SQInteger resultSlot);
    Value& Root() { return roottable; }
    std::string StackTrace();

    void Traverse(void (*fn)(const SQObject&, void*), void* ctx) override;
    void Finalize() override;
};

// Every read and write of a free variable goes through here: an open outer's value sits in its thread's
// stack.
inline Value& SQOuter::Get()
{
    return vm ? vm->stack[index] : closed;
}

std::string ValueForMessage(const Value& v);
// The value at idx when it has the type asked for; otherwise null, with the API's wrong-argument error set.
const Value* Typed(SQVM* v, SQInteger idx, SQObjectType type);
