// The Gammu link against Gammu's dummy phone: a folder that holds the phone book as vCard
// files. The dummy phone keeps no sent messages, so this test binary stands in front of
// GSM_SendSMS, records each part and hands it on to the real function.
#include "sms/phone/gammu_link.h"

#include <dlfcn.h>
#include <gammu.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "sms/phone/phone_session.h"

namespace {
// Holds a copy of every message part that reaches GSM_SendSMS. SetUp clears it before each test.
std::vector<GSM_SMSMessage> g_sent;
}

// Must keep libGammu's signature and C linkage so that calls to GSM_SendSMS land here before the
// library's definition.
extern "C" GSM_Error GSM_SendSMS(GSM_StateMachine* s, GSM_SMSMessage* sms) {
  g_sent.push_back(*sms);
  using Send = GSM_Error (*)(GSM_StateMachine*, GSM_SMSMessage*);
  // RTLD_NEXT finds the next GSM_SendSMS after this object, libGammu's own; the static caches it
  // after the first call. Without it, parts are still recorded and reported as sent.
  static auto real = reinterpret_cast<Send>(dlsym(RTLD_NEXT, "GSM_SendSMS"));
  return real ? real(s, sms) : ERR_NONE;
}

namespace tavel::sms {
namespace {

// A 72 x 28 one-bit picture (398 bytes) whose ink is the diagonal x == y.
std::string DiagonalBitmap() {
  // 72 one-bit pixels take 9 bytes, and BMP rows are padded to a multiple of 4, giving 12. The
  // 62-byte header is the 14-byte file header, the 40-byte info header and two 4-byte palette
  // entries; 62 + 12 * 28 = 398.
  const int stride = 12, rows = 28;
  std::string bmp(62 + stride * rows, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>(v >> (8 * i));
  };
  bmp[0] = 'B', bmp[1] = 'M';
  // File size at offset 2, pixel data offset at 10, info header size at 14, width at 18 and a
  // positive height at 22, which means rows are stored bottom-up.
  put32(2, static_cast<uint32_t>(bmp.size()));
  put32(10, 62);
  put32(14, 40);
  put32(18, 72);
  put32(22, rows);
  bmp[26] = 1, bmp[28] = 1;  // planes, bits per pixel
  put32(34, stride * rows);
  put32(54, 0x00FFFFFF);     // colour 0 white, colour 1 black
  put32(58, 0x00000000);
  for (int y = 0; y < rows; ++y) {
    const int row = 62 + (rows - 1 - y) * stride;  // bottom-up
    // Sets pixel (y, y), most significant bit first: y = 5 sets mask 0x04 in byte 0 of its row,
    // which is the point the picture test finds inked.
    bmp[row + y / 8] = static_cast<char>(bmp[row + y / 8] | (0x80 >> (y % 8)));
  }
  return bmp;
}

// Answers yes to every question, so a phone book update clears the list first.
class NullUi : public PhoneUi {
 public:
  void Status(const std::string&) override {}
  void Message(const std::string&) override {}
  bool AskYesNo(const std::string&) override { return true; }
  void SetBusy(bool) override {}
};

class GammuDummyPhone : public ::testing::Test {
 protected:
  // The process id keeps parallel test runs apart. SM and ME are the dummy phone's SIM card and
  // phone memory folders.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("sms_dummy_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_ / "pbk" / "SM");
    std::filesystem::create_directories(dir_ / "pbk" / "ME");
    // SIM location 2 is left without a card, so it reads as a free location.
    WriteCard("SM/1", "Amma", "0441234");
    WriteCard("SM/3", "Office", "+91442");
    WriteCard("ME/1", "Kumar", "987");
    std::ofstream(dir_ / "t.bmp", std::ios::binary) << DiagonalBitmap();
    // Only COM3F leads to the dummy folder. The other cable ports point at a folder that does not
    // exist, so detection has to pass them over.
    settings_.ports["COM3F"] = {"none", dir_.string(), "dummy"};
    for (const char* port : {"COM1F", "COM2F", "COM4F", "COM5F", "COM6F", "COM7F"}) {
      settings_.ports[port] = {"none", (dir_ / "absent").string(), "dummy"};
    }
    g_sent.clear();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  void WriteCard(const std::string& where, const std::string& name, const std::string& number) {
    std::ofstream(dir_ / "pbk" / where) << "BEGIN:VCARD\r\nVERSION:2.1\r\nN:" << name
                                        << "\r\nTEL:" << number << "\r\nEND:VCARD\r\n";
  }

