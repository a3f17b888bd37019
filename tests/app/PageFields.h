/*
 * Each helper finds a child by type and object name through Control, which records a non-fatal
 * gtest failure when none matches, so the test keeps running and reports every missing control;
 * the readers then return an empty string or -2, and the setters change nothing.
 */
#pragma once
// The main window's controls found by their object names, read and set as a
// user would.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

namespace testsupport {

template <typename W>
W *Control(const QWidget &window, const QString &name) {
  W *w = window.findChild<W *>(name);
  EXPECT_NE(w, nullptr) << name.toStdString();
  return w;
}

inline QString FieldText(const QWidget &window, const QString &name) {
  auto *edit = Control<QLineEdit>(window, name);
  return edit ? edit->text() : QString();
}

inline void SetFieldText(const QWidget &window, const QString &name, const QString &text) {
  if (auto *edit = Control<QLineEdit>(window, name)) edit->setText(text);
}

inline int Chosen(const QWidget &window, const QString &name) {
  auto *list = Control<QComboBox>(window, name);
  // -2 differs from the -1 a QComboBox reports when no item is current, so a missing control is
  // never mistaken for an empty choice.
  return list ? list->currentIndex() : -2;
}

inline void Choose(const QWidget &window, const QString &name, int index) {
  if (auto *list = Control<QComboBox>(window, name)) list->setCurrentIndex(index);
}

}  // namespace testsupport
