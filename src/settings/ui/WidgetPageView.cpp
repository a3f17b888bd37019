/*
 * Reads and writes a window's controls by object name under one root widget, for page readers that
 * address controls by name. Each access looks the name up afresh. With Missing::Error an unknown
 * name throws AppError. With Missing::Ignore it yields null, and the call does nothing or returns
 * an empty text or -1. Widgets other than the four handled types are passed over the same way.
 */
#include "settings/ui/WidgetPageView.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

#include "util/ErrorReport.h"

namespace settings {

WidgetPageView::WidgetPageView(QWidget *root, Missing missing,
                               std::function<void()> relayout)
    : root_(root), missing_(missing), relayout_(std::move(relayout)) {}

QWidget *WidgetPageView::Control(const QString &name) const {
  // findChild searches all descendants, not just direct children, and takes the first match.
  QWidget *w = root_->findChild<QWidget *>(name);
  if (!w && missing_ == Missing::Error)
    throw util::AppError(QStringLiteral("No control named %1").arg(name));
  return w;
}

QString WidgetPageView::Text(const QString &control) const {
  QWidget *w = Control(control);
  if (auto *e = qobject_cast<QLineEdit *>(w))
    return e->text();
  if (auto *c = qobject_cast<QComboBox *>(w))
    return c->currentText();
  if (auto *l = qobject_cast<QLabel *>(w))
    return l->text();
  if (auto *m = qobject_cast<QPlainTextEdit *>(w))
    return m->toPlainText();
  // A missing control, or one of another type, reads as an empty string.
  return QString();
}

void WidgetPageView::SetText(const QString &control, const QString &text) {
  QWidget *w = Control(control);
  if (auto *e = qobject_cast<QLineEdit *>(w)) {
    e->setText(text);
    e->setCursorPosition(0); // long texts show their beginning
  } else if (auto *c = qobject_cast<QComboBox *>(w)) {
    // Works by item text rather than by index, selecting the matching item when the list has one.
    c->setCurrentText(text);
  } else if (auto *l = qobject_cast<QLabel *>(w)) {
    l->setText(text);
  } else if (auto *m = qobject_cast<QPlainTextEdit *>(w)) {
    m->setPlainText(text);
  }
}

int WidgetPageView::Index(const QString &control) const {
  auto *c = qobject_cast<QComboBox *>(Control(control));
  // A missing control or a non-combo reads as -1, the same as a combo with nothing chosen.
  return c ? c->currentIndex() : -1;
}

void WidgetPageView::SetIndex(const QString &control, int index) {
  auto *c = qobject_cast<QComboBox *>(Control(control));
  if (!c)
    return;
  // An out-of-range index clears the choice; for example, 5 on a three-item list gives -1.
  c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
}

void WidgetPageView::SetShown(const QString &control, bool shown) {
  QWidget *w = Control(control);
  if (!w)
    return;
  w->setVisible(shown);
  // Relayout follows every successful SetShown, even when the visibility was already as asked.
  if (relayout_)
    relayout_();
}

} // namespace settings
