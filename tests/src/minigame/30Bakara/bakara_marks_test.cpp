// The table's marks: their values, arrival within two probe radii, the relative slide of the squeeze place
// and the turn-overs.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/angle.h"
#include "src/minigame/30Bakara/table_marks.h"

namespace {

using namespace mng_bakara;

// Checks the fixed points that cards and cameras on the baccarat table move to, by creating a set
// of marks and applying them to plain objects. A mark holds a position, a rotation and a frame
// count; Finish puts an object at the end of its move and stops it, and HasArrived tells whether a
// position is close enough. Marks must be created before they are fetched, and a fetch outside the
// range or after release gives null. The expected values are exact table data, so a change to a
// mark has to be repeated here.
TEST(BakaraMarks, PlaceMarksHoldTheirPositionsFramesAndFirstStopTurn) {
    CTableMarks marks;
    ASSERT_EQ(marks.Create(), 1);
    struct Row {
        float x, y, z;
        int32_t frames, relative;
    };
    const Row rows[kPlaceMarks] = {{0.314f, 0.02f, -0.157f, 10, 0}, {-0.11f, 0.001f, -0.15f, 20, 0},
                                   {-0.08f, 0.001f, -0.15f, 30, 0}, {0.02f, 0.001f, -0.15f, 30, 0},
                                   {-0.03f, 0.001f, 0.0f, 30, 0},   {0.13f, 0.001f, 0.0f, 30, 0},
                                   {0.23f, 0.001f, 0.0f, 20, 0},    {0.0f, 0.0f, 0.045f, 30, 1}};
    for (int32_t i = 0; i < kPlaceMarks; ++i) {
        const CMoveMark* m = marks.GetPlaceMark(i);
        ASSERT_NE(m, nullptr) << i;
        EXPECT_EQ(m->kind, kMarkPlace);
        EXPECT_NEAR(m->GetPosition().x, rows[i].x, 1e-6f) << i;
        EXPECT_NEAR(m->GetPosition().y, rows[i].y, 1e-6f) << i;
        EXPECT_NEAR(m->GetPosition().z, rows[i].z, 1e-6f) << i;
        EXPECT_EQ(m->frames, rows[i].frames) << i;
        EXPECT_EQ(m->relative, rows[i].relative) << i;
        EXPECT_FLOAT_EQ(m->arrival.radius.x, 0.0001f) << i;
        const BkVec4 q = m->GetRotation();
        if (i == 0) {
            // About 40 degrees about the vertical axis, from the shared table's angle 3640.
            EXPECT_EQ(q.y, vqd::angle16_sin(3640));
            EXPECT_EQ(q.w, vqd::angle16_cos(3640));
            // A quaternion holds half the angle. With 65536 units to a turn, 3640 is about 19.995
            // degrees, and doubled that is 39.990, just inside the tolerance of 0.01.
            EXPECT_NEAR(2.0f * std::atan2(q.y, q.w) * 180.0f / 3.14159265f, 40.0f, 0.01f);
        } else {
            EXPECT_EQ(q.y, 0.0f) << i;
            EXPECT_EQ(q.w, 1.0f) << i;
        }
    }
    // Valid indices run from 0 to 7; one past either end returns null instead of reading outside
    // the array.
    EXPECT_EQ(marks.GetPlaceMark(8), nullptr);
    EXPECT_EQ(marks.GetPlaceMark(-1), nullptr);
}

TEST(BakaraMarks, SqueezePlaceSlidesACardTowardTheProtagonistFromWhereverItIs) {
    CTableMarks marks;
    marks.Create();
    const CMoveMark& slide = *marks.GetPlaceMark(kPlaceSqueeze);
    // The starts differ in x, y and z, so a mark that moved the card to a fixed point rather than
    // by an offset would fail on at least one of them.
    const BkVec4 starts[] = {{0.0f, 0.0f, 0.0f, 0.0f}, {-0.08f, 0.001f, -0.15f, 0.0f}, {0.23f, 0.001f, 0.0f, 0.0f}};
    for (const BkVec4& p : starts) {
        CObject card;
        card.SetPosition(p);
        card.SetVelocity(BkVec4{0.1f, 0.0f, 0.0f, 0.0f});
        slide.Finish(card);
        EXPECT_FLOAT_EQ(card.GetPosition().x, p.x);
        EXPECT_FLOAT_EQ(card.GetPosition().y, p.y);
        EXPECT_FLOAT_EQ(card.GetPosition().z, p.z + 0.045f);
        // Finish also clears the velocity, otherwise the card would drift on from its end point.
        EXPECT_EQ(card.GetVelocity().x, 0.0f);
        // The relative form from a remembered start lands at the same point.
        CObject other;
        slide.FinishRelative(other, p);
        EXPECT_FLOAT_EQ(other.GetPosition().z, p.z + 0.045f);
        EXPECT_TRUE(slide.HasArrivedRelative(BkVec4{p.x, p.y, p.z + 0.045f, 0.0f}, p));
        // Still at its start, the card is 0.045 short of the goal, far more than the 0.0002
        // allowed.
        EXPECT_FALSE(slide.HasArrivedRelative(p, p));
    }
}

TEST(BakaraMarks, ArrivalCountsWithinTwoProbeRadii) {
    CTableMarks marks;
    marks.Create();
    const CMoveMark& place = *marks.GetPlaceMark(4);
    const BkVec4 at = place.GetPosition();
    struct Row {
        float dx, dy, dz;
        bool arrived;
    };
    // Both radii are 0.0001, so the limit is a distance of 0.0002. The diagonal rows show that it
    // is measured in a straight line and not per axis: 0.0001 on two axes gives about 0.00014 and
    // arrives, while 0.00015 on two gives about 0.00021 and does not.
    const Row rows[] = {{0.0f, 0.0f, 0.0f, true},        {0.00019f, 0.0f, 0.0f, true}, {0.0f, 0.0f, -0.00019f, true},
                        {0.0001f, 0.0001f, 0.0f, true},  {0.00021f, 0.0f, 0.0f, false}, {0.0f, 0.0003f, 0.0f, false},
                        {0.00015f, 0.00015f, 0.0f, false}};
    for (const Row& row : rows)
        EXPECT_EQ(place.HasArrived(BkVec4{at.x + row.dx, at.y + row.dy, at.z + row.dz, 0.0f}), row.arrived)
            << row.dx << " " << row.dy << " " << row.dz;
}

TEST(BakaraMarks, OpenMarksZeroAndTwoTurnAlikeAndOnlyZeroLifts) {
    CTableMarks marks;
    marks.Create();
    const COpenMark& a = *marks.GetOpenMark(0);
    const COpenMark& b = *marks.GetOpenMark(2);
    EXPECT_EQ(a.kind, kMarkOpen);
    EXPECT_EQ(a.GetRotation().z, b.GetRotation().z);
    EXPECT_EQ(a.GetRotation().w, b.GetRotation().w);
    EXPECT_EQ(a.GetRotation().z, -1.0f);
    // A half turn has a w of zero in theory; this tiny value is what float arithmetic gives for
    // the cosine of a quarter turn. Mark 1 has the opposite z, so it turns the other way.
    EXPECT_FLOAT_EQ(a.GetRotation().w, -4.3711e-8f);
    EXPECT_EQ(marks.GetOpenMark(1)->GetRotation().z, 1.0f);
    EXPECT_EQ(a.lift, 1);
    EXPECT_EQ(b.lift, 0);
    EXPECT_EQ(marks.GetOpenMark(1)->lift, 1);
    EXPECT_EQ(marks.GetOpenMark(3)->lift, 0);
    EXPECT_FLOAT_EQ(a.GetPosition().x, 0.031f);
    EXPECT_FLOAT_EQ(marks.GetOpenMark(3)->GetPosition().x, -0.031f);
    for (int32_t i = 0; i < kOpenMarks; ++i) EXPECT_EQ(marks.GetOpenMark(i)->frames, 40);
    // A turn-over ends with the mark's rotation where the card stands.
    CObject card;
    card.SetPosition(BkVec4{0.1f, 0.2f, 0.3f, 0.0f});
    card.SetVelocity(BkVec4{1.0f, 1.0f, 1.0f, 0.0f});
    a.Finish(card);
    EXPECT_EQ(card.GetRotation().z, -1.0f);
    // The mark's own x of 0.031 is not applied: an open mark changes the rotation and stops the
    // card, but leaves its position alone.
    EXPECT_FLOAT_EQ(card.GetPosition().x, 0.1f);
    EXPECT_EQ(card.GetVelocity().y, 0.0f);
}

TEST(BakaraMarks, CameraMarksKeepEyeAndTheWayToTheLookAt) {
    CTableMarks marks;
    marks.Create();
    struct Row {
        BkVec4 eye, lookAt;
    };
    const Row rows[kCameraMarks] = {{{0.0f, 1.229f, 0.574f, 0.0f}, {0.0f, 0.0f, -0.044f, 0.0f}},
                                    {{-0.383f, 0.282f, 1.004f, 0.0f}, {-0.031f, 0.005f, 0.53f, 0.0f}},
                                    {{0.0f, 1.859f, 2.195f, 0.0f}, {0.0f, -0.009f, 0.152f, 0.0f}}};
    for (int32_t i = 0; i < kCameraMarks; ++i) {
        const CCameraMark& m = *marks.GetCameraMark(i);
        EXPECT_EQ(m.kind, kMarkCamera);
        EXPECT_FLOAT_EQ(m.GetPosition().y, rows[i].eye.y) << i;
        // The mark stores the difference, not the look-at point itself. In the first row z is
        // -0.044 - 0.574 = -0.618, and LookAt adds the eye back to return -0.044.
        EXPECT_NEAR(m.direction.z, rows[i].lookAt.z - rows[i].eye.z, 1e-6f) << i;
        EXPECT_NEAR(m.LookAt().x, rows[i].lookAt.x, 1e-6f) << i;
        EXPECT_NEAR(m.LookAt().y, rows[i].lookAt.y, 1e-6f) << i;
    }
    marks.Release();
    // After Release the lookup gives null for an index that was valid before, so no caller gets a
    // pointer to a freed mark.
    EXPECT_EQ(marks.GetCameraMark(0), nullptr);
    EXPECT_EQ(marks.place, nullptr);
}

// Set writes both the target and the position, but ClearTag resets only the tag and the target.
// The position keeps its 0.2, so code that needs to know whether a target is set can't go by the
// position.
TEST(BakaraMarks, ObjectMarkClearsItsTargetWithTheTag) {
    CObjectMark m;
    EXPECT_EQ(m.kind, kMarkObject);
    m.Set(BkVec4{0.1f, 0.2f, 0.3f, 0.0f});
    m.SetTag(7);
    EXPECT_FLOAT_EQ(m.target.y, 0.2f);
    m.ClearTag();
    EXPECT_EQ(m.GetTag(), 0u);
    EXPECT_EQ(m.target.y, 0.0f);
    EXPECT_FLOAT_EQ(m.GetPosition().y, 0.2f);
}

}  // namespace
