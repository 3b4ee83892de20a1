#include "tests/support/boot_data_minigames_fishing.h"

#include <cstdio>

#include "tests/support/boot_data_street_placement.h"
#include "tests/support/csb_writer.h"
#include "tests/support/fishing_tables.h"
#include "tests/support/msg_script_writer.h"
#include "tests/support/msg_shop_file_writer.h"
#include "tests/support/sound_data_writer.h"

namespace zelk_test {
namespace {
namespace fishing_tree {

const char* const kLanguageFolders[] = {"_ja", "_zh", "_ko", "_en"};
// How long the bait talk's line stays while its list is worked.
constexpr uint16_t kBaitListFrames = 600;

// A talk of one line; `events` go with the line.
MsgTalkSpec Line(const char* text, std::vector<MsgEventSpec> events = {}) {
    MsgTalkSpec talk;
    MsgStepSpec step;
    step.text = text;
    step.events = std::move(events);
    talk.steps.push_back(step);
    return talk;
}

// The event that opens the choice message `id` after the line.
MsgEventSpec OpenChoice(uint16_t id) {
    MsgEventSpec e;
    e.kind = 1;
    e.code = 16;
    e.y = id;
    return e;
}

// A choice message: one talk per option, its line the option's text.
MsgEntrySpec Choice(uint16_t id, const std::vector<const char*>& options) {
    MsgEntrySpec choice;
    choice.id = id;
    choice.kind = 1;
    for (const char* option : options) choice.talks.push_back(Line(option));
    return choice;
}

// The talk event that gives the player `count` of an item (no notice, no cue).
MsgEventSpec Give(uint16_t item, uint8_t count) {
    MsgEventSpec e;
    e.kind = 3;
    e.code = 39;
    e.x = item;
    e.a = count;
    return e;
}

// The talk event that opens the item list of the letter's items, using up the one chosen.
MsgEventSpec OpenBaitList() {
    MsgEventSpec e;
    e.kind = 3;
    e.code = 56;
    e.a = uint8_t(kFishingBaitLetter);
    e.f = 1;
    return e;
}

// The line's end: it holds for `frames` whatever is pressed (the item list it opens takes the presses).
MsgEventSpec HoldFor(uint16_t frames) {
    MsgEventSpec e;
    e.kind = 1;
    e.code = 1;
    e.a = 1;
    e.x = frames;
    return e;
}

// A person standing idle at the spot whose talks the game requests by entry (none offered to the button).
void AddSpeaker(uint32_t id, const float at[3], const MsgImageSpec& image, std::vector<PlacementRecordSpec>& records,
                std::vector<std::pair<uint32_t, PlacedPasserbySpec>>& standing, std::vector<std::pair<std::string, std::string>>& files) {
    // The conversation data's copy of the talks takes effect as a talk opens; the lines' events come from
    // the script alone, so the copy carries none (a bait would be handed over twice).
    PlacementRecordSpec record;
    record.id = id;
    record.hasImage = true;
    record.image = image;
    // The copy's button talks reach a quarter metre, nearer than the player ever stands: a talk with no reach
    // is offered from anywhere, and a button press in the field would open the angler's first line.
    for (MsgEntrySpec& message : record.image.messages)
        for (MsgTalkSpec& talk : message.talks) {
            talk.number10 = 1;
            for (MsgStepSpec& step : talk.steps) step.events.clear();
        }
    records.push_back(record);
    char name[32];
    std::snprintf(name, sizeof name, "/msg/uid%08x.msg", id);
    for (const char* folder : kLanguageFolders) files.emplace_back(std::string("data/wdr") + folder + name, write_msg_image(image));
    PlacedPasserbySpec person;
    for (int k = 0; k < 3; ++k) person.position[k] = at[k];
    person.command = "Idle";
    person.model = kStreetWalkerModel;
    standing.emplace_back(id, person);
}

MsgImageSpec Talks(std::vector<MsgTalkSpec> talks, std::vector<MsgEntrySpec> choices = {}) {
    MsgImageSpec image;
    image.messages.resize(1);
    image.messages[0].timeMask = 15;
    image.messages[0].modeMask = 31;
    image.messages[0].weatherMask = 7;
    image.messages[0].talks = std::move(talks);
    for (MsgEntrySpec& c : choices) image.messages.push_back(std::move(c));
    return image;
}

// The angler's talks by entry: 1 the rules, 2 the greeting, 3 the menu, 4-7 a failed cast, 8 go on or not.
MsgImageSpec AnglerTalks() {
    return Talks({Line("..."), Line("Cast, wait for the bite, strike and reel it in."), Line("Fine day for fishing. Here, a bait.", {Give(kFishingBait, 1)}),
                  Line("What will it be?", {OpenChoice(kFishingMenuChoice)}), Line("Nothing bit."), Line("It got away."),
                  Line("The line snapped."), Line("The fish escaped."), Line("Another cast?", {OpenChoice(kFishingGoOnChoice)})},
                 {Choice(kFishingMenuChoice, {"Fish", "Rules", "Quit"}), Choice(kFishingGoOnChoice, {"Go on", "Quit"})});
}

MsgImageSpec BaitSellerTalks() { return Talks({Line("Which bait will you use?", {OpenBaitList(), HoldFor(kBaitListFrames)})}); }

}  // namespace fishing_tree
}  // namespace

void fishing_minigame_files(std::vector<PlacementRecordSpec>& records, std::vector<std::pair<uint32_t, PlacedPasserbySpec>>& standing,
                            std::vector<std::pair<std::string, std::string>>& files) {
    using namespace fishing_tree;
    // The game's two tables: one kind of fish, which always comes to its bait and fights lightly, and a
    // treasure case of one item.
    FishingFishRowSpec fish;
    fish.rarity = 0;
    fish.fightClass = 0;
    fish.behaviourCount = 0;
    files.emplace_back("data/minigame/fishing/fishing_fish.bin", WriteFishingFishTable({fish}));
    files.emplace_back("data/minigame/fishing/fishing_treasure.bin", WriteFishingTreasureTable({FishingTreasureRowSpec{}}));
    // The spot's sea and its quay ambience for each time of day (the stream player reads "data/sound/..."
    // streams from the "data/snda2/..." folder, an AIX one from the ".adx" file of its name): a minute each.
    for (const char* name : {"amb_sea", "amb_futou_yoru", "amb_futou_hiru", "amb_futou_yu"})
        files.emplace_back(std::string("data/snda2/stream/") + name + ".adx", write_test_stream_file(2, 48000, 48000 * 60));
    // The item list the bait talk opens: its seven texts.
    ItemListFileSpec list;
    list.present = true;
    list.texts = {"Leave", "", "", "", "No bait held.", "Which bait?", "Use this bait?"};
    const std::vector<uint8_t> listBytes = write_item_list_file(list);
    for (const char* folder : kLanguageFolders)
        files.emplace_back(std::string("data/wdr") + folder + "/common/shop/present.bin", std::string(listBytes.begin(), listBytes.end()));
    AddSpeaker(kFishingAngler, kFishingAnglerAt, AnglerTalks(), records, standing, files);
    AddSpeaker(kFishingBaitSeller, kFishingBaitSellerAt, BaitSellerTalks(), records, standing, files);
}

void fishing_layout_members(std::vector<ParMember>& members) {
    // The fishing spot's HUD: its parts, the school indicator and the gauges.
    members.push_back(ParMember{"pjs_mg_fishing.csb", write_csb(simple_csb(12, 1, 150)), 0, -1});
}

}  // namespace zelk_test
