/*
 * Tests the phone session logic against a FakeLink and a FakeHost. FakeLink answers Open only for
 * chosen port and link type pairs, refuses chosen numbers and serves a small phone book, logging
 * each call as a string. FakeHost records statuses, messages and questions, and counts pictures,
 * saves, stored connections and the busy level. The tests cover detection order, what each
 * recipient receives, every SendOutcome, the SIM-then-phone scan and the port-name table of
 * ResolveGammuDevice.
 */
#include "sms/phone/phone_session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "sms/phone/gammu_devices.h"

namespace tavel::sms {
namespace {

using ::testing::ElementsAre;

// A phone that answers on the ports in `answering` and records every call.
class FakeLink : public PhoneLink {
 public:
  // The (port, link type) pairs that Open accepts; every other pair fails.
  std::set<std::pair<std::string, int>> answering;
  std::set<std::string> refusing_numbers;
  // A location within range that has no entry here reads as free.
  std::map<std::pair<PhoneMemory, int>, PhoneBookLocation> book;
  // The last readable location per memory; reading past it fails and ends that scan.
  int sim_locations = 0, phone_locations = 0;
  std::vector<std::string> calls;

  Status Open(std::string_view port, int link_type) override {
    calls.push_back("open " + std::string(port) + " " + std::to_string(link_type));
    if (answering.count({std::string(port), link_type})) return Ok();
    return Error{"no phone"};
  }
  void Close() override { calls.push_back("close"); }
  void StartPictureMessage() override { calls.push_back("start"); }
  void SetPictureFile(std::string_view path) override { calls.push_back("picture " + std::string(path)); }
  void AddText(std::string_view text) override { calls.push_back("text " + std::string(text)); }
  Status SendPictureMessage(std::string_view number) override {
    calls.push_back("send picture " + std::string(number));
    return refusing_numbers.count(std::string(number)) ? Status(Error{"refused"}) : Ok();
  }
  Status SendTextMessage(std::string_view number, std::string_view text) override {
    calls.push_back("send text " + std::string(number) + " [" + std::string(text) + "]");
    return refusing_numbers.count(std::string(number)) ? Status(Error{"refused"}) : Ok();
  }
  Result<PhoneBookLocation> ReadPhoneBookLocation(int location, PhoneMemory memory) override {
    calls.push_back("read " + std::to_string(location));
    const int last = memory == PhoneMemory::kSimCard ? sim_locations : phone_locations;
    if (location > last) return Error{"no such location"};
    auto found = book.find({memory, location});
    // An empty PhoneBookLocation has an empty name and counts as a free slot.
    return found == book.end() ? PhoneBookLocation{} : found->second;
  }
};

class FakeHost : public SendHost {
 public:
  std::vector<std::string> statuses, messages, questions;
  // The reply to every question; false means Send aborts and the phone book is not cleared.
  bool answer = false;
  bool ink = true;
  // `busy` rises with SetBusy(true) and falls with SetBusy(false); zero after a call means every
  // busy cursor was released.
  int pictures_built = 0, pictures_deleted = 0, saved = 0, stored = 0, busy = 0;

