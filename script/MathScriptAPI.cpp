/*
 * Binds Vec3, Vec2 and Mat4 as Squirrel classes whose instances hold the native value in their
 * instance area. Constructors fill that area directly; every other native function first checks
 * that `this` at stack index 1, and any instance argument, is of the right class, returning
 * SQ_ERROR otherwise. Small templates turn plain C++ functions into native functions: results come
 * back as a new instance of the same class or as a float (returning 1), while methods that change
 * `this` or an argument return 0 and give the script null. The metamethod rows (_add, _sub, _mul,
 * _unm, _tostring, _cloned) give scripts the operators.
 */
#include "script/MathScriptAPI.h"

#include "core/Mat4.h"
#include "core/Vec2.h"
#include "core/Vec3.h"
#include "script/ScriptBinding.h"
#include "script/ScriptMethodRow.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

namespace
{
// The status of sq_getfloat is not checked: an integer argument converts, and anything it cannot
// read leaves the value at 0.
float ArgFloat(HSQUIRRELVM vm, SQInteger index)
{
    SQFloat value = 0.0f;
    sq_getfloat(vm, index, &value);
    return value;
}

// `this` sits at stack index 1, so the count leaves it out: Vec3(1, 2, 3) puts four values on the
// stack and gives 3.
int ArgumentCount(HSQUIRRELVM vm)
{
    return static_cast<int>(sq_gettop(vm)) - 1;
}

// Reads the raw area of `this` without a class check, which is what a constructor needs before
// anything is stored there.
template <class T> T* OwnArea(HSQUIRRELVM vm)
{
    return static_cast<T*>(ScriptInstanceArea(vm, 1));
}

SQInteger NoNativeObject(HSQUIRRELVM vm)
{
    return sq_throwerror(vm, "the instance holds no native object");
}

// Reads `this` and the argument at index 2 as the same type.
template <class T> bool ThisAndArgument(HSQUIRRELVM vm, T*& self, T*& other)
{
    // The check short-circuits: when `this` fails, the argument is not looked at and `other` stays
    // null.
    return ScriptCheckInstance(vm, 1, self) && ScriptCheckInstance(vm, 2, other);
}

// Shared by __assign and set. The native value is copied whole, and returning 0 gives the script
// null.
template <class T> SQInteger AssignFromArgument(HSQUIRRELVM vm)
{
    T* self = nullptr;
    T* source = nullptr;
    if (!ThisAndArgument(vm, self, source))
        return SQ_ERROR;
    *self = *source;
    return 0;
}

// A clone comes without a native object of its own: it gets one, then the copy.
template <class T> SQInteger ClonedFromArgument(HSQUIRRELVM vm)
{
    T* self = nullptr;
    T* source = nullptr;
    if (!ScriptCheckInstance(vm, 1, self) || !ScriptCheckInstance(vm, 2, source))
        return SQ_ERROR;
    *self = *source;
    return 0;
}

// Returning 1 tells Squirrel that the value just pushed is the call's result.
SQInteger PushFloat(HSQUIRRELVM vm, float value)
{
    sq_pushfloat(vm, value);
    return 1;
}

// ScriptClassOf<T>::name picks the script class, so a Vec3 operation hands back a Vec3 instance.
template <class T> SQInteger ReturnNew(HSQUIRRELVM vm, const T& value)
{
    return ScriptPushNewValue(vm, ScriptClassOf<T>::name, value);
}

// this (op) argument, as a new value; the operands stay as they were.
template <class T, T (*Combine)(const T&, const T&)> SQInteger CombineWithArgument(HSQUIRRELVM vm)
{
    T* self = nullptr;
    T* other = nullptr;
    if (!ThisAndArgument(vm, self, other))
        return SQ_ERROR;
    return ReturnNew(vm, Combine(*self, *other));
}

// Pushes a float computed from `this` and the argument, as DistanceTo and GetAngleBetween do.
template <class T, float (*Measure)(const T&, const T&)> SQInteger MeasureWithArgument(HSQUIRRELVM vm)
{
    T* self = nullptr;
    T* other = nullptr;
    if (!ThisAndArgument(vm, self, other))
        return SQ_ERROR;
    return PushFloat(vm, Measure(*self, *other));
}

template <class T, float (*Measure)(const T&)> SQInteger MeasureThis(HSQUIRRELVM vm)
{
    T* self = nullptr;
    if (!ScriptCheckInstance(vm, 1, self))
        return SQ_ERROR;
    return PushFloat(vm, Measure(*self));
}

// ---- Vec3

float Vec3Distance(const Vec3& a, const Vec3& b)
{
    // The length of the difference: (1, 2, 3) to (4, 6, 3) gives (-3, -4, 0), so 5.
    return Vec3Length(a - b);
}
float Vec3AngleInDegrees(const Vec3& a, const Vec3& b)
{
    // Scripts work in degrees, so the angle is scaled on its way out.
    return Vec3AngleBetween(a, b) * kRadiansToDegrees;
}

// Fewer than three numbers give the zero vector, so Vec3(1, 2) is (0, 0, 0); numbers past the
// third are ignored.
SQInteger Vec3_constructor(HSQUIRRELVM vm)
{
    Vec3* self = OwnArea<Vec3>(vm);
    if (!self)
        return NoNativeObject(vm);
    if (ArgumentCount(vm) >= 3)
        *self = Vec3(ArgFloat(vm, 2), ArgFloat(vm, 3), ArgFloat(vm, 4));
    else
        *self = Vec3(0.0f, 0.0f, 0.0f);
    return 0;
}

// Stores a minus b in `this`; all three must be Vec3 instances, and the difference is whole before
// it is stored.
SQInteger Vec3_set_sub(HSQUIRRELVM vm)
{
    Vec3* self = nullptr;
    Vec3* a = nullptr;
    Vec3* b = nullptr;
    if (!ScriptCheckInstance(vm, 1, self) || !ScriptCheckInstance(vm, 2, a) || !ScriptCheckInstance(vm, 3, b))
        return SQ_ERROR;
    *self = *a - *b;
    return 0;
}

// A number scales every component; a Vec3 multiplies component by component, so (1, 2, 3) * (2, 0,
// 1) gives (2, 0, 3).
SQInteger Vec3_mul(HSQUIRRELVM vm)
{
    Vec3* self = nullptr;
    if (!ScriptCheckInstance(vm, 1, self))
        return SQ_ERROR;
    // The type is checked first, because an instance check on a plain number would fail.
    const SQObjectType type = sq_gettype(vm, 2);
    if (type == OT_INTEGER || type == OT_FLOAT)
        return ReturnNew(vm, *self * ArgFloat(vm, 2));
    Vec3* other = nullptr;
    if (!ScriptCheckInstance(vm, 2, other))
        return SQ_ERROR;
    return ReturnNew(vm, Vec3(self->x * other->x, self->y * other->y, self->z * other->z));
}

SQInteger Vec3_unm(HSQUIRRELVM vm)
{
    Vec3* self = nullptr;
    if (!ScriptCheckInstance(vm, 1, self))
        return SQ_ERROR;
    return ReturnNew(vm, -*self);
}

SQInteger Vec3_tostring(HSQUIRRELVM vm)
{
    Vec3* self = nullptr;
    if (!ScriptCheckInstance(vm, 1, self))
        return SQ_ERROR;
    // snprintf cuts the text to fit the buffer and always ends it.
    char text[128];
    snprintf(text, sizeof(text), "(vec3: %g, %g, %g)", static_cast<double>(self->x),
             static_cast<double>(self->y), static_cast<double>(self->z));
    sq_pushstring(vm, text, -1);
    return 1;
}

// Changes `this` in place and gives null; getnormal below leaves `this` alone and returns a new
// vector.
SQInteger Vec3_normalize(HSQUIRRELVM vm)
{
    Vec3* self = nullptr;
    if (!ScriptCheckInstance(vm, 1, self))
        return SQ_ERROR;
    Vec3Normalize(*self);
    return 0;
}

SQInteger Vec3_getnormal(HSQUIRRELVM vm)
{
    Vec3* self = nullptr;
    if (!ScriptCheckInstance(vm, 1, self))
        return SQ_ERROR;
    return ReturnNew(vm, Vec3Normalized(*self));
}

// Writes the product into the third argument rather than returning it.
SQInteger Vec3_cross(HSQUIRRELVM vm)
{
    Vec3* self = nullptr;
    Vec3* b = nullptr;
    Vec3* out = nullptr;
    if (!ScriptCheckInstance(vm, 1, self) || !ScriptCheckInstance(vm, 2, b) ||
        !ScriptCheckInstance(vm, 3, out))
        return SQ_ERROR;
    // out may be this or b: the product is whole before it is stored.
    const Vec3 product = Vec3Cross(*self, *b);
    *out = product;
    return 0;
}

// Turns `this` about the pivot in the XZ plane by an angle in degrees, leaving y as it was: (1, 0,
// 0) about the origin by 90 gives c = 0, s = 1, so x = 0 and z = 1.
SQInteger Vec3_RotateAroundPointXZ(HSQUIRRELVM vm)
{
    Vec3* self = nullptr;
    Vec3* pivot = nullptr;
    if (!ThisAndArgument(vm, self, pivot))
        return SQ_ERROR;
    const float angle = ArgFloat(vm, 3) * kDegreesToRadians;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const Vec3 d = *self - *pivot;
    self->x = pivot->x + c * d.x - s * d.z;
    self->z = pivot->z + c * d.z + s * d.x;
    return 0;
}

const ScriptVarDesc kVec3Members[] = {
    PENDREL_MEMBER_ROW(Vec3, x),
    PENDREL_MEMBER_ROW(Vec3, y),
    PENDREL_MEMBER_ROW(Vec3, z),
    ScriptVarEnd(),
};

// ScriptBindClass fills the handle that the method rows are then added to.
void RegisterVec3(HSQUIRRELVM vm)
{
    ScriptClassHandle handle;
    ScriptBindClass(handle, vm, "Vec3", sizeof(Vec3), kVec3Members, Vec3_constructor);
    static const ScriptMethodRow kVec3Methods[] = {
        {"__assign", AssignFromArgument<Vec3>, nullptr},
        {"_cloned", ClonedFromArgument<Vec3>, nullptr},
        {"set", AssignFromArgument<Vec3>, "xx"},
        {"set_sub", Vec3_set_sub, "xxx"},
        {"_add", CombineWithArgument<Vec3, Vec3Sum>, nullptr},
        {"_sub", CombineWithArgument<Vec3, Vec3Subtract>, nullptr},
        {"_mul", Vec3_mul, nullptr},
        {"_unm", Vec3_unm, nullptr},
        {"_tostring", Vec3_tostring, nullptr},
        {"magnitude", MeasureThis<Vec3, Vec3Length>, nullptr},
        {"normalize", Vec3_normalize, nullptr},
        {"getnormal", Vec3_getnormal, nullptr},
        {"DistanceTo", MeasureWithArgument<Vec3, Vec3Distance>, nullptr},
        {"GetAngleBetween", MeasureWithArgument<Vec3, Vec3AngleInDegrees>, nullptr},
        {"cross", Vec3_cross, nullptr},
        {"RotateAroundPointXZ", Vec3_RotateAroundPointXZ, "xxn"},
    };
    ScriptAddMethods(handle, kVec3Methods);
}

// ---- Vec2

Vec2 Vec2Sum(const Vec2& a, const Vec2& b)
{
    // These adapters give the exact function signatures that the template parameters take.
    return a + b;
}
Vec2 Vec2Difference(const Vec2& a, const Vec2& b)
{
    return a - b;
}
float Vec2Magnitude(const Vec2& v)
{
    return Vec2Length(v);
}

// Fewer than two numbers give (0, 0).
SQInteger Vec2_constructor(HSQUIRRELVM vm)
{
    Vec2* self = OwnArea<Vec2>(vm);
    if (!self)
        return NoNativeObject(vm);
    if (ArgumentCount(vm) >= 2)
        *self = Vec2(ArgFloat(vm, 2), ArgFloat(vm, 3));
    else
        *self = Vec2(0.0f, 0.0f);
    return 0;
}

// A scale that is not a number counts as 0.
SQInteger Vec2_mul(HSQUIRRELVM vm)
{
    Vec2* self = nullptr;
    if (!ScriptCheckInstance(vm, 1, self))
        return SQ_ERROR;
    return ReturnNew(vm, *self * ArgFloat(vm, 2));
}

SQInteger Vec2_tostring(HSQUIRRELVM vm)
{
    Vec2* self = nullptr;
    if (!ScriptCheckInstance(vm, 1, self))
        return SQ_ERROR;
    char text[96];
    snprintf(text, sizeof(text), "(vec2: %g, %g)", static_cast<double>(self->x),
             static_cast<double>(self->y));
    sq_pushstring(vm, text, -1);
    return 1;
}

const ScriptVarDesc kVec2Members[] = {
    PENDREL_MEMBER_ROW(Vec2, x),
    PENDREL_MEMBER_ROW(Vec2, y),
    ScriptVarEnd(),
};

void RegisterVec2(HSQUIRRELVM vm)
{
    ScriptClassHandle handle;
    ScriptBindClass(handle, vm, "Vec2", sizeof(Vec2), kVec2Members, Vec2_constructor);
    static const ScriptMethodRow kVec2Methods[] = {
        {"__assign", AssignFromArgument<Vec2>, nullptr},
        {"_cloned", ClonedFromArgument<Vec2>, nullptr},
        {"set", AssignFromArgument<Vec2>, "xx"},
        {"_add", CombineWithArgument<Vec2, Vec2Sum>, nullptr},
        {"_sub", CombineWithArgument<Vec2, Vec2Difference>, nullptr},
        {"_mul", Vec2_mul, nullptr},
        {"_tostring", Vec2_tostring, nullptr},
        {"magnitude", MeasureThis<Vec2, Vec2Magnitude>, nullptr},
    };
    ScriptAddMethods(handle, kVec2Methods);
}

// ---- Mat4

SQInteger Mat4_constructor(HSQUIRRELVM vm)
{
    // The constructor ignores any arguments: every element of m is set to 0.
    Mat4* self = OwnArea<Mat4>(vm);
    if (!self)
        return NoNativeObject(vm);
    // A new matrix starts as zeros rather than whatever the memory held.
    for (float& element : self->m)
        element = 0.0f;
    return 0;
}

// forward is normalised in place, so the script's own Vec3 passed to orient or orientY comes back
// changed.
SQInteger OrientTo(HSQUIRRELVM vm, Vec3& forward, const Vec3& up)
{
    Mat4* self = nullptr;
    if (!ScriptCheckInstance(vm, 1, self))
        return SQ_ERROR;
    Vec3Normalize(forward);
    Mat4FromForwardUp(*self, forward, up);
    return 0;
}

// up is normalised in place too, so both script arguments are changed.
SQInteger Mat4_orient(HSQUIRRELVM vm)
{
    Vec3* forward = nullptr;
    Vec3* up = nullptr;
    if (!ScriptCheckInstance(vm, 2, forward) || !ScriptCheckInstance(vm, 3, up))
        return SQ_ERROR;
    Vec3Normalize(*up);
    return OrientTo(vm, *forward, *up);
}

// Uses the world's y axis, (0, 1, 0), as up.
SQInteger Mat4_orientY(HSQUIRRELVM vm)
{
    Vec3* forward = nullptr;
    if (!ScriptCheckInstance(vm, 2, forward))
        return SQ_ERROR;
    return OrientTo(vm, *forward, Vec3(0.0f, 1.0f, 0.0f));
}

// The byte offset of an element: element 12 is 48 bytes in.
constexpr size_t Mat4Element(int index)
{
    return sizeof(float) * static_cast<size_t>(index);
}

// Elements 0, 4, 8 and 12 begin the right, up, forward and translation views; x, y and z read
// elements 12, 13 and 14, so x shares its offset with the start of translation.
const ScriptVarDesc kMat4Members[] = {
    ScriptVarNested("right", kScriptVarEmbedded, "Vec3", Mat4Element(0)),
    ScriptVarNested("up", kScriptVarEmbedded, "Vec3", Mat4Element(4)),
    ScriptVarNested("forward", kScriptVarEmbedded, "Vec3", Mat4Element(8)),
    ScriptVarNested("translation", kScriptVarEmbedded, "Vec3", Mat4Element(12)),
    ScriptVarMember("x", kScriptVarFloat, Mat4Element(12)),
    ScriptVarMember("y", kScriptVarFloat, Mat4Element(13)),
    ScriptVarMember("z", kScriptVarFloat, Mat4Element(14)),
    ScriptVarEnd(),
};

// Mat4 has no __assign or set row; _mul returns a new matrix and leaves both operands as they
// were.
void RegisterMat4(HSQUIRRELVM vm)
{
    ScriptClassHandle handle;
    ScriptBindClass(handle, vm, "Mat4", sizeof(Mat4), kMat4Members, Mat4_constructor);
    static const ScriptMethodRow kMat4Methods[] = {
        {"_cloned", ClonedFromArgument<Mat4>, nullptr},
        {"_mul", CombineWithArgument<Mat4, Mat4Multiply>, nullptr},
        {"orient", Mat4_orient, "xxx"},
        {"orientY", Mat4_orientY, "xx"},
    };
    ScriptAddMethods(handle, kMat4Methods);
}
} // namespace

// Vec3 is bound before Mat4, whose nested members name the class "Vec3".
void RegisterMathScriptAPI(HSQUIRRELVM vm)
{
    RegisterVec3(vm);
    RegisterVec2(vm);
    RegisterMat4(vm);
}
