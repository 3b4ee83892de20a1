/*
 * Builds the karaoke room's test data in memory and appends it to the vectors the caller passes
 * in. The three layout projects start from a uniform one, have chosen objects replaced by ones
 * with numbered nodes, and reach the layout pack through KaraokeLayouts. One chart function
 * supplies both the chart file and the names of the lyric pictures packed beside it, so the two
 * agree. karaoke_note_ms works out from the same line data when a note falls.
 */
#include "tests/support/boot_data_minigames_karaoke.h"

#include "tests/support/boot_data_street_placement.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/sound_data_writer.h"

namespace zelk_test {

CsbProjectSpec KaraokeWindowProject() {
    CsbProjectSpec project = simple_csb(74, 17, 10);
    std::vector<int> numbers;
    for (int n = 1; n <= 47; ++n) numbers.push_back(n);
    for (int object : {9, 15, 16, 70}) {
        // Replacing the object below discards everything in it, so its animations are copied out
        // first and put back afterwards.
        const std::vector<CsbAnimSpec> anims = project.objects[size_t(object)].anims;
        project.objects[size_t(object)] = csb_tree(numbers);
        project.objects[size_t(object)].anims = anims;
    }
    // The ranking's new-record sign (object 65) with its two variants, nodes 0x0c and 0x0f.
    const std::vector<CsbAnimSpec> signAnims = project.objects[65].anims;
    project.objects[65] = csb_tree({0x0c, 0x0f});
    project.objects[65].anims = signAnims;
    return project;
}

// The stage's four animations share one timeline end to end, each starting on the frame where the
// one before it stops: 0, 60, 500, 530, then 560.
CsbProjectSpec KaraokeJudgeProject() {
    CsbProjectSpec project = simple_csb(2, 4, 10);
    CsbObjectSpec& stage = project.objects[0];
    stage.anims = {CsbAnimSpec{0, 0, kKaraokeJudgeOpeningEnd, {}},
                   CsbAnimSpec{1, kKaraokeJudgeOpeningEnd, kKaraokeJudgeCountingEnd, {}},
                   CsbAnimSpec{2, 500, 530, {}}, CsbAnimSpec{3, 530, 560, {}}};
    CsbObjectSpec digits;
    for (uint8_t group = 0; group < 2; ++group) {
        CsbNodeSpec root;
        root.kind = kCsbNodeGroup;
        root.number = group;
        digits.nodes.push_back(root);
        // A child names its parent by index in the node list, not by node number, so this is taken
        // right after the root is pushed. Group 0's root is index 0 with four children at 1-4,
        // which puts group 1's root at index 5.
        const int16_t parent = static_cast<int16_t>(digits.nodes.size() - 1);
        for (uint8_t n = 2; n <= (group == 0 ? 5 : 0x19); ++n) {
            CsbNodeSpec node;
            node.parent = parent;
            node.number = n;
            digits.nodes.push_back(node);
        }
    }
    // Must come before the assignment below, which overwrites the object these animations are read
    // from.
    digits.anims = project.objects[1].anims;
    project.objects[1] = digits;
    return project;
}

CsbProjectSpec KaraokeMainProject() {
    CsbProjectSpec project = simple_csb(25, 10, 10);
    for (int object : {9, 21, 22}) {
        std::vector<CsbAnimSpec> anims = project.objects[size_t(object)].anims;
        project.objects[size_t(object)] = csb_tree({1, 2, 3, 4, 21});
        // Tracks address a node by position, so this has to change if the node list above is
        // reordered or extended before 21.
        const uint16_t cursorPoint = 5;  // the index of node 21 in the tree
        for (CsbAnimSpec& anim : anims)
            anim.tracks = {CsbTrackSpec{cursorPoint, kCsbChannelX, kCsbLinear,
                                        {{0.0f, 0.0f}, {100.0f, 100.0f * kKaraokeCursorPointSpeed}}}};
        project.objects[size_t(object)].anims = anims;
    }
    return project;
}

std::vector<std::pair<std::string, CsbProjectSpec>> KaraokeLayouts() {
    return {{"pjs_mg_karaoke", KaraokeMainProject()},
            {"pjs_mg_karaoke_window", KaraokeWindowProject()},
            {"pjs_mg_karaoke_saiten", KaraokeJudgeProject()}};
}

KaraokeChartSpec karaoke_tree_chart() {
    KaraokeChartSpec spec;
    // Two seconds a line, a tap at a quarter and at three quarters of each; the buttons the four face buttons.
    KaraokeLineSpec first;
    first.page = 0;
    first.row = 0;
    first.timings = {{24, 1000, 3000}};
    first.showMs = 500;
    first.endMs = 3200;
    first.notes = {{0, 0.25f, 0.0f, 0}, {0, 0.75f, 0.0f, 1}};
    first.picture = "lyric_tamsel_00.dds";
    // The copy keeps row 0 and the two-second length; everything that differs is set below. It
    // shows at 3200, the moment the first line ends, so the two neither overlap nor leave a gap.
    KaraokeLineSpec second = first;
    second.picture = "lyric_tamsel_01.dds";
    second.page = 1;
    second.timings = {{24, 3500, 5500}};
    second.showMs = 3200;
    second.endMs = 5700;
    second.notes = {{0, 0.25f, 0.0f, 2}, {0, 0.75f, 0.0f, 3}};
    spec.lines = {first, second};
    return spec;
}

// Converts the note's fraction of the line to ticks, then interpolates within the entry that
// contains it. With 24 ticks, a start of 0.25 is tick 6, and 1000 + 6/24 * 2000 gives 1500 ms. A
// tick on the border of two entries counts to the earlier one, and one past the last entry gives
// the line's end.
float karaoke_note_ms(const KaraokeLineSpec& line, const KaraokeNoteSpec& note, uint32_t unitTicks) {
    // The cursor runs over the line's units: entry by entry, each entry's ticks over its time.
    float before = 0.0f;
    const float at = note.start * float(unitTicks);
    for (const KaraokeTimingSpec& t : line.timings) {
        if (at <= before + float(t.ticks))
            return float(t.startMs) + (at - before) / float(t.ticks) * float(t.endMs - t.startMs);
        before += float(t.ticks);
    }
    return float(line.endMs);
}

void karaoke_room_people(const float at[3], std::vector<PlacementRecordSpec>& records,
                         std::vector<std::pair<uint32_t, PlacedPasserbySpec>>& standing) {
    PlacementRecordSpec player;
    player.id = kKaraokeRoomPlayer;
    records.push_back(player);
    PlacedPasserbySpec person;
    for (int k = 0; k < 3; ++k) person.position[k] = at[k];
    person.command = "Idle";
    person.model = kStreetWalkerModel;
    // The shared id ties this person to the record pushed above.
    standing.emplace_back(player.id, person);
}

void karaoke_layout_members(std::vector<ParMember>& members) {
    for (const auto& [name, project] : KaraokeLayouts()) members.push_back(ParMember{name + ".csb", write_csb(project), 0, -1});
}

void karaoke_tree_files(std::vector<std::pair<std::string, std::string>>& files) {
    const std::vector<uint8_t> chart = write_karaoke_chart(karaoke_tree_chart());
    std::vector<ParMember> members = {{"karaoke_tamsel_easy.bin", std::string(chart.begin(), chart.end()), 0, -1},
                                      {"artwork_back_tamsel.dds", small_dds(6), 0, -1}};
    // Each line's lyric picture.
    uint32_t seed = 10;
    // The loop's reference to the member keeps the temporary chart alive until the loop ends.
    // Seeds 10 and 11 differ from the artwork's 6.
    for (const KaraokeLineSpec& line : karaoke_tree_chart().lines) members.push_back({line.picture, small_dds(seed++), 0, -1});
    const std::string pack = write_par(members);
    for (const char* suffix : {"_ja", "_zh", "_ko", "_en", "_en_e"})
        files.emplace_back(std::string("data/minigame/karaoke") + suffix + ".par", pack);
    // The stream player reads "data/sound/..." streams from the "data/snda2/..." folder, an AIX one from the
    // ".adx" file of its name.
    constexpr uint32_t kRate = 48000;
    files.emplace_back("data/snda2/stream/amb_game_karaoke.adx", write_test_stream_file(2, kRate, kRate * 60));
    files.emplace_back("data/snda2/stream/karaoke/select_tamsel.adx", write_test_stream_file(2, kRate, kRate * 10));
    for (const char* stream : {"tamsel_kara", "tamsel_vas"})
        files.emplace_back(std::string("data/snda2/stream/karaoke/") + stream + ".adx",
                           write_test_stream_file(2, kRate, kRate / 1000 * kKaraokeTreeSongMs));
}

}  // namespace zelk_test
