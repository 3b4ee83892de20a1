/*
 * Reports one play session as two HTTP posts that share a GUID and the store ids held in
 * `s_session`. Start initialises libcurl and launches a thread that fills the session, builds the
 * open record and posts it; Stop joins that thread, posts the close record from the same session
 * and cleans up libcurl. Both posts take the same path: record, JSON text, PrepareRequest,
 * PerformRequest. An empty endpoint ends that path in PrepareRequest, before a curl handle exists.
 */
#include "src/app/telemetry.h"

#include <curl/curl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "engine/base/heap.h"
#include "engine/system/thread.h"
#include "platform/os/guid.h"
#include "platform/os/registry.h"
#include "platform/store/store.h"

namespace {

constexpr int32_t kCategoryTemp = 12;
constexpr uint32_t kServiceStackSize = 0x10000;
constexpr size_t kRegistryBufferSize = 512;
constexpr uint64_t kFnvOffsetBasis = 0xCBF29CE484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001B3ull;

constexpr const char* kCpuKey = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
constexpr const char* kBiosKey = "HARDWARE\\DESCRIPTION\\System\\BIOS";
constexpr const char* kWindowsKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// Positions matter: MakeSessionOpenRecord fills values by index, so moving a key here means moving
// its number there. The close list has its own numbering; "steamID" is 4 here but 3 there.
constexpr const char* kOpenKeys[kSessionOpenFieldCount] = {
    "eventID", "eventName", "eventTimeStampClient", "customerGuid", "steamID", "crc", "hwid", "gamecode",
    "sessionID", "system_os", "system_processor", "system_memory", "system_display", "system_display_memory",
};
constexpr const char* kCloseKeys[kSessionCloseFieldCount] = {
    "eventID", "eventName", "eventTimeStampClient", "steamID", "gamecode", "sessionID",
};

// The session: written by the open event (service thread), read by the close event (main thread, after
// the service thread has been joined).
struct DrelmSession {
    // Set once an open event has been attempted, whether or not it was delivered; it is what
    // permits the close event.
    bool opened = false;
    plat::os::Guid guid = {};
    int64_t appId = 0;
    int64_t steamId = 0;
    vqd::engine_handle thread = {};
    // Kept by the main thread alone, like `curlReady`, so Stop knows whether there is a handle to
    // join.
    bool threadStarted = false;
    bool curlReady = false;
};
DrelmSession s_session;

// Guards `s_endpoint`, which the service thread reads through EventUrl while another thread may
// set it.
std::mutex s_endpointLock;
std::string s_endpoint;

// Trailing slashes are dropped because the path brings its own: an address ending in "443//" gives
// "443/event". An empty result means there is nowhere to post.
std::string EventUrl() {
    std::string endpoint = DrelmGetEndpoint();
    if (endpoint.empty()) return {};
    while (!endpoint.empty() && endpoint.back() == '/') endpoint.pop_back();
    return endpoint + kDrelmEventPath;
}

// libcurl takes any return other than the number of bytes offered as a write error and aborts the
// transfer, so the full size is reported although nothing is kept.
size_t DiscardResponse(char*, size_t size, size_t count, void*) { return size * count; }

// A prepared request: the handle with its options and the header list it points to.
struct DrelmRequest {
    CURL* handle = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    std::string url;
};

// Both false returns come before the header list is allocated, so a caller that gets false has
// nothing to release. On true, the caller must pass the request to PerformRequest, which frees the
// handle and the list.
bool PrepareRequest(DrelmRequest& request, std::string json, int32_t timeoutSeconds) {
    request.url = EventUrl();
    if (request.url.empty()) return false;
    // libcurl keeps only the pointer given as CURLOPT_POSTFIELDS, so the text must live in the
    // request until the transfer ends. Don't move the request or change `body` between here and
    // PerformRequest.
    request.body = std::move(json);
    request.handle = curl_easy_init();
    if (request.handle == nullptr) return false;
    request.headers = curl_slist_append(nullptr, kDrelmContentType);
    CURL* h = request.handle;
    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.c_str());
    curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, request.headers);
    // No signals from name resolution on a thread of our own; the answer is not wanted on stdout.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, DiscardResponse);
    return true;
}

// The result is not examined: a lost event is not worth a retry or a message.
void PerformRequest(DrelmRequest& request) {
    if (request.handle != nullptr) {
        curl_easy_perform(request.handle);
        curl_easy_cleanup(request.handle);
    }
    // Freed after the handle, which refers to the list until its cleanup. The reset that follows
    // leaves no stale pointers behind.
    curl_slist_free_all(request.headers);
    request = {};
}

