#pragma once
// A PageView over plain maps: the page logic runs without a window.
#include <QMap>
#include <QSet>

#include "settings/PageView.h"

struct FakePageView : settings::PageView {
  QMap<QString, QString> texts;
  QMap<QString, int> indexes;
  QMap<QString, int> itemCounts;  // controls that are lists, with their item count
  QMap<QString, bool> shown;

  QString Text(const QString& c) const override { return texts.value(c); }
  void SetText(const QString& c, const QString& t) override { texts[c] = t; }
  int Index(const QString& c) const override { return indexes.value(c, -1); }
  void SetIndex(const QString& c, int i) override {
    const int count = itemCounts.value(c, 8);
    indexes[c] = (i >= 0 && i < count) ? i : -1;
  }
  void SetShown(const QString& c, bool s) override { shown[c] = s; }
};
