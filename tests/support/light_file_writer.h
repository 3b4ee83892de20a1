// Builds light files for tests: the tab-separated text form line by line (records written with every key,
// floats in full precision) and the big-endian "lgt_bin" binary form, whose header fields can be set to
// anything to make broken files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "src/light_text/light_data.h"

namespace zelk_test {

// A record with every number zero and both names empty.
SLightData light_record();

class LightTextWriter {
public:
    // Lines end in "\r\n" when crlf is set, else in "\n".
    explicit LightTextWriter(bool crlf = true) : crlf_(crlf) {}
    LightTextWriter& line(const std::string& text);
    // The three file lines: "FILE_LIGHT_KIND", "LightVersion" and "FILE_NO".
    LightTextWriter& header(const std::string& kind, const std::string& version, int32_t file_no);
    // One "LIGHT_DATA {" block with every key of the record; kind is the LIGHT_KIND name.
    LightTextWriter& record(const SLightData& data, const std::string& kind);
    const std::string& text() const { return text_; }

private:
    bool crlf_;
    std::string text_;
};

struct LightBinaryHeader {
    uint32_t kind = 0;
    uint32_t version = 16;
    int32_t file_no = 0;
    int64_t count = -1;         // -1: the number of records given
    uint32_t record_size = 240; // each record is cut or zero-padded to this size
};

// The binary form of the records under the header.
std::string light_binary_file(const LightBinaryHeader& header, const std::vector<SLightData>& records);

// A point-light bank file (".plb"): big-endian header (bank number, count, version, record size, 8 unread
// bytes) and records of record_size bytes each.
struct LightBankRecord {
    uint32_t kind = 1;
    uint8_t colour[4] = {255, 255, 255, 255};
    float radius = 1.0f;
    float intensity = 1.0f;
    float position[4] = {0, 0, 0, 0};
    uint32_t enabled = 0;
    uint32_t mask = 3;
    int32_t priority = 0;
    uint32_t plight_kind = 0;
    uint32_t flags = 0;
    uint32_t spot_angle = 0;
    uint32_t spot_yaw = 0;
    uint32_t id = 0;  // LIGHTID: 1000 x bank number + light index
    std::string anim_name;
    uint8_t event_light = 0;
};

struct LightBankHeader {
    uint32_t bank = 0;
    int64_t count = -1;  // -1: the number of records given
    uint32_t version = 16;
    uint32_t record_size = 124;
};

std::string light_bank_file(const LightBankHeader& header, const std::vector<LightBankRecord>& records);

}  // namespace zelk_test
