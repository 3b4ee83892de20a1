/*
 * Lays out placement data as raw bytes in two ways. The command-record functions build one record
 * with its texts behind it, each reached by an offset counted from its own field.
 * PlacementDataWriter instead grows a shared block in which payloads hold indexes into a reference
 * table, and the path and generic functions fill that block through it. Code passes places in the
 * block rather than pointers, because growth may move the bytes. Finish comes last, since it
 * appends the table behind everything reserved so far.
 */
#include "tests/support/wanderer_placement_writer.h"

#include <cstring>

namespace test_support {

namespace {

void WandererPut32(std::vector<uint8_t>& out, size_t at, uint32_t v, bool bigEndian) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (bigEndian ? 24 - 8 * i : 8 * i));
}

// Writes the record at `lead`, leaving the bytes before it zero for the caller to fill. The fixed
// part is sized first because texts are appended at the end of the buffer, and the whole result,
// lead included, is padded to a multiple of 4.
std::vector<uint8_t> WandererRecordBytes(const WandererCommandRecordSpec& spec, size_t lead, bool bigEndian) {
    bool anyProp = false;
    for (const std::string& prop : spec.props) anyProp = anyProp || !prop.empty();
    // The fields from 60 to 79 exist only in the long form. In the short form the first text
    // starts at 60, so a prop offset or collision byte written there would land in text.
    const size_t record = spec.hasCollisionOffset || anyProp ? 80 : 60;
    std::vector<uint8_t> out(lead + record, 0);
    if (spec.hasCollisionOffset) {
        out[lead + 43] = 1;
        for (int i = 0; i < 4; ++i) out[lead + 76 + size_t(i)] = uint8_t(spec.collisionOffset[i]);
    }
    // Stores the distance from the field to the text, so `lead` cancels out: "Idle" in a short
    // record starts at 60 and its field at 16 gets 60 - 16 = 44, whatever the lead.
    auto addText = [&](const std::string& text, size_t field) {
        const size_t at = out.size();
        out.insert(out.end(), text.begin(), text.end());
        out.push_back(0);
        WandererPut32(out, lead + field, uint32_t(at - (lead + field)), bigEndian);
    };
    for (int i = 0; i < 3; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &spec.position[i], 4);
        WandererPut32(out, lead + 4 * size_t(i), bits, bigEndian);
    }
    out[lead + 12 + (bigEndian ? 1 : 0)] = uint8_t(spec.heading);
    out[lead + 12 + (bigEndian ? 0 : 1)] = uint8_t(spec.heading >> 8);
    WandererPut32(out, lead + 32, spec.placementFlags, bigEndian);
    WandererPut32(out, lead + 36, spec.pathGroup, bigEndian);
    out[lead + 40] = spec.variation;
    out[lead + 41] = spec.groupKind;
    // An empty chip name still gets an offset to a lone zero byte; only noChipName leaves the
    // offset 0. The model and data texts differ, as being empty is enough to leave theirs 0.
    if (!spec.noChipName) addText(spec.chipName, 16);
    if (!spec.model.empty()) addText(spec.model, 20);
    if (!spec.data.empty()) addText(spec.data, 24);
    addText(spec.actionSet, 28);
    for (size_t i = 0; i < 4; ++i)
        if (!spec.props[i].empty()) addText(spec.props[i], 60 + 4 * i);
    for (int i = 0; i < 4; ++i) WandererPut32(out, lead + 44 + 4 * size_t(i), spec.words[i], bigEndian);
    while (out.size() % 4 != 0) out.push_back(0);
    return out;
}

}  // namespace

std::vector<uint8_t> WriteWandererCommandRecord(const WandererCommandRecordSpec& spec, size_t lead) {
    return WandererRecordBytes(spec, lead, false);
}

