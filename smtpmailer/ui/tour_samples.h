// The mailer's windows filled with sample Tamil content for the screenshot tour.
#pragma once

class QWidget;

namespace tavel::ui {
class WindowProgram;
}

namespace tavel::smtpmailer {

QWidget* SampleMailer(ui::WindowProgram& program);
QWidget* SampleMailerSent(ui::WindowProgram& program);
QWidget* SampleSetup(ui::WindowProgram& program);
QWidget* SamplePassword(ui::WindowProgram& program);

}  // namespace tavel::smtpmailer
