#include "lobby-server/web_server.h"

#include <httplib.h>

#include <chrono>

namespace bkm::lobby {

namespace {

void Harden(httplib::Response& response) {
  response.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
  response.set_header("X-Content-Type-Options", "nosniff");
  response.set_header("Cache-Control", "no-store");
}

}  // namespace

WebServer::WebServer(const RoomBoard& board, EventLog& log)
    : board_(board), log_(log), server_(std::make_unique<httplib::Server>()) {
  // Requests are small and quick: nothing waits long for a slow client.
  server_->set_read_timeout(5, 0);
  server_->set_write_timeout(5, 0);
  server_->set_keep_alive_max_count(20);
  server_->set_payload_max_length(1024);
  server_->Get("/", [this](const httplib::Request&, httplib::Response& response) {
    Harden(response);
    response.set_content(RoomsPage(*board_.Snapshot()), "text/html; charset=utf-8");
  });
  server_->Get("/rooms.json", [this](const httplib::Request&, httplib::Response& response) {
    Harden(response);
    response.set_content(RoomsJson(*board_.Snapshot()), "application/json; charset=utf-8");
  });
  server_->set_logger([this](const httplib::Request& request, const httplib::Response& response) {
    log_.Line("http " + request.remote_addr + " " + request.method + " " + Printable(request.path) + " " +
              std::to_string(response.status));
  });
}

WebServer::~WebServer() { Stop(); }

bool WebServer::Bind(const std::string& address, uint16_t port) {
  if (port == 0) {
    const int bound = server_->bind_to_any_port(address);
    if (bound <= 0) return false;
    port_ = static_cast<uint16_t>(bound);
    return true;
  }
  if (!server_->bind_to_port(address, port)) return false;
  port_ = port;
  return true;
}

void WebServer::Start() {
  thread_ = std::thread([this] {
    server_->listen_after_bind();
    listenEnded_ = true;
  });
}

// The server's stop acts only once it listens: one asked for before the
// thread got there (a stop right after the start, on a loaded machine) would
// be lost and the join would wait for ever. So it waits for the listening,
// or for a listen that ended by itself.
void WebServer::Stop() {
  if (!thread_.joinable()) return;
  while (!server_->is_running() && !listenEnded_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  server_->stop();
  thread_.join();
}

}  // namespace bkm::lobby
