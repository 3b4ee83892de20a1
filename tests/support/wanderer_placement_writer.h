// Writers of the wanderers' data: chip command records (the form the translator reads, in the machine's
// byte order as the loaded data is after its fix-up) and kind-0 placement payloads of placed passers-by
// (big-endian, as stored) with the header that a placement record points at.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

// A chip command record; a placed passer-by's kind-0 payload is the same record with its placement fields.
struct WandererCommandRecordSpec {
    float position[3] = {};
    uint16_t heading = 0;
    std::string model;  // the model name at +20 (empty: offset 0)
    uint32_t placementFlags = 0;
    uint8_t variation = 0;
    uint8_t groupKind = 0;
    std::string chipName = "Idle";
    std::string data;       // the name or record at +24 (empty: offset 0)
    std::string actionSet;  // the action-set name at +28 (empty: an empty text)
    uint32_t words[4] = {};
    bool noChipName = false;  // offset 0 at +16
};

// A command record of 60 bytes followed by its texts; offsets are self-relative. `lead` bytes of padding
// come first so the record can sit inside a larger block (the record starts at `lead`).
std::vector<uint8_t> WriteWandererCommandRecord(const WandererCommandRecordSpec& spec, size_t lead = 0);

// A placement header whose word at +8 points (self-relative) at a command record placed after it:
// header = { id, 0, offset, flag byte at 12 }, then the record. `bigEndian` stores the record's words and
// offsets big-endian, as a kind-0 payload is stored before the byte-order fix-up.
std::vector<uint8_t> WriteWandererPlacement(uint32_t id, const WandererCommandRecordSpec& spec, bool bigEndian = false,
                                            uint8_t recordFlags = 0);
constexpr size_t kWandererPlacementHeaderSize = 16;

}  // namespace test_support
