/*
 * Turns each loaded shop data file into an image the windows can read directly, and builds the
 * path each loader opens. A loader's constructor formats its path and hands itself to the
 * conversation action; OnLoaded later runs shop_file::Convert on the buffer. Convert picks a
 * routine by layout, and that routine drives one ShopImageConverter, which holds the buffer, its
 * size and the list of text targets found so far. Header fields are swapped first because the
 * count and array offset read from them bound the record loop. Text terminators come last, after
 * the swapping is over.
 */
#include "src/msg/msg_shop_file.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/base/heap.h"
#include "src/action/action_manager.h"
#include "src/msg/ccc.h"
#include "src/msg/language_index.h"

namespace {

// In-place conversion of one image: every read is checked against the buffer first.
class ShopImageConverter {
public:
    ShopImageConverter(uint8_t* data, uint32_t size) : m_data(data), m_size(size) {}

    // Testing `at` first keeps the subtraction from wrapping. With a size of 100, at 98 and 4
    // bytes, only 2 remain, so the answer is false.
    bool Fits(uint32_t at, uint32_t bytes) const { return at <= m_size && bytes <= m_size - at; }
    bool Swap16(uint32_t at) {
        if (!Fits(at, 2)) return false;
        std::swap(m_data[at], m_data[at + 1]);
        return true;
    }
    bool Swap32(uint32_t at) {
        if (!Fits(at, 4)) return false;
        std::swap(m_data[at], m_data[at + 3]);
        std::swap(m_data[at + 1], m_data[at + 2]);
        return true;
    }
    // Has no bounds check of its own: call it only on a field already swapped or known to fit. The
    // copy through memcpy also allows fields that are not aligned.
    uint32_t Native32(uint32_t at) const {
        uint32_t v;
        std::memcpy(&v, m_data + at, 4);
        return v;
    }
    uint16_t Native16(uint32_t at) const {
        uint16_t v;
        std::memcpy(&v, m_data + at, 2);
        return v;
    }
    // Swaps an offset field, checks that its target holds `bytes` inside the file, and makes it
    // self-relative. 0 stays 0. The target of `bytes` 0 is a text and must end inside the file.
    bool Offset(uint32_t at, uint32_t bytes, uint32_t* target = nullptr) {
        if (!Swap32(at)) return false;
        const int32_t off = int32_t(Native32(at));
        // Cleared before the tests below, so a caller reads 0 for an absent target and can tell it
        // from a real one.
        if (target != nullptr) *target = 0;
        if (off == 0) return true;
        // The sign test also turns away stored values of 0x80000000 and up, and comes before the
        // cast that would make them look like large positions.
        if (off < 0 || uint32_t(off) >= m_size) return false;
        if (bytes == 0) {
            // Texts are checked for their terminator once every field has been swapped: a text may share
            // bytes with a swapped field.
            m_texts.push_back(uint32_t(off));
        } else if (uint32_t(off) < m_minArray || !Fits(uint32_t(off), bytes)) {
            return false;
        }
        if (target != nullptr) *target = uint32_t(off);
        // Measured from the field itself, not from the file start: a field at 12 that held 140 now
        // stores 128, and Target adds 12 back. This overwrites the file-relative value, so a field
        // may pass through here only once.
        const int32_t relative = off - int32_t(at);
        std::memcpy(m_data + at, &relative, 4);
        return true;
    }
    bool Texts(uint32_t first, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i)
            if (!Offset(first + 4 * i, 0)) return false;
        return true;
    }
    // Arrays of swapped fields must lie past the header, so that no field is swapped twice.
    void SetHeaderEnd(uint32_t bytes) { m_minArray = bytes; }
    // Run this after the last swap. Offset has already kept each target below m_size, so the
    // search length is at least 1.
    bool TextsTerminated() const {
        for (uint32_t off : m_texts)
            if (std::memchr(m_data + off, 0, m_size - off) == nullptr) return false;
        return true;
    }
    // 0xFFFF passes beside 0 to 511. The field must already be in native order, since the value is
    // compared as it stands.
    bool StoryCounter(uint32_t at) const {
        const uint16_t c = Native16(at);
        return c == 0xFFFF || c < shop_file::kStoryCounters;
    }

private:
    uint8_t* m_data;
    uint32_t m_size;
    uint32_t m_minArray = 0;
    std::vector<uint32_t> m_texts;
};