  std::filesystem::path dir_;
  GammuSettings settings_;
};

TEST_F(GammuDummyPhone, DetectionFindsTheDummyOnItsPort) {
  GammuLink link(settings_);
  NullUi ui;
  Connection connection;
  // Detection finds the dummy on COM3F, as a cable with link type 0.
  ASSERT_TRUE(DetectPhone(link, connection, ui));
  EXPECT_EQ(connection.port, "COM3F");
  EXPECT_EQ(connection.link_type, 0);
}

TEST_F(GammuDummyPhone, PictureMessageWithText) {
  GammuLink link(settings_);
  // On failure the message shows the error from a second Open.
  ASSERT_TRUE(link.Open("COM3F", 0)) << link.Open("COM3F", 0).error().message;
  link.StartPictureMessage();
  link.SetPictureFile((dir_ / "t.bmp").string());
  link.AddText("Vanakkam");
  ASSERT_TRUE(link.SendPictureMessage("0123456789"));
  link.Close();

  ASSERT_FALSE(g_sent.empty());
  EXPECT_STREQ(DecodeUnicodeString(g_sent[0].Number), "0123456789");
  // The multi-part struct holds an array of whole messages, so it goes on the heap.
  auto parts = std::make_unique<GSM_MultiSMSMessage>();
  parts->Number = static_cast<int>(g_sent.size());
  for (size_t i = 0; i < g_sent.size(); ++i) parts->SMS[i] = g_sent[i];
  GSM_MultiPartSMSInfo info;
  GSM_ClearMultiPartSMSInfo(&info);
  // Reassembles the recorded parts. The first entry must be a long picture message carrying the
  // bitmap and its text.
  ASSERT_TRUE(GSM_DecodeMultiPartSMS(nullptr, &info, parts.get(), FALSE));
  ASSERT_EQ(info.Entries[0].ID, SMS_NokiaPictureImageLong);
  GSM_Bitmap& picture = info.Entries[0].Bitmap->Bitmap[0];
  EXPECT_EQ(picture.BitmapWidth, 72u);
  EXPECT_EQ(picture.BitmapHeight, 28u);
  // Pixel (5, 5) lies on the inked diagonal; (6, 5) does not.
  EXPECT_TRUE(GSM_IsPointBitmap(&picture, 5, 5));
  EXPECT_FALSE(GSM_IsPointBitmap(&picture, 6, 5));
  EXPECT_STREQ(DecodeUnicodeString(picture.Text), "Vanakkam");
  GSM_FreeMultiPartSMSInfo(&info);
}

TEST_F(GammuDummyPhone, LongTextMessageGoesInParts) {
  GammuLink link(settings_);
  ASSERT_TRUE(link.Open("COM3F", 0));
  // 200 seven-bit characters exceed one message's 160, so the text must go as two concatenated
  // parts.
  const std::string text(200, 'x');
  ASSERT_TRUE(link.SendTextMessage("+9144", text));
  ASSERT_EQ(g_sent.size(), 2u);
  auto parts = std::make_unique<GSM_MultiSMSMessage>();
  parts->Number = 2;
  parts->SMS[0] = g_sent[0], parts->SMS[1] = g_sent[1];
  GSM_MultiPartSMSInfo info;
  GSM_ClearMultiPartSMSInfo(&info);
  ASSERT_TRUE(GSM_DecodeMultiPartSMS(nullptr, &info, parts.get(), FALSE));
  EXPECT_EQ(std::string(DecodeUnicodeString(info.Entries[0].Buffer)), text);
  GSM_FreeMultiPartSMSInfo(&info);
  EXPECT_STREQ(DecodeUnicodeString(g_sent[1].Number), "+9144");
}

TEST_F(GammuDummyPhone, PhoneBookScan) {
  GammuLink link(settings_);
  NullUi ui;
  Connection connection{"COM3F", 0};
  PhoneBook book;
  // The expected list is in alphabetical order, while the scan reads Amma and Office from the SIM
  // before Kumar from the phone memory.
  ASSERT_TRUE(UpdatePhoneBookFromPhone(link, connection, book, ui));
  EXPECT_EQ(book.inPhone().items(),
            (std::vector<std::string>{"Amma, 0441234", "Kumar, 987", "Office, +91442"}));
}

TEST_F(GammuDummyPhone, NotConnectedAndBadPicture) {
  GammuLink link(settings_);
  // A send before any Open must fail.
  EXPECT_FALSE(link.SendTextMessage("1", "x"));
  // COM1F points at the missing folder, so opening it fails.
  EXPECT_FALSE(link.Open("COM1F", 0));
  ASSERT_TRUE(link.Open("COM3F", 0));
  link.StartPictureMessage();
  link.SetPictureFile((dir_ / "missing.bmp").string());
  // A picture file that does not exist fails before any part reaches GSM_SendSMS.
  EXPECT_FALSE(link.SendPictureMessage("1"));
  EXPECT_TRUE(g_sent.empty());
}

}  // namespace
}  // namespace tavel::sms
