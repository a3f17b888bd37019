#include "ErrorReport.h"

#include <QCoreApplication>

#include "MsgDlg.h"

namespace util {

namespace {

// The context this file's texts are translated in.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(ErrorReport)
};

}  // namespace

QString ErrorReportText(const QString &message) {
  QString text = message;
  // A translated message may end in its own language's stop.
  static const QString kStops = QStringLiteral(".!?\u3002\uFF01\uFF1F");
  if (text.isEmpty() || !kStops.contains(text.back())) text += QLatin1Char('.');
  return text;
}

void ReportError(const std::exception &e) {
  try {
    MSGDLG(kMsgError, QString(), ErrorReportText(QString::fromUtf8(e.what())));
  } catch (...) {
  }
}

void ReportUnknownError() {
  try {
    MSGDLG(kMsgError, QString(), ErrorReportText(Tr::tr("Unknown error")));
  } catch (...) {
  }
}

}  // namespace util
