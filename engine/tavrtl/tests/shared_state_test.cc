/*
 * Tests the named shared settings block. The first opener writes the defaults, layout 0 and
 * encoding 1, and calls its callback once for each of those fields. A later opener of the same
 * name reads the stored values and gets no calls. The name carries the process id so parallel runs
 * do not collide, and TearDown removes the block.
 */
#include "engine/tavrtl/shared_state.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace tavel::rtl {
namespace {

class SharedStateTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::SharedBlock::Remove(name); }
  std::string name = "tavel-test-state-" + std::to_string(getpid());
};

TEST_F(SharedStateTest, FirstOpenerSetsDefaultsWithNotificationsLaterOnesKeepTheBlock) {
  std::vector<int> fields;
  auto first = SharedState::Open([&](int field) { fields.push_back(field); }, name);
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_EQ(fields, (std::vector<int>{kFieldLayout, kFieldEncoding}));
  EXPECT_EQ(first->Layout(), 0);
  EXPECT_EQ(first->Encoding(), 1);

  // 0x10003 keeps only 0x0003, so the second opener reads layout 3.
  first->SetLayout(0x10003);  // only the low 16 bits count
  first->SetEncoding(6);
  first->SetHostWindow(77);
  // Opening gave 1 and 2; then each setter reports its own field: layout 1, encoding 2, host
  // window 4.
  EXPECT_EQ(fields, (std::vector<int>{1, 2, 1, 2, 4}));

  std::vector<int> secondFields;
  auto second = SharedState::Open([&](int field) { secondFields.push_back(field); }, name);
  ASSERT_TRUE(second);
  EXPECT_TRUE(secondFields.empty());
  EXPECT_EQ(second->Layout(), 3);
  EXPECT_EQ(second->Encoding(), 6);

  second->SetLayout(1);
  EXPECT_EQ(first->Layout(), 1);  // one block, seen by every opener
}

}  // namespace
}  // namespace tavel::rtl
