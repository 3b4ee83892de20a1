// Song play: the song clock from the backing stream, the cursor along the current line, judging of presses
// against the notes, and how grades move the score, the gauge and the singers.
#include <algorithm>
#include <cmath>
#include <new>

#include "engine/base/heap.h"
#include "engine/gs/render_context.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/texture_handle.h"
#include "port/display_info_request.h"
#include "port/graphics_settings.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/file/file_texture.h"
#include "src/hact/hact_manager.h"
#include "src/minigame/06Karaoke/karaoke_flashback.h"
#include "src/minigame/06Karaoke/karaoke_sound.h"
#include "src/minigame/06Karaoke/minigame_karaoke.h"
#include "src/sixaxis_listener.h"
#include "src/stage/stage_action.h"
#include "src/sixaxis_slot.h"
#include "src/util/math_helper.h"
#include "src/wanderer/random15.h"

namespace mng_karaoke {

namespace {

// Runs one song from its chart to the request for the scoring state. OnHeader must come before the
// sections, because lines are built with its unitTicks, and PrepareScoring after them, because it
// divides by the note weights they add up. Each frame SingingUpdate reads the pad, takes songTime
// from the backing stream, lets FindCursor turn it into a line and a cursor, and passes the press
// to JudgeFrame. Grades go through ApplyGrade into score and gauge; the gauge in turn sets the
// zone, vocal volume and singer reactions, and at zero starts the failure countdown. SingingDraw
// reads the same cursor, and ReleaseSong frees streams and lines.
constexpr float kDuetTalkEndMs = 115666.664f;
constexpr float kContext0Song6FourMs = 111333.336f;
constexpr float kContext0Song6TwoMs = 113666.664f;
constexpr int32_t kCameraShots[3] = {1, 2, 3};
constexpr int32_t kVocalFadeFrames = 30;
constexpr int32_t kFailStopFadeFrames = 180;
constexpr int32_t kMarkerPauseFrames = 120;
// One frame at 30 frames a second, in milliseconds.
constexpr float kArtworkStepMs = 33.333332f;
constexpr uint32_t kArtworkPriority = 0x1000;
constexpr uint32_t kFailureCue = 3;
constexpr int32_t kAddressClamp = 0;
constexpr int32_t kFilterLinear = 1;
constexpr uint32_t kClearColour = 1;

// Turns a button number into its pad bit: button 2 gives 4. A number outside 0 to 3 gives 0, which
// matches no button.
uint32_t ButtonBit(int32_t button) { return button >= 0 && button < 4 ? 1u << button : 0u; }

constexpr float kLyricScale = 1.8f;

// Where the lanes' lyric picture of a layout point lands on the display, and its scales: the point goes
// through the page's aspect mapping and grows with the display width; on a display narrower than 1280 the
// picture keeps its layout size where the page is letterboxed or pillarboxed.
struct LyricPlacement {
    // Position in display pixels, and the scales for the lyric picture.
    float x, y, scaleX, scaleY;
};
LyricPlacement PlaceLyricPicture(float x1, float y1) {
    Brix::graphics_settings* settings = Brix::get_graphics_settings();
    // q compares the display's shape with the page's. At most one of b and r differs from 1: b
    // drops below 1 when the display is narrower in shape, r rises above 1 when it is wider.
    const float q = settings->get_output_aspect(false) / Brix::get_render_aspect();
    const float b = std::min(q, 1.0f);
    const float r = std::max(q, 1.0f);
    // Widths under 800 count as 800. On a 1920-wide display with q at 1, a is 1.5 and the picture
    // is drawn at 1.8 * 1.5 = 2.7.
    const float a = std::max(static_cast<float>(Brix::display_size.width), 800.0f) / 1280.0f * b;
    // Changes x1 and y1 in place, so it has to run before they are used for the placement.
    settings->adjust_point_for_aspect(&x1, &y1);
    LyricPlacement p{x1 * a / b, y1 * a * r, kLyricScale * a, kLyricScale * a};
    // For a below 1 the divisions take the shrink back out. With r above 1, x returns to the
    // adjusted x1; y returns to the adjusted y1 only while 1 / r exceeds 0.65, which means r below
    // about 1.54.
    if (a < 1.0f) {
        if (b < 1.0f) p.y /= a;
        if (r > 1.0f) {
            p.x /= a;
            p.scaleX = kLyricScale;
            if (1.0f / r > 0.65f) p.y = p.y / a / r;
        }
    }
    return p;
}

}  // namespace

// Marks, bars and lyrics all take their left edge from here, which keeps them lined up in the duet
// as well.
float MiniGameKaraoke::LaneX() const { return songIndex == kKaraokeDuetSong ? kKaraokeLaneXDuet : kKaraokeLaneX; }

// ---- chart lines

void MiniGameKaraoke::OnHeader(const KaraokeChartHeader& chartHeader) {
    // The words are stored raw; PrepareScoring and the judging code read them as integers or
    // floats as each one needs.
    for (int32_t i = 0; i < kKaraokeHeaderWords; ++i) header[i] = chartHeader.words[i];
    unitTicks = chartHeader.unitTicks;
}

void MiniGameKaraoke::OnSection(const KaraokeChartSection& section, int32_t nextPage, int32_t nextRow) {
    AddChartLine(section, nextPage, nextRow);
}

void MiniGameKaraoke::AddChartLine(const KaraokeChartSection& section, int32_t nextPage, int32_t nextRow) {
    // A line past the limit is dropped before it is built, so its notes add nothing to the totals
    // the score scale is based on.
    if (lineCount >= uint64_t(kKaraokeMaxLines)) return;
    MemoryCategoryScopeExit category(vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0));
    // Adds the line's notes to the running weight and count. A null result takes no place in
    // lines, so the stored entries are not null.
    KaraokeLine* line = BuildKaraokeLine(section, nextPage, nextRow, unitTicks, &noteWeightTotal, &noteCount, true);
    if (line != nullptr) lines[lineCount++] = line;
}

