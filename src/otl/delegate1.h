// otl::delegate1: a callback holder without arguments bound to an object and one of its member functions.
// Holders are bodies of the published delegate store; before game initialisation publishes it (and in
// tools), a holder is allocated on its own. Holders go back before the store is freed.
#pragma once

#include <new>

#include "src/otl/delegate.h"
#include "src/otl/delegate_store.h"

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

    // A holder bound to object and function (null when the store has no free body), and its return.
    static delegate1* take(T* object, member function) {
        static_assert(sizeof(delegate1) <= kDelegateNodeBytes && alignof(delegate1) <= 16);
        if (!delegate_store_exists()) return new delegate1(object, function);
        void* node = delegate_store_take();
        return node != nullptr ? new (node) delegate1(object, function) : nullptr;
    }
    static void give_back(delegate1* holder) {
        if (holder == nullptr) return;
        holder->release();
        if (delegate_store_owns(holder)) {
            holder->~delegate1();
            delegate_store_give(holder);
        } else {
            delete holder;
        }
    }

private:
    T* m_object;
    member m_function;
};

}  // namespace otl
