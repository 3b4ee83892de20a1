// The shop windows' data files: the goods of a shop, restaurant or bar, a buyer's price table, the item lists
// of the present, send and throw windows and the texts of the judging window. Each file is a big-endian image
// with file-relative offsets; its loader checks every count, offset and text against the file and converts the
// image once, in place, to the machine's byte order with self-relative offsets. A file that fails the checks
// is reported as a failed load (result 0) and is never read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/file/file_base.h"

// The layouts a loader converts.
enum class ShopFileKind : int32_t { Shop, Restaurant, Bar, Sale, Present, ItemList, Judge };

namespace shop_file {
constexpr size_t kPathBytes = 512;
// ---- shop, restaurant and bar header
constexpr uint32_t kKindAt = 0;
constexpr uint32_t kSalesCounterAt = 4;
constexpr uint32_t kGoodsCountAt = 8;
constexpr uint32_t kGoodsAt = 12;
constexpr uint32_t kLeaveNameAt = 16;
constexpr uint32_t kLeaveDescriptionAt = 20;
constexpr uint32_t kCheckoutNameAt = 24;
constexpr uint32_t kCheckoutDescriptionAt = 28;
constexpr uint32_t kNothingChosenAt = 32;
constexpr uint32_t kNotEnoughMoneyAt = 36;
constexpr uint32_t kQuestionAt = 40;
constexpr uint32_t kBagFullAt = 44;
constexpr uint32_t kNothingOnSaleAt = 48;
constexpr uint32_t kShopHeaderBytes = 52;
constexpr uint32_t kSeatMotionAt = 52;
constexpr uint32_t kSeatDuringSceneAt = 56;
constexpr uint32_t kSeatAfterSceneAt = 57;
constexpr uint32_t kSetTalkCameraAt = 58;
constexpr uint32_t kSeatPositionAt = 60;
constexpr uint32_t kSeatHeadingAt = 72;
constexpr uint32_t kCameraAAt = 76;
constexpr uint32_t kCameraBAt = 104;
constexpr uint32_t kRestaurantHeaderBytes = 132;
constexpr uint32_t kPouringTextAt = 132;
constexpr uint32_t kPouringSoundAt = 136;
constexpr uint32_t kBarHeaderBytes = 140;
constexpr int32_t kHeaderTextSlots = 9;  // offsets 16-48
// ---- goods records
constexpr uint32_t kShopRecordBytes = 28;
constexpr uint32_t kRestaurantRecordBytes = 32;
constexpr uint32_t kBarRecordBytes = 60;
constexpr uint32_t kRecItemAt = 0;
constexpr uint32_t kRecUnitAmountAt = 2;
constexpr uint32_t kRecPriceAt = 4;
constexpr uint32_t kRecFlagGroupAt = 8;
constexpr uint32_t kRecFlagBitAt = 10;
constexpr uint32_t kRecDiscountItemAt = 12;
constexpr uint32_t kRecDiscountPriceAt = 16;
constexpr uint32_t kRecDescriptionAt = 20;
constexpr uint32_t kRecStockAt = 24;          // shop
constexpr uint32_t kRecSoldCounterAt = 26;    // shop
constexpr uint32_t kRecHighlightAt = 24;      // restaurant and bar (one byte)
constexpr uint32_t kRecEatenGroupAt = 28;     // restaurant; the bar's first scene flag
constexpr uint32_t kRecEatenBitAt = 30;
constexpr uint32_t kRecSecondGroupAt = 32;    // bar
constexpr uint32_t kRecSecondBitAt = 34;
constexpr uint32_t kRecDrinkTextsAt = 36;     // bar: six offsets
constexpr int32_t kDrinkTexts = 6;
// ---- sale header and records
constexpr uint32_t kSaleSalesCounterAt = 4;
constexpr uint32_t kSaleCountAt = 6;
constexpr uint32_t kSaleRecordsAt = 8;
constexpr uint32_t kSaleTextsAt = 12;  // seven offsets
constexpr uint32_t kSaleHeaderBytes = 40;
constexpr uint32_t kSaleRecordBytes = 4;
// ---- present, send and throw item lists
constexpr uint32_t kListCountAt = 0;
constexpr uint32_t kListItemsAt = 4;
constexpr uint32_t kPresentTextsAt = 12;  // seven offsets
constexpr uint32_t kPresentHeaderBytes = 40;
constexpr uint32_t kListTextsAt = 8;  // six offsets (send and throw)
constexpr uint32_t kListHeaderBytes = 32;
// ---- judge
constexpr uint32_t kJudgeTexts = 7;
constexpr uint32_t kJudgeHeaderBytes = 28;
// Story counters that count sales are below this.
constexpr uint32_t kStoryCounters = 512;
constexpr uint32_t kShopKinds = 35;

// Checks a delivered big-endian image of the kind and converts it in place; false (image untouched or partly
// swapped, never to be read) when a count, an offset or a text does not fit the buffer.
bool Convert(ShopFileKind kind, uint8_t* data, uint32_t size);

// Readers of a converted image (native order; offsets self-relative, 0 = none).
inline uint32_t U32(const uint8_t* image, uint32_t at) {
    uint32_t v;
    __builtin_memcpy(&v, image + at, 4);
    return v;
}
inline uint16_t U16(const uint8_t* image, uint32_t at) {
    uint16_t v;
    __builtin_memcpy(&v, image + at, 2);
    return v;
}
inline float F32(const uint8_t* image, uint32_t at) {
    float v;
    __builtin_memcpy(&v, image + at, 4);
    return v;
}
// What a self-relative offset field points at; null for 0.
inline const uint8_t* Target(const uint8_t* field) {
    int32_t off;
    __builtin_memcpy(&off, field, 4);
    return off != 0 ? field + off : nullptr;
}
inline const char* Text(const uint8_t* image, uint32_t at) {
    return reinterpret_cast<const char*>(Target(image + at));
}
// Record i of the goods (shop, restaurant, bar) with the kind's record size.
const uint8_t* GoodsRecord(const uint8_t* image, uint32_t recordBytes, uint32_t i);
uint32_t RecordBytes(ShopFileKind kind);
}  // namespace shop_file