// Physical memory in bytes, as decimal text: 4194304 pages of 4096 bytes give "17179869184".
// sysconf reports failure as -1, which yields "0" here. Both factors are widened before the
// multiplication.
std::string TotalMemoryText() {
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    unsigned long long total = pages > 0 && pageSize > 0
                                   ? static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize)
                                   : 0ull;
    return std::to_string(total);
}

std::string BuildJson(const DrelmField* fields, int32_t count) {
    std::string json = "{\n";
    for (int32_t i = 0; i < count; ++i) {
        json += "\t\"";
        // Keys are written unescaped, so they must not contain quotes, backslashes or control
        // characters.
        json += fields[i].key;
        json += "\": \"";
        json += JsonEscape(fields[i].value);
        // The last field takes no comma, since JSON forbids a trailing one: with 6 fields, indexes
        // 0 to 4 get it and index 5 does not.
        json += i + 1 < count ? "\",\n" : "\"\n";
    }
    json += "}\n";
    return json;
}

}  // namespace

void DrelmSetEndpoint(const std::string& address) {
    std::lock_guard<std::mutex> guard(s_endpointLock);
    s_endpoint = address;
}

// Returns a copy made under the lock, so callers can go on using it while the endpoint changes.
std::string DrelmGetEndpoint() {
    std::lock_guard<std::mutex> guard(s_endpointLock);
    return s_endpoint;
}

void DrelmLoadEndpointSetting() {
    const char* value = std::getenv(kDrelmEndpointSetting);
    // An unset variable comes back as null, which must not reach the std::string constructor.
    // Loading replaces any endpoint set earlier.
    DrelmSetEndpoint(value != nullptr ? value : "");
}

std::string ReadRegistryString(plat::os::RegRoot root, const char* subKey, const char* valueName) {
    plat::os::RegKey key;
    if (plat::os::reg_open_key(root, subKey, &key) != plat::os::kRegOk) return kRegistryError;
    std::string value;
    plat::os::RegResult result = plat::os::reg_query_string(key, valueName, &value);
    // Closed before the result is judged, so both outcomes release the key.
    plat::os::reg_close_key(&key);
    // The value and its terminator must fit the read buffer.
    if (result != plat::os::kRegOk || value.size() >= kRegistryBufferSize) return kRegistryError;
    return value;
}

std::string FormatUtcTimestamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc = {};
    char text[128] = {};
    // If the conversion fails, the zeroed buffer makes the result an empty string.
    if (gmtime_r(&now, &utc) != nullptr) std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string FormatGuidHex(const plat::os::Guid& g) {
    char text[40];
    // Zero padding fixes the width at 8 + 4 + 4 + 16 = 32 digits, without hyphens; with the
    // terminator that fits the 40 bytes.
    std::snprintf(text, sizeof text, "%08lx%04x%04x%02x%02x%02x%02x%02x%02x%02x%02x",
                  static_cast<unsigned long>(g.data1), g.data2, g.data3, g.data4[0], g.data4[1], g.data4[2],
                  g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
    return text;
}

std::string Int64ToDecimal(int64_t value) { return std::to_string(value); }

uint64_t Fnv1a64(const std::string& text) {
    uint64_t hash = kFnvOffsetBasis;
    // Read as unsigned char so that bytes from 0x80 up are not sign-extended into the upper bits
    // of the hash. The multiplication wraps modulo 2^64, as FNV intends.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= kFnvPrime;
    }
    return hash;
}

std::string JsonEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}

// Reads the ids and GUID from `s_session`, so SendSessionOpenEvent must store them first.
SessionOpenRecord MakeSessionOpenRecord() {
    using plat::os::RegRoot;
    SessionOpenRecord record;
    for (int32_t i = 0; i < kSessionOpenFieldCount; ++i) record.fields[i].key = kOpenKeys[i];
    record.fields[0].value = "1.21.01";
    record.fields[1].value = "Game Session-Open";
    record.fields[4].value = Int64ToDecimal(s_session.steamId);
    record.fields[7].value = Int64ToDecimal(s_session.appId);
    record.fields[8].value = FormatGuidHex(s_session.guid);
    record.fields[2].value = FormatUtcTimestamp();

    std::string processor = ReadRegistryString(RegRoot::LocalMachine, kCpuKey, "ProcessorNameString");
    record.fields[10].value = processor;
    std::string memory = TotalMemoryText();
    record.fields[11].value = memory;
    // Product name with the build in brackets, such as "Windows 10 Pro (19045)". A failed read
    // puts "Registry Error" in its place.
    std::string os = ReadRegistryString(RegRoot::LocalMachine, kWindowsKey, "ProductName") + " (" +
                     ReadRegistryString(RegRoot::LocalMachine, kWindowsKey, "CurrentBuildNumber") + ")";
    record.fields[9].value = os;

    std::string board = ReadRegistryString(RegRoot::LocalMachine, kBiosKey, "BaseBoardProduct");
    std::string boardVersion = ReadRegistryString(RegRoot::LocalMachine, kBiosKey, "BaseBoardVersion");
    std::string biosVersion = ReadRegistryString(RegRoot::LocalMachine, kBiosKey, "BIOSVersion");
    std::string biosDate = ReadRegistryString(RegRoot::LocalMachine, kBiosKey, "BIOSReleaseDate");
    std::string productId = ReadRegistryString(RegRoot::LocalMachine, kWindowsKey, "ProductId");
    // The order and the set of joined strings define the id: changing either gives every machine a
    // new one. Memory size and system build take part, so an upgrade of either changes it too, and
    // a failed read contributes its error text.
    uint64_t hwid = Fnv1a64(processor + board + boardVersion + biosVersion + biosDate + productId + os + memory);
    // Printed as signed, so a hash with its top bit set appears as a negative number; all 64 bits
    // set would print "-1".
    record.fields[6].value = Int64ToDecimal(static_cast<int64_t>(hwid));
    return record;
}

