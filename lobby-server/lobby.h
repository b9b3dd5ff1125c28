// The lobby's protocol state, apart from any socket: the peers that are
// connected, the rooms their hosts registered, entry requests with their
// password check and the reservations made while a room is in a battle, and
// the visitor counters. The server feeds it each peer's arrival, checked
// frames and departure, and carries out what it asks through LobbyTransport.
// The room list is encoded once per change, at most once a rebuild interval,
// and that one buffer is queued for every peer that asks for it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/net/catalog.h"
#include "game/net/frame.h"
#include "lobby-server/event_log.h"
#include "lobby-server/lobby_config.h"
#include "lobby-server/metrics.h"
#include "lobby-server/room_board.h"
#include "lobby-server/room_directory.h"
#include "lobby-server/visitor_store.h"

namespace bkm::lobby {

using PeerId = uint64_t;
// Whole encoded frames that many peers' send queues share.
using SharedFrames = std::shared_ptr<const std::vector<uint8_t>>;

// What the lobby asks of the server.
class LobbyTransport {
 public:
  virtual ~LobbyTransport() = default;
  virtual void Send(PeerId peer, uint16_t kind, const Body& body) = 0;
  virtual void SendFrames(PeerId peer, const SharedFrames& frames) = 0;
  // A buffer to share between send queues, counted against the server's
  // send budget while it lives.
  virtual SharedFrames Share(std::vector<uint8_t> frames) = 0;
  // Connects back to `address` (network byte order) on the room port within
  // the probe timeout; the answer comes as Lobby::OnProbeResult. False when
  // no probe can be started now.
  virtual bool StartProbe(PeerId peer, uint32_t address) = 0;
  // Milliseconds on a steady clock.
  virtual uint64_t NowMs() = 0;
  virtual CivilDate Today() = 0;
};

enum class FrameVerdict {
  kTaken,
  kBroken,  // the peer broke the protocol: it is closed
};

class Lobby {
 public:
  Lobby(const LobbyConfig& config, VisitorStore& visitors, EventLog& log, LobbyTransport& transport, RoomBoard& board,
        LobbyMetrics& metrics, RoomDirectory& directory);

  // A new connection: the lobby speaks first, with its version.
  void OnConnected(PeerId peer, uint32_t address);
  FrameVerdict OnFrame(PeerId peer, const FrameView& frame);
  // The connection ended; its room and its reservation end with it.
  void OnDisconnected(PeerId peer);
  void OnProbeResult(PeerId peer, bool reachable);
  // Every rebuild interval: a changed list is encoded and published, the
  // lists waiting for it are sent, old wrong-entry records are dropped.
  void Tick();
  // The other lobbies' rooms changed (lobby_cluster.cpp).
  void OnOthersChanged();
  // This lobby's connections and players to the other lobbies.
  void ReportPresence();

  // The peer has said its name (the handshake is over).
  bool Identified(PeerId peer) const;
  // The peer hosts a registered room (it is never idle).
  bool HostsRoom(PeerId peer) const;
  size_t Connections() const { return peers_.size(); }
  size_t RoomCount() const { return rooms_.size(); }
  // The counters the game's lobby window shows, from what is kept in memory.
  LobbyCounters Counters() const;

 private:
  struct Peer {
    uint32_t address = 0;
    bool identified = false;
    bool probing = false;
    std::string name;
    uint16_t room = 0;         // the room it hosts, or 0
    uint16_t reservation = 0;  // the room it waits to enter, or 0
    uint64_t lastListMs = 0;
    bool listed = false;       // it has been sent a list
    bool waitsForList = false; // until the changed list is encoded
    // Requests that came before the name, taken once it comes.
    std::vector<std::pair<uint16_t, Body>> early;
  };
  struct Room {
    PeerId host = 0;
    bool listed = false;  // its settings have come
    RoomSetting setting{};
    uint16_t players = 1;
    uint32_t state = kLobbyBeforeBattle;
    std::vector<PeerId> reservations;
    uint16_t admitted = 0;  // let in from reservations, not yet among the players
  };
  struct WrongEntries {
    uint64_t sinceMs = 0;
    uint32_t count = 0;
  };

  FrameVerdict OnName(PeerId id, Peer& peer, BodyBytes body);
  FrameVerdict OnRequest(PeerId id, Peer& peer, const FrameView& frame);
  FrameVerdict Defer(Peer& peer, const FrameView& frame);
  void OnListRequest(PeerId id, Peer& peer);
  void SendList(PeerId id);
  void RebuildList();
  void ServeListWaiters();
  void OnRegister(PeerId id, Peer& peer);
  bool RefusedForRooms(PeerId id, const Peer& peer);
  void RefuseRegistration(PeerId id, const Peer& peer, const std::string& reason, const std::string& why);
  bool LockedOut(uint32_t address, uint16_t room);
  void CountWrongEntry(uint32_t address, uint16_t room);
  void OnRoomSetting(PeerId id, Peer& peer, BodyBytes body);
  void OnRoomState(PeerId id, Peer& peer, BodyBytes body);
  void OnEntry(PeerId id, Peer& peer, BodyBytes body);
  void Answer(PeerId peer, uint32_t allowed, uint32_t address);
  void AdmitReserved(Room& room);
  void CancelReservation(PeerId id, Peer& peer);
  void CloseRoom(uint16_t roomId);
  size_t RoomsOf(uint32_t address) const;
  void ListChanged() { listDirty_ = true; }
  void CheckStore();
  void PublishRooms();
  std::string Who(PeerId id, const Peer& peer) const;

  // The rooms of the other lobbies (lobby_cluster.cpp).
  void Mirror(uint16_t roomId);
  bool EnterElsewhere(PeerId id, Peer& peer, const LobbyEntryRequest& request);
  void CancelElsewhere(PeerId id, uint16_t roomId);
  // The other lobbies' rooms as entries of the list, numbered on from `sequence`.
  std::vector<LobbyRoomEntry> OtherEntries(uint32_t& sequence) const;
  void AppendOthers(std::vector<PublicRoom>& rooms) const;

  const LobbyConfig& config_;
  VisitorStore& visitors_;
  EventLog& log_;
  LobbyTransport& transport_;
  RoomBoard& board_;
  LobbyMetrics& metrics_;
  RoomDirectory& directory_;
  std::map<PeerId, Peer> peers_;
  std::map<uint16_t, Room> rooms_;  // by id, which is also registration order
  // This lobby's players waiting for rooms of other lobbies, by room id.
  std::map<uint16_t, std::vector<PeerId>> waitingElsewhere_;
  std::map<uint32_t, size_t> roomsByAddress_;
  std::set<uint32_t> probingAddresses_;
  std::map<std::pair<uint32_t, uint16_t>, WrongEntries> wrongEntries_;  // by address and room
  size_t inLobby_ = 0;  // identified peers that host no room

  SharedFrames list_;  // the encoded entries of the list
  bool listDirty_ = true;
  uint64_t listBuiltMs_ = 0;
  std::vector<PeerId> listWaiters_;

  // The visit counts as last read, so that a list costs no database read.
  VisitorCounts visits_;
  CivilDate visitsDate_;
  std::set<std::string> loggedStoreErrors_;
};

// The state a host reports (its SessionState, 3 during a count down) as the
// list shows it.
uint32_t ListedState(uint32_t sessionState);

// The address in dotted form.
std::string DottedAddress(uint32_t networkOrder);

}  // namespace bkm::lobby
