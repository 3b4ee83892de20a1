#include "engine/input/input_binding_config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/known_folder.h"
#include "platform/store/store.h"
#include "tests/support/temp_dir.h"

namespace {

const char* const kFolders[2] = {"Orvo", "Varnel4"};

class BindingConfig : public ::testing::Test {
protected:
    void SetUp() override {
        plat::store::control().reset();
        plat::os::set_known_folder_root(temp.path());
        path = temp.path() + "/config/Orvo/Varnel4/input.ini";
    }
    void TearDown() override {
        plat::store::control().reset();
        plat::os::set_known_folder_root("");
    }
    std::string Read() const {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void Write(const std::string& text) const {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    // Replaces the value of one key of one section in the file.
    void SetValue(const std::string& section, const std::string& key, const std::string& value) const {
        std::string text = Read();
        const size_t s = text.find("[" + section + "]\r\n");
        ASSERT_NE(s, std::string::npos) << section;
        const size_t k = text.find("\n" + key + "=", s);
        ASSERT_NE(k, std::string::npos) << key;
        const size_t end = text.find("\r\n", k + 1);
        text.replace(k + 1, end - (k + 1), key + "=" + value);
        Write(text);
    }
    static const InputBinding* Find(const BindingTable& t, int32_t context, int32_t action) {
        for (const InputBinding& b : t.entries[context].bindings)
            if (b.action == action) return &b;
        return nullptr;
    }
    // A context's bindings ordered by action, as a file gives them back.
    static std::vector<InputBinding> ByAction(const ContextBindings& e) {
        std::vector<InputBinding> v = e.bindings;
        std::sort(v.begin(), v.end(), [](const InputBinding& a, const InputBinding& b) { return a.action < b.action; });
        return v;
    }

    zelk_test::TempDir temp;
    std::string path;
};

TEST_F(BindingConfig, NamesResolveExactlyAndFallBackToTheirDefaults) {
    InputBindingConfig config(kFolders);
    struct Context {
        const char* name;
        int32_t id;
    };
    for (const Context c : {Context{"Adventure", 0}, Context{"adventure", 4}, Context{"Hanafuda/oichobaku", 12},
                            Context{"Cabaiku", 36}, Context{" Adventure", 4}, Context{"", 4}})
        EXPECT_EQ(config.GetContextId(c.name), c.id) << c.name;
    struct Action {
        const char* name;
        int32_t id;
    };
    for (const Action a : {Action{"", 153}, Action{"Button_Cross", 155}, Action{"Toogle_Command", 64},
                           Action{"Move_Coursor_Up", 124}, Action{"Minigame_LeftLever_Up_alt", 107},
                           Action{"Button_DPad_All", 181}, Action{"button_cross", 153}})
        EXPECT_EQ(config.GetActionId(a.name), a.id) << a.name;
    EXPECT_EQ(config.GetPadButtonCode("BUTTON_RS_RIGHT"), 23);
    EXPECT_EQ(config.GetPadButtonCode("BUTTON_NONE"), 255);
    EXPECT_EQ(config.GetPadButtonCode("BUTTON_X"), 255);
    EXPECT_STREQ(config.GetContextName(37), "None");
    EXPECT_STREQ(config.GetContextName(-1), "None");
    EXPECT_STREQ(config.GetContextName(29), "TableTenis");
    EXPECT_STREQ(config.GetFileName(), "input.ini");
    for (int32_t id : {2, 3, 4, 32, 33, 34, 36}) EXPECT_FALSE(InputBindingConfig::IsContextInFile(id)) << id;
    for (int32_t id : {0, 1, 35, 37, -1}) EXPECT_TRUE(InputBindingConfig::IsContextInFile(id)) << id;
    config.Close();
    EXPECT_STREQ(config.GetContextName(0), "None");
    EXPECT_EQ(config.GetActionId("Run"), 153);
}

TEST_F(BindingConfig, DefaultTablesHoldTheirSharedAndSwappedEntries) {
    InputBindingConfig config(kFolders);
    const BindingTable& standard = config.DefaultTable();
    const BindingTable& swapped = config.SwappedDefaultTable();
    for (const BindingTable* t : {&standard, &swapped}) {
        EXPECT_EQ(t->entries[4], standard.entries[0]);
        EXPECT_EQ(t->entries[32], standard.entries[0]);
        EXPECT_EQ(t->entries[32].context, 0);
        const InputBinding* rsDown = Find(*t, 24, eInputAction_Button_RS_Down);
        ASSERT_NE(rsDown, nullptr);
        EXPECT_EQ(rsDown->key, 300);
    }
    EXPECT_EQ(standard.entries[12].context, 12);
    EXPECT_EQ(standard.entries[22].context, 22);
    EXPECT_EQ(standard.entries[12].bindings, standard.entries[11].bindings);
    EXPECT_EQ(standard.entries[22].bindings, standard.entries[11].bindings);
    EXPECT_EQ(swapped.entries[1], standard.entries[1]);  // Combat
    // Darts: Circle moves to the bottom face button with Escape.
    EXPECT_EQ(*Find(swapped, 24, eInputAction_Button_Circle), (InputBinding{156, 0, 27}));
    EXPECT_EQ(*Find(swapped, 24, eInputAction_Button_Cross), (InputBinding{155, 1, 'E'}));
    EXPECT_EQ(*Find(standard, 24, eInputAction_Button_Circle), (InputBinding{156, 1, 2}));
    // List sizes: Karaoke has fourteen, Karaoke_UI no Touchpad, SuperFinish drops R3 and L3.
    EXPECT_EQ(standard.entries[8].bindings.size(), 14u);
    EXPECT_EQ(standard.entries[8].bindings[4], (InputBinding{159, 8, 9}));  // Options comes fifth
    EXPECT_EQ(standard.entries[33].bindings.size(), 19u);
    EXPECT_EQ(standard.entries[1].bindings.size(), 20u);
    EXPECT_EQ(standard.entries[34].bindings.size(), 18u);
    EXPECT_EQ(Find(standard, 34, 45)->key, 20);  // Battle_Center_Camera on Caps
    EXPECT_EQ(standard.entries[0].bindings.size(), 24u);
    EXPECT_EQ(standard.entries[0].bindings[20], (InputBinding{4, 20, 259}));
}

TEST_F(BindingConfig, AFreshInstallWritesTheDefaultFileAndTheSensitivitiesWithTheNextSave) {
    {
        InputBindingConfig config(kFolders);
        const std::string text = Read();
        EXPECT_NE(text.find("[Version]\r\nVersionNumber=4\r\n"), std::string::npos);
        EXPECT_NE(text.find("[Combat]"), std::string::npos);
        EXPECT_NE(text.find("Battle_Dodge=\"0,32\""), std::string::npos);
        EXPECT_EQ(text.find("[UI]"), std::string::npos);
        int sections = 0;
        for (size_t at = text.find('['); at != std::string::npos; at = text.find("\n[", at + 1)) ++sections;
        EXPECT_EQ(sections, 31);  // thirty contexts and the version
        EXPECT_EQ(text.find("Sensitivity"), std::string::npos);
        // Read back from the file: the same bindings, in action order.
        EXPECT_EQ(ByAction(config.ActiveTable().entries[0]), ByAction(config.DefaultTable().entries[0]));
    }
    const std::string text = Read();
    EXPECT_NE(text.find("Controller_Sensitivity=50"), std::string::npos);
    EXPECT_NE(text.find("Mouse_Sensitivity=50"), std::string::npos);
}

// Only a file of this version is read: an older one, a newer one and one without a version are all rebuilt
// from the defaults, whatever else they hold.
TEST_F(BindingConfig, AFileOfAnotherVersionIsRebuiltFromTheDefaults) {
    for (const char* version : {"VersionNumber=3", "VersionNumber=5", ""}) {
        { InputBindingConfig config(kFolders); }
        std::string text = Read();
        text.replace(text.find("VersionNumber=4"), 15, version);
        text += "[Stale]\r\nKey=1\r\n";
        Write(text);
        InputBindingConfig config(kFolders);
        const std::string rebuilt = Read();
        EXPECT_NE(rebuilt.find("VersionNumber=4"), std::string::npos) << version;
        EXPECT_EQ(rebuilt.find("[Stale]"), std::string::npos) << version;
        config.Close();
        std::remove(path.c_str());
    }
}

// One changed value of a configurable context: either it loads, or the whole file is thrown away and the
// standard table is in force.
TEST_F(BindingConfig, BindingValuesLoadOrDiscardTheWholeFile) {
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        bool loads;
        int32_t pad, key_code;
    };
    const Case kCases[] = {
        {"Combat", "Battle_Dodge", "\"5,70\"", true, 5, 70},
        {"Combat", "Battle_Dodge", "5,70", true, 5, 70},          // unquoted reads the same
        {"Combat", "Battle_Dodge", "\"32,264\"", true, 32, 264},  // the largest codes
        {"Combat", "Battle_Dodge", "\"5, 70\"", false, 0, 0},     // a blank after the comma
        {"Combat", "Battle_Dodge", "\"-1,32\"", false, 0, 0},
        {"Combat", "Battle_Dodge", "\"33,32\"", false, 0, 0},
        {"Combat", "Battle_Dodge", "\"0,265\"", false, 0, 0},
        {"Combat", "Battle_Dodge", "\"4294967296,32\"", false, 0, 0},  // too large for any code, not wrapped
        {"Combat", "Battle_Dodge", "\"0,4294967328\"", false, 0, 0},
        {"Combat", "Battle_Dodge", "\"\"", false, 0, 0},          // empty: the binding is missing
        {"Combat", "Battle_Dodge", "\"0\"", false, 0, 0},         // no key
        {"Combat", "Battle_Dodge", "\"0,\"", false, 0, 0},
        {"Combat", "Battle_Dodge", "\"0,32,1\"", false, 0, 0},
        // The tables' own "none" codes are out of range, except for the darts game's right stick down.
        {"Combat", "Battle_Dodge", "\"0,300\"", false, 0, 0},
        {"Combat", "Battle_Dodge", "\"255,32\"", false, 0, 0},
        {"Golf", "Button_RS_Down", "\"21,300\"", false, 0, 0},
        {"Darts", "Button_RS_Down", "\"21,300\"", true, 21, 300},
        {"Darts", "Button_RS_Up", "\"20,300\"", false, 0, 0},
    };
    for (const Case& c : kCases) {
        { InputBindingConfig config(kFolders); }
        SetValue(c.section, c.key, c.value);
        InputBindingConfig config(kFolders);
        const int32_t context = config.GetContextId(c.section);
        const int32_t action = config.GetActionId(c.key);
        if (c.loads) {
            const InputBinding* b = Find(config.ActiveTable(), context, action);
            ASSERT_NE(b, nullptr) << c.value;
            EXPECT_EQ(b->pad, c.pad) << c.value;
            EXPECT_EQ(b->key, c.key_code) << c.value;
        } else {
            EXPECT_EQ(config.ActiveTable(), config.DefaultTable()) << c.value;
            const std::string text = Read();
            const size_t from = text.find(std::string("[") + c.section + "]\r\n");
            const std::string section = text.substr(from, text.find("\n[", from + 1) - from);
            EXPECT_EQ(section.find(std::string(c.key) + "=" + c.value + "\r"), std::string::npos) << c.value;
        }
        config.Close();
        std::remove(path.c_str());
    }
}

TEST_F(BindingConfig, AnExtraKeyIsIgnoredAndAMissingOneDiscardsTheFile) {
    { InputBindingConfig config(kFolders); }
    std::string text = Read();
    text.insert(text.find("[Combat]\r\n") + 10, "Not_An_Action=\"1,2\"\r\n");
    Write(text);
    {
        InputBindingConfig config(kFolders);
        EXPECT_EQ(ByAction(config.ActiveTable().entries[1]), ByAction(config.DefaultTable().entries[1]));
        EXPECT_NE(Read().find("Not_An_Action"), std::string::npos);
    }
    text = Read();
    const size_t at = text.find("Battle_Guard=");
    text.erase(at, text.find("\r\n", at) + 2 - at);
    Write(text);
    InputBindingConfig config(kFolders);
    EXPECT_EQ(config.ActiveTable(), config.DefaultTable());
    const std::string rebuilt = Read();
    EXPECT_NE(rebuilt.find("Battle_Guard=\"6,160\""), std::string::npos);
    // The bindings are rewritten over what the file held: a key of no binding stays.
    EXPECT_NE(rebuilt.find("Not_An_Action=\"1,2\""), std::string::npos);
}

// Bindings changed the way the controls page changes them (two buttons or two keys trade places) read back
// as they were saved.
TEST_F(BindingConfig, SavedBindingsReadBackTheSame) {
    BindingTable saved;
    {
        InputBindingConfig config(kFolders);
        std::unique_ptr<BindingTable> table(config.CopyActiveTable());
        for (InputBinding& b : table->entries[0].bindings) {
            if (b.action == eInputAction_Button_Cross) b.pad = 3;
            if (b.action == eInputAction_Button_Triangle) b.pad = 0;
        }
        for (InputBinding& b : table->entries[1].bindings) {
            if (b.action == 46) b.key = 160;  // Combat: Battle_Dodge and Battle_Guard trade keys
            if (b.action == 38) b.key = 32;
        }
        config.SaveBindings(*table);
        EXPECT_EQ(config.ActiveTable(), *table);
        saved = *table;
    }
    EXPECT_NE(Read().find("Battle_Dodge=\"0,160\""), std::string::npos);
    InputBindingConfig config(kFolders);
    for (int32_t i = 0; i < kInputContextCount; ++i) {
        if (!InputBindingConfig::IsContextInFile(i)) continue;
        EXPECT_EQ(ByAction(config.ActiveTable().entries[i]), ByAction(saved.entries[i])) << i;
    }
}

// A saved table that the file cannot hold stays in force until the program ends. The writer keeps the first
// binding of each pad button only, so an action that lost its button keeps the value the file held for it;
// a key of 300 outside the darts game is written as it is and throws the file away at the next start.
TEST_F(BindingConfig, ATableTheFileCannotHoldIsNotWhatTheNextStartReads) {
    struct Case {
        const char* what;
        int32_t context, action;
        int32_t pad, key;  // the changed field's new value, -1 to keep it
        bool defaults;     // the next start falls back to the standard table
        int32_t readPad, readKey;
    };
    const Case kCases[] = {
        {"Massage: Circle on the Cross button", 6, eInputAction_Button_Circle, 0, -1, false, 1, 'W'},
        {"Bowling: L1 without a button", 9, eInputAction_Button_L1, kInputPadButtonNone, -1, false, 6, '3'},
        {"Combat: Battle_Dodge without a key", 1, 46, -1, kInputKeyNone, true, 0, ' '},
    };
    for (const Case& c : kCases) {
        {
            InputBindingConfig config(kFolders);
            std::unique_ptr<BindingTable> table(config.CopyActiveTable());
            for (InputBinding& b : table->entries[c.context].bindings) {
                if (b.action != c.action) continue;
                if (c.pad >= 0) b.pad = c.pad;
                if (c.key >= 0) b.key = c.key;
            }
            config.SaveBindings(*table);
            EXPECT_EQ(config.ActiveTable(), *table) << c.what;
        }
        InputBindingConfig config(kFolders);
        if (c.defaults) {
            EXPECT_EQ(config.ActiveTable(), config.DefaultTable()) << c.what;
        }
        else EXPECT_NE(config.ActiveTable(), config.DefaultTable()) << c.what;  // read from the file
        const InputBinding* b = Find(config.ActiveTable(), c.context, c.action);
        ASSERT_NE(b, nullptr) << c.what;
        EXPECT_EQ(b->pad, c.readPad) << c.what;
        EXPECT_EQ(b->key, c.readKey) << c.what;
        config.Close();
        std::remove(path.c_str());
    }
}

// A binding without an action writes no key: the file holds only named actions.
TEST_F(BindingConfig, ABindingWithoutAnActionIsNotWritten) {
    {
        InputBindingConfig config(kFolders);
        std::unique_ptr<BindingTable> table(config.CopyActiveTable());
        for (InputBinding& b : table->entries[1].bindings)
            if (b.action == 46) b.action = kInputActionNone;  // Combat: Battle_Dodge loses its action
        config.SaveBindings(*table);
    }
    const std::string text = Read();
    EXPECT_EQ(text.find("\nNone="), std::string::npos);  // the name of "no action"
    EXPECT_EQ(text.find("Action_None"), std::string::npos);
    EXPECT_NE(text.find("Battle_Dodge=\"0,32\""), std::string::npos);  // the earlier value stays
}

// A file whose first contexts are fine and a later one is broken: nothing of it is kept.
TEST_F(BindingConfig, ABrokenFileIsNeverHalfApplied) {
    {
        InputBindingConfig config(kFolders);
        std::unique_ptr<BindingTable> table(config.CopyActiveTable());
        for (InputBinding& b : table->entries[0].bindings)
            if (b.action == eInputAction_Button_Cross) b.key = 'Z';
        config.SaveBindings(*table);
    }
    SetValue("Shop", "Button_Cross", "\"0,999\"");
    InputBindingConfig config(kFolders);
    EXPECT_EQ(config.ActiveTable(), config.DefaultTable());
    EXPECT_EQ(Find(config.ActiveTable(), 0, eInputAction_Button_Cross)->key, 'E');
    EXPECT_NE(Read().find("[Adventure]\r\n"), std::string::npos);
    EXPECT_EQ(Read().find("\"0,999\""), std::string::npos);
}

TEST_F(BindingConfig, TheGameLanguageChoosesTheFixedContextsOnly) {
    plat::store::control().set_language("japanese");
    ASSERT_TRUE(plat::store::init());
    {
        InputBindingConfig config(kFolders);
        EXPECT_EQ(Find(config.ActiveTable(), 2, eInputAction_Button_Cross)->pad, 1);
        EXPECT_EQ(Find(config.ActiveTable(), 2, eInputAction_Button_Circle)->pad, 0);
        EXPECT_EQ(Find(config.ActiveTable(), 0, eInputAction_Button_Cross)->pad, 0);  // from the file
        // A fixed context shares its bindings with another but is listed under its own id.
        for (int32_t id : {2, 3, 4, 32, 33, 34, 36}) EXPECT_EQ(config.ActiveTable().entries[id].context, id) << id;
    }
    // After a discarded file the standard table is in force whatever the language.
    SetValue("Combat", "Battle_Dodge", "\"x\"");
    InputBindingConfig config(kFolders);
    EXPECT_EQ(Find(config.ActiveTable(), 2, eInputAction_Button_Cross)->pad, 0);
    plat::store::shutdown();
}

TEST_F(BindingConfig, SensitivitiesAreClampedOnReadingOnly) {
    InputBindingConfig config(kFolders);
    config.SetControllerSensitivity(150, kFolders);
    EXPECT_NE(Read().find("Controller_Sensitivity=150"), std::string::npos);
    EXPECT_EQ(config.GetControllerSensitivity(), 100);
    config.SetMouseSensitivity(-5, kFolders);
    EXPECT_EQ(config.GetMouseSensitivity(), 0);
    config.Close();
    EXPECT_EQ(config.GetControllerSensitivity(), 50);  // no document
}

TEST_F(BindingConfig, ParseIntListCutsAtTheSeparator) {
    struct Case {
        const char* text;
        bool ok;
        int32_t a, b;
    };
    for (const Case c : {Case{"12,34", true, 12, 34}, Case{"7", true, 7, -9}, Case{",5", true, 0, 5},
                         Case{"", false, -9, -9}, Case{"1;2", false, -1, -9},
                         Case{"1,2,x", false, -1, 2}}) {  // a bad character after the last value stored
        int32_t v[2] = {-9, -9};
        EXPECT_EQ(InputBindingConfig::ParseIntList(c.text, v, 2, ','), c.ok) << c.text;
        EXPECT_EQ(v[0], c.a) << c.text;
        EXPECT_EQ(v[1], c.b) << c.text;
    }
}

TEST_F(BindingConfig, KeyConfigurationRowsPerPageAndContext) {
    InputBindingConfig config(kFolders);
    std::unique_ptr<KeyConfigRowTable> rows(config.CopyKeyConfigRows());
    const KeyConfigEntry placeholder{0, {{155, 0, 1}}};
    for (int32_t page = 0; page < 2; ++page) {
        for (int32_t id : {17, 26, 2, 36}) EXPECT_EQ(rows->pages[page][id], placeholder) << page << " " << id;
        const KeyConfigEntry& golf = rows->pages[page][21];
        EXPECT_EQ(golf.context, 21);
        EXPECT_EQ(golf.rows[5].label, 25);
        EXPECT_EQ(golf.rows[6].label, 25);
        for (int32_t i = 7; i < 11; ++i) EXPECT_EQ(golf.rows[i].label, 119);
    }
    const KeyConfigEntry& darts = rows->pages[0][24];
    ASSERT_EQ(darts.rows.size(), 11u);
    for (int32_t i = 2; i < 6; ++i) EXPECT_EQ(darts.rows[i].label, 1);
    for (size_t i = 0; i < darts.rows.size(); ++i) EXPECT_EQ(darts.rows[i].editable, i == 10 ? 0 : 1) << i;
    EXPECT_EQ(rows->pages[0][0].rows[0].editable, 0);
    EXPECT_EQ(rows->pages[1][0].rows[0].editable, 1);
    EXPECT_EQ(rows->pages[1][6].rows.size(), 8u);
    EXPECT_EQ(rows->pages[1][11].rows[4], (KeyConfigRow{156, 21, 1}));
    EXPECT_EQ(rows->pages[0][11].rows[4], (KeyConfigRow{156, 22, 1}));
}

// The settings folders: the roaming folder, then the two names below it, each made on the way; a buffer too
// small for them keeps what fits and is never overrun.
TEST_F(BindingConfig, TheConfigFoldersAreMadeBelowTheRoamingFolder) {
    char folder[260] = {};
    ASSERT_TRUE(GetAppDataFolderUtf8(folder, sizeof folder));
    EXPECT_EQ(std::string(folder), temp.path() + "/config");
    char built[260] = {};
    CreateConfigFolders(built, sizeof built, kFolders);
    EXPECT_EQ(std::string(built), temp.path() + "/config/Orvo/Varnel4");
    EXPECT_TRUE(std::filesystem::is_directory(built));
    char small[8];
    std::memset(small, 'x', sizeof small);
    CreateConfigFolders(small, sizeof small, kFolders);
    EXPECT_LT(std::strlen(small), sizeof small);
    EXPECT_EQ(std::string(small), (temp.path() + "/config").substr(0, sizeof small - 1));
    // A buffer one byte short of the first name: the name would be cut, so no folder is made for it.
    const std::string root = temp.path() + "/config";
    std::vector<char> tight(root.size() + 1 + 4, 'x');  // "/Orvo" without room for its terminator
    CreateConfigFolders(tight.data(), tight.size(), kFolders);
    EXPECT_FALSE(std::filesystem::exists(root + "/Orv"));
    char none[4] = {'a', 'b', 'c', '\0'};
    EXPECT_FALSE(GetAppDataFolderUtf8(none, 0));
    EXPECT_STREQ(none, "abc");  // nothing written without room
}

}  // namespace
