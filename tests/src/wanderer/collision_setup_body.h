// A chip body that records, per human, what the walking chips set of the motion collision, and answers the
// current motion from the test (action-set entry e is motion 9000 + e), and records the idle and status
// commands queued. Everything else is the game's.
#pragma once

#include <map>
#include <string>

#include "src/human.h"
#include "src/wanderer/react_body.h"

class CollisionSetupBody : public ReactBody {
public:
    struct Setup {
        int32_t ground = -1;       // -1 never set, else the last value
        int32_t collisionOn = -1;  // likewise
        bool holdCleared = false;
        float size = -1.0f;
        uint32_t kind = 0;
        bool masked = false;
        uint32_t mask = 0;
        bool setUp = false;  // the whole set-up ran (kind, size, group, flag, switched on)
        uint32_t group = 0;
    };
    void SetGroundCollision(Human* h, bool on) override { of[h].ground = on ? 1 : 0; }
    void SetCollisionOn(Human* h, bool on) override { of[h].collisionOn = on ? 1 : 0; }
    void ClearCollisionHoldBit(Human* h) override { of[h].holdCleared = true; }
    void SetCollisionSize(Human* h, float size) override { of[h].size = size; }
    void SetupCollision(Human* h, uint32_t kind, float size, uint16_t group, bool) override {
        of[h].kind = kind;
        of[h].size = size;
        of[h].setUp = true;
        of[h].group = group;
    }
    void SetCollisionKind(Human* h, uint32_t kind) override { of[h].kind = kind; }
    void SetCollisionMask(Human* h, uint32_t mask) override {
        of[h].masked = true;
        of[h].mask = mask;
    }
    int32_t CurrentMotion(Human* h) override {
        auto it = motions.find(h);
        return it != motions.end() ? it->second : 0;
    }
    int32_t ActionSetMotion(Human*, int32_t entry) override { return 9000 + entry; }
    // Idle ('i') and status ('s') commands, in order; every command has run its course at once.
    int32_t QueueIdle(Human*, int32_t) override {
        queued.push_back('i');
        return int32_t(queued.size());
    }
    int32_t QueueStatus(Human*, int32_t) override {
        queued.push_back('s');
        return int32_t(queued.size());
    }
    int32_t CommandState(Human*, int32_t) override { return 5; }

    std::map<Human*, Setup> of;
    std::map<Human*, int32_t> motions;
    std::string queued;
};
