/*
 * Joins a fixed set of nodes over IPv4: UDP datagrams announce, answer, keep alive and say
 * goodbye, while one TCP stream per pair carries the messages. Each Update moves arrived bytes
 * into rings, acts on the control records, then announces and sends heartbeats when they are due.
 * Streams feed two rings per node, one for single messages read by Receive and one for frames that
 * ReceiveFrames takes from all connected nodes together. Initialize clears the listener, so it
 * comes before SetListener and Connect, and Update does no network work until Connect has
 * succeeded.
 */
#include "engine/system/net_socket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "engine/system/debug_output.h"
#include "engine/system/time.h"

namespace {

constexpr int32_t kControlCapacity = 8192;
constexpr int32_t kChannelCapacity = 1024;
constexpr int32_t kDatagramRoom = 256;
constexpr uint32_t kAnnounceMs = 2000;
constexpr uint32_t kHeartbeatMs = 500;
constexpr uint32_t kSilenceMs = 5000;
constexpr int kConnectAttempts = 20;

sockaddr_in make_address(uint32_t ipv4, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = ipv4;
    a.sin_port = htons(port);
    return a;
}

// Sets the caller's descriptor to -1, so a second close does nothing instead of hitting a number
// the system may have handed out again.
void close_socket(int32_t& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Order of the sorted node list: descending by (address as a host-order number, UDP port, TCP base port).
bool sorts_before(const VqdNetAddress& a, const VqdNetAddress& b) {
    const uint32_t ha = ntohl(a.ipv4), hb = ntohl(b.ipv4);
    if (ha != hb) return ha > hb;
    if (a.udp_port != b.udp_port) return a.udp_port > b.udp_port;
    return a.tcp_base_port > b.tcp_base_port;
}

bool same_node(const VqdNetAddress& a, const VqdNetAddress& b) {
    return a.ipv4 == b.ipv4 && a.udp_port == b.udp_port && a.tcp_base_port == b.tcp_base_port;
}

}  // namespace

VqdNetBase::~VqdNetBase() = default;

void VqdNetBase::SetListener(VqdNetListener* listener) { listener_ = listener; }

// --- construction

VqdNetSocket::VqdNetSocket(const VqdNetConfig& config) {
    node_count_ = config.node_count < 1 ? 1 : (config.node_count > kVqdNetMaxNodes ? kVqdNetMaxNodes : config.node_count);
    own_ = config.own;
    value_ = config.value;
    bind_address_ = config.bind_address;

    // Given the same set of addresses, each node sorts its way to the same indexes without
    // exchanging any. They must agree, because stream ports and the choice of who listens are
    // worked out from them.
    VqdNetAddress sorted[kVqdNetMaxNodes];
    sorted[0] = config.own;
    for (int32_t i = 1; i < node_count_; ++i) sorted[i] = config.others[i - 1];
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int32_t i = 0; i + 1 < node_count_; ++i) {
            if (sorts_before(sorted[i + 1], sorted[i])) {
                const VqdNetAddress t = sorted[i];
                sorted[i] = sorted[i + 1];
                sorted[i + 1] = t;
                swapped = true;
            }
        }
    }
    for (int32_t i = 0; i < kVqdNetMaxNodes; ++i) {
        Peer& p = peers_[i];
        p = Peer{};
        // 0 is a valid descriptor, so unused slots need -1 too: Disconnect closes the streams of
        // the whole array.
        p.tcp_socket = -1;
        if (i < node_count_) {
            p.address = sorted[i];
            p.configured = 1;
            if (same_node(sorted[i], own_)) own_index_ = i;
        }
    }
    // The node counts as its own peer, which lets the start count, host choice and frame check
    // treat it like the others.
    peers_[own_index_].present = 1;
    peers_[own_index_].connected = 1;

    control_.allocate(kControlCapacity);
    for (int32_t i = 0; i < node_count_; ++i) {
        channel0_[i].allocate(kChannelCapacity);
        channel1_[i].allocate(kChannelCapacity);
    }
}