SessionCloseRecord MakeSessionCloseRecord() {
    SessionCloseRecord record;
    for (int32_t i = 0; i < kSessionCloseFieldCount; ++i) record.fields[i].key = kCloseKeys[i];
    record.fields[0].value = "1.22.01";
    record.fields[1].value = "Game Session-Close";
    record.fields[2].value = FormatUtcTimestamp();
    record.fields[3].value = Int64ToDecimal(s_session.steamId);
    record.fields[4].value = Int64ToDecimal(s_session.appId);
    record.fields[5].value = FormatGuidHex(s_session.guid);
    return record;
}

std::string BuildSessionOpenJson(const SessionOpenRecord& record) {
    return BuildJson(record.fields, kSessionOpenFieldCount);
}

std::string BuildSessionCloseJson(const SessionCloseRecord& record) {
    return BuildJson(record.fields, kSessionCloseFieldCount);
}

void SendSessionOpenEvent(int64_t appId, int64_t steamId, int32_t timeoutSeconds) {
    s_session.opened = true;
    if (plat::os::create_guid(&s_session.guid) != 0) s_session.guid = {};
    s_session.appId = appId;
    s_session.steamId = steamId;
    // The HTTP client library was initialised on the main thread by DrelmServiceStart.
    DrelmRequest request;
    // The record and JSON are built as an argument, before PrepareRequest checks the endpoint, so
    // the registry is read even when nothing will be posted.
    if (PrepareRequest(request, BuildSessionOpenJson(MakeSessionOpenRecord()), timeoutSeconds)) {
        PerformRequest(request);
    }
}

void SendSessionCloseEvent(int32_t timeoutSeconds) {
    if (!s_session.opened) return;
    // One session, one close event, however often shutdown asks.
    s_session.opened = false;
    DrelmRequest request;
    vqd::heap_push_category(kCategoryTemp, 0);
    // The outcome is held in a variable so that the category is popped on either result, and
    // before the blocking transfer begins.
    bool ready = PrepareRequest(request, BuildSessionCloseJson(MakeSessionCloseRecord()), timeoutSeconds);
    vqd::heap_pop_category();
    if (ready) PerformRequest(request);
}

uint32_t DrelmServiceThread(uint64_t) {
    // Without the store the session is still reported, with ids of 0.
    int64_t steamId = 0;
    int64_t appId = 0;
    if (plat::store::User* user = plat::store::user()) steamId = static_cast<int64_t>(user->user_id());
    if (plat::store::Utils* utils = plat::store::utils()) appId = static_cast<int64_t>(utils->app_id());
    SendSessionOpenEvent(appId, steamId, kDrelmTimeoutSeconds);
    return 0;
}

void DrelmServiceStart() {
    // Done before the thread exists, because global initialisation is not guaranteed to be
    // thread-safe in libcurl. The flag stops a repeated start from initialising twice.
    if (!s_session.curlReady) s_session.curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    s_session.thread = vqd::thread_create(DrelmServiceThread, 0, "cservice_drelm::start", vqd::kThreadAnyProcessor,
                                          vqd::kThreadPriorityNormal, kServiceStackSize);
    s_session.threadStarted = s_session.thread != vqd::kNullHandle;
}

void DrelmServiceStop() {
    // The open request ends within its time-out; joining first means the close event reads a finished
    // session and the library is not cleaned up under a request in flight.
    if (s_session.threadStarted) {
        vqd::thread_join(s_session.thread);
        s_session.thread = {};
        s_session.threadStarted = false;
    }
    // Must stay between the join and the cleanup: it reads what the thread wrote and still needs
    // libcurl. Without an attempted open event it returns at once.
    SendSessionCloseEvent(kDrelmTimeoutSeconds);
    if (s_session.curlReady) {
        curl_global_cleanup();
        s_session.curlReady = false;
    }
}
