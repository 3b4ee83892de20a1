/*
 * Drives network nodes, mostly over real loopback sockets, in three settings: a node alone, a node
 * against a peer whose UDP and TCP sockets the test works by hand, and two nodes on two threads.
 * The usual path is that the test sends bytes, gives them a moment to arrive, then calls Update,
 * which reads them, opens or drops the TCP link and reports to the listener. UDP carries the
 * control commands; TCP carries messages and frames, each behind a channel byte and a length byte.
 * Of two nodes, the one with index 0 connects and the other listens.
 */
#include "engine/system/net_socket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/system/time.h"

namespace {

// Already in network byte order for a little-endian machine: 0x0100007F lies in memory as 7F 00 00
// 01. The constants go into sin_addr as they are, without htonl.
constexpr uint32_t kHostA = 0x0100007F;  // 127.0.0.1
constexpr uint32_t kHostB = 0x0200007F;  // 127.0.0.2
constexpr uint32_t kHostC = 0x0300007F;  // 127.0.0.3: another address of this machine, no node's own

using Clock = std::chrono::steady_clock;

// A port that is free on loopback right now.
uint16_t free_port(int type) {
    const int fd = ::socket(AF_INET, type, 0);
    // The port stays 0, so bind lets the system choose one and getsockname reads it back. The
    // socket is closed before the return, so a later call may get the same port.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = kHostA;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t n = sizeof(a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(fd);
    return ntohs(a.sin_port);
}

// Two consecutive free TCP ports (a node listens on its base + the peer's index).
uint16_t free_tcp_base() {
    for (;;) {
        const uint16_t p = free_port(SOCK_STREAM);
        if (p < 65000) return p;
    }
}

sockaddr_in address(uint32_t ip, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = ip;
    a.sin_port = htons(port);
    return a;
}

int bound_socket(int type, uint32_t ip, uint16_t port) {
    const int fd = ::socket(AF_INET, type, 0);
    const int one = 1;
    // Lets the bind succeed on a port that still has old connections in TIME_WAIT. With port 0 the
    // address is fixed and the system picks the port.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    const sockaddr_in a = address(ip, port);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof(a)), 0) << port;
    return fd;
}

bool readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    // poll also wakes for a closed or failed connection, so true does not mean there is data; a
    // recv that then returns 0 means the other side closed.
    return ::poll(&p, 1, ms) > 0;
}

// Turns each callback into a line of text, so a test can compare the whole sequence of events at
// once or look for one of them with saw. The vector has no lock: each node gets its own recorder,
// filled by the thread that runs the node.
struct Recorder : VqdNetListener {
    std::vector<std::string> events;
    void OnStarted() override { events.push_back("started"); }
    void OnStopped() override { events.push_back("stopped"); }
    void OnPeerConnected(int32_t i) override { events.push_back("connected " + std::to_string(i)); }
    void OnPeerLost(int32_t i) override { events.push_back("lost " + std::to_string(i)); }
    void OnHostChanged(int32_t h, int32_t n, int32_t old) override {
        events.push_back("host " + std::to_string(h) + " " + std::to_string(n) + " " + std::to_string(old));
    }
    bool saw(const std::string& e) const {
        for (const auto& x : events)
            if (x == e) return true;
        return false;
    }
};

class NetSocket : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(vqd::time_init(), 0u); }
};

TEST_F(NetSocket, IndicesFollowTheDescendingAddressOrder) {
    VqdNetConfig config{};
    config.node_count = 2;
    config.own = {htonl(0x0A000001), 5000, 6000};       // 10.0.0.1
    config.others[0] = {htonl(0x0A000002), 5000, 6000};  // 10.0.0.2
    VqdNetSocket low(config);
    EXPECT_EQ(low.GetOwnIndex(), 1);  // the larger address has index 0

    VqdNetConfig four{};
    four.node_count = 4;
    four.own = {kHostA, 7001, 100};
    four.others[0] = {kHostA, 7003, 100};
    four.others[1] = {kHostA, 7001, 200};
    four.others[2] = {kHostB, 7000, 100};
    VqdNetSocket node(four);
    EXPECT_EQ(node.GetOwnIndex(), 3);  // after 127.0.0.2, port 7003, then tcp 200 before 100
    // The node count passed here must match the config: 3 against 4 is refused with 1, and the
    // right count returns 0.
    EXPECT_EQ(node.Initialize(64, 3), 1);
    EXPECT_EQ(node.Initialize(64, 4), 0);
    int32_t peers[4] = {-1, -1, -1, -1};
    // The call returns 4 although only one node is connected, so the return value does not tell
    // how many entries are valid.
    EXPECT_EQ(node.GetConnectedPeers(peers), 4);
    EXPECT_EQ(peers[0], 3);  // only the own slot is connected
    EXPECT_EQ(peers[1], -1);
}

