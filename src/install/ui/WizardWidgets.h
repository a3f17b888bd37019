#pragma once
// The widgets the wizard's pages make alike: their titles and hints, the
// report lists, and picking a list's row.
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QWidget>

namespace install::wizard {

template <typename W>
W *Named(W *widget, const char *name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// A page's title: bold, a little larger, maroon.
QLabel *Title(QWidget *parent, const char *name, const QString &text);
// A hint under a title, in grey.
QLabel *Grey(QWidget *parent, const char *name, const QString &text);
// A read-only report list; columns past the headers hold the entry's
// sub-items without showing them.
QTreeWidget *List(QWidget *parent, const char *name, const QStringList &headers, int columns, int iconSize);
// A page's head: title and hint, the page's button beside them.
QHBoxLayout *Header(QLabel *title, QLabel *hint, QPushButton *button);

QTreeWidgetItem *Selected(const QTreeWidget *list);
void Select(QTreeWidget *list, QTreeWidgetItem *item);

}  // namespace install::wizard
