// Feeds arbitrary bytes to the string-table fix-up and, when it accepts them, resolves every string of
// every table, binds the text tables when the file has the known table count, reads every bound text and
// releases the binding. The data sits in an allocation of exactly its size: a read outside it, a leak or a
// crash is a finding.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "src/string_tbl/file_string_tbl.h"
#include "src/string_tbl/string_tbl_binding.h"
#include "src/string_tbl/text_catalogue.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/string_tbl_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {
volatile size_t g_sink = 0;

// Only a file of exactly the bound table count is bound, and its directory alone is 6,848 bytes: the seeds
// are whole files of that count, one with two short strings a table and one with every string the binding
// reads (with the conversions its readers pass), so mutations start inside the binding's checks.
std::vector<std::string> Seeds() {
    zelk_test::StringTableTexts small(kStringTableCount, {std::string("a"), std::string("%d")});
    zelk_test::StringTableTexts full(kStringTableCount);
    for (const TextDirectBinding& b : TextDirectBindings()) {
        if (b.fileTable >= kStringTableCount) continue;
        auto& table = full[b.fileTable];
        if (table.size() <= b.string) table.resize(b.string + 1u);
        table[b.string] = std::string("x") + (b.conversions != nullptr ? b.conversions : "");
    }
    return {zelk_test::write_string_table(small), zelk_test::write_string_table(full)};
}

// libFuzzer's default input limit (4,096 bytes) is below the smallest bindable file: unless the command line
// sets one, the limit becomes twice the largest seed.
std::vector<std::string> g_args;
std::vector<char*> g_argv;
void RaiseMaxLen(int* argc, char*** argv) {
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-max_len=", 9) == 0) return;
    size_t largest = 0;
    for (const std::string& seed : Seeds()) largest = seed.size() > largest ? seed.size() : largest;
    g_args.assign(*argv, *argv + *argc);
    g_args.insert(g_args.begin() + 1, "-max_len=" + std::to_string(2 * largest));
    for (std::string& a : g_args) g_argv.push_back(a.data());
    g_argv.push_back(nullptr);
    *argc = int(g_args.size());
    *argv = g_argv.data();
}

int32_t Field(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    RaiseMaxLen(argc, argv);
    return 0;
}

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
