// The converter's windows filled with a sample letter's fonts for the screenshot tour.
#pragma once

class QWidget;

namespace tavel::ui {
class WindowProgram;
}

namespace tavel::rtf {

QWidget* SampleConverterWindow(ui::WindowProgram& program);
QWidget* SampleSettingsDefaults(ui::WindowProgram& program);
QWidget* SampleSettingsFontTable(ui::WindowProgram& program);

}  // namespace tavel::rtf