void MiniGameKaraoke::DestroyLineMarks(KaraokeLine* line) {
    // The pointer is cleared after the delete, so a second call on the same line finds nothing to
    // do.
    for (uint32_t i = 0; i < line->noteCount; ++i) {
        KaraokeNote& note = line->notes[i];
        if (note.mark == nullptr) continue;
        note.mark->Hide();
        delete note.mark;
        note.mark = nullptr;
    }
}

void MiniGameKaraoke::FreeLineNotes(KaraokeLine* line) {
    // The marks go first because their pointers live in the notes array. Setting noteCount to 0
    // makes later loops pass over the line, while its timings and picture stay usable.
    DestroyLineMarks(line);
    vqd::heap_free(line->notes);
    line->notes = nullptr;
    line->noteCount = 0;
}

void MiniGameKaraoke::ReleaseSong() {
    // Walks the addresses of the ids, not copies, so that each one is reset after its stream
    // stops.
    for (int32_t* stream : {&backingStream, &vocalStream, &vocalStream2}) {
        if (*stream != kKaraokeNoStream) KaraokeSound().StopStream(*stream, 0);
        *stream = kKaraokeNoStream;
    }
    for (uint64_t i = 0; i < lineCount; ++i) {
        DestroyLineMarks(lines[i]);
        FreeKaraokeLine(lines[i]);
        lines[i] = nullptr;
    }
    lineCount = 0;
    // currentLine pointed at one of the lines just freed.
    currentLine = nullptr;
    delete chartLoader;
    chartLoader = nullptr;
}

// ---- scoring set-up

void MiniGameKaraoke::PrepareScoring() {
    const int32_t w0 = static_cast<int32_t>(header[eKaraokeGaugeMax]);
    gaugeMax = w0;
    gaugeStart = static_cast<int32_t>(header[eKaraokeGaugeStart]);
    // Percentages of the full gauge, with the fraction cut off: a maximum of 1000 and 70 percent
    // give 700.
    upperThreshold = static_cast<int32_t>((w0 * static_cast<int32_t>(header[eKaraokeUpperPercent])) / 100.0);
    lowerThreshold = static_cast<int32_t>((w0 * static_cast<int32_t>(header[eKaraokeLowerPercent])) / 100.0);
    // Indexed by grade. Grade 0 means not judged and leaves the gauge alone; 1 to 4 take their
    // change from the header.
    gaugeChange[0] = 0;
    gaugeChange[1] = static_cast<int32_t>(header[eKaraokeChange1]);
    gaugeChange[2] = static_cast<int32_t>(header[eKaraokeChange2]);
    gaugeChange[3] = static_cast<int32_t>(header[eKaraokeChange3]);
    gaugeChange[4] = static_cast<int32_t>(header[eKaraokeChange4]);
    const float w = static_cast<float>(static_cast<int32_t>(header[eKaraokeScoreMax]));
    // No playable note (or no chart): nothing can score, and nothing is divided by zero.
    scoreScale = noteWeightTotal != 0 ? 2.0f * w / static_cast<float>(noteWeightTotal) : 0.0f;
    // Grades 0 and 1 earn nothing. The others earn the scale times their header fraction: with a
    // maximum score of 1000 and a total weight of 50 the scale is 2 * 1000 / 50 = 40, so a
    // fraction of 0.5 is worth 20 before the kind factor.
    points[0] = points[1] = 0.0f;
    points[2] = scoreScale * KaraokeHeaderFloat(header, eKaraokeFraction2);
    points[3] = scoreScale * KaraokeHeaderFloat(header, eKaraokeFraction3);
    points[4] = scoreScale * KaraokeHeaderFloat(header, eKaraokeFraction4);
    for (int32_t& count : gradeCounts) count = 0;
    if (timingBar != nullptr) timingBar->SetDuetIcons(songIndex == kKaraokeDuetSong ? 1 : 0);
}

void MiniGameKaraoke::ApplyGrade(int32_t kind, int32_t grade) {
    // Both values index small tables, so a kind outside 0 to 2 or a grade outside 0 to 4 is
    // ignored.
    if (kind < 0 || kind > 2 || grade < 0 || grade > 4) return;
    const float w = static_cast<float>(static_cast<int32_t>(header[eKaraokeScoreMax]));
    // The note's kind weights the points, and the sum is held between 0 and the header's maximum
    // score.
    float s = score + kKaraokeKindFactor[kind] * points[grade];
    score = s < 0.0f ? 0.0f : (s > w ? w : s);
    // Stored best first: grade 4 counts in slot 0 and grade 1 in slot 3. Grade 0 is not counted.
    if (grade >= 1) ++gradeCounts[4 - grade];
    int32_t g = gauge + gaugeChange[grade];
    // The clamp lets the gauge land exactly on 0, which is the value StepFailure tests for.
    gauge = g < 0 ? 0 : (g > gaugeMax ? gaugeMax : g);
}

// ---- the cursor

