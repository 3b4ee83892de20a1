// otl::trackable and otl::weak_ref: a target keeps the list of weak references that point at it and,
// when it is destroyed, sets every one of them to null. The references outlive their target.
#pragma once

#include <cstdint>

namespace otl {

class trackable_list;

// One weak reference's node in its target's list.
struct weak_ref_node {
    weak_ref_node* next = nullptr;
    weak_ref_node* prev = nullptr;
    weak_ref_node* self = nullptr;  // the reference record itself
    void* target = nullptr;
};

// The intrusive circular list head of a target: first, last, count.
class trackable_list {
public:
    trackable_list() = default;
    trackable_list(const trackable_list&) = delete;
    trackable_list& operator=(const trackable_list&) = delete;

    void Append(weak_ref_node* node) {
        node->prev = m_last;
        node->next = nullptr;
        if (m_last != nullptr)
            m_last->next = node;
        else
            m_first = node;
        m_last = node;
        ++m_count;
    }
    // Unlinks a node of this list and clears its links.
    void Remove(weak_ref_node* node) {
        if (node->prev != nullptr)
            node->prev->next = node->next;
        else
            m_first = node->next;
        if (node->next != nullptr)
            node->next->prev = node->prev;
        else
            m_last = node->prev;
        node->next = node->prev = nullptr;
        --m_count;
    }
    // Sets every reference's target to null, clears every node's links and empties the list.
    void ClearLinks() {
        for (weak_ref_node* node = m_first; node != nullptr;) {
            weak_ref_node* next = node->next;
            node->target = nullptr;
            node->next = node->prev = nullptr;
            node = next;
        }
        m_first = m_last = nullptr;
        m_count = 0;
    }
    uint64_t Count() const { return m_count; }

private:
    weak_ref_node* m_first = nullptr;
    weak_ref_node* m_last = nullptr;
    uint64_t m_count = 0;
};

// Base of every object that weak references may point at.
template <class T>
class trackable {
public:
    trackable() = default;
    virtual ~trackable() { ClearLinks(); }
    trackable(const trackable&) = delete;
    trackable& operator=(const trackable&) = delete;

    void ClearLinks() { m_references.ClearLinks(); }
    uint64_t ReferenceCount() const { return m_references.Count(); }
    trackable_list& References() { return m_references; }

private:
    trackable_list m_references;
};

// A weak reference to a T (a trackable<T> subclass): reads null once its target is destroyed.
template <class T>
class weak_ref {
public:
    weak_ref() { m_node.self = &m_node; }
    explicit weak_ref(T* target) : weak_ref() { reset(target); }
    weak_ref(const weak_ref& other) : weak_ref() { reset(other.get()); }
    weak_ref& operator=(const weak_ref& other) {
        if (this != &other) reset(other.get());
        return *this;
    }
    ~weak_ref() { reset(nullptr); }

    T* get() const { return static_cast<T*>(m_node.target); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return m_node.target != nullptr; }

    // Points the reference at target (or at nothing), leaving the old target's list.
    void reset(T* target) {
        if (T* old = get()) old->References().Remove(&m_node);
        m_node.target = target;
        if (target != nullptr) target->References().Append(&m_node);
    }

private:
    weak_ref_node m_node;
};

}  // namespace otl
