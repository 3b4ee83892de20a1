#include "src/action/static_values.h"

#include "engine/base/fast_math.h"
#include "src/human.h"
#include "src/menu/item_window_request.h"

namespace Brix {
const plat::os::KnownFolder known_folder_ids[6] = {
    plat::os::KnownFolder::LocalAppData,   plat::os::KnownFolder::RoamingAppData,
    plat::os::KnownFolder::RoamingAppData, plat::os::KnownFolder::RoamingAppData,
    plat::os::KnownFolder::RoamingAppData, plat::os::KnownFolder::LocalAppData,
};
}  // namespace Brix

int32_t AreaConnectionHeldFlag = 0;

const float DelusionFadeStep = 255.0f / 60.0f;

// Labels: an arrow, the stage and where the player comes out, as the scenario data names positions.
const HideoutReturnPosition HideoutReturnPositions[kHideoutReturnPositionCount] = {
    {{4.372f, 1.172f, 0.553f, 0.0f}, {6.885f, 1.844f, 4.0f, 0.0f}, {4.372f, 1.172f, 0.553f, 0.0f},
     {7.656f, 1.844f, 3.377f, 0.0f}, 54.998f, 54.998f, 87, "\x81\xA8ST_87(hideout exit)"},
    {{0.724f, 3.497f, -12.371f, 0.0f}, {0.358f, 4.01f, -16.123f, 0.0f}, {0.724f, 3.497f, -12.371f, 0.0f},
     {-1.0f, 4.01f, -15.724f, 0.0f}, 50.0f, 50.0f, 5, "\x81\xA8ST_5(in front of the hideout)"},
    {{0.724f, 3.497f, -12.371f, 0.0f}, {0.358f, 4.01f, -16.123f, 0.0f}, {0.724f, 3.497f, -12.371f, 0.0f},
     {-1.0f, 4.01f, -15.724f, 0.0f}, 50.0f, 50.0f, 5, "\x81\xA8ST_5(beside the hideout)"},
    {{3.738f, 2.656f, -4.307f, 0.0f}, {2.444f, 1.391f, -6.296f, 0.0f}, {0.686f, 2.631f, -4.684f, 0.0f},
     {2.444f, 1.391f, -6.296f, 0.0f}, 49.822f, 49.822f, 38, "\x81\xA8ST_38(inside the hideout)"},
    {{4.573f, 2.495f, -3.462f, 0.0f}, {6.968f, 1.26f, -1.605f, 0.0f}, {7.738f, 2.337f, -3.535f, 0.0f},
     {6.763f, 1.401f, -1.64f, 0.0f}, 50.361f, 50.361f, 59, "\x81\xA8ST_59(at the hideout)"},
    {{-49.842f, 1.297f, -24.525f, 0.0f}, {-50.61f, 1.326f, -27.141f, 0.0f}, {-49.842f, 1.297f, -24.525f, 0.0f},
     {-51.673f, 1.326f, -26.545f, 0.0f}, 54.998f, 54.998f, 57, "\x81\xA8ST_57(hideout exit)"},
    {{2.39f, 2.933f, 4.304f, 0.0f}, {1.922f, 1.598f, 5.592f, 0.0f}, {2.39f, 2.933f, 4.304f, 0.0f},
     {1.327f, 1.598f, 5.166f, 0.0f}, 40.375f, 40.375f, 32, "\x81\xA8ST_32(back from the hideout)"},
};

ItemWindowRequest PendingItemWindowRequest;

const StaticVec4 PopupSlotPositions[3][5] = {
    {{64, 64, 0, 0}, {768, 64, 0, 0}, {64, 384, 0, 0}, {768, 512, 0, 0}, {448, 96, 0, 0}},
    {{128, 256, 0, 0}, {768, 64, 0, 0}, {64, 384, 0, 0}, {768, 512, 0, 0}, {448, 96, 0, 0}},
    {{832, 128, 0, 0}, {832, 256, 0, 0}, {128, 384, 0, 0}, {128, 256, 0, 0}, {832, 384, 0, 0}},
};

namespace {
// Built before the four-lane radius, which is made from it.
const float kSuiteStageRadius = 1.5f;
}  // namespace

const SuiteStagePointConstantsType SuiteStagePointConstants = {
    vqd::math_sin(0.0043633231f),
    {-1.0f, 0.0f, 3.0f, 0.0f},
    kSuiteStageRadius,
    {kSuiteStageRadius, kSuiteStageRadius, kSuiteStageRadius, kSuiteStageRadius},
};

const StaticVec4 AfterImageFullRect = {0.0f, 0.0f, 1.0f, 1.0f};

const StaticVec4 CameraUnsetPosition = {-100.0f, -100.0f, -100.0f, -100.0f};

const StaticVec4 StageCameraTargetOffsets[5] = {
    {0.0f, 1.4f, 0.0f, 0.0f}, {0.0f, 1.55f, 0.0f, 0.0f}, {0.0f, 1.4f, 0.0f, 0.0f},
    {0.0f, 1.3f, 0.0f, 0.0f}, {0.0f, 1.5f, 0.0f, 0.0f},
};

otl::link<WaterMapRender> WaterMapRenderChain;

void EmptyLiveHumanList() {
    // The humans themselves are not destroyed: only the list lets go of them.
    while (Human* h = LiveHumanList.first) {
        LiveHumanList.first = h->m_nextLive;
        if (LiveHumanList.first != nullptr) LiveHumanList.first->m_prevLive = nullptr;
        h->m_prevLive = h->m_nextLive = nullptr;
        --LiveHumanList.count;
    }
    LiveHumanList.last = nullptr;
}

// The anchor forgets its first member and both neighbours; the member behind it is joined to the one
// before it (nothing, for the anchor at the head).
void UnlinkWaterMapRenderChain() { WaterMapRenderChain.unlink(); }

namespace {

// Registered at start-up; runs at exit after every later-registered clean-up.
struct ExitCleanUp {
    ~ExitCleanUp() {
        EmptyLiveHumanList();
        UnlinkWaterMapRenderChain();
    }
} s_exitCleanUp;

}  // namespace
