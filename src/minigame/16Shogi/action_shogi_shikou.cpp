/*
 * Plays the CPU's side of the match as a loop of phases held in updatePhase, with drawPhase
 * choosing what is drawn in 3D. BookWaitPhase hands over the opening book once; then each turn
 * pauses, searches in slices, slides the piece and makes the move. AfterMovePhase reports the
 * result to the match, gives the turn to the player and goes back to the pause. The phases share
 * the move being played, the CPU's clock and the wait counter. Configure has to come before
 * BookWaitPhase, as it creates the book's loader.
 */
#include "src/minigame/16Shogi/action_shogi_shikou.h"

#include <cmath>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "platform/os/tick_clock.h"
#include "src/cse/sprite_window.h"
#include "src/file/file_base.h"
#include "src/minigame/16Shogi/action_shogi_set_cpu_data.h"
#include "src/minigame/16Shogi/action_shogi_taikyoku.h"
#include "src/minigame/16Shogi/mini16_shogi.h"
#include "src/minigame/16Shogi/shogi_cues.h"
#include "src/minigame/16Shogi/shogi_position_file.h"
#include "src/scene/scene_pass.h"
#include "src/string_tbl/text_tables.h"
#include "src/wanderer/random15.h"

namespace mng_shogi {

namespace {

constexpr uint32_t kBookHeapCategory = 5;
constexpr uint32_t kBalloonColour = 0xff323232u;
constexpr int32_t kBalloonFrames = 30;
enum BalloonEntry { kBalloonLimit, kBalloonBlunder, kBalloonReadAll, kBalloonSevere, kBalloonWorried, kBalloonHmm };
// The built-in texts of the comment entries.
constexpr const char* kBalloonBuiltins[6] = {
    "\xe3\x82\x82\xe3\x80\x81\xe3\x82\x82\xe3\x81\x86\xe9\x99\x90\xe7\x95\x8c\xe3\x83\xbb\xe3\x83\xbb\xe3\x83\xbb",  // も、もう限界・・・
    "\xe3\x81\xaf\xe3\x81\xaf\xe3\x81\xa3\xef\xbc\x81 \xe3\x81\x97\xe3\x81\x8f\xe3\x81\x98\xe3\x81\xa3\xe3\x81\x9f"
    "\xe3\x81\xaa\xef\xbc\x81",                                                                                        // ははっ！ しくじったな！
    "\xe5\x85\xa8\xe9\x83\xa8\xe8\xaa\xad\xe3\x82\x81\xe3\x81\xa6\xe3\x81\x84\xe3\x81\x9f\xef\xbc\x81",                // 全部読めていた！
    "\xe3\x81\x8f\xe3\x81\xa3\xe3\x83\xbb\xe3\x83\xbb\xe3\x83\xbb\xe3\x82\xad\xe3\x83\x93\xe3\x82\xb7\xe3\x82\xa4",    // くっ・・・キビシイ
    "\xe3\x81\x93\xe3\x81\xae\xe3\x81\xbe\xe3\x81\xbe\xe3\x81\xa7\xe3\x81\xaf\xe3\x83\xbb\xe3\x83\xbb\xe3\x83\xbb",    // このままでは・・・
    "\xe3\x81\x86\xef\xbd\x9e\xe3\x82\x93",                                                                            // う～ん
};

// Board place of a square: file 7, rank 4 gives x -0.7 and z 0.43. Square 0 is the source of a
// dropped piece and lies beside the board, beyond file 9 at x -0.9.
float CpuSquareX(int32_t square) { return square == 0 ? -1.1f : float(FileOf(square)) * -0.1f; }
float CpuSquareZ(int32_t square) { return square == 0 ? 0.32f : float(RankOf(square) - 1) * 0.11f + 0.1f; }

}  // namespace

CActionShogiShikou::CActionShogiShikou() : search(std::make_unique<CShogiSearch>()) {
    search->thinkLimit = 60;
    // The engine's hash table makes it large: it lives in the temporary heap for the match.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_TEMP, 0);
    engine = std::make_unique<CShogiEngine>();
    vqd::heap_pop_category();
    // The search holds a plain pointer; this class owns the engine and has to keep it alive while
    // the search uses it.
    search->engine = engine.get();
    search->Configure(strategy, maxDepth, resignHabit, style, randomThreshold);
    search->position.CapturesDiscarded() = 0;
    ShogiTimerInit();
    balloons = std::make_unique<CSprPopupTextList>();
    balloons->Init(0);
}

CActionShogiShikou::~CActionShogiShikou() {
    // The engine is released before the book is deleted, because it was given a pointer to the
    // book's bytes.
    if (engine != nullptr) engine->Release();
    if (book != nullptr) {
        if (book->result == -1) book->CancelLoad();
        delete book;
    }
    if (balloons != nullptr) balloons->Release();
}

// Takes the CPU's settings from the record, or keeps the present ones when there is none, and
// starts loading the book. An existing loader is kept, so a second call does not load another
// book.
void CActionShogiShikou::Configure(const uint8_t* record, const char* bookPath) {
    if (record != nullptr) {
        strategy = RecordInt(record, kRecordStrategy);
        maxDepth = RecordInt(record, kRecordDepth);
        resignHabit = RecordInt(record, kRecordResign);
        style = RecordInt(record, kRecordStyle);
        randomThreshold = RecordInt(record, kRecordRandomThreshold);
        search->thinkLimit = RecordInt(record, kRecordThinkLimit);
    }
    search->Configure(strategy, maxDepth, resignHabit, style, randomThreshold);
    // The values are read back because the search has the last word on them, and the book test
    // below uses the resulting strategy.
    strategy = search->strategy;
    maxDepth = search->maxDepth;
    const bool noBook = strategy >= 6 && strategy <= 8;
    if (!noBook && book == nullptr && bookPath != nullptr && bookPath[0] != '\0')
        book = new CFileBase(bookPath, kBookHeapCategory, kFileLoadAlloc, 0);
}

void CActionShogiShikou::Update() {
    if (updatePhase != nullptr) (this->*updatePhase)();
}

void CActionShogiShikou::Draw() {
    if (SceneCameras.currentPass == kShogiPass3D && drawPhase != nullptr) (this->*drawPhase)();
    if (SceneCameras.currentPass == kShogiPass2D && balloons != nullptr) balloons->Draw();
}

void CActionShogiShikou::BookWaitPhase() {
    if (book != nullptr) {
        // Not loaded with a result of -1 means the file is still on its way; another result lets
        // the game go on.
        if (!book->IsLoaded() && book->result == -1) return;
        // A book that failed to load arrives empty: the CPU plays without it.
        if (book->IsLoaded() && book->buffer != nullptr)
            engine->SetJosekiData(static_cast<const uint8_t*>(book->buffer), book->size);
    }
    bookHandedOver = 1;
    updatePhase = &CActionShogiShikou::PauseBeforeSearchPhase;
}

void CActionShogiShikou::PauseBeforeSearchPhase() {
    if (position == nullptr) return;
    // The length test comes before the search, so a game that reaches the limit on the CPU's turn
    // ends with a balloon and a resignation, not a move.
    if (position->Ply() >= kCpuGiveUpPly) {
        AddBalloon(kBalloonLimit);
        wait = 0.0f;
        updatePhase = &CActionShogiShikou::ResignWaitPhase;
        return;
    }
    // Here wait counts seconds at 60 updates each: a thinkDelay of 0.5 starts the search after
    // about 30 updates. ResignWaitPhase counts whole updates in the same field, hence the resets
    // to 0.
    wait += 1.0f / 60.0f;
    if (wait <= thinkDelay) return;
    wait = 0.0f;
    search->StartThinking(colour, *position);
    updatePhase = &CActionShogiShikou::SearchPhase;
}

// Each Update either runs one slice of thinking and charges its time to the CPU's clock, or, once
// the search is done, takes the move and starts the slide.
void CActionShogiShikou::SearchPhase() {
    if (search->IsThinkingDone() != 0) {
        gauge = 100;
        search->GetBestMove(move);
        // The captured piece has to be read now, while it still stands on the target square;
        // DoMove comes only after the slide.
        if (move.to != 0) move.captured = position->At(move.to);
        // A target of 0 means that the search found no move. That and an unplayable move both
        // count as resigning.
        if (move.to == 0 || position->IsPlayableMove(move) == 0) {
            if (match != nullptr) match->OnResign();
            return;
        }
        slide[0] = CpuSquareX(move.from);
        slide[1] = CpuSquareZ(move.from);
        slide[2] = CpuSquareX(move.to);
        slide[3] = CpuSquareZ(move.to);
        moveFrom = move.from;
        updatePhase = &CActionShogiShikou::SlidePhase;
        drawPhase = &CActionShogiShikou::DrawSlidingPiece;
        return;
    }
    const uint32_t t0 = plat::os::GetTickCount();
    search->ThinkSlice();
    const uint32_t t1 = plat::os::GetTickCount();
    // Only time spent inside the slice is charged, at most one second each: 16 ms costs 0.016, a
    // stall of 3 seconds costs 1. The unsigned difference stays right when the tick counter wraps.
    const float elapsed = std::fmin(1.0f, float(uint32_t(t1 - t0)) / 1000.0f);
    const float x = timeLeft - elapsed;
    // Running out in byoyomi resigns. When the main time runs out, the CPU gets the byoyomi
    // seconds and their think limit instead, and the search goes on.
    if (byoyomi != 0) {
        if (x > 0.0f) timeLeft = x;
        else if (match != nullptr) match->OnResign();
    } else if (x > 0.0f) {
        timeLeft = x;
    } else {
        timeLeft = kCpuByoyomiSeconds;
        search->thinkLimit = kCpuByoyomiThinkLimit;
        byoyomi = 1;
    }
    const int32_t percent = search->GetThinkingPercent();
    // The gauge never falls during a search, even if the reported percentage does.
    if (percent > gauge) gauge = percent;
}

// Halves the remaining distance on each Update and makes the move once less than 0.05 is left on
// both axes. One rank is 0.11: the first call leaves 0.055 and goes on, the second would leave
// 0.0275 and plays the move.
void CActionShogiShikou::SlidePhase() {
    const float x = (slide[0] + slide[2]) * 0.5f, z = (slide[1] + slide[3]) * 0.5f;
    if (std::fabs(slide[2] - x) < 0.05f && std::fabs(slide[3] - z) < 0.05f) {
        position->DoMove(colour, move);
        moveFrom = 0;
        const int32_t king = position->SenteKing();
        updatePhase = &CActionShogiShikou::AfterMovePhase;
        drawPhase = &CActionShogiShikou::DrawNothing;
        // The check is tested after DoMove so that it sees the new position; a king square of 0
        // skips the test.
        if (king != 0 && position->GoteAttacks(king) != 0 && match != nullptr) match->OnCheck();
        return;
    }
    slide[0] = x;
    slide[1] = z;
}

void CActionShogiShikou::DrawSlidingPiece() {
    if (match != nullptr) match->DrawPieceAt(slide[0], 0.0f, slide[1], move.piece);
}

void CActionShogiShikou::AfterMovePhase() {
    // The move is pushed first, so that history[1] below is the move before it.
    if (match != nullptr) match->PushHistory(move);
    if (position->IsMated(colour) != 0) {
        // A take-back undoes the mate and the player's move before it; a mate on the CPU's first move has no
        // such move, so it cannot be taken back and ends the game like one with no take-backs left.
        if (match != nullptr && (match->takeBacks <= 0 || match->history[1].to == 0)) {
            match->OnCheckmate();
            return;
        }
        updatePhase = &CActionShogiShikou::PauseBeforeSearchPhase;
        if (match != nullptr) {
            match->OfferTakeBack();
            match->SetPlayerToMove();
        }
    } else {
        updatePhase = &CActionShogiShikou::PauseBeforeSearchPhase;
        if (position->Ply() > 1) Comment();
        if (match != nullptr) match->SetPlayerToMove();
        ShogiPlayCue(kCueSetDown);
        // The count is tested before it is lowered at the end. With 1 left this reply passes and
        // leaves 0; the next reply finds 0 and offers the take-back.
        if (match != nullptr && match->movesLimited != 0 && match->movesLeft == 0) {
            match->OfferTakeBack();
            match->SetPlayerToMove();
        }
    }
    move = SShogiMove{};
    // Byoyomi starts afresh for each move, while main time carries over.
    if (byoyomi != 0) timeLeft = kCpuByoyomiSeconds;
    gauge = 0;
    if (match != nullptr && match->movesLeft >= 1) match->movesLeft -= 1;
}

// Picks a remark from the change in the search's score. From 200 to 900 is +700, the read-all
// remark; from -300 to -900 is -600 with a score below -500, the worried one. A fall from 1500 to
// 300 leaves the CPU ahead, so it gets only the one-in-seven chance of a hum.
void CActionShogiShikou::Comment() {
    const int32_t cur = search->lastScore;
    const int32_t diff = cur - search->previousScore;
    // The opponent's cue sheet goes into the upper 16 bits and the cue number, 4 or 6, into the
    // lower ones.
    const uint32_t voice = ShogiOpponentSheet() << 16;
    if (diff > 1000) {
        AddBalloon(kBalloonBlunder);
        ShogiPlayCue(voice | 4u);
    } else if (diff > 500) {
        AddBalloon(kBalloonReadAll);
        ShogiPlayCue(voice | 6u);
    } else if (diff < -1000 && cur < -1000) {
        AddBalloon(kBalloonSevere);
    } else if (diff < -500 && cur < -500) {
        AddBalloon(kBalloonWorried);
    } else if (SharedRandom15() % 7 == 0) {
        AddBalloon(kBalloonHmm);
    }
}

void CActionShogiShikou::AddBalloon(int32_t entry) {
    // Both text tables are indexed by entry, and the built-in one has six rows, so 0 to 5 is the
    // valid range.
    if (balloons == nullptr || entry < 0 || entry > 5) return;
    const char* bound = ShogiOpponentReactionTexts[entry];
    const char* text = BoundOrBuiltIn(bound, kBalloonBuiltins[entry]);
    balloons->Add(992.0f, 158.0f, 942.0f, 208.0f, text, kBalloonColour, kBalloonFrames, kBalloonFrames);
}

void CActionShogiShikou::ResignWaitPhase() {
    wait += 1.0f;
    // Resigns on the first update past the wait, which leaves the balloon time to be read.
    if (wait > float(kCpuResignWaitFrames) && match != nullptr) match->OnResign();
}

}  // namespace mng_shogi
