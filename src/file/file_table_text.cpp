#include "src/file/file_table_text.h"

#include <cstring>

#include "engine/base/text_encoding.h"
#include "engine/base/utf8_check.h"

namespace {
namespace table_text {

bool HasHighByte(const char* text) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
        if (*p >= 0x80) return true;
    return false;
}

}  // namespace table_text
}  // namespace

const char* TableTextToSjis(const char* text, char* out, size_t cap) {
    if (text == nullptr || out == nullptr || cap == 0) return text;
    // Shift-JIS is never longer than the UTF-8 it comes from, so a text shorter than the buffer converts whole.
    if (std::strlen(text) >= cap || !table_text::HasHighByte(text) || !IsValidUtf8(text)) return text;
    vqd::utf8_to_sjis(out, static_cast<int>(cap), text);
    out[cap - 1] = '\0';
    return out;
}

bool TableTextEquals(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return false;
    char ca[kTableTextConvertBytes];
    char cb[kTableTextConvertBytes];
    return std::strcmp(TableTextToSjis(a, ca, sizeof ca), TableTextToSjis(b, cb, sizeof cb)) == 0;
}
