#pragma once
// Decoding the boxes' announcements: the command frame's header shape with
// the magic's bytes the other way round (0xAA 0x55 on the wire).
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace protocol {

constexpr uint16_t kDiscoveryPort = 5001;
constexpr uint16_t kAnnounceMagic = 0x55AA;

// The payload of a valid announcement (bytes after it are ignored), or
// nothing when the datagram is short, has the wrong magic, announces more
// payload than it carries, or fails the byte-sum check.
std::optional<QByteArray> DecodeAnnouncement(const uint8_t *data, std::size_t len);

}  // namespace protocol
