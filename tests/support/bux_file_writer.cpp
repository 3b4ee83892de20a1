/*
 * Serialises blueprints and placement tables as big-endian words. BuxChunkWriter appends to one
 * buffer and keeps a stack of the start offsets of open chunks, so nested Begin and End calls must
 * pair up; a size is filled in when its chunk closes. The layout table uses no chunks, just a
 * header and fixed-length records.
 */
#include "tests/support/bux_file_writer.h"

#include <cstring>

namespace zelk_test {

namespace {

// Overwrites four bytes that must already exist; BuxAppend32 grows the buffer first for that
// reason.
void BuxPut32(Bytes& out, size_t at, uint32_t v) {
    out[at] = uint8_t(v >> 24);
    out[at + 1] = uint8_t(v >> 16);
    out[at + 2] = uint8_t(v >> 8);
    out[at + 3] = uint8_t(v);
}

void BuxAppend32(Bytes& out, uint32_t v) {
    out.resize(out.size() + 4);
    BuxPut32(out, out.size() - 4, v);
}

}  // namespace

// The header is 16 bytes: the tag, the size at +4, and eight bytes left zero.
void BuxChunkWriter::Begin(const char tag[5]) {
    open_.push_back(out_.size());
    for (int i = 0; i < 4; ++i) out_.push_back(uint8_t(tag[i]));
    for (int i = 0; i < 12; ++i) out_.push_back(0);
}

void BuxChunkWriter::End(int64_t forced_size) {
    const size_t start = open_.back();
    open_.pop_back();
    // The size counts the chunk's own header, so a 4-byte payload gives 20. A forced size changes
    // this field alone; enclosing chunks still measure the bytes really present. Calling End with
    // no open chunk is invalid, as the stack would be empty.
    BuxPut32(out_, start + 4, forced_size >= 0 ? uint32_t(forced_size) : uint32_t(out_.size() - start));
}

void BuxChunkWriter::U32(uint32_t v) { BuxAppend32(out_, v); }

void BuxChunkWriter::F32(float v) {
    uint32_t w;
    std::memcpy(&w, &v, 4);
    BuxAppend32(out_, w);
}

void BuxChunkWriter::V4(const Vec4& v) {
    for (float f : v) F32(f);
}

void BuxChunkWriter::Raw(const Bytes& b) { out_.insert(out_.end(), b.begin(), b.end()); }

void BuxChunkWriter::Chunk(const char tag[5], const Bytes& payload) {
    Begin(tag);
    Raw(payload);
    End();
}

void WriteBuxBlueprint(BuxChunkWriter& w, const BuxBlueprintSpec& b) {
    w.Begin("BLP0");
    w.Begin("FLG0");
    w.U32(b.flags);
    w.End();
    w.Begin("ATR0");
    w.U32(b.kind);
    w.End();

    w.Begin("NAM0");
    {
        Bytes text(b.name.begin(), b.name.end());
        if (!b.unterminated_name) text.push_back(0);
        const uint32_t n = uint32_t(text.size());
        w.U32(b.name_length_override >= 0 ? uint32_t(b.name_length_override) : n);
        // The padding to an even length comes after the count was taken: "ab" with its NUL stores
        // 3 and occupies 4 bytes. An unterminated "piece" stores 5, so the padding zero lies
        // outside the counted text.
        if ((n & 1u) != 0) text.push_back(0);
        w.Raw(text);
    }
    w.End();

    w.Begin("TRS0");
    w.V4(b.translation);
    w.V4(b.rotation);
    w.V4(b.scale);
    w.End();

    w.Begin("CVT0");
    w.U32(b.vertex_count_override >= 0 ? uint32_t(b.vertex_count_override) : uint32_t(b.vertices.size()));
    for (const Vec4& v : b.vertices) w.V4(v);
    w.End();

    w.Begin("PHY0");
    w.F32(b.phy0);
    w.F32(b.phy1);
    w.F32(b.mass);
    w.U32(0);
    w.U32(b.group);
    w.U32(b.mask);
    w.U32(0);
    w.U32(0);
    w.V4(b.com);
    for (int i = 0; i < 4; ++i) w.U32(0);
    for (const Vec4& row : b.inertia) w.V4(row);
    // The override names payload bytes and 16 is added for the header, so 0 writes a size of 16.
    // The 128 payload bytes are still written.
    w.End(b.physics_bytes_override >= 0 ? 16 + b.physics_bytes_override : -1);

    w.Begin("BND0");
    w.V4(b.bounds_min);
    w.V4(b.bounds_size);
    w.F32(b.radius);
    for (int i = 0; i < 7; ++i) w.U32(0);
    w.End(b.bounds_bytes_override >= 0 ? 16 + b.bounds_bytes_override : -1);

    w.Begin("GRD0");
    w.U32(b.nx);
    w.U32(b.ny);
    w.U32(b.nz);
    w.F32(b.cell);
    // The count comes from the dimensions, not from cells.size(), so the caller has to supply nx *
    // ny * nz cells for the two to agree.
    w.U32(b.cell_count_override >= 0 ? uint32_t(b.cell_count_override) : b.nx * b.ny * b.nz);
    for (int i = 0; i < 3; ++i) w.U32(0);
    for (const Vec4& c : b.cells) w.V4(c);
    w.End();
    w.End();
}

Bytes WriteBuxFile(const std::vector<BuxBlueprintSpec>& blueprints, bool with_unknown_chunk) {
    BuxChunkWriter w;
    w.Begin("BUX0");
    w.Chunk("REV0", Bytes{0, 0, 0, 1});
    if (with_unknown_chunk) w.Chunk("XTRA", Bytes(24, 0xAB));
    for (const BuxBlueprintSpec& b : blueprints) WriteBuxBlueprint(w, b);
    w.End();
    return w.bytes();
}

Bytes WriteBuxLayout(const std::vector<BuxLayoutRecord>& records, int64_t count_override,
                     std::array<uint32_t, 8> header) {
    // The header was passed by value, so the caller's array keeps its own word 2. Each record is
    // eight words, making the table 32 + 32 * n bytes long.
    header[2] = count_override >= 0 ? uint32_t(count_override) : uint32_t(records.size());
    Bytes out;
    for (uint32_t w : header) BuxAppend32(out, w);
    for (const BuxLayoutRecord& r : records) {
        BuxAppend32(out, uint32_t(r.kind));
        for (int32_t v : r.position) BuxAppend32(out, uint32_t(v));
        for (int32_t v : r.rotation) BuxAppend32(out, uint32_t(v));
    }
    return out;
}

}  // namespace zelk_test
