#pragma once
// A member that belongs to its object, not to the object's value: a copy of
// the object starts with the initial value. An assignment keeps the
// target's own value, or with kResetOnAssign returns it to the initial one.
// The object's copy operations can then be the compiler's.

template <class T, bool kResetOnAssign = false> class NotCopied
{
public:
    NotCopied() = default;
    NotCopied(T value) : m_value(value) {}
    NotCopied(const NotCopied&) {}
    NotCopied& operator=(const NotCopied&)
    {
        if (kResetOnAssign)
            m_value = T{};
        return *this;
    }
    NotCopied& operator=(T value)
    {
        m_value = value;
        return *this;
    }
    operator T() const { return m_value; }
    T operator->() const { return m_value; }

private:
    T m_value{};
};
