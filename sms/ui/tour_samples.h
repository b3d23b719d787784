// The SMS console's windows filled with sample Tamil content for the screenshot tour.
#pragma once

class QWidget;

namespace tavel::ui {
class WindowProgram;
}

namespace tavel::sms {

QWidget* SampleConsole(ui::WindowProgram& program);
QWidget* SamplePictureConsole(ui::WindowProgram& program);
QWidget* SamplePhoneBook(ui::WindowProgram& program);
QWidget* SampleAddPhoneNumber(ui::WindowProgram& program);
QWidget* SampleMessageList(ui::WindowProgram& program);
QWidget* SampleConnectionSettings(ui::WindowProgram& program);
QWidget* SampleSendProgress(ui::WindowProgram& program);
QWidget* SampleAboutBox(ui::WindowProgram& program);

}  // namespace tavel::sms
