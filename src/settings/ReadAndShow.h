#pragma once
// Showing what a reader got before it stopped: the readers fill a value field
// by field and stop at the first field they cannot use, and the page shows
// the fields read either way.
#include <QString>

namespace settings {

// Reads text with read(text, value) and hands the value to show; when the
// reading throws, what was read is shown and the error goes on.
template <typename Value, typename Read, typename Show>
void ReadAndShow(const QString& text, Read&& read, Show&& show) {
  Value value{};
  try {
    read(text, value);
  } catch (...) {
    show(value);
    throw;
  }
  show(value);
}

}  // namespace settings