bool MiniGameKaraoke::FindCursor() {
    // Searches the timing entries for the one holding songTime. In a gap between entries it
    // returns false, leaves the cursor and line as they were, and SingingUpdate judges nothing
    // that frame.
    if (unitTicks == 0) return false;
    for (uint64_t li = 0; li < lineCount; ++li) {
        KaraokeLine* line = lines[li];
        uint32_t before = 0;
        for (uint32_t e = 0; e < line->timingCount; ++e) {
            const KaraokeTiming& t = line->timings[e];
            const float start = static_cast<float>(t.startMs);
            const float end = static_cast<float>(t.endMs);
            // The end is exclusive, so a time shared by two adjoining entries belongs to the later
            // one. It also means end is greater than start here, so the division below has a
            // positive divisor.
            if (start <= songTime && songTime < end) {
                // The old position is kept before it is overwritten, because LineChangeStep closes
                // the line that was just left.
                prevPage = page;
                prevRow = row;
                prevEntry = entry;
                const bool pageChanged = page != line->page;
                const bool rowChanged = row != line->row;
                page = line->page;
                row = line->row;
                currentLine = line;
                entry = static_cast<int32_t>(e);
                lastCursor = cursor;
                // before holds the ticks of the line's earlier entries. With unitTicks 48 and two
                // entries of 24 ticks, halfway through the second gives (24 * 0.5 + 24) / 48 =
                // 0.75.
                cursor = (static_cast<float>(t.ticks) * (songTime - start) / (end - start) + static_cast<float>(before)) /
                         static_cast<float>(unitTicks);
                // Runs after the cursor fields are updated, as the line step below reads the new
                // currentLine.
                if (pageChanged && !IsHActActive()) NewCameraShot();
                if (rowChanged) LineChangeStep();
                return true;
            }
            before += t.ticks;
        }
    }
    return false;
}

void MiniGameKaraoke::DuetVoices(bool fromNotes) {
    // In contexts 15 and 16 the partner is left out of the duet.
    const bool partnerSings = context != 15 && context != 16;
    // Both singers are switched off first, so that the parts below only have to switch on whoever
    // sings the new line.
    if (activeSinger != nullptr) activeSinger->SetTalkEmotionActive(0);
    if (partnerSings && Partner() != nullptr) Partner()->SetTalkEmotionActive(0);
    // Called with false this just silences both. An empty gauge or a line without notes has the
    // same effect.
    if (!fromNotes || gauge <= 0 || currentLine == nullptr || currentLine->noteCount == 0) return;
    // The line's first note decides for the whole line: part 0 is the partner, 1 the active
    // singer, 2 both.
    const int32_t part = currentLine->notes[0].part;
    if (activeSinger != nullptr && (part == 1 || part == 2)) activeSinger->SetTalkEmotionActive(1);
    if (partnerSings && Partner() != nullptr && (part == 0 || part == 2)) Partner()->SetTalkEmotionActive(1);
}

void MiniGameKaraoke::LineChangeStep() {
    // The zone is worked out before the old line is closed, so misses handed out by CloseLine move
    // the gauge now but affect the zone at the next line change.
    UpdateZone();
    if (songIndex == kKaraokeDuetSong && currentLine != nullptr && currentLine->noteCount != 0) DuetVoices(true);
    // After a failure the notes are still graded but their marks are not told, since StepFailure
    // has hidden them.
    CloseLine(prevPage, prevRow, failureCounter == 0);
}

void MiniGameKaraoke::NewCameraShot() {
    const int32_t x = Random15();
    // Takes 12 bits of the random value from bit 3 upward and reduces them to an index of 0 to 2.
    const int32_t i = ((x >> 3) & 0xFFF) % 3;
    int32_t shot = kCameraShots[i];
    // A repeat moves on to the next entry, so the shot does change: with shot 2 showing and i at
    // 1, entry 2 is taken and the camera goes to shot 3.
    if (shot == cameraShot) shot = kCameraShots[(i + 1) % 3];
    cameraShot = shot;
    if (camera != nullptr) camera->SetShot(shot);
}

void MiniGameKaraoke::SingerReaction(int32_t reaction) {
    // A heat action on the stage owns the camera and the singers.
    if (IsHActActive()) return;
    NewCameraShot();
    // The duet ignores the requested reaction and gives both singers 9.
    if (songIndex == kKaraokeDuetSong) {
        if (activeSinger != nullptr) activeSinger->SetReaction(9);
        if (context != 15 && context != 16 && Partner() != nullptr) Partner()->SetReaction(9);
        return;
    }
    if (activeSinger != nullptr) activeSinger->SetReaction(reaction);
}

void MiniGameKaraoke::UpdateZone() {
    // The upper limit belongs to zone 2 and the lower one to zone 1. With limits 700 and 300, a
    // gauge of 700 is zone 2, 300 is zone 1 and 299 is zone 0.
    const int32_t next = gauge >= upperThreshold ? 2 : (gauge < lowerThreshold ? 0 : 1);
    const int32_t reaction = activeSinger != nullptr ? activeSinger->GetReaction() : -1;
    if (next == 2) {
        if (marker != nullptr && marker->zone != 2) marker->SetZone(2);
        // Reaction 3 replaces just the two weaker-zone reactions, so a singer showing something
        // else, such as a timed cue's 2, is left alone.
        if (reaction == 4 || reaction == 5) SingerReaction(3);
        vocalVolumeTarget = 100;
    } else if (next == 0) {
        // Entering the zone sets the reaction whatever the singer was doing. When the zone is
        // unchanged, it is corrected only if it still belongs to another zone.
        if (zone != 0) {
            SingerReaction(5);
            if (marker != nullptr) marker->SetZone(0);
        } else if (reaction == 3 || reaction == 4) {
            SingerReaction(5);
        }
        vocalVolumeTarget = 30;
    } else {
        if (zone != 1) {
            if (marker != nullptr) marker->SetZone(1);
            SingerReaction(4);
        } else if (reaction == 3 || reaction == 5) {
            SingerReaction(4);
        }
        vocalVolumeTarget = 80;
    }
    // Stored last because the branches above compare next with the old zone.
    zone = next;
}

// ---- judging

