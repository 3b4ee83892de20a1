/*
 * Points the session telemetry at a local HTTP listener, sends open and close events, then parses
 * the posted bodies and compares keys, values and headers. The fixture sets the endpoint before
 * each of its tests and afterwards closes the session with no endpoint, because an open session is
 * state that outlives a test. An open starts the session and a close ends it, so call order
 * decides what may be posted. The tests without the fixture check number, hash, escape and layout
 * helpers directly, with no network.
 */
#include "src/app/telemetry.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/system/handle.h"
#include "platform/os/guid.h"
#include "platform/os/known_folder.h"
#include "platform/os/registry.h"
#include "platform/store/store.h"
#include "tests/support/http_listener.h"
#include "tests/support/temp_dir.h"

namespace {

using plat::os::RegRoot;

constexpr const char* kCpuKey = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
constexpr const char* kBiosKey = "HARDWARE\\DESCRIPTION\\System\\BIOS";
constexpr const char* kWindowsKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// A failed ASSERT returns from this helper only, so the calling test carries on. Nothing here
// deletes the value again.
void SetMachineString(const char* path, const char* name, const std::string& value) {
    plat::os::RegKey key;
    ASSERT_EQ(plat::os::reg_create_key(RegRoot::LocalMachine, path, &key), plat::os::kRegOk);
    ASSERT_EQ(plat::os::reg_set_string(key, name, value), plat::os::kRegOk);
    plat::os::reg_close_key(&key);
}

struct JsonLine {
    std::string key;
    std::string value;  // as written, escapes kept
};

// Splits the record layout: "{\n", one tab-indented line per field with commas between, "}\n".
std::vector<JsonLine> ParseRecord(const std::string& body) {
    std::vector<JsonLine> lines;
    EXPECT_EQ(body.substr(0, 2), "{\n");
    EXPECT_GE(body.size(), 4u);
    EXPECT_EQ(body.substr(body.size() - 2), "}\n");
    // Cuts two characters off each end. For "{\n\t\"a\": \"b\"\n}\n", 14 characters long,
    // substr(2, 10) leaves the one field line with its newline, and getline yields no empty line
    // after it.
    std::istringstream in(body.substr(2, body.size() - 4));
    std::string line;
    std::vector<std::string> raw;
    while (std::getline(in, line)) raw.push_back(line);
    // Group 2 takes either a plain character or a backslash with the character after it, so an
    // escaped quote does not end the value. Group 3 is the comma, or empty.
    static const std::regex kLine("\t\"([A-Za-z_]+)\": \"((?:[^\"\\\\]|\\\\.)*)\"(,?)");
    for (size_t i = 0; i < raw.size(); ++i) {
        std::smatch m;
        EXPECT_TRUE(std::regex_match(raw[i], m, kLine)) << raw[i];
        // A failed match leaves m empty. The line has already been reported, and skipping it keeps
        // a blank key out of the result.
        if (m.empty()) continue;
        // Every line but the last must end in a comma: of six close fields, indexes 0 to 4 have
        // one and index 5 has none.
        EXPECT_EQ(m[3].str(), i + 1 < raw.size() ? "," : "") << raw[i];
        lines.push_back({m[1].str(), m[2].str()});
    }
    return lines;
}

// Keeps the order of the record, so comparing with a key list catches a missing, extra or moved
// field alike.
std::vector<std::string> Keys(const std::vector<JsonLine>& lines) {
    std::vector<std::string> keys;
    for (const JsonLine& l : lines) keys.push_back(l.key);
    return keys;
}

// A missing key is reported as a failure, which tells it apart from a field such as "crc" that is
// present with an empty value.
std::string Value(const std::vector<JsonLine>& lines, const std::string& key) {
    for (const JsonLine& l : lines) {
        if (l.key == key) return l.value;
    }
    ADD_FAILURE() << "no key " << key;
    return {};
}

// Compares the whole header line, including letter case and the space after the colon.
bool HasHeader(const zelk_test::HttpRequest& r, const std::string& header) {
    for (const std::string& h : r.headers) {
        if (h == header) return true;
    }
    return false;
}

class TelemetryTest : public ::testing::Test {
protected:
    // Runs once for the suite, so a test that cleans libcurl up has to initialise it again for
    // those that follow.
    static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    static void TearDownTestSuite() { curl_global_cleanup(); }
    void SetUp() override {
        plat::os::set_known_folder_root(dir.path());
        DrelmSetEndpoint(listener.address());
    }
    void TearDown() override {
        // Ends any session the test left open without posting it anywhere.
        DrelmSetEndpoint("");
        // Without this, a test that only opens a session would let the first close of the next
        // test post a record.
        SendSessionCloseEvent(kDrelmTimeoutSeconds);
        plat::os::set_known_folder_root("");
    }

