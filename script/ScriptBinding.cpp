/*
 * Binds native types as Squirrel classes and reaches their objects from natives. ScriptBindClass
 * builds a root-table class tagged with its name. It gives the class a native area size, an
 * `_inherited` hook, an optional constructor wrapped by a class check, and `_get`/`_set` closures
 * that look members up as ScriptVarDesc row pointers in the class's `__cpp_vars` table. Natives
 * get objects through CheckClass, which walks the instance's class and its bases comparing type
 * tags, so binding methods by root-table name must come after the class is bound. Reading an
 * embedded member pushes a borrowed view whose owner is kept alive in the sorted g_viewOwners
 * records until the last view's release hook runs or ScriptReleaseViewOwners drops them all.
 */
#include "script/ScriptBinding.h"

#include "core/FixedString.h"
#include "core/LogError.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace
{
// A view of an embedded member keeps the instance it was read from alive, so
// `(a * b).translation` never outlives the matrix it looks into. Views of one
// member of one owner share a record that holds the owner once; the records
// stay sorted in a vector whose storage is kept, so reading a member
// allocates nothing of ours once the set has grown to its working size.
struct ViewOwner
{
    // The member's address, the sort key; it is also the view instance's user pointer, which is
    // what ReleaseViewOwner receives.
    void* member;
    // The VM the owner reference was taken in, needed to release it.
    HSQUIRRELVM vm;
    HSQOBJECT owner;
    // Live views sharing this record; the record and its owner reference go when it reaches zero.
    uint32_t views;
};
// Kept in ascending order of member address, because every insert goes at FirstViewOwner's
// position.
std::vector<ViewOwner> g_viewOwners;

// Only members inside an instance are held (a global member needs no owner),
// so one address belongs to one live owner.
std::vector<ViewOwner>::iterator FirstViewOwner(void* member)
{
    // Returns the first record whose address is not below the key, so callers must still compare
    // `member` to tell a match from an insertion point.
    return std::lower_bound(g_viewOwners.begin(), g_viewOwners.end(), member,
                            [](const ViewOwner& held, void* key) { return held.member < key; });
}

// Release hook of a view. An address with no record is ignored, which is the case for views freed
// after ScriptReleaseViewOwners has emptied the vector.
SQInteger ReleaseViewOwner(SQUserPointer member, SQInteger)
{
    const auto found = FirstViewOwner(member);
    if (found == g_viewOwners.end() || found->member != member)
        return 0;
    if (--found->views > 0)
        return 0;
    // The record is copied because erase invalidates `found`, and it leaves the vector before the
    // owner is released.
    ViewOwner held = *found;
    g_viewOwners.erase(found);
    sq_release(held.vm, &held.owner);
    return 0;
}

void HoldOwnerForView(HSQUIRRELVM vm, SQInteger ownerIndex, void* member)
{
    // Reserving on first use avoids several small reallocations while the first views appear.
    if (g_viewOwners.capacity() == 0)
        g_viewOwners.reserve(64);
    // Two reads of `m.translation` share one record: the first takes a reference on the owner with
    // views = 1, and the second only raises views to 2.
    const auto at = FirstViewOwner(member);
    if (at != g_viewOwners.end() && at->member == member)
        ++at->views;
    else
    {
        HSQOBJECT owner;
        sq_getstackobj(vm, ownerIndex, &owner);
        sq_addref(vm, &owner);
        g_viewOwners.insert(at, ViewOwner{member, vm, owner, 1});
    }
    // Set on the view just pushed in every case, so each view's release lowers the count once;
    // after two releases the record is erased and the owner released.
    sq_setreleasehook(vm, -1, ReleaseViewOwner);
}

SQInteger AbsoluteIndex(HSQUIRRELVM vm, SQInteger index)
{
    // Turns a relative index into a fixed one before later pushes shift it; with top 5, -1 becomes
    // 5 and -2 becomes 4.
    return index < 0 ? sq_gettop(vm) + index + 1 : index;
}

SQInteger ClassNativeSize(HSQUIRRELVM vm, SQInteger instanceIndex)
{
    // Pushes the instance's class and reads its native area size, then pops it; 0 when the class
    // cannot be fetched.
    if (SQ_FAILED(sq_getclass(vm, instanceIndex)))
        return 0;
    const SQInteger size = sq_getsize(vm, -1);
    sq_pop(vm, 1);
    return size;
}

// A bound class carries its name as its type tag (nothing else sets tags),
// so the tree is read from the instance, never from names in the root table.
bool ClassTreeHasTag(HSQUIRRELVM vm, SQInteger instanceIndex, std::initializer_list<const char*> classNames)
{
    // The stack height is restored at the end whichever way the loop stops, including when the
    // class is pushed but no base follows.
    const SQInteger top = sq_gettop(vm);
    bool found = false;
    sq_getclass(vm, instanceIndex);
    // Each pass replaces the class on top with its base; the walk ends when the base is not a
    // class or a tag has matched.
    while (!found && sq_gettype(vm, -1) == OT_CLASS)
    {
        SQUserPointer tag = nullptr;
        sq_gettypetag(vm, -1, &tag);
        for (const char* name : classNames)
            found = found || (tag && name && strcmp(static_cast<const char*>(tag), name) == 0);
        sq_getbase(vm, -1);
        sq_remove(vm, -2);
    }
    sq_settop(vm, top);
    return found;
}

// Returns null so functions returning pointers can `return Refuse(...)` after raising the error.
std::nullptr_t Refuse(HSQUIRRELVM vm, const char* message)
{
    sq_throwerror(vm, message);
    return nullptr;
}

std::nullptr_t RefuseNotInstanceOf(HSQUIRRELVM vm, const char* className)
{
    FixedString<160> message;
    // Only the first name of the list appears in the message.
    message.Format("the object is not an instance of %s", className ? className : "a class");
    return Refuse(vm, message);
}

// True for an instance of one of the classes; false after a script error.
bool CheckClass(HSQUIRRELVM vm, SQInteger index, std::initializer_list<const char*> classNames)
{
    // A non-instance is refused before any class walk is tried on it.
    if (sq_gettype(vm, index) != OT_INSTANCE)
        Refuse(vm, "the object is not a class instance");
    else if (!ClassTreeHasTag(vm, index, classNames))
        RefuseNotInstanceOf(vm, *classNames.begin());
    else
        return true;
    return false;
}

void* NativeObject(HSQUIRRELVM vm, SQInteger instanceIndex)
{
    void* object = ScriptInstanceArea(vm, instanceIndex);
    return object ? object : Refuse(vm, "the instance holds no native object");
}

// Pushes the root-table class of that name; false, with nothing pushed, when
// there is none.
bool PushRootClass(HSQUIRRELVM vm, const char* className)
{
    // Every path out leaves the stack either at its entry height or with exactly the class pushed
    // on top.
    sq_pushroottable(vm);
    sq_pushstring(vm, className, -1);
    if (SQ_FAILED(sq_tryrawget(vm, -2)))
    {
        sq_pop(vm, 1);
        return false;
    }
    sq_remove(vm, -2);
    if (sq_gettype(vm, -1) == OT_CLASS)
        return true;
    sq_pop(vm, 1);
    return false;
}

// The closure takes the top `freeVariables` values as its free variables. Then the name is pushed
// and the closure copied above it and removed below, leaving name and closure for sq_newslot.
// `target` must be an absolute index because of these pushes.
void NewNativeSlot(HSQUIRRELVM vm, SQInteger target, const char* name, SQFUNCTION function,
                   SQInteger freeVariables, const char* closureName, bool isStatic)
{
    sq_newclosure(vm, function, static_cast<SQUnsignedInteger>(freeVariables));
    sq_setnativeclosurename(vm, -1, closureName);
    sq_pushstring(vm, name, -1);
    sq_push(vm, -2);
    sq_remove(vm, -3);
    sq_newslot(vm, target, isStatic ? SQTrue : SQFalse);
}

// A class's constructor runs only on an instance of the class or of one
// derived from it, or `Widget.constructor.call(other)` would build a widget
// over another class's object. Its free variables (the constructor, then
// the class name) are taken off before the constructor sees the stack.
SQInteger sqfunc_checkedconstructor(HSQUIRRELVM vm)
{
    // Free variables sit above the call's arguments: the constructor's userdata at top - 1 and the
    // class name at top, the reverse of how ScriptBindClass pushed them.
    const SQInteger top = sq_gettop(vm);
    SQUserPointer stored = nullptr;
    const SQChar* className = nullptr;
    if (SQ_FAILED(sq_getuserdata(vm, top - 1, &stored, nullptr)) ||
        SQ_FAILED(sq_getstring(vm, top, &className)))
        return SQ_ERROR;
    SQFUNCTION constructor = nullptr;
    // The function pointer was stored as raw bytes in the userdata, so it is copied back out the
    // same way.
    memcpy(&constructor, stored, sizeof(constructor));
    // Removing the free variables gives the wrapped constructor the stack exactly as the script
    // called it.
    sq_pop(vm, 2);
    // Derived classes pass because the check walks bases by tag.
    if (!CheckClass(vm, 1, {className}))
        return SQ_ERROR;
    return constructor(vm);
}

SQInteger sqfunc_inherited(HSQUIRRELVM vm)
{
    // the new class and its attributes come first, then the native size bound as the free variable
    SQInteger size = 0;
    sq_getinteger(vm, 3, &size);
    sq_setclassudsize(vm, 1, size);
    return 0;
}

// `_get` and `_set` hold two free variables, after whatever arguments they
// were called with: the class's __cpp_vars, then the class's name.
struct MemberAccess
{
    // Absolute stack index of the class's `__cpp_vars` table.
    SQInteger vars;
    const char* className;
};

MemberAccess FreeVariablesOfMemberAccess(HSQUIRRELVM vm)
{
    const SQInteger top = sq_gettop(vm);
    MemberAccess access{top - 1, nullptr};
    sq_getstring(vm, top, &access.className);
    return access;
}

// Looks the member's row up in the class's __cpp_vars.
const ScriptVarDesc* FindRow(HSQUIRRELVM vm, SQInteger varsIndex)
{
    // Looks up the member name at index 2; on success the row's user pointer replaces the key on
    // top.
    sq_push(vm, 2);
    if (SQ_FAILED(sq_tryrawget(vm, varsIndex)))
        return nullptr;
    SQUserPointer row = nullptr;
    sq_getuserpointer(vm, -1, &row);
    sq_pop(vm, 1);
    return static_cast<const ScriptVarDesc*>(row);
}

void* MemberAddress(HSQUIRRELVM vm, const ScriptVarDesc& row, const char* className)
{
    // Global rows hold their own address, so no `this` is checked; otherwise `this` must be of the
    // class, and an offset of 12 yields object + 12.
    if (row.flags & kScriptVarAbsolute)
        return reinterpret_cast<void*>(row.location);
    uint8_t* object = ScriptCheckThis<uint8_t>(vm, className);
    return object ? object + row.location : nullptr;
}

void* PointeeAt(const void* address)
{
    void* pointee = nullptr;
    // Read bytewise so the stored pointer need not be aligned for a pointer load.
    memcpy(&pointee, address, sizeof(pointee));
    return pointee;
}

void PushViewOrNull(HSQUIRRELVM vm, const char* className, void* object)
{
    // A null pointee or an unknown class gives the script null instead of an error.
    if (!object || SQ_FAILED(ScriptPushBoundInstance(vm, className, object)))
        sq_pushnull(vm);
}

SQInteger sqfunc_classget(HSQUIRRELVM vm)
{
    const MemberAccess access = FreeVariablesOfMemberAccess(vm);
    const ScriptVarDesc* row = FindRow(vm, access.vars);
    if (!row)
        return SQ_ERROR;
    void* address = MemberAddress(vm, *row, access.className);
    if (!address)
        return SQ_ERROR;
    // The mask strips kScriptVarAbsolute, so global rows dispatch on their type as member rows do.
    switch (row->flags & kScriptVarTypeMask)
    {
    case kScriptVarFloat:
    {
        float value;
        // Copied bytewise so an unaligned member can be read.
        memcpy(&value, address, sizeof(value));
        sq_pushfloat(vm, value);
        break;
    }
    case kScriptVarInt:
    {
        int32_t value;
        memcpy(&value, address, sizeof(value));
        sq_pushinteger(vm, value);
        break;
    }
    case kScriptVarByte:
        sq_pushinteger(vm, *static_cast<const uint8_t*>(address));
        break;
    case kScriptVarText:
        // Read up to its terminator, which StoreText always writes.
        sq_pushstring(vm, static_cast<const char*>(address), -1);
        break;
    case kScriptVarPointer:
        // The pointee does not live inside this instance, so no owner is held for its view.
        PushViewOrNull(vm, row->nestedClass, PointeeAt(address));
        break;
    case kScriptVarEmbedded:
        PushViewOrNull(vm, row->nestedClass, address);
        // An owner is held only when a view was really pushed and the member lies inside the
        // instance; global members need none.
        if (sq_gettype(vm, -1) == OT_INSTANCE && !(row->flags & kScriptVarAbsolute))
            HoldOwnerForView(vm, 1, address);
        break;
    default:
        sq_pushnull(vm);
        break;
    }
    return 1;
}

// The nested class decides how a value is copied into its object.
SQInteger AssignNested(HSQUIRRELVM vm, const ScriptVarDesc& row, void* object)
{
    // The value is written by calling the nested class's `__assign` on a borrowed view over the
    // member, with the new value at index 3 as the argument.
    if (SQ_FAILED(ScriptPushBoundInstance(vm, row.nestedClass, object)))
        return sq_throwerror(vm, "the member's class has no script class");
    const SQInteger view = sq_gettop(vm);
    sq_pushstring(vm, "__assign", -1);
    if (SQ_FAILED(sq_get(vm, view)))
    {
        sq_settop(vm, view - 1);
        return sq_throwerror(vm, "the member's class has no __assign");
    }
    sq_push(vm, view);
    sq_push(vm, 3);
    // Called with the view as `this` and the value; the stack is then cut back to its height
    // before the view.
    sq_call(vm, 2, SQFalse, SQTrue);
    sq_settop(vm, view - 1);
    return 0;
}

void StoreText(const ScriptVarDesc& row, void* address, const char* text)
{
    // A zero-sized buffer cannot hold even the terminator, so nothing is written.
    if (row.textSize == 0)
        return;
    // At most textSize - 1 bytes are taken: with textSize 8, an eleven-character text copies 7
    // bytes and puts the terminator at offset 7.
    const size_t length = strnlen(text, row.textSize - 1);
    memcpy(address, text, length);
    static_cast<char*>(address)[length] = 0;
}

SQInteger sqfunc_classset(HSQUIRRELVM vm)
{
    const MemberAccess access = FreeVariablesOfMemberAccess(vm);
    // Pushes the member name at index 2 as the lookup key.
    sq_push(vm, 2);
    // Unlike reading, an unknown member keeps the lookup's error: a script error.
    if (SQ_FAILED(sq_rawget(vm, access.vars)))
        return SQ_ERROR;
    SQUserPointer rowPointer = nullptr;
    sq_getuserpointer(vm, -1, &rowPointer);
    sq_pop(vm, 1);
    const ScriptVarDesc& row = *static_cast<const ScriptVarDesc*>(rowPointer);
    void* address = MemberAddress(vm, row, access.className);
    if (!address)
        return SQ_ERROR;
    // Used only in the log messages below.
    const char* nestedName = row.nestedClass ? row.nestedClass : "";
    switch (row.flags & kScriptVarTypeMask)
    {
    case kScriptVarFloat:
    {
        SQFloat value = 0;
        sq_getfloat(vm, 3, &value);
        memcpy(address, &value, sizeof(value));
        break;
    }
    case kScriptVarInt:
    {
        SQInteger value = 0;
        sq_getinteger(vm, 3, &value);
        // Narrowed to the member's 32 bits.
        const int32_t stored = value;
        memcpy(address, &stored, sizeof(stored));
        break;
    }
    case kScriptVarByte:
    {
        // Only the low byte is kept: 300 is stored as 44.
        SQInteger value = 0;
        sq_getinteger(vm, 3, &value);
        *static_cast<uint8_t*>(address) = static_cast<uint8_t>(value);
        break;
    }
    case kScriptVarText:
    {
        const SQChar* text = "";
        sq_getstring(vm, 3, &text);
        StoreText(row, address, text);
        break;
    }
    case kScriptVarEmbedded:
        return AssignNested(vm, row, address);
    case kScriptVarPointer:
        // A null pointee is only logged; the script sees no error.
        if (void* pointee = PointeeAt(address))
            return AssignNested(vm, row, pointee);
        LogError("Cannot set C nullptr to squirrel variable: (%s)%s\n", nestedName, row.name);
        break;
    default:
        LogError("Setting bound variable of unknown type: (%s)%s\n", nestedName, row.name);
        break;
    }
    return 0;
}

bool IsConstantRow(const ScriptVarDesc& row)
{
    const uint32_t type = row.flags & kScriptVarTypeMask;
    // A constant row is kConstant, or kConstantAt with or without the byte flag: 2 | 64 = 66 masks
    // to 2 and counts, while plain 64 is a byte member.
    return type == kScriptVarConstant || (type & ~kScriptVarByte) == kScriptVarConstantAt;
}

// Read once at binding time, so a later change at a kConstantAt address is not seen by scripts.
SQInteger ConstantValue(const ScriptVarDesc& row)
{
    const uint32_t type = row.flags & kScriptVarTypeMask;
    if (type == kScriptVarConstant)
        return static_cast<SQInteger>(row.location);
    if (type & kScriptVarByte)
        return *reinterpret_cast<const uint8_t*>(row.location);
    int32_t value;
    memcpy(&value, reinterpret_cast<const void*>(row.location), sizeof(value));
    return value;
}

void AddMemberRows(HSQUIRRELVM vm, SQInteger varsIndex, const ScriptVarDesc* members)
{
    // Stops at the row with a null name; a null table adds nothing.
    for (const ScriptVarDesc* row = members; row && row->name; ++row)
    {
        if (IsConstantRow(*row))
        {
            // Constants go into the VM's const table, not the class, under their bare names.
            sq_pushconsttable(vm);
            sq_pushstring(vm, row->name, -1);
            sq_pushinteger(vm, ConstantValue(*row));
            sq_newslot(vm, -3, SQFalse);
            sq_pop(vm, 1);
            continue;
        }
        sq_pushstring(vm, row->name, -1);
        // The table stores row pointers, so the ScriptVarDesc array must stay alive as long as the
        // class may be used.
        sq_pushuserpointer(vm, const_cast<ScriptVarDesc*>(row));
        sq_newslot(vm, varsIndex, SQFalse);
    }
}

void AddMemberAccess(HSQUIRRELVM vm, SQInteger classIndex, const char* className,
                     const ScriptVarDesc* members)
{
    // One table serves as the free variable of both `_get` and `_set` and as the class's static
    // `__cpp_vars`.
    sq_newtable(vm);
    const SQInteger varsIndex = sq_gettop(vm);
    // Free variables come in the reverse order of their pushing.
    sq_pushstring(vm, className, -1);
    sq_push(vm, varsIndex);
    NewNativeSlot(vm, classIndex, "_get", sqfunc_classget, 2, "sqfunc_classget", false);
    sq_pushstring(vm, className, -1);
    sq_push(vm, varsIndex);
    NewNativeSlot(vm, classIndex, "_set", sqfunc_classset, 2, "sqfunc_classset", false);
    AddMemberRows(vm, varsIndex, members);
    sq_pushstring(vm, "__cpp_vars", -1);
    sq_push(vm, varsIndex);
    sq_newslot(vm, classIndex, SQTrue);
    // Pops the vars table, leaving the class on top.
    sq_pop(vm, 1);
}

void BindClosure(HSQUIRRELVM vm, SQInteger target, const char* name, SQFUNCTION function, bool isStatic,
                 const char* mask, SQInteger parameterCount)
{
    sq_pushstring(vm, name, -1);
    sq_newclosure(vm, function, 0);
    // The parameter check is set only when a type mask is given.
    if (mask)
        sq_setparamscheck(vm, parameterCount, mask);
    sq_setnativeclosurename(vm, -1, name);
    sq_newslot(vm, target, isStatic ? SQTrue : SQFalse);
}
} // namespace