int32_t MiniGameKaraoke::MashGrade(const KaraokeNote& note) const {
    // The number of presses expected in the time the note was open. Open for 2000 ms at 8 presses
    // a second, e is 16; with fractions of 0.75 and 0.5 the limits are 12 and 8, so 13 presses
    // earn grade 4, 9 to 12 earn 3, 1 to 8 earn 2 and none earns 1.
    const float e = (note.closeTime - note.windowTime) * static_cast<float>(static_cast<int32_t>(header[eKaraokeMashPerSecond])) /
                    1000.0f;
    const int32_t need4 = static_cast<int32_t>(e * KaraokeHeaderFloat(header, eKaraokeFraction4));
    const int32_t need3 = static_cast<int32_t>(e * KaraokeHeaderFloat(header, eKaraokeFraction3));
    if (note.presses > need4) return 4;
    if (note.presses > need3) return 3;
    if (note.presses >= 1) return 2;
    return 1;
}

bool MiniGameKaraoke::JudgeTap(KaraokeLine* line, uint32_t index) {
    KaraokeNote& note = line->notes[index];
    const float s = note.start;
    const float c = kKaraokeJudgeWindow;
    // Distance from the note in cursor units; a press counts up to one judge window on either
    // side.
    const float d = std::fabs(s - cursor);
    bool used = false;
    if (d <= c && pressedBits != 0) {
        // The press has to be this button alone. A second face button pressed in the same frame
        // breaks the match.
        if (pressedBits == ButtonBit(note.button)) {
            // Runs from 0 on the note to 1 at the window's edge. With ratio limits of 0.3 and 0.6,
            // a press at 0.2 earns grade 4, at 0.5 grade 3 and at 0.8 grade 2.
            const float r = d / c;
            note.grade = KaraokeHeaderFloat(header, eKaraokeTapRatio4) > r   ? 4
                         : KaraokeHeaderFloat(header, eKaraokeTapRatio3) > r ? 3
                                                                             : 2;
            if (note.mark != nullptr) note.mark->OnTapJudged(note.grade);
            used = true;
        }
        // After a wrong button the grade is still 0, which changes no score, count or gauge, and
        // the note can still be hit.
        ApplyGrade(note.kind, note.grade);
    }
    // Fires on the frame in which the cursor crosses the window's far edge with the note still
    // unjudged, and records a miss.
    if (lastCursor < s + c && s + c <= cursor && note.grade == 0) {
        note.grade = 1;
        if (note.mark != nullptr) note.mark->OnTapJudged(1);
        ApplyGrade(note.kind, 1);
    }
    return used;
}

bool MiniGameKaraoke::JudgeMash(KaraokeLine* line, uint32_t index) {
    KaraokeNote& note = line->notes[index];
    const float s = note.start;
    const float x = note.end;
    const float c = kKaraokeJudgeWindow;
    bool used = false;
    if (s - c <= cursor && cursor < x + c) {
        // The first frame inside the window starts the time that MashGrade measures. EarlyHit may
        // already have started it from the line before, and then that earlier time stands.
        if (!note.windowSet) {
            note.windowTime = songTime;
            note.windowSet = true;
        }
        if (pressedBits == ButtonBit(note.button)) {
            if (note.mark != nullptr) note.mark->OnMashEvent(3, 1);
            ++note.presses;
            used = true;
        }
    }
    // Grading comes after this frame's press has been counted, on the first frame at or past the
    // note's end. The grade it sets stops JudgeFrame from calling here again.
    if (lastCursor < x + c && x <= cursor && note.grade == 0) GradeClosedNote(note, true);
    return used;
}

bool MiniGameKaraoke::JudgeLong(KaraokeLine* line, uint32_t index) {
    KaraokeNote& note = line->notes[index];
    const float s = note.start;
    const float x = note.end;
    const float c = kKaraokeJudgeWindow;
    const uint32_t bit = ButtonBit(note.button);
    if (s - c <= cursor && cursor <= x + c) {
        // A held note is judged in two stages: grade becomes 3 when the hold begins, while presses
        // stays 0 until the final result is stored there.
        if (note.grade == 0) {
            if (pressedBits != bit) return false;
            note.grade = 3;
            note.pressPos = cursor;
            if (note.mark != nullptr) note.mark->OnHoldEvent(3, 1);
            return true;
        }
        // Nothing is decided while the button stays down; the frame it is let go gives the release
        // position.
        if (note.presses != 0 || (heldBits & bit) != 0) return false;
        note.releasePos = cursor;
        // Held length against the note plus both window margins. For a note from 0.2 to 0.5 with a
        // window of 0.05 the span is 0.4: a hold of 0.25 gives 0.625 and grade 4, one of 0.15
        // gives 0.375 and grade 3.
        const float ratio = (note.releasePos - note.pressPos) / (x - s + 2.0f * c);
        note.presses = ratio > 0.5f ? 4 : (ratio > 0.25f ? 3 : 2);
        if (note.mark != nullptr) note.mark->OnHoldEvent(note.presses, 0);
        ApplyGrade(note.kind, note.presses);
        return true;
    }
    // Past the window the result is 1, whether the hold was never begun or the button is still
    // down, so it has to be released before x + c.
    if (cursor > x && note.presses == 0) {
        note.presses = 1;
        if (note.mark != nullptr) note.mark->OnHoldEvent(1, 0);
        ApplyGrade(note.kind, 1);
    }
    return false;
}

