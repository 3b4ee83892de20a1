// Reads arbitrary bytes as a shop window's data file (the first byte picks the layout): any read outside the
// buffer is a finding, and so is a taken image whose header texts, goods records, record texts, sale records
// or item lists do not lie inside the bytes, or whose texts are not terminated inside them.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/system/debug_output.h"
#include "src/msg/msg_shop_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vqd::debug_set_enabled(0);
    return 0;
}

namespace {
const uint8_t* g_base = nullptr;
size_t g_size = 0;
void Inside(const void* p, size_t n) {
    const auto* q = static_cast<const uint8_t*>(p);
    if (q < g_base || q > g_base + g_size || n > size_t(g_base + g_size - q)) std::abort();
}
void TextInside(const uint8_t* field) {
    const auto* t = reinterpret_cast<const char*>(shop_file::Target(field));
    if (t == nullptr) return;
    Inside(t, 1);
    if (std::memchr(t, 0, size_t(g_base + g_size - reinterpret_cast<const uint8_t*>(t))) == nullptr) std::abort();
}
void Texts(const uint8_t* image, uint32_t first, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) TextInside(image + first + 4 * i);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace shop_file;
    if (size < 1 || size > (1u << 20)) return 0;
    const auto kind = ShopFileKind(data[0] % 7);
    const size_t n = size - 1;
    auto* buffer = static_cast<uint8_t*>(std::malloc(n != 0 ? n : 1));
    if (n != 0) std::memcpy(buffer, data + 1, n);
    g_base = buffer;
    g_size = n;
    if (!Convert(kind, buffer, uint32_t(n))) {
        std::free(buffer);
        return 0;
    }
    switch (kind) {
        case ShopFileKind::Shop:
        case ShopFileKind::Restaurant:
        case ShopFileKind::Bar: {
            const uint32_t bytes = RecordBytes(kind);
            if (U32(buffer, kKindAt) >= kShopKinds) std::abort();
            // Restaurants and bars keep 4 unconverted bytes where a shop has its last text.
            Texts(buffer, kLeaveNameAt, kind == ShopFileKind::Shop ? 9 : 8);
            if (kind != ShopFileKind::Shop) TextInside(buffer + kSeatMotionAt);
            if (kind == ShopFileKind::Bar) TextInside(buffer + kPouringTextAt);
            const uint32_t count = U16(buffer, kGoodsCountAt);
            for (uint32_t i = 0; i < count; ++i) {
                const uint8_t* rec = GoodsRecord(buffer, bytes, i);
                Inside(rec, bytes);
                TextInside(rec + kRecDescriptionAt);
                if (kind == ShopFileKind::Bar) Texts(rec, kRecDrinkTextsAt, kDrinkTexts);
            }
            break;
        }
        case ShopFileKind::Sale: {
            const uint32_t count = U16(buffer, kSaleCountAt);
            if (count != 0) Inside(Target(buffer + kSaleRecordsAt), size_t(count) * kSaleRecordBytes);
            Texts(buffer, kSaleTextsAt, 7);
            break;
        }
        case ShopFileKind::Present:
        case ShopFileKind::ItemList: {
            const uint32_t count = U16(buffer, kListCountAt);
            if (count != 0) Inside(Target(buffer + kListItemsAt), size_t(count) * 2);
            if (kind == ShopFileKind::Present)
                Texts(buffer, kPresentTextsAt, 7);
            else
                Texts(buffer, kListTextsAt, 6);
            break;
        }
        case ShopFileKind::Judge: Texts(buffer, 0, kJudgeTexts); break;
    }
    std::free(buffer);
    return 0;
}