// Converts header, then texts, then records. A false return may leave the image half swapped, so
// the caller has to discard it.
bool ConvertGoodsFile(ShopFileKind kind, ShopImageConverter& c, uint32_t size) {
    using namespace shop_file;
    const uint32_t header = kind == ShopFileKind::Shop         ? kShopHeaderBytes
                            : kind == ShopFileKind::Restaurant ? kRestaurantHeaderBytes
                                                               : kBarHeaderBytes;
    // Once this passes, the fixed header fields are known to fit, which is why the results of
    // their swaps are not tested.
    if (size < header) return false;
    c.SetHeaderEnd(header);
    c.Swap32(kKindAt);
    for (uint32_t at : {kSalesCounterAt, 6u, kGoodsCountAt, 10u}) c.Swap16(at);
    if (c.Native32(kKindAt) >= kShopKinds) return false;
    if (!c.StoryCounter(kSalesCounterAt)) return false;
    const uint32_t recordBytes = RecordBytes(kind);
    // The count is 16 bits wide, so the array size cannot overflow: 65535 bar records of 60 bytes
    // make 3932100.
    const uint32_t count = c.Native16(kGoodsCountAt);
    uint32_t goods = 0;
    // An empty list asks for 1 byte because 0 would mark the target as a text. A nonzero offset
    // must therefore still point past the header even with no goods.
    if (!c.Offset(kGoodsAt, count == 0 ? 1 : count * recordBytes, &goods)) return false;
    // Without this, records with a zero offset would be taken from the file start and the header
    // swapped a second time.
    if (count != 0 && goods == 0) return false;
    // The shop layout has nine texts, (48 - 16) / 4 + 1, and the other two have eight, ending at
    // 44.
    const uint32_t lastText = kind == ShopFileKind::Shop ? kNothingOnSaleAt : kBagFullAt;
    if (!c.Texts(kLeaveNameAt, (lastText - kLeaveNameAt) / 4 + 1)) return false;
    if (kind != ShopFileKind::Shop) {
        if (!c.Offset(kSeatMotionAt, 0)) return false;
        // Seat position, heading and both cameras: eighteen 32-bit words from 60 to 128.
        for (uint32_t at = kSeatPositionAt; at <= 128; at += 4) c.Swap32(at);
        if (kind == ShopFileKind::Bar) {
            if (!c.Offset(kPouringTextAt, 0)) return false;
            c.Swap32(kPouringSoundAt);
        }
    }
    for (uint32_t i = 0; i < count; ++i) {
        // Offset has checked the whole array, so each field of record i lies inside the buffer and
        // the swaps below need no test.
        const uint32_t r = goods + i * recordBytes;
        for (uint32_t at : {kRecItemAt, kRecUnitAmountAt, kRecFlagGroupAt, kRecFlagBitAt, kRecDiscountItemAt})
            c.Swap16(r + at);
        c.Swap32(r + kRecPriceAt);
        c.Swap32(r + kRecDiscountPriceAt);
        if (!c.Offset(r + kRecDescriptionAt, 0)) return false;
        if (kind == ShopFileKind::Shop) {
            c.Swap16(r + kRecStockAt);
            c.Swap16(r + kRecSoldCounterAt);
            // The sold counter matters only for a record with nonzero stock. Unlike the sales
            // counter in the header, 0xFFFF is refused here.
            if (c.Native16(r + kRecStockAt) != 0 && c.Native16(r + kRecSoldCounterAt) >= kStoryCounters) return false;
        } else {
            c.Swap16(r + kRecEatenGroupAt);
            c.Swap16(r + kRecEatenBitAt);
        }
        if (kind == ShopFileKind::Bar) {
            c.Swap16(r + kRecSecondGroupAt);
            c.Swap16(r + kRecSecondBitAt);
            // Six offsets from 36 fill the record exactly up to its 60 bytes.
            if (!c.Texts(r + kRecDrinkTextsAt, kDrinkTexts)) return false;
        }
    }
    return true;
}

