#pragma once
// Qt must never see an exception leave a handler: every handler the windows
// connect runs through Safe(), which hands any error to the general error
// report and lets the program go on.
#include <exception>
#include <utility>

#include "util/ErrorReport.h"

namespace util {

template <typename F>
void RunGuarded(F &&f) noexcept {
  try {
    f();
  } catch (const std::exception &e) {
    util::ReportError(e);
  } catch (...) {
    util::ReportUnknownError();
  }
}

// Safe(obj, &Class::handler) gives a callable for QObject::connect.
template <typename T>
auto Safe(T *obj, void (T::*handler)()) {
  return [obj, handler](auto &&...) { RunGuarded([&] { (obj->*handler)(); }); };
}

}  // namespace util