TEST_F(NetSocket, OwnFrameIsReadableAtOnceWithoutPeers) {
    VqdNetConfig config{};
    config.node_count = 2;
    config.own = {kHostA, 1, 1};
    config.others[0] = {kHostB, 1, 1};
    VqdNetSocket node(config);
    node.Initialize(8, 2);
    EXPECT_EQ(node.CanSendFrame(), 1);
    EXPECT_EQ(node.SendFrame("abcdefghijkl", -1), 0);  // -1 sends the maximum, 8 bytes
    EXPECT_EQ(node.AreFramesReady(), 1);
    char frames[16] = {};
    EXPECT_EQ(node.ReceiveFrames(frames), 0);
    const int own = node.GetOwnIndex();
    // Frames lie at index times frame size. This node has the smaller address and so index 1,
    // which puts its frame at byte 8.
    EXPECT_EQ(std::string(frames + own * 8, 8), "abcdefgh");
    EXPECT_EQ(node.ReceiveFrames(frames), 1);  // nothing left

    EXPECT_EQ(node.Send(1 - own, "x", 1), 1);  // the other node is not connected
    EXPECT_EQ(node.Send(own, "me", 2), 0);
    // The length is one byte on the stream, so 255 is the most a message can hold. The call must
    // refuse 256 before it reads the text, which is only five bytes long with its terminator.
    EXPECT_EQ(node.Send(own, "long", 256), 1);
    EXPECT_EQ(node.HasMessage(), 1);
    int32_t from = -1, length = -1;
    char text[255];
    node.Receive(&from, text, &length);
    EXPECT_EQ(from, own);
    EXPECT_EQ(std::string(text, static_cast<size_t>(length)), "me");
    node.Receive(&from, text, &length);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(from, 0);
}

TEST_F(NetSocket, DisconnectBeforeTheStartDoesNotReportAStop) {
    VqdNetConfig config{};
    config.node_count = 2;
    config.own = {kHostA, free_port(SOCK_DGRAM), free_tcp_base()};
    config.others[0] = {kHostB, 1, 1};
    VqdNetSocket node(config);
    Recorder rec;
    node.Initialize(16, 2);
    node.SetListener(&rec);
    ASSERT_EQ(node.Connect(), 0);
    node.Update();
    EXPECT_EQ(node.Disconnect(), 0);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"connected " + std::to_string(node.GetOwnIndex())}));
}

