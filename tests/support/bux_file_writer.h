// Builds the crane game's rigid-body files in memory for tests, written here word by word so that a test
// does not read back what the game's own writer made: big-endian tagged chunks (".bux") and the flat
// big-endian 16.16 placement tables (".bux_layout"). Sizes and counts can be set wrong on purpose.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

using Bytes = std::vector<uint8_t>;
using Vec4 = std::array<float, 4>;

// Chunks nest: Begin writes a header whose size End fills in (unless a size was forced).
class BuxChunkWriter {
public:
    void Begin(const char tag[5]);
    // Closes the innermost chunk; forced_size (>= 0) is written in place of the true size.
    void End(int64_t forced_size = -1);
    void U32(uint32_t v);
    void F32(float v);
    void V4(const Vec4& v);
    void Raw(const Bytes& b);
    // A whole chunk with the payload given.
    void Chunk(const char tag[5], const Bytes& payload);
    const Bytes& bytes() const { return out_; }

private:
    Bytes out_;
    std::vector<size_t> open_;
};

struct BuxBlueprintSpec {
    uint32_t flags = 0;
    uint32_t kind = 0;
    std::string name = "piece";
    Vec4 translation{}, rotation{0, 0, 0, 1}, scale{1, 1, 1, 0};
    std::vector<Vec4> vertices;
    float phy0 = 0.0f, phy1 = 0.0f, mass = 1.0f;
    uint32_t group = 0, mask = 0xFFFF;
    Vec4 com{};
    std::array<Vec4, 4> inertia{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    Vec4 bounds_min{}, bounds_size{};
    float radius = 0.0f;
    uint32_t nx = 0, ny = 0, nz = 0;
    float cell = 0.0f;
    std::vector<Vec4> cells;
    // Damage on purpose (-1: the true value).
    int64_t vertex_count_override = -1, cell_count_override = -1, name_length_override = -1;
    int64_t physics_bytes_override = -1, bounds_bytes_override = -1;
    bool unterminated_name = false;
};

// One "BLP0" chunk with its eight children.
void WriteBuxBlueprint(BuxChunkWriter& w, const BuxBlueprintSpec& b);
// "BUX0" holding "REV0", optionally one chunk of an unknown tag, then the blueprints.
Bytes WriteBuxFile(const std::vector<BuxBlueprintSpec>& blueprints, bool with_unknown_chunk = false);

struct BuxLayoutRecord {
    int32_t kind = -1;
    std::array<int32_t, 3> position{};     // 16.16
    std::array<int32_t, 4> rotation{};     // 16.16
};

// Header words 0-7 (word 2 = the record count unless count_override >= 0), then the records.
Bytes WriteBuxLayout(const std::vector<BuxLayoutRecord>& records, int64_t count_override = -1,
                     std::array<uint32_t, 8> header = {});

}  // namespace zelk_test
