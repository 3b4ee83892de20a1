// Bone masks and the mirror table built from a skeleton's bone names.
#include "src/motion/bone_mask_set.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "src/fighter/name_key.h"

namespace {

// A tree of 14 bones whose names cover the side patterns. The skeleton member only points into the
// vectors beside it, so they must not be resized after construction, and the struct has to outlive
// every use of the skeleton.
struct NamedSkeleton {
    NamedSkeleton() {
        const char* names[] = {"center_n", "kosi_n", "mune_n", "ude3_l_n", "buki_l_n", "grip_l_long", "ude3_r_n",
                               "ketu_n",   "yubi_l_n", "yubi_r_n", "leg_long_l", "leg_long_r", "_lamp", "_ramp"};
        // center(0) > kosi(1) > mune(2) > {ude3_l(3) > {buki_l(4) > grip(5), yubi_l(8)}, ude3_r(6) > yubi_r(9)};
        // center > ketu(7) > {leg_long_l(10), leg_long_r(11)}; center > _lamp(12), _ramp(13).
        const uint16_t n = 0xffff;
        // The three arrays describe one tree and must change together. The children of bone 2, for
        // example, are firstChild[2] = 3, then nextSibling[3] = 6, where the chain ends.
        parent = {n, 0, 1, 2, 3, 4, 2, 0, 3, 6, 7, 7, 0, 0};
        firstChild = {1, 2, 3, 4, 5, n, 9, 10, n, n, n, n, n, n};
        nextSibling = {n, 7, n, 6, 8, n, n, 12, n, n, 11, n, 13, n};
        keys.resize(14);
        for (size_t i = 0; i < keys.size(); ++i) MakeNameKey(keys[i].data(), names[i]);
        skeleton.count = 14;
        skeleton.parent = parent.data();
        skeleton.firstChild = firstChild.data();
        skeleton.nextSibling = nextSibling.data();
        skeleton.names = reinterpret_cast<const uint8_t(*)[32]>(keys.data());
    }
    std::vector<uint16_t> parent, firstChild, nextSibling;
    std::vector<std::array<uint8_t, 32>> keys;
    Motion::Skeleton skeleton;
};

std::vector<uint32_t> Bones(const Motion::BoneMaskSet& set, uint32_t mask) {
    std::vector<uint32_t> out;
    for (uint32_t b = 0; b < 14; ++b)
        if (set.Has(mask, b)) out.push_back(b);
    return out;
}

TEST(BoneMaskSet, MasksFollowTheirBranches) {
    NamedSkeleton s;
    Motion::BoneMaskSet set;
    ASSERT_TRUE(set.Build(&s.skeleton));
    EXPECT_EQ(set.Words(), 1u);
    using V = std::vector<uint32_t>;
    EXPECT_EQ(Bones(set, 0), V{});
    EXPECT_EQ(Bones(set, 1), (V{1, 2, 3, 4, 5, 6, 8, 9}));
    EXPECT_EQ(Bones(set, 2), V{});
    // Taking out buki_l_n (4) leaves its child grip (5) in the mask, so a removal does not carry
    // down the branch.
    EXPECT_EQ(Bones(set, 3), (V{5, 8})) << "below ude3_l_n, without it and without buki_l_n";
    EXPECT_EQ(Bones(set, 4), (V{9}));
    EXPECT_EQ(Bones(set, 7), V{}) << "no kubi_n in this skeleton";
    EXPECT_EQ(Bones(set, 9), Bones(set, 1));
    EXPECT_EQ(Bones(set, 10), (V{0, 1, 2, 7, 10, 11})) << "center, kosi and mune beside the ketu branch";
    // Mask 2 starts empty, which makes it free for edits by hand. The branch is bones 6 and 9,
    // hence 2.
    EXPECT_EQ(set.AddBranch(2, "ude3_r_n"), 2u);
    EXPECT_EQ(set.AddBranch(2, "nothing"), 0u);
    EXPECT_FALSE(set.AddBone(2, "nothing"));
    EXPECT_TRUE(set.RemoveBone(2, 9u));
    EXPECT_FALSE(set.RemoveBone(2, 9u));
    set.Free();
    EXPECT_EQ(set.GetMask(1), nullptr);
}

TEST(BoneMaskSet, MirrorTakesTheFirstSidePatternOnly) {
    NamedSkeleton s;
    Motion::BoneMaskSet set;
    ASSERT_TRUE(set.Build(&s.skeleton));
    // A bone without a partner maps to itself, as buki_l_n (4) does. In leg_long_l (10) the first
    // _l belongs to _long, and swapping it there names no bone, so 10 stays 10 while 11 maps to
    // 10. The table is therefore not its own inverse.
    const int32_t want[14] = {0, 1, 2, 6, 4, 5, 3, 7, 9, 8, 10, 10, 12, 13};
    for (uint32_t b = 0; b < 14; ++b) {
        EXPECT_EQ(set.MirrorTable()[b], want[b]) << b;
        EXPECT_EQ(set.FindMirrorBone(b), want[b]) << b;
    }
    EXPECT_EQ(set.FindBoneByName("yubi_r_n"), 9);
    EXPECT_EQ(set.FindBoneByName("yubi_x_n"), -1);
}

}  // namespace
