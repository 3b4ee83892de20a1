#include "engine/base/ini_document.h"

#include <cstring>

#include "engine/base/allocator.h"
#include "engine/base/format.h"
#include "engine/base/library_context.h"
#include "engine/base/number_parse.h"
#include "engine/base/sort.h"
#include "engine/system/csl_buffer.h"
#include "engine/system/file_request.h"
#include "engine/system/file_util.h"

namespace vqd {
namespace {

bool ini_is_blank(char c) { return c == ' ' || c == '\t'; }

// [begin, end) with blanks and tabs removed at both ends.
void trim(const char*& begin, const char*& end) {
    while (begin < end && ini_is_blank(*begin)) ++begin;
    while (end > begin && ini_is_blank(end[-1])) --end;
}

char* copy_text(isl_allocator* allocator, const char* text, size_t length) {
    char* copy = static_cast<char*>(allocator->allocate(length + 1, 16));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

// Names and keys order as byte strings whose bytes compare as signed 8-bit values.
int compare_names(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const int ca = static_cast<signed char>(*a);
        const int cb = static_cast<signed char>(*b);
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

struct section_traits {
    using node_type = ini_section;
    using key_type = const char*;
    static avl_link* link(ini_section* s) { return &s->link; }
    static const char* key(const ini_section* s) { return s->name; }
    static int compare(const char* key, const ini_section* s) { return compare_names(key, s->name); }
};

struct entry_traits {
    using node_type = ini_entry;
    using key_type = const char*;
    static avl_link* link(ini_entry* e) { return &e->link; }
    static const char* key(const ini_entry* e) { return e->key; }
    static int compare(const char* key, const ini_entry* e) { return compare_names(key, e->key); }
};

using section_tree = avl_tree<section_traits>;
using entry_tree = avl_tree<entry_traits>;

void free_entry(ini_entry* entry) {
    isl_allocator* allocator = entry->allocator;
    allocator->free(entry->value);
    allocator->free(entry->key);
    allocator->free(entry);
}

void free_section(ini_section* section) {
    isl_allocator* allocator = section->allocator;
    avl_iterator it;
    while (ini_entry* entry = entry_tree::first(&section->keys, it)) {
        avl_path path;
        entry_tree::find(&section->keys, entry->key, path);
        entry_tree::erase(&section->keys, entry, path);
        free_entry(entry);
    }
    allocator->free(section->name);
    allocator->free(section);
}

// Finds the section named by [name, name + length) trimmed of blanks and tabs, creating it when
// missing. A null or empty name gives no section; one that is empty only after trimming names the
// section with an empty name.
ini_section* find_or_create_section(ini_document* doc, const char* name, size_t length) {
    if (name == nullptr || length == 0) return nullptr;
    const char* begin = name;
    const char* end = name + length;
    trim(begin, end);
    isl_allocator* allocator = doc->allocator;
    char* trimmed = copy_text(allocator, begin, static_cast<size_t>(end - begin));
    if (trimmed == nullptr) return nullptr;

    avl_path path;
    if (ini_section* found = section_tree::find(&doc->sections, trimmed, path)) {
        allocator->free(trimmed);
        return found;
    }
    auto* section = static_cast<ini_section*>(allocator->allocate(sizeof(ini_section), 16));
    if (section == nullptr) {
        allocator->free(trimmed);
        return nullptr;
    }
    *section = ini_section{};
    section->allocator = allocator;
    section->number = ++doc->next_section_number;
    section->name = trimmed;
    section_tree::insert(&doc->sections, section);
    return section;
}

// Stores value under key (trimmed); an existing entry keeps its creation number. True when stored.
bool store_value(ini_section* section, const char* key, size_t key_length, const char* value, size_t value_length) {
    if (key == nullptr || value == nullptr) return false;
    const char* begin = key;
    const char* end = key + key_length;
    trim(begin, end);
    if (begin == end) return false;
    isl_allocator* allocator = section->allocator;

    // An empty value leaves the entry without a value.
    char* value_copy = nullptr;
    if (value_length != 0) {
        value_copy = copy_text(allocator, value, value_length);
        if (value_copy == nullptr) return false;
    }
    char* key_copy = copy_text(allocator, begin, static_cast<size_t>(end - begin));
    if (key_copy == nullptr) {
        allocator->free(value_copy);
        return false;
    }

    avl_path path;
    if (ini_entry* found = entry_tree::find(&section->keys, key_copy, path)) {
        allocator->free(key_copy);
        allocator->free(found->value);
        found->value = value_copy;
        return true;
    }
    auto* entry = static_cast<ini_entry*>(allocator->allocate(sizeof(ini_entry), 16));
    if (entry == nullptr) {
        allocator->free(key_copy);
        allocator->free(value_copy);
        return false;
    }
    *entry = ini_entry{};
    entry->allocator = allocator;
    entry->number = ++section->next_key_number;
    entry->value = value_copy;
    entry->key = key_copy;
    entry_tree::insert(&section->keys, entry);
    return true;
}

void parse(ini_document* doc, const char* text, size_t size) {
    const char* p = text;
    const char* const limit = text + strnlen(text, size);
    ini_section* current = nullptr;
    while (p < limit) {
        const char* line_end = p;
        while (line_end < limit && *line_end != '\r' && *line_end != '\n') ++line_end;
        const size_t length = static_cast<size_t>(line_end - p);
        if (length != 0) {
            if (p[0] == '[') {
                // Only a line that ends exactly with ']' selects a section; any other keeps the current one.
                if (length >= 2 && line_end[-1] == ']') {
                    current = find_or_create_section(doc, p + 1, length - 2);
                }
            } else if (p[0] != '#' && current != nullptr) {
                // A line without '=' holds no pair and is ignored.
                const char* equals = static_cast<const char*>(std::memchr(p, '=', length));
                if (equals != nullptr) {
                    store_value(current, p, static_cast<size_t>(equals - p), equals + 1,
                                static_cast<size_t>(line_end - equals - 1));
                }
            }
        }
        p = line_end;
        while (p < limit && (*p == '\r' || *p == '\n')) ++p;
    }
}

// The engine's file calls serve settings files once the file system runs; before that (tools, early
// start-up) the direct disk functions do.
bool file_system_running() { return g_library_context->file_object_block != nullptr; }

bool settings_file_exists(const char* path) { return file_system_running() ? file_exists(path) : path_exists(path); }

// A file created (or emptied) for writing through whichever layer serves files now.
struct out_file {
    uint32_t engine = 0;
    direct_file* direct = nullptr;

    bool open(const char* path) {
        if (file_system_running()) {
            engine = file_create_for_write(path);
            return engine != 0;
        }
        direct = direct_file_open(path, kFileGenericWrite, kFileCreateAlways, 0);
        return direct != nullptr;
    }
    bool write(const char* text, size_t size) {
        size_t done = 0;
        while (done < size) {
            const uint32_t piece = static_cast<uint32_t>(size - done > 0x40000000 ? 0x40000000 : size - done);
            const int64_t n = engine != 0 ? file_write(engine, text + done, piece) : direct_file_write(direct, text + done, piece);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    bool close() {
        const uint32_t r = engine != 0 ? file_close(engine) : direct_file_close(direct);
        engine = 0;
        direct = nullptr;
        return r == 0;
    }
};

bool create_empty_file(const char* path) {
    out_file f;
    return f.open(path) && f.close();
}

// Writes the whole text to a temporary file beside the target and puts it in the target's place, so a
// failed save leaves the old file whole; false when any step fails (the temporary file is removed).
bool write_file(const char* path, const char* text, size_t size) {
    char temporary[kIniPathSize + 8];
    vqd::snprintf(temporary, sizeof temporary, "%s.tmp", path);
    out_file f;
    if (!f.open(temporary)) return false;
    const bool written = f.write(text, size);
    const bool closed = f.close();
    if (!written || !closed || !file_move_a(temporary, path, true)) {
        file_delete(temporary);
        return false;
    }
    return true;
}

isl_allocator* context_allocator() { return g_library_context->current_allocator; }

// The entry's value trimmed of blanks and tabs as [begin, end); false without a value.
bool trimmed_value(const ini_entry* entry, const char*& begin, const char*& end) {
    if (entry == nullptr || entry->value == nullptr) return false;
    begin = entry->value;
    end = begin + std::strlen(begin);
    trim(begin, end);
    return true;
}

// For the numeric getters: the trimmed value without one leading and one trailing double quote.
// Returns the start of a non-empty text, or null when it is empty.
const char* number_text(const ini_entry* entry) {
    const char* begin;
    const char* end;
    if (!trimmed_value(entry, begin, end)) return nullptr;
    if (begin < end && *begin == '"') ++begin;
    if (end > begin && end[-1] == '"') --end;
    return begin < end ? begin : nullptr;
}

size_t copy_out(const char* text, size_t length, char* out, size_t out_size) {
    if (out == nullptr || out_size == 0) return 0;
    if (length > out_size - 1) length = out_size - 1;
    // A missing default text arrives as null with length 0, which memcpy may not be handed.
    if (length != 0) std::memcpy(out, text, length);
    out[length] = '\0';
    return length;
}

ini_entry* lookup(ini_document* doc, const char* section, const char* key) {
    if (doc == nullptr || section == nullptr || section[0] == '\0' || key == nullptr) return nullptr;
    ini_section* s = ini_find_section(doc, section);
    return s != nullptr ? ini_find_entry(s, key) : nullptr;
}

bool in_creation_order(const void* a, const void* b, uint32_t number_offset) {
    uint32_t na, nb;
    std::memcpy(&na, static_cast<const char*>(a) + number_offset, sizeof(na));
    std::memcpy(&nb, static_cast<const char*>(b) + number_offset, sizeof(nb));
    return na <= nb;
}

bool section_before(const void* a, const void* b) {
    return in_creation_order(a, b, offsetof(ini_section, number));
}
bool entry_before(const void* a, const void* b) { return in_creation_order(a, b, offsetof(ini_entry, number)); }

}  // namespace

ini_section* ini_find_section(ini_document* document, const char* name) {
    if (document == nullptr || name == nullptr) return nullptr;
    avl_path path;
    return section_tree::find(&document->sections, name, path);
}

ini_entry* ini_find_entry(ini_section* section, const char* key) {
    if (section == nullptr || key == nullptr) return nullptr;
    avl_path path;
    return entry_tree::find(&section->keys, key, path);
}

ini_document* ini_document_create(const char* path, uint32_t flags, isl_allocator* allocator) {
    if (path == nullptr) return nullptr;
    if (allocator == nullptr) allocator = context_allocator();
    auto* doc = static_cast<ini_document*>(allocator->allocate(sizeof(ini_document), 16));
    if (doc == nullptr) return nullptr;
    *doc = ini_document{};
    doc->allocator = allocator;
    std::strncpy(doc->path, path, kIniPathSize - 1);

    if ((flags & kIniCreateIfMissing) != 0 && !settings_file_exists(doc->path)) create_empty_file(doc->path);

    csl_buffer* buffer = csl_buffer_load(doc->path, kBufferTwoZeros | kBufferNoPath, allocator);
    if (buffer == nullptr) {
        allocator->free(doc);
        return nullptr;
    }
    const char* data = reinterpret_cast<const char*>(buffer->data);
    size_t size = buffer->size;
    const char* text = data;
    if (size >= 4 && static_cast<unsigned char>(data[0]) == 0xEF && static_cast<unsigned char>(data[1]) == 0xBB &&
        static_cast<unsigned char>(data[2]) == 0xBF) {
        text += 3;
        size -= 3;
    }
    parse(doc, text, size);
    csl_buffer_release(buffer);
    return doc;
}

void ini_document_release(ini_document* document) {
    if (document == nullptr) return;
    ini_document_save(document);
    avl_iterator it;
    while (ini_section* section = section_tree::first(&document->sections, it)) {
        avl_path path;
        section_tree::find(&document->sections, section->name, path);
        section_tree::erase(&document->sections, section, path);
        free_section(section);
    }
    document->allocator->free(document);
}

uint32_t ini_document_save(ini_document* document) {
    if (document == nullptr || (document->flags & kIniChanged) == 0) return 1;
    isl_allocator* allocator = context_allocator();

    // Sections and then each section's entries, in creation order.
    uint32_t section_count = 0;
    size_t entry_total = 0;
    avl_iterator it;
    avl_iterator e;
    for (ini_section* s = section_tree::first(&document->sections, it); s; s = section_tree::next(it)) {
        ++section_count;
        for (ini_entry* entry = entry_tree::first(&s->keys, e); entry; entry = entry_tree::next(e)) ++entry_total;
    }
    const size_t slots = section_count + entry_total;
    void** order = static_cast<void**>(allocator->allocate((2 * slots + 1) * sizeof(void*), 16));
    if (order == nullptr) return kIniFail;
    void** scratch = order + slots;

    // Each section writes "[name]\r\n" and a closing "\r\n"; each entry "key=value\r\n".
    size_t text_size = 1;
    uint32_t n = 0;
    for (ini_section* s = section_tree::first(&document->sections, it); s; s = section_tree::next(it)) {
        order[n++] = s;
        text_size += std::strlen(s->name) + 6;
    }
    merge_sort_ptrs(order, section_count, section_before, scratch);
    for (uint32_t i = 0; i < section_count; ++i) {
        auto* section = static_cast<ini_section*>(order[i]);
        const uint32_t first = n;
        for (ini_entry* entry = entry_tree::first(&section->keys, e); entry; entry = entry_tree::next(e)) {
            order[n++] = entry;
            text_size += std::strlen(entry->key) + (entry->value ? std::strlen(entry->value) : 0) + 3;
        }
        merge_sort_ptrs(order + first, n - first, entry_before, scratch);
    }

    char* text = static_cast<char*>(allocator->allocate(text_size, 16));
    if (text == nullptr) {
        allocator->free(order);
        return kIniFail;
    }
    size_t length = 0;
    auto put = [&](const char* s) {
        const size_t l = std::strlen(s);
        std::memcpy(text + length, s, l);
        length += l;
    };
    uint32_t next_entry = section_count;
    for (uint32_t i = 0; i < section_count; ++i) {
        auto* section = static_cast<ini_section*>(order[i]);
        put("[");
        put(section->name);
        put("]\r\n");
        // This section's entries follow in order, as many as its tree holds.
        for (ini_entry* x = entry_tree::first(&section->keys, e); x != nullptr; x = entry_tree::next(e)) {
            auto* entry = static_cast<ini_entry*>(order[next_entry++]);
            if (entry->key[0] == '\0') continue;
            put(entry->key);
            put("=");
            if (entry->value != nullptr) put(entry->value);
            put("\r\n");
        }
        put("\r\n");
    }
    text[length] = '\0';

    const bool saved = write_file(document->path, text, length);
    allocator->free(text);
    allocator->free(order);
    // A save that did not reach the disk keeps the changes marked, so a later save can still write them.
    if (!saved) return kIniFail;
    document->flags &= ~kIniChanged;
    return 0;
}

int32_t ini_entry_get_int(const ini_entry* entry, int32_t default_value) {
    const char* text = number_text(entry);
    return text != nullptr ? str_to_int(text) : default_value;
}

float ini_entry_get_float(const ini_entry* entry, float default_value) {
    const char* text = number_text(entry);
    return text != nullptr ? str_to_float(text) : default_value;
}

size_t ini_entry_get_string(const ini_entry* entry, const char* default_text, char* out, size_t out_size) {
    const char* begin;
    const char* end;
    if (!trimmed_value(entry, begin, end)) {
        return copy_out(default_text, default_text ? std::strlen(default_text) : 0, out, out_size);
    }
    if (begin < end && *begin == '"') {
        ++begin;
        const char* last = end;
        while (last > begin && last[-1] != '"') --last;
        if (last > begin) end = last - 1;
    } else {
        const char* stop = begin;
        while (stop < end && *stop != '\t' && *stop != '\n' && *stop != '\r') ++stop;
        end = stop;
    }
    return copy_out(begin, static_cast<size_t>(end - begin), out, out_size);
}

int32_t ini_get_int(ini_document* document, const char* section, const char* key, int32_t default_value) {
    return ini_entry_get_int(lookup(document, section, key), default_value);
}

float ini_get_float(ini_document* document, const char* section, const char* key, float default_value) {
    return ini_entry_get_float(lookup(document, section, key), default_value);
}

size_t ini_get_string(ini_document* document, const char* section, const char* key, const char* default_text,
                      char* out, size_t out_size) {
    return ini_entry_get_string(lookup(document, section, key), default_text, out, out_size);
}

bool ini_set_raw(ini_document* document, const char* section, const char* key, const char* value) {
    if (document == nullptr) return false;
    ini_section* s = find_or_create_section(document, section, section ? std::strlen(section) : 0);
    if (s == nullptr) return false;
    document->flags |= kIniChanged;
    if (key == nullptr || key[0] == '\0' || value == nullptr) return false;
    return store_value(s, key, std::strlen(key), value, std::strlen(value));
}

bool ini_set_int(ini_document* document, const char* section, const char* key, int32_t value, bool save) {
    char text[16];
    vqd::snprintf(text, sizeof(text), "%d", value);
    const bool stored = ini_set_raw(document, section, key, text);
    if (save) ini_document_save(document);
    return stored;
}

bool ini_set_string(ini_document* document, const char* section, const char* key, const char* text, bool save) {
    if (document == nullptr) return false;
    if (text == nullptr || text[0] == '\0') {
        if (find_or_create_section(document, section, section ? std::strlen(section) : 0) != nullptr) document->flags |= kIniChanged;
        return false;
    }
    const size_t size = std::strlen(text) + 3;
    isl_allocator* allocator = context_allocator();
    char* quoted = static_cast<char*>(allocator->allocate(size, 16));
    if (quoted == nullptr) return false;
    vqd::snprintf(quoted, static_cast<int32_t>(size), "\"%s\"", text);
    const bool stored = ini_set_raw(document, section, key, quoted);
    allocator->free(quoted);
    if (save) ini_document_save(document);
    return stored;
}

bool ini_set_float(ini_document* document, const char* section, const char* key, float value, bool save) {
    char text[128];
    vqd::snprintf(text, sizeof(text), "%f", static_cast<double>(value));
    return ini_set_string(document, section, key, text, save);
}

}  // namespace vqd
