// A fixed-capacity doubly linked list over a pool of N containers, allocated with the list. With the
// unique flag set, a value already present is refused; a full pool refuses every further value.
#pragma once

#include <cstdint>

namespace shtl {

template <typename T, uint32_t N>
class List {
public:
    struct Element {
        virtual ~Element() = default;
        virtual void Reset() {
            value = nullptr;
            next = prev = nullptr;
        }
        T* value = nullptr;
        Element* next = nullptr;
        Element* prev = nullptr;
    };
    struct Container : Element {
        void Reset() override {
            Element::Reset();
            inUse = 0;
        }
        int32_t inUse = 0;
    };

    List() : m_pool(new Container[N]) { Relink(); }
    ~List() {
        Clear();
        delete[] m_pool;
    }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    uint32_t Count() const { return m_count; }
    void SetUnique(int32_t flag) { m_unique = flag; }
    int32_t IsUnique() const { return m_unique; }
    static constexpr uint32_t Capacity() { return N; }

    bool Contains(const T* value) const {
        for (const Element* e = m_head.next; e != &m_tail; e = e->next)
            if (e->value == value) return true;
        return false;
    }

    // 0 when refused (a duplicate under the unique flag, or every container in use); 1 when appended.
    int32_t PushBack(T* value) {
        if (m_unique != 0 && Contains(value)) return 0;
        for (uint32_t i = 0; i < N; ++i) {
            Container& c = m_pool[i];
            if (c.inUse != 0) continue;
            c.inUse = 1;
            c.value = value;
            c.prev = m_tail.prev;
            c.next = &m_tail;
            m_tail.prev->next = &c;
            m_tail.prev = &c;
            ++m_count;
            return 1;
        }
        return 0;
    }

    // Unlinks the first element holding the value.
    void Remove(const T* value) {
        Element* e = m_head.next;
        for (uint32_t i = 0; i < m_count && e != &m_tail; ++i, e = e->next) {
            if (e->value != value) continue;
            e->prev->next = e->next;
            e->next->prev = e->prev;
            e->Reset();
            --m_count;
            return;
        }
    }

    void Clear() {
        m_count = 0;
        Relink();
        for (uint32_t i = 0; i < N; ++i) m_pool[i].Reset();
    }

    // The i-th value from the front, or null past the count.
    T* At(uint32_t i) const {
        const Element* e = m_head.next;
        for (uint32_t k = 0; k < i && e != &m_tail; ++k) e = e->next;
        return e != &m_tail && i < m_count ? e->value : nullptr;
    }

private:
    void Relink() {
        m_head.prev = nullptr;
        m_head.next = &m_tail;
        m_tail.prev = &m_head;
        m_tail.next = nullptr;
    }

    uint32_t m_count = 0;
    int32_t m_unique = 0;
    Element m_head;
    Element m_tail;
    Container* m_pool;
};

}  // namespace shtl
