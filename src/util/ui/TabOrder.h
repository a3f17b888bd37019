#pragma once
// Tab order for pages laid out by coordinates: Qt's default is the order the
// widgets were made, which on such a page need not be the order they read.
// Header-only: only widget code includes it.
#include <QWidget>
#include <algorithm>
#include <vector>

namespace util {

// Orders the focusable children of container as they read: row by row from
// the top, left to right within a row. Widgets whose tops are within
// rowSlack pixels of a row's first widget belong to that row.
inline void SetReadingTabOrder(QWidget *container, int rowSlack = 10) {
  std::vector<QWidget *> ws;
  for (QWidget *w : container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
    if (w->focusPolicy() & Qt::TabFocus) ws.push_back(w);
  std::stable_sort(ws.begin(), ws.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
  for (size_t start = 0; start < ws.size();) {
    size_t end = start + 1;
    while (end < ws.size() && ws[end]->y() - ws[start]->y() <= rowSlack) ++end;
    std::stable_sort(ws.begin() + long(start), ws.begin() + long(end),
                     [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    start = end;
  }
  for (size_t i = 1; i < ws.size(); ++i) QWidget::setTabOrder(ws[i - 1], ws[i]);
}

}  // namespace util
