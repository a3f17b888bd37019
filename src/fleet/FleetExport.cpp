/*
 * Turns fleet rows into flat records and writes them as indented JSON or as CSV. RecordOf decides
 * ok and error for a row: from the last setting sent when there is one, otherwise from whether the
 * box answered. The word functions give fixed English values for state, outcome and link. Columns
 * and Cells keep the CSV header and each line in the same order.
 */
#include "fleet/FleetExport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "protocol/SystemInfo.h"

namespace fleet {

namespace {

// Decides whether the CSV carries the outcome columns at all.
bool AnySent(const std::vector<BoxRow>& rows) {
  for (const BoxRow& r : rows)
    if (r.applied) return true;
  return false;
}

// Quotes a field only when it holds a comma, a quote or a line break, and doubles inner quotes:
// a"b,c becomes "a""b,c".
QString CsvField(const QString& s) {
  if (!s.contains(QLatin1Char(',')) && !s.contains(QLatin1Char('"')) && !s.contains(QLatin1Char('\n')) &&
      !s.contains(QLatin1Char('\r')))
    return s;
  QString q = s;
  q.replace(QLatin1String("\""), QLatin1String("\"\""));
  return QLatin1Char('"') + q + QLatin1Char('"');
}

}  // namespace

// These words are the records' own (machine-read), not translated.
QString StateWord(RowState state) {
  // Each switch breaks to the fallback return, so a value outside the enum gets the same word as
  // the last case.
  switch (state) {
    case RowState::Answering:
      return QStringLiteral("answering");
    case RowState::NotAnswering:
      return QStringLiteral("not answering");
    case RowState::NotAsked:
      break;
  }
  return QStringLiteral("not asked");
}

QString OutcomeWord(ApplyOutcome outcome) {
  switch (outcome) {
    case ApplyOutcome::Answered:
      return QStringLiteral("answered");
    case ApplyOutcome::NotAnswered:
      return QStringLiteral("not answered");
    case ApplyOutcome::Refused:
      return QStringLiteral("refused");
    case ApplyOutcome::NotSent:
      break;
  }
  return QStringLiteral("not sent");
}

QString LinkWord(protocol::LinkKind link) {
  switch (link) {
    case protocol::LinkKind::Usb:
      return QStringLiteral("usb");
    case protocol::LinkKind::Internet:
      return QStringLiteral("internet");
    case protocol::LinkKind::Network:
      break;
  }
  return QStringLiteral("network");
}

QString PrintersText(const std::vector<PrinterOnBox>& printers) {
  QStringList parts;
  for (const PrinterOnBox& p : printers)
    parts << QStringLiteral("%1:%2:%3").arg(protocol::UsbPortName(p.usb), p.port, p.model);
  return parts.join(QStringLiteral("; "));
}

Record RecordOf(const BoxRow& row) {
  Record r;
  r.address = row.address;
  r.state = StateWord(row.state);
  r.name = row.name;
  r.serial = row.serial;
  r.software = row.software;
  r.link = LinkWord(row.link);
  r.addresses = row.addresses;
  r.printers = row.printers;
  // Times go out in UTC; a row never heard keeps an empty string.
  if (row.lastHeard.isValid()) r.lastHeard = row.lastHeard.toUTC().toString(Qt::ISODate);
  if (row.applied) {
    r.outcome = OutcomeWord(row.applied->outcome);
    r.ok = row.applied->outcome == ApplyOutcome::Answered;
    // A sent setting that failed without a message still gets an error: its outcome word, such as
    // "refused".
    r.error = r.ok ? QString() : (row.applied->message.isEmpty() ? r.outcome : row.applied->message);
    r.restartNeeded = row.applied->restartNeeded;
  } else {
    r.ok = row.state == RowState::Answering;
    // Without a setting, a box not asked gets "not asked" as its error, and one not answering gets
    // its reason.
    r.error = r.ok ? QString() : (row.state == RowState::NotAsked ? r.state : row.reason);
  }
  return r;
}

QByteArray ToJson(const std::vector<BoxRow>& rows) {
  QJsonArray out;
  for (const BoxRow& row : rows) {
    const Record r = RecordOf(row);
    QJsonObject o{{QStringLiteral("address"), r.address},
                  {QStringLiteral("ok"), r.ok},
                  {QStringLiteral("state"), r.state},
                  {QStringLiteral("name"), r.name},
                  {QStringLiteral("serial"), r.serial},
                  {QStringLiteral("software"), r.software},
                  {QStringLiteral("link"), r.link},
                  {QStringLiteral("addresses"), r.addresses},
                  {QStringLiteral("last_heard"), r.lastHeard},
                  {QStringLiteral("error"), r.error}};
    QJsonArray printers;
    for (const PrinterOnBox& p : r.printers)
      printers.append(QJsonObject{{QStringLiteral("usb"), protocol::UsbPortName(p.usb)},
                                  {QStringLiteral("port"), p.port},
                                  {QStringLiteral("model"), p.model}});
    o.insert(QStringLiteral("printers"), printers);
    // JSON adds outcome and restart_needed only to the rows a setting went to; the printers array
    // is present even when empty.
    if (row.applied) {
      o.insert(QStringLiteral("outcome"), r.outcome);
      o.insert(QStringLiteral("restart_needed"), r.restartNeeded);
    }
    out.append(o);
  }
  return QJsonDocument(out).toJson(QJsonDocument::Indented);
}

QStringList Columns(bool withOutcome) {
  QStringList c{QStringLiteral("address"),    QStringLiteral("ok"),        QStringLiteral("state"),
                QStringLiteral("name"),       QStringLiteral("serial"),    QStringLiteral("software"),
                QStringLiteral("link"),       QStringLiteral("addresses"), QStringLiteral("printers"),
                QStringLiteral("last_heard"), QStringLiteral("error")};
  // The two extra columns go last, in the order Cells appends them.
  if (withOutcome) c << QStringLiteral("outcome") << QStringLiteral("restart_needed");
  return c;
}

QStringList Cells(const Record& r, bool withOutcome) {
  QStringList c{r.address,
                r.ok ? QStringLiteral("true") : QStringLiteral("false"),
                r.state,
                r.name,
                r.serial,
                r.software,
                r.link,
                r.addresses,
                PrintersText(r.printers),
                r.lastHeard,
                r.error};
  if (withOutcome) c << r.outcome << (r.restartNeeded ? QStringLiteral("true") : QStringLiteral("false"));
  return c;
}

QByteArray ToCsv(const std::vector<BoxRow>& rows) {
  // Once any row was sent a setting, every CSV line has the outcome columns, so rows without one
  // get an empty outcome and "false".
  const bool withOutcome = AnySent(rows);
  auto line = [](const QStringList& cells) {
    QStringList quoted;
    for (const QString& c : cells) quoted << CsvField(c);
    // Each line ends in CR LF.
    return quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
  };
  QString out = line(Columns(withOutcome));
  for (const BoxRow& row : rows) out += line(Cells(RecordOf(row), withOutcome));
  return out.toUtf8();
}

}  // namespace fleet
