// What the club-visit manager asks of the visit's presentation: the scene actors' motions, looks and talk
// emotions, the hand and table props, the club camera, light sets and screen effect, the voices and the
// ambience, the receipt and the gaze test. Minimal for now (cabaret minigames: the club presentation): each
// call has the least body that lets the visit run; actors settle at once, sheets and the camera are ready.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class CActCabaretManager;

// ---- scene actors: motions, looks and talk emotions
inline void CabaretBuildMotionTable(CActCabaretManager&) {}
inline void CabaretFreeMotionTable(CActCabaretManager&) {}
// True when every actor of the current scene exists and has been given its scene motion.
inline bool CabaretSetUpSceneActors(CActCabaretManager&) { return true; }
inline void CabaretStartSceneMotions(CActCabaretManager&) {}
inline void CabaretApplyTalkStartEmotions(CActCabaretManager&) {}
inline void CabaretRestoreTalkEmotions(CActCabaretManager&) {}
inline void CabaretUpdateLookSolvers(CActCabaretManager&) {}
// Chains the actors' motions, tracks motion events, re-applies the looks, places and updates the hand props.
inline void CabaretUpdateActorMotions(CActCabaretManager&) {}
inline bool CabaretAreActorsSettled(const CActCabaretManager&) { return true; }

// ---- props
inline void CabaretPlaceTableProps(CActCabaretManager&) {}
inline void CabaretRemoveHandProps(CActCabaretManager&) {}
inline void CabaretDrawTableProps(CActCabaretManager&) {}

// ---- camera, light sets and screen effect
inline bool CabaretSetSceneCamera(CActCabaretManager&) { return true; }
inline void CabaretUpdateCamera(CActCabaretManager&) {}
inline void CabaretSelectSceneLightSet(CActCabaretManager&) {}
inline void CabaretStartScreenEffect(CActCabaretManager&) {}
inline void CabaretStopScreenEffect(CActCabaretManager&) {}
inline void CabaretResetTalkCamera(CActCabaretManager&) {}
// Set-up -1 returns to the scene camera.
inline void CabaretPanCamera(CActCabaretManager&, int32_t /*setup*/) {}
inline void CabaretPairedCamera(CActCabaretManager&, int32_t /*setup*/) {}
inline void CabaretSetLightSet(CActCabaretManager&, int32_t /*lightSet*/) {}

// ---- voices and ambience
inline void CabaretLoadProtagonistVoice(CActCabaretManager&) {}
inline void CabaretLoadHostessVoice(CActCabaretManager&) {}
inline void CabaretLoadFreeHostessVoice(CActCabaretManager&, int32_t /*hostess*/) {}
inline void CabaretReleaseVoices(CActCabaretManager&) {}
inline bool CabaretAreCueSheetsLoaded(const CActCabaretManager&) { return true; }
// Leaves the ambience handle at -1 (no stream) until the club's ambience streams are built.
inline void CabaretStartAmbience(CActCabaretManager&) {}
inline bool CabaretIsAmbiencePlaying(const CActCabaretManager&) { return true; }
inline void CabaretStopAmbience(CActCabaretManager&, int32_t /*fadeFrames*/) {}

// ---- receipt
inline void CabaretDrawReceipt(CActCabaretManager&) {}

// ---- the gaze test (action 145)
class CActCabaretHeatEyes final : public CActionBase {
public:
    using CActionBase::CActionBase;
    bool IsReady() const { return true; }
    bool IsFinished() const { return true; }
};
