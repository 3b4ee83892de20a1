// otl::ilist: an intrusive doubly linked list of elements that carry their own node (next, previous,
// element). The head holds first, last and count; appending and removing allocate nothing.
#pragma once

#include <cstdint>

namespace otl {

template <class T>
class ilist;

template <class T>
struct ilist_node {
    ilist_node* next = nullptr;
    ilist_node* prev = nullptr;
    T* element = nullptr;
    ilist<T>* list = nullptr;  // the list the node is in, or null

    explicit ilist_node(T* owner = nullptr) : element(owner) {}
    ilist_node(const ilist_node&) = delete;
    ilist_node& operator=(const ilist_node&) = delete;
    bool linked() const { return list != nullptr; }
};

template <class T>
class ilist {
public:
    ilist() = default;
    ilist(const ilist&) = delete;
    ilist& operator=(const ilist&) = delete;

    ilist_node<T>* first() const { return m_first; }
    ilist_node<T>* last() const { return m_last; }
    uint64_t count() const { return m_count; }
    bool empty() const { return m_count == 0; }

    void push_back(ilist_node<T>* node) {
        if (node->list != nullptr) node->list->remove(node);
        node->prev = m_last;
        node->next = nullptr;
        if (m_last != nullptr)
            m_last->next = node;
        else
            m_first = node;
        m_last = node;
        node->list = this;
        ++m_count;
    }

    // Unlinks the node when it is in this list and clears its links; returns whether it was.
    bool remove(ilist_node<T>* node) {
        if (node->list != this) return false;
        if (node->prev != nullptr)
            node->prev->next = node->next;
        else
            m_first = node->next;
        if (node->next != nullptr)
            node->next->prev = node->prev;
        else
            m_last = node->prev;
        node->next = node->prev = nullptr;
        node->list = nullptr;
        --m_count;
        return true;
    }

private:
    ilist_node<T>* m_first = nullptr;
    ilist_node<T>* m_last = nullptr;
    uint64_t m_count = 0;
};

}  // namespace otl
