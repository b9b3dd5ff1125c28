// The attacks that a public lobby meets, each run against a fresh bkm-lobby
// (the program named on the command line, so that an older build can be
// measured the same way) over loopback from addresses 127.x.y.z of their own;
// each prints what the attack achieved. Not a test: a record of figures.
//   lobby_attack_scenario [PATH-TO-bkm-lobby]
#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lobby-server/testing/lobby_peer.h"
#include "lobby-server/testing/lobby_process.h"
#include "lobby-server/testing/test_server.h"

namespace {

using bkm::lobby::testing::ProcessCpuTicks;
using bkm::lobby::testing::ProcessStatusKb;
using bkm::lobby::testing::LobbyPeer;
using bkm::lobby::testing::Loopback;
using bkm::lobby::testing::Verdict;
using Clock = std::chrono::steady_clock;

// Default path set at build time. main replaces it with the first argument before any scenario
// runs, and both NewLobby and the child that Lobby forks read it from here.
const char* program = BKM_LOBBY_PROGRAM;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
// Packs three octets into the low 24 bits, so each must stay below 256 or it spills into its
// neighbour. At(9, 1, 5) is 590085, which stands for 127.9.1.5.
int At(int b, int c, int d) { return (b << 16) | (c << 8) | d; }  // 127.b.c.d

// Room ports on many loopback addresses at one port number, all taken (and
// closed) by one thread.
class RoomPorts {
 public:
  // The first socket binds port 0 and lets the kernel choose; every later one binds that same
  // number on its own address, because a lobby takes a single --room-port. An address that fails
  // to bind is skipped, so fewer than count may listen.
  explicit RoomPorts(int count) {
    for (int i = 0; i < count; ++i) {
      const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      int one = 1;
      setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
      sockaddr_in in{};
      in.sin_family = AF_INET;
      in.sin_addr.s_addr = Loopback(At(9, i / 250, 1 + i % 250));
      in.sin_port = htons(port_);
      if (bind(fd, reinterpret_cast<sockaddr*>(&in), sizeof in) != 0) {
        close(fd);
        continue;
      }
      // Only the first successful bind gets here with port_ still 0; the number read back is what
      // the rest of the loop binds.
      if (port_ == 0) {
        socklen_t size = sizeof in;
        getsockname(fd, reinterpret_cast<sockaddr*>(&in), &size);
        port_ = ntohs(in.sin_port);
      }
      listen(fd, 64);
      fds_.push_back(fd);
    }
    // Started only after fds_ is complete. The thread copies the descriptors into its poll set
    // once and takes no lock, so nothing may be added to fds_ afterwards.
    taker_ = std::thread([this] {
      std::vector<pollfd> polls;
      for (int fd : fds_) polls.push_back({fd, POLLIN, 0});
      while (!stop_) {
        // The 50 ms timeout is what lets the loop look at stop_ again when nobody connects.
        if (poll(polls.data(), polls.size(), 50) <= 0) continue;
        for (auto& p : polls) {
          if (p.revents & POLLIN) {
            const int c = accept(p.fd, nullptr, nullptr);
            if (c >= 0) close(c);
          }
        }
      }
    });
  }
  // The thread is joined before the descriptors are closed; otherwise it could poll or accept on a
  // number already closed and perhaps reused.
  ~RoomPorts() {
    stop_ = true;
    taker_.join();
    for (int fd : fds_) close(fd);
  }
  uint16_t Port() const { return port_; }
  // The address of the i-th port (a host there is reachable).
  static int Address(int i) { return At(9, i / 250, 1 + i % 250); }