VqdNetSocket::~VqdNetSocket() {
    // Can still call OnStopped, so a listener that is set must outlive this object or be taken off
    // first.
    Disconnect();
    control_.release();
    for (int32_t i = 0; i < kVqdNetMaxNodes; ++i) {
        channel0_[i].release();
        channel1_[i].release();
    }
}

// Returns 1 when node_count is below the configured number; the state is reset and the message
// limit set even then.
int32_t VqdNetSocket::Initialize(int32_t max_message_length, int32_t node_count) {
    present_count_ = 0;
    host_index_ = 0;
    started_ = locked_ = open_ = 0;
    now_ = last_announce_ = last_heartbeat_ = opened_at_ = 0;
    listener_ = nullptr;
    // A message carries at most 255 bytes: a larger maximum would not fit the length byte.
    max_message_ = max_message_length < 0 ? 0 : (max_message_length > kVqdNetMaxMessage ? kVqdNetMaxMessage : max_message_length);
    return node_count < node_count_ ? 1 : 0;
}

int32_t VqdNetSocket::Shutdown() { return Disconnect(); }

void VqdNetSocket::SetListener(VqdNetListener* listener) { listener_ = listener; }

int32_t VqdNetSocket::Connect() {
    int32_t fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        vqd::debug_print("VqdNetSocket::Connect ERROR socket\n");
        return 1;
    }
    const sockaddr_in local = make_address(bind_address_, own_.udp_port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0) {
        vqd::debug_print("VqdNetSocket::Connect ERROR bind\n");
        close_socket(fd);
        return 1;
    }
    udp_socket_ = fd;
    opened_at_ = vqd::time_counter();
    if (listener_) listener_->OnPeerConnected(own_index_);
    open_ = 1;
    return 0;
}

int32_t VqdNetSocket::Disconnect() {
    for (int32_t i = 0; i < node_count_; ++i) {
        if (i == own_index_ || !peers_[i].present) continue;
        // Sent three times because a datagram can get lost and no reply is awaited; this must
        // happen before the UDP socket closes.
        for (int k = 0; k < 3; ++k) udp_send(i, &kVqdNetLeave, 1);
        peers_[i].present = peers_[i].connected = 0;
    }
    close_socket(udp_socket_);
    for (int32_t i = 0; i < kVqdNetMaxNodes; ++i) {
        close_stream(i);
        if (i != own_index_) peers_[i].present = peers_[i].connected = 0;
    }
    // Remembered before the flags are cleared, so OnStopped comes only after a real start and the
    // listener already sees the socket as stopped.
    const bool had_started = started_ != 0;
    started_ = locked_ = open_ = 0;
    if (had_started && listener_) listener_->OnStopped();
    return 0;
}

int32_t VqdNetSocket::IsStarted() { return started_; }

// --- one frame

uint32_t VqdNetSocket::msec_since(int64_t then) const {
    // A time later than this frame's would turn into a huge unsigned difference and look like a
    // long silence.
    if (then > now_) return 0;
    return vqd::time_ticks_to_msec(static_cast<uint64_t>(now_ - then));
}

int32_t VqdNetSocket::Update() {
    now_ = vqd::time_counter();
    if (!open_) return 0;
    poll();
    if (control_.used_bytes > 2) process_control();
    if (!started_) announce();
    heartbeat();
    return 0;
}

void VqdNetSocket::poll() {
    pollfd fds[1 + kVqdNetMaxNodes];
    int32_t slot_of[1 + kVqdNetMaxNodes];
    nfds_t count = 0;
    if (udp_socket_ >= 0) {
        fds[count] = pollfd{udp_socket_, POLLIN, 0};
        slot_of[count++] = -1;
    }
    for (int32_t i = 0; i < node_count_; ++i) {
        if (peers_[i].tcp_socket < 0) continue;
        fds[count] = pollfd{peers_[i].tcp_socket, POLLIN, 0};
        slot_of[count++] = i;
    }
    if (count == 0 || ::poll(fds, count, 0) <= 0) return;
    for (nfds_t k = 0; k < count; ++k) {
        if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        if (slot_of[k] < 0) {
            // More than 256 free means at least 257, the largest record: 2 header bytes and 255 of
            // data. Without that room the datagram waits in the system's buffer for a later frame.
            if (control_.free_bytes > kDatagramRoom) receive_datagram();
        } else if (!receive_stream(slot_of[k])) {
            drop_peer(slot_of[k]);  // the stream ended or failed
        }
    }
}

