#pragma once
// Helpers for the fuzz targets: taking chunk sizes and texts from the input.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace fuzz {

// The input cut into pieces: the first byte seeds the piece sizes (1..64,
// or 1 when it is zero), so that one input tries one way of splitting.
inline std::vector<QByteArray> Chunks(const QByteArray& whole, uint8_t seed) {
  std::vector<QByteArray> out;
  uint32_t state = seed ? seed : 1;
  for (qsizetype at = 0; at < whole.size();) {
    state = state * 1103515245u + 12345u;
    const qsizetype n = seed ? qsizetype(1 + (state >> 16) % 64) : 1;
    out.push_back(whole.mid(at, n));
    at += n;
  }
  return out;
}

// A finding that is not a crash: a reader disagreeing with itself.
[[noreturn]] inline void Fail() { std::abort(); }
inline void Check(bool ok) {
  if (!ok) Fail();
}

}  // namespace fuzz
