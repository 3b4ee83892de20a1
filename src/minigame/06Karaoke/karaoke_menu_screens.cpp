/*
 * Runs the karaoke main menu and the song select screen, and provides the listener and input
 * helpers that the result sheet uses too. Each screen's Update turns pad and mouse into one
 * KaraokeMenuInput and hands it to Step, a state machine, while Draw prints the texts. Song select
 * builds its list from the context and the saved records, and waits in state 0 until its artwork
 * has loaded. It then goes through song choice (1), style choice (3), the decision display (2) and
 * closing (4) to the end (5). In both screens the top-left logic rests on an index: the chosen
 * option, or the first visible entry plus the cursor row.
 */
#include "src/minigame/06Karaoke/karaoke_menu_screens.h"

#include <cstdio>
#include <new>

#include "engine/base/heap.h"
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/file/file_texture.h"
#include "src/input_device_manager.h"
#include "src/minigame/06Karaoke/karaoke_results.h"
#include "src/minigame/06Karaoke/karaoke_songs.h"
#include "src/minigame/06Karaoke/karaoke_sound.h"
#include "src/minigame/06Karaoke/minigame_karaoke.h"
#include "src/save_data/game_records.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"

namespace mng_karaoke {

namespace {

constexpr int32_t kMenuListenerRow = 7;
constexpr int32_t kMenuRepeatDelay = 30;
constexpr int32_t kMenuRepeatInterval = 2;
constexpr uint32_t kMenuSortOrder = 0x4000;
constexpr float kMenuTextSort = 20480.0f;

void MenuAnim(CSEObj* obj, int32_t anim, uint32_t options = 0) {
    if (obj != nullptr) obj->SetAnim(anim, options);
}
void MenuNext(CSEObj* obj, int32_t anim) {
    if (obj != nullptr) obj->SetNextAnim(anim, 0);
}
// Clears the caller's pointer too. Deleting null does nothing, so rows that were never made and an
// unused decision object need no test.
void MenuDelete(CSEObj*& obj) {
    delete obj;
    obj = nullptr;
}
// A missing object counts as not finished, so a state waiting for it does not move on.
bool MenuAnimDone(const CSEObj* obj) { return obj != nullptr && obj->IsFinished(); }

// The font's first glyph-page set is loaded (a game without a font draws no texts).
bool FontReady() { return g_pFont == nullptr || g_pFont->IsPageSetLoaded(0) != 0; }

void PrintAt(CSEObj* obj, uint32_t node, const char* text) {
    if (obj == nullptr || g_pFont == nullptr) return;
    // The sort value is set after the node's font setup, so that it is the one in force when the
    // text is printed.
    obj->SetupFontFromNode(node, 0);
    g_pFont->m_z = kMenuTextSort;
    g_pFont->Printf("%s", text);
}

}  // namespace

// The caller owns the listener and gives it back through KaraokeDetachListener.
CSIXAXISListener* KaraokeAttachListener() {
    auto* listener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(0, listener, kMenuListenerRow);
    return listener;
}

void KaraokeDetachListener(CSIXAXISListener*& listener) {
    if (listener == nullptr) return;
    // Detached before it is deleted, so that the manager is not left with a pointer to freed
    // memory. The cleared pointer makes a second call return at once.
    CActInputDeviceManager::DetachListener(listener);
    delete listener;
    listener = nullptr;
}

// With a null listener the pad fields keep their initial values, but the mouse is still read.
KaraokeMenuInput ReadKaraokeMenuInput(CSIXAXISListener* listener) {
    KaraokeMenuInput in;
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    if (pad != nullptr) {
        // Directions go through GetRepeat, so holding one keeps the cursor moving.
        const uint32_t moves = pad->GetRepeat(kPadMenuUp | kPadMenuDown | kPadMenuLeft | kPadMenuRight,
                                              kMenuRepeatDelay, kMenuRepeatInterval);
        in.up = (moves & kPadMenuUp) != 0;
        in.down = (moves & kPadMenuDown) != 0;
        in.left = (moves & kPadMenuLeft) != 0;
        in.right = (moves & kPadMenuRight) != 0;
        // The button indices are bit numbers. The mask keeps the shift below 32, beyond which it
        // would be undefined.
        in.confirm = PadTestButtons(pad, 1u << (ConfirmButtonIndex & 31)) != 0;
        in.cancel = PadTestButtons(pad, 1u << (CancelButtonIndex & 31)) != 0;
    }
    const InputKeyboard* keyboard = g_pInputKeyboard.load();
    InputMouse* mouse = g_pInputMouse.load();
    // The mouse fields are filled only while keyboard and mouse are the active device and pointer
    // mode is on. Otherwise a pointer left lying over an option would keep pulling the choice back
    // from a pad player.
    in.mouseInUse = keyboard != nullptr && mouse != nullptr &&
                    keyboard->GetActiveDevice() == kInputDeviceKeyboardMouse && mouse->m_pointerMode.load() != 0;
    if (in.mouseInUse) {
        in.wheelForward = mouse->WheelUp() != 0.0f;
        in.wheelBack = mouse->WheelDown() != 0.0f;
        in.mouseLeft = mouse->GetButtonTrigger(0) != 0;
        in.mouseRight = mouse->GetButtonTrigger(1) != 0;
        const MousePoint p = mouse->Cursor();
        in.mouseX = p.x;
        in.mouseY = p.y;
    }
    return in;
}

namespace {
// The left and top edges belong to the rectangle, the right and bottom ones do not. With left 228
// and width 266, x from 228 to 493 is inside.
bool InRect(const KaraokeMenuInput& in, int32_t top, int32_t left, int32_t width, int32_t height) {
    return in.mouseX >= left && in.mouseX < left + width && in.mouseY >= top && in.mouseY < top + height;
}
}  // namespace

// ---- main menu window

namespace {
// Option n uses slot 1 + n, so slots 1 to 6 are the options. Slot 7 holds the descriptions and
// slot 8, object 72, the name and button help.
constexpr int32_t kWindowObjects[KaraokeCSEWindow::kObjects] = {0, 1, 2, 3, 4, 5, 6, 7, 72};
constexpr uint32_t kWindowDescriptions[6] = {0x70002, 0x70011, 0x70022, 0x70036, 0x70049, 0x70055};
// Mouse rectangles by option: top, left, width, height.
constexpr int32_t kWindowRects[6][4] = {{190, 228, 266, 254}, {190, 520, 266, 254}, {190, 800, 266, 254},
                                        {468, 228, 314, 92},  {468, 548, 245, 92},  {468, 811, 245, 92}};
constexpr uint32_t kWindowAnimFlag = 0x100;
constexpr uint32_t kWindowNameNode = 0x480007;
constexpr uint32_t kWindowHelpNode = 0x480006;
}  // namespace

// Performances are stored from the top bit down: performance 0 is bit 31 and performance 2 is bit
// 29. Bits below the last performance are ignored.
bool KaraokeAnyFlashback(uint32_t mask) {
    for (int32_t p = 0; p < kKaraokePerformanceCount; ++p)
        if ((mask >> (31 - p) & 1u) != 0) return true;
    return false;
}

KaraokeCSEWindow::KaraokeCSEWindow(int32_t layout, int32_t ctx) : context(ctx) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    // Must be set before the IsAvailable calls below, because option 3 depends on it.
    anyFlashback = KaraokeAnyFlashback(KaraokeFlashbackMask(KaraokeRecordBlock())) ? 1 : 0;
    for (int32_t i = 0; i < kObjects; ++i) {
        objects[i] = new CSEObj(layout, kWindowObjects[i], 0);
        KaraokeStopWithPause(objects[i]);
        KaraokeHoldHide(objects[i]);
    }
    listener = KaraokeAttachListener();
    // Options 3 and 5 are the only valid ones that can be unavailable.
    for (int32_t option : {3, 5})
        if (!IsAvailable(option)) {
            MenuAnim(objects[1 + option], 8, kWindowAnimFlag);
            MenuNext(objects[1 + option], 9);
        }
    vqd::heap_pop_category();
}