void VqdNetSocket::receive_datagram() {
    uint8_t data[kDatagramRoom];
    sockaddr_in from{};
    socklen_t from_length = sizeof(from);
    const ssize_t got = ::recvfrom(udp_socket_, data, sizeof(data), MSG_DONTWAIT,
                                   reinterpret_cast<sockaddr*>(&from), &from_length);
    if (got < 0) return;
    int32_t slot = -1;
    for (int32_t i = 0; i < node_count_; ++i) {
        if (peers_[i].address.ipv4 == from.sin_addr.s_addr && peers_[i].address.udp_port == ntohs(from.sin_port)) {
            slot = i;
            break;
        }
    }
    if (slot < 0) {
        vqd::debug_print("Unknown packet\n");
        return;
    }
    // Only the first byte is a command: a datagram too long for the record's length byte is cut.
    const int32_t length = got > kVqdNetMaxMessage ? kVqdNetMaxMessage : static_cast<int32_t>(got);
    if (control_.free_bytes < length + 2) return;
    const uint8_t header[2] = {static_cast<uint8_t>(length), static_cast<uint8_t>(slot)};
    control_.write(header, 2);
    control_.write(data, length);
}

// Receives what the stream holds behind the unfinished message of the last frame and queues every
// complete message; false when the stream ended or failed.
bool VqdNetSocket::receive_stream(int32_t index) {
    Peer& p = peers_[index];
    // An unfinished message leaves at most 256 bytes here, so kStreamCarry must be larger: a
    // request for 0 bytes would return 0 and be taken for the end of the stream.
    const ssize_t got = ::recv(p.tcp_socket, p.carry + p.carried, static_cast<size_t>(kStreamCarry - p.carried),
                               MSG_DONTWAIT);
    if (got == 0) return false;
    if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    int32_t have = p.carried + static_cast<int32_t>(got);
    int32_t at = 0;
    while (have - at >= 2) {
        const uint8_t channel = p.carry[at];
        const int32_t length = p.carry[at + 1];
        // With 5 bytes at hand, channel 0 and length 4, the message needs 6, so it stays until the
        // next byte arrives.
        if (have - at < 2 + length) break;
        queue_message(channel == 0 ? channel0_[index] : channel1_[index], p.carry + at + 2, length);
        at += 2 + length;
    }
    std::memmove(p.carry, p.carry + at, static_cast<size_t>(have - at));
    p.carried = have - at;
    return true;
}

// Queues (length, bytes) whole, or drops it when the queue is full.
bool VqdNetSocket::queue_message(vqd::net_ring& queue, const void* bytes, int32_t length) {
    // The extra 1 is the length byte; testing both together keeps push and write from leaving half
    // a message that would shift every later one.
    if (queue.free_bytes < length + 1) return false;
    queue.push(static_cast<uint8_t>(length));
    queue.write(bytes, length);
    return true;
}

void VqdNetSocket::process_control() {
    while (control_.used_bytes > 2) {
        const int32_t length = control_.peek(0);
        if (control_.used_bytes < length + 2) break;
        const int32_t slot = control_.peek(1);
        uint8_t data[kVqdNetMaxMessage];
        control_.skip(2);
        control_.read(data, length);
        if (length == 0 || slot < 0 || slot >= node_count_) continue;
        switch (data[0]) {
            case kVqdNetAnnounce:
                // While locked, an announcement gets no answer and no stream; answers to this
                // node's own announcements still count.
                if (locked_) break;
                // The answer makes the other node start its half of the stream while this one
                // falls through to its own.
                udp_send(slot, &kVqdNetAnswer, 1);
                [[fallthrough]];
            case kVqdNetAnswer:
                // The stream comes first; only a node with a stream counts as present.
                if (stream_setup(slot) == 0) {
                    peers_[slot].present = 1;
                    update_peer_state();
                }
                break;
            case kVqdNetLeave:
                drop_peer(slot);
                break;
            case kVqdNetHeartbeat:
                // Stream data does not refresh this time; a peer stays alive by its heartbeats.
                peers_[slot].last_seen = now_;
                break;
            default:
                break;
        }
    }
}

