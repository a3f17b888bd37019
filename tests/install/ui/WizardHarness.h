#pragma once
// What the wizard's tests put in place of the main window: the directory
// of the boxes heard, the target address, background work run on threads of
// its own (with its texts recorded), and a recorder of opened web pages.
#include <QApplication>
#include <QUrl>
#include <chrono>
#include <memory>
#include <thread>

#include "ChildProcess.h"
#include "MessageRecorder.h"
#include "QStringPrint.h"
#include "discovery/BoxDirectory.h"
#include "install/CupsThread.h"
#include "install/ui/InstallWizard.h"
#include "platform/Cancellation.h"
#include "util/Requests.h"
#include "util/SafeSlot.h"

namespace wizardtest {

using namespace std::chrono_literals;

class FakeMain {
 public:
  // This thread is the windows' thread: a spooler call waited for here
  // stops a debug build, as in the tool.
  explicit FakeMain(int capacity = discovery::BoxDirectory::kMaxBoxes) : boxes(capacity) {
    CupsThread::SetWindowThread(std::this_thread::get_id());
  }
  ~FakeMain() { CupsThread::SetWindowThread({}); }
  FakeMain(const FakeMain &) = delete;
  FakeMain &operator=(const FakeMain &) = delete;

  // The wizard's work runs as the main window runs it: on a thread of its
  // own, its texts and questions handed back to this thread, its end
  // delivered here while the events run (Settle waits for it).
  install::WizardContext Context() {
    install::WizardContext context;
    context.boxes = &boxes;
    context.currentAddress = currentAddress;
    context.start = [this](QWidget *, const QString &text, install::WizardContext::Work work,
                           std::function<void()> done) -> std::function<void()> {
      if (!text.isEmpty()) progress << text;  // without a text, no progress window shows
      auto cancel = std::make_shared<platform::Cancellation>();
      ++running;
      FakeMain *self = this;
      requests.Start<bool>(
          [self, cancel, work = std::move(work)](const util::Requests::ToOwner &toOwner) {
            work(protocol::WorkRequest{
                [self, toOwner](const QString &said) { toOwner([self, said] { self->progress << said; }); }, *cancel,
                toOwner});
            return true;
          },
          [this, done = std::move(done)](bool &) {
            --running;
            if (done) done();
          });
      lastCancel = cancel;
      return [cancel] { cancel->Cancel(); };
    };
    context.openUrl = [this](const QUrl &url) {
      opened << url;
      return true;
    };
    return context;
  }

  // Until every piece of the wizard's work has ended and been delivered.
  bool Settle(std::chrono::milliseconds timeout = 60s) {
    return testsupport::WaitUntil([this] { return running == 0; }, timeout);
  }

  // As the discovery listener does with a valid announcement.
  void Announce(const QString &ip, const QString &text) { boxes.Heard(ip, text.toLatin1()); }

  discovery::BoxDirectory boxes;
  QString currentAddress;  // the box the main window is on
  QStringList progress;
  QList<QUrl> opened;
  int running = 0;
  std::shared_ptr<platform::Cancellation> lastCancel;  // of the work started last
  util::Requests requests;
};

// Captions (or a column) of a list, joined by "|".
inline QString Column(const QTreeWidget *list, int column = 0) {
  QStringList out;
  for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(column);
  return out.join(QLatin1Char('|'));
}

// Every row as "a,b,c", rows joined by "|".
inline QString Rows(const QTreeWidget *list) {
  QStringList out;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QStringList cells;
    for (int c = 0; c < list->columnCount(); ++c) cells << list->topLevelItem(i)->text(c);
    out << cells.join(QLatin1Char(','));
  }
  return out.join(QLatin1Char('|'));
}

inline QString SelectedText(const QTreeWidget *list) {
  const auto items = list->selectedItems();
  return items.isEmpty() ? QString() : items.first()->text(0);
}

// Selects the first row whose caption is text; false when there is none.
inline bool Pick(QTreeWidget *list, const QString &text) {
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (list->topLevelItem(i)->text(0) == text) {
      list->setCurrentItem(list->topLevelItem(i));
      return true;
    }
  return false;
}

inline bool WaitRows(const QTreeWidget *list, int n, std::chrono::milliseconds timeout = 5s) {
  return testsupport::WaitUntil([&] { return list->topLevelItemCount() == n; }, timeout);
}

inline QString Announcement(const char *name, std::initializer_list<std::pair<const char *, const char *>> printers) {
  QStringList entries;
  for (const auto &[id, port] : printers)
    entries << QStringLiteral(R"({"ieee1284":"%1","port":"%2"})").arg(QString::fromUtf8(id), QString::fromUtf8(port));
  return QStringLiteral(R"({"name":"%1","count":%2,"printer":[%3]})")
      .arg(QString::fromUtf8(name))
      .arg(entries.size())
      .arg(entries.join(QLatin1Char(',')));
}

// A wizard on show beside its fake main window, with messages recorded.
struct WizardRig {
  FakeMain main;
  testsupport::MessageRecorder messages;
  install::InstallWizard wizard{nullptr, main.Context()};
  WizardRig() { wizard.show(); }

  // Announces a box and waits until the wizard lists it.
  bool Discover(const QString &ip, const QString &text) {
    const int listed = wizard.serverList->topLevelItemCount();
    main.Announce(ip, text);
    return WaitRows(wizard.serverList, listed + 1);
  }
};

}  // namespace wizardtest
