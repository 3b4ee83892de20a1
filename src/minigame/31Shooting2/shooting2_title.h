// The title record of the second gallery: its state machine runs the title screen until the player
// confirms, over a scene of its own: the gun model floating above the middle of the ground (the title
// player) and a camera that circles it slowly.
#pragma once

#include <cstdint>

#include "src/minigame/31Shooting2/shooting2_camera.h"
#include "src/minigame/31Shooting2/shooting2_obj.h"

class CSIXAXISListener;
class IStagePartMesh;

namespace MGShooting {

class MGShooting2TitlePlayer final : public MGShooting2Obj {
public:
    static constexpr int32_t kPass = 6;
    static constexpr int32_t kCompositeTarget = 42;

    // Made, set up and in the object list; null when it cannot be allocated or registered.
    static MGShooting2TitlePlayer* Create();
    // The resources' gun model, at rest two units above the top of the ground.
    void Init();
    int32_t Update(const MGShooting2UpdateContext& context) override {
        (void)context;
        return 1;
    }
    // The lit gun, then its striped copy laid over it; nothing without a gun model.
    void Draw(int32_t pass) override;
    void DrawComposite();

    const IStagePartMesh* m_model = nullptr;
    float m_frame[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // right, up, back, position
};

// Circles the title player on the unit sphere around it, slightly upward, keeping a random share of the
// view's height on the gun.
class MGShooting2CamTitlePlayer final : public MGShooting2CamBase {
public:
    void Setup(MGShooting2TitlePlayer* player);
    void Update() override;

    float m_size = 0.0f;
    MGShooting2TitlePlayer* m_player = nullptr;
};

// A title camera registered with the camera manager; null without a manager.
MGShooting2CamTitlePlayer* CreateShooting2TitleCamera();

class MGShooting2Title {
public:
    static constexpr int32_t kNoRequest = 9;

    // A record with its scene open (phase 1, first state requested); null when the title player or the
    // camera cannot be made.
    static MGShooting2Title* Create();
    // Makes the title player and the camera and switches to the camera; 0 when either is missing.
    int32_t Open();
    // Deletes the title player and asks for the removal of the title camera.
    void Release();
    // Release, then the record itself (nothing for null).
    static void Destroy(MGShooting2Title* title);
    void Step(CSIXAXISListener* pad);
    // The title player's frame (four rows of four floats); identity without a player.
    void GetPlayerMatrix(float* out) const;

    int32_t m_state = 0;
    int32_t m_request = kNoRequest;
    int32_t m_wait = 0;
    int32_t m_phase = 0;  // 1 while the title runs, 2 once the player confirmed
    MGShooting2TitlePlayer* m_player = nullptr;
    MGShooting2CamTitlePlayer* m_camera = nullptr;

private:
    int32_t RunState(CSIXAXISListener* pad);
};

}  // namespace MGShooting
