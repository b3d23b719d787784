/*
 * Exercises WriteOutput, WriteFileAtomically, OutputFile and ScratchFile on real nodes in a fresh
 * folder per test: link targets, kept modes and umask, FIFO, socket and device targets, "-",
 * refused targets, abandoned output, a full file system and ending signals. Checks that need
 * privileges (mknod, mount) skip when refused. Most checks also compare folder listings to prove
 * that no temporary file stays.
 */
#include "tavel/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>

namespace tavel {
namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path) {
  auto text = ReadWholeFile(path);
  // An unreadable file gives a marker text rather than an error, so the comparison shows it.
  return text ? *text : "<unreadable>";
}

std::set<std::string> Entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

// Up to `size` bytes from a non-blocking descriptor, giving up after 3 s without data, so a
// target that was wrongly replaced fails the test instead of hanging it.
std::string ReadWithin(int fd, size_t size) {
  std::string received;
  char block[4096];
  while (received.size() < size) {
    pollfd waiting{fd, POLLIN, 0};
    // Each wait allows 3000 ms; a timeout or error ends the read with what has arrived.
    if (poll(&waiting, 1, 3000) != 1) break;
    const ssize_t n = read(fd, block, std::min(sizeof(block), size - received.size()));
    if (n <= 0) break;
    received.append(block, static_cast<size_t>(n));
  }
  return received;
}

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pid and test name keep parallel runs apart. The folder is removed first in case an
    // earlier run left it.
    dir_ = fs::temp_directory_path() /
           ("tavel_files_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// Targets that are files or links to files: the named file gets the content, links stay
// links, and nothing else is left in the folder.
TEST_F(FilesTest, FileAndLinkTargets) {
  // 255 characters make Open cut the temporary stem.
  const std::string longName(255, 'n');
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    fs::path target;   // relative to the folder
    fs::path written;  // the file that must hold the content
    std::set<std::string> links;
  };
  const Case cases[] = {
      {"new name", [](const fs::path&) {}, "doc.txt", "doc.txt", {}},
      {"existing file",
       [](const fs::path& d) { ASSERT_TRUE(WriteFileAtomically(d / "doc.txt", "old")); },
       "doc.txt",
       "doc.txt",
       {}},
      {"longest name", [](const fs::path&) {}, longName, longName, {}},
      {"link to a file",
       [](const fs::path& d) {
         ASSERT_TRUE(WriteFileAtomically(d / "real.txt", "old"));
         fs::create_symlink("real.txt", d / "link.txt");
       },
       "link.txt",
       "real.txt",
       {"link.txt"}},
      {"chain of relative links into a subfolder",
       [](const fs::path& d) {
         fs::create_directory(d / "sub");
         ASSERT_TRUE(WriteFileAtomically(d / "sub" / "real.txt", "old"));
         fs::create_symlink("real.txt", d / "sub" / "inner");
         fs::create_symlink("sub/inner", d / "outer");
       },
       "outer",
       "sub/real.txt",
       {"outer", "sub/inner"}},
      {"dangling link",
       [](const fs::path& d) { fs::create_symlink("made.txt", d / "link.txt"); },
       "link.txt",
       "made.txt",
       {"link.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    c.make(dir_);
    const auto before = Entries(dir_);
    // Nine bytes with an embedded NUL show that the length is used, not a terminator.
    ASSERT_TRUE(WriteOutput(dir_ / c.target, std::string("new\0bytes", 9)));
    EXPECT_EQ(Contents(dir_ / c.written), std::string("new\0bytes", 9));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir_ / c.written)));
    for (const auto& link : c.links) EXPECT_TRUE(fs::is_symlink(dir_ / link)) << link;
    auto after = Entries(dir_);
    // The first component of the written path, such as "sub", is left out of both listings;
    // everything else must match exactly.
    after.erase(c.written.begin()->string());
    auto expected = before;
    expected.erase(c.written.begin()->string());
    EXPECT_EQ(after, expected);  // no temporary file stays
  }
}

