#pragma once
// One line of the device list the spooler gathers from every backend
// (`lpinfo -v`): class, URI, make and model, info and device id, each
// written so that the spooler reads back exactly what the box reported and
// nothing a box sends can start a line of its own.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace backend {

// The longest line the spooler reads from a backend's device list, its end
// included (cups-deviced: 2,048 bytes with the terminating NUL).
constexpr size_t kLongestLine = 2047;

struct ListedPrinter {
  std::string serial;  // as the box reported it
  uint16_t port = 0;
  std::string address;  // where it answered
  std::string boxName;
  std::string ieee1284;
};

// The line, ending in '\n', never longer than kLongestLine (a long device
// id loses its last fields); nullopt, with the reason in why, when the
// serial cannot be held by a ruze3:// URI or the rest is too long (the
// printer is then not listed).
std::optional<std::string> DeviceLine(const ListedPrinter& printer, std::string* why);

// A quoted field as the spooler's device list reads it: '\' and '"' escaped
// with a '\', control characters (line ends) made blanks.
std::string QuotedField(const std::string& text);

// "HP LaserJet 1020" from make "HP" and model "HP LaserJet 1020" or
// "LaserJet 1020": the make once.
std::string MakeAndModel(const std::string& make, const std::string& model);

}  // namespace backend
