/*
 * Tests SharedBlock on a block named after the test process. The block is removed before and after
 * each test, so every test starts with no object. The tests check zero-fill and the created flag,
 * the byte layout of the backing file, writes seen across a fork, and refusal of blocks that
 * others can write and of names with a slash.
 */
#include "platform/shared_block/shared_block.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

using tavel::platform::SharedBlock;
using tavel::platform::SharedField;

// Each test works on a block of its own so that the user's real block stays untouched.
class SharedBlockTest : public ::testing::Test {
 protected:
  void SetUp() override { SharedBlock::Remove(name_); }
  void TearDown() override { SharedBlock::Remove(name_); }

  std::string BackingFile() const {
    // Builds the same name that ObjectName does, under /dev/shm, where Linux keeps POSIX shared
    // memory objects.
    return "/dev/shm/" + name_ + "-" + std::to_string(getuid());
  }

  // The pid in the name keeps test runs that happen at the same time from sharing one block.
  const std::string name_ = "tavel-test-block-" + std::to_string(getpid());
};

TEST_F(SharedBlockTest, FirstOpenerCreatesItZeroedAndLaterOpenersKeepTheContents) {
  auto first = SharedBlock::Open(name_);
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_TRUE(first->created());
  for (SharedField f : {SharedField::kLayout, SharedField::kEncoding, SharedField::kReserved,
                        SharedField::kHostWindow}) {
    EXPECT_EQ(first->Load(f), 0u);
  }
  first->Store(SharedField::kLayout, 3);
  first->Store(SharedField::kEncoding, 6);

  auto second = SharedBlock::Open(name_);
  ASSERT_TRUE(second);
  // The object already exists, so this Open is not the creator and sees the first opener's values
  // through its own mapping.
  EXPECT_FALSE(second->created());
  EXPECT_EQ(second->Load(SharedField::kLayout), 3u);
  EXPECT_EQ(second->Load(SharedField::kEncoding), 6u);
}

TEST_F(SharedBlockTest, FieldsAreLittleEndianWordsAtTheirOffsets) {
  auto block = SharedBlock::Open(name_);
  ASSERT_TRUE(block);
  block->Store(SharedField::kLayout, 0x04030201);
  block->Store(SharedField::kEncoding, 0x08070605);
  block->Store(SharedField::kHostWindow, 0x100F0E0D);
  std::ifstream in(BackingFile(), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Each word is stored least significant byte first, so 0x04030201 becomes 01 02 03 04 at offset
  // 0; the reserved word at offset 8 stays zero.
  EXPECT_EQ(bytes, std::string("\x01\x02\x03\x04\x05\x06\x07\x08\0\0\0\0\x0D\x0E\x0F\x10", 16));
}

TEST_F(SharedBlockTest, TwoProcessesSeeEachOthersWrites) {
  auto parent = SharedBlock::Open(name_);
  ASSERT_TRUE(parent);
  parent->Store(SharedField::kEncoding, 2);

  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child opens the block on its own, checks the parent's write and answers.
    auto block = SharedBlock::Open(name_);
    if (!block || block->created() || block->Load(SharedField::kEncoding) != 2) _exit(1);
    block->Store(SharedField::kLayout, 7);
    block->Store(SharedField::kHostWindow, 0xCAFEF00D);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(parent->Load(SharedField::kLayout), 7u);
  EXPECT_EQ(parent->Load(SharedField::kHostWindow), 0xCAFEF00Du);
}

TEST_F(SharedBlockTest, RefusesBlocksOthersCouldWriteAndBadNames) {
  ASSERT_TRUE(SharedBlock::Open(name_));
  // Opening the backing file to group and others must make the next Open refuse it, even though
  // this user created it.
  ASSERT_EQ(chmod(BackingFile().c_str(), 0666), 0);
  auto opened = SharedBlock::Open(name_);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().message, tavel::platform::kFileMappingError);

  // A slash in the name is rejected before shm_open is tried.
  auto bad = SharedBlock::Open("a/b");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message, "File Mapping Error");
}

}  // namespace
