// Feeds arbitrary bytes to the string-table fix-up and, when it accepts them, resolves every string of
// every table, binds the text tables when the file has the known table count, reads every bound text and
// releases the binding. The data sits in an allocation of exactly its size: a read outside it, a leak or a
// crash is a finding.
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/string_tbl/file_string_tbl.h"
#include "src/string_tbl/string_tbl_binding.h"
#include "src/string_tbl/text_catalogue.h"

namespace {
volatile size_t g_sink = 0;

int32_t Field(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    uint8_t* image = file.empty() ? nullptr : file.data();
    if (!FixUpStringTableImage(image, uint32_t(size))) return 0;
    uint32_t count;
    std::memcpy(&count, image, 4);
    const int32_t directory = Field(image + 4);
    for (uint32_t t = 0; t < count; ++t) {
        const uint8_t* entry = image + 4 + directory + size_t(t) * 8u;
        uint32_t strings;
        std::memcpy(&strings, entry, 4);
        const uint8_t* array = entry + 4 + Field(entry + 4);
        for (uint32_t s = 0; s < strings; ++s) {
            const uint8_t* element = array + size_t(s) * 4u;
            const int32_t offset = Field(element);
            if (offset != 0) g_sink = g_sink + std::strlen(reinterpret_cast<const char*>(element + offset));
        }
    }
    if (count == kStringTableCount) {
        BindStringTable(image);
        for (const TextDirectBinding& b : TextDirectBindings())
            if (*b.element != nullptr) g_sink = g_sink + std::strlen(*b.element);
        ReleaseStringTable();
    }
    return 0;
}
