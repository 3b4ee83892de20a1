// The protagonist as the crane game sees him: whether he stands in the booth alive, where and facing where,
// his fade, and the few things the game does to him (placing him at a machine, hiding him for a frame).
#pragma once

#include <cstdint>

namespace mg_ufo {

class crane_player {
public:
    virtual ~crane_player() = default;
    // The player fighter lives.
    virtual bool Exists();
    // Position (x, y, z, w); zeros without a player.
    virtual void GetPosition(float* out);
    // The heading as a 16-bit angle (65536 a turn).
    virtual int32_t GetHeading();
    virtual float GetFade();
    virtual void Place(const float* position, int32_t angle);
    virtual void HideForFrame();
    // Holds the fighter's capped setting at `limit` at most.
    virtual void CapSetting(float limit);
};

// The game's view of the player (the player fighter unless a test put another in its place).
crane_player& CranePlayer();
void SetCranePlayer(crane_player* player);

}  // namespace mg_ufo
