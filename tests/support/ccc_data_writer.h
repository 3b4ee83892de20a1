// Writes the conversation data files (big-endian, file-relative offsets) for tests and fuzz seeds:
// encounter messages, trouble encounters, AI popup lines, placement strings, a stage's wanderer placement
// and the two completion lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/msg_script_writer.h"

namespace zelk_test {

// pac_encount.bin: categories of lists of embedded message images (a list with hasTable false has a
// message-table offset of 0), and (id, value) parameters.
struct EncountListSpec {
    bool hasTable = true;
    std::vector<MsgImageSpec> messages;
};
std::string write_pac_encount(const std::vector<std::vector<EncountListSpec>>& categories,
                              const std::vector<std::pair<int32_t, float>>& params);

struct TroubleEntrySpec {
    uint16_t trigger = 0;
    uint8_t slot = 0;
    uint32_t placementId = 0;
    uint16_t setGroup = 0xFFFF, setBit = 0, clearGroup = 0xFFFF, clearBit = 0;
    uint32_t values[4] = {};
    // The texts the offsets at 8 and 12 point at (the street assignment's title and its second text);
    // empty: the offset is 0.
    std::string title, second;
};
std::string write_trouble_encount(const std::vector<TroubleEntrySpec>& entries);

// ai_popup.bin: rows of seven cells; an empty cell (no default lines) is absent.
struct PopupCellSpec {
    std::vector<std::string> lines;
    std::vector<std::string> timeLines;     // empty: no table
    std::vector<std::string> weatherLines;  // empty: no table
};
std::string write_ai_popup(const std::vector<std::vector<PopupCellSpec>>& rows);

std::string write_dispose_string(const std::vector<std::string>& strings);

// pac_%s.bin: records with an optional embedded talk image and a parameter block (raw big-endian bytes).
struct PlacementRecordSpec {
    uint32_t id = 0;
    bool hasImage = false;
    MsgImageSpec image;
    std::string params;  // empty: no block
    // A group (kind 10) record: its block holds the chance (byte 16), the drop share (byte 17), the member
    // count (u16 at 18) and the offset of the member table (u32 record indices). A random-encounter point
    // (kind 12) holds its members in the generic block: no strings (-1 at 16, 20, 24), the count (u16 at 32)
    // and the members' offset from the block (at 36), the members (u32 record indices) from byte 52.
    bool group = false;
    uint8_t chance = 100, drop = 0;
    std::vector<uint32_t> members;
    // A borrowing record (kinds 8 and 9): the placement id of the kind-7 record whose talk it uses (u32 at 16).
    uint32_t lender = 0;
};
std::string write_pac_placement(const std::vector<PlacementRecordSpec>& records);

struct FoodsShopSpec {
    std::vector<uint16_t> dishes;
    uint16_t firstBit = 0;
};
std::string write_complete_shopeat(const std::vector<FoodsShopSpec>& shops);
std::string write_complete_armsshop(const std::vector<uint16_t>& groups, const std::vector<uint16_t>& items);

// Big-endian helpers for parameter blocks.
void ccc_put_be32(std::string& s, size_t at, uint32_t v);
void ccc_put_be16(std::string& s, size_t at, uint16_t v);

}  // namespace zelk_test