 private:
  uint16_t port_ = 0;
  std::vector<int> fds_;
  std::atomic<bool> stop_{false};
  std::thread taker_;
};

// bkm-lobby with its log kept.
class Lobby {
 public:
  // Starts the program and waits until its log names its ports. If that does not happen in time,
  // port_ stays 0, which each scenario checks before going on. A files or fileSize of 0 leaves
  // that resource limit as inherited.
  Lobby(uint16_t roomPort, std::vector<std::string> extra = {}, rlim_t files = 0, rlim_t fileSize = 0) {
    database_ = "/tmp/lobby-hardening-attack-" + std::to_string(getpid()) + ".sqlite";
    // SQLite keeps its -wal and -shm files beside the database, so all three go; a leftover would
    // carry visitors into a lobby that is meant to be fresh.
    for (const char* s : {"", "-wal", "-shm"}) std::remove((database_ + s).c_str());
    // The store is opened and closed once here, in the parent, where the file size limit does not
    // apply. Only the child gets the limit, after the fork.
    if (fileSize != 0) {
      bkm::lobby::SqliteVisitorStore created(database_);
    }
    std::vector<std::string> args = {program, "--port", "0", "--http", "0", "--bind", "127.0.0.1", "--db", database_,
                                     "--room-port", std::to_string(roomPort)};
    args.insert(args.end(), extra.begin(), extra.end());
    // execv wants a null-terminated array of mutable pointers. They point into the strings of
    // args, so args must not change from here on.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return;
    // RoomPorts already runs a thread at this point, so the child must not allocate or take locks
    // before execv. That is why the argument array is built before the fork.
    pid_ = fork();
    if (pid_ == 0) {
      // The program's standard error becomes the pipe, and what it writes there is the log that
      // Log and Lines search.
      dup2(out[1], 2);
      // Drops both pipe ends and every inherited socket. Otherwise the lobby would hold copies of
      // the scenario's own listeners, and these would also use up its descriptors.
      close_range(3, ~0u, 0);
      if (files) {
        // Soft and hard limit are set alike, so that an unprivileged program cannot raise its soft
        // limit again.
        const rlimit r{files, files};
        setrlimit(RLIMIT_NOFILE, &r);
      }
      if (fileSize) {
        const rlimit r{fileSize, fileSize};
        setrlimit(RLIMIT_FSIZE, &r);
        // By default SIGXFSZ ends a process that writes past the limit. Ignored, the write fails
        // with EFBIG instead, and an ignored signal stays ignored across execv.
        signal(SIGXFSZ, SIG_IGN);
      }
      execv(program, argv.data());
      // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied from
      // the parent, which would otherwise run or print twice.
      _exit(127);
    }
    // The parent has to give up its write end, or the reader would never see end of file and the
    // join in the destructor would hang.
    close(out[1]);
    // Reads for as long as the child lives, so that a talkative lobby never blocks on a full pipe.
    reader_ = std::thread([this, fd = out[0]] {
      char buffer[65536];
      ssize_t n;
      while ((n = read(fd, buffer, sizeof buffer)) > 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        log_.append(buffer, static_cast<size_t>(n));
      }
      close(fd);
    });
    // At most 500 looks 10 ms apart, about 5 seconds, ending as soon as a port has been read.
    for (int i = 0; i < 500 && port_ == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      const std::string text = Log();
      const size_t at = text.find("listening on 127.0.0.1:");
      if (at != std::string::npos) {
        // 23 is the length of the text searched for, so atoi starts at the first digit; the 17
        // below is the same for the web page's text. Each number has to change together with its
        // string.
        port_ = static_cast<uint16_t>(std::atoi(text.c_str() + at + 23));
        const size_t web = text.find("web page on port ", at);
        httpPort_ = static_cast<uint16_t>(std::atoi(text.c_str() + web + 17));
      }
    }
  }
  ~Lobby() {
    // The kill comes first because the reader ends only when the child's end of the pipe closes.
    // The database files go last, when no process uses them any more.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    reader_.join();
    for (const char* s : {"", "-wal", "-shm"}) std::remove((database_ + s).c_str());
  }
  uint16_t Port() const { return port_; }
  uint16_t HttpPort() const { return httpPort_; }
  // Returns a copy made under the lock, since the reader thread may be appending at the same
  // moment.
  std::string Log() {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
  }
  // Counts occurrences in the whole log since the start, not lines: a line that holds the text
  // twice counts twice.
  size_t Lines(const std::string& text) {
    const std::string log = Log();
    size_t n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }
  long RssKb() const { return ProcessStatusKb(pid_, "VmRSS:"); }
  // CPU time since the process started, converted from clock ticks. Callers take the difference of
  // two readings around an interval.
  double CpuSeconds() const {
    return static_cast<double>(ProcessCpuTicks(pid_)) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }

 private:
  pid_t pid_ = -1;
  uint16_t port_ = 0, httpPort_ = 0;
  std::string database_;
  std::mutex mutex_;
  std::string log_;
  std::thread reader_;
};

void NotStarted(Lobby& lobby) {
  std::printf("   bkm-lobby did not start: %s\n", lobby.Log().c_str());
}

// Tells the two kinds of program apart by whether the help text on standard output mentions one
// option. SetUpLimits takes that option as the sign for the connect limits as well.
bool NewLobby() {
  std::string command = std::string(program) + " --help";
  FILE* out = popen(command.c_str(), "r");
  std::string text;
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, out)) > 0) text.append(chunk, n);
  pclose(out);
  return text.find("--max-rooms-per-address") != std::string::npos;
}

// Setting up many rooms from few addresses is no attack: lifted where the
// program has the limit.
std::vector<std::string> SetUpLimits() {
  if (!NewLobby()) return {"--max-per-address", "100000", "--max-connections", "100000"};
  return {"--max-per-address", "100000", "--max-connections", "100000", "--max-rooms-per-address", "60000",
          "--connects-burst", "1000000", "--connects-per-second", "1000000"};
}


// Registers a host from the given address and publishes its room, or returns null if naming,
// sending or the verdict fails. The room setting and state are sent without waiting for an effect,
// so callers that need them in force pause first. The returned peer owns the connection, and the
// host stays only as long as it is kept.
std::unique_ptr<LobbyPeer> Host(uint16_t port, int from, const char* password = "", uint16_t maxIn = 20) {
  auto host = std::make_unique<LobbyPeer>(port, from);
  if (!host->Identify("host") || !host->Send(bkm::CK_LOBBY_REGISTER) || Verdict(*host) != 1u) return nullptr;
  bkm::RoomSetting s{};
  s.maxIn = maxIn;
  std::snprintf(s.name, sizeof s.name, "room");
  std::snprintf(s.comment, sizeof s.comment, "a comment of some length, as players write them, for the list");
  std::snprintf(s.password, sizeof s.password, "%s", password);
  bkm::Body body;
  bkm::BuildLobbyRoomSetting(body, s);
  host->Send(bkm::CK_LOBBY_ROOM_SETTING, body);
  bkm::BuildLobbyRoomState(body, 1, 1);
  host->Send(bkm::CK_LOBBY_ROOM_STATE, body);
  return host;
}

