// bkm-lobby: the lobby server of the game, e.g.
//   bkm-lobby --port 2236 --db lobby.sqlite --http 8236
//   bkm-lobby --config /etc/bkm-lobby.conf
// SIGTERM and SIGINT stop it cleanly: every peer sees its connection closed
// (the rooms' hosts see a closed lobby connection) and the counters are in
// their database, which is closed last.
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "common/version_numbers.h"
#include "lobby-server/event_log.h"
#include "lobby-server/options.h"
#include "lobby-server/server.h"
#include "lobby-server/sqlite_visitor_store.h"

namespace {

// The stop signals, blocked in every thread (the server's threads inherit
// the mask) and taken by one thread that asks the server to stop.
sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

// Every peer holds a descriptor: the soft limit of a plain shell (1,024)
// would end the lobby near a thousand peers, so it is raised to the hard one.
std::string RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return "unknown";
  if (limit.rlim_cur < limit.rlim_max) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  return limit.rlim_cur == RLIM_INFINITY ? "unlimited" : std::to_string(limit.rlim_cur);
}

std::string Joined(const std::vector<std::string>& files) {
  if (files.empty()) return "none";
  std::string text;
  for (const std::string& f : files) text += (text.empty() ? "" : ", ") + bkm::lobby::Printable(f);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace bkm::lobby;
  const ParsedOptions options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (options.help) {
    std::cout << Usage();
    return 0;
  }
  if (options.version) {
    std::cout << "bkm-lobby " << BKM_PRODUCT_VERSION << "\n";
    return 0;
  }
  if (!options.error.empty()) {
    std::cerr << "bkm-lobby: " << options.error << "\n" << "bkm-lobby: --help lists the options\n";
    return 2;
  }
  const sigset_t stopSignals = StopSignals();
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  EventLog log(&std::cerr);
  const std::string descriptors = RaiseDescriptorLimit();
  log.Line(std::string("bkm-lobby ") + BKM_PRODUCT_VERSION + " starting: database " +
           Printable(options.config.database) + ", configuration " + Joined(options.configFiles) + ", descriptors " +
           descriptors);
  SqliteVisitorStore visitors(options.config.database);
  if (!visitors.Ok()) {
    std::cerr << "bkm-lobby: " << options.config.database << ": " << visitors.Error() << "\n";
    return 1;
  }
  if (!visitors.Health().writable) {
    log.Line("the database " + Printable(options.config.database) + " cannot be written (" +
             visitors.Health().lastError + "): visits are not counted, /healthz answers 503");
  }
  LobbyServer server(options.config, visitors, log);
  if (!server.Bind()) {
    std::cerr << "bkm-lobby: " << server.Error() << "\n";
    return 1;
  }
  std::atomic<bool> finished{false}, signalled{false};
  std::thread stopper([&] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    if (finished) return;
    signalled = true;
    log.Line(std::string("stopping on ") + (signal == SIGTERM ? "SIGTERM" : "SIGINT"));
    server.Stop();
  });
  server.Run();
  // When the server ended by itself, the stopper still waits: wake it.
  finished = true;
  if (!signalled) pthread_kill(stopper.native_handle(), SIGTERM);
  stopper.join();
  return 0;
}