void MiniGameKaraoke::GradeClosedNote(KaraokeNote& note, bool notify) {
    // Settles a note that is being left behind. Notes already judged are skipped, so closing the
    // same line twice scores nothing twice.
    if (!note.IsPlayable()) return;
    switch (note.kind) {
    case eKaraokeTap:
        if (note.grade != 0) return;
        note.grade = 1;
        if (notify && note.mark != nullptr) note.mark->OnTapJudged(1);
        ApplyGrade(note.kind, 1);
        return;
    case eKaraokeMash:
        if (note.grade != 0) return;
        // The time is fixed before MashGrade runs, because the expected number of presses depends
        // on it.
        if (!note.closeSet) {
            note.closeTime = songTime;
            note.closeSet = true;
        }
        note.grade = MashGrade(note);
        if (notify && note.mark != nullptr) note.mark->OnMashEvent(note.grade, 0);
        ApplyGrade(note.kind, note.grade);
        return;
    default:
        // For a held note presses is the field that tells whether it has been judged, not grade.
        if (note.presses != 0) return;
        note.presses = 1;
        if (notify && note.mark != nullptr) note.mark->OnHoldEvent(1, 0);
        ApplyGrade(note.kind, 1);
        return;
    }
}

void MiniGameKaraoke::CloseLine(int32_t closePage, int32_t closeRow, bool notify) {
    // Compares page and row over the whole list and does not stop at the first match, so lines
    // sharing a place are closed together.
    for (uint64_t li = 0; li < lineCount; ++li) {
        KaraokeLine* line = lines[li];
        if (line->page != closePage || line->row != closeRow) continue;
        for (uint32_t i = 0; i < line->noteCount; ++i) GradeClosedNote(line->notes[i], notify);
    }
}

// Lets the player hit the first note of the next line while the cursor is still at the end of the
// current one, for notes whose window opens before their line starts.
void MiniGameKaraoke::EarlyHit() {
    KaraokeLine* cur = currentLine;
    if (cur == nullptr || unitTicks == 0) return;
    const float c = kKaraokeJudgeWindow;
    // The length of the current line in cursor units, used to carry positions from the next line
    // back onto this one.
    const float e = cur->totalTicks == 2 ? 1.0f : static_cast<float>(cur->totalTicks) / static_cast<float>(unitTicks);
    if (e <= 0.0f) return;
    for (uint64_t li = 0; li < lineCount; ++li) {
        KaraokeLine* line = lines[li];
        if (line->page != cur->page || line->row != cur->nextRow) continue;
        // The next line must already be on show, as its marks exist only from then on.
        if (!(songTime > static_cast<float>(line->showMs)) || line->noteCount == 0) continue;
        KaraokeNote& note = line->notes[0];
        // The window must reach back over the line's start, and more than nine tenths of the
        // current line must have passed.
        if (!note.IsPlayable() || !(note.start - c < 0.0f) || !(cursor / e > 0.9f)) continue;
        // Where the next note's window opens, measured on the current line. With e at 1, a window
        // of 0.05 and a start of 0.02, p is 0.97.
        const float p = e + (note.start - c);
        if (cursor < p) continue;
        const uint32_t bit = ButtonBit(note.button);
        if (note.kind == eKaraokeTap && note.grade == 0) {
            if (pressedBits != bit) continue;
            // p + c is the note itself, and the distance is divided by twice the window here.
            // Continuing with p at 0.97, a press at 0.98 gives (1.02 - 0.98) / 0.1 = 0.4.
            const float r = std::fabs((p + c - cursor) / (2.0f * c));
            note.grade = KaraokeHeaderFloat(header, eKaraokeTapRatio4) > r   ? 4
                         : KaraokeHeaderFloat(header, eKaraokeTapRatio3) > r ? 3
                                                                             : 2;
            if (note.mark != nullptr) note.mark->OnTapJudged(note.grade);
            ApplyGrade(note.kind, note.grade);
        } else if (note.kind == eKaraokeMash && note.grade == 0) {
            // Presses made early stay in the note and count when JudgeMash takes over on the next
            // line; no grade is given yet.
            if (!note.windowSet) {
                note.windowTime = songTime;
                note.windowSet = true;
            }
            if (pressedBits == bit) {
                if (note.mark != nullptr) note.mark->OnMashEvent(3, 1);
                ++note.presses;
            }
        }
    }
}

void MiniGameKaraoke::JudgeFrame() {
    KaraokeLine* line = currentLine;
    if (line == nullptr) return;
    // One press serves one note: the first note that uses it ends the frame's judging, and
    // EarlyHit gets it only when no note of the current line did.
    for (uint32_t i = 0; i < line->noteCount; ++i) {
        KaraokeNote& note = line->notes[i];
        if (note.mark != nullptr) note.mark->PauseWithGame();
        if (!note.IsPlayable()) continue;
        bool used = false;
        if (note.kind == eKaraokeTap && note.grade == 0)
            used = JudgeTap(line, i);
        else if (note.kind == eKaraokeMash && note.grade == 0)
            used = JudgeMash(line, i);
        else if (note.kind == eKaraokeLong && note.presses == 0)
            used = JudgeLong(line, i);
        if (used) return;
    }
    EarlyHit();
}

// ---- the singing state

void MiniGameKaraoke::SingingEnter() {
    for (CSEObj* obj : windowObjects)
        if (obj != nullptr) KaraokeHoldHide(obj);
    // Streams that were not loaded are passed over, so a song without a second vocal starts the
    // same way.
    for (int32_t stream : {backingStream, vocalStream, vocalStream2})
        if (KaraokeSound().IsStreamValid(stream)) KaraokeSound().StartStream(stream, 100, 0);
    gauge = gaugeStart;
    score = 0.0f;
    // page has to start at 0, because the end-of-song test reads a page above 0 as proof that the
    // song got under way.
    page = row = entry = 0;
    cursor = lastCursor = 0.0f;
    failureCounter = 0;
    songFrames = 0;
    markerFrames = 0;
    earlyCuePlayed = false;
    // The song starts by entering the zone of its starting gauge, as if no song had been sung before it.
    zone = -1;
    UpdateZone();
    backingLengthFrames = KaraokeSound().StreamLengthFrames(backingStream);
    playerMotionOffset = songIndex == 2 ? 12.0f : 0.0f;
    spotState = 0;
    songTime = 0.0f;
    // Lies before time 0, so a timed cue set at 0 ms still counts as crossed on the first frame.
    lastSongTime = -1.0f;
    spotEndFrame = 3000.0f;
    // Each song has its own chance of a spot performance and its own fader.
    spotWindow = false;
    spotCompleted = false;
    spotWaitFrames = 0;
    hactAccumulator = 0.0f;
    delete fader;
    // May be null when memory is short; the end-of-song test treats that as an idle fader.
    fader = new (std::nothrow) KaraokeFader();
}

