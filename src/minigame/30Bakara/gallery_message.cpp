/*
 * Picks onlookers' remarks that fit a card's rank and floats them up as balloons from six spots.
 * PollLoaded builds the lines once the file is in; ChooseRank marks the lines to speak, and Update
 * carries each from chosen to waiting, shown and done. The active list, the pending list and the
 * spots all point into the lines array, so they must be emptied before it is freed. Reset frees
 * the lines to speak again.
 */
#include "src/minigame/30Bakara/gallery_message.h"

#include <cstring>
#include <new>

#include "engine/base/number_parse.h"
#include "src/cse/sprite_window.h"
#include "src/file/file_manager.h"
#include "src/minigame/30Bakara/card_game/card.h"
#include "src/minigame/30Bakara/cpu_message.h"
#include "src/mission/mt_random.h"
#include "src/msg/caption_lookup.h"

namespace mng_bakara {

namespace {

constexpr const char* kGalleryRankNames[13] = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
constexpr GallerySpot kGallerySpotPlaces[kGallerySpots] = {
    {650, 650, 717, 527, 30, 60}, {0, 285, 720, 605, 30, 60},   {1280, 1000, 720, 600, 30, 60},
    {480, 480, 720, 630, 30, 60}, {320, 350, 720, 500, 30, 60}, {900, 820, 720, 600, 30, 60}};

// Without a generator this gives 0, so the first of the choices is taken.
uint32_t GalleryDraw() { return g_pMtRandom != nullptr ? g_pMtRandom->Next() : 0u; }

// Copies a cell cut at a byte bound so that it always ends inside the field.
void GalleryCopyCell(char* out, size_t bytes, const char* cell) {
    if (cell == nullptr) cell = "";
    size_t n = std::strlen(cell);
    // One byte is kept for the terminator, so a field of 32 bytes holds at most 31 of the cell's.
    // The field must have at least one byte, or the subtraction would wrap round.
    if (n > bytes - 1) n = bytes - 1;
    std::memcpy(out, cell, n);
    out[n] = '\0';
}

}  // namespace

void CGalleryFile::OnLoaded(uint32_t, int32_t, uint32_t) {
    if (void* prepared = PrepareTable()) table = prepared;
}

CGalleryMessage::CGalleryMessage() {
    for (int32_t i = 0; i < kGallerySpots; ++i) spots[i] = kGallerySpotPlaces[i];
}

int32_t CGalleryMessage::Init() {
    if (file == nullptr && built == 0) file = new (std::nothrow) CGalleryFile(kGalleryPath, 2, 0);
    if (balloons == nullptr) {
        balloons = new (std::nothrow) CSprPopupTextList;
        if (balloons != nullptr) balloons->Init(0);
    }
    return (file != nullptr || built != 0) && balloons != nullptr ? 1 : 0;
}

int32_t CGalleryMessage::PollLoaded() {
    if (built != 0) return 1;
    // A load that failed sets the loaded flag too; a load that was never queued (no file manager) can
    // never finish: both leave the gallery silent rather than holding the table.
    const bool finished = file == nullptr || file->IsLoaded() || file->requestIndex == kFileRequestNone;
    if (!finished) return 0;
    // The call that builds the lines still answers 0, and the next one answers 1. The file can be
    // deleted straight after, because BuildLines copies the texts and conditions into the lines.
    built = 1;
    BuildLines(file != nullptr && file->result == 1 ? file->table : nullptr);
    delete file;
    file = nullptr;
    return 0;
}

void CGalleryMessage::BuildLines(const void* table) {
    delete[] lines;
    lines = nullptr;
    lineCount = 0;
    if (table == nullptr || BinaryTableColumnCount(table) < uint32_t(kGalleryColumns)) return;
    const uint32_t rows = BinaryTableRowCount(table);
    if (rows == 0) return;
    lines = new (std::nothrow) CGalleryPopUpMsg[rows];
    if (lines == nullptr) return;
    lineCount = int32_t(rows);
    for (uint32_t i = 0; i < rows; ++i) {
        CGalleryPopUpMsg& l = lines[i];
        const char* label = BinaryTableGetCell(table, 3, i);
        // Column 3 is a label, and its text is looked up once, here. A label without text gives an
        // empty line, as GalleryCopyCell takes null for empty.
        GalleryCopyCell(l.text, sizeof l.text, label != nullptr ? FindStrTbl4Text(kGalleryTextGroup, label, 0) : "");
        const char* kind = BinaryTableGetCell(table, 2, i);
        l.showKind = int32_t(vqd::str_to_uint_base(kind, nullptr, 10));
        const char* threshold = BinaryTableGetCell(table, 1, i);
        // A missing threshold counts as 0, so the line fits any progress from 0 up.
        l.threshold = threshold != nullptr ? vqd::str_to_float(threshold) : 0.0f;
        GalleryCopyCell(l.condition, sizeof l.condition, BinaryTableGetCell(table, 0, i));
    }
}

void CGalleryMessage::Reset() {
    for (int32_t i = 0; i < lineCount; ++i) lines[i].state = kGalleryFree;
    active.Clear();
    pending.Clear();
    for (GallerySpot& s : spots) {
        s.line = nullptr;
        s.slot = 0;
        s.busy = 0;
    }
    if (balloons != nullptr) balloons->FadeIn(0);
}

void CGalleryMessage::Choose(const CardGame::CCard* card, float progress) {
    // No card becomes rank -1, and a card without a rank has 13; ChooseRank turns both away after
    // emptying the pending list.
    ChooseRank(card != nullptr ? card->rank : -1, progress);
}

void CGalleryMessage::ChooseRank(int32_t rank, float progress) {
    pending.Clear();
    if (rank < 0 || rank > 12) return;
    const char* name = kGalleryRankNames[rank];
    candidates.Clear();
    for (int32_t i = 0; i < lineCount; ++i) {
        CGalleryPopUpMsg& l = lines[i];
        // The rank's name may stand anywhere in the condition, so one line can serve several
        // ranks: "JQK" fits ranks 10, 11 and 12. An empty condition fits none.
        if (l.state == kGalleryFree && std::strstr(l.condition, name) != nullptr && l.threshold <= progress)
            candidates.PushBack(&l);
    }
    // Lines of kind 1 always speak.
    for (uint32_t i = 0; i < candidates.Count();) {
        CGalleryPopUpMsg* l = candidates.At(i);
        // The index moves on only past a line that stays. After a removal the same position is
        // looked at again, or a line could be missed.
        if (l->showKind != 1) {
            ++i;
            continue;
        }
        l->state = kGalleryChosen;
        pending.PushBack(l);
        candidates.Remove(l);
    }
    // The others speak one for each condition text: one drawn among those sharing it, the rest passed over.
    while (candidates.Count() > 0) {
        CGalleryPopUpMsg* first = candidates.At(0);
        same.Clear();
        for (uint32_t i = 0; i < candidates.Count(); ++i) {
            CGalleryPopUpMsg* l = candidates.At(i);
            if (std::strcmp(l->condition, first->condition) == 0) same.PushBack(l);
        }
        CGalleryPopUpMsg* chosen = first;
        if (same.Count() > 1) {
            // All lines of the group are marked done first, then the drawn one is marked chosen
            // over that. With three lines and a draw of 7, 7 % 3 = 1 picks the second, and the
            // other two stay silent until Reset. A line alone in its group costs no draw.
            for (uint32_t i = 0; i < same.Count(); ++i) same.At(i)->state = kGalleryDone;
            chosen = same.At(GalleryDraw() % same.Count());
        }
        chosen->state = kGalleryChosen;
        pending.PushBack(chosen);
        // The group includes first itself, so each pass removes at least one candidate and the
        // loop ends.
        for (uint32_t i = 0; i < same.Count(); ++i) candidates.Remove(same.At(i));
    }
    // The pending list holds this call's choice alone, while the active list also keeps lines from
    // earlier calls that may still be waiting or showing.
    for (uint32_t i = 0; i < pending.Count(); ++i) active.PushBack(pending.At(i));
}

void CGalleryMessage::ShowLine(CGalleryPopUpMsg* line) {
    int32_t free[kGallerySpots];
    int32_t n = 0;
    for (int32_t i = 0; i < kGallerySpots; ++i)
        if (spots[i].busy == 0) free[n++] = i;
    // With all six spots taken the line stays waiting, and the next Update tries it again.
    if (n == 0) return;
    // The draw picks among the free spots only: if spots 1, 3 and 4 are free, a draw of 5 gives 5
    // % 3 = 2, which is spot 4.
    GallerySpot& s = spots[free[GalleryDraw() % uint32_t(n)]];
    line->state = kGalleryShown;
    s.busy = 1;
    s.line = line;
    s.slot = balloons != nullptr ? balloons->AddMoving(s.startX, s.startY, s.endX, s.endY, line->text,
                                                       int32_t(s.frames), int32_t(s.hold), kBalloonTextColour)
                                 : CSprPopupTextList::kEntries;
}

void CGalleryMessage::Update() {
    for (uint32_t i = 0; i < active.Count(); ++i) {
        CGalleryPopUpMsg* l = active.At(i);
        // A line moves one step at a time, so one chosen before this Update is shown in the
        // following one at the earliest.
        if (l->state == kGalleryWaiting) ShowLine(l);
        else if (l->state == kGalleryChosen) l->state = kGalleryWaiting;
    }
    // The balloons move before the spots are checked, so a balloon that ends in this update gives
    // its spot back at once, ready for the next. Without a list every taken spot is given back
    // here and its line is done.
    if (balloons != nullptr) balloons->Update();
    for (GallerySpot& s : spots) {
        if (s.busy == 0) continue;
        if (balloons != nullptr && balloons->IsActive(s.slot) != 0) continue;
        if (s.line != nullptr) s.line->state = kGalleryDone;
        s.line = nullptr;
        s.slot = 0;
        s.busy = 0;
    }
}

void CGalleryMessage::Draw() {
    ++draws;
    if (balloons != nullptr) balloons->Draw();
}

void CGalleryMessage::Release() {
    active.Clear();
    pending.Clear();
    for (GallerySpot& spot : spots) {
        spot.line = nullptr;
        spot.slot = 0;
        spot.busy = 0;
    }
    // The lines go only after the lists and spots above have dropped their pointers to them.
    delete[] lines;
    lines = nullptr;
    lineCount = 0;
    delete file;
    file = nullptr;
    if (balloons != nullptr) {
        balloons->Release();
        delete balloons;
        balloons = nullptr;
    }
}

}  // namespace mng_bakara
