#pragma once
// What installing a printer asks the user and tells them while it runs: the
// wizard answers with message boxes, ruze3-cli from its options.
#include <QString>
#include <QStringList>

namespace install {

enum class Answer { Yes, No, Cancel };

// What the use case asks and tells while it runs. Asked on the caller's
// thread; the answers decide what is made.
class InstallQuestions {
 public:
  virtual ~InstallQuestions() = default;
  // The printer's port did not take a connection (why: the reason and what
  // to check). Yes makes the queue anyway.
  virtual Answer PortSilent(const QString& why) = 0;
  // The printer already has a queue. Yes takes it (nothing is made), No
  // makes a second one, Cancel stops.
  virtual Answer QueueExists(const QString& queue, const QString& description) = 0;
  // The INF model has no driver of the spooler to stand in (question: why,
  // and what a raw queue means). Yes makes a raw queue.
  virtual Answer OnlyRawQueue(const QString& question) = 0;
  // The driver needs programs this computer lacks. Yes makes the queue
  // anyway (its jobs fail until they are installed).
  virtual Answer DriverLacksPrograms(const QString& driverName, const QStringList& missing) = 0;
  // A step that takes a while begins (for a progress window).
  // WaitingForAnotherInstall: another install on this computer is picking
  // its queue name; MakingQueue follows when it is done.
  enum class Step { MakingQueue, WaitingForAnotherInstall, PrintingTestPage };
  virtual void Begins(Step) {}
};

}  // namespace install
