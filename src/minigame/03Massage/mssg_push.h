// What the cut-scene timeline hands the massage play when a push event of the playing heat action fires: the
// event's 16-byte identity and three table indices. The timeline reaches the play (action 178) through this
// interface only, so it needs nothing else of the game.
#pragma once

#include <cstdint>

constexpr int32_t kActionIdMssgGame = 178;

struct MssgPushKey {
    int32_t words[4];
};

struct MssgPushParams {
    int32_t strength, step, drift;
};

class CMssgPushReceiver {
public:
    // 1 when the key was new and its push was queued, else 0.
    virtual int32_t RegisterPush(const MssgPushKey& key, const MssgPushParams& params) = 0;

protected:
    virtual ~CMssgPushReceiver() = default;
};
