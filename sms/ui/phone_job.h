// One phone operation (detection, Send, reading the phone book) on a worker thread, so
// the windows never freeze while the phone answers. Status texts and per-recipient
// progress come back as signals; questions and message boxes are asked on the window's
// thread while the worker waits for the answer.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

#include "sms/phone/phone_session.h"

class QThread;
class QWidget;

namespace tavel::sms {

class PhoneJob : public QObject {
  Q_OBJECT
 public:
  // What only the window can do, called on the worker thread. Each may be empty.
  struct Hooks {
    std::function<SendHost::Picture()> buildPicture;  // thread-safe: works on a snapshot
    std::function<void()> deletePicture;
    std::function<void()> saveToOutbox;
    // Called on the window's thread.
    std::function<void(const Connection&)> storeConnection;
  };
  using Work = std::function<void(PhoneLink& link, SendHost& host)>;

  // `window` parents the message boxes and receives the calls made on its thread.
  PhoneJob(std::unique_ptr<PhoneLink> link, QWidget* window, Hooks hooks, Work work);
  ~PhoneJob() override;

  void Start();
  // The sends not yet made fail as cancelled; what was sent stays sent.
  void Cancel() { cancelled_ = true; }
  bool running() const;
  // Runs the event loop until the job has ended (for tests and closing windows).
  void Wait();

 signals:
  void status(const QString& text);
  void busy(bool on);
  void recipientStarted(int index);
  void recipientDone(int index, bool sent, const QString& error);
  void finished();

 private:
  class Host;
  class CountingLink;
  std::unique_ptr<CountingLink> link_;
  std::unique_ptr<Host> host_;
  QPointer<QWidget> window_;
  Work work_;
  QThread* thread_ = nullptr;
  std::atomic<bool> cancelled_ = false;
  bool done_ = false;
};

}  // namespace tavel::sms