KaraokeCSEWindow::~KaraokeCSEWindow() {
    KaraokeDetachListener(listener);
    for (CSEObj*& obj : objects) MenuDelete(obj);
}

// Options 0, 1, 2 and 4 are open in every context. Option 5 needs context 15 or higher, and option
// 3 needs a flashback as well: in context 15 without one, 5 is open and 3 is not.
bool KaraokeCSEWindow::IsAvailable(int32_t option) const {
    if (option == 3) return context > 14 && anyFlashback != 0;
    if (option == 5) return context > 14;
    return option >= 0 && option < 6;
}

// Rest and Select each have two looks: 1 and 4 for an available option, 9 and 10 for an
// unavailable one.
void KaraokeCSEWindow::Rest(int32_t option) {
    MenuAnim(objects[1 + option], IsAvailable(option) ? 1 : 9, kWindowAnimFlag);
}
void KaraokeCSEWindow::Select(int32_t option) {
    MenuAnim(objects[1 + option], IsAvailable(option) ? 4 : 10, kWindowAnimFlag);
}

void KaraokeCSEWindow::Show() {
    // Read again, so that records changed since construction count.
    anyFlashback = KaraokeAnyFlashback(KaraokeFlashbackMask(KaraokeRecordBlock())) ? 1 : 0;
    for (CSEObj* obj : objects) KaraokeShowObj(obj);
    MenuAnim(objects[1 + choice], 4, kWindowAnimFlag);
    MenuNext(objects[1 + choice], 4);
    // Runs after the choice has been animated, so an unavailable choice ends up on 9 rather than
    // 4.
    for (int32_t option = 0; option < 6; ++option)
        if (!IsAvailable(option)) MenuAnim(objects[1 + option], 9, kWindowAnimFlag);
}

// Starts the chosen option's closing animation and nothing else; state 3 in Step waits for that
// object to finish.
void KaraokeCSEWindow::Hide() { MenuAnim(objects[1 + choice], 5); }

