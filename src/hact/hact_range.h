// CHActRange: a heat-action range, an entity (kind 11) placed in the stage where heat actions that use the
// surroundings can happen. It has a kind (one of 32), a box (centre, rotation by its heading, half extents),
// three points, a heading offset, a camera mask and, for some kinds, a linked reactive object. The range body
// (96 bytes) lies in the stage data and is read through the placement record.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"

class CActionHActManager;
class ReactiveObject;
struct PlacementRecord;

constexpr uint32_t kHActRangeBodyBytes = 96;
constexpr int32_t kHActRangeKindNone = 0x7FFFFFFF;
constexpr int32_t kHActRangeIdNone = 31;
constexpr const char* kHActRangeLinkName = "REHIR0000";

// The range body as it lies in the stage data.
struct HActRangeBody {
    float position[3];
    uint16_t heading;
    uint16_t unread0;
    float extra[4];
    float extents[3];
    float points[3][3];
    uint16_t headingOffset;
    uint8_t cameraMask;
    uint8_t unread1;
    uint32_t kindMask;
    uint32_t conditionValue;
    uint32_t linkedObjectId;
};
static_assert(sizeof(HActRangeBody) == kHActRangeBodyBytes);

// The kind of a kind mask: the first set bit counted from bit 31 (bit 31 -> 0); kHActRangeKindNone for 0.
int32_t HActRangeKindFromMask(uint32_t mask);
// The body a placement record points at (word 2: an offset from word 2's own position), checked against the
// record's extent; null when the record is too short or the body does not lie inside it.
const HActRangeBody* HActRangeBodyOf(const PlacementRecord* record);

// The range kind whose linked object is a prop found inside its box.
constexpr int32_t kHActRangeObjectKind = 14;

class CHActRange : public Entity {
public:
    // List link in the manager's range lists.
    struct ListNode {
        CHActRange* next = nullptr;
        CHActRange* prev = nullptr;
        CHActRange* owner = nullptr;
        int32_t list = -1;
    };

    // Builds the range from its body and joins the manager's list 0 (when a manager lives).
    CHActRange(const PlacementRecord* record, const HActRangeBody* body);
    ~CHActRange() override;

    uint16_t GetHeadingOffset() const { return body.headingOffset; }
    uint8_t GetCameraMask() const { return body.cameraMask; }
    uint32_t GetKindMask() const { return body.kindMask; }
    uint32_t GetConditionValue() const { return body.conditionValue; }
    // Point i (0..2), relative to the range's position and heading; point 0 for another i.
    const float* GetPoint(int32_t i) const { return body.points[i >= 0 && i < 3 ? i : 0]; }
    const float* GetAnchorPoint() const { return body.points[2]; }
    uint32_t GetLinkedObjectId() const { return linkedObjectId; }
    int32_t GetKind() const { return rangeKind; }
    // The id heat-action requirements name (the range kind; see the search).
    int32_t GetRangeId() const { return rangeKind; }
    int32_t GetHeading() const { return body.heading; }
    // Links a reactive object (given by entity id); the previously linked object leaves the world-object list.
    void SetLinkedObject(Entity* object);
    // For kind 14: links the first "REHIR0000" prop inside the box (unless an object is linked already).
    void LinkObjectInBox();
    // Whether a point lies in the box (rotated by the heading; the faces count as inside).
    bool Contains(const float point[3]) const;

    float boxCentre[3] = {};
    float boundRadius = 0.0f;
    float halfExtents[4] = {};
    float boxExtra[4] = {};
    ListNode listNode;
    // A copy of the body: the stage data may move or leave while the range lives.
    HActRangeBody body = {};
    int32_t recordId = 0;
    int32_t rangeKind = kHActRangeKindNone;
    uint32_t linkedObjectId = 0;
};
