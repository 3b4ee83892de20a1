// Builds enemy disposition files for tests: the 28-byte header and the 176-byte records, big-endian (the
// format has one byte order), records written at a chosen stride.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

struct DisposeRecordSpec {
    uint32_t flags = 0;
    std::string name;   // bytes as stored (Shift-JIS)
    std::string model;  // its name key is written
    std::string item;
    uint16_t hp = 300;
    uint32_t kind_flags = 0;
    uint16_t points = 100;
    uint16_t height = 185;
    std::array<uint8_t, 6> bytes92 = {0, 1, 1, 10, 1, 255};  // use state, voice, side, power, kind, byte 97
    uint16_t half98 = 0;
    std::array<float, 4> position = {0, 0, 0, 0};
    uint16_t heading = 0;
    uint8_t byte130 = 0;
    uint8_t wave = 0;
    std::string init_motion = "eMID_NONE";
    uint32_t entity_id = 0xFFFFFFFFu;
    uint16_t half168 = 0;
    uint16_t half170 = 0;
};

struct DisposeFileSpec {
    uint32_t version = 12;
    int64_t count = -1;          // -1: the number of records
    uint32_t word8 = 0;
    uint32_t record_size = 176;  // the stride; a record is cut to it or padded with zeros
    std::array<uint8_t, 12> ai = {10, 10, 5, 2, 3, 1, 0, 10, 10, 5, 5, 5};
    std::vector<DisposeRecordSpec> records;
};

std::string write_enemy_dispose(const DisposeFileSpec& spec);

}  // namespace zelk_test