void KaraokeCSEWindow::MoveTo(int32_t option) {
    // Ignoring the current option matters for the mouse, which calls this on each step while it
    // rests on a rectangle and would otherwise repeat the cue.
    if (option == choice || option < 0 || option > 5) return;
    KaraokeSound().PlayCue(kKaraokeMoveCue, nullptr);
    // Has to come before choice changes, since it puts the old option back to rest.
    Rest(choice);
    choice = option;
    Select(choice);
    MenuAnim(objects[7], 1);
}

void KaraokeCSEWindow::Update() { Step(ReadKaraokeMenuInput(listener)); }

void KaraokeCSEWindow::Step(const KaraokeMenuInput& in) {
    // choice indexes objects and the descriptions below, so a value out of range is put back to 0
    // first.
    if (choice < 0 || choice > 5) choice = 0;
    for (int32_t option = 0; option < 6; ++option)
        if (objects[7] != nullptr) objects[7]->SetNodeHidden(kWindowDescriptions[option], option == choice ? 0 : 1);
    switch (state) {
    // Uses up one step, so Show runs on the second call and input is acted on from the third.
    case 0:
        state = 1;
        return;
    case 1:
        Show();
        state = 2;
        return;
    case 3:
        if (MenuAnimDone(objects[1 + choice])) state = 4;
        return;
    case 2:
        break;
    default:
        return;
    }
    // Handled before confirm, so a click acts on the option under the pointer in the same step.
    if (in.mouseInUse)
        for (int32_t option = 5; option >= 0; --option) {
            const int32_t* r = kWindowRects[option];
            if (InRect(in, r[0], r[1], r[2], r[3])) {
                MoveTo(option);
                break;
            }
        }
    if (in.confirm || in.mouseLeft) {
        // Confirming an unavailable option does nothing: no cue plays and the menu stays open.
        if (!IsAvailable(choice)) return;
        KaraokeSound().PlayCue(kKaraokeDecideCue, nullptr);
        Hide();
        state = 3;
        return;
    }
    // The options form two rows of three, 0 to 2 above 3 to 5, without wrapping. From 4, up leads
    // to 1; from 2, right does nothing. When several directions are held, right is taken first,
    // then left, down and up.
    if (in.right && choice != 2 && choice != 5)
        MoveTo(choice + 1);
    else if (in.left && choice != 0 && choice != 3)
        MoveTo(choice - 1);
    else if (in.down && choice < 3)
        MoveTo(choice + 3);
    else if (in.up && choice >= 3)
        MoveTo(choice - 3);
}

void KaraokeCSEWindow::Draw() {
    PauseHold(objects, kObjects);
    if (!FontReady()) return;
    char name[128];
    MiniGameKaraoke::SingerDisplayName(context, name, sizeof(name));
    PrintAt(objects[8], kWindowNameNode, name);
    if (objects[8] != nullptr && objects[8]->IsPlaying() && !objects[8]->IsHidden())
        PrintAt(objects[8], kWindowHelpNode, "<Action:Button_Cross,UI>");
}

// ---- song select

