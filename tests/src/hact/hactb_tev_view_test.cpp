// The checked reader of the event file: the tree, the element runs, the timeline blocks and the texts, and
// what it does with files whose offsets, counts and links lie.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/file/file_hact.h"
#include "src/hact/hact_play_data.h"
#include "tests/support/hact_tev_writer.h"

namespace {
namespace hactb_tev_view_test {

using zelk_test::TevElementSpec;
using zelk_test::TevNodeSpec;
using zelk_test::TevSpec;

// A converted event file in an aligned buffer.
struct Loaded {
    std::vector<uint32_t> words;
    uint32_t size = 0;
    bool ok = false;
    const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(words.data()); }
    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(words.data()); }
};

Loaded Load(const std::string& file) {
    Loaded l;
    l.size = uint32_t(file.size());
    l.words.assign((file.size() + 3) / 4 + 1, 0);
    std::memcpy(l.words.data(), file.data(), file.size());
    l.ok = HactTevPrepare(l.bytes(), l.size);
    return l;
}

TevSpec ThreeLevelTree() {
    TevSpec s;
    TevNodeSpec root;
    root.id = 100;
    root.name = "root";
    root.kind = kHActNodeTransform;
    TevNodeSpec cam;
    cam.id = 101;
    cam.name = "camera0";
    cam.kind = kHActNodeCamera;
    cam.parent = 0;
    TevElementSpec e;
    e.type = kHActElemEffect;
    e.subKind = 1019;
    e.effectName = "start_here";
    e.start = 12.0f;
    e.end = 40.0f;
    cam.elements = {e, TevElementSpec{}};
    TevNodeSpec human;
    human.id = 102;
    human.name = "performer";
    human.kind = kHActNodeActor;
    human.subKind = kHActSubHuman;
    human.parent = 0;
    human.timeline = true;
    human.records.resize(2);
    human.records[0].payloadBytes = 8;
    TevNodeSpec bone;
    bone.id = 103;
    bone.kind = kHActNodeBone;
    bone.parent = 2;
    bone.boneIndex = 7;
    s.nodes = {root, cam, human, bone};
    return s;
}

TEST(HActTevView, FollowsTheTreeElementsTimelinesAndTexts) {
    zelk_test::TevLayout layout;
    Loaded l = Load(zelk_test::write_tev(ThreeLevelTree(), &layout));
    ASSERT_TRUE(l.ok);
    HActTevView v(l.data(), l.size);
    ASSERT_EQ(v.GetNodeCount(), 4u);
    const uint8_t* root = v.GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(HActTevView::NodeId(root), 100u);
    EXPECT_STREQ(v.NodeName(root), "root");
    EXPECT_EQ(v.Parent(root), nullptr);  // -1 in the file is none
    EXPECT_EQ(v.NextSibling(root), nullptr);
    const uint8_t* cam = v.FirstChild(root);
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(HActTevView::NodeId(cam), 101u);
    const uint8_t* human = v.NextSibling(cam);
    ASSERT_NE(human, nullptr);
    EXPECT_EQ(HActTevView::Kind(human), kHActNodeActor);
    EXPECT_EQ(v.Parent(human), root);
    const uint8_t* bone = v.FirstChild(human);
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(HActTevView::BoneIndex(bone), 7);

    uint32_t n = 0;
    const uint8_t* records = v.Elements(cam, &n);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(HActRecordType(records), kHActElemEffect);
    EXPECT_EQ(HActRecordSubKind(records), 1019);
    EXPECT_FLOAT_EQ(HActRecordStart(records), 12.0f);
    EXPECT_FLOAT_EQ(HActRecordEnd(records), 40.0f);
    // The effect name is read as it was written, not as swapped words.
    EXPECT_STREQ(reinterpret_cast<const char*>(records + 20), "start_here");
    EXPECT_EQ(v.Elements(root, &n), nullptr);
    EXPECT_EQ(n, 0u);

    uint32_t bytes = 0;
    const uint8_t* block = v.Timeline(human, &bytes);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(uint32_t(block - l.data()), layout.nodeTimeline[2]);
    EXPECT_EQ(bytes, l.size - layout.nodeTimeline[2]);
    EXPECT_EQ(v.Timeline(cam, &bytes), nullptr);
}

// Corrupts one word of a written file (big-endian, as the file holds it).
void PutBe(std::string& b, size_t at, uint32_t v) {
    b[at] = char(v >> 24);
    b[at + 1] = char(v >> 16);
    b[at + 2] = char(v >> 8);
    b[at + 3] = char(v);
}

TEST(HActTevView, LinksThatDoNotLeadToAWholeNodeAreNone) {
    zelk_test::TevLayout layout;
    std::string file = zelk_test::write_tev(ThreeLevelTree(), &layout);
    const size_t human = layout.nodes + 2 * 384;
    // The human's first child points into the middle of the camera record; its sibling at the element area.
    PutBe(file, human + 344, layout.nodes + 384 + 8);
    PutBe(file, human + 352, layout.elements);
    Loaded l = Load(file);
    ASSERT_TRUE(l.ok);
    HActTevView v(l.data(), l.size);
    const uint8_t* h = v.GetNode(2);
    EXPECT_EQ(v.FirstChild(h), nullptr);
    EXPECT_EQ(v.NextSibling(h), nullptr);
}

