/*
 * Runs the main window's requests through util::Requests and keeps a record of each running one,
 * so Busy can answer per session or per key. Every start goes the same way: Begin gives the
 * request the next id, records it and, for a non-empty progress text, opens a progress window in
 * place of any earlier one. The worker then runs the work, and on the owner side End drops the
 * record and closes the window if it shows that id, before the caller's done runs. Texts from the
 * worker reach the window through Sayer. Each request's Cancellation is shared between its record,
 * its worker and any canceller handed out.
 */
#include "BoxRequests.h"

#include <QWidget>
#include <algorithm>
#include <utility>

#include "ProgressWindow.h"

namespace app {

BoxRequests::BoxRequests(QWidget *window) : QObject(window), window_(window) {}

// The body runs before the members are destroyed, so every running request is told to cancel
// before requests_ goes.
BoxRequests::~BoxRequests() { CancelAll(); }

int BoxRequests::Begin(Running running, const QString &progressText, QWidget *over) {
  // Ids start at 1 and only grow, so progressOf_ at 0 never matches a request.
  running.id = nextId_++;
  running_.push_back(running);
  if (!progressText.isEmpty()) {
    // A second request with a progress text takes the window over: the earlier request keeps
    // running without one, and its texts are dropped from then on because progressOf_ no longer
    // holds its id.
    if (progress_) progress_->Finish();
    progress_ = new ProgressWindow(over);
    progressOf_ = running.id;
    progress_->SetOperation(progressText);
    // Weak, so the window's Cancel button does not keep the Cancellation alive; once every owner
    // has let it go, a click does nothing.
    const std::weak_ptr<platform::Cancellation> cancel = running.cancel;
    connect(progress_, &ProgressWindow::cancelClicked, this, [cancel] {
      if (const auto c = cancel.lock()) c->Cancel();
    });
    progress_->ShowForRequest();
  }
  Q_EMIT BusyChanged();
  return running.id;
}

void BoxRequests::End(int id) {
  // Removes the one entry with this id; an id already removed leaves the list as it is.
  std::erase_if(running_, [id](const Running &r) { return r.id == id; });
  // Only the request the window shows may close it; ending a request whose window was taken over
  // leaves the newer window open.
  if (progress_ && progressOf_ == id) {
    progress_->Finish();
    progress_ = nullptr;
  }
  Q_EMIT BusyChanged();
}

void BoxRequests::Start(const std::shared_ptr<protocol::BoxSession> &session, const QString &progressText, Work work,
                        std::function<void()> done) {
  auto cancel = std::make_shared<platform::Cancellation>();
  const int id = Begin({session, QString(), cancel, 0}, progressText, window_);
  // What the worker hands back is delivered only while requests_, and so
  // this object, lives: a plain pointer, nothing of Qt's shared between the
  // threads.
  BoxRequests *self = this;
  requests_.Start<bool>(
      [session, cancel, work = std::move(work), self, id](const util::Requests::ToOwner &toOwner) {
        const auto say = self->Sayer(toOwner, id);
        // The session sees this request's cancellation while the work runs; the guard's destructor
        // clears it again when the worker leaves this scope, also if the work throws.
        session->Watch(cancel);
        struct StopWatching {
          protocol::BoxSession &session;
          ~StopWatching() { session.Watch(nullptr); }
        } stop{*session};
        work(protocol::BoxRequest{{say, *cancel, toOwner}, *session});
        return true;
      },
      [this, id, done = std::move(done)](bool &) {
        End(id);
        if (done) done();
      });
}

void BoxRequests::StartFree(const QString &key, const QString &progressText,
                            std::function<void(const platform::Cancellation &)> work, std::function<void()> done) {
  auto cancel = std::make_shared<platform::Cancellation>();
  // The key takes the place of a session: Busy(key) finds this entry, while Busy(session) passes
  // over it because its session is empty.
  const int id = Begin({nullptr, key, cancel, 0}, progressText, window_);
  requests_.Start<bool>(
      [cancel, work = std::move(work)](const util::Requests::ToOwner &) {
        work(*cancel);
        return true;
      },
      [this, id, done = std::move(done)](bool &) {
        End(id);
        if (done) done();
      });
}

std::function<void()> BoxRequests::StartOver(QWidget *over, const QString &key, const QString &progressText,
                                             std::function<void(const protocol::WorkRequest &)> work,
                                             std::function<void()> done) {
  auto cancel = std::make_shared<platform::Cancellation>();
  // Modal to the wizard's window when one is given, else to the main window.
  const int id = Begin({nullptr, key, cancel, 0}, progressText, over ? over : window_);
  BoxRequests *self = this;
  requests_.Start<bool>(
      [cancel, work = std::move(work), self, id](const util::Requests::ToOwner &toOwner) {
        work(protocol::WorkRequest{self->Sayer(toOwner, id), *cancel, toOwner});
        return true;
      },
      [this, id, done = std::move(done)](bool &) {
        End(id);
        if (done) done();
      });
  // The canceller holds only a weak pointer: called after the request ended and its Cancellation
  // was released, it does nothing.
  return [weak = std::weak_ptr<platform::Cancellation>(cancel)] {
    if (const auto c = weak.lock()) c->Cancel();
  };
}

std::function<void(const QString &)> BoxRequests::Sayer(const util::Requests::ToOwner &toOwner, int id) {
  // Texts for the progress window go over in order with the result; one
  // for a window that has gone, or shows another request, is dropped.
  return [toOwner, self = this, id](const QString &text) {
    // The text travels to the owner side; there it is shown only while the window still exists and
    // still shows request id.
    toOwner([self, id, text] {
      if (self->progress_ && self->progressOf_ == id) self->progress_->SetOperation(text);
    });
  };
}

bool BoxRequests::Busy(const protocol::BoxSession *session) const {
  // A null session is never busy, even when box-less requests run.
  return session && std::any_of(running_.begin(), running_.end(),
                                [session](const Running &r) { return r.session.get() == session; });
}

bool BoxRequests::Busy(const QString &key) const {
  // Only box-less entries match a key, so a request started for a session never counts under its
  // empty key.
  return std::any_of(running_.begin(), running_.end(), [&key](const Running &r) { return !r.session && r.key == key; });
}

void BoxRequests::CancelAll() {
  for (const Running &r : running_) r.cancel->Cancel();
}

}  // namespace app
