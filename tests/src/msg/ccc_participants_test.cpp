// The talk participants through the conversation's frames: their look solvers and blend, their turn chips, and the
// camera phase that frames them.
#include <cmath>
#include <memory>

#include "src/camera/camera_manager.h"
#include "src/effect/entity_module.h"
#include "src/effect/human_talk_emotion.h"
#include "src/entity/entity_management_method.h"
#include "src/entity/safety_range.h"
#include "src/msg/msg_camera.h"
#include "src/hud/press_notice.h"
#include "src/entity/entity_registry.h"
#include "src/human.h"
#include "src/light_manager/light_manager.h"
#include "src/msg/talk_event.h"
#include "src/motion/talk_module.h"
#include "src/msg/file_ccc.h"
#include "src/msg/language_index.h"
#include "src/msg/msg_choice.h"
#include "src/msg/msg_play_tel.h"
#include "src/msg/talk_state.h"
#include "src/msg/talk_trigger.h"
#include "src/msg/wanderer_talk_db.h"
#include "src/snd_stream_port_adx2/adv_voice_talk.h"
#include "src/mission/mission_flags.h"
#include "src/stage/stage_action.h"
#include "tests/src/msg/conversation_fixture.h"
#include "tests/support/ccc_data_writer.h"
#include "tests/src/msg/commanded_player.h"
#include "tests/support/fighter_slots.h"
#include "tests/support/loadout_save.h"
#include "tests/support/cse_projects.h"
#include "tests/support/hud_layout_writer.h"
#include "tests/support/caption_record_writer.h"
#include "src/hud/start_caption.h"
#include "src/wanderer/turn_chips.h"
#include "src/wanderer/action_wanderer_manager.h"
#include "src/action/action_soundsys_manager.h"
#include "tests/support/scenario_state_writer.h"
#include "src/msg/scenario_state.h"
#include "src/motion/human_motion.h"
#include "src/motion/look_solver.h"
#include "src/motion/motion_tables.h"
#include "src/msg/placement_set.h"
#include "src/fighter/fighter.h"
#include "src/wanderer/interest_manager.h"
#include "src/action/action_manager.h"
#include "src/msg/msg_play.h"
#include "src/msg/talk_result.h"
#include "src/action/screen_fade.h"
#include "src/action/action_encount_mission.h"
#include "src/action/action_fighter_manager.h"

namespace {
using msg_test::ConversationAction;
}  // namespace

