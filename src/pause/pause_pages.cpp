/*
 * Allocates a new page object on every call, so the caller has to keep the pointer it gets; a
 * number without a case, such as 0 or 3, gives null, which the caller must test for.
 */
#include "src/pause/pause_pages.h"

#include "src/pause/pause_complete_select.h"
#include "src/pause/pause_item.h"
#include "src/pause/pause_mail.h"
#include "src/pause/pause_map.h"
#include "src/pause/pause_substory.h"
#include "src/pause/pause_substory_hitman.h"
#include "src/pause/pause_tips.h"

CPauseBase* MakePausePage(int32_t page) {
    switch (page) {
    case kPausePageItems: return new CPauseItem();
    case kPausePageComplete: return new CPauseCompleteSelect();
    case kPausePageMail: return new CPauseMail();
    case kPausePageTips: return new CPauseTips();
    case kPausePageHitman: return new CPauseSubstoryHitman();
    case kPausePageMap: return new CPauseMap();
    case kPausePageSubstory: return new CPauseSubstory();
    default: return nullptr;
    }
}