namespace {
// Layout numbers, which Base searches. Objects 9, 22 and 26 are missing because rows, tiles and
// the decision display are created separately.
constexpr int32_t kSelectObjects[KaraokeCSEMusicSelect::kBaseObjects] = {0,  8,  10, 11, 12, 13, 14, 15, 16,
                                                                         17, 18, 19, 20, 21, 23, 24, 25};
constexpr const char* kSelectPreviews[kKaraokeSongCount] = {
    "data/sound/stream/karaoke/select_idol.adx",    "data/sound/stream/karaoke/select_enka.adx",
    "data/sound/stream/karaoke/select_aishu.adx",   "data/sound/stream/karaoke/select_ballade.adx",
    "data/sound/stream/karaoke/select_party.adx",   "data/sound/stream/karaoke/select_rock.adx",
    "data/sound/stream/karaoke/select_tamsel.adx",  "data/sound/stream/karaoke/select_hodan.adx",
    "data/sound/stream/karaoke/select_duet.adx",    "data/sound/stream/karaoke/select_carock.adx",
    "data/sound/stream/karaoke/select_cadance.adx"};
constexpr uint32_t kSelectInfoNodes[kKaraokeSongCount][2] = {
    {0xe0003, 0xe0004}, {0xe0007, 0xe0008}, {0xe000f, 0xe0010}, {0xe0017, 0xe0018},
    {0xe0013, 0xe0014}, {0xe000b, 0xe000c}, {0xe0005, 0xe0006}, {0xe0009, 0xe000a},
    {0xe000d, 0xe000e}, {0xe0011, 0xe0012}, {0xe0015, 0xe0016}};
// Songs by context, 11 = none.
constexpr int32_t kSelectContextSongs[kKaraokeContextCount][2] = {
    {6, 11}, {9, 11}, {10, 11}, {10, 11}, {10, 11}, {9, 11}, {9, 11}, {9, 11}, {5, 3},
    {4, 2},  {11, 11}, {9, 11}, {9, 11}, {8, 11}, {0, 11}, {11, 11}, {8, 9}, {9, 10}};
// Gives the order of the entries, not a property of each song: the first line of the full list is
// song 6 and the last is song 3.
constexpr int32_t kSelectAllSongs[kKaraokeSongCount] = {6, 7, 8, 9, 10, 0, 1, 5, 2, 4, 3};
constexpr uint32_t kSelectHiddenNode = 0x180011;
constexpr uint32_t kSelectStyleNodesA[3] = {0x110006, 0x110016, 0x11001c};
constexpr uint32_t kSelectStyleNodesB[3] = {0x110005, 0x110015, 0x11001b};
constexpr uint32_t kSelectRowArtNode = 0x90019;
constexpr uint32_t kSelectBigArtNode = 0xc0002;
constexpr uint32_t kSelectTitleNode = 0xd0003;
constexpr uint32_t kSelectRowTitleNode = 0x90030;
constexpr int32_t kSystemOptionDigits = 12;
// Score figures: the first node of each tier; the best and last scores have thousands to label (5 nodes),
// the rows a base node first (6 nodes).
constexpr int32_t kScoreTierNodes[3] = {7, 13, 19};
constexpr int32_t kRowTierNodes[3] = {28, 35, 42};

// One word per song: the low 8 bits are nonzero once it has been sung, the next 12 hold the last
// score and the top 12 the best. 0x3522EE01 reads as sung, last 750 (0x2EE), best 850 (0x352).
int32_t SongWordOf(int32_t song) { return static_cast<int32_t>(KaraokeSongWord(KaraokeRecordBlock(), song)); }
bool SongSung(int32_t song) { return (SongWordOf(song) & 0xFF) != 0; }
int32_t SongBest(int32_t song) { return (static_cast<uint32_t>(SongWordOf(song)) >> 20) & 0xFFF; }
int32_t SongLast(int32_t song) { return (static_cast<uint32_t>(SongWordOf(song)) >> 8) & 0xFFF; }

CFileTexture* ArtworkLoader(const char* prefix, int32_t song) {
    char path[kKaraokePathChars];
    const int32_t n = std::snprintf(path, sizeof(path), "data/minigame/karaoke/%s%s.dds", prefix,
                                    KaraokeArtworkTag(song));
    // A path that doesn't fit gives null instead of opening a shortened name. The loading wait and
    // the drawing both accept null.
    if (n < 0 || static_cast<size_t>(n) >= sizeof(path)) return nullptr;
    return new (std::nothrow) CFileTexture(path, vqd::eHEAP_CATEGORY_2D, 0, true, 0, 0, 0, false);
}
// A finished load alone is not enough, as the handle can still be -1.
bool TextureReady(const CFileTexture* t) { return t != nullptr && t->loaded && t->texture != -1; }

}  // namespace

int32_t KaraokeSongList(int32_t ctx, bool again, bool duetSpecial, bool storyFlag, int32_t songSixBest,
                        int32_t list[kKaraokeSongCount]) {
    // Entries past the returned count stay kKaraokeNoSong, which GetChosenSong passes on for an
    // empty list.
    for (int32_t i = 0; i < kKaraokeSongCount; ++i) list[i] = kKaraokeNoSong;
    int32_t n = 0;
    if (ctx < 0 || ctx >= kKaraokeContextCount) return 0;
    // Comes before the test for again, so context 15 gets all songs either way.
    if (ctx == 15) {
        for (int32_t song : kSelectAllSongs) list[n++] = song;
        return n;
    }
    // A repeat visit below context 15 replaces the context's own songs: some contexts offer song
    // 8, the others 7 and 1. Context 12 goes either way, by duetSpecial. Contexts 16 and 17 ignore
    // the flag.
    if (again && ctx < 15) {
        if (ctx == 2 || ctx == 4 || ctx == 7 || ctx == 11 || (ctx == 12 && duetSpecial)) {
            list[n++] = 8;
        } else {
            list[n++] = 7;
            list[n++] = 1;
        }
        return n;
    }
    for (int32_t song : kSelectContextSongs[ctx])
        if (song != kKaraokeNoSong) list[n++] = song;
    // Context 0 starts with song 6 alone and can grow to three entries: 6, then 10 for a best of
    // 900 or more on song 6, then 0.
    if (ctx == 0) {
        if (songSixBest >= 900) list[n++] = 10;
        if (duetSpecial || storyFlag) list[n++] = 0;
    }
    if (ctx == 16) list[n++] = 10;
    return n;
}

// Returns a colour tier and one frame for each of four places, thousands first, where -1 means the
// place is hidden. A song not yet sung shows frame 10 in the last place and nothing else.
KaraokeScoreFigure KaraokeScoreDigits(int32_t score, bool sung) {
    KaraokeScoreFigure f{2, {-1, -1, -1, -1}};
    if (!sung) {
        f.frames[3] = 10;
        return f;
    }
    // 900 and up is tier 0, 800 to 899 tier 1 and the rest tier 2. A score of 850 gives tier 1
    // with 8 in the hundreds and 5 in the tens.
    f.tier = score >= 900 ? 0 : (score >= 800 ? 1 : 2);
    // Anything above 1000 is shown as 1000 too.
    if (score >= 1000) {
        f.frames[0] = 1;
        f.frames[1] = f.frames[2] = f.frames[3] = 0;
        return f;
    }
    if (score >= 100) f.frames[1] = score / 100;
    if (score >= 10) f.frames[2] = score % 100 / 10;
    f.frames[3] = 0;
    return f;
}