// A shop window's data-file loader: made with the path under the "MSG" heap category; it registers itself
// with the conversation action, which keeps it until the shop closes. Its data hook converts the image.
class CFileMsgShopBase : public CFileBase {
public:
    CFileMsgShopBase(const char* path, ShopFileKind kind);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    ShopFileKind Kind() const { return m_kind; }
    // The converted image, null unless the load succeeded.
    uint8_t* Image() const { return loaded && result == 1 ? static_cast<uint8_t*>(buffer) : nullptr; }

private:
    ShopFileKind m_kind;
    bool m_converted = false;
};

// The window's files by kind ("%s" the language suffix, "%04d" the shop number).
class CFileMsgShopNormal final : public CFileMsgShopBase {
public:
    CFileMsgShopNormal(int32_t shopNumber, bool extra);
};
class CFileMsgShopRestaurant final : public CFileMsgShopBase {
public:
    explicit CFileMsgShopRestaurant(int32_t shopNumber);
};
class CFileMsgShopBar final : public CFileMsgShopBase {
public:
    explicit CFileMsgShopBar(int32_t shopNumber);
};
class CFileMsgSale final : public CFileMsgShopBase {
public:
    explicit CFileMsgSale(int32_t shopNumber);
};
class CFileMsgPresent final : public CFileMsgShopBase {
public:
    CFileMsgPresent();
};
class CFileMsgSend final : public CFileMsgShopBase {
public:
    CFileMsgSend();
};
class CFileMsgThrow final : public CFileMsgShopBase {
public:
    CFileMsgThrow();
};
class CFileMsgJudgeGarbage final : public CFileMsgShopBase {
public:
    CFileMsgJudgeGarbage();
};

// The path of a shop window's file into a 512-byte buffer.
void FormatShopFilePath(char* out, size_t size, const char* format, int32_t shopNumber);