// Sends raw bytes and reads until the server closes the connection or the time runs out. Nothing
// parses the response length, so a connection that the server keeps open costs the full timeout.
std::string Http(uint16_t port, const std::string& request, int from, int timeoutMs, size_t* bytes = nullptr) {
  LobbyPeer s(port, from);
  s.SendBytes(std::vector<uint8_t>(request.begin(), request.end()));
  std::string response;
  size_t total = 0;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  char chunk[65536];
  while (Clock::now() < deadline) {
    pollfd p{s.Fd(), POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    const ssize_t n = recv(s.Fd(), chunk, sizeof chunk, 0);
    if (n <= 0) break;
    total += static_cast<size_t>(n);
    // Only the beginning is kept, enough for callers to see the status line, while total counts
    // every byte received.
    if (response.size() < 4096) response.append(chunk, static_cast<size_t>(n));
  }
  if (bytes) *bytes = total;
  return response;
}

void Ranges() {
  RoomPorts ports(1);
  Lobby lobby(ports.Port(), SetUpLimits());
  if (lobby.Port() == 0) return NotStarted(lobby);
  std::vector<std::unique_ptr<LobbyPeer>> hosts;
  for (int i = 0; i < 20; ++i) hosts.push_back(Host(lobby.Port(), RoomPorts::Address(0)));
  // Each -1 asks for the last byte of the page. One range here and 1,999 from the loop make 2,000,
  // a header value of 6,005 characters in a request of 6,041 bytes.
  std::string ranges = "bytes=-1";
  for (int i = 1; i < 2000; ++i) ranges += ",-1";
  const std::string request = "GET / HTTP/1.1\r\nHost: x\r\nRange: " + ranges + "\r\n\r\n";
  size_t bytes = 0, whole = 0;
  Http(lobby.HttpPort(), "GET / HTTP/1.1\r\nHost: x\r\n\r\n", 2, 5000, &whole);
  const std::string head = Http(lobby.HttpPort(), request, 2, 10000, &bytes);
  std::printf("1  a GET of %zu bytes with 2,000 ranges: %zu bytes back, %s (the whole page is %zu)\n", request.size(),
              bytes, head.substr(0, head.find('\r')).c_str(), whole);
}

void NonReaders() {
  RoomPorts ports(1);
  Lobby lobby(ports.Port(), SetUpLimits());
  if (lobby.Port() == 0) return NotStarted(lobby);
  std::vector<std::unique_ptr<LobbyPeer>> hosts, idle;
  for (int i = 0; i < 1000; ++i) hosts.push_back(Host(lobby.Port(), RoomPorts::Address(0)));
  // Gives the last settings and states time to arrive before the memory baseline is read. The
  // baseline precedes the idle peers, so the growth includes the cost of their connections.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const long before = lobby.RssKb();
  for (int i = 0; i < 320; ++i) {
    idle.push_back(std::make_unique<LobbyPeer>(lobby.Port(), At(2, 0, 1 + i / 16)));
    idle.back()->Identify("idle");
  }
  // Once a second (the lobby's list interval), for 8 seconds.
  long most = 0;
  for (int round = 0; round < 8; ++round) {
    for (auto& p : idle) p->Send(bkm::CK_LOBBY_ROOM_LIST);
    std::this_thread::sleep_for(std::chrono::milliseconds(1050));
    most = std::max(most, lobby.RssKb());
  }
  std::printf("2  320 peers that read nothing ask for the list of 1,000 rooms once a second: server resident %ld KiB before, %ld KiB at most\n",
              before, most);
}

// Runs with the program's default limits, since these are what is measured. Each connection sends
// 30 guesses at once and then gives way to a new one, until 10,000 are sent or 20 seconds have
// passed.
void Guessing() {
  RoomPorts ports(1);
  Lobby lobby(ports.Port());
  if (lobby.Port() == 0) return NotStarted(lobby);
  auto host = Host(lobby.Port(), RoomPorts::Address(0), "7342");
  LobbyPeer look(lobby.Port(), 2);
  look.Identify("look");
  const uint16_t room = look.RequestList().rooms.at(0).roomId;
  int tried = 0, allowed = 0, connections = 0, refusedConnections = 0;
  const auto start = Clock::now();
  while (tried < 10000 && Clock::now() - start < std::chrono::seconds(20)) {
    LobbyPeer guesser(lobby.Port(), At(3, 0, 1));
    ++connections;
    if (!guesser.Identify("guess")) {
      ++refusedConnections;
      continue;
    }
    int sent = 0;
    for (; sent < 30 && tried + sent < 10000; ++sent) {
      bkm::Body b;
      // Guesses count up from 0 without leading zeros. If no connection is refused, 7342 is the
      // 23rd guess of the 245th connection, as 244 connections cover 0 to 7319.
      bkm::BuildLobbyEntryRequest(b, room, std::to_string(tried + sent).c_str());
      guesser.Send(bkm::CK_LOBBY_ENTRY, b);
    }
    for (int i = 0; i < sent; ++i) {
      auto f = guesser.NextOf(bkm::CK_LOBBY_ENTRY, 2000);
      // A missing answer ends the wait for this connection, so one that has gone silent costs 2
      // seconds and not 2 for each guess.
      if (!f) break;
      bkm::LobbyEntryAnswer a;
      if (bkm::ReadLobbyEntryAnswer(f->body, a) && a.allowed) ++allowed;
    }
    // Counts guesses sent, whether or not an answer came back.
    tried += sent;
  }
  std::printf("3  guessing a four-digit entry password by reconnecting: %d tries in %.2f s over %d connections (%d refused), the right one %s\n",
              tried, Ms(Clock::now() - start) / 1000.0, connections, refusedConnections,
              allowed ? "let in" : "never let in");
}

// Address 0 is kept for the honest host, and the other 63 try for 16 rooms each, 1,008 at most.
// The squatters stay connected while the honest host registers.
void Squatting() {
  RoomPorts ports(64);
  Lobby lobby(ports.Port());
  if (lobby.Port() == 0) return NotStarted(lobby);
  std::vector<std::unique_ptr<LobbyPeer>> squatters;
  int registered = 0;
  // Each address as many rooms as it may hold connections, trying again
  // what was refused.
  std::vector<int> held(64, 0);
  for (int pass = 0; pass < 3; ++pass) {
    for (int a = 1; a < 64; ++a) {
      // held outlives the pass, so a later pass resumes where an address was refused. A refusal
      // ends that address's turn until the next pass.
      for (; held[static_cast<size_t>(a)] < 16; ++held[static_cast<size_t>(a)]) {
        auto h = Host(lobby.Port(), RoomPorts::Address(a));
        if (!h) break;
        ++registered;
        squatters.push_back(std::move(h));
      }
    }
  }
  auto honest = Host(lobby.Port(), RoomPorts::Address(0));
  std::printf("4  63 addresses registering 16 rooms each: %d rooms taken; an honest host after them is %s\n",
              registered, honest ? "registered" : "refused");
  const std::string log = lobby.Log();
  const size_t refused = log.find("register refused");
  const std::string line = refused == std::string::npos ? "none" : log.substr(refused, log.find('\n', refused) - refused);
  std::printf("   the first refusal's log line: %s\n", line.c_str());
}

void StateFlood() {
  RoomPorts ports(1);
  Lobby lobby(ports.Port(), SetUpLimits());
  if (lobby.Port() == 0) return NotStarted(lobby);
  std::vector<std::unique_ptr<LobbyPeer>> hosts;
  for (int i = 0; i < 1000; ++i) {
    if (auto h = Host(lobby.Port(), RoomPorts::Address(0))) hosts.push_back(std::move(h));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // The loop below indexes the first 80 hosts, so fewer than that cannot be measured.
  if (hosts.size() < 80) {
    std::printf("5  (only %zu rooms registered)\n", hosts.size());
    return;
  }
  // 80 hosts, 10 state frames a second each (the frame limit): 800 a second.
  const double cpuBefore = lobby.CpuSeconds();
  const auto start = Clock::now();
  for (int tick = 0; tick < 30; ++tick) {
    for (int h = 0; h < 80; ++h) {
      bkm::Body b;
      // The value cycles through 1 to 5, so each frame differs from the one the same host sent
      // before it.
      bkm::BuildLobbyRoomState(b, static_cast<uint16_t>(1 + tick % 5), 1);
      hosts[static_cast<size_t>(h)]->Send(bkm::CK_LOBBY_ROOM_STATE, b);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const double seconds = Ms(Clock::now() - start) / 1000.0;
  // Divides by the time measured, not the nominal 3 seconds, because sending adds to the 30 pauses
  // of 100 ms.
  std::printf("5  800 state frames a second with 1,000 rooms: %.0f %% of a core\n",
              100.0 * (lobby.CpuSeconds() - cpuBefore) / seconds);
}

// Ports that take no connection: their accept queues full.
std::vector<int> Stalled(uint16_t port, int first, int count) {
  // Collects the listeners and the clients that fill their queues. The caller must keep all of
  // them open for as long as the ports should hang, and close them afterwards.
  std::vector<int> fds;
  for (int a = 0; a < count; ++a) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = Loopback(first + a);
    in.sin_port = htons(port);
    bind(fd, reinterpret_cast<sockaddr*>(&in), sizeof in);
    // On Linux a backlog of 0 still lets one connection complete. Nothing accepts it, so the four
    // non-blocking connects below fill the queue, and later attempts get no answer.
    listen(fd, 0);
    fds.push_back(fd);
    for (int i = 0; i < 4; ++i) {
      const int c = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      connect(c, reinterpret_cast<sockaddr*>(&in), sizeof in);
      fds.push_back(c);
    }
  }
  return fds;
}

void Probes() {
  RoomPorts ports(1);
  const std::vector<int> stalled = Stalled(ports.Port(), At(4, 0, 1), 4);
  Lobby lobby(ports.Port());
  if (lobby.Port() == 0) return NotStarted(lobby);
  std::vector<std::unique_ptr<LobbyPeer>> attackers;
  for (int a = 0; a < 4; ++a) {
    for (int i = 0; i < 16; ++i) {
      attackers.push_back(std::make_unique<LobbyPeer>(lobby.Port(), At(4, 0, 1 + a)));
      attackers.back()->Identify("attacker");
      // The verdict is not awaited, so that all 64 registrations are pending together when the
      // honest hosts arrive.
      attackers.back()->Send(bkm::CK_LOBBY_REGISTER);
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  int accepted = 0;
  std::vector<std::unique_ptr<LobbyPeer>> honest;
  for (int i = 0; i < 10; ++i) {
    auto h = Host(lobby.Port(), RoomPorts::Address(0));
    if (h) {
      ++accepted;
      h.reset();  // leaves, so that the next from the address may register
    }
  }
  std::printf("6  4 addresses whose port 4913 hangs, 16 registrations each: %d of 10 honest registrations accepted\n",
              accepted);
  for (int fd : stalled) close(fd);
}

void SlowHeaders() {
  RoomPorts ports(1);
  Lobby lobby(ports.Port());
  if (lobby.Port() == 0) return NotStarted(lobby);
  std::vector<std::unique_ptr<LobbyPeer>> slow;
  for (int i = 0; i < 20; ++i) {
    slow.push_back(std::make_unique<LobbyPeer>(lobby.HttpPort(), At(5, 0, 1 + i)));
    slow.back()->SendBytes({'G'});
  }
  std::atomic<bool> stop{false};
  std::thread trickle([&] {
    for (int round = 0; !stop; ++round) {
      // Sends on every 30th step of 100 ms, so every 3 seconds beginning at once. The short steps
      // let the thread notice stop quickly. No line end is ever sent, so the headers stay
      // unfinished.
      if (round % 30 == 0) {
        for (auto& s : slow) s->SendBytes({'E'});
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  int answered = 0;
  double worst = 0;
  for (int i = 0; i < 5; ++i) {
    const auto start = Clock::now();
    const std::string r = Http(lobby.HttpPort(), "GET /rooms.json HTTP/1.1\r\nHost: x\r\n\r\n", 2, 10000);
    worst = std::max(worst, Ms(Clock::now() - start));
    answered += r.find(" 200 ") != std::string::npos ? 1 : 0;
  }
  stop = true;
  // The thread uses slow and stop by reference, so it has to end before they go out of scope.
  trickle.join();
  std::printf("7  20 sockets sending a header byte every 3 s: %d of 5 honest GETs answered, the slowest in %.0f ms (given up at 10 s)\n",
              answered, worst);
}

void Descriptors() {
  RoomPorts ports(1);
  Lobby lobby(ports.Port(), {"--max-per-address", "100000"}, 1024);
  if (lobby.Port() == 0) return NotStarted(lobby);
  std::vector<std::unique_ptr<LobbyPeer>> held;
  for (int i = 0; i < 1100; ++i) held.push_back(std::make_unique<LobbyPeer>(lobby.Port(), At(6, i / 250, 1 + i % 250)));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // Nothing is sent during the 2 seconds measured, so the CPU time is what the lobby spends merely
  // on holding and refusing peers. The count of log lines covers the whole run.
  const double before = lobby.CpuSeconds();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  std::printf("8  1,100 peers held against 1,024 descriptors: the server at %.0f %% of a core, %zu log lines of the failure\n",
              100.0 * (lobby.CpuSeconds() - before) / 2.0, lobby.Lines("Too many open files"));
}

void FullDisk() {
  RoomPorts ports(1);
  // A limit of 40,960 bytes on each file the lobby writes stands in for the full disk, so no real
  // file system has to be filled.
  Lobby lobby(ports.Port(), {}, 0, 40 * 1024);
  if (lobby.Port() == 0) return NotStarted(lobby);
  int served = 0;
  for (int i = 0; i < 300; ++i) {
    LobbyPeer p(lobby.Port(), At(7, i / 250, 1 + i % 250));
    // A visitor counts as served only if both the naming and the room list succeed.
    served += p.Identify("visitor") && p.RequestList().ok ? 1 : 0;
  }
  LobbyPeer last(lobby.Port(), 2);
  last.Identify("last");
  const auto listing = last.RequestList();
  const std::string health = Http(lobby.HttpPort(), "GET /healthz HTTP/1.1\r\n\r\n", 2, 3000);
  std::printf("9  300 visitors on a full disk: %d served, %u counted today, %zu log lines naming the failure, /healthz: %s\n",
              served, listing.counters.today, lobby.Lines("database error") + lobby.Lines("database or disk"),
              health.find(" 503 ") != std::string::npos  ? "503"
              : health.find(" 200 ") != std::string::npos ? "200"
                                                          : "none");
}

void Reconnects() {
  RoomPorts ports(1);
  Lobby lobby(ports.Port());
  if (lobby.Port() == 0) return NotStarted(lobby);
  for (int i = 0; i < 100; ++i) {
    LobbyPeer p(lobby.Port(), 2);
    p.Identify("again");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  LobbyPeer last(lobby.Port(), 3);
  last.Identify("last");
  std::printf("10 100 reconnects of one address and one other visitor: %u visitors today\n",
              last.RequestList().counters.today);
}

void Misc() {
  RoomPorts ports(64);
  Lobby lobby(ports.Port());
  if (lobby.Port() == 0) return NotStarted(lobby);
  Http(lobby.HttpPort(), "G\x1b[2J\x1b]0;x\x07T / HTTP/1.1\r\n\r\n", 2, 2000);
  const std::string log = lobby.Log();
  std::printf("11 a web request's method with terminal escapes: %s in the log\n",
              log.find('\x1b') != std::string::npos ? "raw escape bytes" : "no raw control byte");

  LobbyPeer early(lobby.Port(), 3);
  early.Next();
  // The frames are sent by hand and not through Identify, because the point is to send the list
  // request ahead of the name.
  early.Send(bkm::CK_LOBBY_ROOM_LIST);
  bkm::Body name;
  bkm::BuildSendName(name, "early", "");
  early.Send(bkm::CK_SEND_NAME, name);
  std::printf("12 a list request before the name: %s\n",
              early.NextOf(bkm::CK_LOBBY_ROOM_LIST, 2000) ? "answered after the name" : "the connection closed");

  auto host = Host(lobby.Port(), RoomPorts::Address(0), "", 2);
  bkm::Body b;
  // The room's last state value is 3 while the players ask to enter and becomes 4 afterwards; the
  // first value stays 1 throughout.
  bkm::BuildLobbyRoomState(b, 1, 3);
  host->Send(bkm::CK_LOBBY_ROOM_STATE, b);
  LobbyPeer look(lobby.Port(), 4);
  look.Identify("look");
  const uint16_t room = look.RequestList().rooms.at(0).roomId;
  std::vector<std::unique_ptr<LobbyPeer>> waiting;
  for (int i = 0; i < 12; ++i) {
    waiting.push_back(std::make_unique<LobbyPeer>(lobby.Port(), At(8, 0, 1 + i)));
    waiting.back()->Identify("waiting");
    bkm::BuildLobbyEntryRequest(b, room, "");
    waiting.back()->Send(bkm::CK_LOBBY_ENTRY, b);
    // Takes the first answer off each connection, so that the loop after the state change reads
    // only what follows it.
    waiting.back()->NextOf(bkm::CK_LOBBY_ENTRY, 2000);
  }
  bkm::BuildLobbyRoomState(b, 1, 4);
  host->Send(bkm::CK_LOBBY_ROOM_STATE, b);
  int admitted = 0;
  for (auto& w : waiting) {
    auto f = w->NextOf(bkm::CK_LOBBY_ENTRY, 500);
    bkm::LobbyEntryAnswer a;
    // An allowed answer counts only if it also carries a host address. With one of 2 seats taken,
    // one is free, so a count above 1 means more players let in than there are seats.
    if (f && bkm::ReadLobbyEntryAnswer(f->body, a) && a.allowed && a.hostAddress) ++admitted;
  }
  std::printf("13 12 players waiting for a room of 2 seats with 1 player: %d admitted after the battle\n", admitted);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) program = argv[1];
  // The scenarios hold over a thousand sockets in this process too, and the lobbies inherit the
  // limit unless they are given a lower one.
  bkm::lobby::testing::RaiseOpenFileLimit();
  // Writing to a connection that the lobby has closed would otherwise end the whole run, and being
  // cut off is an expected outcome here.
  signal(SIGPIPE, SIG_IGN);
  std::printf("lobby_attack_scenario: %s\n", program);
  std::fflush(stdout);
  // The scenarios must run one after another: the database path depends only on the process id, so
  // two lobbies at once would share a file.
  for (void (*attack)() : {Ranges, NonReaders, Guessing, Squatting, StateFlood, Probes, SlowHeaders, Descriptors,
                           FullDisk, Reconnects, Misc}) {
    attack();
    std::fflush(stdout);
  }
  return 0;
}