KaraokeCSEMusicSelect::KaraokeCSEMusicSelect(int32_t slot, int32_t ctx, int32_t againFlag)
    : layout(slot), again(againFlag), context(ctx) {
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    // All base objects must exist before the first Base call below.
    for (int32_t i = 0; i < kBaseObjects; ++i) base[i] = new CSEObj(layout, kSelectObjects[i], 1);
    for (int32_t song = 0; song < kKaraokeSongCount; ++song) {
        smallTex[song] = ArtworkLoader("artwork_s_", song);
        largeTex[song] = ArtworkLoader("artwork_l_", song);
    }
    const int32_t songSix = SongBest(6);
    const bool duetSpecial = KaraokeDuetSpecial();
    // The story flag is asked for only when duetSpecial is false; the list joins the two with an
    // or, so the answer would make no difference otherwise.
    count = KaraokeSongList(context, again != 0, duetSpecial, !duetSpecial && KaraokeSelectStoryFlag(),
                            songSix, list);
    CSEObj* tileAnchorObj = Base(23);
    // All eleven tiles are made whatever the count; Show gives those without a song a look of
    // their own.
    for (int32_t j = 0; j < kKaraokeSongCount; ++j) {
        if (tileAnchorObj != nullptr) {
            // Registers the array that receives the node's position. Evaluate fills it, so
            // SetPosition below has to come after. Nodes lie 0x100 apart: tile 3 reads 0x170300.
            tileAnchorObj->AttachNodePosition(0x170000u + static_cast<uint32_t>(j) * 0x100u, tileAnchor[j], 1);
            tileAnchorObj->Evaluate();
        }
        tiles[j] = new CSEObj(layout, 22, 1);
        tiles[j]->SetPosition(tileAnchor[j][0], tileAnchor[j][1]);
    }
    // A short list makes only as many rows as it has songs, leaving the other pointers null. Two
    // songs give two rows, so code that goes through rows has to accept null.
    const int32_t rowCount = context == 15 ? kKaraokeListRows : (count < kKaraokeListRows ? count : kKaraokeListRows);
    CSEObj* rowAnchorObj = Base(10);
    for (int32_t i = 0; i < rowCount; ++i) {
        if (rowAnchorObj != nullptr) {
            rowAnchorObj->AttachNodePosition(0xa0000u + static_cast<uint32_t>(i) * 0x100u, rowAnchor[i], 1);
            rowAnchorObj->Evaluate();
        }
        rows[i] = new CSEObj(layout, 9, 1);
        rows[i]->SetPosition(rowAnchor[i][0], rowAnchor[i][1]);
    }
    if (count > 1) MenuNext(tiles[count - 1], 1);
    if (context == 15)
        for (int32_t j = count; j < kKaraokeSongCount; ++j) MenuNext(tiles[j], 1);
    listener = KaraokeAttachListener();
    MenuAnim(rows[cursor], 4);
    MenuAnim(tiles[cursor], 4);
    if (CSEObj* o = Base(24)) o->SetNodeHidden(kSelectHiddenNode, 1);
    if (CSEObj* info = Base(14))
        for (const auto& pair : kSelectInfoNodes)
            for (uint32_t node : pair) info->SetNodeHidden(node, 1);
    for (int32_t i = 0; i < kKaraokeListRows; ++i) {
        float at[2] = {};
        if (rowAnchorObj != nullptr) {
            rowAnchorObj->SetPosition(rowAnchor[i][0], rowAnchor[i][1]);
            rowAnchorObj->AttachNodePosition(kSelectRowArtNode, at, 1);
            rowAnchorObj->Evaluate();
            rowAnchorObj->SetPosition(0.0f, 0.0f);
        }
        rowArt[i][0] = at[0] + 38.0f;
        rowArt[i][1] = at[1] - 6.0f;
    }
    if (CSEObj* big = Base(12)) {
        big->AttachNodePosition(kSelectBigArtNode, bigArt, 1);
        big->Evaluate();
    }
    if (CSEObj* styleA = Base(17))
        for (uint32_t node : kSelectStyleNodesA) styleA->SetNodeHidden(node, 1);
    vqd::heap_pop_category();
}

KaraokeCSEMusicSelect::~KaraokeCSEMusicSelect() {
    // Stopped first, or the preview would play on after the screen has gone.
    if (preview != -1) KaraokeSound().StopStream(preview, 0);
    KaraokeDetachListener(listener);
    for (CSEObj*& obj : rows) MenuDelete(obj);
    for (CSEObj*& obj : tiles) MenuDelete(obj);
    for (int32_t song = 0; song < kKaraokeSongCount; ++song) {
        delete smallTex[song];
        delete largeTex[song];
    }
    MenuDelete(decision);
    for (CSEObj*& obj : base) MenuDelete(obj);
}

// Takes a layout number, not a position: Base(25) is base[16]. A number not in the list gives
// null.
CSEObj* KaraokeCSEMusicSelect::Base(int32_t object) const {
    for (int32_t i = 0; i < kBaseObjects; ++i)
        if (kSelectObjects[i] == object) return base[i];
    return nullptr;
}