void MiniGameKaraoke::ShowLineMarks(KaraokeLine* line) {
    // The row indexes the table of row offsets, so a line outside 0 to 3 gets no marks.
    if (line->row < 0 || line->row > 3) return;
    const float x0 = LaneX();
    const float y = kKaraokeLaneTop + kKaraokeRowOffset[line->row] + kKaraokeLaneRise;
    const int32_t style = (songIndex == 1 || songIndex == 7) && playerModel == kKaraokePlayerModel ? 1 : 0;
    for (uint32_t i = 0; i < line->noteCount; ++i) {
        KaraokeNote& note = line->notes[i];
        if (!note.IsPlayable()) continue;
        // Frees a mark left from an earlier showing before its pointer is replaced.
        delete note.mark;
        note.mark = nullptr;
        // A tap is a point with no width. The other kinds stretch along the lane: a note from 0.25
        // to 0.5 covers a quarter of its length.
        const float width = note.kind == eKaraokeTap ? 0.0f : kKaraokeLaneLength * (note.end - note.start);
        note.mark = new (std::nothrow) KaraokeCSEButton(MainSlot(), kKaraokeLaneLength * note.start + x0, y, note.kind,
                                                        note.button, width, style, static_cast<uint32_t>(note.display0),
                                                        static_cast<uint32_t>(note.display1), note.part);
        if (note.mark != nullptr) {
            note.mark->Hide();
            note.mark->Show();
        }
    }
}

void MiniGameKaraoke::StepFailure() {
    // The counter is 0 while the song goes well, becomes 1 on the frame the gauge is found empty,
    // and then rises by one a frame. It first starts the backing stream's fade and later lets
    // SingingUpdate end the song.
    if (failureCounter > 0) {
        ++failureCounter;
        if (failureCounter == kKaraokeFailStopFrame) KaraokeSound().StopStream(backingStream, kFailStopFadeFrames);
        return;
    }
    if (gauge != 0) return;
    // In these contexts, and for songs 1 and 7, the partner's failure cue is not played.
    const bool quietContext = context == 10 || context == 15 || context == 16 || context == 17;
    if (partnerSheet != 0 && !quietContext && songIndex != 1 && songIndex != 7)
        KaraokeSound().PlayCue(partnerSheet << 16 | kFailureCue, nullptr);
    // The voices stop at once, while the backing plays on until the counter reaches its stop
    // frame.
    KaraokeSound().StopStream(vocalStream, 0);
    if (songIndex == kKaraokeDuetSong) KaraokeSound().StopStream(vocalStream2, 0);
    failureCounter = 1;
    if (activeSinger != nullptr) activeSinger->SetReaction(2);
    if (songIndex == kKaraokeDuetSong && Partner() != nullptr) Partner()->SetReaction(2);
    // The marks are hidden, not deleted; they stay with their notes until ReleaseSong.
    for (uint64_t li = 0; li < lineCount; ++li)
        for (uint32_t i = 0; i < lines[li]->noteCount; ++i)
            if (lines[li]->notes[i].mark != nullptr) lines[li]->notes[i].mark->Hide();
    if (timingBar != nullptr) timingBar->Hide();
}

