#pragma once
// The general error report: every error that leaves a handler, a timer or a
// work procedure ends up here and is shown in a stop-icon box.
#include <QString>
#include <exception>
#include <stdexcept>

namespace util {

// An error the user should see with its own text (a malformed reply, a
// closed connection). Anything derived from std::exception is reported the
// same way; this type only names the intent.
class AppError : public std::runtime_error {
 public:
  explicit AppError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// The text shown for an error: its message with a full stop appended when
// it does not already end with one.
QString ErrorReportText(const QString &message);

// Shows the stop-icon box for an error. Never throws.
void ReportError(const std::exception &e);
void ReportUnknownError();

}  // namespace util
