// The host of a room from what the player typed.
#include "game/net/host_lookup.h"

#include <gtest/gtest.h>

#include "game/net/testing/room_rig.h"

namespace bkm {
namespace {

TEST(ParseDottedAddress, TakesFourDecimalPartsInNetworkOrder) {
  struct Case {
    const char* text;
    std::optional<uint32_t> address;
  };
  const Case cases[] = {
      {"192.168.0.5", 0x0500A8C0}, {"127.0.0.1", 0x0100007F}, {"0.0.0.0", 0},
      {"255.255.255.254", 0xFEFFFFFF}, {"255.255.255.255", std::nullopt}, {"256.1.1.1", std::nullopt},
      {"1.2.3", std::nullopt}, {"1.2.3.4.5", std::nullopt}, {"1.2.3.4 ", std::nullopt},
      {"1..3.4", std::nullopt}, {"0001.2.3.4", std::nullopt}, {"localhost", std::nullopt},
      {"", std::nullopt}, {"-1.2.3.4", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDottedAddress(c.text), c.address) << c.text;
}

TEST(ResolveHost, UsesADottedAddressAsTypedAndLooksUpEverythingElse) {
  testing::TableLookup lookup;
  lookup.names["localhost"] = 0x0100007F;
  lookup.names["255.255.255.255"] = 0x0200000A;
  EXPECT_EQ(ResolveHost("10.0.0.9", lookup), 0x0900000Au);
  EXPECT_TRUE(lookup.asked.empty());
  EXPECT_EQ(ResolveHost("localhost", lookup), 0x0100007Fu);
  EXPECT_EQ(ResolveHost("255.255.255.255", lookup), 0x0200000Au);
  EXPECT_EQ(ResolveHost("nowhere", lookup), 0u);
  EXPECT_EQ(ResolveHost("", lookup), 0u);
}

}  // namespace
}  // namespace bkm
