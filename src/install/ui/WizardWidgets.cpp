/*
 * Holds the builders the wizard's pages share. Each builder creates its widget under the given
 * parent, names it through Named, and styles it. Header only arranges widgets it is given.
 * Selected and Select read and set a list's single chosen row.
 */
#include "WizardWidgets.h"

#include <QVBoxLayout>

namespace install::wizard {

QLabel *Title(QWidget *parent, const char *name, const QString &text) {
  auto *l = Named(new QLabel(text, parent), name);
  QFont f = l->font();
  f.setBold(true);
  // The font is scaled from its current size: a 10 pt font becomes 11.5 pt.
  f.setPointSizeF(f.pointSizeF() * 1.15);
  l->setFont(f);
  l->setStyleSheet(QStringLiteral("color: maroon;"));
  return l;
}

QLabel *Grey(QWidget *parent, const char *name, const QString &text) {
  auto *l = Named(new QLabel(text, parent), name);
  l->setStyleSheet(QStringLiteral("color: grey;"));
  return l;
}

QTreeWidget *List(QWidget *parent, const char *name, const QStringList &headers, int columns, int iconSize) {
  auto *l = Named(new QTreeWidget(parent), name);
  l->setColumnCount(columns);
  l->setHeaderLabels(headers);
  // With 2 headers and 4 columns, columns 2 and 3 are hidden but still hold data.
  for (int c = int(headers.size()); c < columns; ++c) l->setColumnHidden(c, true);
  // Rows are flat, so no expand markers are drawn.
  l->setRootIsDecorated(false);
  l->setEditTriggers(QAbstractItemView::NoEditTriggers);
  l->setSelectionMode(QAbstractItemView::SingleSelection);
  l->setSelectionBehavior(QAbstractItemView::SelectRows);
  l->setUniformRowHeights(true);
  l->setIconSize(QSize(iconSize, iconSize));
  return l;
}

QHBoxLayout *Header(QLabel *title, QLabel *hint, QPushButton *button) {
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(title);
  texts->addWidget(hint);
  auto *row = new QHBoxLayout;
  // The texts take all spare width. The button keeps its own size at the right, level with the
  // hint's bottom.
  row->addLayout(texts, 1);
  row->addWidget(button, 0, Qt::AlignBottom);
  return row;
}

QTreeWidgetItem *Selected(const QTreeWidget *list) {
  const QList<QTreeWidgetItem *> items = list->selectedItems();
  // Single selection leaves at most one selected item; nullptr means nothing is chosen.
  return items.isEmpty() ? nullptr : items.first();
}

void Select(QTreeWidget *list, QTreeWidgetItem *item) {
  // item must be non-null and belong to list. Making it current, selecting it and scrolling keeps
  // the keyboard focus and the view on the same row.
  list->setCurrentItem(item);
  item->setSelected(true);
  list->scrollToItem(item);
}

}  // namespace install::wizard