  void Status(const std::string& text) override { statuses.push_back(text); }
  void Message(const std::string& text) override { messages.push_back(text); }
  bool AskYesNo(const std::string& text) override {
    questions.push_back(text);
    return answer;
  }
  void SetBusy(bool on) override { busy += on ? 1 : -1; }
  Picture BuildPictureFile() override {
    ++pictures_built;
    return {"/tmp/t.bmp", ink};
  }
  void DeletePictureFile() override { ++pictures_deleted; }
  void SaveToOutbox() override { ++saved; }
  void StoreConnection(const Connection&) override { ++stored; }
};

// One infrared probe plus seven cable probes make eight opens. No close is logged because none
// succeeded.
TEST(Detection, NoPhoneAnywhereTriesEightLinks) {
  FakeLink link;
  FakeHost ui;
  Connection connection;
  EXPECT_FALSE(DetectPhone(link, connection, ui));
  EXPECT_THAT(link.calls, ElementsAre("open COM1 1", "open COM1F 0", "open COM2F 0", "open COM3F 0",
                                      "open COM4F 0", "open COM5F 0", "open COM6F 0", "open COM7F 0"));
  EXPECT_EQ(connection.port, "COM7F");
  EXPECT_EQ(connection.link_type, 0);
  EXPECT_EQ(ui.busy, 0);
}

TEST(Detection, FindsACableAndClosesTheProbe) {
  FakeLink link;
  link.answering = {{"COM3F", 0}};
  FakeHost ui;
  Connection connection;
  ASSERT_TRUE(DetectPhone(link, connection, ui));
  EXPECT_EQ(connection.port, "COM3F");
  EXPECT_EQ(link.calls.back(), "close");
  EXPECT_EQ(ui.statuses.back(), "COM3F connection ok");

  // The infrared probe succeeds on COM9 only because detection opens the current port for
  // infrared.
  link.answering = {{"COM9", 1}};  // infrared answers whatever port is current
  connection = {"COM9", -1};
  ASSERT_TRUE(DetectPhone(link, connection, ui));
  EXPECT_EQ(connection.port, "COM1");
  EXPECT_EQ(connection.link_type, 1);
}

struct SendCase {
  const char* name;
  std::vector<std::string> recipients;
  std::string english;
  bool include_text, include_signature, ink;
  std::string signature;
  // The link calls between the first "open" and the final "close".
  std::vector<std::string> sends;  // the calls after "open"
};

TEST(Send, WhatTravelsToEachRecipient) {
  const SendCase cases[] = {
      {"phone book entry sends to the number", {"0123456789, Home"}, " hello \r\n", true, false, true, "",
       {"start", "picture /tmp/t.bmp", "text hello", "send picture 0123456789"}},
      {"typed entry sends as typed", {"0123 456"}, "", true, false, true, "",
       {"start", "picture /tmp/t.bmp", "send picture 0123 456"}},
      {"empty English text: the signature stays home", {"1"}, "", true, true, true, "Sig",
       {"start", "picture /tmp/t.bmp", "send picture 1"}},
      {"empty signature file leaves two line feeds", {"1"}, "hi", true, true, false, "",
       {"send text 1 [hi\n\n]"}},
      {"signature joins the English part", {"1", "2, B"}, "hi", true, true, false, " Kumar\r\n",
       {"send text 1 [hi\n\nKumar]", "send text 2 [hi\n\nKumar]"}},
  };
  for (const auto& c : cases) {
    FakeLink link;
    link.answering = {{"COM2F", 0}};
    FakeHost host;
    host.ink = c.ink;
    Connection connection{"COM2F", 0};
    // Aggregate order: recipients, english, include_picture (always true here), include_text,
    // include_signature, signature. Picture mode stays off.
    SendRequest request{c.recipients, c.english, true, c.include_text, c.include_signature, c.signature};
    EXPECT_EQ(SendMessage(link, connection, request, host), SendOutcome::kSent) << c.name;
    // Drops the first call, "open", and the last, "close".
    std::vector<std::string> sends(link.calls.begin() + 1, link.calls.end() - 1);
    EXPECT_EQ(sends, c.sends) << c.name;
    EXPECT_EQ(link.calls.back(), "close") << c.name;
    EXPECT_EQ(host.saved, 1) << c.name;
    EXPECT_EQ(host.pictures_deleted, 1) << c.name;
    EXPECT_EQ(host.messages, std::vector<std::string>{"You message has been sent!"}) << c.name;
  }
}

TEST(Send, RefusalsBeforeThePhone) {
  FakeLink link;
  FakeHost host;
  Connection connection{"COM2F", 0};
  // Both refusals come before any detection or Open, so the link is never called. The second has
  // English that trims to nothing and a picture with no ink.
  EXPECT_EQ(SendMessage(link, connection, SendRequest{{}, "x"}, host), SendOutcome::kNoRecipients);
  host.ink = false;
  EXPECT_EQ(SendMessage(link, connection, SendRequest{{"1"}, "  "}, host), SendOutcome::kNothingToSend);
  EXPECT_THAT(host.messages,
              ElementsAre("No one to send message to.  Enter or select phone numbers and click \"Send\" again.",
                          "No Tamil or Text message to send.  Type your message(s) and click \"Send\" again."));
  EXPECT_TRUE(link.calls.empty());
}

TEST(Send, UndetectedPhoneIsSearchedForAndRemembered) {
  FakeLink link;
  FakeHost host;
  Connection connection;  // never detected
  // The default Connection is undetected, and no pair answers, so detection fails and nothing is
  // stored.
  EXPECT_EQ(SendMessage(link, connection, SendRequest{{"1"}, "x"}, host), SendOutcome::kNoPhone);
  EXPECT_EQ(host.statuses.back(), "Can't Connect to Phone! Make sure Phone is connected to the computer.");
  EXPECT_EQ(host.stored, 0);
  // After a failed search the next Send goes straight to the last port tried.
  link.calls.clear();
  // The failed search left COM7F with type 0, so this Send opens COM7F first. FakeHost answers no,
  // so it aborts.
  SendMessage(link, connection, SendRequest{{"1"}, "x"}, host);
  EXPECT_EQ(link.calls.front(), "open COM7F 0");

  link.answering = {{"COM1", 1}};
  Connection fresh;
  FakeHost host2;
  // Infrared answers on the default COM1, so detection succeeds on its first probe and stores the
  // connection once.
  EXPECT_EQ(SendMessage(link, fresh, SendRequest{{"1"}, "x"}, host2), SendOutcome::kSent);
  EXPECT_EQ(host2.stored, 1);
  EXPECT_THAT(host2.statuses, ::testing::Contains("Connection at COM1 of Type: 1"));
}

TEST(Send, LinkThatDoesNotOpenAsksToSearch) {
  FakeLink link;
  FakeHost host;
  Connection connection{"COM2F", 0};
  EXPECT_EQ(SendMessage(link, connection, SendRequest{{"1"}, "x"}, host), SendOutcome::kAborted);
  EXPECT_THAT(host.questions, ElementsAre("Cannot establish connection with the phone in COM2F. Do you "
                                          "want to try searching for a new connection?"));
  EXPECT_EQ(host.statuses.back(), "Message sending aborted!");

  // Yes, and the phone turns up on another cable: Send starts over and goes through.
  link.answering = {{"COM5F", 0}};
  host.answer = true;
  // COM2F fails, the answer is yes, and detection finds COM5F; Send restarts and succeeds. The
  // busy count is back to zero after the nested cursors and the restart.
  EXPECT_EQ(SendMessage(link, connection, SendRequest{{"1"}, "x"}, host), SendOutcome::kSent);
  EXPECT_EQ(connection.port, "COM5F");
  EXPECT_EQ(host.busy, 0);
}

TEST(Send, FailedSendsAreNotReportedAsSent) {
  FakeLink link;
  link.answering = {{"COM2F", 0}};
  link.refusing_numbers = {"2"};
  FakeHost host;
  Connection connection{"COM2F", 0};
  // One recipient of two is refused: partly sent, reported by number and saved once.
  EXPECT_EQ(SendMessage(link, connection, SendRequest{{"1", "2, B"}, "x"}, host),
            SendOutcome::kPartlySent);
  EXPECT_THAT(host.messages, ElementsAre("The message could not be sent to: 2"));
  EXPECT_EQ(host.saved, 1);

  FakeHost nobody;
  // The only recipient is refused: not sent and not saved.
  EXPECT_EQ(SendMessage(link, connection, SendRequest{{"2"}, "x"}, nobody), SendOutcome::kNotSent);
  EXPECT_EQ(nobody.saved, 0);
}

TEST(Send, PictureModeSendsThePictureFileAndKeepsIt) {
  FakeLink link;
  link.answering = {{"COM2F", 0}};
  FakeHost host;
  host.ink = false;  // would drop the picture if it were rendered
  Connection connection{"COM2F", 0};
  // Aggregate order: recipients, empty English, include_picture, include_text, no signature, empty
  // signature, picture_mode and the path. With no text, only the picture goes.
  SendRequest request{{"1"}, "", true, true, false, "", true, "/home/u/logo.bmp"};
  EXPECT_EQ(SendMessage(link, connection, request, host), SendOutcome::kSent);
  EXPECT_THAT(link.calls, ::testing::Contains("picture /home/u/logo.bmp"));
  EXPECT_EQ(host.pictures_built, 0);
  EXPECT_EQ(host.pictures_deleted, 0);
}

TEST(PhoneBookUpdate, ScansSimThenPhoneMemory) {
  FakeLink link;
  link.answering = {{"COM1", 1}};
  link.sim_locations = 3;
  link.phone_locations = 5;
  link.book[{PhoneMemory::kSimCard, 1}] = {"Amma", "1"};
  link.book[{PhoneMemory::kPhone, 2}] = {"Office", "5"};
  FakeHost ui;
  ui.answer = true;
  Connection connection{"COM1", 1};
  PhoneBook book;
  book.inPhone().Add("Old, 0");
  ASSERT_TRUE(UpdatePhoneBookFromPhone(link, connection, book, ui));
  EXPECT_EQ(book.inPhone().items(), (std::vector<std::string>{"Amma, 1", "Office, 5"}));
  // SIM locations 1-3 and the end at 4, then the phone memory from 1 again.
  EXPECT_THAT(link.calls, ElementsAre("open COM1 1", "read 1", "read 2", "read 3", "read 4", "read 1",
                                      "read 2", "read 3", "read 4", "read 5", "read 6", "close"));
  // SIM: 3 locations, 1 used, so 2 free. Phone memory: 5 locations, 1 used, so 4 free. 2 + 4 = 6
  // slots.
  EXPECT_EQ(ui.statuses.back(), "2 numbers in phone. 6 slots available.");
  EXPECT_TRUE(book.modified());

  FakeLink silent;
  ui.answer = false;
  Connection none{"COM1", 1};
  // `silent` answers no port. The answer is no, so the list keeps its 2 items.
  EXPECT_FALSE(UpdatePhoneBookFromPhone(silent, none, book, ui));
  EXPECT_EQ(ui.statuses.back(), "Cannot connect to phone!");
  EXPECT_EQ(book.inPhone().items().size(), 2u);
}

TEST(PhoneBookUpdate, EndlessPhoneStillEnds) {
  FakeLink link;
  link.answering = {{"COM1", 1}};
  // The SIM scan stops at kMaxPhoneBookLocations, and the empty phone memory ends at its first
  // read: 1000 + 1 reads plus open and close.
  link.sim_locations = 1 << 30;
  FakeHost ui;
  Connection connection{"COM1", 1};
  PhoneBook book;
  ASSERT_TRUE(UpdatePhoneBookFromPhone(link, connection, book, ui));
  EXPECT_LE(link.calls.size(), 2u * kMaxPhoneBookLocations + 3);
}

TEST(GammuDevices, PortNamesToConnections) {
  GammuSettings settings;
  settings.ports["COM2F"] = {"at", "/dev/ttyUSB0", ""};
  // COM1 with type 1 maps to infrared, and an unlisted COMnF to fbus on /dev/ttyS(n-1). A listed
  // port takes its table entry. COM3 maps to at on /dev/ttyS2. A device path and the unknown COM0F
  // pass through unchanged as the device for at.
  const struct { const char* port; int type; GammuDevice device; } cases[] = {
      {"COM1", 1, {"irdaphonet", "", ""}},
      {"COM1F", 0, {"fbus", "/dev/ttyS0", ""}},
      {"COM7F", 0, {"fbus", "/dev/ttyS6", ""}},
      {"COM2F", 0, {"at", "/dev/ttyUSB0", ""}},
      {"COM3", 0, {"at", "/dev/ttyS2", ""}},
      {"/dev/rfcomm0", 0, {"at", "/dev/rfcomm0", ""}},
      {"COM0F", 0, {"at", "COM0F", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveGammuDevice(c.port, c.type, settings), c.device) << c.port;
}

}  // namespace
}  // namespace tavel::sms