TEST_F(NetSocket, UnknownSendersArePrintedAndIgnored) {
    VqdNetConfig config{};
    config.node_count = 2;
    config.own = {kHostA, free_port(SOCK_DGRAM), free_tcp_base()};
    config.others[0] = {kHostA, free_port(SOCK_DGRAM), free_tcp_base()};
    VqdNetSocket node(config);
    node.Initialize(16, 2);
    ASSERT_EQ(node.Connect(), 0);
    // The stray socket has the configured peer's address and differs from it only in the port the
    // system gave it, so the address alone must not identify a sender.
    const int stray = bound_socket(SOCK_DGRAM, kHostA, 0);
    const sockaddr_in to = address(kHostA, config.own.udp_port);
    ::sendto(stray, &kVqdNetAnnounce, 1, 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    ASSERT_TRUE(readable(stray, 0) || true);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    testing::internal::CaptureStderr();
    node.Update();
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Unknown packet\n"), std::string::npos) << printed;
    EXPECT_FALSE(readable(stray, 50));  // no answer
    EXPECT_EQ(node.GetPeerCount(), 0);
    ::close(stray);
}

// A node at 127.0.0.2 (index 0, it connects) and a hand-driven peer at 127.0.0.1 (index 1) whose UDP
// socket and TCP listener the test works directly.
class NetSocketWithFakePeer : public NetSocket {
protected:
    void SetUp() override {
        NetSocket::SetUp();
        config_.node_count = 2;
        config_.own = {kHostB, free_port(SOCK_DGRAM), free_tcp_base()};
        config_.others[0] = {kHostA, free_port(SOCK_DGRAM), free_tcp_base()};
        config_.bind_address = kHostB;
        node_ = std::make_unique<VqdNetSocket>(config_);
        node_->Initialize(32, 2);
        node_->SetListener(&rec_);
        // Everything below rests on index 0: that is the side that connects, so the test listens
        // and accepts.
        ASSERT_EQ(node_->GetOwnIndex(), 0);
        ASSERT_EQ(node_->Connect(), 0);
        udp_ = bound_socket(SOCK_DGRAM, kHostA, config_.others[0].udp_port);
        listen_ = bound_socket(SOCK_STREAM, kHostA, config_.others[0].tcp_base_port);  // base + node index 0
        // A backlog of 1 lets the kernel finish the handshake before anyone calls accept. The node
        // can therefore connect inside Update while the test, on the same thread, accepts only
        // afterwards.
        ASSERT_EQ(::listen(listen_, 1), 0);
    }
    void TearDown() override {
        // Destroys the node while its listener still exists. Members go in reverse order of
        // declaration, so without this rec_ would be gone before node_.
        node_.reset();
        for (int fd : {udp_, listen_, stream_})
            if (fd >= 0) ::close(fd);
    }
    void datagram(std::initializer_list<uint8_t> bytes) {
        const std::vector<uint8_t> v(bytes);
        const sockaddr_in to = address(kHostB, config_.own.udp_port);
        ::sendto(udp_, v.data(), v.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
        // The sender is udp_, bound to the peer's configured address and port; the sleep lets the
        // datagram arrive before the caller's next Update.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Answers drained from the node.
    int answers() {
        int n = 0;
        uint8_t b[256];
        // Ends after 20 ms of silence. Other kinds of datagram are read and thrown away too, so a
        // test cannot look for one after this call.
        while (readable(udp_, 20)) {
            const ssize_t got = ::recv(udp_, b, sizeof(b), 0);
            if (got > 0 && b[0] == kVqdNetAnswer) ++n;
        }
        return n;
    }
    void start_link() {
        datagram({kVqdNetAnnounce});
        node_->Update();
        ASSERT_EQ(node_->IsStarted(), 1);
        ASSERT_TRUE(readable(listen_, 1000));
        stream_ = ::accept(listen_, nullptr, nullptr);
        ASSERT_GE(stream_, 0);
    }
    void stream(const std::string& bytes) {
        ASSERT_EQ(::send(stream_, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    VqdNetConfig config_{};
    std::unique_ptr<VqdNetSocket> node_;
    Recorder rec_;
    int udp_ = -1, listen_ = -1, stream_ = -1;
};

TEST_F(NetSocketWithFakePeer, AnnouncementIsAnsweredAndTheStreamStartsTheLink) {
    start_link();
    EXPECT_EQ(answers(), 1);
    // The count includes the node itself: 2 with one peer, 1 once that peer is lost, and 0 before
    // the link starts.
    EXPECT_EQ(node_->GetPeerCount(), 2);
    EXPECT_EQ(rec_.events, (std::vector<std::string>{"connected 0", "connected 1", "started"}));
    EXPECT_EQ(node_->IsHost(), 1);
    int32_t peers[4];
    EXPECT_EQ(node_->GetConnectedPeers(peers), 2);
    EXPECT_EQ(peers[1], 1);
    // The peer's own announcement arriving again changes nothing: the stream is up.
    datagram({kVqdNetAnswer});
    node_->Update();
    EXPECT_EQ(rec_.events.size(), 3u);
    node_->Disconnect();
    EXPECT_TRUE(rec_.saw("stopped"));
    uint8_t leave[4];
    int leaves = 0;
    while (readable(udp_, 20))
        if (::recv(udp_, leave, sizeof(leave), 0) == 1 && leave[0] == kVqdNetLeave) ++leaves;
    // Disconnect sends the leave command three times, so one lost datagram does not keep the peer
    // from hearing it.
    EXPECT_EQ(leaves, 3);
}

TEST_F(NetSocketWithFakePeer, OnlyTheFirstByteOfAControlDatagramIsTheCommand) {
    // Were the datagram read as a list of commands, the two announcements behind the heartbeat
    // would be answered and start the link.
    datagram({kVqdNetHeartbeat, kVqdNetAnnounce, kVqdNetAnnounce});
    node_->Update();
    EXPECT_EQ(answers(), 0);
    EXPECT_EQ(node_->IsStarted(), 0);
    datagram({kVqdNetAnnounce, kVqdNetHeartbeat, 0});
    node_->Update();
    EXPECT_EQ(answers(), 1);
    EXPECT_EQ(node_->IsStarted(), 1);
}

TEST_F(NetSocketWithFakePeer, LockedNodeDoesNotAnswer) {
    node_->Lock();
    EXPECT_EQ(node_->IsLocked(), 1);
    datagram({kVqdNetAnnounce});
    node_->Update();
    EXPECT_EQ(answers(), 0);
    EXPECT_EQ(node_->GetPeerCount(), 0);
    node_->Unlock();
    datagram({kVqdNetAnnounce});
    node_->Update();
    // Exactly one answer follows, so the announcement that arrived under the lock is not answered
    // late.
    EXPECT_EQ(answers(), 1);
}

TEST_F(NetSocketWithFakePeer, MessagesSplitOverReceivesAreReassembled) {
    start_link();
    // Channel 0, length 5, then only two of the five bytes; the explicit size is needed because
    // the text starts with a zero byte.
    stream(std::string("\0\5he", 4));
    node_->Update();
    EXPECT_EQ(node_->HasMessage(), 0);
    // Twelve bytes in three parts: llo completes hello, then comes a whole message ok on channel
    // 0, then the frame abc on channel 1.
    stream(std::string("llo\0\2ok\1\3abc", 12));
    node_->Update();
    int32_t from = -1, length = 0;
    char text[255];
    ASSERT_EQ(node_->HasMessage(), 1);
    node_->Receive(&from, text, &length);
    EXPECT_EQ(from, 1);
    EXPECT_EQ(std::string(text, static_cast<size_t>(length)), "hello");
    node_->Receive(&from, text, &length);
    EXPECT_EQ(std::string(text, static_cast<size_t>(length)), "ok");
    // Channel 1: the peer's frame and our own make the set complete.
    node_->SendFrame("mine", 4);
    char frames[64] = {};
    ASSERT_EQ(node_->ReceiveFrames(frames), 0);
    EXPECT_EQ(std::string(frames, 4), "mine");
    EXPECT_EQ(std::string(frames + 32, 3), "abc");
    // A whole 255-byte message in one piece.
    stream(std::string("\0\xFF", 2) + std::string(255, 'z'));
    node_->Update();
    node_->Receive(&from, text, &length);
    EXPECT_EQ(length, 255);
    // What the node sends arrives framed on the stream.
    EXPECT_EQ(node_->Send(1, "yo", 2), 0);
    std::string got;
    // TCP may deliver the bytes in pieces, so they are gathered until all ten are there or 500 ms
    // pass in silence: six for the frame mine and four for the message yo.
    while (got.size() < 10 && readable(stream_, 500)) {
        char chunk[16];
        const ssize_t n = ::recv(stream_, chunk, sizeof(chunk), 0);
        if (n <= 0) break;
        got.append(chunk, static_cast<size_t>(n));
    }
    EXPECT_EQ(got, std::string("\1\4mine\0\2yo", 10));
}

TEST_F(NetSocketWithFakePeer, ClosedStreamDropsThePeer) {
    start_link();
    ::close(stream_);
    // Keeps TearDown from closing the same number again, which by then may belong to another
    // descriptor.
    stream_ = -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    node_->Update();
    EXPECT_TRUE(rec_.saw("lost 1"));
    EXPECT_EQ(node_->GetPeerCount(), 1);
    EXPECT_EQ(node_->Send(1, "x", 1), 1);
}

TEST_F(NetSocketWithFakePeer, LeaveDropsThePeer) {
    start_link();
    datagram({kVqdNetLeave});
    node_->Update();
    EXPECT_EQ(rec_.events.back(), "lost 1");
    EXPECT_EQ(node_->GetPeerCount(), 1);
}

TEST_F(NetSocketWithFakePeer, SilentPeerIsDroppedAfterFiveSeconds) {
    start_link();
    const auto start = Clock::now();
    while (!rec_.saw("lost 1") && Clock::now() - start < std::chrono::seconds(8)) {
        node_->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(rec_.saw("lost 1"));
    // The clock starts only after start_link has returned, a little later than the node last heard
    // from the peer, hence 4900 ms and not 5000.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(4900));
}

// The node at 127.0.0.1 has index 1 and listens for its peer, configured at 127.0.0.2.
TEST_F(NetSocket, ListenerAcceptsOnlyTheConfiguredPeerAndGivesUpInTime) {
    VqdNetConfig config{};
    config.node_count = 2;
    config.own = {kHostA, free_port(SOCK_DGRAM), free_tcp_base()};
    config.others[0] = {kHostB, free_port(SOCK_DGRAM), free_tcp_base()};
    VqdNetSocket node(config);
    Recorder rec;
    node.Initialize(16, 2);
    node.SetListener(&rec);
    ASSERT_EQ(node.GetOwnIndex(), 1);
    ASSERT_EQ(node.Connect(), 0);
    const int udp = bound_socket(SOCK_DGRAM, kHostB, config.others[0].udp_port);
    const sockaddr_in node_udp = address(kHostA, config.own.udp_port);
    const sockaddr_in node_tcp = address(kHostA, config.own.tcp_base_port);  // base + peer index 0

    // Connects from `from` until `until`; counts the connections the node closed on us.
    auto intruder = [&](uint32_t from, std::atomic<int>* refused, std::atomic<bool>* stop) {
        // Runs on its own thread because Update does not return while the node waits for its peer.
        // A connect fails as long as the node is not listening, and is tried again after 5 ms.
        while (!stop->load()) {
            const int fd = bound_socket(SOCK_STREAM, from, 0);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&node_tcp), sizeof(node_tcp)) == 0) {
                char b;
                // Readable with a recv of 0 means the node closed the connection. A connection
                // still open and silent after 300 ms counts as accepted, but only the configured
                // address ends its loop that way; the other goes on until stop is set.
                if (readable(fd, 300) && ::recv(fd, &b, 1, 0) == 0) ++*refused;
                else if (from == kHostB) stop->store(true);  // accepted and left open
            }
            ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };

    std::atomic<int> refused{0};
    std::atomic<bool> stop{false};
    std::thread wrong(intruder, kHostA, &refused, &stop);
    ::sendto(udp, &kVqdNetAnswer, 1, 0, reinterpret_cast<const sockaddr*>(&node_udp), sizeof(node_udp));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto start = Clock::now();
    node.Update();  // listens, refuses the intruder, gives up
    const auto waited = Clock::now() - start;
    stop = true;
    wrong.join();
    EXPECT_GE(refused.load(), 1);
    EXPECT_GE(waited, std::chrono::milliseconds(kVqdNetAcceptTimeoutMs - 50));
    EXPECT_LT(waited, std::chrono::milliseconds(kVqdNetAcceptTimeoutMs + 1000));
    EXPECT_EQ(node.IsStarted(), 0);
    EXPECT_EQ(node.GetPeerCount(), 0);

    // The configured peer's address is let in.
    std::atomic<int> refused_right{0};
    std::atomic<bool> stop_right{false};
    std::thread right(intruder, kHostB, &refused_right, &stop_right);
    ::sendto(udp, &kVqdNetAnswer, 1, 0, reinterpret_cast<const sockaddr*>(&node_udp), sizeof(node_udp));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    node.Update();
    right.join();  // ends once its connection was taken and kept
    EXPECT_EQ(refused_right.load(), 0);
    EXPECT_EQ(node.IsStarted(), 1);
    EXPECT_TRUE(rec.saw("connected 0"));
    EXPECT_TRUE(rec.saw("started"));
    node.Disconnect();
    ::close(udp);
}

// A node left to its default binding is reached at any address of its machine, not just the one it
// names as its own: the peer's answer datagram and its stream both arrive through 127.0.0.3.
TEST_F(NetSocket, ADefaultNodeIsReachedOnEveryInterface) {
    // bind_address stays 0 here, which is INADDR_ANY, whereas the fixture with the hand-driven
    // peer sets it to one address.
    VqdNetConfig config{};
    config.node_count = 2;
    config.own = {kHostA, free_port(SOCK_DGRAM), free_tcp_base()};
    config.others[0] = {kHostB, free_port(SOCK_DGRAM), free_tcp_base()};
    VqdNetSocket node(config);
    Recorder rec;
    node.Initialize(16, 2);
    node.SetListener(&rec);
    ASSERT_EQ(node.GetOwnIndex(), 1);
    ASSERT_EQ(node.Connect(), 0);
    const int udp = bound_socket(SOCK_DGRAM, kHostB, config.others[0].udp_port);
    const sockaddr_in node_udp = address(kHostC, config.own.udp_port);
    const sockaddr_in node_tcp = address(kHostC, config.own.tcp_base_port);  // base + peer index 0
    std::atomic<bool> taken{false};
    std::thread peer([&] {
        const auto until = Clock::now() + std::chrono::milliseconds(kVqdNetAcceptTimeoutMs + 500);
        while (!taken.load() && Clock::now() < until) {
            const int fd = bound_socket(SOCK_STREAM, kHostB, 0);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&node_tcp), sizeof(node_tcp)) == 0) {
                char b;
                if (!(readable(fd, 300) && ::recv(fd, &b, 1, 0) == 0)) taken.store(true);
            }
            ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    ::sendto(udp, &kVqdNetAnswer, 1, 0, reinterpret_cast<const sockaddr*>(&node_udp), sizeof(node_udp));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    node.Update();
    peer.join();
    EXPECT_TRUE(taken.load());
    EXPECT_EQ(node.IsStarted(), 1);
    EXPECT_TRUE(rec.saw("connected 0"));
    node.Disconnect();
    ::close(udp);
}

// Two real nodes, each on its own thread as two programs would run them.
TEST_F(NetSocket, TwoNodesOnLoopbackBothStartAndExchangeMessages) {
    // Both nodes share one address, so the ports decide who gets index 0. That can differ from run
    // to run, which is why the checks go through own and not through a fixed index.
    VqdNetConfig a{}, b{};
    a.node_count = b.node_count = 2;
    a.own = b.others[0] = {kHostA, free_port(SOCK_DGRAM), free_tcp_base()};
    b.own = a.others[0] = {kHostA, free_port(SOCK_DGRAM), free_tcp_base()};
    if (a.own.udp_port == b.own.udp_port) GTEST_SKIP() << "ports collided";

    // Two meeting points for the threads: neither sends before both links are up, and neither
    // leaves before both have read, unless a wait runs out of time.
    std::atomic<int> started{0}, exchanged{0};
    std::atomic<bool> a_left{false};
    struct Result {
        Recorder rec;
        std::string message;
        std::string frames[2];
        int own = -1;
    } result[2];

    auto run = [&](const VqdNetConfig& config, Result* out, bool leaves) {
        VqdNetSocket node(config);
        node.Initialize(8, 2);
        node.SetListener(&out->rec);
        out->own = node.GetOwnIndex();
        if (node.Connect() != 0) return;
        auto pump_until = [&](auto done) {
            const auto start = Clock::now();
            // The 15 s limit lets a failed exchange end in failed checks and not in a hang.
            while (!done() && Clock::now() - start < std::chrono::seconds(15)) {
                node.Update();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        };
        pump_until([&] { return node.IsStarted() != 0; });
        ++started;
        // Goes on calling Update while it waits, so the node still serves the peer that is not
        // ready yet.
        pump_until([&] { return started.load() == 2; });
        const std::string text = "from " + std::to_string(out->own);
        node.Send(1 - out->own, text.data(), static_cast<int32_t>(text.size()));
        node.SendFrame(leaves ? "AAAAAAAA" : "BBBBBBBB", -1);
        pump_until([&] { return node.HasMessage() && node.AreFramesReady(); });
        char buffer[255];
        int32_t from = -1, length = 0;
        node.Receive(&from, buffer, &length);
        out->message = std::to_string(from) + ":" + std::string(buffer, static_cast<size_t>(length));
        char frames[16] = {};
        if (node.ReceiveFrames(frames) == 0) {
            out->frames[0] = std::string(frames, 8);
            out->frames[1] = std::string(frames + 8, 8);
        }
        ++exchanged;
        pump_until([&] { return exchanged.load() == 2; });
        if (leaves) {
            node.Disconnect();
            a_left = true;
        } else {
            // a_left alone is not enough: the leave has to be taken in by an Update here before
            // the event is recorded.
            pump_until([&] { return a_left.load() && out->rec.saw("lost " + std::to_string(1 - out->own)); });
        }
    };
    // std::thread copies its arguments, so the configs go in by std::cref; they and result outlive
    // both threads because of the joins below.
    std::thread ta(run, std::cref(a), &result[0], true);
    std::thread tb(run, std::cref(b), &result[1], false);
    ta.join();
    tb.join();

    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const Result& r = result[k];
        const int other = result[1 - k].own;
        EXPECT_TRUE(r.rec.saw("started"));
        EXPECT_TRUE(r.rec.saw("connected " + std::to_string(other)));
        EXPECT_EQ(r.message, std::to_string(other) + ":from " + std::to_string(other));
        // Thread 0 sends the A frame, so it lies at that node's index in both results, the
        // sender's own copy included.
        EXPECT_EQ(r.frames[result[0].own], "AAAAAAAA");
        EXPECT_EQ(r.frames[result[1].own], "BBBBBBBB");
    }
    EXPECT_TRUE(result[0].rec.saw("stopped"));
    EXPECT_TRUE(result[1].rec.saw("lost " + std::to_string(result[0].own)));
}

}  // namespace
