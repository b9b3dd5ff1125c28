#include "lobby-server/web_server.h"

#include <cstring>
#include <string_view>

namespace bkm::lobby {

namespace {

// A request line and its headers; anything longer is no browser's.
constexpr size_t kMaxRequestBytes = 8192;

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 431: return "Request Header Fields Too Large";
    case 503: return "Service Unavailable";
    default: return "Error";
  }
}

uint32_t AddressOf(const asio::ip::tcp::endpoint& endpoint) {
  if (!endpoint.address().is_v4()) return 0;
  const auto bytes = endpoint.address().to_v4().to_bytes();
  uint32_t out = 0;
  std::memcpy(&out, bytes.data(), 4);
  return out;
}

}  // namespace

struct WebServer::Request {
  Request(asio::ip::tcp::socket s, asio::io_context& io) : socket(std::move(s)), deadline(io) {}
  asio::ip::tcp::socket socket;
  asio::steady_timer deadline;
  uint64_t id = 0;
  uint32_t address = 0;
  std::string in;
  std::string out;
  bool finished = false;
};

WebServer::WebServer(asio::io_context& io, const LobbyConfig& config, const RoomBoard& board, WebSource& source,
                     LobbyMetrics& metrics, EventLog& log)
    : io_(io),
      config_(config),
      board_(board),
      source_(source),
      metrics_(metrics),
      log_(log),
      acceptor_(io),
      acceptPause_(io) {}

WebServer::~WebServer() = default;

bool WebServer::Bind(const std::string& address, uint16_t port) {
  asio::error_code ec;
  const auto ip = asio::ip::make_address_v4(address, ec);
  if (ec) return false;
  const asio::ip::tcp::endpoint endpoint(ip, port);
  acceptor_.open(endpoint.protocol(), ec);
  if (!ec) acceptor_.set_option(asio::ip::tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor_.bind(endpoint, ec);
  if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) return false;
  port_ = acceptor_.local_endpoint().port();
  return true;
}

void WebServer::Start() { Accept(); }

void WebServer::Stop() {
  asio::error_code ignored;
  acceptor_.close(ignored);
  acceptPause_.cancel();
  while (!open_.empty()) Finish(open_.begin()->second);
}

void WebServer::Accept() {
  acceptor_.async_accept([this](const asio::error_code& ec, asio::ip::tcp::socket socket) {
    if (ec == asio::error::operation_aborted || !acceptor_.is_open()) return;
    if (ec) {
      // Out of descriptors, most likely: rest a while instead of spinning.
      ++metrics_.acceptFailures;
      if (!acceptFailureLogged_) log_.Line("web accept failed (logged once until it works again): " + ec.message());
      acceptFailureLogged_ = true;
      acceptPause_.expires_after(std::chrono::milliseconds(config_.acceptPauseMs));
      acceptPause_.async_wait([this](const asio::error_code& e) {
        if (!e) Accept();
      });
      return;
    }
    acceptFailureLogged_ = false;
    OnAccepted(std::move(socket));
    Accept();
  });
}

void WebServer::OnAccepted(asio::ip::tcp::socket socket) {
  asio::error_code ec;
  const auto remote = socket.remote_endpoint(ec);
  if (ec) return;
  const uint32_t address = AddressOf(remote);
  if (open_.size() >= config_.maxHttpConnections || perAddress_[address] >= config_.maxHttpConnectionsPerAddress) {
    if (perAddress_[address] == 0) perAddress_.erase(address);
    socket.close(ec);
    return;
  }
  auto r = std::make_shared<Request>(std::move(socket), io_);
  r->id = nextId_++;
  r->address = address;
  open_[r->id] = r;
  ++perAddress_[address];
  r->deadline.expires_after(std::chrono::milliseconds(config_.httpRequestTimeoutMs));
  r->deadline.async_wait([this, r](const asio::error_code& e) {
    if (!e) Finish(r);
  });
  Read(r);
}

void WebServer::Read(const RequestPtr& r) {
  const size_t at = r->in.size();
  r->in.resize(kMaxRequestBytes);
  r->socket.async_read_some(asio::buffer(r->in.data() + at, kMaxRequestBytes - at),
                            [this, r, at](const asio::error_code& ec, size_t n) {
                              if (r->finished) return;
                              r->in.resize(at + n);
                              if (ec) {
                                Finish(r);
                                return;
                              }
                              if (r->in.find("\r\n\r\n") != std::string::npos) {
                                Answer(r);
                              } else if (r->in.size() >= kMaxRequestBytes) {
                                Respond(r, 431, "text/plain", "request too large\n", false);
                              } else {
                                Read(r);
                              }
                            });
}

void WebServer::Answer(const RequestPtr& r) {
  ++metrics_.httpRequests;
  const std::string_view request(r->in);
  const std::string_view line = request.substr(0, request.find("\r\n"));
  const size_t space = line.find(' ');
  const size_t second = space == std::string_view::npos ? space : line.find(' ', space + 1);
  if (second == std::string_view::npos || line.substr(second + 1).substr(0, 5) != "HTTP/") {
    Respond(r, 400, "text/plain", "bad request\n", false);
    return;
  }
  const std::string_view method = line.substr(0, space);
  std::string_view path = line.substr(space + 1, second - space - 1);
  path = path.substr(0, path.find('?'));
  const bool head = method == "HEAD";
  if (method != "GET" && !head) {
    Respond(r, 405, "text/plain", "GET or HEAD only\n", false);
    return;
  }
  // A Range header is not read: every answer is whole, and one.
  if (path == "/") {
    Respond(r, 200, "text/html; charset=utf-8", RoomsPage(*board_.Snapshot(), source_.Counters()), head);
  } else if (path == "/rooms.json") {
    Respond(r, 200, "application/json; charset=utf-8", RoomsJson(*board_.Snapshot(), source_.Counters()), head);
  } else if (path == "/healthz") {
    std::string json;
    const bool healthy = source_.Health(json);
    Respond(r, healthy ? 200 : 503, "application/json", json + "\n", head);
  } else if (path == "/metrics") {
    Respond(r, 200, "text/plain; version=0.0.4; charset=utf-8", source_.MetricsText(), head);
  } else {
    Respond(r, 404, "text/plain", "not found\n", head);
  }
}

void WebServer::Respond(const RequestPtr& r, int status, const char* type, std::string body, bool head) {
  r->out = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nContent-Security-Policy: default-src 'none'; style-src 'unsafe-inline'"
           "\r\nX-Content-Type-Options: nosniff\r\nCache-Control: no-store\r\nConnection: close\r\n";
  if (status == 405) r->out += "Allow: GET, HEAD\r\n";
  r->out += "\r\n";
  if (!head) r->out += body;
  asio::async_write(r->socket, asio::buffer(r->out), [this, r](const asio::error_code&, size_t) {
    if (r->finished) return;
    asio::error_code ignored;
    r->socket.shutdown(asio::socket_base::shutdown_send, ignored);
    Finish(r);
  });
}

void WebServer::Finish(const RequestPtr& r) {
  if (r->finished) return;
  r->finished = true;
  asio::error_code ignored;
  r->deadline.cancel();
  r->socket.close(ignored);
  open_.erase(r->id);
  if (--perAddress_[r->address] == 0) perAddress_.erase(r->address);
}

}  // namespace bkm::lobby
