// otl::delegate1: a callback holder without arguments bound to an object and one of its member functions.
// Minimal for now: holders are allocated one by one instead of coming from the library context's free
// list of delegate holders.
#pragma once

#include "src/otl/delegate.h"

namespace otl {

template <class T>
class delegate1 : public delegate {
public:
    using member = void (T::*)();
    delegate1(T* object, member function) : m_object(object), m_function(function) {}
    void operator()() const {
        if (m_object != nullptr && m_function != nullptr) (m_object->*m_function)();
    }
    void release() override {
        m_object = nullptr;
        m_function = nullptr;
    }

    // A holder bound to object and function, and its return.
    static delegate1* take(T* object, member function) { return new delegate1(object, function); }
    static void give_back(delegate1* holder) {
        if (holder == nullptr) return;
        holder->release();
        delete holder;
    }

private:
    T* m_object;
    member m_function;
};

}  // namespace otl