void MiniGameKaraoke::SingingUpdate() {
    MemoryCategoryScopeExit category(vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0));
    if (listener != nullptr) {
        // Keeps the face buttons only, since the judging compares the whole pressed mask with one
        // button's bit and a direction pressed at the same time would spoil the match.
        if (const PadButtonState* pad = listener->GetInputState()) {
            pressedBits = pad->pressed & kKaraokeFaceBits;
            heldBits = pad->held & kKaraokeFaceBits;
        }
    }
    if (timingBar != nullptr) {
        timingBar->UpdateFollowers();
        if (pressedBits != 0) timingBar->FlashFollower();
    }
    // 2. Timed singer cues.
    const KaraokeSongTiming& timing = kKaraokeSongTimings[songIndex < kKaraokeSongCount ? songIndex : 0];
    if (songIndex != kKaraokeDuetSong) {
        if (activeSinger != nullptr) {
            // A cue fires when its time lies after lastSongTime and no later than songTime. Both
            // still hold last frame's values, as the clock is read further down, so each crossing
            // is seen once, one frame late.
            if (lastSongTime < timing.reactionFourMs && timing.reactionFourMs <= songTime && !earlyCuePlayed) {
                activeSinger->SetReaction(4);
                earlyCuePlayed = true;
            } else if (lastSongTime < timing.reactionTwoMs && timing.reactionTwoMs <= songTime) {
                activeSinger->SetReaction(2);
            }
            // Here the time is compared as a level, so the reaction is set again every frame and
            // overrides what UpdateZone chose. The later time is tested first because both are
            // true by then.
            if (context == 0 && songIndex == 6) {
                if (songTime >= kContext0Song6TwoMs)
                    activeSinger->SetReaction(2);
                else if (songTime >= kContext0Song6FourMs)
                    activeSinger->SetReaction(4);
            }
        }
    } else if (lastSongTime < kDuetTalkEndMs && kDuetTalkEndMs <= songTime && activeSinger != nullptr) {
        activeSinger->SetTalkEmotionActive(0);
    }
    // 3. The song clock.
    lastSongTime = songTime;
    const bool started = KaraokeSound().IsStreamStarted(backingStream);
    // Without a running stream songTime keeps its last value, both before the start and after the
    // end.
    if (started) {
        songTime = KaraokeSound().StreamSeconds(backingStream) * 1000.0f;
        timeNotPositive = songTime <= 0.0f;
    }
    // 4. Judging.
    if (FindCursor() && failureCounter == 0) JudgeFrame();
    // 5. The spot performance.
    SpotStep();
    // 6. Show and close lines.
    for (uint64_t li = 0; li < lineCount && failureCounter == 0; ++li) {
        KaraokeLine* line = lines[li];
        const float show = static_cast<float>(line->showMs);
        // True on the one frame whose step passes the show time. When the clock stands still the
        // two times are equal and nothing is shown twice.
        if (lastSongTime <= show && show < songTime) {
            ShowLineMarks(line);
        } else if (songTime > static_cast<float>(line->endMs) && line->noteCount != 0) {
            // Unjudged notes have to be graded before they are freed. Freeing sets noteCount to 0,
            // which keeps this branch from running again for the line.
            CloseLine(line->page, line->row, true);
            FreeLineNotes(line);
        }
    }
    // 7. Vocal volume.
    for (int32_t stream : {vocalStream, vocalStream2})
        if (KaraokeSound().IsStreamValid(stream) && KaraokeSound().StreamVolume(stream) != vocalVolumeTarget)
            KaraokeSound().SetStreamVolume(stream, vocalVolumeTarget, kVocalFadeFrames);
    // 8. Singer motion.
    if (!timeNotPositive) {
        // Song time as motion frames at 30 a second: 10000 ms is frame 300, before the singer's
        // speed factor.
        const float f = songTime * 30.0f / 1000.0f;
        float p = timing.playerSpeed;
        float q = timing.partnerSpeed;
        // In context 15, songs 1 and 7 move the player at the partner's speed; from 15 on, the
        // second singer runs at plain speed.
        if (context == 15 && (songIndex == 1 || songIndex == 7)) {
            p = timing.partnerSpeed;
            q = 1.0f;
        } else if (context >= 15) {
            q = 1.0f;
        }
        if (singers[0] != nullptr) singers[0]->SetMotionTime(f * p + playerMotionOffset);
        if (singers[1] != nullptr) singers[1]->SetMotionTime(f * q);
    }
    // 9. End of song.
    // The song waits for a spot performance's fade to finish: the results never open over a white screen.
    const bool faderIdle = fader == nullptr || fader->state == 0;
    if (faderIdle && !started) spotState = 0;
    // A stopped stream alone is not enough, as it is also stopped before the song begins; a page
    // above 0 tells the two apart. A failed song ends by its counter instead.
    if (spotState == 0 && faderIdle && ((!started && page > 0) || failureCounter > kKaraokeFailEndFrame)) {
        if (timingBar != nullptr) timingBar->HideFollowers();
        if (songIndex == kKaraokeDuetSong) DuetVoices(false);
        requested = eKaraokeScoring;
    }
    // 10. Failure.
    StepFailure();
    // 11. The room's screens show the lyrics.
    if (CActionStage* stage = Stage()) stage->SetMeshPartVisible(0, lyricsTexture);
    // 12. The mood indicator stops with the pause once the song runs.
    if (marker != nullptr && KaraokeSound().IsStreamStarted(backingStream)) {
        ++markerFrames;
        if (markerFrames > kMarkerPauseFrames) marker->PauseWithGame();
    }
    ++songFrames;
}

