#include "src/string_tbl/string_tbl_binding.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "src/string_tbl/text_catalogue.h"
#include "src/string_tbl/text_tables.h"

namespace {

const void* g_boundStringTable = nullptr;
// Which elements of the direct binding list the binding wrote (by position in the list): the release points
// only those at the notice, the others keep their built-in text.
std::vector<uint8_t> g_written;

int32_t ReadSelfRelative(const uint8_t* field) {
    int32_t v;
    std::memcpy(&v, field, 4);
    return v;
}
// The address a self-relative field points at, or null for 0.
const uint8_t* Resolve(const uint8_t* field) {
    const int32_t v = ReadSelfRelative(field);
    return v != 0 ? field + v : nullptr;
}

bool ConversionsMatch(const char* text, const char* expected) {
    char found[512];
    ListTextConversions(text, found, sizeof found);
    return std::strcmp(found, expected != nullptr ? expected : "") == 0;
}

}  // namespace

void ListTextConversions(const char* text, char* out, uint32_t outSize) {
    if (out == nullptr || outSize == 0) return;
    uint32_t n = 0;
    auto put = [&](char c) {
        if (n + 1 < outSize) out[n++] = c;
    };
    for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
        if (*p != '%') continue;
        if (p[1] == '%') {
            ++p;
            continue;
        }
        const char* q = p + 1;
        while (*q != '\0' && std::strchr("-+ #0", *q) != nullptr) ++q;
        bool star = false;  // a "*" width or precision takes an argument of its own, whatever follows
        for (; *q == '*' || (*q >= '0' && *q <= '9'); ++q) star = star || *q == '*';
        if (*q == '.') {
            ++q;
            for (; *q == '*' || (*q >= '0' && *q <= '9'); ++q) star = star || *q == '*';
        }
        while (*q != '\0' && std::strchr("hlLqjzt", *q) != nullptr) ++q;
        if (*q == '\0' || std::strchr("diouxXeEfFgGaAcspn", *q) == nullptr) {
            // What printf could still take for a conversion of its own (a numbered argument "%2$s", a "'" flag,
            // "%S", a length like "I64", a "*" width) is listed as "%?", which no reader's conversions are, so
            // such a text is never bound; anything else (the end, a space, punctuation, a letter of another
            // script) leaves the percent sign a literal one.
            const unsigned char c = static_cast<unsigned char>(*q);
            if (star || c == '$' || c == '\'' || (c < 0x80 && std::isalpha(c) != 0)) {
                if (n > 0) put(' ');
                put('%');
                put('?');
                if (*q == '\0') break;  // a "*" at the very end
                p = q;
            }
            continue;
        }
        if (n > 0) put(' ');
        for (const char* c = p; c <= q; ++c) put(*c);
        p = q;
    }
    out[n] = '\0';
}

uint32_t BindStringTable(const void* image) {
    if (image == nullptr) return 0;
    const auto* base = static_cast<const uint8_t*>(image);
    uint32_t fed = 0;
    const auto& bindings = TextDirectBindings();
    g_written.assign(bindings.size(), 0);
    for (size_t i = 0; i < bindings.size(); ++i) {
        const TextDirectBinding& b = bindings[i];
        const char* text = FindStringTableImageText(base, b.fileTable, b.string);
        // A missing text, or one its readers would format with other arguments, keeps the built-in text.
        if (text == nullptr || !ConversionsMatch(text, b.conversions)) continue;
        *b.element = text;
        g_written[i] = 1;
        ++fed;
    }
    for (const TextCopyBinding& c : TextCopyBindings()) *c.element = *c.source;
    g_boundStringTable = image;
    return fed;
}

void ReleaseStringTable() {
    const auto& bindings = TextDirectBindings();
    for (size_t i = 0; i < bindings.size() && i < g_written.size(); ++i)
        if (g_written[i] != 0) *bindings[i].element = StringTableReleasedText;
    g_written.clear();
    for (const TextCopyBinding& c : TextCopyBindings()) *c.element = StringTableReleasedText;
    g_boundStringTable = nullptr;
}

const void* BoundStringTableImage() { return g_boundStringTable; }

const char* FindStringTableImageText(const void* image, uint32_t t, uint32_t s) {
    if (image == nullptr) return nullptr;
    const auto* base = static_cast<const uint8_t*>(image);
    uint32_t count;
    std::memcpy(&count, base, 4);
    if (t >= count) return nullptr;
    const uint8_t* directory = Resolve(base + 4);
    if (directory == nullptr) return nullptr;
    const uint8_t* entry = directory + size_t(t) * 8u;
    uint32_t strings;
    std::memcpy(&strings, entry, 4);
    if (s >= strings) return nullptr;
    const uint8_t* array = Resolve(entry + 4);
    if (array == nullptr) return nullptr;
    return reinterpret_cast<const char*>(Resolve(array + size_t(s) * 4u));
}
