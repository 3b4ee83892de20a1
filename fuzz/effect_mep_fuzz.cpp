// Feeds arbitrary bytes to the effect-event action as the ".mep" file of an event column: the file is stored
// in the effect-file table, the column is played with automatic release and its elements are built, measured
// and played through the action's frames until it ends, in the small and the large list. The bytes sit in an
// allocation of exactly their size: a read outside it, a leak or a crash is a finding.
#include <cstdint>
#include <cstring>
#include <memory>

#include "src/action/action_base.h"
#include "src/action/action_manager.h"
#include "src/effect/effect_event_play.h"
#include "src/effect/effect_file_manager.h"
#include "src/motion/file_mep.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size > 0 ? size : 1]);
    if (size > 0) std::memcpy(bytes.get(), data, size);
    CActionManager actions;
    g_pActionManager = &actions;
    CEffectFileManager files;
    EffectFileManagerSlot() = &files;
    {
        auto* play = new CActEffectEventPlay(kEffectEventPlayActionId, 2, 9, kActionNoParent);
        for (int32_t column : {5, kEffectEventLargeColumn}) {
            files.StoreData(kEffectFileMepRow, column, bytes.get(), uint32_t(size), "fuzz.mep", false);
            play->Play(column, true);
            play->Trigger(column);
        }
        for (int frame = 0; frame < 64 && (play->IsActive(5) || play->IsActive(kEffectEventLargeColumn)); ++frame)
            play->PostUpdate();
        play->Cancel(5);
        play->Release(5);
        play->PostUpdate();
    }
    actions.DestroyAll();
    EffectFileManagerSlot() = nullptr;
    g_pActionManager = nullptr;
    return 0;
}
