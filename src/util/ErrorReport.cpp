#include "ErrorReport.h"

#include "MsgDlg.h"

namespace SFunc {

QString ErrorReportText(const QString& message) {
  QString text = message;
  if (!text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
  return text;
}

void ReportError(const std::exception& e) {
  try {
    MSGDLG(kMsgError, QString(), ErrorReportText(QString::fromUtf8(e.what())));
  } catch (...) {
  }
}

void ReportUnknownError() {
  try {
    MSGDLG(kMsgError, QString(), ErrorReportText(QStringLiteral("Unknown error")));
  } catch (...) {
  }
}

}  // namespace SFunc
