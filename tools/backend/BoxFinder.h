#pragma once
// Finding a box by the serial number it reports: where it was last seen,
// else among the boxes that announce themselves.
#include <chrono>
#include <optional>
#include <string>

namespace backend {

// The serial number the box at host reports (get_system_info over TCP,
// every step bounded); nullopt when nothing there answers as a box.
std::optional<std::string> SerialAt(const std::string& host);

// The address of the box with that serial: first where it was last seen,
// then among the boxes announcing themselves within the given time.
std::optional<std::string> FindBox(const std::string& serial, const std::string& lastHost,
                                   std::chrono::milliseconds time, std::string* error);

}  // namespace backend
