/*
 * Checks the in-place preparation of model files: gmd_header_fixup swaps big-endian data, turns
 * table offsets into offsets from their own field, and returns 0 when it did the work, 1 when the
 * data was prepared before and kGsFail when it refuses. full_spec() describes a model with the
 * tables filled, and the writer produces it either as a file or already prepared, so the tests can
 * compare whole buffers. The refusal tests damage one part of a file at a time and expect the
 * bytes to stay as they were.
 */
#include "engine/model/gmd_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/gs/gs_context.h"
#include "engine/model/model_instance.h"
#include "tests/support/gmd_writer.h"

namespace {
namespace gmd_format_test_detail {

using namespace vqd;
using zelk_test::gmd_build;
using zelk_test::gmd_build_file;
using zelk_test::gmd_build_file_big;
using zelk_test::gmd_spec;

// Reads in the machine's own byte order, so on a little-endian machine it suits little-endian
// files and prepared data, not raw big-endian files. memcpy allows any alignment, but nothing
// checks that at + 4 stays inside the vector.
uint32_t get32(const std::vector<uint8_t>& v, size_t at) {
    uint32_t x;
    std::memcpy(&x, &v[at], 4);
    return x;
}
void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) { std::memcpy(&v[at], &x, 4); }

// A model that fills every table: skinned vertices with float, half and byte elements, both index forms,
// palettes, objects with mesh lists, materials with colours and both extensions, names and values.
gmd_spec full_spec(uint32_t version = 0x40002) {
    gmd_spec s;
    s.name = "Sample_Model";
    s.version = version;
    s.textures = {"tex_a", "tex_b"};
    s.effects = {"fx"};
    s.nodes = {{1, 0xFFFF, 2, 1, "root", {1, 2, 3, 4}}, {0xFFFF, 2, 0, 2, "arm", {}}, {0xFFFF, 0xFFFF, 0, 0, "hand", {}}};
    s.bones = 2;
    s.bone_matrices = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 1, 1, 1}};
    // Position, four byte weights, indices, half normal, float colour, two sets: 12+4+4+8+16+16 = 60.
    const uint64_t format = 3 | 4u << 4 | 3u << 7 | 1u << 9 | 1u << 10 | 1u << 11 | 1u << 21 | 2ull << 28;
    zelk_test::gmd_vertex_buffer vb{format, 4, {}};
    // The bytes go 3, 10, 17 and so on, modulo 256. Since 7 is odd, the 240 values are all
    // different, so a byte swapped to the wrong place or left unswapped changes the result.
    for (int i = 0; i < 4 * 60; ++i) vb.data.push_back(uint8_t(i * 7 + 3));
    // The second buffer has a position and nothing else, so one file holds vertices of 60 and of
    // 12 bytes and each buffer must be converted by its own format.
    s.vertex_buffers = {vb, zelk_test::gmd_vertex_buffer{3, 3, {}}};
    // Positions 0 to 5 are list indices, 6 to 9 are the strip of mesh 0 and 11 to 13 the strip of
    // mesh 1. The 0xFFFF at position 10 belongs to neither strip.
    s.indices = {0, 1, 2, 1, 2, 3, 0, 1, 2, 3, 0xFFFF, 0, 1, 2};
    s.mesh_list = {{0, 0, 4, 6, 0, 4, 6, 1, 0, 0, 0, 0, 0}, {1, 1, 3, 3, 0, 3, 11, 0, 0, 2, 0, 0, 1}};
    s.palettes = {2, 0, 1};
    s.materials.resize(2);
    s.materials[0].flags = 8;
    s.materials[0].groups[0][0] = 2;
    s.materials[0].groups[0][1] = 2;
    s.materials[0].p[0] = 10, s.materials[0].p[1] = 1, s.materials[0].p[2] = 64;
    s.materials[0].texture_slots = 2;
    s.materials[0].textures[1] = 1;
    s.materials[0].factors[0] = 0.5f;
    s.materials[0].p3 = 2.0f;
    s.materials[0].p4 = 3.0f;
    s.materials[0].pulse_a[0] = 0x3C00;
    s.materials[0].pulse_b[0] = 0x4000;
    s.materials[0].values_b[3] = 0x3800;
    // Different values in all 64 bytes make any reordering of the constants visible.
    for (int i = 0; i < 64; ++i) s.materials[1].constants[i] = uint8_t(i);
    s.materials[1].colour = 1;
    s.colours = {{{0x00, 0x3C, 0x00, 0x40, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
                 {{0x11, 0x22, 0x33, 0x44, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}}};
    zelk_test::gmd_object o{0, 2, 0, {}};
    for (int i = 0; i < 12; ++i) o.bounds[i] = float(i);
    s.objects = {o};
    s.object_mesh_lists = {2, 0, 0, 0, 7, 0, 0, 0, 8, 0, 1, 0};
    s.values = {5, 6, 7};
    for (int i = 0; i < 12; ++i) s.bounds[i] = float(i + 1);
    return s;
}

TEST(GmdFormat, BothByteOrdersPrepareToTheSameData) {
    // Extension B is present from 0x20004 on.
    for (uint32_t version : {0x20003u, 0x20004u, 0x40002u}) {
        gmd_spec spec = full_spec(version);
        // Before 0x30007 preparation takes each mesh's lowest index from its strip (index 0 for both).
        if (version < 0x30007) spec.mesh_list[1].lowest_index = 0;
        // The expected bytes are built once for each version, and all four files below must end up
        // equal to them.
        const std::vector<uint8_t> prepared = gmd_build(spec);
        struct Case {
            const char* what;
            std::vector<uint8_t> file;
        };
        // The byte order of the vertices is recorded apart from that of the tables, so the two
        // mixed files check that neither is converted on the strength of the other.
        const Case cases[] = {
            {"little-endian", gmd_build_file(spec)},
            {"big-endian", gmd_build_file_big(spec)},
            {"big-endian tables, little-endian vertices", gmd_build_file(spec, {true, 32})},
            {"little-endian tables, big-endian vertices", gmd_build_file(spec, {false, 6})},
        };
        for (const Case& c : cases) {
            std::vector<uint8_t> file = c.file;
            // Preparation works in place and cannot grow the file, so the sizes must agree before
            // the contents can.
            ASSERT_EQ(file.size(), prepared.size()) << c.what;
            // Makes sure there is something to do; otherwise a fixup that left the file alone
            // would pass.
            EXPECT_NE(file, prepared) << c.what;
            ASSERT_EQ(gmd_header_fixup(file.data(), file.size()), 0) << c.what;
            EXPECT_EQ(file, prepared) << c.what << " " << version;
            EXPECT_TRUE(gmd_is_prepared(file.data(), file.size())) << c.what << " " << version;
        }
    }
}

// Words a big-endian file stores swapped like any other: the header word at 12 and the word at 16 of each
// extension B record read the same once prepared as in the little-endian twin.
TEST(GmdFormat, HeaderAndExtensionWordsAreSwappedToo) {
    struct Case {
        const char* what;
        size_t (*at)(const std::vector<uint8_t>& little);
    };
    // The extension B records are 128 bytes apart, so the last case reaches word 16 of the record
    // for the second material.
    const Case cases[] = {
        {"header word 12", [](const std::vector<uint8_t>&) -> size_t { return 12; }},
        {"extension B word 16", [](const std::vector<uint8_t>& f) -> size_t { return get32(f, kGmdMaterialExtB) + 16; }},
        {"second extension B record's word 16",
         [](const std::vector<uint8_t>& f) -> size_t { return get32(f, kGmdMaterialExtB) + 128 + 16; }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> little = gmd_build_file(full_spec());
        std::vector<uint8_t> big = gmd_build_file_big(full_spec());
        // The position is worked out from the little-endian file, where get32 can read the offset.
        // It holds for the big-endian file too, as both have the same layout.
        const size_t at = c.at(little);
        const uint8_t word[4] = {0x11, 0x22, 0x33, 0x44};
        for (int i = 0; i < 4; ++i) {
            little[at + i] = word[i];
            // The big-endian file gets 44 33 22 11 where the other has 11 22 33 44, so both store
            // the value 0x44332211.
            big[at + i] = word[3 - i];
        }
        ASSERT_EQ(gmd_header_fixup(little.data(), little.size()), 0) << c.what;
        ASSERT_EQ(gmd_header_fixup(big.data(), big.size()), 0) << c.what;
        EXPECT_EQ(get32(big, at), get32(little, at)) << c.what;
        // Comparing the whole files also shows that no neighbouring word was swapped twice or
        // missed.
        EXPECT_EQ(big, little) << c.what;
    }
}

// Files older than 0x20004 have no extension B: the word where its offset would be is not an offset.
TEST(GmdFormat, OlderFilesKeepTheWordWhereExtensionBWouldBe) {
    std::vector<uint8_t> file = gmd_build_file(full_spec(0x20003));
    // Taken as an offset, this word would be rewritten relative to its field and no longer read
    // 0x1234.
    put32(file, kGmdMaterialExtB, 0x1234);
    ASSERT_EQ(gmd_header_fixup(file.data(), file.size()), 0);
    EXPECT_EQ(get32(file, kGmdMaterialExtB), 0x1234u);
}

// A buffer too short for the header is neither prepared nor preparable, whatever its flag byte says.
TEST(GmdFormat, ShortBufferIsNeverTakenAsPrepared) {
    std::vector<uint8_t> file = gmd_build_file(full_spec());
    ASSERT_EQ(gmd_header_fixup(file.data(), file.size()), 0);
    // The copy comes from a prepared file and stops one byte before the header is complete, so the
    // length has to be checked before the mark is believed.
    std::vector<uint8_t> part(file.begin(), file.begin() + kGmdHeaderBytes - 1);
    EXPECT_FALSE(gmd_is_prepared(part.data(), part.size()));
    EXPECT_EQ(gmd_header_fixup(part.data(), part.size()), kGsFail);
}

TEST(GmdFormat, EmptyTableAtTheVeryEndIsAccepted) {
    std::vector<uint8_t> file = gmd_build_file(full_spec());
    // The table starts at the first byte after the file and has no entries, so no byte outside is
    // needed. The pointer returned below is one past the end and must not be read through.
    put32(file, kGmdValueTable, uint32_t(file.size()));
    put32(file, kGmdValueTable + 4, 0);
    ASSERT_EQ(gmd_header_fixup(file.data(), file.size()), 0);
    const cgs_gmd_view view{file.data(), file.size()};
    const uint8_t* first;
    uint32_t count;
    ASSERT_TRUE(view.table(kGmdValueTable, 2, &first, &count));
    EXPECT_EQ(first, file.data() + file.size());
    EXPECT_EQ(count, 0u);
}

TEST(GmdFormat, PreparingTwiceChangesNothing) {
    std::vector<uint8_t> file = gmd_build_file_big(full_spec());
    ASSERT_EQ(gmd_header_fixup(file.data(), file.size()), 0);
    const std::vector<uint8_t> once = file;
    // A second pass over the same data would swap the words back and shift the offsets again, so
    // the call has to notice the mark and return 1.
    EXPECT_EQ(gmd_header_fixup(file.data(), file.size()), 1);
    EXPECT_EQ(file, once);
}

TEST(GmdFormat, AbsentTablesStayAbsent) {
    gmd_spec spec;
    spec.meshes = 0;  // a skeleton-only model
    spec.nodes = {{}};
    for (bool big : {false, true}) {
        std::vector<uint8_t> file = gmd_build_file(spec, {big, uint8_t(big ? 2 : 0)});
        // Offset 0 means that there is no table. It must stay 0 and not become 0 minus the field's
        // position, which would look like a real offset.
        EXPECT_EQ(get32(file, kGmdMeshTable), 0u);
        ASSERT_EQ(gmd_header_fixup(file.data(), file.size()), 0) << big;
        for (uint32_t field : {kGmdMeshTable, kGmdVertexBufferTable, kGmdVertexData, kGmdIndexData, kGmdPaletteLists})
            EXPECT_EQ(get32(file, field), 0u) << field;
        EXPECT_NE(get32(file, kGmdNodeTable), 0u);
        const cgs_gmd_view view{file.data(), file.size()};
        const uint8_t* first;
        uint32_t count;
        // An absent table is a success with a null pointer and no entries, which keeps it apart
        // from a table that lies outside the data.
        ASSERT_TRUE(view.table(kGmdMeshTable, 64, &first, &count));
        EXPECT_EQ(first, nullptr);
        EXPECT_EQ(count, 0u);
    }
}

TEST(GmdFormat, OldVersionsTakeTheLowestIndexFromTheStrip) {
    // The two versions on either side of the change: 0x30006 takes the value from the strip,
    // 0x30007 keeps what the file says.
    for (uint32_t version : {0x30006u, 0x30007u}) {
        gmd_spec spec = full_spec(version);
        spec.mesh_list[0].lowest_index = 9;  // the strip of mesh 0 starts with index 2 (at 6)
        spec.mesh_list[1].lowest_index = 9;  // the strip of mesh 1 starts with index 0 (at 11)
        // The strip of mesh 0 is now 2, 1, 2, 3. Its smallest index is 1 but the expected result
        // is 2, so the value taken is the strip's first index, not its minimum.
        spec.indices[6] = 2;
        // A mesh drawn from its list only still names where its strip would start: index 3 (at 9).
        zelk_test::gmd_mesh list_only = spec.mesh_list[1];
        list_only.strip_count = 0;
        // Position 9 holds index 3. With no strip indices to draw, the old version still reads
        // this place, so 3 is expected below.
        list_only.strip_first = 9;
        list_only.lowest_index = 9;
        spec.mesh_list.push_back(list_only);
        for (bool big : {false, true}) {
            std::vector<uint8_t> file = gmd_build_file(spec, {big, 0});
            ASSERT_EQ(gmd_header_fixup(file.data(), file.size()), 0);
            // After preparation the stored word counts from its own position and may be negative,
            // so the field's position is added to a signed value.
            const size_t meshes = kGmdMeshTable + int32_t(get32(file, kGmdMeshTable));
            // A mesh record has 64 bytes and the lowest index is its last word, at 60; 64 and 128
            // lead to the second and third mesh.
            EXPECT_EQ(get32(file, meshes + 60), version < 0x30007 ? 2u : 9u) << version << big;
            EXPECT_EQ(get32(file, meshes + 64 + 60), version < 0x30007 ? 0u : 9u) << version << big;
            EXPECT_EQ(get32(file, meshes + 128 + 60), version < 0x30007 ? 3u : 9u) << version << big;
        }
    }
}

TEST(GmdFormat, RefusedFilesAreLeftUnchanged) {
    using edit = std::function<void(std::vector<uint8_t>&)>;
    struct Case {
        const char* what;
        edit change;
        // Most cases do with the newest version; the strip case needs one below 0x30007, where
        // preparation reads the strips at all.
        uint32_t version = 0x40002;
    };
    // In an unprepared file the offsets still count from the start, so get32(f,
    // kGmdVertexBufferTable) is the position of the table itself, and adding 32 gives the second
    // vertex buffer record.
    const Case cases[] = {
        {"wrong magic", [](auto& f) { f[0] = 'X'; }},
        {"version below 0x10008", [](auto& f) { put32(f, 8, 0x10007); }},
        {"negative offset", [](auto& f) { put32(f, kGmdNodeTable, 0xFFFFFF00u); }},
        {"table inside the header", [](auto& f) { put32(f, kGmdObjectMeshLists, 3); }},
        {"offset past the end", [](auto& f) { put32(f, kGmdObjectTable, uint32_t(f.size() + 16)); }},
        {"count past the end", [](auto& f) { put32(f, kGmdMeshTable + 4, 0x04000000); }},
        {"huge count", [](auto& f) { put32(f, kGmdMaterialTable + 4, 0xFFFFFFFFu); }},
        {"list bytes past the end", [](auto& f) { put32(f, kGmdObjectMeshLists + 4, uint32_t(f.size())); }},
        {"palette bytes past the end", [](auto& f) { put32(f, kGmdPaletteLists + 4, 0x7FFFFFFF); }},
        {"index count past the end", [](auto& f) { put32(f, kGmdIndexData + 4, 0x40000000); }},
        {"value count past the end", [](auto& f) { put32(f, kGmdValueTable + 4, 0x10000); }},
        {"extension B past the end", [](auto& f) { put32(f, kGmdMaterialExtB, uint32_t(f.size() - 100)); }},
        {"extension B inside the header", [](auto& f) { put32(f, kGmdMaterialExtB, 16); }},
        {"vertex range outside the vertex data",
         [](auto& f) { put32(f, get32(f, kGmdVertexBufferTable) + 32 + 16, 0x10000); }},
        {"vertex bytes outside the vertex data",
         [](auto& f) { put32(f, get32(f, kGmdVertexBufferTable) + 20, 0xFFFFFF00u); }},
        {"vertex buffers without vertex data", [](auto& f) { put32(f, kGmdVertexData, 0); }},
        {"strip outside the index data", [](auto& f) { put32(f, get32(f, kGmdMeshTable) + 36, 14); }, 0x30006},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file = gmd_build_file(full_spec(c.version));
        c.change(file);
        const std::vector<uint8_t> before = file;
        EXPECT_EQ(gmd_header_fixup(file.data(), file.size()), kGsFail) << c.what;
        // An unchanged file means that all checks come before the first write; a refusal halfway
        // through would leave a mix of converted and raw words.
        EXPECT_EQ(file, before) << c.what;
    }
    // Vertices that must be converted need a format that covers their bytes.
    for (auto change : {edit([](auto& f) { put32(f, get32(f, kGmdVertexBufferTable) + 4, 5); }),
                        edit([](auto& f) { put32(f, get32(f, kGmdVertexBufferTable) + 8, 0x0B); }),
                        // A format with no elements describes no vertex bytes at all.
                        edit([](auto& f) {
                            // The format is a 64-bit value stored as two words, so both must be
                            // cleared to leave it without elements.
                            put32(f, get32(f, kGmdVertexBufferTable) + 8, 0);
                            put32(f, get32(f, kGmdVertexBufferTable) + 12, 0);
                        }),
                        // Vertices to convert, and no vertex data to find them in.
                        edit([](auto& f) {
                            // Both buffers give up their offset as well as the shared vertex data,
                            // so no range is left for a range check to refuse, only vertices with
                            // nowhere to be.
                            put32(f, get32(f, kGmdVertexBufferTable) + 20, 0);
                            put32(f, get32(f, kGmdVertexBufferTable) + 32 + 20, 0);
                            put32(f, kGmdVertexData, 0);
                        })}) {
        // Little-endian tables let get32 and put32 work on the file, while the vertices are marked
        // for conversion, which is what makes their format matter.
        std::vector<uint8_t> file = gmd_build_file(full_spec(), {false, 2});
        change(file);
        const std::vector<uint8_t> before = file;
        EXPECT_EQ(gmd_header_fixup(file.data(), file.size()), kGsFail);
        EXPECT_EQ(file, before);
    }
    std::vector<uint8_t> short_file = gmd_build_file(full_spec());
    short_file.resize(255);
    EXPECT_EQ(gmd_header_fixup(short_file.data(), short_file.size()), kGsFail);
    // A null pointer is refused even when the size given with it would be large enough.
    EXPECT_EQ(gmd_header_fixup(nullptr, 4096), kGsFail);
}

TEST(GmdFormat, TruncatedFilesNeverReadPastTheirEnd) {
    // Every cut of a big-endian file is either refused or prepared inside its bytes (the sanitizer builds
    // catch a read past the copy).
    const std::vector<uint8_t> file = gmd_build_file_big(full_spec());
    // The loop stops before the full size, so every length it tries must be refused. The first is
    // 0, where data() may be null.
    for (size_t cut = 0; cut < file.size(); cut += 3) {
        std::vector<uint8_t> part(file.begin(), file.begin() + cut);
        // Spare capacity behind the bytes could hide a read past the end from the sanitizer.
        part.shrink_to_fit();
        const int32_t r = gmd_header_fixup(part.data(), part.size());
        EXPECT_TRUE(r == kGsFail || cut == file.size()) << cut;
    }
}

}  // namespace gmd_format_test_detail
}  // namespace