ScriptClassHandle& ScriptBindClass(ScriptClassHandle& handle, HSQUIRRELVM vm, const char* name,
                                   SQInteger nativeSize, const ScriptVarDesc* members, SQFUNCTION constructor)
{
    // Builds root table, name and new class (no base) on the stack; the class is stored under the
    // name at the end.
    sq_pushroottable(vm);
    sq_pushstring(vm, name, -1);
    sq_newclass(vm, SQFalse);
    const SQInteger classIndex = sq_gettop(vm);
    // The tag is the name pointer itself, so that string must outlive the class; checks compare
    // its contents.
    sq_settypetag(vm, classIndex, const_cast<char*>(name));
    sq_setclassudsize(vm, classIndex, nativeSize);
    // The native size becomes the single free variable of `_inherited`.
    sq_pushinteger(vm, nativeSize);
    NewNativeSlot(vm, classIndex, "_inherited", sqfunc_inherited, 1, "sqfunc_inherited", false);
    if (constructor)
    {
        FixedString<128> constructorName;
        constructorName.Format("%s_constructor", name);
        // Free variables come in the reverse order of their pushing.
        sq_pushstring(vm, name, -1);
        // The constructor's address is kept in userdata as the second free variable, after the
        // class name.
        memcpy(sq_newuserdata(vm, sizeof(constructor)), &constructor, sizeof(constructor));
        NewNativeSlot(vm, classIndex, "constructor", sqfunc_checkedconstructor, 2, constructorName, false);
    }
    AddMemberAccess(vm, classIndex, name, members);
    // Index -3 is the root table below the name and the class.
    sq_newslot(vm, -3, SQFalse);
    sq_pop(vm, 1);
    // Keeps the name pointer, not a copy; AddMethod looks the class up in the root table by it.
    handle.vm = vm;
    handle.name = name;
    return handle;
}

