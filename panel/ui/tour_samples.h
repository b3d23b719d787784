// The control panel's windows with sample content, for the screenshot tour.
#pragma once

class QWidget;

namespace tavel::ui {
class WindowProgram;
}

namespace tavel::panel {

// The program supplies the home folders that the setup window and converter samples need. The
// message and about samples take it only to share this signature.
QWidget* SampleCollapsed(ui::WindowProgram& program);
QWidget* SampleSetupPage(ui::WindowProgram& program);
QWidget* SampleFontPage(ui::WindowProgram& program);
QWidget* SampleTrayMenu(ui::WindowProgram& program);
QWidget* SampleAboutBox(ui::WindowProgram& program);
QWidget* SampleSaveQuestion(ui::WindowProgram& program);
QWidget* SampleQuitQuestion(ui::WindowProgram& program);
QWidget* SampleRestartMessage(ui::WindowProgram& program);
QWidget* SampleConverter(ui::WindowProgram& program);
QWidget* SampleConverterRunning(ui::WindowProgram& program);

}  // namespace tavel::panel
