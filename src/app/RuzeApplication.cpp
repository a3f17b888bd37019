/*
 * Catches exceptions that escape any event handler, reports them, and treats the event as
 * unhandled.
 */
#include "RuzeApplication.h"

#include "util/ErrorReport.h"

namespace app {

bool RuzeApplication::notify(QObject *receiver, QEvent *e) {
  try {
    return QApplication::notify(receiver, e);
  } catch (const std::exception &ex) {
    util::ReportError(ex);
  } catch (...) {
    util::ReportUnknownError();
  }
  return false;
}

}  // namespace app
