#include "engine/system/small_container.h"

#include <cstring>
#include <new>

#include "engine/base/packed_string.h"
#include "engine/system/debug_output.h"

namespace vqd {
namespace {

// Binary search over [low, high): the index of the id, or -1; *place receives the first entry whose
// id is not below the one sought.
int32_t search(const sorted_id_map* map, uint32_t id, int32_t* place) {
    int32_t low = 0, high = map->count;
    while (low < high) {
        const int32_t mid = (low + high) / 2;
        const uint32_t at = map->entries[mid].id;
        if (id < at) {
            high = mid;
        } else if (id > at) {
            low = mid + 1;
        } else {
            *place = mid;
            return mid;
        }
    }
    *place = low;
    return -1;
}

// capacity + (capacity + 1) / 2, rounded up to a multiple of 8; 8 from an empty array.
uint32_t grown_capacity(uint32_t capacity) {
    const uint64_t next = (uint64_t{capacity} + (uint64_t{capacity} + 1) / 2 + 7) & ~uint64_t{7};
    return next == 0 ? 8 : static_cast<uint32_t>(next);
}

template <typename Array, typename Item>
uint32_t push(Array* array, Item* handle) {
    if (array->count == array->capacity) {
        const uint32_t capacity = grown_capacity(array->capacity);
        auto* items = static_cast<Item*>(::operator new(sizeof(Item) * capacity));
        if (array->count != 0) std::memcpy(static_cast<void*>(items), array->items, sizeof(Item) * array->count);
        ::operator delete(array->items);
        array->items = items;
        array->capacity = capacity;
    }
    const uint32_t index = array->count++;
    array->items[index].handle = handle->handle;
    handle->handle = 0;
    return index;
}

void release_item(packed_string* item) { item->release_b(); }
void release_item(packed_wstring* item) { item->release(); }

template <typename Array>
void erase(Array* array, uint32_t index) {
    if (index >= array->count) return;
    release_item(&array->items[index]);
    for (uint32_t i = index + 1; i < array->count; ++i) array->items[i - 1].handle = array->items[i].handle;
    --array->count;
}

template <typename Char>
void substr(uint64_t source, uint64_t* out, uint32_t first, uint32_t count, uint64_t size_for_n(uint64_t)) {
    const void* block = packed_block(source);
    uint32_t length = 0;
    if (block != nullptr) std::memcpy(&length, block, 4);
    if (length == 0 || first >= length) {
        *out = 0;
        return;
    }
    const uint32_t n = length - first < count ? length - first : count;
    const uint64_t size = size_for_n(n);
    auto* bytes = static_cast<char*>(::operator new(size, std::nothrow));
    if (bytes == nullptr) {
        *out = 0;
        return;
    }
    std::memcpy(bytes, &n, 4);
    std::memcpy(bytes + 4, static_cast<const char*>(block) + 4 + sizeof(Char) * first, sizeof(Char) * n);
    const Char zero = 0;
    std::memcpy(bytes + 4 + sizeof(Char) * n, &zero, sizeof(Char));
    *out = packed_make_handle(bytes, size);
}

uint64_t narrow_size(uint64_t n) { return (n + 20) & ~uint64_t{15}; }
uint64_t wide_size(uint64_t n) { return (2 * n + 21) & ~uint64_t{15}; }

}  // namespace

int32_t sorted_id_map_find(const sorted_id_map* map, uint32_t id) {
    int32_t place;
    return search(map, id, &place);
}

void** sorted_id_map_get(sorted_id_map* map, uint32_t id) {
    int32_t place;
    const int32_t found = search(map, id, &place);
    if (found >= 0) return &map->entries[found].value;
    if (map->count >= map->capacity) {
        debug_print("sorted_id_map: no room for id %u (%d entries)\n", id, map->count);
        return nullptr;
    }
    for (int32_t i = map->count; i > place; --i) map->entries[i] = map->entries[i - 1];
    map->entries[place] = sorted_id_map_entry{id, nullptr};
    ++map->count;
    return &map->entries[place].value;
}

uint32_t packed_string_array_push(packed_string_array* array, packed_string* handle) { return push(array, handle); }
uint32_t packed_wstring_array_push(packed_wstring_array* array, packed_wstring* handle) { return push(array, handle); }

void packed_string_array_erase(packed_string_array* array, uint32_t index) { erase(array, index); }
void packed_wstring_array_erase(packed_wstring_array* array, uint32_t index) { erase(array, index); }

void packed_string_array_pop(packed_string_array* array) {
    if (array->count != 0) erase(array, array->count - 1);
}
void packed_wstring_array_pop(packed_wstring_array* array) {
    if (array->count != 0) erase(array, array->count - 1);
}

void packed_string_substr(const packed_string* source, packed_string* out, uint32_t first, uint32_t count) {
    substr<char>(source->handle, &out->handle, first, count, narrow_size);
}
void packed_wstring_substr(const packed_wstring* source, packed_wstring* out, uint32_t first, uint32_t count) {
    substr<char16_t>(source->handle, &out->handle, first, count, wide_size);
}

}  // namespace vqd
