#pragma once
// A class's plain methods as rows of a table, as Lua's libraries declare
// theirs (one luaL_Reg table, luaL_checkudata fetching `self`): a row names
// the method, its argument mask and a function; the native behind it fetches
// and checks `this`, reads the arguments by the function's parameter types,
// calls it and pushes what it answers. The engine registers every method,
// static method and global through such tables, in table order.
//
// The function is a member function, or a free function whose first
// parameter is the object (T&, const T& or T*); globals and static methods
// take a free function without object (ScriptFunction), or a member of a
// service the engine keeps (ScriptServiceCall). A function whose first
// parameter is the VM does more than read and answer (holds references,
// raises its own errors): it gets the VM and returns the native's result.
//
// Parameters: float, int (or an enum), bool, const char*, an engine value
// (Vec3, Vec2, Mat4, rgba8888, by value or reference), a pointer or
// reference to an object of a class declared with PENDREL_SCRIPT_CLASS, or
// one of those as ScriptOptional (a default when absent) or ScriptOr (a
// default when absent or of another kind). Results: none, bool, int, float,
// const char* (null pushes null), an engine value (a new instance), a
// std::vector of engine values (an array) or one of those as std::optional
// (null when empty).
#include "script/ScriptArguments.h"
#include "script/ScriptBinding.h"

#include <cstddef>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

struct ScriptMethodRow
{
    const char* name;
    SQFUNCTION function;
    const char* mask;
    SQInteger parameterCount = SQ_MATCHTYPEMASKSTRING;
};

template <size_t N> void ScriptAddMethods(ScriptClassHandle& handle, const ScriptMethodRow (&rows)[N])
{
    for (const ScriptMethodRow& row : rows)
        handle.AddMethod(row.name, row.function, row.mask, row.parameterCount);
}
// The same rows as static methods of the class (a mask's first letter stands for the class).
template <size_t N> void ScriptAddStaticMethods(ScriptClassHandle& handle, const ScriptMethodRow (&rows)[N])
{
    for (const ScriptMethodRow& row : rows)
        handle.AddStaticMethod(row.name, row.function, row.mask, row.parameterCount);
}
// The same rows as global functions (a mask's first letter stands for the root table).
template <size_t N> void ScriptAddGlobals(HSQUIRRELVM vm, const ScriptMethodRow (&rows)[N])
{
    for (const ScriptMethodRow& row : rows)
        ScriptBindGlobalFunction(vm, row.name, row.function, row.mask, row.parameterCount);
}

// How a row reaches the object of type T behind an instance: the class
// check by default; a class whose objects must also be alive in the engine
// names its own getter with PENDREL_SCRIPT_FETCH (null after a script error).
template <class T> struct ScriptFetch
{
    static T* Get(HSQUIRRELVM vm, SQInteger index) { return ScriptCheckInstance<T>(vm, index); }
};
#define PENDREL_SCRIPT_FETCH(Type, Getter)                                                                   \
    template <> struct ScriptFetch<Type>                                                                     \
    {                                                                                                        \
        static Type* Get(HSQUIRRELVM vm, SQInteger index) { return Getter(vm, index); }                      \
    }

// A trailing argument the script may leave out; when given it must be of
// the parameter's kind. Default is an integer (a flag, a constant or 0).
template <class T, int Default = 0> struct ScriptOptional
{
    T value = static_cast<T>(Default);
    operator T() const { return value; }
};
// The same, where a value of another kind also stands for the default.
template <class T, int Default = 0> struct ScriptOr
{
    T value = static_cast<T>(Default);
    operator T() const { return value; }
};

