#include "TestPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryFile>

#include "install/CupsThread.h"
#include "install/PrinterSetupTexts.h"
#include "install/SpoolerRefusal.h"

namespace install {

ActionResult PrintTestPage(const QString& printerName, int waitMs, const platform::Cancellation& cancel) {
  install::spooler::Status status;
  const std::vector<install::spooler::QueueInfo> queues =
      CupsThread::Instance().Run([&status] { return install::spooler::GetQueues(&status); });
  if (!status.ok) return {false, RefusalText(status)};
  const install::spooler::QueueInfo* queue = nullptr;
  for (const install::spooler::QueueInfo& q : queues)
    if (q.name == printerName || q.info == printerName) {
      queue = &q;
      break;
    }
  if (!queue) return {false, PrinterSetupTexts::tr("There is no printer named %1").arg(printerName)};

  const bool raw = queue->raw;
  const QString testprint = install::spooler::OwnTestPage();
  QString path, format;
  QTemporaryFile page(QDir::tempPath() + QStringLiteral("/ruze-testpage-XXXXXX"));
  if (!raw && !testprint.isEmpty()) {
    path = testprint;
  } else {
    // Plain text ending in a form feed: PCL and most other printers print
    // it as it is; with a driver the spooler converts it.
    if (!page.open()) return {false, PrinterSetupTexts::tr("Cannot write the test page: %1").arg(page.errorString())};
    const QString text = QStringLiteral("Test page\r\n\r\nPrinter: %1\r\nQueue: %2\r\nPort: %3\r\n\f")
                             .arg(queue->info, queue->name, queue->deviceUri);
    page.write(text.toUtf8());
    page.flush();
    path = page.fileName();
    format = raw ? QStringLiteral("raw") : QStringLiteral("text/plain");
  }
  const QString name = queue->name;
  const int job = CupsThread::Instance().Run(
      [&] { return install::spooler::PrintFile(name, path, QStringLiteral("Test page"), format, &status); });
  if (job <= 0) return {false, RefusalText(status)};
  return FollowTestPage(job, name, waitMs, cancel);
}

ActionResult FollowTestPage(int job, const QString& queue, int waitMs, const platform::Cancellation& cancel) {
  // A job is only printed when the spooler says so: a driver whose filter
  // fails, or a box that does not take the data, ends the job after it was
  // accepted. The page is followed to its end. A
  // stopped job (a filter failed) is never taken up again by itself: it
  // ends the wait at once.
  constexpr int kStopped = 6;
  QElapsedTimer clock;
  clock.start();
  install::spooler::JobInfo info;
  for (;;) {
    install::spooler::Status status;
    info = CupsThread::Instance().Run([&] { return install::spooler::GetJob(queue, job, &status); });
    if (!status.ok) return {false, RefusalText(status)};
    if (info.Ended() || info.state == kStopped || clock.elapsed() >= waitMs) break;
    if (!cancel.Pause(kJobPollMs)) break;
  }
  return {info.state == 9, TestPageOutcomeText(info, job, queue)};
}

QString TestPageOutcomeText(const install::spooler::JobInfo& info, int job, const QString& queue) {
  QString why = info.stateMessage.isEmpty() ? info.reasons.join(QStringLiteral(", ")) : info.stateMessage;
  // The spooler's messages often end in a full stop; ours follow.
  while (why.endsWith(QLatin1Char('.'))) why.chop(1);
  switch (info.state) {
    case 9:
      return PrinterSetupTexts::tr("The test page was printed (job %1 on %2).").arg(job).arg(queue);
    case 7:
      return PrinterSetupTexts::tr("The test page (job %1 on %2) was canceled%3.")
          .arg(job)
          .arg(queue, why.isEmpty() ? QString() : PrinterSetupTexts::tr(": %1").arg(why));
    case 8:
      return PrinterSetupTexts::tr(
                 "The test page (job %1 on %2) was not printed: %3. Check that the driver suits "
                 "the printer (choose another one in the wizard), and that the printer is on "
                 "and connected to the print server.")
          .arg(job)
          .arg(queue, why.isEmpty() ? PrinterSetupTexts::tr("the spooler gave up on it") : why);
    case 6:
      return PrinterSetupTexts::tr(
                 "The test page (job %1 on %2) was not printed: %3. The spooler stopped it and does not try "
                 "it again. Usually the driver does not suit this printer or its documents: choose another "
                 "driver in the wizard, then cancel the page in the printer settings.")
          .arg(job)
          .arg(queue, why.isEmpty() ? PrinterSetupTexts::tr("the spooler stopped it") : why);
    case 4:
      return PrinterSetupTexts::tr(
                 "The test page (job %1 on %2) is held by the spooler%3; it prints when it is released in "
                 "the printer settings, or when the spooler tries it again.")
          .arg(job)
          .arg(queue, why.isEmpty() ? QString() : PrinterSetupTexts::tr(" (%1)").arg(why));
    default:
      return PrinterSetupTexts::tr(
                 "The test page (job %1 on %2) is not printed yet%3. The printer may be off or "
                 "busy; the spooler keeps trying.")
          .arg(job)
          .arg(queue, why.isEmpty() ? QString() : PrinterSetupTexts::tr(" (%1)").arg(why));
  }
}

}  // namespace install
