// Reaction motions: a short fixed motion with the talk emotion raised, for minigames that make a human
// react (the golf minigame's row 1).
#include <cstdint>

#include "engine/system/debug_output.h"
#include "src/effect/human_talk_emotion.h"
#include "src/human.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_module.h"

namespace {
namespace motion_reactions {

constexpr int32_t kRows = 2;
constexpr int32_t kColumns = 8;
constexpr int32_t kReactionIds[kRows][kColumns] = {
    {1512, 1513, 1523, 1518, 1524, 1535, 1537, 1536},
    {1137, 1142, 1142, 1153, 1138, 1143, 1143, 1132},
};

HumanTalkEmotion* EmotionOf(Human* human) {
    return human != nullptr ? dynamic_cast<HumanTalkEmotion*>(human->FindModuleByName(kHumanTalkEmotionName)) : nullptr;
}

Motion::HumanMotion* MotionOf(Human* human) {
    auto* module = human != nullptr ? dynamic_cast<MotionModule*>(human->FindModuleByName(kMotionModuleName)) : nullptr;
    return module != nullptr ? module->motion : nullptr;
}

}  // namespace motion_reactions
}  // namespace

// A row or column outside the 2 by 8 table gives 0, which no cell holds, so a caller can take 0 as
// "no reaction". Row 1, column 3 gives 1153.
int32_t MotionManager::GetReactionMotion(int32_t row, int32_t column) {
    if (row < 0 || row >= motion_reactions::kRows || column < 0 || column >= motion_reactions::kColumns) return 0;
    return motion_reactions::kReactionIds[row][column];
}

void MotionManager::PlayReactionMotion(Human* human, int32_t row, int32_t column, bool applyNow) {
    const int32_t id = GetReactionMotion(row, column);
    if (id == 0) {
        vqd::debug_print("motion manager: no reaction motion at row %d, column %d\n", row, column);
        return;
    }
    // The emotion and the motion are looked up separately: a human that lacks one of the two
    // modules still gets the other part, and a null human gets neither.
    if (HumanTalkEmotion* emotion = motion_reactions::EmotionOf(human)) {
        // Columns 0 to 3 set emotion 4 and columns 4 to 7 set emotion 2, whichever the row.
        // EndReactionMotion is the counterpart that sets playing back to 1.
        emotion->SetEmotion(column <= 3 ? 4 : 2);
        emotion->SetPlaying(0);
    }
    Motion::HumanMotion* motion = motion_reactions::MotionOf(human);
    if (motion == nullptr) return;
    if (applyNow) motion->ApplyNow();
    motion->SetMotionId(id);
}

// Puts back the playing flag alone; the emotion value and the motion id stay as PlayReactionMotion
// left them.
void MotionManager::EndReactionMotion(Human* human) {
    if (HumanTalkEmotion* emotion = motion_reactions::EmotionOf(human)) emotion->SetPlaying(1);
}
