#pragma once
// A frame as a box sends it, the header written field by field (never by
// the code under test): 55 AA, size LE16, byte sum LE32, payload. The boxes'
// announcements have the same shape with the magic's bytes the other way.
#include <QByteArray>
#include <cstdint>

namespace testframe {

enum class Magic { Command, Announcement };

inline QByteArray HandFrame(const QByteArray& payload, int announcedSize = -1, Magic magic = Magic::Command) {
  const int size = announcedSize < 0 ? int(payload.size()) : announcedSize;
  uint32_t sum = 0;
  for (char c : payload) sum += uint8_t(c);
  QByteArray f;
  f += char(magic == Magic::Command ? 0x55 : 0xAA);
  f += char(magic == Magic::Command ? 0xAA : 0x55);
  f += char(size & 0xFF);
  f += char((size >> 8) & 0xFF);
  for (int i = 0; i < 4; ++i) f += char(sum >> (8 * i));
  return f + payload;
}

}  // namespace testframe
