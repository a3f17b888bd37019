/*
 * Builds lines of the spooler's device list. The URI is formatted and parsed back, the make is
 * joined to the model only once, each field is quoted, and the device id is shortened field by
 * field until the line fits kLongestLine.
 */
#include "DeviceLine.h"

#include <QString>
#include <cctype>

#include "links/net/DeviceUri.h"
#include "protocol/DeviceId.h"

namespace backend {

namespace {

// A case-insensitive prefix match that also needs the word to end at a blank or at the end of the
// text, so "HPX" does not start with the word "HP".
bool StartsWithWord(const std::string &text, const std::string &word) {
  if (word.empty() || text.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(word[i])))
      return false;
  return text.size() == word.size() || text[word.size()] == ' ';
}

}  // namespace

std::string QuotedField(const std::string &text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? ' ' : c;
  }
  return out + "\"";
}

std::string MakeAndModel(const std::string &make, const std::string &model) {
  if (model.empty()) return make.empty() ? "Unknown" : make;
  if (make.empty() || StartsWithWord(model, make)) return model;
  // The maker's long name with its short one in the model ("Hewlett-Packard"
  // and "HP LaserJet").
  if (StartsWithWord(make, "Hewlett-Packard") && StartsWithWord(model, "HP")) return model;
  // For example, make "Canon" and model "LBP 2900" give "Canon LBP 2900".
  return make + " " + model;
}

std::optional<std::string> DeviceLine(const ListedPrinter &p, std::string *why) {
  const std::string uri = links::FormatDeviceUri({p.serial, p.port, p.address});
  const std::optional<links::DeviceUri> back = links::ParseDeviceUri(uri);
  // The round trip catches a serial that the URI form would alter or cannot hold.
  if (!back || back->serial != p.serial || back->port != p.port || back->host != p.address) {
    if (why)
      *why = "serial number " + QuotedField(p.serial) + " of the print server at " + p.address +
             " cannot be part of a device URI";
    return std::nullopt;
  }
  const DeviceId id = ParseDeviceId(QString::fromStdString(p.ieee1284));
  const std::string makeModel = MakeAndModel(id.manufacturer.trimmed().toStdString(), id.model.trimmed().toStdString());
  const std::string head = "network " + uri + " " + QuotedField(makeModel) + " " +
                           QuotedField(p.boxName + " " + std::to_string(p.port)) + " ";
  // The spooler reads each line into a buffer of its own size: a long
  // device id is cut after its last whole field that fits.
  std::string deviceId = p.ieee1284;
  while (head.size() + QuotedField(deviceId).size() + 1 > kLongestLine) {
    // Searching from the second-to-last character skips a trailing ';'. So "A:1;B:2;" is cut to
    // "A:1;", and an id with no earlier ';' becomes empty.
    const size_t field = deviceId.rfind(';', deviceId.size() >= 2 ? deviceId.size() - 2 : 0);
    deviceId = field == std::string::npos ? std::string() : deviceId.substr(0, field + 1);
    if (deviceId.empty()) break;
  }
  // The 3 counts the empty quotes and the newline: a head too long even then means the printer is
  // not listed.
  if (head.size() + 3 > kLongestLine) {
    if (why) *why = "device line of the print server at " + p.address + " is longer than the spooler reads";
    return std::nullopt;
  }
  return head + QuotedField(deviceId) + "\n";
}

}  // namespace backend
