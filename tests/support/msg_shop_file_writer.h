// Writes the shop windows' data files (big-endian, the only byte order they have; file-relative offsets, 0 =
// none) for tests and fuzz seeds: goods files of shops, restaurants and bars, sale price tables, the present,
// send and throw item lists and the judge texts. Images can be damaged afterwards with put_shop_be32/16.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

struct ShopGoodsSpec {
    uint16_t item = 0;
    uint16_t unitAmount = 0;
    uint32_t price = 0;
    uint16_t flagGroup = 0xFFFF;
    uint16_t flagBit = 0;
    uint16_t discountItem = 0;
    uint32_t discountPrice = 0;
    std::string description;
    uint16_t stock = 0;        // shop
    uint16_t soldCounter = 0;  // shop
    uint8_t highlight = 0;     // restaurant and bar
    uint16_t eatenGroup = 0xFFFF, eatenBit = 0;
    uint16_t secondGroup = 0xFFFF, secondBit = 0;  // bar
    std::array<std::string, 6> drinkTexts;         // bar
};

// kind: 0 shop, 1 restaurant, 2 bar.
struct ShopGoodsFileSpec {
    int kind = 0;
    uint32_t shopKind = 0;
    uint16_t salesCounter = 0xFFFF;
    std::vector<ShopGoodsSpec> goods;
    // Header texts at 16, 20, ... 48 (leave name and description, checkout name and description, nothing
    // chosen, not enough money, question, bag full, nothing on sale); "" writes offset 0.
    std::array<std::string, 9> texts;
    std::string seatMotion;
    uint8_t seatDuringScene = 0, seatAfterScene = 0, setTalkCamera = 0;
    std::array<float, 3> seatPosition = {};
    int32_t seatHeading = 0;
    std::array<float, 14> cameras = {};  // look-at, eye, fov of camera A then camera B
    std::string pouringText;
    uint32_t pouringSound = 0;
};

struct SaleFileSpec {
    uint16_t salesCounter = 0xFFFF;
    // Indexed by item id: {item id, unit amount}.
    std::vector<std::array<uint16_t, 2>> records;
    std::array<std::string, 7> texts;
};

// present: seven texts from +12; send and throw: six texts from +8.
struct ItemListFileSpec {
    bool present = false;
    std::vector<uint16_t> items;
    std::array<std::string, 7> texts;
};

struct JudgeFileSpec {
    std::array<std::string, 7> texts;
};

std::vector<uint8_t> write_shop_goods_file(const ShopGoodsFileSpec& spec);
std::vector<uint8_t> write_sale_file(const SaleFileSpec& spec);
std::vector<uint8_t> write_item_list_file(const ItemListFileSpec& spec);
std::vector<uint8_t> write_judge_file(const JudgeFileSpec& spec);

uint32_t shop_be32(const std::vector<uint8_t>& image, size_t at);
void put_shop_be32(std::vector<uint8_t>& image, size_t at, uint32_t value);
void put_shop_be16(std::vector<uint8_t>& image, size_t at, uint16_t value);

}  // namespace zelk_test
