#pragma once
// What a reader got before it stopped: the readers fill a value field by
// field and stop at the first field they cannot use. The page shows the
// fields read either way, and then says why the reading stopped.
#include <QString>
#include <exception>
#include <optional>

namespace settings {

template <typename Value>
struct ReadValue {
  Value value{};
  std::optional<QString> error;  // why the reading stopped early
};

// Reads text with read(text, value); off the window's thread, so what it
// throws comes back as a text for the window to say.
template <typename Value, typename Read>
ReadValue<Value> ReadReply(const QString& text, Read&& read) {
  ReadValue<Value> got;
  try {
    read(text, got.value);
  } catch (const std::exception& e) {
    got.error = QString::fromUtf8(e.what());
  } catch (...) {
    got.error = QString();
  }
  return got;
}

}  // namespace settings

namespace settings {

// On the window's thread: reads text and hands the value to show; when the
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
