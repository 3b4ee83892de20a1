/*
 * Lists the ways to build a block from a given number of cubes, grouped by that number, and
 * answers lookups by group and variant. The table is built on the first lookup and only read
 * afterwards. Both indices wrap round, so callers may pass a running level number.
 */
#include "src/minigame/26Shooting/shooting_level_shapes.h"

namespace MGShooting {

namespace {
struct ShootingShapeTable {
    int32_t counts[MGShootingLevelShapes::kGroups] = {};
    // The extra entry marks the end of the last group, since a group's size is the difference
    // between two neighbouring offsets.
    int32_t first[MGShootingLevelShapes::kGroups + 1] = {};
    ShootingBlockShape shapes[MGShootingLevelShapes::kShapes] = {};
};

// Each count's shapes are gathered in loop order, then sorted by a key that alternates between groups
// (x against the cross-section, or z against the front) so that neighbouring levels differ in build; equal
// keys keep their gathering order.
ShootingShapeTable BuildShootingShapeTable() {
    ShootingShapeTable t;
    int32_t group = 0, used = 0;
    for (int32_t n = 1; n <= 132 && group < MGShootingLevelShapes::kGroups; ++n) {
        ShootingBlockShape list[16];
        int32_t size = 0;
        for (int32_t z = 2; z <= n; ++z)
            for (int32_t x = 3; x <= n / z; x += 2) {
                // x is odd and at least 3, y and z are at least 2, so the first group is 12 with
                // the single shape 3 x 2 x 2.
                if (n % (x * z) != 0 || n / (x * z) < 2 || size == 16) continue;
                list[size++] = {uint8_t(x), uint8_t(n / (x * z)), uint8_t(z)};
            }
        if (size == 0) continue;
        auto key = [group](const ShootingBlockShape& s) {
            return group % 2 == 0 ? float(s.x) / float(s.z * s.y) : float(s.z) / float(s.y * s.x);
        };
        ShootingBlockShape sorted[16];
        int32_t count = 0;
        for (int32_t i = 0; i < size; ++i) {
            // Inserted in descending key order. For 18, in group 1, 3 x 2 x 3 (key 0.5) moves
            // ahead of 3 x 3 x 2 (key 0.22), which was gathered first.
            const float k = key(list[i]);
            int32_t at = count;
            while (at > 0 && key(sorted[at - 1]) < k) --at;
            for (int32_t j = count; j > at; --j) sorted[j] = sorted[j - 1];
            sorted[at] = list[i];
            ++count;
        }
        t.counts[group] = n;
        t.first[group] = used;
        for (int32_t i = 0; i < count; ++i) t.shapes[used++] = sorted[i];
        ++group;
    }
    t.first[group] = used;
    return t;
}

const ShootingShapeTable& ShootingShapes() {
    static const ShootingShapeTable table = BuildShootingShapeTable();
    return table;
}

int32_t ShootingGroupIndex(int32_t group) {
    const int32_t g = group % MGShootingLevelShapes::kGroups;
    // The remainder keeps the sign of a negative group, so -1 is brought round to the last one.
    return g < 0 ? g + MGShootingLevelShapes::kGroups : g;
}
}  // namespace

int32_t MGShootingLevelShapes::GroupCount(int32_t group) { return ShootingShapes().counts[ShootingGroupIndex(group)]; }

int32_t MGShootingLevelShapes::GroupSize(int32_t group) {
    const int32_t g = ShootingGroupIndex(group);
    return ShootingShapes().first[g + 1] - ShootingShapes().first[g];
}

ShootingBlockShape MGShootingLevelShapes::Shape(int32_t group, int32_t variant) {
    const int32_t g = ShootingGroupIndex(group);
    const int32_t size = GroupSize(g);
    // An empty group would divide by zero, hence the test. Variant -1 in a group of two picks
    // entry 1.
    int32_t v = size > 0 ? variant % size : 0;
    if (v < 0) v += size;
    return ShootingShapes().shapes[ShootingShapes().first[g] + v];
}

}  // namespace MGShooting
