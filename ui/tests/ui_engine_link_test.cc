// A window program bound to the engine library by name, receiving the engine's change
// notification on a private session bus from another process that changes the encoding.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <cstdlib>
#include <vector>

#include "platform/shared_block/shared_block.h"
#include "platform/testing/testing.h"
#include "ui/engine_binding.h"
#include "ui/testing/window_test.h"

namespace tavel::ui {
namespace {

class EngineBindingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    environment_ = new testing::KitEnvironment;
    // No IBus here: the library keeps Tamil mode itself then.
    setenv("IBUS_ADDRESS", ("unix:path=" + (environment_->home() / "no-ibus").string()).c_str(), 1);
    bus_ = new Result<tavel::testing::PrivateSessionBus>(tavel::testing::PrivateSessionBus::Start());
    static int argc = 1;
    static char name[] = "ui-engine-link-test";
    static char* argv[] = {name, nullptr};
    app_ = new QCoreApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    platform::SharedBlock::Remove(std::getenv("TAVEL_SHARED_BLOCK"));
    delete bus_;
    delete environment_;
  }
  void SetUp() override { ASSERT_TRUE(*bus_) << bus_->error().message; }

  static inline testing::KitEnvironment* environment_ = nullptr;
  static inline Result<tavel::testing::PrivateSessionBus>* bus_ = nullptr;
  static inline QCoreApplication* app_ = nullptr;
};

TEST_F(EngineBindingTest, ReadsAndSetsTheEngineAndHearsItsChangesFromOtherPrograms) {
  EngineLink link;
  ASSERT_TRUE(BindEngine(link, TAVRTL_LIBRARY));
  std::vector<int> fields;
  auto notice = EngineNotice::Listen("TMailer", [&](int field) { fields.push_back(field); });
  ASSERT_TRUE(notice) << notice.error().message;

  // Our own change: the engine notifies before the setter returns (the engine's first use
  // in a session also announces its starting layout and encoding).
  ASSERT_TRUE(link.SetLayout(1));
  ASSERT_FALSE(fields.empty());
  EXPECT_EQ(fields.back(), 1);
  fields.clear();
  EXPECT_EQ(link.Layout(), 1);
  EXPECT_EQ(link.LayoutName(1), "Tamil99");

  // Another program's change reaches this program's event loop.
  auto probe = tavel::testing::ChildProcess::Start({TAVRTL_PROBE, TAVRTL_LIBRARY, "set-charset", "6"});
  ASSERT_TRUE(probe) << probe.error().message;
  QTRY_COMPARE_WITH_TIMEOUT(fields, std::vector<int>{2}, 20000);
  EXPECT_EQ(link.Encoding(), 6);
  EXPECT_EQ(link.EncodingName(6), "Unicode Tamil");
  EXPECT_EQ(probe->ReadLine(), "returned");
  EXPECT_EQ(probe->Wait(), 0);

  // Tamil mode is per program: switching it here is answered here.
  ASSERT_TRUE(link.AlignTamilMode(true));
  EXPECT_EQ(link.TamilMode(), true);
  ASSERT_TRUE(link.AlignTamilMode(false));
  EXPECT_EQ(link.TamilMode(), false);
}

TEST_F(EngineBindingTest, WithoutTheLibraryEveryCallIsSkipped) {
  EngineLink link;
  const auto bound = BindEngine(link, "/nonexistent/libtavrtl.so");
  EXPECT_FALSE(bound);
  EXPECT_FALSE(bound.error().message.empty());
  EXPECT_FALSE(link.bound());
  EXPECT_FALSE(link.SetEncoding(2));
  EXPECT_EQ(link.TamilMode(), std::nullopt);
}

}  // namespace
}  // namespace tavel::ui