namespace {
// A look solver that keeps what the talk hands it.
struct RecordingLook final : Motion::ILookSolver {
    // Copies the four floats, so the test can read them after the talk's own buffer is gone, and
    // counts the calls. The count is what tells an aim renewed each frame from one given once.
    void SetTarget(const float* point) override {
        for (int i = 0; i < 4; ++i) target[i] = point[i];
        ++targets;
    }
    // Stored as 0 or 1 over a start value of -1, so a solver that was never told differs from one
    // told false.
    void SetKeepTarget(bool on) override { keep = on ? 1 : 0; }
    float target[4] = {};
    int32_t targets = 0;
    int32_t keep = -1;
};
struct BlendRecord {
    int32_t kind = -1;
    float value = 0.0f;
    int32_t calls = 0;
};
// At namespace scope because the blend hook is a lambda without captures and has nowhere else to
// leave its record.
BlendRecord g_participantBlend;
// The target's skeleton: its neck stands 1.4 above its feet at (2, 0.5, 3).
const Motion::HumanMotion* g_neckMotion = nullptr;
// Answers for one motion only and ignores the bone index. Any other motion gets false with out
// untouched, so the target's neck is the single position the look can take from here.
bool NeckAboveFeet(Motion::HumanMotion* motion, int32_t, float out[4]) {
    if (motion != g_neckMotion) return false;
    out[0] = 2.0f, out[1] = 1.9f, out[2] = 3.0f, out[3] = 1.0f;
    return true;
}

// Runs three participant frames per case against recorders in place of the real look solvers and
// hooks in place of the motion services, then compares call counts with the frame count.
TEST_F(ConversationAction, ALookingParticipantAimsBothLookSolversAtItsTargetEveryFrameWithItsBlendKind) {
    Human* looker = AddPerson(0x00000701);
    Human* other = AddPerson(0x00000702);
    looker->SetPositionRaw({0.0f, 0.0f, 0.0f, 1.0f});
    other->SetPositionRaw({2.0f, 0.5f, 3.0f, 1.0f});
    Motion::HumanMotion otherMotion(other, 41);
    other->m_motion = &otherMotion;
    g_neckMotion = &otherMotion;
    Motion::HumanMotion motion(looker, 41);
    RecordingLook* looks[2];
    // The solvers the motion came with are deleted before their slots are overwritten. The looks
    // array keeps typed pointers to the same recorders, so the test can read them without a cast.
    for (int i = 0; i < 2; ++i) {
        delete motion.lookSolvers[i];
        motion.lookSolvers[i] = looks[i] = new RecordingLook;
    }
    looker->m_motion = &motion;
    // The service table is global. It is copied here and put back at the end, since the hooks
    // depend on this test's motions and would otherwise stay in place for later tests.
    const HumanMotionServices saved = g_HumanMotionServices;
    g_participantBlend = {};
    // The new record is built from the old count before it is assigned, so calls keeps adding up
    // while kind and value hold the latest call.
    g_HumanMotionServices.setBlendValue = [](Motion::HumanMotion*, int32_t kind, float value) {
        g_participantBlend = {kind, value, g_participantBlend.calls + 1};
    };
    g_HumanMotionServices.boneWorldPosition = NeckAboveFeet;
    struct Case {
        uint8_t lookOn;
        int32_t blendKind;
    };
    // Two blend kinds with the look on show that the kind is passed through rather than fixed. The
    // third case turns the look off and expects no call at all.
    for (const Case c : {Case{1, 2}, Case{1, 3}, Case{0, 2}}) {
        conversation->ClearTalkParticipants();
        // Each recorder is reset by assignment, not replaced, because the motion's slots still
        // point at these objects. Without the reset the second case would count 6 targets instead
        // of 3.
        for (RecordingLook* l : looks) *l = RecordingLook{};
        g_participantBlend = {};
        TalkTargetSpec spec;
        spec.targetId = 0x702;
        spec.turnMode = 5;  // no turn: the look alone
        spec.lookOn = c.lookOn;
        spec.blendKind = c.blendKind;
        conversation->SetParticipantTarget(0x701, &spec);
        for (int frame = 0; frame < 3; ++frame) conversation->UpdateTalkParticipants();
        for (const RecordingLook* l : looks) {
            EXPECT_EQ(l->targets, c.lookOn != 0 ? 3 : 0) << int(c.lookOn);  // settled or not, every frame
            // With the look off, the recorder still holds its start values, so there is no aim to
            // compare.
            if (c.lookOn == 0) continue;
            EXPECT_EQ(l->keep, 0);  // the solvers drop the target once the talk stops renewing it
            EXPECT_FLOAT_EQ(l->target[0], 2.0f);
            // The hook puts the neck at y 1.9, and 1.9 + 0.1 gives 2.0. Aiming from the feet at
            // 0.5 could not give this height.
            EXPECT_FLOAT_EQ(l->target[1], 2.0f);  // the target's neck raised by 0.1, not its feet
            EXPECT_FLOAT_EQ(l->target[2], 3.0f);
        }
        EXPECT_EQ(g_participantBlend.calls, c.lookOn != 0 ? 3 : 0);
        if (c.lookOn != 0) {
            EXPECT_EQ(g_participantBlend.kind, c.blendKind);
            EXPECT_FLOAT_EQ(g_participantBlend.value, 1.0f);
        }
    }
    conversation->ClearTalkParticipants();
    g_HumanMotionServices = saved;
    // The talk module the frames gave the looker points at this test's motion: it goes before the motion.
    while (EntityModule* module = looker->RemoveModuleByName(kTalkModuleName)) delete module;
    // Both motions are locals of this test while the two people are held elsewhere, so the
    // pointers are cleared before the motions go out of scope.
    looker->m_motion = nullptr;
    other->m_motion = nullptr;
    g_neckMotion = nullptr;
}

// Nothing here advances the chip by itself: the test starts it through one participant update and
// ends it by hand, which separates settling because the chip is over from settling because frames
// have passed.
TEST_F(ConversationAction, AChipTurnStartsATurnChipAndSettlesOnlyOnceTheChipIsOver) {
    Human* turner = AddPerson(0x00000501);
    Human* other = AddPerson(0x00000502);
    turner->SetPositionRaw({0.0f, 0.0f, 0.0f, 1.0f});
    other->SetPositionRaw({3.0f, 0.0f, 0.0f, 1.0f});
    TalkTargetSpec spec;
    spec.targetId = 0x502;
    spec.turnMode = 1;  // a stepped turn of a person who is not snapped becomes a chip turn
    conversation->SetParticipantTarget(0x501, &spec);
    TalkParticipant* p = conversation->FindTalkParticipant(0x501);
    ASSERT_NE(p, nullptr);
    // The target was requested with mode 1, and the participant already holds 6 before its first
    // update, so the change is made when the target is set.
    ASSERT_EQ(p->turnMode, 6);
    conversation->UpdateTalkParticipants();
    ASSERT_EQ(turner->GetControllerChipKind(), int32_t(AIChip_Turn::kKind));
    // Ten more updates while the chip stays in place: a participant that settled after some number
    // of short frames would show up here.
    for (int i = 0; i < 10; ++i) conversation->UpdateTalkParticipants();
    EXPECT_EQ(p->settled, 0) << "the turn chip still runs";
    turner->StartAIChip(nullptr);  // the chip is over
    conversation->UpdateTalkParticipants();
    EXPECT_EQ(p->settled, 1);
    conversation->ClearTalkParticipants();
}
}  // namespace

