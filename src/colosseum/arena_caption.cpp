/*
 * Builds the versus caption step by step and runs it until it removes itself. The constructor
 * requests the layout and tables, Setup chooses the pictures for the round, and Update polls all
 * of them, since nothing here blocks on loading. Calls from outside bring in the sides and move
 * the title and outro along, while Update counts down the sides and steps the outro. Draw prints
 * the texts each time once a side has been shown. The functions share the layout's object array,
 * so a call made before the layout is built finds no object and moves nothing.
 */
#include "src/colosseum/arena_caption.h"

#include <cstdio>
#include <cstring>

#include "engine/base/string_func.h"
#include "engine/base/text_encoding.h"
#include "engine/gs/texture_handle.h"
#include "src/action/action_manager.h"
#include "src/colosseum/arena_records.h"
#include "src/colosseum/arena_sound.h"
#include "src/colosseum/arena_state.h"
#include "src/colosseum/arena_texts.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/file/file_texture.h"
#include "src/file/file_tougijyo.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/scene/draw_node.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/string_tbl/text_tables.h"

namespace {
namespace arena_caption {

constexpr uint32_t kOverlayPassMask = 0x400000;
constexpr int32_t kInstanceHeap = 2;
constexpr int32_t kPictureHeap = 10;  // "2D"
constexpr uint32_t kPictureFlags = 7;
constexpr int32_t kEntranceAnim = 0;
constexpr uint32_t kEntranceFlags = 0x40;
constexpr int32_t kExitAnim = 2;
constexpr uint32_t kExitFlags = 4;
// Counted in updates. The pause state uses ten updates to bring the delay from 10 to 0, and the
// next one starts the exit animation.
constexpr int32_t kOutroPauseFrames = 10;
constexpr uint32_t kCaptionCueSheet = 946;
constexpr const char* kHomeFlagPath = "data/tougijyo/2d_mn_flag_movie_jpn.dds";
constexpr const char* kQuestionFlagPath = "data/tougijyo/2d_mn_flag_movie_que.dds";
constexpr const char* kUnderlayPath = "data/2d/cse/caption/2d_mn_col_sen.dds";
// The nationality code sits in a different column in the all-star table than in the singles table,
// so LoadOpponentFlag must pair each column with its own table.
constexpr int32_t kAllStarNationalityColumn = 6;
constexpr int32_t kSingleNationalityColumn = 9;
// The full-width question mark as Shift-JIS.
constexpr char kSjisQuestion[] = "\x81\x48";

// Indexed by kind minus 1 for kinds 1 to 11. The last entry is shared by kinds 12 to 28.
constexpr const char* kTitleNames[12] = {
    "2d_mn_col_maximam.dds", "2d_mn_col_magnum.dds",   "2d_mn_col_hyper.dds",  "2d_mn_col_twindra.dds",
    "2d_mn_col_tagmatch.dds", "2d_mn_col_wepon.dds",    "2d_mn_col_bomber.dds", "2d_mn_col_bounding.dds",
    "2d_mn_col_heat.dds",    "2d_mn_col_bleak.dds",    "2d_mn_col_street.dds", "2d_mn_col_exisivision.dds"};

// The caller owns the returned picture. It may not be usable yet, so check it with PictureLoaded
// before relying on its texture.
CFileTexture* NewPicture(const char* path) {
    return new CFileTexture(path, kPictureHeap, kPictureFlags, true, 0, 0, 1, false);
}

// The number is padded to two digits and counts from 1, so fighter index 0 is passed as 1 and
// loads 2d_jm_fighter01.dds.
CFileTexture* NewFighterPicture(int32_t number) {
    char path[kCaptionPathChars];
    std::snprintf(path, sizeof path, "data/tougijyo/2d_jm_fighter%02d.dds", number);
    return NewPicture(path);
}

// A load that has finished with a result other than 1 still counts as not loaded, so whoever waits
// on this keeps waiting.
bool PictureLoaded(const CFileTexture* p) { return p != nullptr && p->IsLoaded() && p->result == 1; }

bool Flag(int32_t n) { return CScenarioState::TestNamedFlag(n, 1) != 0; }

// PrintAt uses a null cell to mean "print the other text". Passing table cells through here keeps
// a missing one in the cell branch, where otherwise a null format would reach the font.
const char* Text(const char* t) { return t != nullptr ? t : ""; }

// Pass exactly one of format and cell, the other null. The node sets up the shared font first, so
// the print must follow directly, before another node changes that setup.
void PrintAt(CSEObj* object, uint32_t node, const char* format, const char* cell) {
    if (object == nullptr || g_pFont == nullptr) return;
    object->SetupFontFromNode(node, 0);
    if (cell != nullptr) g_pFont->Printf("%s", cell);
    else g_pFont->Printf("%s", format);  // texts of the string table carry no conversions the caption fills
}

}  // namespace arena_caption
}  // namespace


