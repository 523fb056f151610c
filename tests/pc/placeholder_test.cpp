#include <gtest/gtest.h>
#include "pc/pc.h"
TEST(Machine, GivenFreshMachineWhenUnclaimedPortReadThenAllOnes) {
  pc::Machine machine;
  pc::MachineScope scope(machine);
  EXPECT_EQ(pc::PortIn(0x330), 0xFF);
}
