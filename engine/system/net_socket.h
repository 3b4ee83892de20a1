// The engine's small peer-to-peer link for up to four nodes that know each other's addresses in advance:
// one-byte UDP control datagrams to find each other, a TCP stream per pair for reliable messages on two
// channels (0: one message at a time, 1: per-frame data from every peer at once), heartbeats, and a
// listener told of every change. Everything runs on the thread that calls Update.
#pragma once

#include <cstdint>

#include "engine/system/net_ring.h"

constexpr int32_t kVqdNetMaxNodes = 4;
constexpr int32_t kVqdNetMaxMessage = 255;
constexpr uint8_t kVqdNetAnnounce = 0xA5;
constexpr uint8_t kVqdNetAnswer = 0xA6;
constexpr uint8_t kVqdNetLeave = 0xA7;
constexpr uint8_t kVqdNetHeartbeat = 0xAF;
constexpr uint32_t kVqdNetLoopback = 0x0100007F;  // 127.0.0.1 in network byte order
constexpr uint32_t kVqdNetAnyAddress = 0;          // every local interface
// How long a listening node waits for its peer to connect before it gives up for this round.
constexpr uint32_t kVqdNetAcceptTimeoutMs = 1000;

// A node: IPv4 address in network byte order, ports in host order.
struct VqdNetAddress {
    uint32_t ipv4;
    uint16_t udp_port;
    uint16_t tcp_base_port;
};

struct VqdNetConfig {
    int32_t node_count;          // N, 1-4
    VqdNetAddress own;
    VqdNetAddress others[3];     // the other N - 1 nodes
    uint32_t value;              // stored, not used
    // Local interface the sockets bind to (network byte order); every interface unless one is named, so
    // nodes on other machines reach this one. Streams are still taken only from the configured peers.
    uint32_t bind_address = kVqdNetAnyAddress;
};

// Told of link changes; supplied by the user of the socket.
class VqdNetListener {
public:
    virtual ~VqdNetListener() = default;
    virtual void OnStarted() = 0;                // all N nodes present
    virtual void OnStopped() = 0;                // a started link ended
    virtual void OnPeerConnected(int32_t index) = 0;
    virtual void OnPeerLost(int32_t index) = 0;
    virtual void OnHostChanged(int32_t host, int32_t node_count, int32_t old_host) = 0;
};

class VqdNetBase {
public:
    virtual ~VqdNetBase();
    virtual int32_t Initialize(int32_t max_message_length, int32_t node_count) = 0;
    virtual int32_t Shutdown() = 0;
    virtual void SetListener(VqdNetListener* listener);
    virtual int32_t Connect() = 0;
    virtual int32_t Disconnect() = 0;
    virtual int32_t IsStarted() = 0;
    virtual int32_t Update() = 0;
    virtual int32_t Send(int32_t peer, const void* bytes, int32_t length) = 0;
    virtual int32_t Receive(int32_t* peer, void* bytes, int32_t* length) = 0;
    virtual int32_t HasMessage() = 0;
    virtual int32_t SendFrame(const void* bytes, int32_t length) = 0;
    virtual int32_t ReceiveFrames(void* out) = 0;
    virtual int32_t CanSendFrame() = 0;
    virtual int32_t AreFramesReady() = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual int32_t IsHost() = 0;
    virtual int32_t IsLocked() = 0;
    virtual int32_t GetPeerCount() = 0;
    virtual int32_t GetConnectedPeers(int32_t* out) = 0;
    virtual int32_t GetOwnIndex() = 0;

protected:
    VqdNetListener* listener_ = nullptr;  // may be null
};

class VqdNetSocket : public VqdNetBase {
public:
    explicit VqdNetSocket(const VqdNetConfig& config);
    ~VqdNetSocket() override;
    VqdNetSocket(const VqdNetSocket&) = delete;
    VqdNetSocket& operator=(const VqdNetSocket&) = delete;

    // Resets counts, flags, times and the listener; the maximum message length is kept within 0-255.
    // 1 when node_count is below N, else 0.
    int32_t Initialize(int32_t max_message_length, int32_t node_count) override;
    int32_t Shutdown() override;
    void SetListener(VqdNetListener* listener) override;
    // Opens the UDP socket; 0, or 1 on failure.
    int32_t Connect() override;
    int32_t Disconnect() override;
    int32_t IsStarted() override;
    // One frame of network work: receive, handle control datagrams, announce, heartbeats.
    int32_t Update() override;
    // Channel-0 message to one peer (or -1: all); 0, or 1 when the peer is not connected or the length
    // is outside 0-255.
    int32_t Send(int32_t peer, const void* bytes, int32_t length) override;
    // The next channel-0 message (bytes needs room for 255); index 0 and length 0 when none.
    int32_t Receive(int32_t* peer, void* bytes, int32_t* length) override;
    int32_t HasMessage() override;
    // Channel-1 message to all (length -1 or above the maximum: the maximum); 0.
    int32_t SendFrame(const void* bytes, int32_t length) override;
    // One channel-1 message of every connected peer at out + slot x maximum message length (each cut to
    // the maximum); 0, or 1 when not all are there.
    int32_t ReceiveFrames(void* out) override;
    int32_t CanSendFrame() override;
    int32_t AreFramesReady() override;
    void Lock() override;
    void Unlock() override;
    int32_t IsHost() override;
    int32_t IsLocked() override;
    int32_t GetPeerCount() override;
    int32_t GetConnectedPeers(int32_t* out) override;
    int32_t GetOwnIndex() override;

    void tcp_send(int32_t index, const void* bytes, int32_t length);
    void udp_send(int32_t index, const void* bytes, int32_t length);

private:
    // Bytes a stream can hold of one unfinished message: channel, length and 255 bytes.
    static constexpr int32_t kStreamCarry = 2 + kVqdNetMaxMessage;

    struct Peer {
        VqdNetAddress address;
        int32_t tcp_socket;
        int64_t last_seen;
        uint8_t configured;
        uint8_t present;
        uint8_t connected;
        int32_t carried;               // bytes of an unfinished message kept from the last receive
        uint8_t carry[kStreamCarry];
    };

    void poll();
    void receive_datagram();
    bool receive_stream(int32_t index);
    void process_control();
    int32_t stream_setup(int32_t index);
    int32_t stream_listen(int32_t index);
    int32_t stream_connect(int32_t index);
    void update_peer_state();
    void announce();
    void heartbeat();
    void drop_peer(int32_t index);
    void close_stream(int32_t index);
    bool queue_message(vqd::net_ring& queue, const void* bytes, int32_t length);
    uint32_t msec_since(int64_t then) const;

    int32_t node_count_ = 0;
    int32_t present_count_ = 0;
    int32_t own_index_ = 0;
    VqdNetAddress own_{};
    int32_t host_index_ = 0;
    int32_t udp_socket_ = -1;
    Peer peers_[kVqdNetMaxNodes]{};
    int32_t max_message_ = 0;
    uint32_t value_ = 0;
    uint32_t bind_address_ = kVqdNetAnyAddress;
    uint8_t started_ = 0;
    uint8_t locked_ = 0;
    uint8_t open_ = 0;
    int64_t now_ = 0;
    int64_t last_announce_ = 0;
    int64_t last_heartbeat_ = 0;
    int64_t opened_at_ = 0;
    vqd::net_ring control_;
    vqd::net_ring channel0_[kVqdNetMaxNodes];
    vqd::net_ring channel1_[kVqdNetMaxNodes];
};