int32_t KaraokeCSEMusicSelect::GetChosenSong() const {
    const int32_t i = top + cursor;
    return i >= 0 && i < kKaraokeSongCount ? list[i] : kKaraokeNoSong;
}

// Songs 1 and 7 have a single style. For them the second style button is hidden and switching is
// blocked.
bool KaraokeCSEMusicSelect::SoloSong() const {
    const int32_t song = GetChosenSong();
    return song == 1 || song == 7;
}

void KaraokeCSEMusicSelect::SetDecisionHidden(int32_t hidden) {
    if (decision != nullptr && decision->IsHidden() != (hidden != 0)) decision->SetHidden(hidden);
}

void KaraokeCSEMusicSelect::SetPauseFlag(int32_t flag) {
    // An unchanged flag is ignored. Without this, a second resume would attach another listener
    // and lose the pointer to the first.
    if ((flag != 0) == paused) return;
    paused = flag != 0;
    if (paused)
        KaraokeDetachListener(listener);
    else
        listener = KaraokeAttachListener();
}

void KaraokeCSEMusicSelect::Hide() {
    for (CSEObj* obj : base) KaraokeHoldHide(obj);
    for (CSEObj* obj : tiles) KaraokeHoldHide(obj);
    for (CSEObj* obj : rows) KaraokeHoldHide(obj);
}

void KaraokeCSEMusicSelect::Show() {
    CSEObj* tile = tiles[Entry(cursor) < kKaraokeSongCount ? Entry(cursor) : 0];
    MenuAnim(tile, 12);
    MenuNext(tile, 4);
    for (CSEObj* obj : base) {
        // The two style buttons are left out because ChooseSong sets their visibility on each
        // step.
        if (obj == Base(17) || obj == Base(18)) continue;
        if (obj == Base(25) && again != 0) continue;
        KaraokeShowObj(obj);
        MenuAnim(obj, 0);
        MenuNext(obj, 1);
    }
    for (int32_t j = 0; j < kKaraokeSongCount; ++j) {
        KaraokeShowObj(tiles[j]);
        // Tiles past the last song get animation 9.
        if (j >= count) MenuAnim(tiles[j], 9);
    }
    for (CSEObj* obj : rows) KaraokeShowObj(obj);
    StartPreview();
}

// Stops the old preview before starting the next, so that one stream at most plays. Also refreshes
// the scroll arrows, as it is called after each cursor move.
void KaraokeCSEMusicSelect::StartPreview() {
    if (preview != -1) KaraokeSound().StopStream(preview, 0);
    preview = -1;
    const int32_t song = GetChosenSong();
    if (song >= 0 && song < kKaraokeSongCount) {
        // -1 means the stream could not be prepared; the screen then goes on without a preview.
        preview = KaraokeSound().PrepareStream(kSelectPreviews[song]);
        if (preview != -1) KaraokeSound().StartStream(preview, 100, 0);
    }
    MenuAnim(Base(21), 1);
    // Object 19 lights up when entries lie above the visible rows, object 20 when some lie below.
    // With 11 songs and five rows, 20 is lit for top 0 to 5 and dark at 6.
    MenuAnim(Base(19), top > 0 ? 1 : 9);
    MenuAnim(Base(20), top < count - kKaraokeListRows && count > kKaraokeListRows ? 1 : 9);
}

// As used here, 4 is the selected button, 1 the other one, 13 the confirmed one and 9 both after a
// cancel.
void KaraokeCSEMusicSelect::StyleButtons(int32_t first, int32_t second) {
    MenuAnim(Base(17), first);
    MenuAnim(Base(18), second);
}

// -1 means one entry up, kKaraokeListRows one down, and a value between them goes straight to that
// row. The list scrolls only at its edge: with top 2 and cursor 0, going up gives top 1 and leaves
// the cursor. Callers check first that the target entry exists.
void KaraokeCSEMusicSelect::MoveCursor(int32_t to) {
    KaraokeSound().PlayCue(kKaraokeMoveCue, nullptr);
    // The old tile and row are put to rest before top and cursor change, since both are found
    // through them.
    MenuAnim(tiles[Entry(cursor)], 1);
    MenuAnim(rows[cursor], 1);
    if (to < 0) {
        if (cursor == 0) --top;
        else --cursor;
    } else if (to >= kKaraokeListRows) {
        if (cursor == kKaraokeListRows - 1) ++top;
        else ++cursor;
    } else {
        cursor = to;
    }
    StartPreview();
    if (CSEObj* tile = tiles[Entry(cursor)]) {
        tile->Restart(0);
        MenuAnim(tile, 12);
        MenuNext(tile, 4);
    }
    MenuAnim(rows[cursor], 4);
}

void KaraokeCSEMusicSelect::Update() { Step(ReadKaraokeMenuInput(listener)); }