// Native words of a converted buffer, written after the loader: the view must not trust them either.
void PutNative(Loaded& l, size_t at, uint32_t v) { std::memcpy(l.bytes() + at, &v, 4); }

TEST(HActTevView, RunsAndCountsThatLeaveTheBufferAreRefused) {
    zelk_test::TevLayout layout;
    Loaded l = Load(zelk_test::write_tev(ThreeLevelTree(), &layout));
    ASSERT_TRUE(l.ok);
    const size_t cam = layout.nodes + 384, human = layout.nodes + 2 * 384;
    PutNative(l, cam + 360, 0x01000000u);           // element count far past the file
    PutNative(l, human + 364, 0x7FFFFFF0u);         // timeline offset outside the buffer
    PutNative(l, human + 4, uint32_t(-int32_t(human + 4) - 64));  // name before the buffer
    PutNative(l, 16 + 4, 4000);                      // more nodes than the file holds
    HActTevView v(l.data(), l.size);
    EXPECT_EQ(v.GetNodeCount(), (l.size - layout.nodes) / 384);
    EXPECT_LE(layout.nodes + uint64_t(v.GetNodeCount()) * 384, l.size);
    uint32_t n = 7;
    EXPECT_EQ(v.Elements(v.GetNode(1), &n), nullptr);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(v.Timeline(v.GetNode(2), &n), nullptr);
    EXPECT_EQ(v.NodeName(v.GetNode(2)), nullptr);
}

// The box and sound runs of the header: read when whole and aligned, otherwise none with a count of 0.
TEST(HActTevView, BoxAndSoundRunsOutsideTheFileOrMisalignedAreNone) {
    TevSpec spec = ThreeLevelTree();
    spec.boxes.resize(2);
    spec.sounds = {7, 8, 9};
    const std::string file = zelk_test::write_tev(spec);
    const size_t boxCount = kHActTevHeaderOffset + kTevWordBoxCount * 4;
    const size_t soundRef = kHActTevHeaderOffset + kTevWordSounds * 4;
    const size_t soundCount = kHActTevHeaderOffset + kTevWordSoundCount * 4;
    {
        Loaded l = Load(file);
        ASSERT_TRUE(l.ok);
        HActTevView v(l.data(), l.size);
        uint32_t n = 0;
        EXPECT_NE(v.CollisionBoxes(&n), nullptr);
        EXPECT_EQ(n, 2u);
        const uint32_t* sounds = v.SoundList(&n);
        ASSERT_NE(sounds, nullptr);
        ASSERT_EQ(n, 3u);
        EXPECT_EQ(sounds[2], 9u);
    }
    struct Case {
        const char* what;
        size_t at;
        int32_t add;  // added to the native word
        bool boxes;   // the box run is the one damaged
    };
    const Case cases[] = {
        {"box count past the file", boxCount, 0x01000000, true},
        {"sound count past the file", soundCount, 0x01000000, false},
        {"sound list moved off its word", soundRef, 1, false},
    };
    for (const Case& c : cases) {
        Loaded l = Load(file);
        ASSERT_TRUE(l.ok) << c.what;
        uint32_t word;
        std::memcpy(&word, l.bytes() + c.at, 4);
        PutNative(l, c.at, word + uint32_t(c.add));
        HActTevView v(l.data(), l.size);
        uint32_t n = 99;
        const void* run = c.boxes ? static_cast<const void*>(v.CollisionBoxes(&n)) : v.SoundList(&n);
        EXPECT_EQ(run, nullptr) << c.what;
        EXPECT_EQ(n, 0u) << c.what;
    }
}

TEST(HActTevView, TextsMustEndInsideTheBuffer) {
    zelk_test::TevLayout layout;
    Loaded l = Load(zelk_test::write_tev(ThreeLevelTree(), &layout));
    ASSERT_TRUE(l.ok);
    // Fill the tail of the buffer (the text area) with letters: no terminator before the end.
    std::memset(l.bytes() + layout.texts, 'x', l.size - layout.texts);
    HActTevView v(l.data(), l.size);
    EXPECT_EQ(v.NodeName(v.GetRoot()), nullptr);
}

TEST(HActTevView, ShortOrEmptyBuffersGiveAnEmptyView) {
    std::vector<uint8_t> small(100, 0);
    HActTevView a(small.data(), uint32_t(small.size()));
    EXPECT_FALSE(a.IsValid());
    EXPECT_EQ(a.GetNodeCount(), 0u);
    EXPECT_EQ(a.HeaderWord(12), 0u);
    HActTevView b(nullptr, 4096);
    EXPECT_FALSE(b.IsValid());
    EXPECT_EQ(b.GetRoot(), nullptr);
}

}  // namespace hactb_tev_view_test
}  // namespace