TEST_F(FilesTest, ReplacementKeepsModeAndNewFileFollowsUmask) {
  const auto file = dir_ / "doc.txt";
  ASSERT_TRUE(WriteFileAtomically(file, "old"));
  chmod(file.c_str(), 0640);
  ASSERT_TRUE(WriteFileAtomically(file, "new"));
  struct stat st {};
  stat(file.c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // 0666 masked by 027 gives 0640.
  const mode_t mask = umask(027);
  const Status made = WriteOutput(dir_ / "fresh.txt", "x");
  umask(mask);
  ASSERT_TRUE(made);
  stat((dir_ / "fresh.txt").c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Devices, FIFOs and sockets are written to, never replaced by a regular file.
TEST_F(FilesTest, StreamTargetsAreWrittenDirectly) {
  // A single 200 KiB Write exceeds the 64 KiB buffer and goes straight to the descriptor.
  const std::string payload(200 * 1024, 'z');  // more than one buffer
  {
    SCOPED_TRACE("FIFO");
    const auto fifo = dir_ / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opened for reading and writing so that neither side waits for the other to open.
    const int reader = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    OutputFile::Kind kind = OutputFile::Kind::kFile;
    // The writer runs on its own thread because writes wait once the pipe is full, while this
    // thread reads.
    std::thread writer([&] {
      auto out = OutputFile::Open(fifo);
      ASSERT_TRUE(out) << out.error().message;
      kind = out->kind();
      ASSERT_TRUE(out->Write(payload));
      ASSERT_TRUE(out->Commit());
    });
    const std::string received = ReadWithin(reader, payload.size());
    writer.join();
    close(reader);
    EXPECT_EQ(kind, OutputFile::Kind::kStream);
    EXPECT_EQ(received, payload);
    EXPECT_TRUE(fs::is_fifo(fifo));
  }
  {
    SCOPED_TRACE("socket");
    const auto socketPath = dir_ / "sock";
    // The reader thread polls up to 3 s for a connection, so a write that never connects fails
    // instead of hanging.
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    std::string received;
    std::thread reader([&] {
      pollfd waiting{listener, POLLIN, 0};
      if (poll(&waiting, 1, 3000) != 1) return;
      const int peer = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK);
      received = ReadWithin(peer, payload.size());
      close(peer);
    });
    ASSERT_TRUE(WriteOutput(socketPath, payload));
    reader.join();
    close(listener);
    EXPECT_EQ(received, payload);
    EXPECT_TRUE(fs::is_socket(socketPath));
  }
  {
    SCOPED_TRACE("character device, reached through a link");
    const auto device = dir_ / "null";
    // If mknod is refused, the test skips here, after the FIFO and socket parts have run.
    if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
      GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
    }
    fs::create_symlink("null", dir_ / "to-null");
    ASSERT_TRUE(WriteOutput(dir_ / "to-null", payload));
    EXPECT_TRUE(fs::is_character_file(device));
    EXPECT_TRUE(fs::is_symlink(dir_ / "to-null"));
  }
  // Only the nodes made above remain, so no stream target was replaced by a file.
  EXPECT_EQ(Entries(dir_), (std::set<std::string>{"null", "pipe", "sock", "to-null"}));
}

TEST_F(FilesTest, DashIsStandardOutputForToolsOnly) {
  const auto captured = dir_ / "stdout";
  // stdio is flushed before fd 1 is redirected, so earlier output does not land in the captured
  // file.
  fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  const int file = open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(file, STDOUT_FILENO);
  close(file);
  const Status written = WriteOutput("-", "to stdout");
  // fd 1 is restored before asserting so failure messages reach the real output.
  dup2(saved, STDOUT_FILENO);
  close(saved);
  ASSERT_TRUE(written);
  EXPECT_EQ(Contents(captured), "to stdout");

  const fs::path here = fs::current_path();
  // "-" becomes "./-", which is resolved against the working directory.
  fs::current_path(dir_);
  const Status named = WriteFileAtomically("-", "a file");
  fs::current_path(here);
  ASSERT_TRUE(named);
  EXPECT_EQ(Contents(dir_ / "-"), "a file");
}

TEST_F(FilesTest, RefusedTargetsNameThePathAndReason) {
  fs::create_directory(dir_ / "folder");
  fs::create_symlink("folder", dir_ / "to-folder");
  fs::create_symlink("loop-b", dir_ / "loop-a");
  fs::create_symlink("loop-a", dir_ / "loop-b");
  // Messages are the target followed by the system's reason. "to-folder" checks the type after
  // following the link, and "missing/doc.txt" fails when the temporary cannot be created.
  const struct {
    const char* target;
    const char* reason;
  } cases[] = {
      {"folder", "Is a directory"},
      {"to-folder", "Is a directory"},
      {"loop-a", "Too many levels of symbolic links"},
      {"missing/doc.txt", "No such file or directory"},
  };
  const auto before = Entries(dir_);
  for (const auto& c : cases) {
    const auto path = dir_ / c.target;
    const Status status = WriteOutput(path, "x");
    ASSERT_FALSE(status) << c.target;
    EXPECT_EQ(status.error().message, path.string() + ": " + c.reason);
  }
  EXPECT_EQ(Entries(dir_), before);
  EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
}

TEST_F(FilesTest, UncommittedOutputLeavesTheTargetAsItWas) {
  const auto file = dir_ / "doc.txt";
  ASSERT_TRUE(WriteFileAtomically(file, "old"));
  {
    auto out = OutputFile::Open(file);
    ASSERT_TRUE(out);
    // 100 KiB goes past the buffer into the temporary, which the destructor removes when the scope
    // ends without Commit.
    ASSERT_TRUE(out->Write(std::string(100 * 1024, 'x')));
    EXPECT_TRUE(fs::exists(out->temporaryPath()));
  }
  auto out = OutputFile::Open(file);
  ASSERT_TRUE(out);
  ASSERT_TRUE(out->Write("half"));
  out->Abandon();
  // After Abandon, Commit fails and the target keeps "old".
  EXPECT_FALSE(out->Commit());
  EXPECT_EQ(Contents(file), "old");
  EXPECT_EQ(Entries(dir_), (std::set<std::string>{"doc.txt"}));
}

// A full file system: the write fails with the system's reason and the old file stays whole.
TEST_F(FilesTest, FullDiskKeepsTheOldFile) {
  const auto mountPoint = dir_ / "small";
  fs::create_directory(mountPoint);
  // A 64 KiB tmpfs cannot hold 256 KiB; the test is skipped when mount is refused.
  if (mount("tavel-test", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
  }
  const auto file = mountPoint / "doc.txt";
  const bool oldWritten = WriteFileAtomically(file, "old").ok();
  const Status big = WriteOutput(file, std::string(256 * 1024, 'x'));
  // 64 pieces of 4000 bytes are buffered and flushed between pieces, so the failure may surface in
  // a Write or in Commit.
  const Status bigStreamed = [&]() -> Status {
    auto out = OutputFile::Open(file);
    if (!out) return out.error();
    for (int i = 0; i < 64; ++i) {
      if (auto w = out->Write(std::string(4000, 'y')); !w) return w;
    }
    return out->Commit();
  }();
  // Listings are read before umount, and assertions come after it, so a failed assertion does not
  // leave the tmpfs mounted.
  const auto after = Entries(mountPoint);
  const std::string kept = Contents(file);
  umount(mountPoint.c_str());
  ASSERT_TRUE(oldWritten);
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error().message, file.string() + ": No space left on device");
  EXPECT_FALSE(bigStreamed);
  EXPECT_EQ(kept, "old");
  EXPECT_EQ(after, (std::set<std::string>{"doc.txt"}));
}

// A run ended by a signal removes its temporary and scratch files and still ends by that
// signal.
TEST_F(FilesTest, EndingSignalRemovesTemporaryFiles) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      // The child makes a scratch file and an uncommitted temporary, reports the temporary's name
      // through the pipe, then waits for the signal.
      ScratchFile scratch(dir_ / "doc.~");
      // Exit code 3 ends the child normally, which fails the WIFSIGNALED check.
      if (!WriteFileAtomically(scratch.path(), "working copy")) _exit(3);
      auto out = OutputFile::Open(dir_ / "doc.txt");
      if (!out || !out->Write("partial")) _exit(3);
      const std::string temp = out->temporaryPath().string();
      (void)!write(ready[1], temp.c_str(), temp.size());
      close(ready[1]);
      for (;;) pause();
    }
    close(ready[1]);
    char name[4096] = {};
    // The read waits for the child's name, so both files exist before the signal is sent.
    const ssize_t n = read(ready[0], name, sizeof(name) - 1);
    close(ready[0]);
    ASSERT_GT(n, 0);
    EXPECT_TRUE(fs::exists(name));
    EXPECT_TRUE(fs::exists(dir_ / "doc.~"));
    kill(child, signal);
    int status = 0;
    waitpid(child, &status, 0);
    // The handler must pass the signal on after removing the files, so the child ends by that same
    // signal.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_TRUE(fs::is_empty(dir_)) << name;
  }
}

TEST_F(FilesTest, ScratchFileGoesWithItsScope) {
  {
    ScratchFile scratch(dir_ / "work.~");
    ASSERT_TRUE(WriteFileAtomically(scratch.path(), "x"));
  }
  // The destructor unlinking a path that was never created is not an error.
  ScratchFile never(dir_ / "never-made.~");  // nothing to remove is no error
  EXPECT_TRUE(fs::is_empty(dir_));
}

}  // namespace
}  // namespace tavel