void KaraokeCSEMusicSelect::Step(const KaraokeMenuInput& in) {
    switch (state) {
    case 0: {
        // Any texture still loading holds the screen in this state; one that could not be created
        // is null and does not block it.
        for (int32_t song = 0; song < kKaraokeSongCount; ++song)
            if ((smallTex[song] != nullptr && !smallTex[song]->loaded) ||
                (largeTex[song] != nullptr && !largeTex[song]->loaded))
                return;
        state = 1;
        return;
    }
    case 1:
        ChooseSong(in);
        return;
    case 3:
        ChooseStyle(in);
        return;
    case 2:
        // Confirm counts only once the decision animation has finished, so the press that chose
        // the style cannot also close the display.
        if (MenuAnimDone(decision) && (in.confirm || in.mouseLeft)) {
            state = 4;
            MenuAnim(decision, 2);
        }
        return;
    case 4:
        if (MenuAnimDone(decision)) {
            Hide();
            state = 5;
        }
        return;
    default:
        return;
    }
}

void KaraokeCSEMusicSelect::ChooseSong(const KaraokeMenuInput& in) {
    if (CSEObj* help = Base(25)) help->SetHidden(again != 0 ? 1 : 0);
    CSEObj* styleA = Base(17);
    CSEObj* styleB = Base(18);
    const bool solo = SoloSong();
    if (styleB != nullptr) styleB->SetHidden(solo ? 1 : 0);
    if (styleA != nullptr) {
        styleA->SetHidden(0);
        // One style button stands in for both looks: group A is shown for a song with a single
        // style, group B when there is a choice.
        for (uint32_t node : kSelectStyleNodesA) styleA->SetNodeHidden(node, solo ? 0 : 1);
        for (uint32_t node : kSelectStyleNodesB) styleA->SetNodeHidden(node, solo ? 1 : 0);
    }
    const int32_t entry = Entry(cursor);
    bool moved = false;
    if (in.up || in.wheelForward) {
        // Set even at the end of the list, which keeps the hover test below from moving the cursor
        // in the same step.
        moved = true;
        if (entry > 0) MoveCursor(-1);
    } else if (in.down || in.wheelBack) {
        moved = true;
        if (count > 0 && entry < count - 1) MoveCursor(kKaraokeListRows);
    } else if ((in.confirm || in.mouseLeft) && count > 0) {
        MenuAnim(rows[cursor], 13);
        KaraokeSound().PlayCue(kKaraokeDecideCue, nullptr);
        state = 3;
        if (solo) {
            // A single-style song is fixed to style 1, though it is the first button that lights
            // up, as the second is hidden.
            style = 1;
            MenuAnim(styleA, 4);
        } else {
            StyleButtons(4, 1);
        }
    } else if (in.cancel || in.mouseRight) {
        // On a repeat visit cancel is ignored, so a song has to be chosen.
        if (again == 0) {
            KaraokeSound().PlayCue(kKaraokeCancelCue, nullptr);
            // state stays 1 here; the cancelled field alone records the way out.
            cancelled = 1;
            Hide();
        }
    }
    if (!moved && state == 1 && in.mouseInUse) {
        // Five rows from top 188, 86 high with 5 pixels between them, 432 wide from x 208.
        for (int32_t row = 0; row < kKaraokeListRows; ++row) {
            // Rows are 91 apart: the second starts at 279 and the fifth at 552.
            const int32_t rowTop = 188 + row * (86 + 5);
            if (!InRect(in, rowTop, 208, 432, 86)) continue;
            // Resting on the current row must not call MoveCursor, which would restart the preview
            // on each step. Rows without a song are skipped.
            if (row != cursor && Entry(row) < count) MoveCursor(row);
            break;
        }
    }
    // A confirm above has already moved on to the style choice, so the information is left as it
    // is.
    if (state != 1) return;
    if (CSEObj* info = Base(14)) {
        // Everything is hidden first and then one pair shown, so the panel follows a cursor move
        // made earlier in this step.
        for (const auto& pair : kSelectInfoNodes)
            for (uint32_t node : pair) info->SetNodeHidden(node, 1);
        const int32_t song = GetChosenSong();
        if (song >= 0 && song < kKaraokeSongCount) {
            info->SetNodeHidden(kSelectInfoNodes[song][0], 0);
            info->SetNodeHidden(kSelectInfoNodes[song][1], 0);
            // The second node of a pair has two pictures, chosen by system option 12.
            info->SetNodeTime(kSelectInfoNodes[song][1], KaraokeSystemOption(kSystemOptionDigits) == 1 ? 1.0f : 0.0f);
        }
    }
}