// --- streams

int32_t VqdNetSocket::stream_setup(int32_t index) {
    if (index < 0 || index >= kVqdNetMaxNodes) return 1;
    if (peers_[index].connected) return 0;
    // Of two nodes, the one of higher index listens and the other connects.
    const int32_t fd = own_index_ > index ? stream_listen(index) : stream_connect(index);
    if (fd < 0) return 1;
    Peer& p = peers_[index];
    p.tcp_socket = fd;
    p.connected = 1;
    p.carried = 0;
    // Starts the silence count now; an old value could get the peer dropped at the next heartbeat.
    p.last_seen = now_;
    if (listener_) listener_->OnPeerConnected(index);
    return 0;
}

// Waits a bounded time for the configured peer to connect; connections from any other address are
// refused. The stream's socket, or -1.
int32_t VqdNetSocket::stream_listen(int32_t index) {
    int32_t listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) return -1;
    const int reuse = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
    // Node 2 listens for node 1 on its own base port plus 1, and node 1 connects to that same
    // number, so each peer has a separate port here.
    const sockaddr_in local = make_address(bind_address_, static_cast<uint16_t>(own_.tcp_base_port + index));
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0 || ::listen(listener, 1) != 0) {
        close_socket(listener);
        return -1;
    }
    int32_t stream = -1;
    const int64_t start = vqd::time_counter();
    for (;;) {
        // Counted from one fixed start, so refused connections and interrupted polls do not extend
        // the wait. Update stands still meanwhile.
        const uint32_t waited = vqd::time_ticks_to_msec(static_cast<uint64_t>(vqd::time_counter() - start));
        if (waited >= kVqdNetAcceptTimeoutMs) break;
        pollfd pfd{listener, POLLIN, 0};
        if (::poll(&pfd, 1, static_cast<int>(kVqdNetAcceptTimeoutMs - waited)) <= 0) continue;
        sockaddr_in from{};
        socklen_t from_length = sizeof(from);
        const int32_t fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&from), &from_length, SOCK_CLOEXEC);
        if (fd < 0) continue;
        if (from.sin_addr.s_addr == peers_[index].address.ipv4) {
            stream = fd;
            break;
        }
        ::close(fd);  // not the node this port is meant for
    }
    close_socket(listener);
    return stream;
}

int32_t VqdNetSocket::stream_connect(int32_t index) {
    int32_t fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const Peer& p = peers_[index];
    const sockaddr_in remote = make_address(p.address.ipv4, static_cast<uint16_t>(p.address.tcp_base_port + own_index_));
    // The other node may not be listening yet, so a refusal is met with another try. When all 20
    // fail the peer stays absent, and until the start a later announcement can begin the exchange
    // again.
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&remote), sizeof(remote)) == 0) return fd;
        // A failed connect leaves the socket unusable for another attempt: start over with a fresh one.
        ::close(fd);
        vqd::sleep(1);
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
    }
    close_socket(fd);
    return -1;
}

void VqdNetSocket::close_stream(int32_t index) {
    close_socket(peers_[index].tcp_socket);
    // Otherwise half a message of the old stream would be joined to the first bytes of the next
    // one.
    peers_[index].carried = 0;
}

void VqdNetSocket::drop_peer(int32_t index) {
    // A peer that is not present is left alone, so a repeated leave, or a failure after it,
    // reports the loss once.
    if (index < 0 || index >= kVqdNetMaxNodes || index == own_index_ || !peers_[index].present) return;
    close_stream(index);
    // Cleared before the update, which counts present nodes, and before OnPeerLost, so the
    // listener finds the new host already chosen.
    peers_[index].present = peers_[index].connected = 0;
    update_peer_state();
    if (listener_) listener_->OnPeerLost(index);
}

