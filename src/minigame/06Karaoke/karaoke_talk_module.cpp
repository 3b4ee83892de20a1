/*
 * Plays a motion from the motion bank on the talking human, by turning the bank index into a
 * motion record and passing both to the karaoke room's motion command.
 */
#include "src/minigame/06Karaoke/karaoke_talk_module.h"

#include "src/human.h"
#include "src/minigame/06Karaoke/karaoke_singer.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_tables.h"

void KaraokeTalkModule::PlayBankMotion(int32_t motion, uint8_t ground, uint8_t applyNow) {
    (void)ground;
    MotionManager* motions = MotionManager::Get();
    if (human == nullptr || human->m_motion == nullptr || motions == nullptr) return;
    // The bank: the property file's motions and the free slots after them.
    const CFileMotionProperty* property = motions->GetPropertyFile();
    // Valid indices run from 0 up to, but not including, the file's motion count plus the free
    // slots; without a property file the limit is 0 and no index passes.
    const int32_t entries = property != nullptr ? property->GetMotionCount() + Motion::kFreeSlots : 0;
    if (motion < 0 || motion >= entries) return;
    const char* name = motions->GetBankEntry(motion);
    mng_karaoke::KaraokeHumanMotion(human, motion, mng_karaoke::KaraokeMotionRecord(name), applyNow != 0 ? 0 : 1, 0.0f);
}