void MiniGameKaraoke::SingingDraw() {
    // The bars start hidden on every draw, and the lines on show below bring back the ones they
    // need.
    if (timingBar != nullptr) timingBar->Hide();
    for (KaraokeCSETimingBarBack* back : timingBacks)
        if (back != nullptr) back->Hide();
    for (uint64_t li = 0; li < lineCount; ++li)
        for (uint32_t i = 0; i < lines[li]->noteCount; ++i)
            if (lines[li]->notes[i].mark != nullptr) lines[li]->notes[i].mark->PauseWithGame();
    const float x = LaneX();
    for (uint64_t li = 0; li < lineCount; ++li) {
        KaraokeLine* line = lines[li];
        if (!(static_cast<float>(line->showMs) < songTime && songTime < static_cast<float>(line->endMs))) continue;
        if (line->row < 0 || line->row > 3) continue;
        // The share of the lane the line fills. Two entries of 12 ticks with unitTicks 48 give
        // 0.5, while a single entry of 24 ticks is treated as a full lane.
        const float e = line->timingCount == 1 && line->timings[0].ticks == 24
                            ? 1.0f
                            : (unitTicks != 0 ? static_cast<float>(line->totalTicks) / static_cast<float>(unitTicks) : 0.0f);
        const float y = kKaraokeLaneTop + kKaraokeRowOffset[line->row] + kKaraokeLaneRise;
        float wipe;
        // The line on the cursor's row gets the moving bar and a wipe that follows the cursor;
        // lines on other rows get a plain backing.
        if (line->row == row) {
            if (cursor < 0.0f) continue;
            if (timingBar != nullptr) {
                if (timingBar->IsHidden() != 0) {
                    timingBar->Show();
                    timingBar->SetFill(e);
                }
                timingBar->SetPosition(x, y);
                timingBar->SetCursor(cursor);
                const KaraokeCSEButton* first = line->noteCount != 0 ? line->notes[0].mark : nullptr;
                // The bar takes its part from the line's first mark, or 2 when the line has none.
                timingBar->SetPart(first != nullptr ? first->part : 2);
            }
            wipe = cursor;
        } else {
            if (KaraokeCSETimingBarBack* back = timingBacks[line->row]) {
                back->Show();
                back->SetFill(e);
                back->SetPosition(x, y);
            }
            // Away from the cursor a line is either still to come, with no wipe, or already
            // started, with a full one.
            wipe = line->timingCount != 0 && songTime >= static_cast<float>(line->timings[0].startMs) ? 1.0f : 0.0f;
        }
        // The lyrics disappear from the display once the gauge is empty.
        if (line->picture != nullptr && line->picture->texture != -1 && gauge > 0) {
            const KaraokeCSEButton* first = line->noteCount != 0 ? line->notes[0].mark : nullptr;
            uint32_t colour = songIndex == kKaraokeDuetSong ? 0xFF40FF40u : 0xFFFF0000u;
            if (first != nullptr) {
                // Colours by part in the order partner, active singer, both; the last one is also
                // the duet's default.
                static constexpr uint32_t kByPart[3] = {0xFF8080FFu, 0xFFFF8080u, 0xFF40FF40u};
                if (first->part >= 0 && first->part <= 2) colour = kByPart[first->part];
            }
            const LyricPlacement at = PlaceLyricPicture(x, kKaraokeRowOffset[line->row]);
            DrawWipedTexture(at.x, at.y, at.scaleX, at.scaleY, line->picture->texture, colour, wipe, 0.0f);
        }
    }
    // The artwork stays over the screen for the first moments of the song.
    const bool artworkReady = artwork != nullptr && artwork->loaded && artwork->texture != -1;
    // Counts frames with the artwork loaded and no menu layer open.
    if (!IsMenuLayerOpen() && artworkReady) ++artworkFrames;
    const KaraokeSongTiming& timing = kKaraokeSongTimings[songIndex < kKaraokeSongCount ? songIndex : 0];
    // Turns frames into milliseconds: 90 frames become 3000 ms.
    const float artworkEndMs = static_cast<float>(timing.artworkEndFrames) * 1000.0f / 30.0f;
    // The added step ends the artwork one frame early: for an end of 3000 ms the last draw is at
    // about 2966 ms. Requiring a started stream keeps it off the screen before the music.
    if (artworkReady && artworkEndMs >= lastSongTime + kArtworkStepMs && artworkEndMs >= songTime + kArtworkStepMs &&
        KaraokeSound().IsStreamValid(backingStream) && KaraokeSound().IsStreamStarted(backingStream)) {
        CSprite sprite;
        sprite.SetTextureHandle(artwork->texture);
        sprite.SetUvMode(0);
        sprite.SetPosition(0.0f, 0.0f, kArtworkPriority);
        sprite.SetSize(1280.0f, 720.0f);
        sprite.SetColor(0xFFFFFFFFu);
        sprite.DrawDirect(0);
    }
    ++songFramesDrawn;
    RenderLyricsTexture();
    // Drawn after the bars, lyrics and artwork, so the button glyphs come out on top of them.
    for (uint64_t li = 0; li < lineCount; ++li)
        for (uint32_t i = 0; i < lines[li]->noteCount; ++i)
            if (lines[li]->notes[i].mark != nullptr) lines[li]->notes[i].mark->DrawGlyphs();
}

void MiniGameKaraoke::RenderLyricsTexture() {
    if (lyricsTexture < 0) return;
    vqd::render_context* c = vqd::gs_current_render_context();
    if (c == nullptr || c->cursor == nullptr) return;
    // Remembered so that the drawing that follows goes back to the target in use before this
    // detour.
    const uint64_t bound = c->bound_target_key;
    vqd::gs_set_texture_address(lyricsTexture, kAddressClamp, kAddressClamp, -1);
    vqd::gs_set_texture_filter(lyricsTexture, kFilterLinear);
    vqd::gs_bind_render_target(lyricsTexture, 0);
    // Wipes last frame's lyrics from the texture before the lines on show are drawn again.
    vqd::gs_clear(kClearColour, 0);
    const float x = songIndex == kKaraokeDuetSong ? 100.0f : 60.0f;
    for (uint64_t li = 0; li < lineCount; ++li) {
        const KaraokeLine* line = lines[li];
        if (!(static_cast<float>(line->showMs) < songTime && songTime < static_cast<float>(line->endMs))) continue;
        if (line->picture == nullptr || line->picture->texture == -1 || line->row < 0 || line->row > 3) continue;
        const KaraokeCSEButton* first = line->noteCount != 0 ? line->notes[0].mark : nullptr;
        // Follows the same part colours as the display, but a line without a mark keeps this
        // default even in the duet.
        uint32_t colour = 0xFFFF0000u;
        if (first != nullptr) colour = first->part == 0 ? 0xFF8080FFu : (first->part == 1 ? 0xFFFF8080u : 0xFF40FF40u);
        float wipe;
        if (line->row == row && cursor > 0.0f)
            wipe = cursor;
        else
            wipe = line->timingCount != 0 && songTime >= static_cast<float>(line->timings[0].startMs) ? 1.0f : 0.0f;
        // Row offsets are halved and the scale of 0.9 is half the display's 1.8, so the texture
        // holds a half-size copy of the lyric layout.
        DrawWipedTexture(x, kKaraokeRowOffset[line->row] * 0.5f, 0.9f, 0.9f, line->picture->texture, colour, wipe, 0.0f);
    }
    // The key packs two 32-bit handles: 0x0000000500000007 is bound again as 5 and 7. All bits set
    // means there is no target to restore.
    if (bound != ~uint64_t{0}) vqd::gs_bind_render_target(int32_t(bound >> 32), int32_t(uint32_t(bound)));
}

}  // namespace mng_karaoke
