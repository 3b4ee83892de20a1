// The karaoke visit's menus and talks: the main menu with its window, the room's talk, the partner's talk
// before a song, the song list, and the talk layer the visit's states share.
#include <new>

#include "engine/base/heap.h"
#include "src/action/action_event.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/action/screen_fade.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/minigame/06Karaoke/karaoke_flashback.h"
#include "src/minigame/06Karaoke/karaoke_menu_screens.h"
#include "src/minigame/06Karaoke/karaoke_ranking.h"
#include "src/minigame/06Karaoke/karaoke_songs.h"
#include "src/minigame/06Karaoke/karaoke_sound.h"
#include "src/minigame/06Karaoke/minigame_karaoke.h"
#include "src/msg/ccc.h"

namespace mng_karaoke {

namespace {

// Drives the visit's menu states: an Enter handler sets a state up, Update polls it every frame,
// and Update ends the state by writing the next one into requested. The choice screens are built
// on the slot that WindowSlot returns and deleted when they report a result, with the Exit
// handlers deleting whatever is still open. The results travel on in shared fields such as
// menuCursor, songIndex, difficulty and the flashback position, so they are copied out before the
// screen is deleted. returningToMenu tells MainMenuEnter to skip the opening talk when the visit
// comes back from a submenu.
constexpr int32_t kMenusTalkHostId = 37;
constexpr int32_t kMenusSelectPauseId = 102;
constexpr int32_t kMenusSingerTalk = 16;
constexpr int32_t kMenusRoomTalk = 17;
constexpr uint32_t kMenusRoomSpeaker = 0x1630085;
constexpr uint32_t kMenusSoloSpot = 0x1630034;
constexpr int32_t kMenusFacing = 0x8000;
constexpr int32_t kMenusFadeFrames = 60;

// Gives null both when no action has this id and when the action is of another type, so the
// callers test the result.
CCCC* TalkHost() { return dynamic_cast<CCCC*>(GetActionById(kMenusTalkHostId)); }

}  // namespace

// ---- the talk layer

void MiniGameKaraoke::StartTalk(uint32_t speaker, int32_t variant, int32_t kind) {
    // Without a host the request is dropped; TalkRunning then reports false and the states waiting
    // for the talk go on at once.
    if (CCCC* host = TalkHost())
        host->RequestTalk(static_cast<int32_t>(speaker), static_cast<uint16_t>(variant), kind,
                          static_cast<int32_t>(speaker), 0);
}

bool MiniGameKaraoke::TalkRunning() const {
    const CCCC* host = TalkHost();
    return host != nullptr && host->IsTalkBusy();
}

// Either of the two states will do, so a caller need not catch the host at one exact stage.
bool MiniGameKaraoke::TalkLayerReady() const {
    const CCCC* host = TalkHost();
    return host != nullptr && (host->state == kCCCCStateBuilt || host->state == kCCCCStateReady);
}

// The mode is recorded even when there is no font to apply it to. The menus use -1 ahead of a talk
// and 2 for the option window.
void MiniGameKaraoke::ApplyFontMode(int32_t mode) {
    if (g_pFont != nullptr) g_pFont->UpdateFaceVariant(mode);
    fontMode = mode;
}

// Both tests are needed: a fade whose mode is still set but whose frames have run out no longer
// counts as ramping.
bool MiniGameKaraoke::FadeRamping() { return g_ScreenFade.mode != 0 && g_ScreenFade.remaining > 0; }

// With no font there is nothing to wait for, so the answer is true and a caller polling it does
// not stall.
bool MiniGameKaraoke::FontPagesLoaded() { return g_pFont == nullptr || g_pFont->IsPageSetLoaded(0) != 0; }

void MiniGameKaraoke::SetPauseMenuFlags() {
    if (g_pActionManager == nullptr) return;
    if (auto* pause = dynamic_cast<CActionSelectPause*>(g_pActionManager->GetById(kMenusSelectPauseId))) {
        pause->m_karaokeFlags[0] = 1;
        pause->m_karaokeFlags[1] = 1;
    }
}

void MiniGameKaraoke::ShowWindowObjects() {
    for (CSEObj* obj : windowObjects) KaraokeShowObj(obj);
}
void MiniGameKaraoke::HideWindowObjects() {
    for (CSEObj* obj : windowObjects) KaraokeHoldHide(obj);
}

// A result of -1 means there is no layout window; the screens are not built on a negative slot.
int32_t MiniGameKaraoke::WindowSlot() const { return layoutWindow != nullptr ? layoutWindow->GetSlot() : -1; }

// ---- main menu

void MiniGameKaraoke::MainMenuEnter() {
    // Contexts below 15 open with the partner's talk, the others with the player's. stateStep 0
    // makes MainMenuUpdate wait for a fade and start the talk itself; 1 means the talk has been
    // requested or skipped.
    SetPauseMenuFlags();
    ShowWindowObjects();
    KaraokeSinger* player = singers[0];
    if (context < 15) {
        if (!returningToMenu) {
            ApplyFontMode(-1);
            StartTalk(partnerModel, 0, kMenusSingerTalk);
            // Undoes the show at the top of the function for the length of the talk;
            // MainMenuUpdate shows the objects again when it builds the window.
            HideWindowObjects();
        }
        if (Partner() != nullptr) Partner()->SetReaction(0);
        menuChoice = 0;
        stateStep = 1;
        return;
    }
    // Variant 0 is spoken when at least one flashback is unlocked, 1 when there is none.
    const int32_t variant = KaraokeAnyFlashback(KaraokeFlashbackMask(KaraokeRecordBlock())) ? 0 : 1;
    if (player != nullptr) {
        player->SetReaction(0);
        player->ResetBlend();
    }
    // With a fade active, the camera and player are placed first and the fade then ramps to 0.0
    // over 60 frames. The talk is left to MainMenuUpdate, which holds it until the ramp ends.
    if (ScreenFadeIsActive()) {
        stateStep = 0;
        if (camera != nullptr) camera->SetShot(0);
        if (player != nullptr) player->PlaceAt(kMenusSoloSpot, kMenusFacing);
        HideWindowObjects();
        ScreenFadeStart(kMenusFadeFrames, 0.0f, kScreenFadeDefaultPriority);
    } else {
        if (!returningToMenu) {
            ApplyFontMode(-1);
            StartTalk(playerModel, variant, kMenusSingerTalk);
            HideWindowObjects();
        }
        stateStep = 1;
    }
    // Until an option is taken, menuChoice carries the talk variant, which MainMenuUpdate needs if
    // it has to start the talk after the fade.
    menuChoice = variant;
}

void MiniGameKaraoke::MainMenuUpdate() {
    if (window != nullptr) window->Update();
    if (stateStep == 0) {
        if (FadeRamping()) return;
        stateStep = 1;
        if (!returningToMenu) {
            ApplyFontMode(-1);
            StartTalk(playerModel, menuChoice, kMenusSingerTalk);
        }
        // Leaves the talk test to the next frame, after the request has been made.
        return;
    }
    const bool talking = TalkRunning();
    if (talking) {
        // Saved again on each frame of the talk, so the restore made when an option is taken
        // brings back the last emotion the talk showed.
        if (context < 15 && Partner() != nullptr) Partner()->SaveTalkEmotion();
        return;
    }
    if (window == nullptr) {
        const int32_t slot = WindowSlot();
        // No window is built without a slot, and the next update tries again.
        if (slot < 0) return;
        ApplyFontMode(2);
        vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
        window = new KaraokeCSEWindow(slot, static_cast<int32_t>(context));
        vqd::heap_pop_category();
        // Puts the cursor back on the option taken last time; a stored value outside 0 to 5 falls
        // back to option 0.
        window->choice = menuCursor >= 0 && menuCursor < 6 ? menuCursor : 0;
        ShowWindowObjects();
        return;
    }
    // State 4 is the one in which the window's choice may be read; in the others the menu keeps
    // waiting.
    if (window->state != 4) return;
    ApplyFontMode(2);
    ShowWindowObjects();
    menuChoice = menuCursor = window->choice;
    if (context < 15 && Partner() != nullptr) Partner()->RestoreTalkEmotion();
    switch (menuChoice) {
    case eKaraokeChooseLeave:
        requested = eKaraokeExit;
        break;
    case eKaraokeChooseTalk:
        requested = eKaraokeMenuTalk;
        break;
    case eKaraokeChooseRanking:
        requested = eKaraokeRanking;
        break;
    case eKaraokeChooseRequestRanking:
        requested = eKaraokeRequestRanking;
        break;
    case eKaraokeChooseFlashback:
        // The gallery opens for contexts 15 and up. In context 3 the same option falls through and
        // acts like singing, so it requests the song talk.
        if (context >= 15) {
            requested = eKaraokeFlashBack;
            break;
        }
        [[fallthrough]];
    default:
        // With a partner the visit passes through the partner's talk before the list; alone it
        // goes straight to the list.
        requested = context < 15 ? eKaraokeSongTalk : eKaraokeSongSelect;
        break;
    }
    delete window;
    window = nullptr;
}

void MiniGameKaraoke::MainMenuExit() {
    // Covers leaving the state with the window still open. After a normal choice the pointer is
    // already null and the delete does nothing.
    delete window;
    window = nullptr;
}

void MiniGameKaraoke::MainMenuDraw() {
    if (window != nullptr) window->Draw();
}

// ---- the room's talk and the partner's talk before a song

void MiniGameKaraoke::MenuTalkEnter() {
    HideWindowObjects();
    ApplyFontMode(-1);
    StartTalk(kMenusRoomSpeaker, 0, kMenusRoomTalk);
}

void MiniGameKaraoke::MenuTalkUpdate() {
    if (TalkRunning()) return;
    returningToMenu = true;
    requested = eKaraokeMainMenu;
}

// The songs by times sung, opened from the menu.
void MiniGameKaraoke::RequestRankingEnter() {
    ShowWindowObjects();
    // Drops a leftover screen before the slot test, so that without a slot the pointer is null and
    // the update goes straight back to the menu.
    delete requestRanking;
    requestRanking = nullptr;
    const int32_t slot = WindowSlot();
    if (slot < 0) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    requestRanking = new KaraokeCSERequestRanking(slot, 1);
    vqd::heap_pop_category();
    const uint8_t* block = KaraokeRecordBlock();
    // The low byte of a song's record word is its times-sung count, 0 to 255, and the top 12 bits
    // are its best score. A word of 0x38400005 means sung 5 times with a best of 900.
    for (int32_t song = 0; song < kKaraokeSongCount; ++song)
        requestRanking->SetSongCount(song, static_cast<int32_t>(KaraokeSongWord(block, song) & 0xFF));
    requestRanking->Show();
}

void MiniGameKaraoke::RequestRankingUpdate() {
    returningToMenu = true;
    if (requestRanking != nullptr) {
        requestRanking->Update();
        // State 3 marks the screen as finished; until then the request is not made.
        if (requestRanking->state != 3) return;
    }
    requested = eKaraokeMainMenu;
    delete requestRanking;
    requestRanking = nullptr;
}

void MiniGameKaraoke::RequestRankingExit() {
    delete requestRanking;
    requestRanking = nullptr;
}

void MiniGameKaraoke::RequestRankingDraw() {
    if (requestRanking != nullptr) requestRanking->Draw();
}

void MiniGameKaraoke::SongTalkEnter() {
    HideWindowObjects();
    // Variant 1 is the talk before a song; the menu's opening talk with the same speaker uses 0.
    StartTalk(partnerModel, 1, kMenusSingerTalk);
}

void MiniGameKaraoke::SongTalkUpdate() {
    if (!TalkRunning()) requested = eKaraokeSongSelect;
}

// ---- the flashback gallery

void MiniGameKaraoke::FlashBackEnter() {
    ShowWindowObjects();
    delete flashback;
    flashback = nullptr;
    const int32_t slot = WindowSlot();
    if (slot < 0) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    flashback = new KaraokeCSEFlashBack(slot);
    vqd::heap_pop_category();
    // Restores the place saved when a flashback was played, before Show, so that the gallery
    // reopens on the same entry.
    flashback->top = flashbackTop;
    flashback->cursor = flashbackRow;
    flashback->Show();
}

void MiniGameKaraoke::FlashBackUpdate() {
    if (flashback != nullptr) {
        flashback->Update();
        if (flashback->state != 3) return;
    }
    // The null test has to come first. A cursor on a row past the last entry counts as a cancel,
    // which also keeps the reads from entries below within count.
    if (flashback == nullptr || flashback->cancelled != 0 || flashback->ChosenEntry() >= flashback->count) {
        returningToMenu = true;
        // Leaving for the menu forgets the position, so the next visit to the gallery starts at
        // the top.
        flashbackTop = flashbackRow = 0;
        requested = eKaraokeMainMenu;
    } else {
        flashbackContext = flashback->entries[flashback->ChosenEntry()][0];
        flashbackSong = flashback->entries[flashback->ChosenEntry()][1];
        flashbackTop = flashback->top;
        flashbackRow = flashback->cursor;
        requested = eKaraokeFlashBackPlay;
    }
    delete flashback;
    flashback = nullptr;
}

void MiniGameKaraoke::FlashBackExit() {
    delete flashback;
    flashback = nullptr;
}

void MiniGameKaraoke::FlashBackDraw() {
    if (flashback != nullptr) flashback->Draw();
}

// ---- the song list

void MiniGameKaraoke::SongSelectEnter() {
    ShowWindowObjects();
    delete musicSelect;
    musicSelect = nullptr;
    const int32_t slot = WindowSlot();
    if (slot < 0) return;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    // againFlag is handed over as 1 or 0, since the list takes a number.
    musicSelect = new KaraokeCSEMusicSelect(slot, static_cast<int32_t>(context), againFlag ? 1 : 0);
    vqd::heap_pop_category();
    musicSelect->Show();
}

void MiniGameKaraoke::SongSelectUpdate() {
    // Reached when no slot was available on entry; the visit goes back to the menu instead of
    // waiting on a list that does not exist.
    if (musicSelect == nullptr) {
        returningToMenu = true;
        requested = eKaraokeMainMenu;
        return;
    }
    // The confirmed choice's mark stays out of a cut-scene that plays over the list.
    musicSelect->SetDecisionHidden(GetActionEvent() != nullptr ? 1 : 0);
    musicSelect->Update();
    // State 5 is a confirmed song. It is tested ahead of the cancel flag, and song and style are
    // read before the list is deleted.
    if (musicSelect->state == 5) {
        const int32_t song = musicSelect->GetChosenSong();
        // An index outside the song table becomes song 0, as songIndex is used to index tables
        // later.
        songIndex = static_cast<uint32_t>(song >= 0 && song < kKaraokeSongCount ? song : 0);
        difficulty = static_cast<uint32_t>(musicSelect->style & 0xFF);
        delete musicSelect;
        musicSelect = nullptr;
        requested = eKaraokeSongLoad;
        // Takes the stored best from the top 12 bits of the record word before the new performance
        // begins.
        previousBest = static_cast<int32_t>(KaraokeSongWord(KaraokeRecordBlock(), static_cast<int32_t>(songIndex)) >> 20);
        // The partner's sheet holds the failure cue; it is loaded once and kept for the visit.
        if (context < static_cast<uint32_t>(kKaraokeContextCount)) partnerSheet = kKaraokeContexts[context].partnerSheet;
        if (heldPartnerSheet == 0) heldPartnerSheet = HoldSheet(partnerSheet);
        return;
    }
    if (musicSelect->cancelled != 0) {
        delete musicSelect;
        musicSelect = nullptr;
        returningToMenu = true;
        requested = eKaraokeMainMenu;
    }
}

void MiniGameKaraoke::SongSelectExit() {
    delete musicSelect;
    musicSelect = nullptr;
}

void MiniGameKaraoke::SongSelectDraw() {
    if (musicSelect != nullptr) musicSelect->Draw();
}

}  // namespace mng_karaoke
