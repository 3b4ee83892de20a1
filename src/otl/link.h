// The intrusive doubly linked list node of the action framework. A node knows its owner and caches
// the owners of both neighbours, so a list of owners is walked without touching the neighbours'
// nodes. A list head is a node without owner (or, for a child list, owned by the parent).
#pragma once

namespace otl {

template <class T>
class link {
public:
    link() = default;
    explicit link(T* owner) : m_owner(owner) {}
    virtual ~link() { unlink(); }

    link(const link&) = delete;
    link& operator=(const link&) = delete;

    T* owner() const { return m_owner; }
    void set_owner(T* owner) { m_owner = owner; }
    T* next_owner() const { return m_next_owner; }
    T* prev_owner() const { return m_prev_owner; }
    link* next_link() const { return m_next; }
    link* prev_link() const { return m_prev; }
    bool is_linked() const { return m_prev != nullptr || m_next != nullptr; }
    bool empty() const { return m_next == nullptr; }  // as a head: no element

    // Links this node right after `where` (at the front when `where` is the head).
    void insert_after(link& where) {
        unlink();
        link* after = where.m_next;
        m_prev = &where;
        m_prev_owner = where.m_owner;
        m_next = after;
        m_next_owner = after != nullptr ? after->m_owner : nullptr;
        if (after != nullptr) {
            after->m_prev = this;
            after->m_prev_owner = m_owner;
        }
        where.m_next = this;
        where.m_next_owner = m_owner;
    }

    // Links this node right before `where`, which must be linked (every element follows its head).
    void insert_before(link& where) {
        if (where.m_prev != nullptr) insert_after(*where.m_prev);
    }

    // Links this node after the last element of the list whose head is `head`.
    void push_back(link& head) {
        link* last = &head;
        while (last->m_next != nullptr) last = last->m_next;
        if (last == this) return;
        insert_after(*last);
    }

    // The last node of the list whose head this is (the head itself when empty).
    link* last_link() {
        link* last = this;
        while (last->m_next != nullptr) last = last->m_next;
        return last;
    }

    // Joins the neighbours and clears this node's four neighbour fields.
    void unlink() {
        if (m_prev != nullptr) {
            m_prev->m_next = m_next;
            m_prev->m_next_owner = m_next != nullptr ? m_next->m_owner : nullptr;
        }
        if (m_next != nullptr) {
            m_next->m_prev = m_prev;
            m_next->m_prev_owner = m_prev != nullptr ? m_prev->m_owner : nullptr;
        }
        m_prev = m_next = nullptr;
        m_prev_owner = m_next_owner = nullptr;
    }

    // A link used only for the length of one call: unlinks it (joining its neighbours, if any) and clears
    // its owner, so nothing refers to it or through it afterwards.
    void Reset() {
        unlink();
        m_owner = nullptr;
    }
    // Takes the link out of whatever list holds it; nothing when it is in none.
    void LinkUnlink() { unlink(); }

private:
    T* m_owner = nullptr;
    T* m_prev_owner = nullptr;
    T* m_next_owner = nullptr;
    link* m_prev = nullptr;
    link* m_next = nullptr;
};

}  // namespace otl
