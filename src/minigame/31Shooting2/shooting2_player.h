// The second gallery's player: the gun the pad steers. Minimal for now: it registers itself as the
// gallery's one player and holds the position the cameras frame; aiming and shots come with the player.
#pragma once

#include "src/minigame/31Shooting2/shooting2_obj.h"

class IStagePartMesh;

namespace MGShooting {

inline void MGShooting2DrawLitModel(const IStagePartMesh* model, const float* frame) { (void)model, (void)frame; }  // minimal for now: the lit gun comes with the player

class MGShooting2Player : public MGShooting2Obj {
public:
    MGShooting2Player() { s_instance = this; }
    ~MGShooting2Player() override {
        if (s_instance == this) s_instance = nullptr;
    }
    static MGShooting2Player* Instance() { return s_instance; }

    float m_position[4] = {};

private:
    static inline MGShooting2Player* s_instance = nullptr;
};

}  // namespace MGShooting
