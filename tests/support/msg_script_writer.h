// Writes message script images (big-endian, bit-fields packed from the top bit down, file-relative offsets)
// and gossip tables that embed them, for tests and fuzz seeds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

struct MsgEventSpec {
    uint8_t kind = 1;
    uint8_t code = 0;
    uint8_t a = 0, t = 0, f = 0;
    uint16_t at = 0;
    uint16_t x = 0, y = 0;
    uint32_t z = 0;
    bool wide = false;  // +8 holds one 32-bit value: `wideValue`
    uint32_t wideValue = 0;
};

struct MsgStepSpec {
    std::string text;
    int32_t textLength = -1;  // -1: the text's byte length
    std::vector<MsgEventSpec> events;
    bool noText = false;  // text offset 0
};

struct MsgAttrSpec {
    int32_t code = 0;
    uint8_t payload[8] = {};  // +4..+11 as stored (big-endian)
};

struct MsgTalkSpec {
    uint8_t fields[20] = {};  // the twenty bit-field values, field 0 first
    uint8_t number10 = 0, number11 = 0;
    bool hasAttrs = true;  // false: attribute offset 0
    std::vector<MsgAttrSpec> attrs;
    std::vector<MsgStepSpec> steps;
};

struct MsgEntrySpec {
    uint16_t id = 0;
    uint8_t kind = 0, field1 = 0, field2 = 0;
    uint8_t timeMask = 15, weatherMask = 15, modeMask = 31;
    std::vector<MsgTalkSpec> talks;
};

struct MsgImageSpec {
    uint8_t timeMask = 15, weatherMask = 15, modeMask = 31;
    std::vector<MsgEntrySpec> messages;
    std::vector<std::string> names;
    std::vector<uint32_t> table;  // 4 words per record
};

// The image as the file holds it.
std::string write_msg_image(const MsgImageSpec& spec);
// A plain talk: message 0 with one talk of the given step texts (each with its events).
MsgImageSpec one_talk_image(const std::vector<MsgStepSpec>& steps);

struct SnitchEntrySpec {
    uint32_t number = 0;
    uint16_t group = 0, bit = 0;
    std::string text;
    bool hasImage = true;
    MsgImageSpec image;
};
// "snitch.bin": rows of entries, each with a text and an embedded image (big-endian).
std::string write_snitch_table(const std::vector<std::vector<SnitchEntrySpec>>& rows);

// Header fields for tests that damage an image.
constexpr size_t kMsgCountAt = 6;
constexpr size_t kMsgOffsetAt = 8;
constexpr size_t kMsgNameOffsetAt = 20;

}  // namespace zelk_test