namespace ScriptMethodDetail
{
template <class... P> struct List
{
};

// A free function's parameters: the VM first when it takes one, then (for
// a method) the object, then what the script passes.
template <class L> struct AfterVM;
template <> struct AfterVM<List<>>
{
    static constexpr bool kTakesVM = false;
    using Rest = List<>;
};
template <class P0, class... P> struct AfterVM<List<P0, P...>>
{
    static constexpr bool kTakesVM = std::is_same_v<std::decay_t<P0>, HSQUIRRELVM>;
    using Rest = std::conditional_t<kTakesVM, List<P...>, List<P0, P...>>;
};
template <class L> struct SplitObject;
template <class P0, class... P> struct SplitObject<List<P0, P...>>
{
    using Object = std::remove_cv_t<std::remove_pointer_t<std::remove_reference_t<P0>>>;
    using Arguments = List<P...>;
};

template <class F, bool WithObject> struct Shape;
template <class C, class R, bool WithObject, class... A> struct Shape<R (C::*)(A...), WithObject>
{
    static constexpr bool kTakesVM = false;
    using Object = C;
    using Result = R;
    using Arguments = List<A...>;
};
template <class C, class R, bool WithObject, class... A>
struct Shape<R (C::*)(A...) const, WithObject> : Shape<R (C::*)(A...), WithObject>
{
};
template <class R, class... P> struct Shape<R (*)(P...), true>
{
    static constexpr bool kTakesVM = AfterVM<List<P...>>::kTakesVM;
    using Object = typename SplitObject<typename AfterVM<List<P...>>::Rest>::Object;
    using Result = R;
    using Arguments = typename SplitObject<typename AfterVM<List<P...>>::Rest>::Arguments;
};
template <class R, class... P> struct Shape<R (*)(P...), false>
{
    static constexpr bool kTakesVM = AfterVM<List<P...>>::kTakesVM;
    using Object = void;
    using Result = R;
    using Arguments = typename AfterVM<List<P...>>::Rest;
};

// A number, flag or text read by its plain reader: a bad one is a script error.
inline bool Plain(HSQUIRRELVM vm, bool read)
{
    if (!read)
        ScriptBadArgument(vm);
    return read;
}

template <class P> struct Value
{
    using Stored = std::conditional_t<
        std::is_same_v<P, bool>, bool,
        std::conditional_t<std::is_integral_v<P> || std::is_enum_v<P>, int,
                           std::conditional_t<std::is_floating_point_v<P>, float, const char*>>>;
    static_assert(std::is_arithmetic_v<P> || std::is_enum_v<P> || std::is_same_v<P, const char*>,
                  "a row reads numbers, flags, texts and bound objects");

    // False, without an error, when the value is not of this kind.
    static bool Read(HSQUIRRELVM vm, SQInteger index, Stored& out)
    {
        if constexpr (std::is_same_v<P, bool>)
            return ScriptArgBool(vm, index, out);
        else if constexpr (std::is_integral_v<P> || std::is_enum_v<P>)
            return ScriptArgInt(vm, index, out);
        else if constexpr (std::is_floating_point_v<P>)
            return ScriptArgFloat(vm, index, out);
        else
            return ScriptArgString(vm, index, out);
    }
};

// The value read for a parameter of type P (decayed), and how it is passed on.
template <class P> struct PlainArgument
{
    typename Value<P>::Stored read{};
    bool Read(HSQUIRRELVM vm, SQInteger index) { return Plain(vm, Value<P>::Read(vm, index, read)); }
    P Get() const { return static_cast<P>(read); }
};
template <class P> struct ObjectArgument
{
    using Object = std::remove_cv_t<std::conditional_t<std::is_pointer_v<P>, std::remove_pointer_t<P>, P>>;
    Object* object = nullptr;
    bool Read(HSQUIRRELVM vm, SQInteger index)
    {
        return (object = ScriptFetch<Object>::Get(vm, index)) != nullptr;
    }
    decltype(auto) Get() const
    {
        if constexpr (std::is_pointer_v<P>)
            return object;
        else
            return *object;
    }
};
template <class P>
struct Argument
    : std::conditional_t<(std::is_class_v<P> || std::is_pointer_v<P>)&&!std::is_same_v<P, const char*>,
                         ObjectArgument<P>, PlainArgument<P>>
{
};
template <class T, int Default> struct Argument<ScriptOptional<T, Default>>
{
    ScriptOptional<T, Default> given;
    bool Read(HSQUIRRELVM vm, SQInteger index)
    {
        typename Value<T>::Stored read{};
        if (sq_gettop(vm) < index)
            return true;
        if (!Plain(vm, Value<T>::Read(vm, index, read)))
            return false;
        given.value = static_cast<T>(read);
        return true;
    }
    ScriptOptional<T, Default> Get() const { return given; }
};
template <class T, int Default> struct Argument<ScriptOr<T, Default>>
{
    ScriptOr<T, Default> given;
    bool Read(HSQUIRRELVM vm, SQInteger index)
    {
        typename Value<T>::Stored read{};
        if (sq_gettop(vm) >= index && Value<T>::Read(vm, index, read))
            given.value = static_cast<T>(read);
        return true;
    }
    ScriptOr<T, Default> Get() const { return given; }
};

template <class R> SQInteger Push(HSQUIRRELVM vm, const R& value)
{
    using V = std::decay_t<R>;
    if constexpr (std::is_same_v<V, bool>)
        return ScriptReturnBool(vm, value);
    else if constexpr (std::is_integral_v<V> || std::is_enum_v<V>)
        return ScriptReturnInt(vm, static_cast<int>(value));
    else if constexpr (std::is_floating_point_v<V>)
        return ScriptReturnFloat(vm, static_cast<float>(value));
    else if constexpr (std::is_same_v<V, const char*> || std::is_same_v<V, char*>)
        return ScriptReturnString(vm, value);
    else
        return ScriptPushNewValue(vm, ScriptClassOf<V>::name, value);
}
template <class V> SQInteger Push(HSQUIRRELVM vm, const std::vector<V>& values)
{
    sq_newarray(vm, 0);
    for (const V& value : values)
    {
        if (SQ_FAILED(Push(vm, value)))
            return SQ_ERROR;
        sq_arrayappend(vm, -2);
    }
    return 1;
}

template <class V> SQInteger Push(HSQUIRRELVM vm, const std::optional<V>& value)
{
    if (!value)
    {
        sq_pushnull(vm);
        return 1;
    }
    return Push(vm, *value);
}

// The object as the function's first parameter takes it: reference or pointer.
template <class T> struct ObjectRef
{
    T* object;
    operator T&() const { return *object; }
    operator T*() const { return object; }
};

template <auto Function, bool TakesVM, class T, class... V>
decltype(auto) Invoke(HSQUIRRELVM vm, T* object, V&&... values)
{
    if constexpr (std::is_member_function_pointer_v<decltype(Function)>)
        return (object->*Function)(std::forward<V>(values)...);
    else if constexpr (std::is_void_v<T> && TakesVM)
        return Function(vm, std::forward<V>(values)...);
    else if constexpr (std::is_void_v<T>)
        return Function(std::forward<V>(values)...);
    else if constexpr (TakesVM)
        return Function(vm, ObjectRef<T>{object}, std::forward<V>(values)...);
    else
        return Function(ObjectRef<T>{object}, std::forward<V>(values)...);
}

// `this` fetched from index 1, none, or the service's object.
template <class T> struct FromThis
{
    using Object = T;
    static T* Get(HSQUIRRELVM vm) { return ScriptFetch<T>::Get(vm, 1); }
};
struct NoObject
{
    using Object = void;
};
template <auto Service> struct FromService
{
    using Object = std::remove_reference_t<decltype(Service())>;
    static Object* Get(HSQUIRRELVM) { return &Service(); }
};

template <class... A> std::index_sequence_for<A...> IndexesOf(List<A...>)
{
    return {};
}

template <auto Function, class Source, bool WithObject, bool PushResult, class... A, size_t... I>
SQInteger Call(HSQUIRRELVM vm, List<A...>, std::index_sequence<I...>)
{
    using S = Shape<decltype(Function), WithObject>;
    typename Source::Object* self = nullptr;
    if constexpr (!std::is_void_v<typename Source::Object>)
    {
        if (!(self = Source::Get(vm)))
            return SQ_ERROR;
    }
    std::tuple<Argument<std::decay_t<A>>...> arguments;
    if (!(std::get<I>(arguments).Read(vm, SQInteger(2 + I)) && ...))
        return SQ_ERROR;
    if constexpr (S::kTakesVM)
        return Invoke<Function, true>(vm, self, std::get<I>(arguments).Get()...);
    else if constexpr (std::is_void_v<typename S::Result> || !PushResult)
    {
        Invoke<Function, false>(vm, self, std::get<I>(arguments).Get()...);
        return 0;
    }
    else
        return Push(vm, Invoke<Function, false>(vm, self, std::get<I>(arguments).Get()...));
}

template <auto Function, class Source, bool WithObject, bool PushResult> SQInteger Native(HSQUIRRELVM vm)
{
    using Arguments = typename Shape<decltype(Function), WithObject>::Arguments;
    return Call<Function, Source, WithObject, PushResult>(vm, Arguments(), IndexesOf(Arguments()));
}
} // namespace ScriptMethodDetail

