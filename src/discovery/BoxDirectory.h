#pragma once
// The boxes heard on the discovery port: per sender address the latest
// announcement (its bytes, and what it says, read once when it changes) and
// when it was last heard. The listener fills it; the connection dialog and
// the wizard show it and are told of each change, so nobody polls.
//
// Anyone on the network can announce, from made-up addresses too: the
// directory keeps at most its capacity, and a new sender takes the place of
// the one silent longest. Finding a box, hearing it again and dropping the
// longest silent one each cost the same however many boxes are kept.
// Lives on one thread (the window's): its notices are direct calls.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <chrono>
#include <list>
#include <vector>

#include "protocol/AnnouncementReader.h"

namespace discovery {

struct HeardBox {
  QString address;                      // the sender's address, never taken from the payload
  QByteArray payload;                   // the latest announcement as it came
  protocol::BoxAnnouncement announced;  // what it says
  std::chrono::steady_clock::time_point lastHeard;
  quint64 order = 0;  // when it was first heard (since it was last dropped): smaller is earlier

  // The announcement one character per byte, as the windows have always shown it.
  QString Text() const { return QString::fromLatin1(payload); }
};

class BoxDirectory : public QObject {
  Q_OBJECT
 public:
  using Clock = std::chrono::steady_clock;
  // Far more boxes than any network has; few enough that the windows' lists
  // stay usable and a flood of made-up senders costs bounded memory.
  static constexpr int kMaxBoxes = 1024;

  explicit BoxDirectory(int capacity = kMaxBoxes, QObject* parent = nullptr);
  ~BoxDirectory() override;

  // A valid announcement from address: a new box (the longest silent one
  // dropped first when the directory is full), or news of a known one.
  void Heard(const QString& address, const QByteArray& payload, Clock::time_point when = Clock::now());
  // Forgets every box (the wizard lists only boxes heard while it is open).
  void Clear();

  const HeardBox* Find(const QString& address) const;
  int Size() const { return int(index_.size()); }
  int Capacity() const { return capacity_; }
  // Every box, in the order first heard.
  std::vector<const HeardBox*> InOrder() const;

 Q_SIGNALS:
  void added(const QString& address);
  void changed(const QString& address);  // its announcement says something else now
  void removed(const QString& address);  // dropped to make room
  void cleared();

 private:
  int capacity_;
  std::list<HeardBox> bySilence_;  // longest silent first
  QHash<QString, std::list<HeardBox>::iterator> index_;
  quint64 nextOrder_ = 1;
};

}  // namespace discovery
