// Reads arbitrary bytes as an arms-shop catalogue: any read outside the buffer is a finding, and so is a
// refused catalogue that was changed, or a taken one whose categories, entries, materials or texts do not
// lie inside the bytes.
#include <cstdint>
#include <vector>
#include <string>
#include <cstdlib>
#include <cstring>

#include "engine/system/debug_output.h"
#include "src/msg/msg_shop_arms_file.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/arms_shop_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {
std::vector<std::string> Seeds() {
    zelk_test::ArmsShopSpec shop;
    shop.categories.push_back({"KATANA", {{12, {3, 4, 5}, 1500, 2, 7}, {13, {6}, 0}}});
    shop.categories.push_back({"", {}});
    shop.categories.push_back({"GUN", {{20, {}, 99}}});
    for (int t = 0; t < 7; t += 2) shop.texts[t] = "TEXT_" + std::to_string(t);
    return {zelk_test::write_arms_shop_file(shop), zelk_test::write_arms_shop_file({})};
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    vqd::debug_set_enabled(0);
    return 0;
}

namespace {
void Inside(const void* p, size_t n, const uint8_t* base, size_t size) {
    const auto* q = static_cast<const uint8_t*>(p);
    if (q < base || q > base + size || n > size_t(base + size - q)) std::abort();
}
size_t TextLength(const char* text, const uint8_t* base, size_t size) {
    if (text == nullptr) return 0;
    Inside(text, 1, base, size);
    const size_t n = std::strlen(text);
    Inside(text, n + 1, base, size);
    return n;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    auto* buffer = static_cast<uint8_t*>(std::malloc(size != 0 ? size : 1));
    if (size != 0) std::memcpy(buffer, data, size);
    if (!ConvertArmsShopFile(buffer, size)) {
        if (size != 0 && std::memcmp(buffer, data, size) != 0) std::abort();
        std::free(buffer);
        return 0;
    }
    const auto* file = reinterpret_cast<const SArmsShopHeader*>(buffer);
    if (file->categoryCount > kArmsShopCategoryLimit) std::abort();
    size_t sum = 0;
    for (int32_t t = 0; t < kArmsShopTexts; ++t) sum += TextLength(file->Text(t), buffer, size);
    for (int32_t c = 0; c < file->categoryCount; ++c) {
        const SArmsShopCategory* cat = file->Category(c);
        Inside(cat, sizeof *cat, buffer, size);
        sum += TextLength(cat->Keyword(), buffer, size);
        if (cat->entryCount == 0) continue;
        const SArmsShopEntry* entries = cat->Entries();
        Inside(entries, sizeof *entries * cat->entryCount, buffer, size);
        for (uint32_t e = 0; e < cat->entryCount; ++e) {
            if (entries[e].materialCount > kArmsShopMaterialLimit) std::abort();
            if (entries[e].materialCount == 0) continue;
            Inside(entries[e].Materials(), 2u * entries[e].materialCount, buffer, size);
            for (int32_t m = 0; m < entries[e].materialCount; ++m) sum += entries[e].Material(m);
        }
    }
    (void)sum;
    std::free(buffer);
    return 0;
}