std::vector<uint8_t> WriteWandererPlacement(uint32_t id, const WandererCommandRecordSpec& spec, bool bigEndian,
                                            uint8_t recordFlags) {
    // The header size serves as the lead, so the record is built in its final place and the header
    // is filled in front of it afterwards.
    std::vector<uint8_t> out = WandererRecordBytes(spec, kWandererPlacementHeaderSize, bigEndian);
    std::memcpy(out.data(), &id, 4);
    // The header's own words stay in the machine's order: the record set reads them before any fix-up.
    const uint32_t offset = uint32_t(kWandererPlacementHeaderSize - 8);
    std::memcpy(out.data() + 8, &offset, 4);
    out[12] = recordFlags;
    return out;
}

}  // namespace test_support

namespace test_support {

// Rounds the end up to a multiple of 4 before growing, so a block of 5 bytes puts the next piece
// at 8. The gap and the new bytes are zero, which lets callers write only the fields that matter.
size_t PlacementDataWriter::Reserve(size_t size) {
    const size_t at = (m_data.size() + 3) & ~size_t(3);
    m_data.resize(at + size, 0);
    return at;
}

// The extra reserved byte stays zero and ends the text.
size_t PlacementDataWriter::AddText(const std::string& text) {
    const size_t at = Reserve(text.size() + 1);
    std::memcpy(m_data.data() + at, text.data(), text.size());
    return at;
}

// Only the target is kept here, because the entry's own place, which its offset depends on, is
// unknown until Finish. Equal targets are not merged; each call gives a new index.
uint32_t PlacementDataWriter::AddReference(size_t target) {
    m_targets.push_back(target);
    return uint32_t(m_targets.size() - 1);
}

size_t PlacementDataWriter::AddRecordHeader(uint32_t uid, size_t payload) {
    const size_t at = Reserve(kPlacementRecordHeaderSize);
    SetHeader(at, uid, payload);
    return at;
}

// The uid and offset are in machine order, unlike the payload words that Put32 writes. The offset
// is signed, so the payload may come first: a header at 40 with its payload at 8 stores 8 - 48 =
// -40. Place 0 means no payload, so a real one must not start there.
void PlacementDataWriter::SetHeader(size_t at, uint32_t uid, size_t payload) {
    std::memcpy(m_data.data() + at, &uid, 4);
    const int32_t offset = payload == 0 ? 0 : int32_t(int64_t(payload) - int64_t(at + 8));
    std::memcpy(m_data.data() + at + 8, &offset, 4);
}

void PlacementDataWriter::Put32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) m_data[at + i] = uint8_t(v >> (24 - 8 * i));
}
void PlacementDataWriter::Put16(size_t at, uint16_t v) {
    m_data[at] = uint8_t(v >> 8);
    m_data[at + 1] = uint8_t(v);
}
void PlacementDataWriter::PutFloat(size_t at, float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    Put32(at, u);
}

// Works on a copy, so the writer can take more data and be finished again. Each call recomputes
// the offsets, because the table moves as the block grows.
std::vector<uint8_t> PlacementDataWriter::Finish(size_t* tableOffset, uint32_t* tableCount) const {
    std::vector<uint8_t> out = m_data;
    out.resize((out.size() + 3) & ~size_t(3), 0);
    const size_t table = out.size();
    for (size_t i = 0; i < m_targets.size(); ++i) {
        const size_t entry = table + 4 * i;
        // With the table at 40, entry 1 sits at 44, and a target at 8 gives 8 - 44 = -36.
        const int32_t rel = m_targets[i] == kNoReferenceTarget ? 0 : int32_t(int64_t(m_targets[i]) - int64_t(entry));
        out.resize(entry + 4);
        std::memcpy(out.data() + entry, &rel, 4);
    }
    if (tableOffset != nullptr) *tableOffset = table;
    if (tableCount != nullptr) *tableCount = uint32_t(m_targets.size());
    return out;
}