// Follows the same order as the goods files. The seven texts from 12 end at 40, the header size,
// and each record is two 16-bit values.
bool ConvertSaleFile(ShopImageConverter& c, uint32_t size) {
    using namespace shop_file;
    if (size < kSaleHeaderBytes) return false;
    c.SetHeaderEnd(kSaleHeaderBytes);
    c.Swap32(0);
    c.Swap16(kSaleSalesCounterAt);
    c.Swap16(kSaleCountAt);
    if (!c.StoryCounter(kSaleSalesCounterAt)) return false;
    const uint32_t count = c.Native16(kSaleCountAt);
    uint32_t records = 0;
    if (!c.Offset(kSaleRecordsAt, count == 0 ? 1 : count * kSaleRecordBytes, &records)) return false;
    if (count != 0 && records == 0) return false;
    if (!c.Texts(kSaleTextsAt, 7)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        c.Swap16(records + i * kSaleRecordBytes);
        c.Swap16(records + i * kSaleRecordBytes + 2);
    }
    return true;
}

// Serves two layouts that share the count and item offset but differ in where the texts start:
// seven from 12 end at 40, six from 8 end at 32. The items are plain 16-bit values.
bool ConvertItemList(ShopFileKind kind, ShopImageConverter& c, uint32_t size) {
    using namespace shop_file;
    const bool present = kind == ShopFileKind::Present;
    if (size < (present ? kPresentHeaderBytes : kListHeaderBytes)) return false;
    c.SetHeaderEnd(present ? kPresentHeaderBytes : kListHeaderBytes);
    c.Swap16(kListCountAt);
    const uint32_t count = c.Native16(kListCountAt);
    uint32_t items = 0;
    if (!c.Offset(kListItemsAt, count == 0 ? 1 : count * 2, &items)) return false;
    if (count != 0 && items == 0) return false;
    if (!c.Texts(present ? kPresentTextsAt : kListTextsAt, present ? 7 : 6)) return false;
    for (uint32_t i = 0; i < count; ++i) c.Swap16(items + 2 * i);
    return true;
}

}  // namespace

namespace shop_file {

// Kinds without goods records give 0.
uint32_t RecordBytes(ShopFileKind kind) {
    switch (kind) {
        case ShopFileKind::Shop: return kShopRecordBytes;
        case ShopFileKind::Restaurant: return kRestaurantRecordBytes;
        case ShopFileKind::Bar: return kBarRecordBytes;
        default: return 0;
    }
}

// Does not check i against the goods count; the caller must keep it below the header's value.
// Works only on a converted image, as Target expects a self-relative offset.
const uint8_t* GoodsRecord(const uint8_t* image, uint32_t recordBytes, uint32_t i) {
    const uint8_t* goods = Target(image + kGoodsAt);
    return goods != nullptr ? goods + size_t(i) * recordBytes : nullptr;
}

// Must run once per image, since a second pass would swap the fields back. The && chains skip the
// terminator search when the layout was refused.
bool Convert(ShopFileKind kind, uint8_t* data, uint32_t size) {
    if (data == nullptr) return false;
    ShopImageConverter c(data, size);
    switch (kind) {
        case ShopFileKind::Shop:
        case ShopFileKind::Restaurant:
        case ShopFileKind::Bar: return ConvertGoodsFile(kind, c, size) && c.TextsTerminated();
        case ShopFileKind::Sale: return ConvertSaleFile(c, size) && c.TextsTerminated();
        case ShopFileKind::Present:
        case ShopFileKind::ItemList: return ConvertItemList(kind, c, size) && c.TextsTerminated();
        // Seven offsets from 0 make up the whole 28-byte header. There are no arrays, so no header
        // end is set.
        case ShopFileKind::Judge: return size >= kJudgeHeaderBytes && c.Texts(0, kJudgeTexts) && c.TextsTerminated();
    }
    return false;
}

}  // namespace shop_file