void KaraokeCSEMusicSelect::ChooseStyle(const KaraokeMenuInput& in) {
    const bool solo = SoloSong();
    if (in.mouseInUse) {
        int32_t hovered = -1;
        if (InRect(in, 518, 657, 209, 65)) hovered = 0;
        else if (InRect(in, 518, 874, 209, 65)) hovered = 1;
        // Blocked for a single-style song, and for the style already chosen so that hovering
        // doesn't repeat the cue.
        if (hovered != -1 && !solo && hovered != style) {
            style = hovered;
            KaraokeSound().PlayCue(kKaraokeMoveCue, nullptr);
            if (style == 0) StyleButtons(4, 1);
            else StyleButtons(1, 4);
        }
    }
    if (in.right) {
        if (!solo && style == 0) {
            KaraokeSound().PlayCue(kKaraokeMoveCue, nullptr);
            style = 1;
            StyleButtons(1, 4);
        }
    } else if (in.left) {
        if (!solo && style == 1) {
            KaraokeSound().PlayCue(kKaraokeMoveCue, nullptr);
            style = 0;
            StyleButtons(4, 1);
        }
    } else if (in.cancel || in.mouseRight) {
        KaraokeSound().PlayCue(kKaraokeDecideCue, nullptr);
        state = 1;
        StyleButtons(9, 9);
        MenuAnim(rows[cursor], 12);
        MenuNext(rows[cursor], 4);
        // ChooseSong lights the first button on entry without touching style, so style has to be 0
        // again by then.
        style = 0;
    } else if (in.confirm || in.mouseLeft) {
        KaraokeSound().PlayCue(kKaraokeDecideCue, nullptr);
        state = 2;
        KaraokeHoldHide(Base(25));
        // Made on the first decision and kept until the destructor.
        if (decision == nullptr) {
            vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
            decision = new CSEObj(layout, 26, 1);
            vqd::heap_pop_category();
            decision->m_priority = static_cast<uint16_t>(kMenuSortOrder);
        }
        // A single-style song has style 1 but confirms on the first button, the one that is
        // visible.
        if (solo || style == 0) StyleButtons(13, 1);
        else StyleButtons(1, 13);
    }
}

// A node id is the object index in the high 16 bits and the node number in the low ones. For
// object 9 with row nodes and 850, tier 1 starts at node 35, the base. The digits begin at 36,
// which is hidden, then 37 shows 8 and 38 shows 5.
void KaraokeCSEMusicSelect::ShowFigure(CSEObj* obj, int32_t score, bool sung, const int32_t* firstNodes,
                                       int32_t placeOffset, int32_t nodesPerTier) {
    if (obj == nullptr) return;
    const uint32_t object = static_cast<uint32_t>(obj->GetIndex()) << 16;
    const KaraokeScoreFigure f = KaraokeScoreDigits(score, sung);
    // Shows the whole chosen tier and hides the other two. The loop below must come after it,
    // because it hides the unused places again.
    for (int32_t tier = 0; tier < 3; ++tier)
        for (int32_t n = 0; n < nodesPerTier; ++n)
            obj->SetNodeHidden(object | static_cast<uint32_t>(firstNodes[tier] + n), tier == f.tier ? 0 : 1);
    for (int32_t place = 0; place < 4; ++place) {
        const uint32_t node = object | static_cast<uint32_t>(firstNodes[f.tier] + placeOffset + place);
        if (f.frames[place] < 0) {
            obj->SetNodeHidden(node, 1);
        } else {
            obj->SetNodeHidden(node, 0);
            obj->SetNodeTime(node, static_cast<float>(f.frames[place]));
        }
    }
}

void KaraokeCSEMusicSelect::Draw() {
    PauseHold(base, kBaseObjects);
    // Nothing is drawn, artwork included, until the glyph pages are loaded. A game without a font
    // passes this test and still gets its artwork.
    if (!FontReady()) return;
    const int32_t song = GetChosenSong();
    if (state != 4 && state != 5 && song >= 0 && song < kKaraokeSongCount) {
        PrintAt(Base(13), kSelectTitleNode, KaraokeSongTitle(song));
        ShowFigure(Base(16), SongLast(song), SongSung(song), kScoreTierNodes, 0, 5);
        ShowFigure(Base(15), SongBest(song), SongSung(song), kScoreTierNodes, 0, 5);
        for (int32_t row = 0; row < kKaraokeListRows; ++row) {
            const int32_t entry = Entry(row);
            // A short list has null rows, and entries past count hold no song that could index the
            // records.
            if (rows[row] == nullptr || entry >= count) continue;
            ShowFigure(rows[row], SongBest(list[entry]), SongSung(list[entry]), kRowTierNodes, 1, 6);
            PrintAt(rows[row], kSelectRowTitleNode, KaraokeSongTitle(list[entry]));
        }
    }
    for (int32_t row = 0; row < kKaraokeListRows; ++row) {
        const int32_t entry = Entry(row);
        // The count test comes first, because past it list holds kKaraokeNoSong, which must not
        // index smallTex.
        if (entry >= count || !TextureReady(smallTex[list[entry]])) continue;
        CSprite sprite;
        sprite.SetTextureHandle(smallTex[list[entry]]->texture);
        sprite.SetPosition(rowArt[row][0], rowArt[row][1], kMenuSortOrder);
        sprite.SetSize(128.0f, 128.0f);
        sprite.Draw();
    }
    if (song >= 0 && song < kKaraokeSongCount && TextureReady(largeTex[song])) {
        CSprite sprite;
        sprite.SetTextureHandle(largeTex[song]->texture);
        sprite.SetPosition(bigArt[0], bigArt[1], kMenuSortOrder);
        sprite.SetSize(256.0f, 256.0f);
        sprite.Draw();
    }
    CSEObj* help = Base(25);
    if (help != nullptr && help->IsPlaying() && !help->IsHidden()) {
        PrintAt(help, 0x190004, "<Action:Button_Cross,UI>");
        PrintAt(help, 0x190002, "<Action:Button_Circle,UI>");
    }
}

}  // namespace mng_karaoke