namespace {

// The camera phase marks the talk shown, gives the talk camera the talk's focus, and frames the people from
// their places when the talk has callbacks.
TEST_F(ConversationAction, TheCameraPhaseMarksTheTalkShownFocusesTheCameraAndFramesACallbackTalk) {
    auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    ASSERT_NE(cameras, nullptr);
    // The two stand at x 2 and x 4, both at z 10, so the point midway is (3, 10), the place the
    // framing check looks for.
    AddPerson(0x00000501)->SetPositionRaw({2.0f, 0.0f, 10.0f, 1.0f});
    AddPerson(0x00000502)->SetPositionRaw({4.0f, 0.0f, 10.0f, 1.0f});
    struct Case {
        int32_t callbackMode;
        bool framed;
    };
    // Callback mode 0 must leave the rest target away from the midpoint and mode 2 must put it
    // there. The focus checks hold for both.
    for (const Case& c : {Case{0, false}, Case{2, true}}) {
        zelk_test::MsgImageSpec spec = Talks(1);
        zelk_test::MsgTalkSpec& t = spec.messages[0].talks[0];
        t.fields[16] = 1;                        // applying the talk marks it shown
        t.attrs = {{44, {2, 100, 0, 30}}};       // focus on the focused person, amount 100, over 30 frames
        std::vector<uint8_t> bytes;
        SMsgHeader* image = Converted(spec, bytes);
        ASSERT_NE(image, nullptr);
        WandererTalkEntry node;
        node.image = image;
        conversation->AddTalkParticipant(0x501);
        conversation->AddTalkParticipant(0x502);
        conversation->talkEntry = &node;
        conversation->talkRecord = image->Message(0)->Talk(0);
        conversation->talkSpeaker = 0x501;
        conversation->callbackMode = c.callbackMode;
        // The phase is set by hand, so the update below enters the camera step directly. The talk
        // entry, record, speaker and callback mode must all be set before it.
        conversation->talkPhase = 5;
        conversation->UpdateTalkPhase();
        ASSERT_EQ(conversation->talkPhase, 6) << c.callbackMode;
        EXPECT_NE(conversation->talkRecord->fields[3] & 0x10, 0) << "applied, so shown";
        CMsgCamera* camera = conversation->GetTalkCamera();
        ASSERT_NE(camera, nullptr);
        // These three follow the attribute's values 2, 100 and 30 in order. Its third value, 0, is
        // not checked.
        EXPECT_EQ(camera->focusKind, 2);
        EXPECT_EQ(camera->focusAmount, 100);
        EXPECT_FLOAT_EQ(camera->focusFrames, 30.0f);
        // Framed, the rest target sits between the two people.
        EXPECT_EQ(std::fabs(camera->restTarget[0] - 3.0f) < 0.01f && std::fabs(camera->restTarget[2] - 10.0f) < 0.01f, c.framed)
            << c.callbackMode;
        // Taking the camera away makes the next case read one set up by its own phase, not focus
        // values left from this one.
        conversation->RemoveTalkCamera();
        // The entry points at node, a local of this pass, so it must be cleared before the pass
        // ends.
        conversation->talkEntry = nullptr;
        conversation->talkRecord = nullptr;
        conversation->talkSpeaker = 0;
        conversation->talkPhase = 0;
        conversation->callbackMode = 0;
        conversation->ClearTalkParticipants();
    }
    cameras->DestroyNow();
}

}  // namespace
