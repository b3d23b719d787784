/*
 * Provides two dialogs: a small editor for one name and number, and the phone book window. The
 * phone book window loads a PhoneBook from the data folder when it is built, lists the numbers in
 * the phone and the numbers on the computer, and writes signature edits straight into book_. Every
 * edit goes through book_, and ShowLists then rebuilds both lists from it, so widget rows index
 * book_'s lists. Reading the phone runs a PhoneJob on a copy of the book, and only the in-phone
 * list is merged back when the job finishes. All closing goes through done(), which waits for a
 * running job and asks about unsaved changes, except after Ok has saved.
 */
#include "sms/ui/sms_phonebook.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "sms/ui/phone_job.h"
#include "ui/messages.h"
#include "ui/window_program.h"

namespace tavel::sms {
namespace {

// Caption used for this window's message boxes.
std::string Title() { return ui::ProgramTitle().toStdString(); }

// Copies into a std::string because fromStdString takes no string_view. The bytes are read as
// UTF-8.
QString Text(std::string_view s) { return QString::fromStdString(std::string(s)); }

}  // namespace

TFormAddPhoneNumber::TFormAddPhoneNumber(QWidget* parent) : QDialog(parent) {
  setObjectName("TFormAddPhoneNumber");
  setWindowTitle(tr("Add Phone Number"));
  name_ = new QLineEdit(this);
  name_->setObjectName("edName");
  phone_ = new QLineEdit(this);
  phone_->setObjectName("edPhone");
  phone_->setMinimumWidth(220);
  auto* form = new QFormLayout;
  form->addRow(tr("&Name:"), name_);
  form->addRow(tr("&Phone Number:"), phone_);
  auto* buttons = new QDialogButtonBox(this);
  auto* ok = buttons->addButton(tr("Ok"), QDialogButtonBox::AcceptRole);
  ok->setObjectName("btnOk");
  ok->setDefault(true);
  auto* cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
  cancel->setObjectName("btnCancel");
  // Ok is wired to btnOkClick rather than to the box's accepted signal, so the number is cleaned
  // before the dialog accepts.
  connect(ok, &QPushButton::clicked, this, &TFormAddPhoneNumber::btnOkClick);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

void TFormAddPhoneNumber::SetEntry(const QString& name, const QString& number) {
  name_->setText(name);
  phone_->setText(number);
}

QString TFormAddPhoneNumber::name() const { return name_->text(); }
QString TFormAddPhoneNumber::number() const { return phone_->text(); }

void TFormAddPhoneNumber::btnOkClick() {
  // Keeps a leading plus and the digits. For example, " +91 44-2345 678 " becomes "+91442345678",
  // and "home" becomes an empty number that is still accepted.
  phone_->setText(Text(CleanPhoneNumber(phone_->text().toStdString())));
  accept();
}

TForm_Phonebook::TForm_Phonebook(std::filesystem::path dataFolder, Connection connection, LinkFactory linkFactory,
                                 QWidget* parent)
    : QDialog(parent),
      dataFolder_(std::move(dataFolder)),
      connection_(std::move(connection)),
      linkFactory_(std::move(linkFactory)),
      book_(PhoneBook::Load(dataFolder_)) {
  setObjectName("TForm_Phonebook");
  // Both lists allow extended selection and offer Edit and Delete from the context menu. A double
  // click acts like Ok.
  auto list = [this](const char* name) {
    auto* l = new QListWidget(this);
    l->setObjectName(name);
    l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    l->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(l, &QListWidget::customContextMenuRequested, this, [this, l](const QPoint& at) {
      // EditPhoneBookEntry picks its list by focus, so focusing here makes Edit act on the list
      // the menu was opened on. Delete always acts on the computer list's selection.
      l->setFocus();
      QMenu menu(this);
      menu.addAction(tr("&Edit"), this, &TForm_Phonebook::EditPhoneBookEntry);
      menu.addAction(tr("&Delete"), this, &TForm_Phonebook::sbRemoveEntryClick);
      menu.exec(l->viewport()->mapToGlobal(at));
    });
    connect(l, &QListWidget::itemDoubleClicked, this, &TForm_Phonebook::btnOkClick);
    return l;
  };
  inPhone_ = list("lbNumbersInPhone");
  inComputer_ = list("lbNumbersInComputer");
  connect(inComputer_, &QListWidget::itemSelectionChanged, this, [this] {
    status_->clear();
    // Remove is enabled only while the computer list has a selection; the phone list's selection
    // has no effect on it.
    removeEntry_->setEnabled(!inComputer_->selectedItems().isEmpty());
  });
  signature_ = new QPlainTextEdit(this);
  signature_->setObjectName("memSignature");
  signature_->setTabChangesFocus(true);
  // The signature is shown one byte per character through Latin-1 and written back the same way.
  signature_->setPlainText(QString::fromLatin1(book_.signature().data(), static_cast<qsizetype>(book_.signature().size())));
  // Caps the signature box at four text lines plus 12 pixels.
  signature_->setMaximumHeight(signature_->fontMetrics().lineSpacing() * 4 + 12);
  // Connected after the text is filled in, so loading the saved signature is not written back into
  // book_. From here on each keystroke updates book_, so Save always writes the current text.
  connect(signature_, &QPlainTextEdit::textChanged, this, [this] {
    book_.SetSignature(signature_->toPlainText().toLatin1().toStdString());
  });

  auto tool = [this](const char* name, const QString& text, const QString& hint, QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setStatusTip(hint);
    b->setIcon(style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return b;
  };
  update_ = tool("sbUpdateListFromPhone", tr("&Read from Phone"), tr("Update list from mobile phone"),
                 QStyle::SP_BrowserReload);
  auto* add = tool("sbAddEntry", tr("&Add"), tr("Add Recipient"), QStyle::SP_FileDialogNewFolder);
  removeEntry_ = tool("sbRemoveEntry", tr("Re&move"), tr("Remove Recipient from List"), QStyle::SP_TrashIcon);
  removeEntry_->setEnabled(false);
  connect(update_, &QToolButton::clicked, this, &TForm_Phonebook::sbUpdateListFromPhoneClick);
  connect(add, &QToolButton::clicked, this, &TForm_Phonebook::sbAddEntryClick);
  connect(removeEntry_, &QToolButton::clicked, this, &TForm_Phonebook::sbRemoveEntryClick);

  auto* ok = new QPushButton(tr("Ok"), this);
  ok->setObjectName("btnOk");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &TForm_Phonebook::btnOkClick);

  auto* grid = new QGridLayout;
  auto label = [this](const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, this);
    l->setBuddy(buddy);
    return l;
  };
  grid->addWidget(label(tr("Numbers in &phone:"), inPhone_), 0, 0);
  grid->addWidget(label(tr("Numbers in &computer: "), inComputer_), 0, 1);
  grid->addWidget(inPhone_, 1, 0);
  grid->addWidget(inComputer_, 1, 1);
  auto* phoneButtons = new QHBoxLayout;
  phoneButtons->addWidget(update_);
  phoneButtons->addStretch();
  auto* computerButtons = new QHBoxLayout;
  computerButtons->addWidget(add);
  computerButtons->addWidget(removeEntry_);
  computerButtons->addStretch();
  grid->addLayout(phoneButtons, 2, 0);
  grid->addLayout(computerButtons, 2, 1);

  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(ok);
  auto* bar = new QStatusBar(this);
  bar->setSizeGripEnabled(false);
  status_ = new QLabel(bar);
  bar->addWidget(status_, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid, 1);
  layout->addWidget(label(tr("&Signature:"), signature_));
  layout->addWidget(signature_);
  layout->addLayout(bottom);
  layout->addWidget(bar);
  resize(620, 460);
  // Fills both lists from the book that was just loaded.
  ShowLists();
}

QString TForm_Phonebook::statusText() const { return status_->text(); }

void TForm_Phonebook::ShowLists() {
  inPhone_->clear();
  inComputer_->clear();
  for (const auto& e : book_.inPhone().items()) inPhone_->addItem(Text(e));
  for (const auto& e : book_.inComputer().items()) inComputer_->addItem(Text(e));
  // Rebuilding drops every selection, so Remove starts disabled again.
  removeEntry_->setEnabled(false);
}

// Returns the selected row indices in ascending order, or an empty vector when nothing is
// selected.
std::vector<size_t> TForm_Phonebook::Selected(QListWidget* list) const {
  std::vector<size_t> rows;
  for (int i = 0; i < list->count(); ++i) {
    if (list->item(i)->isSelected()) rows.push_back(static_cast<size_t>(i));
  }
  return rows;
}

bool TForm_Phonebook::AskEntry(TFormAddPhoneNumber& editor, const QString& suffix) {
  // The title is a space, the program title, and then `suffix`.
  editor.setWindowTitle(QStringLiteral(" ") + ui::ProgramTitle() + suffix);
  return editor.exec() == QDialog::Accepted;
}

void TForm_Phonebook::sbAddEntryClick() {
  TFormAddPhoneNumber editor(this);
  if (AskEntry(editor, QStringLiteral(" - enter phone no."))) {
    book_.AddComputerEntry(editor.name().toStdString(), editor.number().toStdString());
  }
  book_.SetModified();
  ShowLists();
}

void TForm_Phonebook::EditPhoneBookEntry() {
  // The phone list is used only while it has focus; otherwise the edit goes to the computer list.
  QListWidget* list = inPhone_->hasFocus() ? inPhone_ : inComputer_;
  const int row = list->currentRow();
  if (row < 0) return;
  // Row numbers index the book's list directly, because ShowLists adds items in the same order as
  // items().
  SortedList& entries = list == inPhone_ ? book_.inPhone() : book_.inComputer();
  const NameAndNumber split = SplitEntry(entries.items()[static_cast<size_t>(row)]);
  TFormAddPhoneNumber editor(this);
  editor.SetEntry(Text(split.name), Text(split.number));
  if (AskEntry(editor, QStringLiteral(" - edit phone no."))) {
    book_.ReplaceEntry(entries, static_cast<size_t>(row), editor.name().toStdString(), editor.number().toStdString());
  }
  book_.SetModified();
  ShowLists();
}

void TForm_Phonebook::sbRemoveEntryClick() {
  const std::vector<size_t> selected = Selected(inComputer_);
  if (selected.empty()) return;
  std::vector<std::string> entries;
  // Copies the selected entries' text for the confirmation question, in row order.
  for (size_t i : selected) entries.push_back(book_.inComputer().items()[i]);
  size_t removed = 0;
  if (ui::ShowMessage({Title(), DeleteConfirmationText(entries), ui::MessageIcon::kQuestion, ui::MessageButtons::kYesNo},
                      this) == ui::MessageAnswer::kYes) {
    // Removes entries only on Yes. After No, `removed` stays 0 and the status reads "0 entries
    // removed!".
    removed = book_.RemoveComputerEntries(selected);
  }
  book_.SetModified();
  ShowLists();
  status_->setText(tr("%1 entries removed!").arg(removed));
}

bool TForm_Phonebook::Save() {
  // Writes the book to the data folder. On failure it shows the error and returns false.
  auto saved = book_.Save(dataFolder_);
  if (!saved) {
    ui::ShowError(Title(), saved.error().message, this);
    return false;
  }
  status_->setText(tr("Phone book entries saved!"));
  return true;
}

void TForm_Phonebook::btnOkClick() {
  // Collects recipients from the computer selection and then from the phone selection. Each is set
  // in collected_ even if the save that follows fails and the dialog stays open.
  collected_ = book_.CollectRecipients(Selected(inComputer_), Selected(inPhone_));
  if (!Save()) return;
  // Because the book has just been saved, done() does not ask again.
  closing_ = true;
  accept();
}

// accept, reject and the window's close button all arrive here.
void TForm_Phonebook::done(int result) {
  if (job_ != nullptr) {
    // Reading the phone: stop after the location being read, then close.
    job_->Cancel();
    // The finished handler from sbUpdateListFromPhoneClick was connected earlier and clears job_.
    // Queueing this call makes it run later, after that handler has run and outside the signal, so
    // done sees no job and goes on to close.
    connect(job_, &PhoneJob::finished, this, [this, result] { done(result); }, Qt::QueuedConnection);
    return;
  }
  if (!closing_ && book_.NeedsSaving()) {
    const auto answer = ui::ShowMessage(
        {Title(), "Save changes before closing ?", ui::MessageIcon::kQuestion, ui::MessageButtons::kYesNoCancel}, this);
    // Cancel keeps the dialog open. Yes with a failed save also keeps it open. No closes without
    // saving.
    if (answer == ui::MessageAnswer::kCancel) return;
    if (answer == ui::MessageAnswer::kYes && !Save()) return;
  }
  QDialog::done(result);
}

void TForm_Phonebook::closeEvent(QCloseEvent* event) {
  // The event is ignored so that done() alone decides whether the window closes. done() hides it
  // itself when it goes ahead.
  event->ignore();
  done(QDialog::Rejected);
}

void TForm_Phonebook::sbUpdateListFromPhoneClick() {
  // Runs only one read at a time, and only when a link factory was given.
  if (job_ != nullptr || !linkFactory_) return;
  // The worker reads into a copy; the window's book takes its numbers once the phone is done.
  auto result = std::make_shared<PhoneBook>(book_);
  auto connection = std::make_shared<Connection>(connection_);
  auto job = std::make_unique<PhoneJob>(linkFactory_(), this, PhoneJob::Hooks{},
                                        [result, connection](PhoneLink& link, SendHost& host) {
                                          UpdatePhoneBookFromPhone(link, *connection, *result, host);
                                        });
  job_ = job.release();
  connect(job_, &PhoneJob::status, status_, &QLabel::setText);
  // Every busy(true) pushes an override cursor, and the matching busy(false) restores it.
  connect(job_, &PhoneJob::busy, this, [](bool on) {
    if (on) {
      QApplication::setOverrideCursor(Qt::BusyCursor);
    } else {
      QApplication::restoreOverrideCursor();
    }
  });
  connect(job_, &PhoneJob::finished, this, [this, result, connection] {
    // Only the phone's numbers come from the worker: the rest may have been edited meanwhile.
    book_.inPhone() = result->inPhone();
    if (result->modified()) book_.SetModified();
    // The worker's copy of the connection replaces the window's, so changes it made carry over to
    // the next read.
    connection_ = *connection;
    // Deleted later because this handler runs inside the job's own signal.
    job_->deleteLater();
    job_ = nullptr;
    update_->setEnabled(true);
    ShowLists();
  });
  // Disabled while the job runs; the finished handler turns it back on.
  update_->setEnabled(false);
  job_->Start();
}

}  // namespace tavel::sms