// The native of a plain method: `this` is a T (by default the function's own
// class; name a derived one when the function is a base's), the arguments
// follow the function's parameters, the script gets what it answers.
template <auto Function, class T = typename ScriptMethodDetail::Shape<decltype(Function), true>::Object>
SQInteger ScriptMethod(HSQUIRRELVM vm)
{
    return ScriptMethodDetail::Native<Function, ScriptMethodDetail::FromThis<T>, true, true>(vm);
}
// The same, where the script gets nothing whatever the function answers.
template <auto Function, class T = typename ScriptMethodDetail::Shape<decltype(Function), true>::Object>
SQInteger ScriptCommand(HSQUIRRELVM vm)
{
    return ScriptMethodDetail::Native<Function, ScriptMethodDetail::FromThis<T>, true, false>(vm);
}
// A global or static method over a free function: arguments from index 2.
template <auto Function> SQInteger ScriptFunction(HSQUIRRELVM vm)
{
    return ScriptMethodDetail::Native<Function, ScriptMethodDetail::NoObject, false, true>(vm);
}
// The same, where the script gets nothing whatever the function answers.
template <auto Function> SQInteger ScriptFunctionCommand(HSQUIRRELVM vm)
{
    return ScriptMethodDetail::Native<Function, ScriptMethodDetail::NoObject, false, false>(vm);
}
// A global over a member function of the object a service getter answers.
template <auto Service, auto Function> SQInteger ScriptServiceCall(HSQUIRRELVM vm)
{
    return ScriptMethodDetail::Native<Function, ScriptMethodDetail::FromService<Service>, true, true>(vm);
}