namespace {

uint32_t PathWriterTextRef(PlacementDataWriter& w, const std::string& text) {
    if (text.empty()) return 0xFFFFFFFFu;
    return w.AddReference(w.AddText(text));
}

// A header followed directly by a payload of `size` bytes; returns the header's place.
size_t PathWriterRecord(PlacementDataWriter& w, uint32_t uid, size_t size, size_t* payload) {
    // Reserving both parts at once keeps them adjacent, so the header's offset is always 8.
    const size_t header = w.Reserve(kPlacementRecordHeaderSize + size);
    *payload = header + kPlacementRecordHeaderSize;
    w.SetHeader(header, uid, *payload);
    return header;
}

}  // namespace

size_t WritePathGroupRecord(PlacementDataWriter& w, uint32_t uid, const PathGroupPayloadFields& fields) {
    size_t payload = 0;
    const size_t header = PathWriterRecord(w, uid, 0x34 + 8, &payload);
    // Adding the text may reallocate the block, but `payload` is a place and stays valid for the
    // writes below.
    const uint32_t model = PathWriterTextRef(w, fields.model);  // texts follow their record
    w.Put32(payload + 0x10, 0xFFFFFFFFu);
    w.Put32(payload + 0x14, model);
    w.Put32(payload + 0x18, 0xFFFFFFFFu);
    // The number of parameter words, here the density and the kind.
    w.Put16(payload + 0x20, 2);
    w.Put32(payload + 0x24, 0x34);  // the parameter words follow the generic part
    w.Put32(payload + 0x34, uint32_t(fields.densityTimesTen));
    w.Put32(payload + 0x38, uint32_t(fields.kind));
    return header;
}

size_t WritePathNodeRecord(PlacementDataWriter& w, uint32_t uid, const PathNodePayloadFields& fields) {
    return WritePathNodeRecord(w, uid, fields, std::string());
}

size_t WritePathNodeRecord(PlacementDataWriter& w, uint32_t uid, const PathNodePayloadFields& fields,
                           const std::string& name) {
    size_t payload = 0;
    const size_t header = PathWriterRecord(w, uid, 0x1C, &payload);
    const uint32_t nameRef = PathWriterTextRef(w, name);
    for (int i = 0; i < 3; ++i) w.PutFloat(payload + 4 * i, fields.position[i]);
    w.Put32(payload + 0x10, fields.groupUid);
    w.Put32(payload + 0x14, nameRef);
    w.Put16(payload + 0x18, fields.radiusHundredths);
    return header;
}

size_t WritePathEdgeRecord(PlacementDataWriter& w, uint32_t uid, const PathEdgePayloadFields& fields) {
    size_t payload = 0;
    const size_t header = PathWriterRecord(w, uid, 0x30, &payload);
    const uint32_t model = PathWriterTextRef(w, fields.model);
    w.Put32(payload + 0x10, fields.groupUid);
    w.Put32(payload + 0x14, fields.flags);
    w.Put32(payload + 0x18, uint32_t(fields.densityFactor));
    w.Put32(payload + 0x1C, model);
    w.Put32(payload + 0x20, fields.node0);
    w.Put32(payload + 0x24, fields.node1);
    w.Put16(payload + 0x28, fields.halfWidth0);
    w.Put16(payload + 0x2A, fields.halfWidth1);
    w.Put32(payload + 0x2C, uint32_t(fields.actionValue));
    return header;
}

// Writes no header; the caller links one to the returned place. The second and third block offsets
// are stored as given, without reserving anything for them.
size_t WriteGenericPayload(PlacementDataWriter& w, const GenericPayloadFields& fields) {
    const size_t payload = w.Reserve(0x34 + 4 * fields.words.size());
    for (int i = 0; i < 3; ++i) w.Put32(payload + 0x10 + 4 * i, fields.references[i]);
    w.Put32(payload + 0x1C, fields.value);
    w.Put16(payload + 0x20, uint16_t(fields.words.size()));
    w.Put32(payload + 0x24, fields.words.empty() ? 0 : 0x34);
    w.Put32(payload + 0x28, fields.secondBlock);
    w.Put32(payload + 0x2C, fields.thirdBlock);
    for (size_t i = 0; i < fields.words.size(); ++i) w.Put32(payload + 0x34 + 4 * i, fields.words[i]);
    return payload;
}

}  // namespace test_support
