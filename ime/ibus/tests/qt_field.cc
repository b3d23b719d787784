// A Qt text field for the end-to-end tests, speaking the same lines as the GTK one: a
// QLineEdit, or a QPlainTextEdit with "multi". Arguments: the window title, then "multi".
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <cstdio>

namespace {

void Say(const char* what, const QString& text) {
  QString escaped = text;
  escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  escaped.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
  std::printf("%s %s\n", what, escaped.toUtf8().constData());
  std::fflush(stdout);
}

// Focus and pre-edit are seen on the way to the field.
class Watcher : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) Say("ready", QString());
    if (event->type() == QEvent::InputMethod) {
      const QString preedit = static_cast<QInputMethodEvent*>(event)->preeditString();
      if (preedit != shown_) Say("preedit", preedit);
      shown_ = preedit;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QString shown_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  const QString title = args.size() > 1 ? args[1] : QStringLiteral("TavelField");
  const bool multi = args.size() > 2 && args[2] == QLatin1String("multi");
  Watcher watcher;
  QWidget* field = nullptr;
  if (multi) {
    auto* edit = new QPlainTextEdit;
    QObject::connect(edit, &QPlainTextEdit::textChanged,
                     [edit] { Say("text", edit->toPlainText()); });
    field = edit;
  } else {
    auto* edit = new QLineEdit;
    QObject::connect(edit, &QLineEdit::textChanged, [](const QString& text) { Say("text", text); });
    QObject::connect(edit, &QLineEdit::returnPressed, [edit] { Say("activate", edit->text()); });
    field = edit;
  }
  field->installEventFilter(&watcher);
  field->setWindowTitle(title);
  field->resize(400, multi ? 200 : 40);
  field->show();
  return app.exec();
}