// The all-star check comes first and overrides the kind table; there only 30 means singles.
// Otherwise kind 1 takes entry 0, kind 11 entry 10, kind 20 the last entry, and kinds outside 1 to
// 28, such as 0, the title match picture.
const char* ArenaTitlePictureName(int32_t kind, bool allStar) {
    if (allStar) return kind == 30 ? "2d_mn_col_dlc_allstar.dds" : "2d_mn_col_dlc_allstartag.dds";
    if (kind >= 1 && kind <= 11) return arena_caption::kTitleNames[kind - 1];
    if (kind >= 12 && kind <= 28) return arena_caption::kTitleNames[11];
    return "2d_mn_col_titlematch.dds";
}

bool ArenaFlagPicturePath(char* out, uint32_t size, const char* code) {
    if (out == nullptr || size == 0) return false;
    out[0] = '\0';
    if (code == nullptr || code[0] == '\0') return false;
    // The full-width mark is converted because the code is compared as UTF-8. Both question marks
    // must be handled before the character check below, which would refuse them.
    char question[8] = {};
    vqd::sjis_to_utf8(question, int(sizeof question), arena_caption::kSjisQuestion);
    if (std::strcmp(code, "?") == 0 || std::strcmp(code, question) == 0) {
        std::snprintf(out, size, "%s", arena_caption::kQuestionFlagPath);
        return true;
    }
    // The code names a file: letters and digits only, lowered in a copy (the table keeps its text).
    char lowered[32];
    // The copy needs room for its terminator, so 31 characters pass and 32 are refused.
    // Underscores pass as well, but dots and slashes do not, so a code cannot lead out of the flag
    // folder. "JPN" ends as data/tougijyo/2d_mn_flag_movie_jpn.dds.
    const size_t n = std::strlen(code);
    if (n >= sizeof lowered) return false;
    for (size_t i = 0; i < n; ++i) {
        const char c = code[i];
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    std::memcpy(lowered, code, n + 1);
    vqd::str_lower(lowered);
    const int written = std::snprintf(out, size, "data/tougijyo/2d_mn_flag_movie_%s.dds", lowered);
    // A path cut short would name the wrong file, so it is emptied and reported as a failure.
    if (written < 0 || uint32_t(written) >= size) {
        out[0] = '\0';
        return false;
    }
    return true;
}

// A final runs one step longer than other rounds: title at step 0, base objects replacing it at 1,
// outro at 4. Other rounds show the base objects at 0 and start the outro at 3. Steps without a
// branch only let time pass.
void StepArenaCaption() {
    if (g_pActionManager == nullptr) return;
    auto* caption = dynamic_cast<CActionTougijyoCaption*>(GetActionById(kTougijyoCaptionActionId));
    if (caption == nullptr) return;
    const bool final = arena_caption::Flag(838) || arena_caption::Flag(1615) || arena_caption::Flag(839) || arena_caption::Flag(1616) || IsArenaKind13To27() || ArenaTournamentKind == 0;
    const uint8_t step = ArenaCaptionStep;
    if (caption->IsLayoutBuilt()) {
        if (final) {
            if (step == 0) caption->ShowTitle();
            if (step == 1) {
                caption->ShowBaseObjects();
                caption->HideTitle();
            }
            if (step == 3) caption->IdleStep();
            if (step == 4) caption->StartOutro();
        } else {
            if (step == 0) caption->ShowBaseObjects();
            if (step == 2) caption->IdleStep();
            if (step == 3) caption->StartOutro();
        }
    }
    // The step advances even while the layout is still being built, so that step's action is
    // skipped, not postponed. It stands still only when the action manager or the caption is
    // absent.
    ++ArenaCaptionStep;
}

CActionTougijyoCaption::CActionTougijyoCaption(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    layout = new CCSEObjAll("pjs_t_vs", 0);
    singleTable = new CFileTougijyo("data/pause/tougijyo/tougijyo.bin", arena_caption::kInstanceHeap, 0);
    tagTable = new CFileTougijyoTag("data/pause/tougijyo/tougijyo_tag.bin", arena_caption::kInstanceHeap, 0);
    allStarTable = new CFileTougijyoAllStar("data/pause/tougijyo/tougijyo_all.bin", arena_caption::kInstanceHeap, 0);
    allStarTagTable = new CFileTougijyoAllStarTag("data/pause/tougijyo/tougijyo_tag_all.bin", arena_caption::kInstanceHeap, 0);
}

// Pictures that were never requested are null, and deleting null does nothing. The entries of
// objects come from the layout and are not deleted one by one.
CActionTougijyoCaption::~CActionTougijyoCaption() {
    delete tagTable;
    delete singleTable;
    delete allStarTable;
    delete allStarTagTable;
    delete layout;
    for (CFileTexture* p : {titlePicture, titleUnderlay, playerPicture, opponentPicture, partnerPicture, opponentTagPicture1,
                            opponentTagPicture2, opponentFlag, homeFlag})
        delete p;
}

void CActionTougijyoCaption::CreateDrawNode() { new CDrawBase(this, nullptr, arena_caption::kOverlayPassMask, 1); }

// Must run before Update reaches the flag loading, because the flag is chosen from the stored
// round and then kept. Rounds count from 0, so 2 is the final.
void CActionTougijyoCaption::Setup(int32_t r) {
    round = r;
    if (IsArenaKind13To27() || ArenaTournamentKind == 0) round = 2;
    delete playerPicture;
    playerPicture = arena_caption::NewPicture(GetCurrentProtagonist() == 0 ? "data/tougijyo/2d_mn_fighter_hodan.dds"
                                                            : "data/tougijyo/2d_jm_fighter_torigai.dds");
    const bool allStar = IsArenaAllStar();
    if (!IsArenaKind4Or5()) {
        const int32_t opponent = GetRoundOpponent(round);
        if (!allStar && opponent >= 0 && opponent < kArenaFighters) opponentPicture = arena_caption::NewFighterPicture(opponent + 1);
    } else {
        int32_t first = 0, second = 0;
        if (!allStar && GetArenaTagPairMembers(GetRoundOpponent(round), &first, &second)) {
            // Picture numbers leave a gap after 50: index 49 gives picture 50, while index 50
            // gives 56. The partner below always uses plus 1.
            opponentTagPicture1 = arena_caption::NewFighterPicture(first <= 49 ? first + 1 : first + 6);
            opponentTagPicture2 = arena_caption::NewFighterPicture(second <= 49 ? second + 1 : second + 6);
        }
        partnerPicture = arena_caption::NewFighterPicture(int32_t(ArenaTagPartner) + 1);
    }
    // Only a final loads the title pictures. In other rounds both stay null, which Update takes as
    // nothing to wait for.
    if (round == 2) {
        char path[kCaptionPathChars];
        std::snprintf(path, sizeof path, "data/2d/cse/caption/%s", ArenaTitlePictureName(ArenaTournamentKind, allStar));
        titlePicture = arena_caption::NewPicture(path);
        titleUnderlay = arena_caption::NewPicture(arena_caption::kUnderlayPath);
    }
}

// All four tables are awaited whatever the kind, so one that never becomes ready holds up every
// caption.
bool CActionTougijyoCaption::TablesReady() const {
    return singleTable->IsReady() && tagTable->IsReady() && allStarTable->IsReady() && allStarTagTable->IsReady();
}

// Called on every update but creates the flag only once; even a picture with a bad path is
// non-null and is not requested again. Tag matches show no flags and leave at once. The home flag
// is loaded here too.
void CActionTougijyoCaption::LoadOpponentFlag() {
    if (opponentFlag != nullptr || !singleTable->IsReady() || IsArenaKind4Or5()) return;
    const int32_t opponent = GetRoundOpponent(round);
    const char* code = IsArenaAllStar() ? allStarTable->GetCell(arena_caption::kAllStarNationalityColumn, uint32_t(opponent))
                                        : singleTable->GetCell(arena_caption::kSingleNationalityColumn, uint32_t(opponent));
    char path[kCaptionPathChars];
    // A code that names no file leaves the flag missing: the caption waits, as for a flag that fails.
    if (!ArenaFlagPicturePath(path, sizeof path, code)) std::snprintf(path, sizeof path, "%s", "");
    opponentFlag = arena_caption::NewPicture(path);
    if (homeFlag == nullptr) homeFlag = arena_caption::NewPicture(arena_caption::kHomeFlagPath);
}

// Once this has succeeded it stays true and the pictures are not checked again. Each wanted entry
// belongs to the picture at the same index: an all-star tag match waits only for the partner and
// the player, an all-star single for both flags and the player.
bool CActionTougijyoCaption::PicturesReady() {
    if (picturesBound != 0) return true;
    const bool tagMatch = IsArenaKind4Or5();
    // The all-star kinds load no opponent picture: the caption does not wait for one.
    const bool allStar = IsArenaAllStar();
    const CFileTexture* single[] = {opponentPicture, opponentFlag, homeFlag, playerPicture};
    const CFileTexture* pair[] = {partnerPicture, opponentTagPicture1, opponentTagPicture2, playerPicture};
    const bool wantedSingle[4] = {!allStar, true, true, true};
    const bool wantedPair[4] = {true, !allStar, !allStar, true};
    const CFileTexture* const* need = tagMatch ? pair : single;
    const bool* wanted = tagMatch ? wantedPair : wantedSingle;
    for (int32_t i = 0; i < 4; ++i)
        if (wanted[i] && !arena_caption::PictureLoaded(need[i])) return false;
    // Being loaded is not enough: a handle of -1 means there is no texture yet, and the address
    // calls below need a real one.
    for (int32_t i = 0; i < 4; ++i)
        if (wanted[i] && need[i]->texture == -1) return false;
    picturesBound = 1;
    const CFileTexture* fighters[] = {playerPicture, tagMatch ? partnerPicture : opponentPicture,
                                      tagMatch ? opponentTagPicture1 : nullptr, tagMatch ? opponentTagPicture2 : nullptr};
    for (const CFileTexture* p : fighters)
        if (p != nullptr) vqd::gs_set_texture_address(p->texture, 0, 0, 0);
    return true;
}

// The checks are ordered by dependency: layout, tables, title pictures, then flag and match
// pictures. Until all pass, neither the outro nor the sides timer advances. The announcer is
// called before them, so it runs even while the caption is loading.
void CActionTougijyoCaption::Update() {
    if (auto* sound = dynamic_cast<CActionColosseumSE*>(GetActionById(kColosseumSEActionId))) sound->AnnounceOpponent();
    // Layout setup is polled once per update until it returns 1. Only then are the object pointers
    // fetched, and layoutBuilt keeps this from running again.
    if (layoutBuilt == 0 && layout != nullptr && layout->Setup(0) == 1) {
        for (int32_t i = 0; i < kCaptionLayoutObjects; ++i) objects[i] = layout->GetObj(i);
        for (int32_t n : {11, 15})
            if (objects[n] != nullptr) {
                objects[n]->m_flags |= kCseShown;
                objects[n]->SetHidden(1);
            }
        objectsFetched = 1;
        layoutBuilt = 1;
    }
    if (layoutBuilt == 0 || !TablesReady()) return;
    if (titlePicture != nullptr && titleUnderlay != nullptr && (!arena_caption::PictureLoaded(titlePicture) || !arena_caption::PictureLoaded(titleUnderlay)))
        return;
    LoadOpponentFlag();
    if (!PicturesReady()) return;
    StepOutro();
    if (sidesTimerOn != 0) {
        ++sidesFrames;
        // The count starts at 0 when the opponent side comes in, so the sides leave on the 127th
        // counted update. Clearing the switch makes that happen once.
        if (sidesFrames >= kCaptionSidesFrames) {
            HideSides(IsArenaKind4Or5());
            sidesTimerOn = 0;
        }
    }
}

// Moves from playing to pause to exit, at most one state per update. Each animation is awaited
// through the end flag of object 15, and the caption kills itself when the exit has ended. In the
// idle state nothing happens until StartOutro.
void CActionTougijyoCaption::StepOutro() {
    CSEObj* outro = objects[15];
    switch (outroState) {
        case kOutroPlaying:
            if (outro != nullptr && (outro->m_flags & kCseAtEnd) != 0) {
                outroState = kOutroPause;
                outroDelay = arena_caption::kOutroPauseFrames;
            }
            break;
        case kOutroPause:
            if (outroDelay > 0) {
                --outroDelay;
                break;
            }
            outroState = kExitPlaying;
            PlayAnim(15, arena_caption::kExitAnim, arena_caption::kExitFlags);
            break;
        case kExitPlaying:
            if (outro != nullptr && (outro->m_flags & kCseAtEnd) != 0) Kill();
            break;
        default: break;
    }
}

void CActionTougijyoCaption::Show(int32_t n) {
    if (CSEObj* o = Object(n)) o->Restart(0);
}

void CActionTougijyoCaption::PlayAnim(int32_t n, int32_t anim, uint32_t flags) {
    if (CSEObj* o = Object(n)) o->SetAnim(anim, flags);
}

// Takes the texture handle the picture has at this moment. A picture that gets its texture later
// must be bound again.
void CActionTougijyoCaption::Bind(int32_t n, uint32_t node, const CFileTexture* picture) {
    CSEObj* o = Object(n);
    if (o != nullptr && picture != nullptr) o->SetNodeTexture(node, picture->texture);
}

// In a tag match object 4 carries both fighters, the partner on nodes 1 and 2 and the player on 3
// and 4. Singles use separate objects for picture, profile lines and flag.
void CActionTougijyoCaption::ShowPlayerSide(bool tagMatch) {
    if (tagMatch) {
        Show(4);
        Bind(4, 1, partnerPicture);
        Bind(4, 2, partnerPicture);
        Bind(4, 3, playerPicture);
        Bind(4, 4, playerPicture);
        PlayAnim(4, arena_caption::kEntranceAnim, arena_caption::kEntranceFlags);
        Show(7);
    } else {
        Show(11);
        Show(2);
        Bind(2, 1, playerPicture);
        Bind(2, 0x101, playerPicture);
        PlayAnim(2, arena_caption::kEntranceAnim, arena_caption::kEntranceFlags);
        Show(7);
        Show(9);
        Bind(9, 1, homeFlag);
        PlayAnim(9, arena_caption::kEntranceAnim, arena_caption::kEntranceFlags);
    }
    textsPending = 1;
    tag = tagMatch ? 1 : 0;
    // The cue sheet fills the upper 16 bits and the cue number the lower: 946 with cue 0 gives
    // 0x03B20000. The opponent side plays cue 1 of the same sheet.
    snd_cue::Play(arena_caption::kCaptionCueSheet << 16 | 0, nullptr, 0, 0);
}

// The row is kept for Draw, which reads the names and profile lines from it, so it must be a row
// of the tag table or the singles table to match tagMatch. In a tag match the second opponent goes
// on nodes 1 and 2, the first on 3 and 4.
void CActionTougijyoCaption::ShowOpponentSide(int32_t row, bool tagMatch) {
    if (tagMatch) {
        Show(5);
        Bind(5, 1, opponentTagPicture2);
        Bind(5, 2, opponentTagPicture2);
        Bind(5, 3, opponentTagPicture1);
        Bind(5, 4, opponentTagPicture1);
        PlayAnim(5, arena_caption::kEntranceAnim, arena_caption::kEntranceFlags);
    } else {
        Show(12);
        Show(3);
        Bind(3, 1, opponentPicture);
        Bind(3, 0x101, opponentPicture);
        PlayAnim(3, arena_caption::kEntranceAnim, arena_caption::kEntranceFlags);
        Show(10);
        Bind(10, 1, opponentFlag);
        PlayAnim(10, arena_caption::kEntranceAnim, arena_caption::kEntranceFlags);
    }
    Show(8);
    textsPending = 1;
    tag = tagMatch ? 1 : 0;
    opponentRow = row;
    snd_cue::Play(arena_caption::kCaptionCueSheet << 16 | 1, nullptr, 0, 0);
    Show(1);
    Show(14);
    // Every opponent side gets its full time on screen, also a second one on the same caption.
    sidesFrames = 0;
    sidesTimerOn = 1;
}

void CActionTougijyoCaption::ShowAnnounceBanner() { Show(13); }

void CActionTougijyoCaption::ShowBaseObjects() {
    Show(0);
    Show(6);
}

void CActionTougijyoCaption::ShowTitle() {
    Show(16);
    // The pictures are bound and the entrance played only when both are loaded; otherwise object
    // 16 is restarted without them.
    if (arena_caption::PictureLoaded(titlePicture) && arena_caption::PictureLoaded(titleUnderlay)) {
        for (uint32_t node : {1u, 2u, 0x201u, 0x202u}) Bind(16, node, titlePicture);
        for (uint32_t node : {0x301u, 0x101u}) Bind(16, node, titleUnderlay);
        PlayAnim(16, arena_caption::kEntranceAnim, arena_caption::kEntranceFlags);
    }
}

void CActionTougijyoCaption::HideTitle() { PlayAnim(16, arena_caption::kExitAnim, arena_caption::kExitFlags); }

// Only sets things going; StepOutro, called from Update, does the waiting, the exit and the
// removal.
void CActionTougijyoCaption::StartOutro() {
    Show(15);
    outroState = kOutroPlaying;
}

// The flag must match the one the sides were shown with, since tag and single sides use different
// objects. The last loop covers the banner, base objects and name plates common to both. Text
// printing is not switched off here, so Draw goes on while they leave.
void CActionTougijyoCaption::HideSides(bool tagMatch) {
    if (tagMatch) {
        for (int32_t n : {4, 5}) PlayAnim(n, arena_caption::kExitAnim, arena_caption::kExitFlags);
    } else {
        for (int32_t n : {2, 3, 11, 12, 9, 10}) PlayAnim(n, arena_caption::kExitAnim, arena_caption::kExitFlags);
    }
    for (int32_t n : {13, 0, 6, 7, 8}) PlayAnim(n, arena_caption::kExitAnim, arena_caption::kExitFlags);
}

// The upper half of each node id equals the index of its object: 0x7 for object 7, 0xb for 11, 0xc
// for 12. Keep the two in step when changing either.
void CActionTougijyoCaption::Draw() {
    if (objectsFetched == 0 || textsPending == 0 || !singleTable->IsReady() || !tagTable->IsReady()) return;
    const bool first = GetCurrentProtagonist() == 0;
    const uint32_t row = uint32_t(opponentRow);
    if (tag != 0) {
        arena_caption::PrintAt(objects[7], 0x70006, ArenaGameText(first ? 39 : 43), nullptr);
        arena_caption::PrintAt(objects[7], 0x70005, ArenaGameText(first ? 40 : 44), nullptr);
        arena_caption::PrintAt(objects[8], 0x80006, nullptr, arena_caption::Text(tagTable->GetCell(1, row)));
        arena_caption::PrintAt(objects[8], 0x80005, nullptr, arena_caption::Text(tagTable->GetCell(0, row)));
        return;
    }
    const char* title = first ? ArenaFirstProtagonistEpithet() : ArenaGameText(GetFameLevel(GetArenaFame()));
    arena_caption::PrintAt(objects[7], 0x70006, title, nullptr);
    arena_caption::PrintAt(objects[7], 0x70005, ArenaGameText(first ? 21 : 30), nullptr);
    // Five consecutive texts go to five consecutive nodes: 22 to 26 for protagonist 0 and 31 to 35
    // otherwise, on nodes 0xb0013 to 0xb0017.
    for (uint32_t i = 0; i < 5; ++i) arena_caption::PrintAt(objects[11], 0xb0013 + i, ArenaGameText(int32_t(first ? 22 : 31) + int32_t(i)), nullptr);
    arena_caption::PrintAt(objects[8], 0x80006, nullptr, arena_caption::Text(singleTable->GetCell(1, row)));
    arena_caption::PrintAt(objects[8], 0x80005, nullptr, arena_caption::Text(singleTable->GetCell(0, row)));
    // Columns 9 to 13 fill the opponent's five lines. Column 9 is also the nationality code that
    // selects the flag in ordinary singles, so changing that cell changes both.
    for (uint32_t i = 0; i < 5; ++i) arena_caption::PrintAt(objects[12], 0xc0013 + i, nullptr, arena_caption::Text(singleTable->GetCell(9 + i, row)));
}
