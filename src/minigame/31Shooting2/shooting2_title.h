// The title record of the second gallery: its state machine runs the title screen until the player
// confirms; the title player and the title camera it holds belong to the title scene.
#pragma once

#include <cstdint>

class CSIXAXISListener;
class CCameraBase;

namespace MGShooting {

class MGShooting2Obj;

class MGShooting2Title {
public:
    static constexpr int32_t kNoRequest = 9;

    // A record that starts at state 1; null when it cannot be allocated.
    static MGShooting2Title* Create();
    // Deletes the title player and asks for the removal of the title camera.
    void Release();
    void Step(CSIXAXISListener* pad);
    // The title player's frame (four rows of four floats); identity without a player.
    void GetPlayerMatrix(float* out) const;

    int32_t m_state = 0;
    int32_t m_request = kNoRequest;
    int32_t m_wait = 0;
    int32_t m_phase = 1;  // 1 while the title runs, 2 once the player confirmed
    // Minimal for now: the title scene's player and camera are not built, so both stay null.
    MGShooting2Obj* m_player = nullptr;
    CCameraBase* m_camera = nullptr;

private:
    int32_t RunState(CSIXAXISListener* pad);
};

}  // namespace MGShooting
