#pragma once
// The main window's requests to boxes. Each runs off the window's thread
// and comes back to the window with the session it was started for, so its
// result is applied to that box whatever the window shows meanwhile. A box
// runs one request at a time: while one runs, the controls that would send
// to it are disabled (BusyChanged), never refused with an error. A request
// with a progress text shows the progress window, modal to the main window,
// whose Cancel ends it. Closing the window cancels every request and drops
// the results still on their way; nothing waits for the workers.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Cancellation.h"
#include "protocol/BoxRequest.h"
#include "protocol/BoxSession.h"
#include "util/Requests.h"

class QWidget;

namespace app {

class ProgressWindow;

class BoxRequests : public QObject {
  Q_OBJECT
 public:
  using Work = std::function<void(const protocol::BoxRequest &)>;

  explicit BoxRequests(QWidget *window);
  ~BoxRequests() override;

  // Runs work for session's box off this thread, then done here. A
  // non-empty progressText shows the progress window while it runs. The
  // work writes its result where done reads it (both capture it).
  void Start(const std::shared_ptr<protocol::BoxSession> &session, const QString &progressText, Work work,
             std::function<void()> done);
  // The same without a box (a ping, a spooler call): one at a time per key.
  void StartFree(const QString &key, const QString &progressText,
                 std::function<void(const platform::Cancellation &)> work, std::function<void()> done);
  // Work of another window (the set-up wizard) without a box: its progress
  // window is modal to over, and it may ask the user (WorkRequest::Ask).
  // Returns what cancels it (that window closing).
  std::function<void()> StartOver(QWidget *over, const QString &key, const QString &progressText,
                                  std::function<void(const protocol::WorkRequest &)> work, std::function<void()> done);

  // A request for this box, or under this key, is running.
  bool Busy(const protocol::BoxSession *session) const;
  bool Busy(const QString &key) const;
  bool AnyRunning() const { return !running_.empty(); }
  // Cancels every request (the window is closing).
  void CancelAll();
  // The progress window of the request running now, if it shows one.
  ProgressWindow *Progress() const { return progress_; }

 Q_SIGNALS:
  // A request started or ended: the window enables what it can send now.
  void BusyChanged();

 private:
  struct Running {
    std::shared_ptr<protocol::BoxSession> session;  // empty for a request without a box
    QString key;
    std::shared_ptr<platform::Cancellation> cancel;
    int id = 0;
  };
  int Begin(Running running, const QString &progressText, QWidget *over);
  void End(int id);
  // The progress text setter of request id, called on its worker thread.
  std::function<void(const QString &)> Sayer(const util::Requests::ToOwner &toOwner, int id);

  QWidget *window_;
  util::Requests requests_;
  std::vector<Running> running_;
  QPointer<ProgressWindow> progress_;
  int progressOf_ = 0;  // the request the progress window shows
  int nextId_ = 1;
};

}  // namespace app