bool ScriptBindMethod(HSQUIRRELVM vm, const char* className, const char* method, SQFUNCTION function,
                      bool isStatic, const char* mask, SQInteger parameterCount)
{
    // Methods are bound by root-table name, so they go to whatever class that name holds at this
    // moment.
    if (!PushRootClass(vm, className))
    {
        LogError("Pendrel Script cannot bind %s: no class %s\n", method, className);
        return false;
    }
    BindClosure(vm, sq_gettop(vm), method, function, isStatic, mask, parameterCount);
    sq_pop(vm, 1);
    return true;
}

ScriptClassHandle& ScriptClassHandle::AddMethod(const char* method, SQFUNCTION function, const char* mask,
                                                SQInteger parameterCount)
{
    ScriptBindMethod(vm, name, method, function, false, mask, parameterCount);
    return *this;
}

ScriptClassHandle& ScriptClassHandle::AddStaticMethod(const char* method, SQFUNCTION function,
                                                      const char* mask, SQInteger parameterCount)
{
    ScriptBindMethod(vm, name, method, function, true, mask, parameterCount);
    return *this;
}

void ScriptBindGlobalFunction(HSQUIRRELVM vm, const char* name, SQFUNCTION function, const char* mask,
                              SQInteger parameterCount)
{
    sq_pushroottable(vm);
    BindClosure(vm, sq_gettop(vm), name, function, false, mask, parameterCount);
    sq_pop(vm, 1);
}

