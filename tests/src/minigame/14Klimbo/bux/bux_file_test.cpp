/*
 * Builds blueprint and layout files in memory, damaged ones among them, and checks what the
 * readers make of them. Blueprint data goes through Load() into an organizer, whose slot map leads
 * from a slot number to a position in its blueprint list; layout data goes into a bux::layout,
 * which keeps one placement per index. Both readers must take a file whole or leave earlier
 * content as it was. Further tests cover the chunk stream, the writers, instances bound to
 * blueprints, and the authoring steps that derive bounds, edges and samples from a mesh.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "src/minigame/14Klimbo/bux/bux_blueprint.h"
#include "src/minigame/14Klimbo/bux/bux_layout.h"
#include "src/minigame/14Klimbo/bux/bux_node.h"
#include "src/minigame/14Klimbo/bux/bux_organizer.h"
#include "src/minigame/14Klimbo/bux/bux_stream.h"
#include "tests/support/bux_file_writer.h"

namespace {

using zelk_test::Bytes;
using zelk_test::BuxBlueprintSpec;
using zelk_test::BuxLayoutRecord;
using zelk_test::WriteBuxFile;
using zelk_test::WriteBuxLayout;

// Reads a big-endian word. The bytes are widened to uint32_t before the shift, since shifting a
// promoted int by 24 could run into its sign bit.
uint32_t Be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }

// A valid blueprint that the tests rename or damage one field at a time. Most fields differ from
// their neighbours, so values read in the wrong order show up.
BuxBlueprintSpec GridPiece() {
    BuxBlueprintSpec b;
    b.flags = 0x20;
    b.kind = 1;
    b.name = "prize_panel";
    b.translation = {1.0f, 2.0f, 3.0f, 0.0f};
    b.rotation = {0.0f, 0.6f, 0.0f, 0.8f};
    b.scale = {1.0f, 1.0f, 1.0f, 0.0f};
    b.vertices = {{0.1f, 0.2f, 0.3f, 0.0f}, {-0.1f, 0.0f, 0.05f, 0.0f}};
    b.phy0 = 0.25f;
    b.phy1 = 0.75f;
    b.mass = 2.5f;
    b.group = 6;
    b.mask = 0x3F;
    b.com = {0.0f, 0.01f, 0.0f, 0.0f};
    b.inertia = {{{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 1}}};
    b.bounds_min = {-0.1f, 0.0f, 0.05f, 0.0f};
    b.bounds_size = {0.2f, 0.2f, 0.25f, 0.0f};
    b.radius = 0.37f;
    b.nx = 2;
    b.ny = 1;
    b.nz = 2;
    b.cell = 0.1f;
    // The number of cells has to equal nx × ny × nz, here 2 × 1 × 2 = 4. Their w runs 0, -0.01,
    // -0.02, -0.03, so the last one shows that the order was kept.
    for (int i = 0; i < 4; ++i) b.cells.push_back({0.0f, 1.0f, 0.0f, -0.01f * float(i)});
    return b;
}

// Returns how many blueprints were loaded, with first as the slot of the first one; a refused file
// gives 0.
uint32_t Load(bux::organizer& o, uint32_t first, const Bytes& file) {
    return o.read_blueprints(first, file.data(), uint32_t(file.size()));
}

TEST(BuxStream, BeginChunkRefusesAHeaderSmallerThanItself) {
    zelk_test::BuxChunkWriter w;
    w.Begin("BUX0");
    w.Begin("BLP0");
    // Stores a size of 8, although a chunk's size includes its own 16-byte header and so cannot be
    // below 16.
    w.End(8);
    w.End();
    bux::stream s(bux::stream::kModeRead);
    s.attach(w.bytes().data(), uint32_t(w.bytes().size()));
    ASSERT_TRUE(s.begin_chunk(bux::kTagFile));
    EXPECT_FALSE(s.begin_chunk(bux::kTagBlueprint));
    // The bad size marks the whole stream as failed, beyond the one refused call.
    EXPECT_TRUE(s.failed());
}

TEST(BuxStream, WrongTagLeavesTheCursorAndWriteEndReportsTheMatch) {
    zelk_test::BuxChunkWriter w;
    w.Chunk("REV0", Bytes{1, 2, 3, 4});
    bux::stream r(bux::stream::kModeRead);
    r.attach(w.bytes().data(), uint32_t(w.bytes().size()));
    // A tag that does not match is an ordinary answer: the cursor stays at 0, so the caller can
    // peek at the chunk and try another tag.
    EXPECT_FALSE(r.begin_chunk(bux::kTagBlueprint));
    EXPECT_EQ(r.cursor(), 0u);
    EXPECT_EQ(r.peek_tag(), bux::kTagRevision);
    // 16 bytes of header and 4 of payload.
    EXPECT_EQ(r.peek_size(), 20u);

    bux::stream out(bux::stream::kModeWrite);
    ASSERT_TRUE(out.begin_chunk(bux::kTagFile));
    out.write_u32(7);
    // Closing fills in the size, and the result says whether the tag given is that of the open
    // chunk.
    EXPECT_TRUE(out.end_chunk(bux::kTagFile));
    ASSERT_EQ(out.size(), 20u);
    // The bytes 42 55 58 30 are the letters BUX0. The size follows at offset 4 and the payload
    // starts at 16.
    EXPECT_EQ(Be32(out.data()), 0x42555830u);
    EXPECT_EQ(Be32(out.data() + 4), 20u);
    EXPECT_EQ(Be32(out.data() + 16), 7u);
    ASSERT_TRUE(out.begin_chunk(bux::kTagFlags));
    EXPECT_FALSE(out.end_chunk(bux::kTagGrid));
}

// The name chunk: n, the text and its zero, one pad byte when n is odd; the next chunk starts even.
TEST(BuxBlueprintWrite, NameIsPaddedToAnEvenLength) {
    struct Case {
        const char* name;
        uint32_t n;
        uint32_t chunk_bytes;
    };
    // "abcde" with its zero is 6 bytes and needs no padding. "abcdef" with its zero is 7, so one
    // pad byte makes 8, while the stored n stays 7.
    for (const Case& c : {Case{"abcde", 6, 16 + 4 + 6}, Case{"abcdef", 7, 16 + 4 + 8}}) {
        bux::blueprint b;
        b.set_name(c.name);
        bux::stream s(bux::stream::kModeWrite);
        b.write(s);
        const uint8_t* name_chunk = s.data() + 16 + 20 + 20;  // BLP0 header, FLG0, ATR0
        ASSERT_EQ(Be32(name_chunk), bux::kTagName) << c.name;
        EXPECT_EQ(Be32(name_chunk + 4), c.chunk_bytes) << c.name;
        EXPECT_EQ(Be32(name_chunk + 16), c.n) << c.name;
        // Comparing n bytes takes in the terminating zero as well.
        EXPECT_EQ(std::memcmp(name_chunk + 20, c.name, c.n), 0) << c.name;
        // Finding the next tag exactly here shows that the chunk size counts the pad byte.
        EXPECT_EQ(Be32(name_chunk + c.chunk_bytes), bux::kTagTransform) << c.name;
    }
}

TEST(BuxBlueprintFile, LoadsEveryBlueprintIntoConsecutiveSlotsSkippingOtherChunks) {
    BuxBlueprintSpec box;
    box.kind = bux::kShapeInnerBox;
    box.name = "stage_prizeout_l_bux_fixed_aabox_inside_group6_hm128";
    box.bounds_min = {-1.0f, 0.0f, -1.0f, 0.0f};
    box.bounds_size = {2.0f, 1.0f, 4.0f, 0.0f};
    bux::organizer o;
    // Starting at slot 3 leaves slots 0 to 2 empty and puts the two blueprints in 3 and 4.
    ASSERT_EQ(Load(o, 3, WriteBuxFile({GridPiece(), box}, true)), 2u);
    ASSERT_EQ(o.blueprint_count(), 2u);
    const bux::blueprint* a = o.slot_blueprint(3);
    const bux::blueprint* b = o.slot_blueprint(4);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(o.slot_map[0], bux::kEmptySlot);
    EXPECT_EQ(a->slot, 3u);
    EXPECT_EQ(a->flags, 0x20u);
    EXPECT_EQ(a->mesh->kind(), 1);
    EXPECT_STREQ(a->name, "prize_panel");
    EXPECT_FLOAT_EQ(a->translation.z, 3.0f);
    EXPECT_FLOAT_EQ(a->rotation.w, 0.8f);
    EXPECT_FLOAT_EQ(a->phy_value1, 0.75f);
    EXPECT_FLOAT_EQ(a->mass, 2.5f);
    EXPECT_EQ(a->group, 6u);
    EXPECT_EQ(a->mask, 0x3Fu);
    EXPECT_FLOAT_EQ(a->com_offset.y, 0.01f);
    EXPECT_FLOAT_EQ(a->inertia.r[2].z, 4.0f);
    ASSERT_EQ(a->mesh->vertices.count(), 2u);
    EXPECT_FLOAT_EQ(a->mesh->vertices[1].x, -0.1f);
    EXPECT_FLOAT_EQ(a->mesh->radius, 0.37f);
    // Derived on loading: half of size 0.25 is 0.125, and the centre is the minimum 0.05 plus
    // 0.125 = 0.175.
    EXPECT_FLOAT_EQ(a->mesh->half_extents.z, 0.125f);
    EXPECT_FLOAT_EQ(a->mesh->center.z, 0.175f);
    // Cells run along x first, then y, then z. A step in y passes nx = 2 cells and a step in z
    // passes nx × ny = 2 × 1 = 2.
    EXPECT_FLOAT_EQ(a->mesh->grid_strides.y, 2.0f);
    EXPECT_FLOAT_EQ(a->mesh->grid_strides.z, 2.0f);
    ASSERT_EQ(a->mesh->cells.count(), 4u);
    EXPECT_FLOAT_EQ(a->mesh->cells[3].w, -0.03f);
    EXPECT_EQ(b->mesh->kind(), bux::kShapeInnerBox);
    EXPECT_FLOAT_EQ(b->mesh->center.z, 1.0f);
    EXPECT_EQ(b->mesh->cells.count(), 0u);
}

TEST(BuxBlueprintFile, WrittenBlueprintReadsBackWithItsSamplesAsVertices) {
    bux::blueprint src;
    src.flags = 0x81;
    src.set_name("tri_arm");
    src.translation = bux::vec4{0.5f, -0.25f, 2.0f, 0.0f};
    src.rotation = bux::vec4{0.0f, 0.0f, 0.6f, 0.8f};
    src.scale = bux::vec4{1.0f, 2.0f, 1.0f, 0.0f};
    src.phy_value0 = 1.5f;
    src.mass = 0.3f;
    src.group = 2;
    src.mask = 0x7;
    src.com_offset = bux::vec4{0.0f, 0.02f, 0.0f, 0.0f};
    src.inertia.r[1].y = 9.0f;
    src.mesh->set_kind(0);
    src.mesh->vertices.push_back(bux::vec4{0.0f, 0.0f, 0.0f, 0.0f});
    src.mesh->vertices.push_back(bux::vec4{0.06f, 0.0f, 0.0f, 0.0f});
    src.mesh->vertices.push_back(bux::vec4{0.0f, 0.01f, 0.0f, 0.0f});
    // A triangle takes eight words, and its three vertex indices come first.
    const uint32_t tri[8] = {0, 1, 2, 0, 0, 0, 0, 0};
    for (uint32_t w : tri) src.mesh->triangles.push_back(w);
    // The order matters: build_edges() works from the triangles, and build_samples() from the
    // edges and their lengths.
    src.compute_bounds();
    src.build_edges();
    src.build_samples();
    // set_grid() makes room for 2 × 2 × 1 = 4 cells, so it has to succeed before they are filled.
    ASSERT_TRUE(src.mesh->set_grid(2, 2, 1, 0.05f));
    for (uint32_t i = 0; i < 4; ++i) src.mesh->cells[i] = bux::vec4{1.0f, 0.0f, 0.0f, float(i)};

    // The blueprint writes just its own chunk, so the file chunk and the revision chunk are opened
    // and closed here around it.
    bux::stream s(bux::stream::kModeWrite);
    s.begin_chunk(bux::kTagFile);
    s.begin_chunk(bux::kTagRevision);
    s.end_chunk(bux::kTagRevision);
    src.write(s);
    s.end_chunk(bux::kTagFile);

    bux::organizer o;
    ASSERT_EQ(o.read_blueprints(0, s.data(), s.size()), 1u);
    const bux::blueprint* b = o.slot_blueprint(0);
    EXPECT_EQ(b->flags, 0x81u);
    EXPECT_STREQ(b->name, "tri_arm");
    EXPECT_FLOAT_EQ(b->translation.y, -0.25f);
    EXPECT_FLOAT_EQ(b->rotation.z, 0.6f);
    EXPECT_FLOAT_EQ(b->scale.y, 2.0f);
    EXPECT_FLOAT_EQ(b->phy_value0, 1.5f);
    EXPECT_FLOAT_EQ(b->mass, 0.3f);
    EXPECT_EQ(b->group, 2u);
    EXPECT_EQ(b->mask, 0x7u);
    EXPECT_FLOAT_EQ(b->com_offset.y, 0.02f);
    EXPECT_FLOAT_EQ(b->inertia.r[1].y, 9.0f);
    EXPECT_FLOAT_EQ(b->mesh->bounds_size.x, 0.06f);
    EXPECT_FLOAT_EQ(b->mesh->radius, src.mesh->radius);
    // The writer stores the samples in place of the vertices, so more than the three original
    // points come back: the long edges add points between their ends.
    ASSERT_EQ(b->mesh->vertices.count(), src.mesh->samples.count());
    for (uint32_t i = 0; i < b->mesh->vertices.count(); ++i)
        EXPECT_FLOAT_EQ(b->mesh->vertices[i].x, src.mesh->samples[i].x) << i;
    EXPECT_EQ(b->mesh->nx, 2u);
    EXPECT_EQ(b->mesh->nz, 1u);
    EXPECT_FLOAT_EQ(b->mesh->cell_size, 0.05f);
    EXPECT_FLOAT_EQ(b->mesh->cells[3].w, 3.0f);
}

// A file damaged anywhere loads nothing at all: no blueprint and no slot, and slots loaded earlier stay.
TEST(BuxBlueprintFile, DamagedFilesFailWhole) {
    // The damage function changes a good GridPiece() in place, so a case differs from a valid
    // blueprint only in what it names.
    struct Case {
        const char* what;
        std::function<void(BuxBlueprintSpec&)> damage;
    };
    // The large counts aim at arithmetic that wraps. At four floats a vertex, 0x10000001 vertices
    // need 2^32 + 16 bytes, which 32 bits would hold as 16.
    const std::vector<Case> cases = {
        {"vertex count past its chunk", [](BuxBlueprintSpec& b) { b.vertex_count_override = 3; }},
        {"huge vertex count", [](BuxBlueprintSpec& b) { b.vertex_count_override = 0x10000001; }},
        {"cell count not nx*ny*nz", [](BuxBlueprintSpec& b) { b.cell_count_override = 3; }},
        {"grid counts whose product wraps", [](BuxBlueprintSpec& b) {
             // 0x10000 × 0x10000 is 2^32, which is 0 in 32 bits. That would agree with the cell
             // count of 0 set below, so comparing a 32-bit product would accept the grid.
             b.nx = 0x10000;
             b.ny = 0x10000;
             b.nz = 1;
             b.cell_count_override = 0;
             b.cells.clear();
         }},
        {"grid counts whose 64-bit product wraps", [](BuxBlueprintSpec& b) {
             // The exponents add up to 21 + 21 + 22 = 64, so even a 64-bit product becomes 0. The
             // size has to be checked before or between the multiplications.
             b.nx = 1u << 21;
             b.ny = 1u << 21;
             b.nz = 1u << 22;
             b.cell_count_override = 0;
             b.cells.clear();
         }},
        {"cells missing", [](BuxBlueprintSpec& b) { b.cells.pop_back(); }},
        {"grid with no cell size", [](BuxBlueprintSpec& b) { b.cell = 0.0f; }},
        {"short physics chunk", [](BuxBlueprintSpec& b) { b.physics_bytes_override = 64; }},
        {"short bounds chunk", [](BuxBlueprintSpec& b) { b.bounds_bytes_override = 32; }},
        {"name without its zero", [](BuxBlueprintSpec& b) { b.unterminated_name = true; }},
        {"name longer than its chunk", [](BuxBlueprintSpec& b) { b.name_length_override = 200; }},
    };
    for (const Case& c : cases) {
        BuxBlueprintSpec bad = GridPiece();
        c.damage(bad);
        bux::organizer o;
        // One blueprint is loaded beforehand, to show that the failed load leaves slot 0 alone.
        ASSERT_EQ(Load(o, 0, WriteBuxFile({GridPiece()})), 1u);
        // The damaged blueprint comes second, so the good one read before it must be dropped again
        // and slot 1 must not appear in the map.
        EXPECT_EQ(Load(o, 1, WriteBuxFile({GridPiece(), bad})), 0u) << c.what;
        EXPECT_EQ(o.blueprint_count(), 1u) << c.what;
        EXPECT_EQ(o.slot_map.count(), 1u) << c.what;
        EXPECT_NE(o.slot_blueprint(0), nullptr) << c.what;
    }
}

TEST(BuxBlueprintFile, CutOrOversizedChunksFailWhole) {
    const Bytes good = WriteBuxFile({GridPiece(), GridPiece()});
    // 15 is one byte short of the file header. 40 falls 4 bytes into the first blueprint's header,
    // which begins at 16 + 20 = 36. The last cut takes 4 bytes off the end, when the first
    // blueprint is already complete.
    for (size_t cut : {size_t(0), size_t(15), size_t(40), good.size() / 2, good.size() - 4}) {
        bux::organizer o;
        Bytes part(good.begin(), good.begin() + long(cut));
        EXPECT_EQ(Load(o, 0, part), 0u) << cut;
        EXPECT_EQ(o.slot_map.count(), 0u) << cut;
    }
    // A chunk sized 0 after the first blueprint.
    {
        zelk_test::BuxChunkWriter w;
        w.Begin("BUX0");
        w.Chunk("REV0", Bytes{0, 0, 0, 1});
        zelk_test::WriteBuxBlueprint(w, GridPiece());
        w.Begin("XTRA");
        w.U32(0);
        // A reader that moved on by the stored size would stay on this chunk for ever, so a size
        // of 0 has to end the load as a failure.
        w.End(0);
        zelk_test::WriteBuxBlueprint(w, GridPiece());
        w.End();
        bux::organizer o;
        EXPECT_EQ(Load(o, 0, w.bytes()), 0u);
        EXPECT_EQ(o.slot_map.count(), 0u);
    }
    // A child claiming more than its blueprint holds.
    Bytes grown = good;
    const size_t flags_size_at = 16 + 20 + 16 + 4;  // BUX0 header, REV0 (20 bytes), BLP0 header, FLG0 tag
    ASSERT_EQ(Be32(grown.data() + flags_size_at), 20u);
    // Sizes are big-endian, so this is the highest byte: 20 (0x14) becomes 0x7F000014, far more
    // than the blueprint around it holds.
    grown[flags_size_at] = 0x7F;
    bux::organizer o;
    EXPECT_EQ(Load(o, 0, grown), 0u);
    EXPECT_EQ(o.blueprint_count(), 0u);
}

TEST(BuxOrganizer, SlotsMapToListPositionsAndANewerLoadTakesTheSlot) {
    bux::organizer o;
    BuxBlueprintSpec a = GridPiece(), b = GridPiece(), c = GridPiece(), d = GridPiece();
    a.name = "a";
    b.name = "b";
    c.name = "c";
    d.name = "d";
    ASSERT_EQ(Load(o, 5, WriteBuxFile({a, b, c})), 3u);
    // The map grows to the highest slot in use, 5 + 3 = 8 entries, and the unused ones below hold
    // kEmptySlot.
    ASSERT_EQ(o.slot_map.count(), 8u);
    for (uint32_t s = 0; s < 5; ++s) EXPECT_EQ(o.slot_map[s], bux::kEmptySlot) << s;
    EXPECT_EQ(o.slot_map[5], 0u);
    EXPECT_EQ(o.slot_map[6], 1u);
    EXPECT_EQ(o.slot_map[7], 2u);

    auto* body = static_cast<bux::node*>(o.instantiate(2));
    // The body keeps a pointer to blueprint "b" itself, not to slot 6.
    ASSERT_TRUE(o.bind_blueprint(body, 6));
    ASSERT_EQ(Load(o, 6, WriteBuxFile({d})), 1u);
    // The new blueprint is appended at list position 3 and just the slot is redirected. "b" stays
    // in the list, so the pointer held by the body remains valid.
    EXPECT_EQ(o.slot_map[6], 3u);
    EXPECT_STREQ(o.slot_blueprint(6)->name, "d");
    EXPECT_STREQ(body->blueprint->name, "b");
    EXPECT_EQ(o.blueprint_count(), 4u);

    bux::blueprint* fresh = o.new_blueprint();
    ASSERT_NE(fresh, nullptr);
    // Slots 0 to 4 are empty, and the new blueprint takes the lowest.
    EXPECT_EQ(fresh->slot, 0u);
    EXPECT_EQ(o.slot_blueprint(0), fresh);
}

TEST(BuxOrganizer, InstancesBindFindAndDestroy) {
    bux::organizer o;
    BuxBlueprintSpec plain = GridPiece(), chute = GridPiece();
    plain.flags = 0x1;
    plain.name = "prize_panel";
    chute.name = "stage_prizeout_l_bux_fixed_aabox_inside_group6_hm128";
    chute.group = 6;
    chute.mask = 0x40;
    ASSERT_EQ(Load(o, 0, WriteBuxFile({plain, chute})), 2u);

    // Of the types tried here, 2 makes a node, while 0 and 3 make nothing.
    EXPECT_EQ(o.instantiate(0), nullptr);
    EXPECT_EQ(o.instantiate(3), nullptr);
    auto* body = dynamic_cast<bux::node*>(o.instantiate(2));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->mask, 0u);

    // Set before binding to show that the blueprint's flags are added and do not replace those of
    // the body: 0x80 | 0x1 = 0x81.
    body->flags = 0x80;
    // Slots 0 and 1 are loaded, so binding to 2 must fail.
    EXPECT_FALSE(o.bind_blueprint(body, 2));
    ASSERT_TRUE(o.bind_blueprint(body, 0));
    EXPECT_EQ(body->flags, 0x81u);
    EXPECT_EQ(body->mask, 0x3Fu);

    auto* box = dynamic_cast<bux::node*>(o.instantiate(2));
    // Part of the name is enough here, and the result is the slot that matched, or -1 for no
    // match.
    EXPECT_EQ(o.bind_blueprint_by_name(box, "aabox_inside"), 1);
    EXPECT_EQ(box->group, 6u);
    EXPECT_EQ(box->mask, 0x40u);
    EXPECT_EQ(o.bind_blueprint_by_name(box, "no_such"), -1);

    EXPECT_EQ(o.find_instance(chute.name.c_str()), box);
    // Finding an instance is stricter than binding by name: it wants the whole name in the same
    // case.
    EXPECT_EQ(o.find_instance("aabox_inside"), nullptr);
    EXPECT_EQ(o.find_instance("PRIZE_PANEL"), nullptr);
    EXPECT_EQ(o.find_instance("prize_panel"), body);

    o.destroy_instance(box);
    // The entry becomes null and the list keeps its length, so other instances do not move to a
    // new index.
    EXPECT_EQ(o.instances[1], nullptr);
    // Destroying it a second time must change nothing.
    o.destroy_instance(box);
    EXPECT_EQ(o.find_instance(chute.name.c_str()), nullptr);
    EXPECT_EQ(o.instances.count(), 2u);
}

TEST(BuxBlueprintAuthoring, BoundsEncloseTheVertices) {
    struct Case {
        std::vector<bux::vec4> v;
        bux::vec4 lo, size;
        float radius;
    };
    // The radius is measured from the origin and not from the box centre: (1, 4, 5) gives √(1 + 16
    // + 25) = √42. In the second case x stays negative, so a maximum that started at 0 would give
    // a width of 3 instead of 1. No vertices gives zeros.
    const std::vector<Case> cases = {
        {{{-1, 2, 3, 0}, {1, 4, 5, 0}}, {-1, 2, 3, 0}, {2, 2, 2, 0}, std::sqrt(42.0f)},
        {{{-3, 0, 0, 0}, {-2, 1, 1, 0}}, {-3, 0, 0, 0}, {1, 1, 1, 0}, 3.0f},
        {{}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0.0f},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        bux::blueprint b;
        for (const bux::vec4& p : cases[i].v) b.mesh->vertices.push_back(p);
        b.compute_bounds();
        EXPECT_FLOAT_EQ(b.mesh->bounds_min.x, cases[i].lo.x) << i;
        EXPECT_FLOAT_EQ(b.mesh->bounds_min.z, cases[i].lo.z) << i;
        EXPECT_FLOAT_EQ(b.mesh->bounds_size.x, cases[i].size.x) << i;
        EXPECT_FLOAT_EQ(b.mesh->bounds_size.y, cases[i].size.y) << i;
        EXPECT_FLOAT_EQ(b.mesh->bounds_min.w, 0.0f) << i;
        EXPECT_FLOAT_EQ(b.mesh->radius, cases[i].radius) << i;
    }
}

TEST(BuxBlueprintAuthoring, ATetrahedronHasSixEdges) {
    bux::blueprint b;
    for (const bux::vec4& p : {bux::vec4{0, 0, 0, 0}, bux::vec4{1, 0, 0, 0}, bux::vec4{0, 1, 0, 0}, bux::vec4{0, 0, 1, 0}})
        b.mesh->vertices.push_back(p);
    // Four faces have 4 × 3 = 12 sides, and two faces share each edge, which leaves 6 once
    // duplicates are dropped in either direction.
    const uint32_t faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}};
    for (const auto& f : faces)
        for (uint32_t w : {f[0], f[1], f[2], 0u, 0u, 0u, 0u, 0u}) b.mesh->triangles.push_back(w);
    b.build_edges();
    // Two vertex indices per edge, so 12 entries go with 6 lengths.
    ASSERT_EQ(b.mesh->edges.count(), 12u);
    ASSERT_EQ(b.mesh->edge_lengths.count(), 6u);
    float total = 0.0f;
    for (uint32_t i = 0; i < 6; ++i) total += b.mesh->edge_lengths[i];
    // Three edges of length 1 meet at the origin, and the other three are diagonals of length √2.
    EXPECT_NEAR(total, 3.0f + 3.0f * std::sqrt(2.0f), 1e-5f);
}

TEST(BuxBlueprintAuthoring, SamplesSplitLongEdgesAndBoxesGetNone) {
    struct Case {
        int32_t kind;
        float length;
        uint32_t samples;
    };
    // An edge of 0.06 is cut in three, which adds points at 0.02 and 0.04 behind the two vertices.
    // An edge of 0.02 stays whole and leaves just its ends. Kinds 2 and 5 get no samples, however
    // long the edge.
    for (const Case& c : {Case{0, 0.06f, 2 + 2}, Case{1, 0.02f, 0 + 2}, Case{5, 0.06f, 0}, Case{2, 0.06f, 0}}) {
        bux::blueprint b;
        b.mesh->set_kind(c.kind);
        b.mesh->vertices.push_back(bux::vec4{0, 0, 0, 0});
        b.mesh->vertices.push_back(bux::vec4{c.length, 0, 0, 0});
        b.mesh->edges.push_back(0);
        b.mesh->edges.push_back(1);
        b.mesh->edge_lengths.push_back(c.length);
        b.build_samples();
        ASSERT_EQ(b.mesh->samples.count(), c.samples) << c.kind << " " << c.length;
        if (c.samples == 4) {
            EXPECT_FLOAT_EQ(b.mesh->samples[2].x, 0.02f);
            EXPECT_FLOAT_EQ(b.mesh->samples[3].x, 0.04f);
        }
    }
}

TEST(BuxLayout, ReadsRecordsIn1616FixedPoint) {
    std::vector<BuxLayoutRecord> recs(3);
    // Values are divided by 65536: 0x18000 is 1.5, 0xFFFF8000 read as signed is -32768 and gives
    // -0.5, and 0x10000 is 1.
    recs[0] = {7, {0x00018000, int32_t(0xFFFF8000), 0}, {0, 0, 0, 0x10000}};
    recs[1] = {12, {0, 0x10000, 0x20000}, {0x8000, 0, 0, 0x8000}};
    recs[2] = {-1, {}, {}};
    const Bytes file = WriteBuxLayout(recs, -1, {11, 22, 0, 33, 0, 0, 0, 44});
    // A header of 32 bytes and three records of 32.
    ASSERT_EQ(file.size(), 128u);
    bux::layout l;
    ASSERT_TRUE(l.read(5, file.data(), uint32_t(file.size())));
    // Reading into index 5 makes the list long enough but leaves the indices before it without a
    // placement.
    for (uint32_t s = 0; s < 5; ++s) EXPECT_EQ(l.placement_at(s), nullptr);
    ASSERT_EQ(l.record_count(5), 3u);
    EXPECT_EQ(l.record_kind(5, 0), 7);
    EXPECT_FLOAT_EQ(l.record_position(5, 0).x, 1.5f);
    EXPECT_FLOAT_EQ(l.record_position(5, 0).y, -0.5f);
    EXPECT_FLOAT_EQ(l.record_position(5, 0).w, 0.0f);
    EXPECT_FLOAT_EQ(l.record_rotation(5, 0).w, 1.0f);
    EXPECT_FLOAT_EQ(l.record_position(5, 1).z, 2.0f);
    EXPECT_FLOAT_EQ(l.record_rotation(5, 1).x, 0.5f);
    EXPECT_EQ(l.record_kind(5, 2), -1);
    EXPECT_EQ(l.placement_at(5)->header()[0], 11u);
    EXPECT_EQ(l.placement_at(5)->header()[7], 44u);

    bux::node body;
    // Velocity and stale start with the opposite of what is expected, so the checks below prove
    // that apply_record() writes them. Without the reset a placed body would drift away from its
    // spot.
    body.linear_velocity = bux::vec4{1, 1, 1, 0};
    body.stale = 0;
    l.apply_record(5, 0, &body);
    EXPECT_FLOAT_EQ(body.position.x, 1.5f);
    EXPECT_FLOAT_EQ(body.orientation.w, 1.0f);
    EXPECT_FLOAT_EQ(body.linear_velocity.x, 0.0f);
    EXPECT_EQ(body.stale, 1u);
}

TEST(BuxLayout, ShortFilesAndCountsPastTheirRecordsAreRefused) {
    const Bytes two = WriteBuxLayout(std::vector<BuxLayoutRecord>(2));
    struct Case {
        const char* what;
        Bytes file;
    };
    // Records take 32 bytes, so a count of 0x08000000 needs 2^32 bytes, which is 0 in 32 bits and
    // would seem to fit a file without records. The header case is one byte short of 32.
    const std::vector<Case> cases = {
        {"no header", Bytes(31, 0)},
        {"count past the records", WriteBuxLayout(std::vector<BuxLayoutRecord>(2), 3)},
        {"count that wraps", WriteBuxLayout({}, 0x08000000)},
        {"last record cut", Bytes(two.begin(), two.end() - 1)},
    };
    for (const Case& c : cases) {
        bux::layout l;
        // A good layout is read first, since a refused read must leave its two records in place.
        ASSERT_TRUE(l.read(0, two.data(), uint32_t(two.size())));
        EXPECT_FALSE(l.read(0, c.file.data(), uint32_t(c.file.size()))) << c.what;
        EXPECT_EQ(l.record_count(0), 2u) << c.what;
    }
    bux::layout l;
    // A header with no records is a valid file, unlike a short one.
    const Bytes empty = WriteBuxLayout({});
    ASSERT_TRUE(l.read(0, empty.data(), uint32_t(empty.size())));
    EXPECT_EQ(l.record_count(0), 0u);
}

TEST(BuxLayout, AccessorsAnswerEmptyOutsideTheListsAndForEmptyRecords) {
    bux::layout l;
    EXPECT_EQ(l.record_count(3), 0u);
    EXPECT_EQ(l.record_kind(3, 0), -1);
    EXPECT_EQ(l.record_node(3, 0), nullptr);
    const Bytes file = WriteBuxLayout(std::vector<BuxLayoutRecord>(1));
    ASSERT_TRUE(l.read(0, file.data(), uint32_t(file.size())));
    EXPECT_EQ(l.record_kind(0, 1), -1);
    EXPECT_FLOAT_EQ(l.record_position(0, 9).x, 0.0f);
    EXPECT_EQ(l.record_node(0, 1), nullptr);
    // Writing past the end must be ignored, just as reading past it gives an empty answer.
    l.set_record_node(0, 5, nullptr);

    bux::layout::placement p;
    // resize() makes entries that have no record yet. They answer kind -1 and a rotation of all
    // zeros, which is not a valid turn, so a caller has to look at the kind first.
    ASSERT_TRUE(p.resize(2));
    EXPECT_EQ(p.kind(1), -1);
    EXPECT_FLOAT_EQ(p.rotation(1).w, 0.0f);
    EXPECT_EQ(p.record_at(1), nullptr);
}

TEST(BuxLayout, LoadingTwiceReplacesAndCopiesAreIndependent) {
    bux::layout l;
    const Bytes one = WriteBuxLayout({{4, {0x10000, 0, 0}, {}}});
    const Bytes two = WriteBuxLayout(std::vector<BuxLayoutRecord>(2));
    ASSERT_TRUE(l.read(1, one.data(), uint32_t(one.size())));
    // The destination comes first: index 1 is copied to index 3.
    ASSERT_TRUE(l.copy_placement(3, 1));
    ASSERT_TRUE(l.read(1, two.data(), uint32_t(two.size())));
    EXPECT_EQ(l.record_count(1), 2u);
    // The copy has its own records, so reading a new file into index 1 does not reach it.
    EXPECT_EQ(l.record_count(3), 1u);
    EXPECT_EQ(l.record_kind(3, 0), 4);
    EXPECT_FLOAT_EQ(l.record_position(3, 0).x, 1.0f);
    // Index 9 holds nothing, so there is nothing to copy.
    EXPECT_FALSE(l.copy_placement(4, 9));
    l.clear();
    EXPECT_EQ(l.placements.count(), 0u);
}

TEST(BuxLayout, CaptureTruncatesTowardZeroAndHoldsTheRange) {
    struct Case {
        float x;
        int32_t word;
    };
    // -0.00001 × 65536 is about -0.66, which truncates to 0 where rounding down would give -1.
    // Values past the int32 range stop at its ends and NaN becomes 0; both need a check before the
    // cast, because converting them directly is undefined in C++.
    const std::vector<Case> cases = {
        {-0.00001f, 0}, {-0.5f, -32768}, {1.5f, 98304}, {1e9f, INT32_MAX}, {-1e9f, INT32_MIN}, {NAN, 0},
    };
    for (const Case& c : cases) {
        bux::layout l;
        // The second record has no body: the placement it was read with must survive the capture.
        std::vector<BuxLayoutRecord> records(2);
        records[1].position = {0x28000, 0x10000, -0x8000};
        // 0x8000 is 0.5 and 0xDDB4 about 0.866, a turn of 60 degrees about y. It differs from a
        // zero or identity rotation, so an overwritten record would be noticed.
        records[1].rotation = {0, 0x8000, 0, 0xDDB4};
        const Bytes file = WriteBuxLayout(records, -1, {1, 9, 0, 0, 0, 0, 0, 0});
        ASSERT_TRUE(l.read(0, file.data(), uint32_t(file.size())));
        bux::node body;
        body.position = bux::vec4{c.x, 0.25f, 0.0f, 0.0f};
        body.orientation = bux::vec4{0.0f, 0.0f, 0.0f, 1.0f};
        // Just record 0 gets a body, and capture() takes the pose from it.
        l.set_record_node(0, 0, &body);
        l.capture(0);
        const bux::layout::record* r = l.placement_at(0)->record_at(0);
        // Word 0 is the kind, words 1 to 3 are the position and words 4 to 7 the rotation.
        EXPECT_EQ(r->words[1], c.word) << c.x;
        EXPECT_EQ(r->words[2], 16384) << c.x;
        EXPECT_EQ(r->words[7], 65536) << c.x;
        // The file had 9 in this header word, and capture() clears it.
        EXPECT_EQ(l.placement_at(0)->header()[1], 0u);
        const bux::layout::record* kept = l.placement_at(0)->record_at(1);
        const int32_t written[8] = {-1, 0x28000, 0x10000, -0x8000, 0, 0x8000, 0, 0xDDB4};
        for (int32_t w = 0; w < 8; ++w) EXPECT_EQ(kept->words[w], written[w]) << "records without a body stay: " << w;
    }
}

}  // namespace