void VqdNetSocket::update_peer_state() {
    int32_t count = 0;
    int32_t first = -1;
    for (int32_t i = 0; i < node_count_; ++i) {
        if (!peers_[i].present) continue;
        ++count;
        if (first < 0) first = i;
    }
    const int32_t old_host = host_index_;
    // The lowest present index is host after the start: with node 0 gone and 1 and 2 left, it is
    // 1. Before the start the host is 0, which is also the lowest index at the moment every node
    // is present.
    host_index_ = started_ && first >= 0 ? first : 0;
    present_count_ = count;
    if (host_index_ != old_host && listener_) listener_->OnHostChanged(host_index_, node_count_, old_host);
    // Only Initialize and Disconnect clear the flag, so losing peers does not lead to a second
    // OnStarted.
    if (count == node_count_ && !started_) {
        started_ = 1;
        if (listener_) listener_->OnStarted();
    }
}

void VqdNetSocket::announce() {
    if (msec_since(last_announce_) <= kAnnounceMs) return;
    for (int32_t i = 0; i < node_count_; ++i)
        if (peers_[i].configured && !peers_[i].present) udp_send(i, &kVqdNetAnnounce, 1);
    last_announce_ = now_;
}

// Works once more than 500 ms have passed: a peer whose last heartbeat is over 5,000 ms old, about
// ten missed ones, is dropped, and the other connected peers get one from this node.
void VqdNetSocket::heartbeat() {
    if (msec_since(last_heartbeat_) <= kHeartbeatMs) return;
    for (int32_t i = 0; i < node_count_; ++i) {
        if (i == own_index_ || !peers_[i].connected) continue;
        if (msec_since(peers_[i].last_seen) > kSilenceMs) {
            drop_peer(i);
            continue;
        }
        udp_send(i, &kVqdNetHeartbeat, 1);
    }
    last_heartbeat_ = now_;
}

void VqdNetSocket::tcp_send(int32_t index, const void* bytes, int32_t length) {
    if (index < 0 || index >= kVqdNetMaxNodes || peers_[index].tcp_socket < 0 || !peers_[index].configured) {
        vqd::debug_print("VqdNetSocket::tcp_send: ERROR\n");
        return;
    }
    const uint8_t* from = static_cast<const uint8_t*>(bytes);
    // Loops because send may take only part of the bytes. The stream sockets block, so a peer that
    // stops reading can hold up the caller.
    for (int32_t done = 0; done < length;) {
        // No signal for a stream the peer has closed: the failure is reported like any other.
        const ssize_t put = ::send(peers_[index].tcp_socket, from + done, static_cast<size_t>(length - done), MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            vqd::debug_print("VqdNetSocket::tcp_send: ERROR send (to=%d)\n", index);
            drop_peer(index);
            return;
        }
        done += static_cast<int32_t>(put);
    }
}

void VqdNetSocket::udp_send(int32_t index, const void* bytes, int32_t length) {
    if (udp_socket_ < 0 || index < 0 || index >= kVqdNetMaxNodes || !peers_[index].configured) {
        vqd::debug_print("VqdNetSocket::udp_send: ERROR\n");
        return;
    }
    const sockaddr_in to = make_address(peers_[index].address.ipv4, peers_[index].address.udp_port);
    if (::sendto(udp_socket_, bytes, static_cast<size_t>(length), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to),
                 sizeof(to)) < 0)
        vqd::debug_print("VqdNetSocket::udp_send: ERROR sendto (to=%d)\n", index);
}

// --- channels

int32_t VqdNetSocket::Send(int32_t peer, const void* bytes, int32_t length) {
    if (length < 0 || length > kVqdNetMaxMessage) return 1;
    uint8_t message[2 + kVqdNetMaxMessage];
    // Stream form: channel, length, bytes. The receiving node's receive_stream puts channel 0 into
    // the queue that Receive reads.
    message[0] = 0;
    message[1] = static_cast<uint8_t>(length);
    if (length > 0) std::memcpy(message + 2, bytes, static_cast<size_t>(length));
    if (peer == -1) {
        queue_message(channel0_[own_index_], bytes, length);
        for (int32_t i = 0; i < node_count_; ++i)
            if (i != own_index_ && peers_[i].connected) tcp_send(i, message, length + 2);
        return 0;
    }
    if (peer == own_index_) {
        queue_message(channel0_[own_index_], bytes, length);
        return 0;
    }
    if (peer < 0 || peer >= node_count_ || !peers_[peer].connected) return 1;
    tcp_send(peer, message, length + 2);
    return 0;
}

