// The layout project file: what a prepared project answers, and the refusal of short or inconsistent files.
#include "src/cse/csb_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/heap.h"
#include "tests/support/csb_writer.h"

namespace {
namespace csb_format_test {

using zelk_test::CsbAnimSpec;
using zelk_test::CsbNodeSpec;
using zelk_test::CsbProjectSpec;
using zelk_test::CsbTrackSpec;

// Two objects; object 1 has two top-level nodes (siblings 0 and 1), each with a child numbered 4, and two
// animations (ids 7 and 3) whose tracks drive the second child.
CsbProjectSpec TwoObjects() {
    // simple_csb(1) supplies object 0, so the object pushed at the end becomes object 1, the one
    // the tests read and damage.
    CsbProjectSpec p = zelk_test::simple_csb(1);
    p.kind = 5;
    p.priority = 0x1234;
    zelk_test::CsbObjectSpec o;
    o.pivotX = 64.0f;
    o.pivotY = 32.0f;
    CsbNodeSpec root;
    root.kind = kCsbNodeGroup;
    // Parents come before their children, which the format demands. The order gives node 1 as the
    // child of node 0 and node 3 as the child of node 2.
    o.nodes = {root, CsbNodeSpec{}, root, CsbNodeSpec{}};
    o.nodes[1].parent = 0;
    o.nodes[1].number = 4;
    o.nodes[2].number = 1;
    o.nodes[3].parent = 2;
    o.nodes[3].number = 4;
    // Both tracks name node 3 by its index, not by its number 4, which node 1 has as well. The
    // first runs from 1 to 2 over 30 frames, so frame 15 gives 1.5.
    o.anims = {CsbAnimSpec{7, 0, 30, {CsbTrackSpec{3, kCsbChannelX, kCsbLinear, {{0.0f, 1.0f}, {30.0f, 2.0f}}}}},
               CsbAnimSpec{3, 10, 20, {CsbTrackSpec{3, kCsbChannelAlpha, kCsbStep, {{10.0f, 0.0f}, {15.0f, 255.0f}}}}}};
    p.objects.push_back(o);
    return p;
}

// Prepares a file and owns the resulting record, or holds null and the reason. Do not copy it: two
// copies would free the same record.
struct Prepared {
    CseProjectRecord* record;
    char error[128];
    // Takes only the first size bytes, so a truncated file needs no second string; size must not
    // exceed the length of bytes.
    explicit Prepared(const std::string& bytes, size_t size) : error{} {
        // An exact heap copy, so that a read past the file is a read past the block.
        std::vector<uint8_t> copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
        // The vector dies with this constructor while the record is used afterwards, so the record
        // has to work on its own copy of the file.
        record = CsePrepareProject(copy.data(), copy.size(), error, sizeof error);
    }
    explicit Prepared(const std::string& bytes) : Prepared(bytes, bytes.size()) {}
    // Also runs for refused files, with a null record.
    ~Prepared() { vqd::heap_free(record); }
};

// Besides the stored values, this asks for one index past the end and for -1: objects and nodes
// answer null or -1, animation ids -1, and animation frames 0.
TEST(CsbFormat, APreparedProjectAnswersItsObjectsAnimationsAndNodes) {
    const Prepared p(zelk_test::write_csb(TwoObjects()));
    ASSERT_NE(p.record, nullptr) << p.error;
    const CseProjectRecord& r = *p.record;
    EXPECT_EQ(r.prepared, kCseProjectPrepared);
    // The tables are read in place as floats and words: the copy of the file is aligned for them.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(r.file) % 4, 0u);
    EXPECT_EQ(r.kind, 5);
    EXPECT_EQ(r.priority, 0x1234);
    EXPECT_EQ(r.objectCount, 2);
    EXPECT_EQ(r.GetObject(2), nullptr);
    CsbRect rect;
    // The upper half of the key is the texture and the lower half the rectangle. Below, 2 is one
    // rectangle too many, and 0x00010000 asks for texture 1, which does not exist.
    ASSERT_TRUE(r.GetRect(0x00000001u, &rect));  // texture 0, rectangle 1
    EXPECT_EQ(rect.left, 0.5f);
    EXPECT_FALSE(r.GetRect(0x00000002u, &rect));
    EXPECT_FALSE(r.GetRect(0x00010000u, &rect));

    const CSEObjectRecord* o = r.GetObject(1);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->pivotX, 64.0f);
    EXPECT_EQ(o->pivotY, 32.0f);
    EXPECT_EQ(o->GetAnimCount(), 2);
    // Index and id are different things: the animation at index 1 has id 3, and FindAnim goes the
    // other way, from id 3 to index 1.
    EXPECT_EQ(o->GetAnimId(1), 3);
    EXPECT_EQ(o->GetAnimId(2), -1);
    EXPECT_EQ(o->GetAnimId(-1), -1);
    EXPECT_EQ(o->FindAnim(3), 1);
    EXPECT_EQ(o->FindAnim(9), -1);
    EXPECT_EQ(o->GetAnimStart(1), 10);
    EXPECT_EQ(o->GetAnimEnd(1), 20);
    EXPECT_EQ(o->GetAnimStart(2), 0);  // one past the last animation
    EXPECT_EQ(o->GetAnimEnd(2), 0);
    EXPECT_EQ(o->GetAnimStart(-1), 0);
    // Node 4 exists under both top-level nodes; the sibling picks the subtree.
    EXPECT_EQ(o->FindNode(0, 4), 1);
    // The result is the node's index in the object, so number 4 under sibling 1 is node 3.
    EXPECT_EQ(o->FindNode(1, 4), 3);
    EXPECT_EQ(o->FindNode(1, 1), 2);  // the top-level node itself
    EXPECT_EQ(o->FindNode(2, 4), -1);
    // An animation holds only the index of its first track; the tracks themselves lie in one table
    // of the object.
    const CsbTrack& x = o->tracks[o->anims[0].firstTrack];
    EXPECT_FLOAT_EQ(CseTrackValue(x, o->file, 15.0f), 1.5f);
    EXPECT_FLOAT_EQ(CseTrackValue(x, o->file, -3.0f), 1.0f);  // clamped to the first and last keys
    EXPECT_FLOAT_EQ(CseTrackValue(x, o->file, 99.0f), 2.0f);
    const CsbTrack& alpha = o->tracks[o->anims[1].firstTrack];
    EXPECT_FLOAT_EQ(CseTrackValue(alpha, o->file, 14.9f), 0.0f);  // a step track holds its key
    EXPECT_FLOAT_EQ(CseTrackValue(alpha, o->file, 15.0f), 255.0f);
}

TEST(CsbFormat, EveryTruncationFailsWithAReason) {
    const std::string bytes = zelk_test::write_csb(TwoObjects());
    // Goes through every length from 0 to one byte short. The full length is left out because that
    // file is valid.
    for (size_t n = 0; n < bytes.size(); ++n) {
        const Prepared p(bytes, n);
        EXPECT_EQ(p.record, nullptr) << n;
        // A refusal without a text would leave the caller with nothing to report, so the buffer
        // must not be empty.
        EXPECT_NE(p.error[0], '\0') << n;
    }
}

// Damages one thing per case and expects both a null record and a text that names that very fault.
TEST(CsbFormat, InconsistentFilesAreRefusedWithTheirReason) {
    using Spec = std::function<void(CsbProjectSpec&)>;
    using Bytes = std::function<void(std::string&)>;
    // Copies the four bytes with memcpy, since a string's data may not be aligned for a 32-bit
    // write.
    const auto word = [](std::string& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
    // Finds object 1 in the written bytes: the header holds the offset of the object table, and
    // object 1 lies one CsbObject further on.
    const auto object1 = [](const std::string& b) {
        uint32_t table;
        std::memcpy(&table, &b[zelk_test::kCsbObjectOffsetOffset], 4);
        return size_t{table} + sizeof(CsbObject);
    };
    // A case changes the project before it is written, the bytes afterwards, or both. Faults the
    // writer could not express, such as a wrong offset, need the second way.
    struct Case {
        const char* what;
        Spec spec;
        Bytes bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"magic", nullptr, [&](std::string& b) { word(b, 0, 0x12345678u); }, "not a layout project"},
        {"version", nullptr, [](std::string& b) { b[4] = 2; }, "version 2"},
        {"size field", nullptr, [&](std::string& b) { word(b, zelk_test::kCsbFileSizeOffset, uint32_t(b.size() + 4)); }, "header says"},
        {"trailing bytes", nullptr, [](std::string& b) { b += "xxxx"; }, "header says"},
        {"object count", nullptr, [](std::string& b) { b[zelk_test::kCsbObjectCountOffset] = 120; }, "object table"},
        {"misaligned table", nullptr, [&](std::string& b) { word(b, zelk_test::kCsbObjectOffsetOffset, 34); }, "object table"},
        {"node table", nullptr, [&](std::string& b) { word(b, object1(b) + 12, uint32_t(b.size())); }, "outside the file"},
        {"track count", nullptr, [&](std::string& b) { word(b, object1(b) + 20, 0x40000000u); }, "outside the file"},
        {"parent after child", [](CsbProjectSpec& p) { p.objects[1].nodes[1].parent = 2; }, nullptr, "parent 2"},
        {"node kind", [](CsbProjectSpec& p) { p.objects[1].nodes[1].kind = 9; }, nullptr, "unknown kind"},
        {"first unknown kind", [](CsbProjectSpec& p) { p.objects[1].nodes[1].kind = kCsbNodeKindCount; }, nullptr,
         "unknown kind 3"},
        {"parent below -1", [](CsbProjectSpec& p) { p.objects[1].nodes[2].parent = -2; }, nullptr, "parent -2"},
        {"header size", nullptr, [](std::string& b) { b[6] = 24; }, "24-byte header"},
        {"texture count", nullptr, [](std::string& b) { b[22] = 100; }, "texture table (100 at"},
        {"animation count", nullptr, [&](std::string& b) { b[object1(b) + 10] = 100; }, "object 1: a table lies outside"},
        {"texture of a picture", [](CsbProjectSpec& p) { p.objects[1].nodes[1].sprite = 0x10000; }, nullptr, "texture 1 of 1"},
        {"rectangles", [](CsbProjectSpec& p) { p.textures.push_back({}); }, [&](std::string& b) {
             uint32_t textures;
             std::memcpy(&textures, &b[28], 4);
             // Entry 1 of the texture table starts 8 bytes in, with its count first and its offset
             // 4 bytes later. The offset leaves just 4 bytes to the file's end, too few for one
             // rectangle.
             word(b, textures + 8 + 4, uint32_t(b.size()) - 4);  // texture 1: one rectangle at the file's end
             word(b, textures + 8, 1);
         }, "rectangles"},
        {"track node", [](CsbProjectSpec& p) { p.objects[1].anims[0].tracks[0].node = 4; }, nullptr, "node 4"},
        {"interpolation", [](CsbProjectSpec& p) { p.objects[1].anims[0].tracks[0].interpolation = kCsbLinear + 1; },
         nullptr, "interpolation 2"},
        {"channel", [](CsbProjectSpec& p) { p.objects[1].anims[0].tracks[0].channel = kCsbChannelCount; }, nullptr, "channel 13"},
        {"no keys", [](CsbProjectSpec& p) { p.objects[1].anims[0].tracks[0].keys.clear(); }, nullptr, "0 keys"},
        {"key order", [](CsbProjectSpec& p) { p.objects[1].anims[0].tracks[0].keys[1].first = -1.0f; }, nullptr, "frame order"},
        {"key frame not a number", [](CsbProjectSpec& p) { p.objects[1].anims[0].tracks[0].keys[1].first = NAN; },
         nullptr, "key 1 is out of frame order"},
        {"end before start", [](CsbProjectSpec& p) { p.objects[1].anims[1].end = 5; }, nullptr, "before it starts"},
        {"end a frame before start", [](CsbProjectSpec& p) { p.objects[1].anims[1].end = 9; }, nullptr, "ends (9)"},
        {"tracks of an animation", [](CsbProjectSpec& p) { p.objects[1].anims[0].tracks.clear(); }, [&](std::string& b) {
             uint32_t anims;
             std::memcpy(&anims, &b[object1(b) + 16], 4);
             // Clearing the first animation's tracks leaves the object with one, that of the
             // second animation. The first now claims tracks 0 and 1, hence "0+2 of 1".
             word(b, anims + 12, 2);  // two tracks where the object has one
         }, "tracks 0+2 of 1"},
    };
    for (const Case& c : cases) {
        // Starts from a fresh project each time, so that no damage carries over from one case to
        // the next.
        CsbProjectSpec spec = TwoObjects();
        if (c.spec) c.spec(spec);
        std::string bytes = zelk_test::write_csb(spec);
        if (c.bytes) c.bytes(bytes);
        const Prepared p(bytes);
        EXPECT_EQ(p.record, nullptr) << c.what;
        // Null alone could come from some other check that fired first; looking for the reason
        // ties the refusal to the fault made here.
        EXPECT_NE(std::string(p.error).find(c.reason), std::string::npos) << c.what << ": " << p.error;
    }
}

// Keys at one frame are a jump: the file is taken, and from that frame on the later key holds. A step track
// holds each key's value from its own frame, the middle keys included.
TEST(CsbFormat, TracksJumpAtKeysOfOneFrameAndStepTracksTakeEachKeyAtItsFrame) {
    CsbProjectSpec spec = TwoObjects();
    // The values are flat on both sides of frame 10, so anything between 1 and 5 would mean that
    // the jump had been smoothed.
    spec.objects[1].anims[0].tracks[0].keys = {{0.0f, 1.0f}, {10.0f, 1.0f}, {10.0f, 5.0f}, {20.0f, 5.0f}};
    // The extra key at frame 12 shows that a step track looks for the last key reached: frame 14
    // gives 80, neither the first key's 0 nor the coming 255.
    spec.objects[1].anims[1].tracks[0].keys = {{10.0f, 0.0f}, {12.0f, 80.0f}, {15.0f, 255.0f}};
    const Prepared p(zelk_test::write_csb(spec));
    ASSERT_NE(p.record, nullptr) << p.error;
    const CSEObjectRecord* o = p.record->GetObject(1);
    const CsbTrack& jump = o->tracks[o->anims[0].firstTrack];
    // Half a frame before the jump the track still lies between the first two keys, both 1.
    EXPECT_FLOAT_EQ(CseTrackValue(jump, o->file, 9.5f), 1.0f);
    EXPECT_FLOAT_EQ(CseTrackValue(jump, o->file, 10.0f), 5.0f);
    EXPECT_FLOAT_EQ(CseTrackValue(jump, o->file, 15.0f), 5.0f);
    const CsbTrack& step = o->tracks[o->anims[1].firstTrack];
    // Just short of the key at 12, so the value of the key at 10 still holds.
    EXPECT_FLOAT_EQ(CseTrackValue(step, o->file, 11.9f), 0.0f);
    EXPECT_FLOAT_EQ(CseTrackValue(step, o->file, 12.0f), 80.0f);
    EXPECT_FLOAT_EQ(CseTrackValue(step, o->file, 14.0f), 80.0f);
}

}  // namespace csb_format_test
}  // namespace
