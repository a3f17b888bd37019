/*
 * Keeps the heard boxes in a list ordered by last hearing, with a hash from address to list node.
 * Hearing a box again moves its node to the back, so the front is always the longest silent box
 * and is the one evicted when the directory is full.
 */
#include "discovery/BoxDirectory.h"

#include <algorithm>

namespace discovery {

// Capacity is at least 1, so eviction always has a box to drop.
BoxDirectory::BoxDirectory(int capacity, QObject* parent) : QObject(parent), capacity_(std::max(1, capacity)) {
  index_.reserve(capacity_);
}

BoxDirectory::~BoxDirectory() = default;

void BoxDirectory::Heard(const QString& address, const QByteArray& payload, Clock::time_point when) {
  if (const auto found = index_.constFind(address); found != index_.cend()) {
    const auto box = *found;
    box->lastHeard = when;
    // splice moves the node without invalidating the iterator stored in index_.
    bySilence_.splice(bySilence_.end(), bySilence_, box);
    // The same text again (what boxes send, over and over) is not read again.
    if (box->payload == payload) return;
    box->payload = payload;
    box->announced = protocol::ReadAnnouncement(payload);
    Q_EMIT changed(address);
    return;
  }
  // Example: capacity 2 holding A then B, and A is heard again, so the list is B, A; a new C then
  // drops B.
  if (Size() >= capacity_) {
    const QString dropped = bySilence_.front().address;
    index_.remove(dropped);
    bySilence_.pop_front();
    Q_EMIT removed(dropped);
  }
  // Each insertion takes the next order number, so a box that is dropped and heard again sorts as
  // newly heard.
  bySilence_.push_back(HeardBox{address, payload, protocol::ReadAnnouncement(payload), when, nextOrder_++});
  index_.insert(address, std::prev(bySilence_.end()));
  Q_EMIT added(address);
}

void BoxDirectory::Clear() {
  index_.clear();
  bySilence_.clear();
  Q_EMIT cleared();
}

const HeardBox* BoxDirectory::Find(const QString& address) const {
  const auto found = index_.constFind(address);
  return found == index_.cend() ? nullptr : &**found;
}

std::vector<const HeardBox*> BoxDirectory::InOrder() const {
  std::vector<const HeardBox*> boxes;
  boxes.reserve(bySilence_.size());
  for (const HeardBox& box : bySilence_) boxes.push_back(&box);
  // Sorted by order rather than by list position, because hearing a box again reorders the list.
  std::sort(boxes.begin(), boxes.end(), [](const HeardBox* a, const HeardBox* b) { return a->order < b->order; });
  return boxes;
}

}  // namespace discovery