// Rows whose mask comes from the function's types, so that they are written
// once: 'x' for `this` (a method) or '.' (a global or static method), then
// for each parameter 'b' a bool, 'i' an integer or enum, 'n' a float (an
// integer converts), 's' a text, 'x' an object or engine value; a
// ScriptOptional adds its kind's letter and a ScriptOr '.', both leaving the
// count open from there. A function that takes the VM reads past its
// parameters, so its row names its mask itself.
namespace ScriptMethodDetail
{
template <class P> struct Letter
{
    static constexpr char value = std::is_same_v<P, bool>                      ? 'b'
                                  : std::is_integral_v<P> || std::is_enum_v<P> ? 'i'
                                  : std::is_floating_point_v<P>                ? 'n'
                                  : std::is_same_v<P, const char*>             ? 's'
                                                                               : 'x';
    static constexpr bool kOptional = false;
};
template <class T, int Default> struct Letter<ScriptOptional<T, Default>>
{
    static constexpr char value = Letter<T>::value;
    static constexpr bool kOptional = true;
};
template <class T, int Default> struct Letter<ScriptOr<T, Default>>
{
    static constexpr char value = '.';
    static constexpr bool kOptional = true;
};

template <char First, class L> struct Mask;
template <char First, class... A> struct Mask<First, List<A...>>
{
    static constexpr char text[] = {First, Letter<std::decay_t<A>>::value..., 0};
    // The VM's count: fixed by the mask, or at least the parameters before the first optional one.
    static constexpr SQInteger Count()
    {
        constexpr bool optional[] = {false, Letter<std::decay_t<A>>::kOptional...};
        for (size_t i = 1; i < sizeof(optional); ++i)
            if (optional[i])
                return -SQInteger(i);
        return SQ_MATCHTYPEMASKSTRING;
    }
};

template <auto Function, bool WithObject>
constexpr ScriptMethodRow TypedRow(const char* name, SQFUNCTION native)
{
    using S = Shape<decltype(Function), WithObject>;
    static_assert(!S::kTakesVM, "a function that takes the VM names its mask itself");
    using M = Mask<WithObject && !std::is_void_v<typename S::Object> ? 'x' : '.', typename S::Arguments>;
    return {name, native, M::text, M::Count()};
}
} // namespace ScriptMethodDetail

template <auto Function, class T = typename ScriptMethodDetail::Shape<decltype(Function), true>::Object>
constexpr ScriptMethodRow ScriptTypedMethod(const char* name)
{
    return ScriptMethodDetail::TypedRow<Function, true>(name, ScriptMethod<Function, T>);
}
template <auto Function, class T = typename ScriptMethodDetail::Shape<decltype(Function), true>::Object>
constexpr ScriptMethodRow ScriptTypedCommand(const char* name)
{
    return ScriptMethodDetail::TypedRow<Function, true>(name, ScriptCommand<Function, T>);
}
template <auto Function> constexpr ScriptMethodRow ScriptTypedFunction(const char* name)
{
    return ScriptMethodDetail::TypedRow<Function, false>(name, ScriptFunction<Function>);
}
template <auto Function> constexpr ScriptMethodRow ScriptTypedFunctionCommand(const char* name)
{
    return ScriptMethodDetail::TypedRow<Function, false>(name, ScriptFunctionCommand<Function>);
}
// A service's member as a global: the mask begins with '.', as the object is no argument.
template <auto Service, auto Function> constexpr ScriptMethodRow ScriptTypedServiceCall(const char* name)
{
    using S = ScriptMethodDetail::Shape<decltype(Function), true>;
    using M = ScriptMethodDetail::Mask<'.', typename S::Arguments>;
    return {name, ScriptServiceCall<Service, Function>, M::text, M::Count()};
}
// A member function as a method of its class under its own name.
#define PENDREL_METHOD_ROW(Class, Member) ScriptTypedMethod<&Class::Member>(#Member)
