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
    uint32_t pathGroup = 0;   // the path-group uid at +36
    bool noChipName = false;  // offset 0 at +16
    // The collision offset as four signed bytes (units of 0.02): bit 0 of the option mask at +43 and the
    // first optional word at +76, the texts after it.
    bool hasCollisionOffset = false;
    int8_t collisionOffset[4] = {};
    // Names of the crowd props 0-3 (self-relative offsets at +60, +64, +68, +72; empty: none). Any name, like
    // the collision offset, makes the fixed part 80 bytes long.
    std::string props[4];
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

namespace test_support {

constexpr size_t kNoReferenceTarget = SIZE_MAX;

// A block of district placement data as stored: record headers, big-endian payloads, texts and the reference
// table (its entries in the machine's order, each the offset of its target from the entry itself). Offsets
// returned are places inside the block.
class PlacementDataWriter {
public:
    // Zeroed bytes at the end of the block, aligned to 4; returns their place.
    size_t Reserve(size_t size);
    size_t AddText(const std::string& text);
    // A table entry that will point at target (kNoReferenceTarget: an entry 0); returns its index.
    uint32_t AddReference(size_t target);
    // A record header {uid, 0, payload offset from byte 8, 0}; payload 0 means none.
    size_t AddRecordHeader(uint32_t uid, size_t payload);
    // Writes such a header into reserved bytes at `at`.
    void SetHeader(size_t at, uint32_t uid, size_t payload);
    void Put32(size_t at, uint32_t v);  // big-endian
    void Put16(size_t at, uint16_t v);  // big-endian
    void PutFloat(size_t at, float v);  // big-endian
    void Put8(size_t at, uint8_t v) { m_data[at] = v; }
    // The block with the table appended; table place and count come back.
    std::vector<uint8_t> Finish(size_t* tableOffset, uint32_t* tableCount) const;

    size_t Size() const { return m_data.size(); }

private:
    std::vector<uint8_t> m_data;
    std::vector<size_t> m_targets;
};

constexpr size_t kPlacementRecordHeaderSize = 16;

// Path payloads (kinds 7, 8 and 9) as stored: the texts go through the reference table.
struct PathGroupPayloadFields {
    std::string model;  // empty: reference -1
    int32_t densityTimesTen = 0;
    int32_t kind = 0;
};
struct PathNodePayloadFields {
    float position[3] = {};
    uint32_t groupUid = 0;
    uint16_t radiusHundredths = 0;
};
struct PathEdgePayloadFields {
    uint32_t groupUid = 0;
    uint32_t flags = 0;
    int32_t densityFactor = 0;
    std::string model;  // empty: reference -1
    uint32_t node0 = 0, node1 = 0;
    uint16_t halfWidth0 = 0, halfWidth1 = 0;
    int32_t actionValue = 0;  // the word after the half-widths (an action edge's value)
};
// Each writes a record header and its payload; returns the header's place. The payload is at header + 16.
size_t WritePathGroupRecord(PlacementDataWriter& w, uint32_t uid, const PathGroupPayloadFields& fields);
size_t WritePathNodeRecord(PlacementDataWriter& w, uint32_t uid, const PathNodePayloadFields& fields);
// The same with the node's name text (bytes as given; empty: reference -1).
size_t WritePathNodeRecord(PlacementDataWriter& w, uint32_t uid, const PathNodePayloadFields& fields,
                           const std::string& name);
size_t WritePathEdgeRecord(PlacementDataWriter& w, uint32_t uid, const PathEdgePayloadFields& fields);

// A generic payload (0x34 bytes) whose parameter words follow it; references are table indexes (-1 none).
struct GenericPayloadFields {
    uint32_t references[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    uint32_t value = 0;
    std::vector<uint32_t> words;  // the parameter block, placed right after the payload
    uint32_t secondBlock = 0, thirdBlock = 0;  // payload-relative offsets as stored
};
// Writes the payload and its words; returns the payload's place.
size_t WriteGenericPayload(PlacementDataWriter& w, const GenericPayloadFields& fields);

}  // namespace test_support
