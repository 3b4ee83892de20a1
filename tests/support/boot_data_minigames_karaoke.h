// The karaoke room's files in the minigame tree: its three layouts (the song screen, the window of menus and
// boards, the judges' panel), its language pack (the chart of one short song, its lyric pictures and its
// artwork), and the streams the room plays (its ambience, the song list's preview, the song's backing and
// guide vocal).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ccc_data_writer.h"
#include "tests/support/csb_writer.h"
#include "tests/support/karaoke_chart_writer.h"
#include "tests/support/par_writer.h"
#include "tests/support/stage_placement_writer.h"

namespace zelk_test {

// Layout projects with every object the karaoke screens address (the window layout: 74 objects, animations
// 0-16 of 10 frames). The song list's score figures (objects 9, 15 and 16) have their digit nodes 1-47, the
// result's badge (object 70) its rank-up sign among them; the ranking's new-record sign (object 65) its two
// variants.
CsbProjectSpec KaraokeWindowProject();
// The judges' panel: object 0 with its opening (frames 0-60), counting (60-500) and two closings; object 1
// with the 1000 figure (top-level group 0, nodes 2-5) and the judge and total digits (group 1, nodes 2-0x19).
constexpr uint16_t kKaraokeJudgeOpeningEnd = 60;
constexpr uint16_t kKaraokeJudgeCountingEnd = 500;
CsbProjectSpec KaraokeJudgeProject();
// The song layout: the timing bars (objects 9, 21 and 22) carry their frozen nodes 1-4 and their cursor
// point, node 21, whose x runs from 0 to 1000 over frames 0-100 of every animation.
constexpr float kKaraokeCursorPointSpeed = 10.0f;  // x per frame
CsbProjectSpec KaraokeMainProject();
// The three layouts by name.
std::vector<std::pair<std::string, CsbProjectSpec>> KaraokeLayouts();

// The song the tree holds: the free visit's first entry in the song list, on its easy chart.
constexpr int32_t kKaraokeTreeSong = 6;
// Its chart: two lines of two taps each, each with its lyric picture, the second line on the next page; its
// backing stream lasts
// kKaraokeTreeSongMs.
KaraokeChartSpec karaoke_tree_chart();
constexpr uint32_t kKaraokeTreeSongMs = 7000;
// A note's time in the song (ms): its line's timing entry spread over the line's units.
float karaoke_note_ms(const KaraokeLineSpec& line, const KaraokeNoteSpec& note, uint32_t unitTicks);

// The placement id of the room's person of the player.
constexpr uint32_t kKaraokeRoomPlayer = 0x630035;
// Where he stands: beyond the karaoke clerk, out of the walk to him.
constexpr float kKaraokeRoomAt[3] = {-27.0f, 0.0f, 27.0f};
// The room's person of the player, who stands in the field's world while the room runs there (the room's own
// stage would have put him in): a record of the placement standing idle at `at`.
void karaoke_room_people(const float at[3], std::vector<PlacementRecordSpec>& records,
                         std::vector<std::pair<uint32_t, PlacedPasserbySpec>>& standing);

// The room's layouts added to the resident layout pack.
void karaoke_layout_members(std::vector<ParMember>& members);
// The room's files (tree-relative path, bytes).
void karaoke_tree_files(std::vector<std::pair<std::string, std::string>>& files);

}  // namespace zelk_test
