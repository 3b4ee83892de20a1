/*
 * Advances a chase mission through its loading, intro and end, one call per frame. StepLoad is a
 * state machine that moves at most one step per call and keeps its place in step; Begin then arms
 * runDelay, which StepRun counts down to the start of the run. The project is optional: without
 * one, its checks and actions are skipped and the steps still pass.
 */
#include "src/chase/chase_mission_sequence.h"

#include "src/chase/chase_project_manager.h"
#include "src/onigokko/chase_event.h"

bool CChaseMissionSequence::StepLoad(CActionChase* chase) {
    if (chase == nullptr) return false;
    CChaseProjectManager* project = chase->GetProjectManager();
    switch (step) {
        case kWaitPack:
            if (!chase->IsPackReady()) return false;
            chase->BeginLoad();
            step = kWaitFiles;
            return false;
        case kWaitFiles:
            if (!chase->IsChaserTypeLoaded() || !chase->IsStringLoaded() || (project != nullptr && !project->AreAllLoaded()))
                return false;
            if (project != nullptr) {
                project->LinkSections();
                project->PlaceAll();
            }
            buildDelay = kChaseBuildDelayFrames;
            step = kBuildDelay;
            return false;
        case kBuildDelay:
            // With a delay of 2, the first two calls return here and the third builds.
            if (buildDelay-- > 0) return false;
            if (project != nullptr) project->BuildAll();
            step = kWaitBuilt;
            return false;
        case kWaitBuilt:
            if (project != nullptr && !(project->AreAllLoaded() && project->AreAllReady() && project->IsBuilt())) return false;
            if (project != nullptr) project->SpawnWalkersAll();
            step = kWaitReady;
            return false;
        case kWaitReady:
            if (project != nullptr && !project->AreAllReady()) return false;
            chase->OnProjectReady();
            step = kLoaded;
            return true;
        case kLoaded:
            return true;
    }
    return false;
}

void CChaseMissionSequence::Begin(CActionChase* chase) {
    // runDelay is -1 until the first Begin and stops at 0, so a repeated call does nothing.
    if (chase == nullptr || runDelay >= 0) return;
    SetChaseSceneFlag(1);
    chase->BeginChase();
    chase->PlaceChasers();
    runDelay = kChaseRunDelayFrames;
}

void CChaseMissionSequence::StepRun(CActionChase* chase) {
    // Stopping at 0 makes StartRun happen once, on the call that takes the counter from 1 to 0.
    if (chase == nullptr || runDelay <= 0) return;
    if (--runDelay == 0) chase->StartRun();
}

void CChaseMissionSequence::Stop(CActionChase* chase) {
    if (chase == nullptr) return;
    chase->EndChase();
    SetChaseSceneFlag(0);
    if (CChaseProjectManager* project = chase->GetProjectManager()) project->ReleaseAll();
}
