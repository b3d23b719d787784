/*
 * Builds each window of the SMS console filled with sample content, for the screenshot tour. Some
 * samples first write files into the user's home folder (phone book files, a picture, an outbox, a
 * port configuration), and the window then reads them. Each function returns a new widget with no
 * parent, so the caller owns it. The consoles share one engine link that is never bound to an
 * engine.
 */
#include "sms/ui/tour_samples.h"

#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>

#include <ctime>
#include <fstream>

#include "sms/folders/message_folder.h"
#include "sms/folders/phone_book.h"
#include "sms/ui/connection_settings.h"
#include "sms/ui/send_progress.h"
#include "sms/ui/sms_form.h"
#include "sms/ui/sms_message_list.h"
#include "sms/ui/sms_phonebook.h"
#include "ui/core/tamil_text.h"
#include "ui/text8.h"
#include "ui/window_program.h"

namespace tavel::sms {
namespace {

// Converts UTF-8 Tamil to the console encoding, in the form the console's line editors and records
// hold.
std::string Tavel(const char* utf8) { return *ui::Utf8ToTamil(utf8, kConsoleEncoding); }

// A single function-local static, so every sample console shares the same unbound link and it
// lives until the program exits.
ui::EngineLink& NoEngine() {
  static ui::EngineLink engine;
  return engine;
}

// Each file is overwritten on every call. Lines are "name, number" and end in CR LF.
void WriteSamplePhoneBook(const std::filesystem::path& folder) {
  std::ofstream(folder / kComputerNumbersFile) << "Amma, 04412345678\r\nKumaran, +919840012345\r\nSelvi, 04422223333\r\n";
  std::ofstream(folder / kPhoneNumbersFile) << "Office, 04428590000\r\nRamu, 09876543210\r\n";
  std::ofstream(folder / kSignatureFile) << "Anbudan, Ramu\r\n";
}

}  // namespace

QWidget* SampleConsole(ui::WindowProgram& program) {
  // Has no parent: the caller owns the window and must delete it.
  auto* form = new TQuorelSMS(program, NoEngine());
  const char* lines[] = {"வணக்கம் அம்மா", "நலமா?", "அன்புடன் ராமு"};
  for (int k = 0; k < 3; ++k) ui::SetEncodedText(form->tamilLine(k), Tavel(lines[k]), kConsoleEncoding);
  form->SetLineAlignment(1, Alignment::kCenter);
  form->SetLineAlignment(2, Alignment::kRight);
  form->findChild<QPlainTextEdit*>("memEnglish")->setPlainText("Vanakkam Amma, nalamaa?\nAnbudan Ramu");
  form->AddRecipient("04412345678, Amma");
  form->AddRecipient("+919840012345");
  return form;
}

QWidget* SamplePictureConsole(ui::WindowProgram& program) {
  QImage picture(72, 28, QImage::Format_RGB32);
  picture.fill(Qt::white);
  {
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    // With a one-pixel pen, drawRect(0, 0, 71, 27) outlines the outermost pixels of the 72 by 28
    // image.
    painter.drawRect(0, 0, 71, 27);
    painter.drawEllipse(QPoint(20, 14), 9, 9);
    painter.drawLine(36, 6, 66, 22);
    painter.drawLine(36, 22, 66, 6);
  }
  const auto path = program.userHome() / "tour-picture.bmp";
  picture.save(QString::fromStdString(path.string()));
  // The picture is passed as one "-p"+path argument, in the same way as a console started with
  // that option.
  return new TQuorelSMS(program, NoEngine(), {QString::fromStdString("-p" + path.string())});
}

QWidget* SamplePhoneBook(ui::WindowProgram& program) {
  WriteSamplePhoneBook(program.userHome());
  auto* book = new TForm_Phonebook(program.userHome(), {}, {});
  book->setWindowTitle(QStringLiteral(" ") + kSmsTitle + QStringLiteral(" - Phone Book"));
  return book;
}

QWidget* SampleAddPhoneNumber(ui::WindowProgram&) {
  auto* editor = new TFormAddPhoneNumber;
  editor->setWindowTitle(QStringLiteral(" ") + kSmsTitle + QStringLiteral(" - enter phone no."));
  editor->SetEntry(QStringLiteral("Kumaran"), QStringLiteral("+91 98400 12345"));
  return editor;
}

QWidget* SampleMessageList(ui::WindowProgram& program) {
  const auto folder = program.userHome() / "tour-outbox.sms";
  // Removing the file first means the list shows exactly the two records below, however often the
  // sample is built.
  std::filesystem::remove(folder);
  std::tm when{};
  // tm_year counts from 1900 and tm_mon from 0.
  when.tm_year = 126, when.tm_mon = 11, when.tm_mday = 13, when.tm_hour = 7, when.tm_min = 5;
  OutgoingRecord first;
  first.version = "1.0";
  first.tamil = {Tavel("வணக்கம் அம்மா"), Tavel("நலமா?"), Tavel("அன்புடன் ராமு"), ""};
  first.english = "Vanakkam Amma, nalamaa?\r\nAnbudan Ramu";
  first.recipients = {"04412345678, Amma", "+919840012345"};
  AppendRecord(folder, BuildRecord(first, when));
  OutgoingRecord second;
  second.version = "1.0";
  second.tamil = {Tavel("பிறந்தநாள் வாழ்த்துகள்!"), Tavel("செல்வி"), "", ""};
  second.recipients = {"04422223333, Selvi"};
  second.text = false;
  // Only the day changes, so the two records sort one day apart.
  when.tm_mday = 14;
  AppendRecord(folder, BuildRecord(second, when));
  auto* list = new TForm_MessageList;
  list->setWindowTitle(QStringLiteral(" ") + kSmsTitle + QStringLiteral(" - Message List"));
  list->Open(folder);
  return list;
}

QWidget* SampleConnectionSettings(ui::WindowProgram& program) {
  // Two tab-separated lines, each ending in a tab, in the form the connection settings window
  // reads.
  std::ofstream(program.userHome() / "TSMSPORT.cfg") << "COM1F\tat\t/dev/ttyUSB0\t\nCOM2F\tbluefbus\t/dev/rfcomm0\t\n";
  return new TConnectionSettings(program.userHome());
}

QWidget* SampleSendProgress(ui::WindowProgram&) {
  return new SendProgress({"04412345678, Amma", "+919840012345", "04422223333, Selvi"});
}

QWidget* SampleAboutBox(ui::WindowProgram&) { return MakeAboutBox(nullptr); }

}  // namespace tavel::sms
