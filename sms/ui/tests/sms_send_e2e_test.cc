// End to end: three Tamil lines composed in the main window and sent through the Gammu
// link to Gammu's dummy phone. The dummy phone keeps no sent messages, so this binary
// stands in front of GSM_SendSMS: it records each part, and refuses numbers it is told to.
#include <dlfcn.h>
#include <gammu.h>

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <fstream>
#include <map>
#include <set>

#include "sms/phone/gammu_link.h"
#include "sms/phone/gammu_ports.h"
#include "sms/picture/picture_message.h"
#include "sms/ui/phone_job.h"
#include "sms/ui/sms_form.h"
#include "tavel/files.h"
#include "ui/core/tamil_text.h"
#include "ui/testing/window_test.h"
#include "ui/text8.h"

namespace {
// Every part the interposed GSM_SendSMS accepted, in sending order; SetUp clears it so each test
// sees only its own parts.
std::vector<GSM_SMSMessage> g_sent;
// Numbers for which the interposed send returns ERR_NOTSUPPORTED; SetUp clears it too.
std::set<std::string> g_refused;
}  // namespace

// The test binary defines this C symbol itself, so the link's calls land here first. It copies
// each part into g_sent and then hands it to the next definition, which the dummy phone would
// otherwise discard without trace.
extern "C" GSM_Error GSM_SendSMS(GSM_StateMachine* s, GSM_SMSMessage* sms) {
  // A refused number is neither recorded nor passed on, so g_sent stays empty for it.
  if (g_refused.count(DecodeUnicodeString(sms->Number))) return ERR_NOTSUPPORTED;
  g_sent.push_back(*sms);
  using Send = GSM_Error (*)(GSM_StateMachine*, GSM_SMSMessage*);
  // Looked up once, on the first call; RTLD_NEXT skips this definition and finds the next one in
  // load order. A null result makes every send report ERR_NONE.
  static auto real = reinterpret_cast<Send>(dlsym(RTLD_NEXT, "GSM_SendSMS"));
  return real ? real(s, sms) : ERR_NONE;
}

namespace tavel::sms {
namespace {

using ui::MessageAnswer;
using ui::testing::Find;

class SmsSendEndToEnd : public ui::testing::WindowTest {
 protected:
  // Each test starts with a fresh dummy phone folder, no outbox left over from an earlier run,
  // empty sent and refused sets, and the serial link on port COM3F.
  void SetUp() override {
    WindowTest::SetUp();
    dummy_ = program().userHome() / "dummy-phone";
    // create_directories also creates dummy_ itself when it is missing.
    std::filesystem::create_directories(dummy_ / "pbk" / "SM");
    // Without this, the outbox line count checked in the first test would include records from
    // earlier runs; remove on a missing file just returns false.
    std::filesystem::remove(program().userHome() / "Outbox.sms");
    g_sent.clear();
    g_refused.clear();
    program().settings().ComPort = "COM3F";
    program().settings().ComType = kLinkSerialCable;
  }

  // The factory maps COM3F to Gammu's dummy driver on dummy_. The signature is turned off so the
  // picture text is exactly "Vanakkam", which the first test compares.
  std::unique_ptr<TQuorelSMS> Compose() {
    auto form = std::make_unique<TQuorelSMS>(program(), engine_);
    GammuSettings settings;
    settings.ports["COM3F"] = {"none", dummy_.string(), "dummy"};
    // Settings are captured by value, so every link the factory makes later still sees this port
    // map after Compose returns.
    form->SetPhoneLinkFactory([settings] { return std::make_unique<GammuLink>(settings); });
    const char* lines[] = {"வணக்கம்", "நலமா?", "அன்புடன் ராமு"};
    for (int k = 0; k < 3; ++k) ui::SetEncodedText(form->tamilLine(k), *ui::Utf8ToTamil(lines[k], 1), 1);
    form->SetLineAlignment(1, Alignment::kCenter);
    Find<QPlainTextEdit>(form.get(), "memEnglish")->setPlainText("Vanakkam");
    Find<QCheckBox>(form.get(), "cbIncludeSignature")->setChecked(false);
    return form;
  }

  // The click starts the send on a worker; Wait joins it, and processEvents then delivers the
  // worker's queued results to the form before the checks run.
  void Send(TQuorelSMS& form) {
    Find<QPushButton>(&form, "btnSend")->click();
    // ASSERT in a void helper only leaves Send; the calling test goes on unless it checks for
    // fatal failures.
    ASSERT_NE(form.runningJob(), nullptr) << "the send runs on a worker";
    form.runningJob()->Wait();
    QCoreApplication::processEvents();
  }

  // The parts sent to `number`, decoded as one message.
  static std::map<std::string, std::vector<GSM_SMSMessage>> ByNumber() {
    // Parts keep their sending order within each number, which the multipart decoder below needs.
    std::map<std::string, std::vector<GSM_SMSMessage>> parts;
    for (const auto& sms : g_sent) parts[DecodeUnicodeString(sms.Number)].push_back(sms);
    return parts;
  }