void* ScriptCheckInstance(HSQUIRRELVM vm, SQInteger index, const char* className)
{
    index = AbsoluteIndex(vm, index);
    // Fixed before CheckClass so the index stays valid while it pushes.
    return CheckClass(vm, index, {className}) ? NativeObject(vm, index) : nullptr;
}

void* ScriptCheckValue(HSQUIRRELVM vm, SQInteger index, const char* className, SQInteger nativeSize)
{
    index = AbsoluteIndex(vm, index);
    // Any engine value class passes alongside the requested one. With nativeSize 12, a view with
    // area size 0 whose class size is 64 passes, while one whose class size is 8 is refused.
    if (!CheckClass(vm, index, {className, "Vec3", "Vec2", "Mat4", "rgba8888"}))
        return nullptr;
    // An owned object's area is as large as its class says, so only views
    // (which hold no area) need their class asked.
    if (sq_getsize(vm, index) < nativeSize && ClassNativeSize(vm, index) < nativeSize)
        return Refuse(vm, "the instance's native object is too small");
    return NativeObject(vm, index);
}

bool ScriptIsInstanceOf(HSQUIRRELVM vm, SQInteger index, const char* className)
{
    index = AbsoluteIndex(vm, index);
    // Unlike CheckClass, a mismatch raises no script error; a null name answers false.
    return className && sq_gettype(vm, index) == OT_INSTANCE && ClassTreeHasTag(vm, index, {className});
}