    // Both members outlive TearDown, so the folder root and the endpoint are reset before the
    // directory and the listener go away.
    zelk_test::TempDir dir;
    zelk_test::HttpListener listener;
};

const std::vector<std::string> kOpenKeys = {
    "eventID", "eventName", "eventTimeStampClient", "customerGuid", "steamID", "crc", "hwid", "gamecode",
    "sessionID", "system_os", "system_processor", "system_memory", "system_display", "system_display_memory",
};
// The machine fields, "customerGuid" and "crc" belong to the open record only; "sessionID" is what
// ties the two together.
const std::vector<std::string> kCloseKeys = {"eventID", "eventName", "eventTimeStampClient",
                                             "steamID", "gamecode",  "sessionID"};

}  // namespace

TEST_F(TelemetryTest, OpenEventPostsTheMachineRecordAsJsonToTheEventPath) {
    // Holds a quote, a backslash and a tab, so one value exercises three different escapes.
    const std::string cpu = "Test \"Quad\" CPU\\2\t3.0GHz";
    SetMachineString(kCpuKey, "ProcessorNameString", cpu);
    SetMachineString(kWindowsKey, "ProductName", "Linux Test");
    SetMachineString(kWindowsKey, "CurrentBuildNumber", "19045");
    SetMachineString(kWindowsKey, "ProductId", "00000-1");
    SetMachineString(kBiosKey, "BaseBoardProduct", "Board");
    SetMachineString(kBiosKey, "BaseBoardVersion", "1.0");
    SetMachineString(kBiosKey, "BIOSReleaseDate", "01/02/2020");  // no "BIOSVersion"

    SendSessionOpenEvent(1234, -2, kDrelmTimeoutSeconds);  // a Steam ID with bit 63 set

    // Has to be an ASSERT, since the next line indexes the first request.
    ASSERT_TRUE(listener.wait_for(1, 5000));
    const zelk_test::HttpRequest r = listener.requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/event");
    EXPECT_TRUE(HasHeader(r, "Content-Type: application/json"));
    const std::vector<JsonLine> lines = ParseRecord(r.body);
    EXPECT_EQ(Keys(lines), kOpenKeys);
    EXPECT_EQ(Value(lines, "eventID"), "1.21.01");
    EXPECT_EQ(Value(lines, "eventName"), "Game Session-Open");
    EXPECT_TRUE(std::regex_match(Value(lines, "eventTimeStampClient"),
                                 std::regex("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ")));
    EXPECT_EQ(Value(lines, "customerGuid"), "");
    EXPECT_EQ(Value(lines, "steamID"), "-2");
    EXPECT_EQ(Value(lines, "crc"), "");
    EXPECT_EQ(Value(lines, "gamecode"), "1234");
    EXPECT_TRUE(std::regex_match(Value(lines, "sessionID"), std::regex("[0-9a-f]{32}")));
    EXPECT_EQ(Value(lines, "system_os"), "Linux Test (19045)");
    // Quotes, backslashes and control characters of registry texts are escaped.
    EXPECT_EQ(Value(lines, "system_processor"), "Test \\\"Quad\\\" CPU\\\\2\\t3.0GHz");
    // Depends on the machine running the test, so only its form is checked: a positive decimal
    // without leading zeros. The text is then reused to work out the expected hash.
    const std::string memory = Value(lines, "system_memory");
    EXPECT_TRUE(std::regex_match(memory, std::regex("[1-9][0-9]*")));
    EXPECT_EQ(Value(lines, "system_display"), "");
    EXPECT_EQ(Value(lines, "system_display_memory"), "");
    // The unreadable BIOS version enters the hash as "Registry Error".
    const uint64_t hwid = Fnv1a64(cpu + "Board" + "1.0" + "Registry Error" + "01/02/2020" + "00000-1" +
                                  "Linux Test (19045)" + memory);
    // The unsigned hash is written as a signed decimal, so a value with the top bit set shows as
    // negative: 0xFFFFFFFFFFFFFFFE would read "-2".
    EXPECT_EQ(Value(lines, "hwid"), Int64ToDecimal(static_cast<int64_t>(hwid)));
}

