#pragma once
// What the page readers and savers need of a window: controls addressed by
// their designer names. The main window implements it over its widgets;
// tests implement it over a map, so the readers run without a window.
#include <QString>

namespace settings {

class PageView {
 public:
  virtual ~PageView() = default;
  virtual QString Text(const QString& control) const = 0;
  virtual void SetText(const QString& control, const QString& text) = 0;
  virtual int Index(const QString& control) const = 0;
  // An index outside the control's items leaves it with no selection.
  virtual void SetIndex(const QString& control, int index) = 0;
  virtual void SetShown(const QString& control, bool shown) = 0;
};

}  // namespace settings
