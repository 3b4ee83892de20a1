// The interface every shogi step shares with the shogi manager: a draw for each scene pass of the game's draw
// node (10: the 3-D board, 22: the 2-D overlay), a per-frame update and the pause answer.
#pragma once

#include <cstdint>

namespace mng_shogi {

constexpr int32_t kShogiPauseNoOpinion = 37;
constexpr int32_t kShogiPauseBlocked = 2;
constexpr int32_t kShogiPass3D = 10;
constexpr int32_t kShogiPass2D = 22;

class CActionShogiBase {
public:
    virtual ~CActionShogiBase() = default;
    virtual void Draw() {}
    virtual void Update() {}
    virtual int32_t QueryPauseMode() { return kShogiPauseNoOpinion; }
};

class CActionShogiManager;

}  // namespace mng_shogi