SQInteger ScriptPushBoundInstance(HSQUIRRELVM vm, const char* className, void* object)
{
    if (!className || !PushRootClass(vm, className))
        return SQ_ERROR;
    // No constructor runs and no release hook is set, so the object's lifetime stays with the
    // caller.
    sq_createbareinstance(vm, -1);
    sq_setinstanceup(vm, -1, object);
    sq_remove(vm, -2);
    return SQ_OK;
}

SQInteger CreateScriptInstance(HSQUIRRELVM vm, const char* className, SQUserPointer* area)
{
    *area = nullptr;
    if (!className || !PushRootClass(vm, className))
        return SQ_ERROR;
    return InstantiateTopClass(vm, area);
}

SQInteger PushNewInstance(HSQUIRRELVM vm, const char* className, SQUserPointer* area)
{
    if (SQ_FAILED(CreateScriptInstance(vm, className, area)))
        return sq_throwerror(vm, "the object is not a class instance");
    return SQ_OK;
}

SQInteger InstantiateTopClass(HSQUIRRELVM vm, SQUserPointer* area)
{
    *area = nullptr;
    // The instance is made without running its constructor.
    if (sq_gettype(vm, -1) != OT_CLASS || SQ_FAILED(sq_createinstance(vm, -1)))
        return sq_throwerror(vm, "the object is not a class instance");
    sq_remove(vm, -2);
    *area = ScriptInstanceArea(vm, -1);
    return SQ_OK;
}

SQUserPointer ScriptInstanceArea(HSQUIRRELVM vm, SQInteger index)
{
    SQUserPointer area = nullptr;
    if (SQ_FAILED(sq_getinstanceup(vm, index, &area, nullptr)))
        return nullptr;
    return area;
}

SQInteger ReturnZero(SQUserPointer, SQInteger)
{
    // Release hook for objects that need nothing ended.
    return 0;
}

size_t ScriptViewOwnerRecordCount()
{
    return g_viewOwners.size();
}

void ScriptReleaseViewOwners()
{
    // The VM frees only what nothing outside it holds: let go of the owners
    // first. The views left over are never read again.
    std::vector<ViewOwner> owners;
    // Swapping first empties the global vector, so release hooks of views freed afterwards find no
    // record and do nothing.
    owners.swap(g_viewOwners);
    for (ViewOwner& held : owners)
        sq_release(held.vm, &held.owner);
}