TEST_F(TelemetryTest, CloseEventRepeatsTheSessionIdentityOnce) {
    SendSessionOpenEvent(77, 5, kDrelmTimeoutSeconds);
    SendSessionCloseEvent(kDrelmTimeoutSeconds);
    SendSessionCloseEvent(kDrelmTimeoutSeconds);  // the session is already closed
    ASSERT_TRUE(listener.wait_for(2, 5000));
    // Expects the wait to run out: a post from the second close would arrive as a third request.
    EXPECT_FALSE(listener.wait_for(3, 300));
    const std::vector<zelk_test::HttpRequest> requests = listener.requests();
    const std::vector<JsonLine> open = ParseRecord(requests[0].body);
    const std::vector<JsonLine> close = ParseRecord(requests[1].body);
    EXPECT_EQ(requests[1].path, "/event");
    EXPECT_TRUE(HasHeader(requests[1], "Content-Type: application/json"));
    EXPECT_EQ(Keys(close), kCloseKeys);
    EXPECT_EQ(Value(close, "eventID"), "1.22.01");
    EXPECT_EQ(Value(close, "eventName"), "Game Session-Close");
    EXPECT_EQ(Value(close, "steamID"), "5");
    EXPECT_EQ(Value(close, "gamecode"), "77");
    EXPECT_EQ(Value(close, "sessionID"), Value(open, "sessionID"));
}

TEST_F(TelemetryTest, CloseIsSentAfterAFailedOpenAndNotWithoutAnOpen) {
    // The endpoint is already the listener, so a post from this call would count as an extra
    // request below.
    SendSessionCloseEvent(kDrelmTimeoutSeconds);  // no session yet
    DrelmSetEndpoint(zelk_test::unused_loopback_address());
    // The session counts as open even though its record was never delivered, which is why the
    // later close still posts.
    SendSessionOpenEvent(1, 2, kDrelmTimeoutSeconds);  // refused connection, ignored
    DrelmSetEndpoint(listener.address() + "/");  // a trailing slash is not doubled
    SendSessionCloseEvent(kDrelmTimeoutSeconds);
    ASSERT_TRUE(listener.wait_for(1, 5000));
    EXPECT_FALSE(listener.wait_for(2, 300));
    const zelk_test::HttpRequest r = listener.requests()[0];
    EXPECT_EQ(r.path, "/event");
    EXPECT_EQ(Value(ParseRecord(r.body), "eventName"), "Game Session-Close");
}

TEST_F(TelemetryTest, NothingIsPostedWithoutAnEndpoint) {
    DrelmSetEndpoint("");
    SendSessionOpenEvent(1, 2, kDrelmTimeoutSeconds);
    SendSessionCloseEvent(kDrelmTimeoutSeconds);
    EXPECT_FALSE(listener.wait_for(1, 300));
}

// A present but empty value reads as "", distinct from a missing one. 511 characters come back
// whole, while 600 give the error text rather than a shortened string.
TEST_F(TelemetryTest, MissingOrOversizedRegistryValuesReadAsRegistryError) {
    SetMachineString(kBiosKey, "Empty", "");
    SetMachineString(kBiosKey, "Long", std::string(600, 'x'));
    SetMachineString(kBiosKey, "Fits", std::string(511, 'y'));
    EXPECT_EQ(ReadRegistryString(RegRoot::LocalMachine, "NO\\SUCH\\KEY", "X"), "Registry Error");
    EXPECT_EQ(ReadRegistryString(RegRoot::LocalMachine, kBiosKey, "Absent"), "Registry Error");
    EXPECT_EQ(ReadRegistryString(RegRoot::LocalMachine, kBiosKey, "Empty"), "");
    EXPECT_EQ(ReadRegistryString(RegRoot::LocalMachine, kBiosKey, "Long"), "Registry Error");
    EXPECT_EQ(ReadRegistryString(RegRoot::LocalMachine, kBiosKey, "Fits"), std::string(511, 'y'));
}

