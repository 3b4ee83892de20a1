/*
 * Checks that weak references register with their target, which counts them and nulls them when it
 * dies, and that a destroyed or reset reference leaves the count.
 */
#include "src/otl/trackable.h"

#include <gtest/gtest.h>

namespace {

class Target : public otl::trackable<Target> {};

TEST(Trackable, ReferencesReadNullAfterTheTargetDies) {
    auto* target = new Target;
    otl::weak_ref<Target> a(target), b(target);
    // A copy registers as a reference of its own, so the count below is 3 and not 2.
    otl::weak_ref<Target> c = a;
    EXPECT_EQ(target->ReferenceCount(), 3u);
    EXPECT_EQ(c.get(), target);
    delete target;
    EXPECT_EQ(a.get(), nullptr);
    EXPECT_EQ(b.get(), nullptr);
    EXPECT_EQ(c.get(), nullptr);
    // A dead reference can be pointed elsewhere again.
    Target other;
    b.reset(&other);
    EXPECT_EQ(b.get(), &other);
    EXPECT_EQ(other.ReferenceCount(), 1u);
}

TEST(Trackable, DroppingAReferenceUnlinksOnlyIt) {
    Target target;
    otl::weak_ref<Target> a(&target);
    {
        otl::weak_ref<Target> b(&target);
        otl::weak_ref<Target> c(&target);
        EXPECT_EQ(target.ReferenceCount(), 3u);
    }
    EXPECT_EQ(target.ReferenceCount(), 1u);
    a.reset(nullptr);
    EXPECT_EQ(target.ReferenceCount(), 0u);
}

}  // namespace