CFileMsgShopBase::CFileMsgShopBase(const char* pathArg, ShopFileKind kind)
    : CFileBase(pathArg, vqd::eHEAP_CATEGORY_MSG, kFileLoadAlloc, 0), m_kind(kind) {
    // The action deletes the files it keeps, so a loader has to be created with new and not
    // deleted elsewhere while it is kept. Without that action nothing is registered.
    if (auto* c = dynamic_cast<CCCC*>(GetActionById(kCCCCActionId))) c->KeepShopFile(this);
}

// Works from the members rather than the arguments. The m_converted test keeps a repeated call
// from swapping the image back.
void CFileMsgShopBase::OnLoaded(uint32_t, int32_t, uint32_t) {
    if (result != 1 || buffer == nullptr || m_converted) return;
    if (!shop_file::Convert(m_kind, static_cast<uint8_t*>(buffer), size)) {
        // Makes Image() return null, so a refused image is not handed out.
        result = 0;
        return;
    }
    m_converted = true;
}

// The format must take the language suffix first and the number second. Number 7 with
// "bar%04d.bin" ends in "bar0007.bin". Text that is too long is cut, and the result is terminated.
void FormatShopFilePath(char* out, size_t size, const char* format, int32_t shopNumber) {
    if (out == nullptr || size == 0) return;
    char raw[shop_file::kPathBytes];
    std::snprintf(raw, sizeof raw, format, GetLanguageSuffix(), shopNumber);
    std::snprintf(out, size, "%s", raw);
}

namespace {
// Holds the formatted text as a temporary that lasts through the base constructor call, so a path
// can be built inside an initializer list.
struct ShopPath {
    char text[shop_file::kPathBytes];
    ShopPath(const char* format, int32_t number) { FormatShopFilePath(text, sizeof text, format, number); }
};
}  // namespace

CFileMsgShopNormal::CFileMsgShopNormal(int32_t n, bool extra)
    : CFileMsgShopBase(ShopPath(extra ? "data/wdr%s/shop/ex_shop%04d.bin" : "data/wdr%s/shop/shop%04d.bin", n).text,
                       ShopFileKind::Shop) {}
CFileMsgShopRestaurant::CFileMsgShopRestaurant(int32_t n)
    : CFileMsgShopBase(ShopPath("data/wdr%s/shop/restaurant%04d.bin", n).text, ShopFileKind::Restaurant) {}
CFileMsgShopBar::CFileMsgShopBar(int32_t n)
    : CFileMsgShopBase(ShopPath("data/wdr%s/shop/bar%04d.bin", n).text, ShopFileKind::Bar) {}
CFileMsgSale::CFileMsgSale(int32_t n)
    : CFileMsgShopBase(ShopPath("data/wdr%s/common/shop/sale%04d.bin", n).text, ShopFileKind::Sale) {}
// The format has no number field, so the 0 is simply ignored by snprintf.
CFileMsgPresent::CFileMsgPresent()
    : CFileMsgShopBase(ShopPath("data/wdr%s/common/shop/present.bin", 0).text, ShopFileKind::Present) {}
CFileMsgSend::CFileMsgSend()
    : CFileMsgShopBase(ShopPath("data/wdr%s/common/shop/send.bin", 0).text, ShopFileKind::ItemList) {}
CFileMsgThrow::CFileMsgThrow()
    : CFileMsgShopBase(ShopPath("data/wdr%s/common/shop/throw.bin", 0).text, ShopFileKind::ItemList) {}
CFileMsgJudgeGarbage::CFileMsgJudgeGarbage()
    : CFileMsgShopBase(ShopPath("data/wdr%s/common/shop/judge.bin", 0).text, ShopFileKind::Judge) {}