TEST_F(TelemetryTest, TheServiceThreadReportsTheStoreUserAndApplication) {
    ASSERT_EQ(vqd::handle_table_init(64), 0u);
    plat::store::control().reset();
    plat::store::control().set_running(true);
    // Read as signed 64-bit this is INT64_MIN + 1, the "-9223372036854775807" expected in the open
    // record.
    plat::store::control().set_user_id(0x8000000000000001ull);
    plat::store::control().set_app_id(4321);
    ASSERT_TRUE(plat::store::init());
    // Several whole sessions in a row: start, the thread's open event, stop with the close event.
    constexpr int kSessions = 8;
    // Stopping straight after starting checks that the open event is neither lost nor overtaken by
    // the close, however short the session.
    for (int i = 0; i < kSessions; ++i) {
        DrelmServiceStart();
        DrelmServiceStop();
    }
    ASSERT_TRUE(listener.wait_for(2 * kSessions, 10000));
    const std::vector<zelk_test::HttpRequest> requests = listener.requests();
    for (int i = 0; i < kSessions; ++i) {
        // Requests alternate in order of arrival: session 3 has its open at index 6 and its close
        // at index 7.
        const std::vector<JsonLine> open = ParseRecord(requests[2 * i].body);
        const std::vector<JsonLine> close = ParseRecord(requests[2 * i + 1].body);
        EXPECT_EQ(Value(open, "eventName"), "Game Session-Open") << i;
        EXPECT_EQ(Value(open, "steamID"), "-9223372036854775807") << i;
        EXPECT_EQ(Value(open, "gamecode"), "4321") << i;
        EXPECT_EQ(Value(close, "eventName"), "Game Session-Close") << i;
        EXPECT_EQ(Value(close, "sessionID"), Value(open, "sessionID")) << i;
    }
    DrelmServiceStop();  // a second stop sends nothing more
    EXPECT_FALSE(listener.wait_for(2 * kSessions + 1, 300));
    // Undoes the setup in reverse, with the handle table released last because it was set up
    // first.
    plat::store::shutdown();
    plat::store::control().reset();
    vqd::handle_table_release();
    // DrelmServiceStop cleaned the library up; the remaining tests of the suite run on its initialisation.
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

TEST(TelemetryText, FormatsTheSessionGuidAsThirtyTwoDigits) {
    // The three integers give 8, 4 and 4 digits, highest digit first, and the eight bytes give 16.
    // The leading 0 of the first integer shows that padding is kept.
    const plat::os::Guid g = {0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    EXPECT_EQ(FormatGuidHex(g), "0123456789abcdef0123456789abcdef");
    const plat::os::Guid zero = {};
    EXPECT_EQ(FormatGuidHex(zero), std::string(32, '0'));
}

TEST(TelemetryText, WritesSignedDecimalsAndHashes) {
    EXPECT_EQ(Int64ToDecimal(0), "0");
    EXPECT_EQ(Int64ToDecimal(-1), "-1");
    // INT64_MIN has no positive counterpart in 64 bits, so simply negating it before writing the
    // digits would overflow.
    EXPECT_EQ(Int64ToDecimal(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(Int64ToDecimal(INT64_MAX), "9223372036854775807");
    // With no bytes to mix in, the result is the FNV-1a 64-bit offset basis itself.
    EXPECT_EQ(Fnv1a64(""), 0xCBF29CE484222325ull);
    EXPECT_EQ(Fnv1a64("a"), 0xAF63DC4C8601EC8Cull);
    EXPECT_EQ(Fnv1a64("foobar"), 0x85944171F73967E8ull);
}

TEST(TelemetryText, EscapesJsonStrings) {
    struct Case {
        const char* in;
        const char* want;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"a\"b", "a\\\"b"},
        {"c:\\x", "c:\\\\x"},
        {"l1\nl2\r", "l1\\nl2\\r"},
        {"\x01\x1f", "\\u0001\\u001f"},
        {"\xE3\x81\x82", "\xE3\x81\x82"},
    };
    for (const Case& c : cases) EXPECT_EQ(JsonEscape(c.in), c.want) << c.in;
}

TEST(TelemetryText, LaysOutTheCloseRecord) {
    SessionCloseRecord record;
    const char* keys[] = {"eventID", "eventName", "eventTimeStampClient", "steamID", "gamecode", "sessionID"};
    // Each value is its own index, so a swapped or repeated field shows up in the text. The key
    // array needs at least kSessionCloseFieldCount entries.
    for (int i = 0; i < kSessionCloseFieldCount; ++i) record.fields[i] = {keys[i], std::to_string(i)};
    EXPECT_EQ(BuildSessionCloseJson(record),
              "{\n\t\"eventID\": \"0\",\n\t\"eventName\": \"1\",\n\t\"eventTimeStampClient\": \"2\",\n"
              "\t\"steamID\": \"3\",\n\t\"gamecode\": \"4\",\n\t\"sessionID\": \"5\"\n}\n");
}
