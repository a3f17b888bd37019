#pragma once
// Answers modal dialogs that a test's action opens, in order: waits (with a
// deadline) for a modal widget of the wanted type, runs the test's code on
// it, and rejects whatever modal is open when the deadline passes, so no
// test can hang on a dialog.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>

namespace testsupport {

class ModalDriver {
 public:
  ModalDriver() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
  }

  // fn runs once on the next modal widget of type T (after the ones
  // expected before it have been handled).
  template <typename T>
  void Expect(std::function<void(T*)> fn, int timeoutMs = 8000) {
    steps_.push_back({[fn, unfinished = unfinished_](QWidget* w) {
                        auto* t = qobject_cast<T*>(w);
                        if (!t) return false;
                        // Run from the event queue, not inside this timer's
                        // slot: the handler may open further modals.
                        QPointer<T> guard(t);
                        ++*unfinished;
                        QMetaObject::invokeMethod(
                            qApp,
                            [fn, guard, unfinished] {
                              if (guard) fn(guard.data());
                              --*unfinished;
                            },
                            Qt::QueuedConnection);
                        return true;
                      },
                      timeoutMs});
    if (!timer_.isActive()) {
      clock_.start();
      timer_.start();
    }
  }

  int handled() const { return handled_; }
  int missed() const { return missed_; }
  // Every step taken and its code run: what the code's answer to the
  // dialog set off has begun by then.
  bool idle() const { return steps_.empty() && *unfinished_ == 0; }

 private:
  struct Step {
    std::function<bool(QWidget*)> tryHandle;
    int timeoutMs;
  };

  void Poll() {
    if (steps_.empty()) {
      timer_.stop();
      return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && steps_.front().tryHandle(modal)) {
      steps_.pop_front();
      ++handled_;
      clock_.restart();
      return;
    }
    if (clock_.elapsed() > steps_.front().timeoutMs) {
      steps_.pop_front();
      ++missed_;
      clock_.restart();
      if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
    }
  }

  QTimer timer_;
  QElapsedTimer clock_;
  std::shared_ptr<int> unfinished_ = std::make_shared<int>(0);  // steps taken whose code has not run yet
  std::deque<Step> steps_;
  int handled_ = 0;
  int missed_ = 0;
};

}  // namespace testsupport
