// The editor's windows with sample Tamil documents, for the screenshot tour.
#pragma once

class QWidget;

namespace tavel::ui {
class WindowProgram;
}

namespace tavel::editor {

QWidget* SampleEditorUnicode(ui::WindowProgram& program);
QWidget* SampleEditorTscii(ui::WindowProgram& program);
QWidget* SampleFindReplace(ui::WindowProgram& program);
QWidget* SamplePrintPreview(ui::WindowProgram& program);

}  // namespace tavel::editor
