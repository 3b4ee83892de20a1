// Usage-session telemetry: a "Game Session-Open" event posted from a short-lived thread when the game loop
// is about to start and a "Game Session-Close" event posted at shutdown, each one JSON object sent over
// HTTP(S) to the configured event endpoint. With no endpoint configured nothing is posted.
#pragma once

#include <cstdint>
#include <string>

namespace plat::os {
struct Guid;
enum class RegRoot;
}  // namespace plat::os

constexpr int32_t kDrelmTimeoutSeconds = 5;
constexpr const char* kDrelmEventPath = "/event";
constexpr const char* kDrelmContentType = "Content-Type: application/json";
constexpr const char* kRegistryError = "Registry Error";
constexpr int32_t kSessionOpenFieldCount = 14;
constexpr int32_t kSessionCloseFieldCount = 6;

struct DrelmField {
    const char* key;
    std::string value;
};

// The open record's fields in their order (keys fixed, values filled by SendSessionOpenEvent).
struct SessionOpenRecord {
    DrelmField fields[kSessionOpenFieldCount];
};
struct SessionCloseRecord {
    DrelmField fields[kSessionCloseFieldCount];
};

// The event endpoint's address (scheme, host and port, e.g. "https://events.example:443"); events go to
// its "/event" path. Empty (the default) turns the telemetry off.
void DrelmSetEndpoint(const std::string& address);
std::string DrelmGetEndpoint();
// The endpoint setting read at start-up: the ZELK_TELEMETRY_ENDPOINT environment value, empty when unset.
constexpr const char* kDrelmEndpointSetting = "ZELK_TELEMETRY_ENDPOINT";
void DrelmLoadEndpointSetting();

// Main thread, before the game loop: initialises the HTTP client library and starts "cservice_drelm::start".
void DrelmServiceStart();
// The service thread: reads the user and application ids from the store and posts the open event.
uint32_t DrelmServiceThread(uint64_t argument);
// Main thread, at shutdown: joins the service thread, posts the close event when a session was opened,
// and cleans up the HTTP client library. Safe when the service was never started.
void DrelmServiceStop();

void SendSessionOpenEvent(int64_t appId, int64_t steamId, int32_t timeoutSeconds);
void SendSessionCloseEvent(int32_t timeoutSeconds);

// A registry text value under the root, or "Registry Error" when it cannot be read.
std::string ReadRegistryString(plat::os::RegRoot root, const char* subKey, const char* valueName);
// The current UTC time as "%Y-%m-%dT%H:%M:%SZ".
std::string FormatUtcTimestamp();
// 32 lower-case hexadecimal digits: data1, data2, data3, then the eight bytes of data4.
std::string FormatGuidHex(const plat::os::Guid& guid);
std::string Int64ToDecimal(int64_t value);
// 64-bit FNV-1a of the text's bytes.
uint64_t Fnv1a64(const std::string& text);

SessionOpenRecord MakeSessionOpenRecord();
SessionCloseRecord MakeSessionCloseRecord();
// "{\n", a tab-indented "key": "value" line per field (commas between), "}\n"; values are escaped.
std::string BuildSessionOpenJson(const SessionOpenRecord& record);
std::string BuildSessionCloseJson(const SessionCloseRecord& record);
// A JSON string body for text: quotes, backslashes and control characters escaped.
std::string JsonEscape(const std::string& text);
