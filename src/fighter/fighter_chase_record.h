// What a fighter keeps of a chase: the target's velocity, last seen place, heading and path nodes, the
// chaser type's row copied on entry, the path the fighter runs on, the collision saved while chasing and
// the last request the chase steps handed to the state code. Fighter derives from it.
#pragma once

#include <cstdint>

#include "src/fighter/fighter_math.h"
#include "src/fighter/fighter_record_types.h"
#include "src/file/file_chaser_type.h"
#include "src/motion/motion_collision.h"

struct FighterChaseRecord {
    uint32_t GetPathEntityId() const { return pathEntityId; }
    uint32_t GetPathNodeId() const { return pathNodeId; }
    uint32_t GetRouteNodeId() const { return routeNodeId; }
    float GetPathDistance() const { return pathDistance; }
    Vec4f GetChaseVelocity() const { return chaseVelocity; }
    Vec4f* GetTargetLastSeen() { return &targetLastSeen; }
    const ChaserTypeRow* GetChaseParams() const { return &chaseParams; }

    Vec4f chaseVelocity;
    Vec4f moveHistory[4];
    Vec4f targetLastSeen;
    int32_t targetHeading = 0;
    uint32_t targetNodeId = 0;
    uint32_t targetRouteNodeId = 0;
    uint32_t autoRunActive = 0;
    ChaserTypeRow chaseParams;
    uint32_t pathEntityId = 0;
    uint32_t pathNodeId = 0;
    uint32_t routeNodeId = 0;
    int8_t markerIndex = -1;
    float pathDistance = 0.0f;
    Motion::CollisionParam savedCollision;
    FighterChaseRequest lastChaseRequest;
    uint32_t chaseRequestCount = 0;
    uint8_t throwPromptSubmitted = 0;
    uint16_t specialWorkWord = 0;
};
