/*
 * Writes four kinds of shop data file through ShopImage. Each writer starts with a zeroed header
 * of fixed size, grows any record array directly behind it, and then appends texts while patching
 * their offsets into the header or records. The array has to be grown before the first text,
 * because a record's place is computed from the array start and the record size. The free put
 * functions hold the byte order and work on finished images too.
 */
#include "tests/support/msg_shop_file_writer.h"

#include <cstring>

namespace zelk_test {
namespace {

// An image under construction: fixed fields first, texts appended and their offsets patched in.
class ShopImage {
public:
    explicit ShopImage(size_t header) : m_bytes(header, 0) {}
    size_t Size() const { return m_bytes.size(); }
    // The new bytes are zero; callers read Size() first to learn where they begin.
    void Grow(size_t n) { m_bytes.resize(m_bytes.size() + n, 0); }
    void Put32(size_t at, uint32_t v) { put_shop_be32(m_bytes, at, v); }
    void Put16(size_t at, uint16_t v) { put_shop_be16(m_bytes, at, v); }
    void Put8(size_t at, uint8_t v) { m_bytes[at] = v; }
    void PutFloat(size_t at, float f) {
        // Takes the float's bit pattern unchanged, so 1.0f is stored as 3F 80 00 00.
        uint32_t v;
        std::memcpy(&v, &f, 4);
        Put32(at, v);
    }
    // Appends the text (with its terminator) and points the offset field at it; "" leaves 0.
    void Text(size_t field, const std::string& text) {
        if (text.empty()) return;
        // Taken before the append, so it is the offset of the first character. The field must lie
        // in bytes that already exist.
        Put32(field, uint32_t(m_bytes.size()));
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        m_bytes.push_back(0);
    }
    // Moves the buffer out, so the image should not be used afterwards.
    std::vector<uint8_t> Take() { return std::move(m_bytes); }

private:
    std::vector<uint8_t> m_bytes;
};

// Indexed by kind, and tied to the offsets used below: a bar record is 36 bytes plus six text
// offsets, 60 in all, and a bar header is 132 plus two words, 140. A new field means changing
// these sizes as well.
constexpr size_t kGoodsRecordBytes[3] = {28, 32, 60};
constexpr size_t kGoodsHeaderBytes[3] = {52, 132, 140};

}  // namespace

// Needs four bytes from `at` on; there is no bounds check here or in the put functions.
uint32_t shop_be32(const std::vector<uint8_t>& image, size_t at) {
    return uint32_t(image[at]) << 24 | uint32_t(image[at + 1]) << 16 | uint32_t(image[at + 2]) << 8 | image[at + 3];
}
void put_shop_be32(std::vector<uint8_t>& image, size_t at, uint32_t v) {
    image[at] = uint8_t(v >> 24);
    image[at + 1] = uint8_t(v >> 16);
    image[at + 2] = uint8_t(v >> 8);
    image[at + 3] = uint8_t(v);
}
void put_shop_be16(std::vector<uint8_t>& image, size_t at, uint16_t v) {
    image[at] = uint8_t(v >> 8);
    image[at + 1] = uint8_t(v);
}

std::vector<uint8_t> write_shop_goods_file(const ShopGoodsFileSpec& spec) {
    // A kind outside 0 to 2 is written as a shop, which keeps the table lookups in range.
    const int kind = spec.kind < 0 || spec.kind > 2 ? 0 : spec.kind;
    const size_t recordBytes = kGoodsRecordBytes[kind];
    ShopImage img(kGoodsHeaderBytes[kind]);
    img.Put32(0, spec.shopKind);
    img.Put16(4, spec.salesCounter);
    img.Put16(8, uint16_t(spec.goods.size()));
    const size_t goods = img.Size();
    img.Grow(recordBytes * spec.goods.size());
    if (!spec.goods.empty()) img.Put32(12, uint32_t(goods));
    for (size_t i = 0; i < spec.texts.size(); ++i) img.Text(16 + 4 * i, spec.texts[i]);
    // Restaurants and bars share these header fields. The 14 camera floats run from 76 up to 132,
    // where the bar's own fields begin.
    if (kind != 0) {
        img.Text(52, spec.seatMotion);
        img.Put8(56, spec.seatDuringScene);
        img.Put8(57, spec.seatAfterScene);
        img.Put8(58, spec.setTalkCamera);
        for (int i = 0; i < 3; ++i) img.PutFloat(60 + 4 * size_t(i), spec.seatPosition[size_t(i)]);
        img.Put32(72, uint32_t(spec.seatHeading));
        for (size_t i = 0; i < spec.cameras.size(); ++i) img.PutFloat(76 + 4 * i, spec.cameras[i]);
    }
    if (kind == 2) {
        img.Text(132, spec.pouringText);
        img.Put32(136, spec.pouringSound);
    }
    for (size_t i = 0; i < spec.goods.size(); ++i) {
        const ShopGoodsSpec& g = spec.goods[i];
        // For a bar the second record is at 140 + 60 = 200, and its drink text offsets are at 236
        // to 256.
        const size_t r = goods + i * recordBytes;
        img.Put16(r + 0, g.item);
        img.Put16(r + 2, g.unitAmount);
        img.Put32(r + 4, g.price);
        img.Put16(r + 8, g.flagGroup);
        img.Put16(r + 10, g.flagBit);
        img.Put16(r + 12, g.discountItem);
        img.Put32(r + 16, g.discountPrice);
        img.Text(r + 20, g.description);
        // The layout splits at +24: a shop has two 16-bit numbers there, the other kinds a single
        // byte and then the eaten flag at +28 and +30.
        if (kind == 0) {
            img.Put16(r + 24, g.stock);
            img.Put16(r + 26, g.soldCounter);
        } else {
            img.Put8(r + 24, g.highlight);
            img.Put16(r + 28, g.eatenGroup);
            img.Put16(r + 30, g.eatenBit);
        }
        if (kind == 2) {
            img.Put16(r + 32, g.secondGroup);
            img.Put16(r + 34, g.secondBit);
            for (size_t t = 0; t < g.drinkTexts.size(); ++t) img.Text(r + 36 + 4 * t, g.drinkTexts[t]);
        }
    }
    return img.Take();
}

std::vector<uint8_t> write_sale_file(const SaleFileSpec& spec) {
    // 12 bytes of fields and seven text offsets make 40, so record i sits at 40 + 4 * i.
    ShopImage img(40);
    img.Put16(4, spec.salesCounter);
    img.Put16(6, uint16_t(spec.records.size()));
    const size_t records = img.Size();
    img.Grow(4 * spec.records.size());
    if (!spec.records.empty()) img.Put32(8, uint32_t(records));
    for (size_t i = 0; i < spec.records.size(); ++i) {
        img.Put16(records + 4 * i, spec.records[i][0]);
        img.Put16(records + 4 * i + 2, spec.records[i][1]);
    }
    for (size_t i = 0; i < spec.texts.size(); ++i) img.Text(12 + 4 * i, spec.texts[i]);
    return img.Take();
}

std::vector<uint8_t> write_item_list_file(const ItemListFileSpec& spec) {
    // Seven texts from 12 end at 40, six from 8 end at 32.
    ShopImage img(spec.present ? 40 : 32);
    img.Put16(0, uint16_t(spec.items.size()));
    const size_t items = img.Size();
    img.Grow(2 * spec.items.size());
    if (!spec.items.empty()) img.Put32(4, uint32_t(items));
    for (size_t i = 0; i < spec.items.size(); ++i) img.Put16(items + 2 * i, spec.items[i]);
    const size_t first = spec.present ? 12 : 8;
    const size_t count = spec.present ? 7 : 6;
    // For send and throw lists the seventh text of the spec is ignored.
    for (size_t i = 0; i < count; ++i) img.Text(first + 4 * i, spec.texts[i]);
    return img.Take();
}

std::vector<uint8_t> write_judge_file(const JudgeFileSpec& spec) {
    // The header is just seven text offsets, so the first text that isn't empty starts at 28.
    ShopImage img(28);
    for (size_t i = 0; i < spec.texts.size(); ++i) img.Text(4 * i, spec.texts[i]);
    return img.Take();
}

}  // namespace zelk_test
