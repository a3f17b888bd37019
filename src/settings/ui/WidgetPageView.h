#pragma once
// The page readers' view of a real window: controls found by designer name
// (objectName) under one root widget. Line edits, combo boxes, labels and
// plain text edits are read and written by their text.
#include <QString>
#include <functional>

#include "settings/PageView.h"

class QWidget;

namespace settings {

class WidgetPageView final : public PageView {
 public:
  enum class Missing {
    Error,   // a name with no control behind it is a fault of ours: raise AppError
    Ignore,  // the window shows only some of the controls a reader knows
  };
  // relayout runs after SetShown, for a window whose layout must follow.
  WidgetPageView(QWidget* root, Missing missing, std::function<void()> relayout = {});

  QString Text(const QString& control) const override;
  void SetText(const QString& control, const QString& text) override;
  int Index(const QString& control) const override;
  void SetIndex(const QString& control, int index) override;
  void SetShown(const QString& control, bool shown) override;

 private:
  QWidget* Control(const QString& name) const;  // null only with Missing::Ignore

  QWidget* root_;
  Missing missing_;
  std::function<void()> relayout_;
};

}  // namespace settings
