// Finding the host of a room from what the player typed: a dotted IPv4
// address as it stands, otherwise a host name through the platform's name
// look-up (the look-up port).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bkm {

// The platform's name look-up.
class HostLookup {
 public:
  virtual ~HostLookup() = default;
  // The first IPv4 address of the answer, in network byte order, or nothing
  // when the name is not known.
  virtual std::optional<uint32_t> LookUp(const std::string& name) = 0;
};

// Four decimal parts of 0 to 255 separated by dots, in network byte order.
// 255.255.255.255 is no address here (it is the platform parser's failure
// value), so such a text goes to the name look-up.
std::optional<uint32_t> ParseDottedAddress(std::string_view text);

// The host's IPv4 address in network byte order, or 0 when the text is
// neither a dotted address nor a name the look-up knows.
uint32_t ResolveHost(std::string_view text, HostLookup& lookup);

}  // namespace bkm
