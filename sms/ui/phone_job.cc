/*
 * Runs a Work function on its own QThread through two adapters: CountingLink wraps the phone link
 * to number the sends and honour cancellation, and Host routes the worker's status, busy state and
 * questions back to the window. Signals are emitted from the worker thread; message boxes and
 * storeConnection run on the job's own thread through blocking queued calls, so the worker waits
 * for them. Wait and the destructor spin an event loop until the thread's finished handler has
 * run.
 */
#include "sms/ui/phone_job.h"

#include <QGuiApplication>
#include <QEventLoop>
#include <QThread>
#include <QWidget>

#include "ui/messages.h"
#include "ui/window_program.h"

namespace tavel::sms {

// Numbers the sends (one per recipient, in list order) and stops sending once cancelled.
class PhoneJob::CountingLink final : public PhoneLink {
 public:
  CountingLink(std::unique_ptr<PhoneLink> link, PhoneJob& job) : link_(std::move(link)), job_(job) {}

  Status Open(std::string_view port, int link_type) override { return link_->Open(port, link_type); }
  void Close() override { link_->Close(); }
  void StartPictureMessage() override { link_->StartPictureMessage(); }
  void SetPictureFile(std::string_view path) override { link_->SetPictureFile(path); }
  void AddText(std::string_view text) override { link_->AddText(text); }
  Status SendPictureMessage(std::string_view number) override {
    return Send([&] { return link_->SendPictureMessage(number); });
  }
  Status SendTextMessage(std::string_view number, std::string_view text) override {
    return Send([&] { return link_->SendTextMessage(number, text); });
  }
  Result<PhoneBookLocation> ReadPhoneBookLocation(int location, PhoneMemory memory) override {
    if (job_.cancelled_) return Error{"Cancelled"};
    return link_->ReadPhoneBookLocation(location, memory);
  }

 private:
  template <typename F>
  Status Send(F&& send) {
    // The index is taken even for a cancelled send, so indexes keep matching recipient list
    // positions and every recipient gets both signals.
    const int index = sends_++;
    emit job_.recipientStarted(index);
    // Cancellation is checked per send, so a send already under way is not interrupted.
    Status sent = job_.cancelled_ ? Status(Error{"Cancelled"}) : send();
    emit job_.recipientDone(index, static_cast<bool>(sent),
                            sent ? QString() : QString::fromStdString(sent.error().message));
    return sent;
  }

  std::unique_ptr<PhoneLink> link_;
  PhoneJob& job_;
  int sends_ = 0;
};

class PhoneJob::Host final : public SendHost {
 public:
  Host(PhoneJob& job, Hooks hooks) : job_(job), hooks_(std::move(hooks)) {}

  void Status(const std::string& text) override { emit job_.status(QString::fromStdString(text)); }
  void Message(const std::string& text) override {
    OnWindowThread([&] { ui::ShowMessage({Title(), text}, job_.window_); });
  }
  bool AskYesNo(const std::string& text) override {
    bool yes = false;
    OnWindowThread([&] {
      yes = ui::ShowMessage({Title(), text, ui::MessageIcon::kQuestion, ui::MessageButtons::kYesNo},
                            job_.window_) == ui::MessageAnswer::kYes;
    });
    return yes;
  }
  void SetBusy(bool busy) override { emit job_.busy(busy); }
  Picture BuildPictureFile() override { return hooks_.buildPicture ? hooks_.buildPicture() : Picture{}; }
  void DeletePictureFile() override {
    if (hooks_.deletePicture) hooks_.deletePicture();
  }
  void SaveToOutbox() override {
    if (hooks_.saveToOutbox) hooks_.saveToOutbox();
  }
  void StoreConnection(const Connection& connection) override {
    if (hooks_.storeConnection) OnWindowThread([&] { hooks_.storeConnection(connection); });
  }

 private:
  static std::string Title() { return ui::ProgramTitle().toStdString(); }

  template <typename F>
  void OnWindowThread(F&& call) {
    // The worker blocks until the call returns, which is why the lambdas may capture locals by
    // reference; calling this from the job's own thread would deadlock.
    QMetaObject::invokeMethod(&job_, std::forward<F>(call), Qt::BlockingQueuedConnection);
  }

  PhoneJob& job_;
  Hooks hooks_;
};

PhoneJob::PhoneJob(std::unique_ptr<PhoneLink> link, QWidget* window, Hooks hooks, Work work)
    : QObject(window),
      link_(std::make_unique<CountingLink>(std::move(link), *this)),
      host_(std::make_unique<Host>(*this, std::move(hooks))),
      window_(window),
      work_(std::move(work)) {}

PhoneJob::~PhoneJob() {
  if (thread_ != nullptr) {
    // Sends not yet made then fail as cancelled, so the remaining work ends quickly.
    cancelled_ = true;
    Wait();
  }
}

void PhoneJob::Start() {
  thread_ = QThread::create([this] { work_(*link_, *host_); });
  // Runs in the job's thread after the work has returned; only here is thread_ cleared and
  // finished emitted.
  connect(thread_, &QThread::finished, this, [this] {
    done_ = true;
    thread_->deleteLater();
    thread_ = nullptr;
    emit finished();
  });
  thread_->start();
}

bool PhoneJob::running() const { return thread_ != nullptr && !done_; }

void PhoneJob::Wait() {
  if (!running()) return;
  // A nested event loop rather than a blocking join, so the worker's blocking calls onto this
  // thread and the queued finished handler can still run.
  QEventLoop loop;
  connect(this, &PhoneJob::finished, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace tavel::sms
