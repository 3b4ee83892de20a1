// Builds chase project section images for tests: the 96-byte header (byte-order flag at 5, count at 16, link
// name at 32), the record offset table and the typed records, in either byte order. Options describe bad
// files: a count that claims more records, an offset entry pointing elsewhere, a cut image.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zelk_test {

struct ChaseVec {
    float x = 0, y = 0, z = 0, w = 0;
};

class ChaseSectionWriter {
public:
    ChaseSectionWriter& Link(const std::string& name) {
        link_ = name;
        return *this;
    }
    ChaseSectionWriter& PathPoint(uint32_t id, ChaseVec at, uint32_t flags = 0, uint32_t linkedId = 0);
    ChaseSectionWriter& FreePathPoint(uint32_t id, ChaseVec at, uint32_t flags = 0, uint32_t escape = 0);
    ChaseSectionWriter& Area(uint32_t id, ChaseVec centre, ChaseVec half, float yawDegrees = 0);
    ChaseSectionWriter& Shutter(uint32_t id, ChaseVec at, float halfWidth, float yawDegrees);
    ChaseSectionWriter& Arm(uint32_t id, ChaseVec at, const std::string& name, uint32_t flags,
                            ChaseVec rotation = {0, 0, 0, 1});
    ChaseSectionWriter& PathDefinition(uint32_t id, uint32_t flags, uint32_t loopId);
    ChaseSectionWriter& Chaser(uint32_t id, ChaseVec at, const std::string& display, const std::string& model,
                               uint16_t value80, uint8_t byte82, uint8_t byte83, uint32_t heading, uint32_t controlId,
                               const std::string& name, int32_t word3 = 7);
    ChaseSectionWriter& VoiceLine(uint32_t id, int32_t lineIndex, uint32_t kind);
    ChaseSectionWriter& FlagToken(const std::string& group, uint32_t expected);
    ChaseSectionWriter& Operator(uint32_t op);
    ChaseSectionWriter& Number(int32_t value);
    ChaseSectionWriter& String(const std::string& text);
    ChaseSectionWriter& Name(const std::string& text);
    ChaseSectionWriter& PathLink(uint32_t id, uint32_t end0, uint32_t end1, uint32_t attributes, uint16_t mask0,
                                 uint16_t mask1);
    ChaseSectionWriter& WalkerSetting(uint32_t id, ChaseVec at, uint32_t seed, uint32_t flags, uint32_t entityId = 0);
    ChaseSectionWriter& Walker(uint32_t id, ChaseVec at, const std::string& name);
    // A record of any type with only the header.
    ChaseSectionWriter& Bare(uint32_t type, uint32_t id);
    // A zero entry in the offset table (no record).
    ChaseSectionWriter& Empty();

    struct Options {
        int64_t count = -1;                     // replaces the header's count
        std::vector<std::pair<uint32_t, uint32_t>> offsets;  // (entry, value) replacements
        int64_t cutTo = -1;                     // the image is cut to this many bytes
    };
    std::vector<uint8_t> Build(bool bigEndian) const { return Build(bigEndian, Options{}); }
    std::vector<uint8_t> Build(bool bigEndian, const Options& options) const;

private:
    struct Field {
        uint32_t at;
        uint8_t size;  // 2 or 4: swapped for big-endian images
    };
    struct Record {
        std::vector<uint8_t> bytes;  // little-endian
        std::vector<Field> fields;
        bool empty = false;
    };
    Record& Start(uint32_t type, uint32_t id, ChaseVec at, uint32_t bodyBytes, int32_t word3 = 0);
    static void Put32(Record& r, uint32_t at, uint32_t v);
    static void PutF(Record& r, uint32_t at, float v);
    static void Put16(Record& r, uint32_t at, uint16_t v);
    static void PutText(Record& r, uint32_t at, const std::string& text, uint32_t room);

    std::string link_;
    std::vector<Record> records_;
    uint32_t tokenIds_ = 1000;
};

}  // namespace zelk_test