  ui::EngineLink engine_;
  std::filesystem::path dummy_;
};

TEST_F(SmsSendEndToEnd, ThreeLinesReachBothNumbersPixelForPixelAndAreFiledAsSent) {
  auto form = Compose();
  form->AddRecipient("0441234, Amma");
  form->AddRecipient("0449876");
  // Built before sending, from the same display the form sends, so the bitmap below compares
  // against what the user saw.
  const PictureMessage expected = BuildPictureMessage(form->logic().display());
  ASSERT_TRUE(expected.ink);

  // Queued before Send because the box is shown while the send is still running.
  answers.Answer(MessageAnswer::kOk);  // "You message has been sent!"
  Send(*form);
  ASSERT_FALSE(answers.asked.empty());
  EXPECT_EQ(answers.asked.back().text, "You message has been sent!");
  EXPECT_EQ(form->statusText().toStdString(), "Message saved into " + form->outboxPath().string());
  EXPECT_FALSE(std::filesystem::exists(form->tempPicturePath())) << "the temporary picture is removed";

  const auto parts = ByNumber();
  ASSERT_EQ(parts.size(), 2u);
  for (const auto& [number, sms] : parts) {
    SCOPED_TRACE(number);
    auto multi = std::make_unique<GSM_MultiSMSMessage>();
    // Number holds the count of parts, and the loop copies them into SMS[0..count-1].
    multi->Number = static_cast<int>(sms.size());
    for (size_t i = 0; i < sms.size(); ++i) multi->SMS[i] = sms[i];
    GSM_MultiPartSMSInfo info;
    GSM_ClearMultiPartSMSInfo(&info);
    ASSERT_TRUE(GSM_DecodeMultiPartSMS(nullptr, &info, multi.get(), FALSE));
    ASSERT_EQ(info.Entries[0].ID, SMS_NokiaPictureImageLong);
    GSM_Bitmap& picture = info.Entries[0].Bitmap->Bitmap[0];
    ASSERT_EQ(picture.BitmapWidth, 72u);
    ASSERT_EQ(picture.BitmapHeight, 28u);
    int wrong = 0;
    for (int y = 0; y < 28; ++y) {
      for (int x = 0; x < 72; ++x) {
        // Rows are read bottom up at 12 bytes each, after the first 62 bytes, most significant bit
        // first. Example: x=10, y=0 reads byte 62+27*12+1 = 387 with mask 0x80>>2 = 0x20.
        const uint8_t byte = expected.bytes[62 + (27 - y) * 12 + x / 8];
        // A clear bit is ink.
        const bool ink = !(byte & (0x80 >> (x % 8)));
        if (static_cast<bool>(GSM_IsPointBitmap(&picture, x, y)) != ink) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_STREQ(DecodeUnicodeString(picture.Text), "Vanakkam");
    GSM_FreeMultiPartSMSInfo(&info);
  }
  // "0441234, Amma" arrives at 0441234, the part before the comma.
  EXPECT_TRUE(parts.count("0441234")) << "a phone book entry is sent to its number";

  auto outbox = ReadWholeFile(form->outboxPath());
  ASSERT_TRUE(outbox);
  // One line means both recipients were filed as a single record.
  EXPECT_EQ(std::count(outbox->begin(), outbox->end(), '\n'), 1);
  EXPECT_NE(outbox->find("{R2{0441234, Amma}{0449876}}{F110}"), std::string::npos) << *outbox;

  ASSERT_NE(form->sendProgress(), nullptr);
  EXPECT_EQ(form->sendProgress()->StateOf(0), "Sent");
  EXPECT_EQ(form->sendProgress()->StateOf(1), "Sent");
}

TEST_F(SmsSendEndToEnd, ARefusedSendIsReportedAndNotFiledAsSent) {
  auto form = Compose();
  form->AddRecipient("0999");
  // The refusal only needs to be in place before Send, because it is checked when the part is
  // sent.
  g_refused.insert("0999");

  answers.Answer(MessageAnswer::kOk);
  Send(*form);
  ASSERT_EQ(answers.asked.size(), 1u);
  EXPECT_EQ(answers.asked[0].text, "The message could not be sent to: 0999");
  EXPECT_FALSE(std::filesystem::exists(form->outboxPath()));
  EXPECT_EQ(form->statusText(), "Message not sent to 0999");
  EXPECT_TRUE(form->sendProgress()->StateOf(0).startsWith("Not sent"));
  EXPECT_TRUE(Find<QPushButton>(form.get(), "btnSend")->isEnabled()) << "ready for another try";
}

TEST_F(SmsSendEndToEnd, NoPhoneOnAnyPortEndsTheSendWithoutFilingIt) {
  program().settings().ComType = kLinkNotDetected;
  auto form = Compose();
  GammuSettings absent;
  // With the link type not detected, every console port is tried, and each points at a folder that
  // was never created, so none of them answers.
  for (std::string_view port : kConsolePorts) absent.ports[std::string(port)] = {"none", (dummy_ / "absent").string(), "dummy"};
  form->SetPhoneLinkFactory([absent] { return std::make_unique<GammuLink>(absent); });
  form->AddRecipient("0441234");
  Send(*form);
  EXPECT_EQ(form->statusText(), "Can't Connect to Phone! Make sure Phone is connected to the computer.");
  EXPECT_TRUE(g_sent.empty());
  EXPECT_FALSE(std::filesystem::exists(form->outboxPath()));
}

}  // namespace
}  // namespace tavel::sms