// Gives the oldest message of the lowest slot that has one, and returns 0 even when there is none.
// An empty message also gives length 0, so HasMessage must be asked first to tell them apart. The
// destination needs room for 255 bytes.
int32_t VqdNetSocket::Receive(int32_t* peer, void* bytes, int32_t* length) {
    if (peer) *peer = 0;
    if (length) *length = 0;
    for (int32_t i = 0; i < node_count_; ++i) {
        vqd::net_ring& q = channel0_[i];
        if (q.used_bytes == 0) continue;
        const int32_t n = q.pop();
        if (peer) *peer = i;
        if (length) *length = n;
        q.read(bytes, n);
        return 0;
    }
    return 0;
}

int32_t VqdNetSocket::HasMessage() {
    for (int32_t i = 0; i < node_count_; ++i)
        if (channel0_[i].used_bytes > 0) return 1;
    return 0;
}

int32_t VqdNetSocket::SendFrame(const void* bytes, int32_t length) {
    // A length out of range is replaced by the maximum: with a maximum of 64, both -1 and 100 send
    // 64 bytes, and the source must hold that many.
    if (length < 0 || length > max_message_) length = max_message_;
    uint8_t message[2 + kVqdNetMaxMessage];
    message[0] = 1;
    message[1] = static_cast<uint8_t>(length);
    if (length > 0) std::memcpy(message + 2, bytes, static_cast<size_t>(length));
    // The node's own frame waits in its queue like a peer's; ask CanSendFrame first, as a full
    // queue does not take it.
    queue_message(channel1_[own_index_], bytes, length);
    for (int32_t i = 0; i < node_count_; ++i)
        if (i != own_index_ && peers_[i].connected) tcp_send(i, message, length + 2);
    return 0;
}

// Takes one frame from each connected node and puts it at index times the maximum: with a maximum
// of 64, node 2 starts at byte 128. Places of unconnected nodes and the rest behind a short frame
// stay as they were. Returns 1 and takes nothing while a frame is missing.
int32_t VqdNetSocket::ReceiveFrames(void* out) {
    if (!AreFramesReady()) return 1;
    uint8_t* at = static_cast<uint8_t*>(out);
    for (int32_t i = 0; i < node_count_; ++i, at += max_message_) {
        if (!peers_[i].connected) continue;
        vqd::net_ring& q = channel1_[i];
        const int32_t n = q.pop();
        // A peer's frame longer than this node's maximum is cut to its place in the output.
        const int32_t kept = n < max_message_ ? n : max_message_;
        q.read(at, kept);
        // Removes the cut part too, so the next pop finds a length byte.
        q.skip(n - kept);
    }
    return 0;
}

// A frame takes at most 256 of the 1,024 bytes, so three of the longest fit before this returns 0:
// the 256 then free are not above 257.
int32_t VqdNetSocket::CanSendFrame() { return channel1_[own_index_].free_bytes > 2 + kVqdNetMaxMessage ? 1 : 0; }

int32_t VqdNetSocket::AreFramesReady() {
    // The node's own slot counts as connected, so it must have queued its own frame as well;
    // unconnected peers hold nobody up.
    for (int32_t i = 0; i < node_count_; ++i)
        if (peers_[i].connected && channel1_[i].used_bytes == 0) return 0;
    return 1;
}

void VqdNetSocket::Lock() { locked_ = 1; }
void VqdNetSocket::Unlock() { locked_ = 0; }
int32_t VqdNetSocket::IsHost() { return own_index_ == host_index_ ? 1 : 0; }
int32_t VqdNetSocket::IsLocked() { return locked_; }
int32_t VqdNetSocket::GetPeerCount() { return present_count_; }

int32_t VqdNetSocket::GetConnectedPeers(int32_t* out) {
    int32_t k = 0;
    for (int32_t i = 0; i < node_count_; ++i)
        if (peers_[i].connected && out) out[k++] = i;
    return node_count_;
}

int32_t VqdNetSocket::GetOwnIndex() { return own_index_; }
