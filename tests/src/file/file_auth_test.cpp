/*
 * Checks the two functions that prepare auth files in place, first on bytes in memory and then
 * through their loaders. A file has a 16-byte header, a region of words that starts with the root,
 * and a text area behind it. Preparing swaps the region to native order, turns offsets counted
 * from the start of the file into offsets relative to the field that holds them, and returns the
 * root. A refused file gives null and keeps its bytes. The writer fills an AuthLayout, from which
 * the tests know where nodes, arrays and text lie.
 */
#include "src/file/file_auth.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/src/file/converted_words.h"
#include "tests/src/file/file_fixture.h"
#include "tests/support/auth_writer.h"

namespace {
namespace auth_test {

using file_test::Follow;
using file_test::Native;
using file_test::Signed;
using file_test::TextAt;
using zelk_test::AuthDescriptionSpec;
using zelk_test::AuthLayout;
using zelk_test::AuthNodeSpec;
using zelk_test::AuthResourceSpec;



// Builds five nodes that cover siblings, children, elements and absent links. The numbers are
// positions in the text area: at4 = 1 becomes an offset to text_start + 1, while -1 writes offset
// 0, which means none. Most fields get a number of their own, so that a mixed-up field shows.
AuthDescriptionSpec TreeSpec() {
    AuthDescriptionSpec s;
    s.at4 = 1;
    s.at16 = 2;
    // The offset at 32 is converted only when this count is positive.
    s.count28 = 3;
    s.at32 = 3;
    AuthNodeSpec grandchild;
    grandchild.elements = {{10, -1}};
    AuthNodeSpec child1;
    child1.elements = {{4, 5}, {-1, 6}};
    // The braces copy the children, so a node must be complete before its parent takes it.
    child1.children = {grandchild};
    AuthNodeSpec child2;
    child2.no_element_array = true;
    child2.elements = {{7, 7}};  // counted, but never reached: the array offset is 0
    child2.at104 = 8;
    AuthNodeSpec first;
    first.at104 = 9;
    first.children = {child1, child2};
    AuthNodeSpec second;
    second.elements = {{11, 12}};
    s.top = {first, second};
    return s;
}

// Follow resolves the self-relative offset stored at a position and gives the file position it
// leads to, or -1 when the stored value is 0.
TEST(AuthDescription, ConvertsTheTreeToNativeSelfRelativeOffsets) {
    AuthLayout l;
    std::string b = zelk_test::write_auth_description(TreeSpec(), &l);
    void* root = AuthDescriptionPrepare(b.data(), uint32_t(b.size()));
    ASSERT_EQ(root, b.data() + 16);
    const uint32_t t = l.text_start;
    // The first word of the region is its own size in bytes.
    EXPECT_EQ(Native(b, 16), l.region_bytes);
    EXPECT_EQ(Follow(b, 16 + 4), t + 1);
    EXPECT_EQ(Follow(b, 16 + 12), l.nodes[0]);
    EXPECT_EQ(Follow(b, 16 + 16), t + 2);
    EXPECT_EQ(Native(b, 16 + 28), 3u);
    EXPECT_EQ(Follow(b, 16 + 32), t + 3);
    // nodes: first, child1, grandchild, child2, second
    ASSERT_EQ(l.nodes.size(), 5u);
    // Nodes are numbered depth first, and element_arrays uses the same numbers: [1] belongs to
    // child1, [2] to the grandchild and [4] to second.
    const uint32_t first = l.nodes[0], child1 = l.nodes[1], grand = l.nodes[2], child2 = l.nodes[3], second = l.nodes[4];
    // In a node, 108 leads to the first child and 112 to the next sibling; 96 and 100 hold the
    // element array and its count.
    EXPECT_EQ(Follow(b, first + 108), child1);
    EXPECT_EQ(Follow(b, first + 112), second);
    EXPECT_EQ(Follow(b, first + 104), t + 9);
    EXPECT_EQ(Follow(b, child1 + 108), grand);
    EXPECT_EQ(Follow(b, child1 + 112), child2);
    EXPECT_EQ(Follow(b, child1 + 96), l.element_arrays[1]);
    EXPECT_EQ(Native(b, child1 + 100), 2u);
    // Elements are 128 bytes apart, each with offsets at 32 and 36.
    EXPECT_EQ(Follow(b, l.element_arrays[1] + 32), t + 4);
    EXPECT_EQ(Follow(b, l.element_arrays[1] + 36), t + 5);
    EXPECT_EQ(Follow(b, l.element_arrays[1] + 128 + 32), -1);  // 0 stays 0
    EXPECT_EQ(Follow(b, l.element_arrays[1] + 128 + 36), t + 6);
    EXPECT_EQ(Native(b, l.element_arrays[1]), 0x11110000u);  // a plain word of the region, swapped
    EXPECT_EQ(Follow(b, l.element_arrays[2] + 32), t + 10);
    EXPECT_EQ(Follow(b, second + 96), l.element_arrays[4]);
    EXPECT_EQ(Follow(b, l.element_arrays[4] + 36), t + 12);
    EXPECT_EQ(Follow(b, second + 112), -1);
    // A node whose element array is absent keeps its elements untouched but its other offsets converted.
    EXPECT_EQ(Follow(b, child2 + 96), -1);
    EXPECT_EQ(Follow(b, child2 + 104), t + 8);
    EXPECT_EQ(Follow(b, child2 + 112), -1);
    // The text area after the region keeps the file's bytes.
    EXPECT_EQ(b[t], 'a');
    EXPECT_EQ(b[t + 1], 'b');
}

TEST(AuthDescription, LeavesTheCountedOffsetAloneWhenTheCountIsNotPositive) {
    // The count is signed, so a negative one must act like zero and not like a huge one.
    for (int32_t count : {0, -4}) {
        AuthDescriptionSpec s;
        s.count28 = count;
        s.at32 = 5;
        AuthLayout l;
        std::string b = zelk_test::write_auth_description(s, &l);
        ASSERT_NE(AuthDescriptionPrepare(b.data(), uint32_t(b.size())), nullptr) << count;
        // Still counted from the start of the file and not from the field, so a reader has to
        // check the count before following it.
        EXPECT_EQ(Native(b, 16 + 32), l.text_start + 5) << count;  // the file offset, only swapped
    }
}

// Makes a single line of nodes, each the only child of the one above: Chain(3) gives three levels.
// A depth of 0 gives the same lone node as 1.
AuthNodeSpec Chain(uint32_t depth) {
    AuthNodeSpec n;
    n.elements = {{0, 1}};
    if (depth > 1) n.children = {Chain(depth - 1)};
    return n;
}

TEST(AuthDescription, RefusesNodeListsNestedDeeperThanTheLimit) {
    // The limit itself must pass and one level more must not, which pins the comparison to the
    // exact value.
    for (uint32_t depth : {kAuthNodeDepthLimit, kAuthNodeDepthLimit + 1, 400u}) {
        AuthDescriptionSpec s;
        s.top = {Chain(depth)};
        std::string b = zelk_test::write_auth_description(s);
        // Preparing works in place, so the comparison needs a copy made before the call.
        const std::string before = b;
        void* root = AuthDescriptionPrepare(b.data(), uint32_t(b.size()));
        if (depth <= kAuthNodeDepthLimit) {
            EXPECT_NE(root, nullptr) << depth;
        } else {
            EXPECT_EQ(root, nullptr) << depth;
            EXPECT_EQ(b, before) << depth;  // a refused file is left as it was
        }
    }
}

// Each case breaks one thing of a good file; every one is refused and leaves the bytes as they were.
struct Breakage {
    const char* what;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*apply)(std::string& b, const AuthLayout& l);
};

// Position 16 is the region size; 20 and 28 are the root's offsets at +4 and +12, the latter
// leading to the first node. By node number, "node under itself" makes child1 a child of its own
// grandchild, and "child shared by two parents" gives the grandchild to second as well. A node
// reached twice would have its offsets converted twice, so such links are refused even though they
// point at real nodes.
const Breakage kBreakages[] = {
    {"size word past the end", [](std::string& b, const AuthLayout& l) { zelk_test::auth_set_word(b, 16, l.region_bytes + 0x100); }},
    {"region too small for the root", [](std::string& b, const AuthLayout&) { zelk_test::auth_set_word(b, 16, 20); }},
    {"file shorter than the root", [](std::string& b, const AuthLayout&) { b.resize(18); }},
    {"first node outside the file", [](std::string& b, const AuthLayout&) { zelk_test::auth_set_word(b, 28, 0x7FFFFF00); }},
    {"first node inside the header", [](std::string& b, const AuthLayout&) { zelk_test::auth_set_word(b, 28, 4); }},
    {"node not on a word boundary", [](std::string& b, const AuthLayout& l) { zelk_test::auth_set_word(b, 28, l.nodes[0] + 2); }},
    {"node past the word region", [](std::string& b, const AuthLayout& l) { zelk_test::auth_set_word(b, 28, l.text_start); }},
    {"sibling list loops", [](std::string& b, const AuthLayout& l) { zelk_test::auth_set_word(b, l.nodes[4] + 112, l.nodes[0]); }},
    {"node under itself", [](std::string& b, const AuthLayout& l) { zelk_test::auth_set_word(b, l.nodes[2] + 108, l.nodes[1]); }},
    {"child shared by two parents", [](std::string& b, const AuthLayout& l) { zelk_test::auth_set_word(b, l.nodes[4] + 108, l.nodes[2]); }},
    {"element count past the region", [](std::string& b, const AuthLayout& l) { zelk_test::auth_set_word(b, l.nodes[1] + 100, 0x40000000); }},
    {"element array over a node", [](std::string& b, const AuthLayout& l) { zelk_test::auth_set_word(b, l.nodes[4] + 96, l.nodes[0]); }},
    {"element offset past the end", [](std::string& b, const AuthLayout& l) { zelk_test::auth_set_word(b, l.element_arrays[1] + 36, uint32_t(b.size())); }},
    {"root offset past the end", [](std::string& b, const AuthLayout&) { zelk_test::auth_set_word(b, 20, 0xFFFFFFF0); }},
};

TEST(AuthDescription, RefusesFilesWhoseStructuresLeaveTheFileOrOverlap) {
    for (const Breakage& c : kBreakages) {
        AuthLayout l;
        // Each case starts from a newly written file, since the breakage changes it.
        std::string b = zelk_test::write_auth_description(TreeSpec(), &l);
        c.apply(b, l);
        const std::string before = b;
        EXPECT_EQ(AuthDescriptionPrepare(b.data(), uint32_t(b.size())), nullptr) << c.what;
        EXPECT_EQ(b, before) << c.what;
    }
}

// The root holds the counts at 8 for sections, 20 for resource entries and 28 for cuts. Each is
// checked against the room left in the file.
TEST(AuthDescription, RootArraysReadByCountMustLieInTheFile) {
    zelk_test::AuthDescriptionSpec s;
    s.sections = {{0, 10}, {10, 20}};
    s.resources = {{2, 0x11}};
    s.cuts = {{0, 5}};
    AuthLayout l;
    const std::string good = zelk_test::write_auth_description(s, &l);
    {
        std::string b = good;
        const auto* root = static_cast<const uint8_t*>(AuthDescriptionPrepare(b.data(), uint32_t(b.size())));
        ASSERT_NE(root, nullptr);
        float end = 0.0f;
        // A section takes 16 bytes with its end at +4, so this reads the end of the second one.
        std::memcpy(&end, b.data() + Follow(b, 16 + 4) + 16 + 4, 4);  // section 1's end, native after the swap
        EXPECT_EQ(end, 20.0f);
    }
    struct Case {
        uint32_t countAt;
        uint32_t count;
        bool accepted;
    };
    // The same bits 0xFFFFFFFF pass as a section count, where they mean -1, and fail as a resource
    // count, where they mean over four billion. A cut count of 2 is one more than was written but
    // still fits, because the bound here is the end of the file and not of the region.
    const Case kCases[] = {
        {16 + 8, 0x10000, false},     // sections past the end
        {16 + 8, 0xFFFFFFFF, true},   // a negative section count reads no section
        {16 + 20, 0x08000000, false}, // resource entries past the end (the count is unsigned)
        {16 + 20, 0xFFFFFFFF, false},
        {16 + 28, 0x10000, false},    // cuts past the end
        {16 + 28, 2, true},           // the text after the region still holds a second cut
    };
    for (const Case& c : kCases) {
        std::string b = good;
        zelk_test::auth_set_word(b, c.countAt, c.count);
        EXPECT_EQ(AuthDescriptionPrepare(b.data(), uint32_t(b.size())) != nullptr, c.accepted) << c.countAt << " " << c.count;
    }
}

// The root has the record array at 4 and the count at 8. Records are 128 bytes apart, with offsets
// at 24 and 28.
TEST(AuthResources, ConvertsTheRecordOffsets) {
    AuthResourceSpec s;
    s.records = {{1, 2}, {-1, 3}};
    AuthLayout l;
    std::string b = zelk_test::write_auth_resources(s, &l);
    ASSERT_NE(AuthResourcePrepare(b.data(), uint32_t(b.size())), nullptr);
    EXPECT_EQ(Follow(b, 16 + 4), l.records);
    EXPECT_EQ(Native(b, 16 + 8), 2u);
    EXPECT_EQ(Native(b, l.records), 0x22220000u);
    EXPECT_EQ(Follow(b, l.records + 24), l.text_start + 1);
    EXPECT_EQ(Follow(b, l.records + 28), l.text_start + 2);
    EXPECT_EQ(Follow(b, l.records + 128 + 24), -1);
    EXPECT_EQ(Follow(b, l.records + 128 + 28), l.text_start + 3);
}

// The swap covers the region as plain words and needs no link to the records. The conversion finds
// them only through the array offset, so with 0 there they keep offsets counted from the start of
// the file.
TEST(AuthResources, SwapsButConvertsNothingWithoutARecordArray) {
    AuthResourceSpec s;
    s.records = {{1, 2}};
    s.no_record_array = true;
    AuthLayout l;
    std::string b = zelk_test::write_auth_resources(s, &l);
    ASSERT_NE(AuthResourcePrepare(b.data(), uint32_t(b.size())), nullptr);
    EXPECT_EQ(Native(b, 16 + 4), 0u);
    EXPECT_EQ(Native(b, l.records), 0x22220000u);              // swapped
    EXPECT_EQ(Native(b, l.records + 24), l.text_start + 1);     // not converted
}

TEST(AuthResources, RefusesARecordCountPastTheRegion) {
    AuthResourceSpec s;
    s.records = {{1, 2}};
    std::string b = zelk_test::write_auth_resources(s);
    // One record is written and two are claimed, so the second would lie past the end of the
    // region.
    zelk_test::auth_set_word(b, 16 + 8, 2);
    const std::string before = b;
    EXPECT_EQ(AuthResourcePrepare(b.data(), uint32_t(b.size())), nullptr);
    EXPECT_EQ(b, before);
}

class AuthLoaders : public file_test::Loaders {};

// A missing file also ends up loaded, so a root that is not null is the sign of usable data.
TEST_F(AuthLoaders, LoadBothFilesThroughTheFileManager) {
    const std::string desc = dir.write("cs/eAuth.bin", zelk_test::write_auth_description(TreeSpec()));
    AuthResourceSpec rs;
    rs.records = {{0, 1}};
    const std::string res = dir.write("cs/eResource.bin", zelk_test::write_auth_resources(rs));
    CFileAuthBase a(desc.c_str(), 5, kFileLoadAlloc);
    CFileAuthRes r(res.c_str(), 5, kFileLoadAlloc);
    CFileAuthBase missing(dir.file("cs/none.bin").c_str(), 5, kFileLoadAlloc);
    // The requests are served only in Pump, so there is no root yet.
    EXPECT_EQ(a.GetRoot(), nullptr);
    Pump();
    ASSERT_TRUE(a.IsLoaded());
    EXPECT_EQ(a.GetRoot(), static_cast<uint8_t*>(a.buffer) + 16);
    EXPECT_EQ(r.GetRoot(), static_cast<uint8_t*>(r.buffer) + 16);
    EXPECT_TRUE(missing.IsLoaded());
    EXPECT_EQ(missing.GetRoot(), nullptr);
}

// The bytes do arrive, hence result 1, but the size word claims a region of 0x10000 bytes, more
// than the file holds, and preparing refuses it. Only the null root tells this apart from a good
// load.
TEST_F(AuthLoaders, ARefusedFileLeavesNoRoot) {
    std::string bytes = zelk_test::write_auth_description(TreeSpec());
    zelk_test::auth_set_word(bytes, 16, 0x10000);
    const std::string path = dir.write("bad.bin", bytes);
    CFileAuthBase a(path.c_str(), 5, kFileLoadAlloc);
    Pump();
    EXPECT_TRUE(a.IsLoaded());
    EXPECT_EQ(a.result, 1);
    EXPECT_EQ(a.GetRoot(), nullptr);
}

}  // namespace auth_test
}  // namespace
