#pragma once
// Framing, the shared command buffers and the one exchange that every
// command to the box goes through. One command runs at a time.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "protocol/LinkOps.h"

namespace ComPacket {

#pragma pack(push, 1)
// The 8 bytes in front of every frame; little-endian on the wire.
struct THead {
  uint16_t start;  // 0xAA55: the bytes 0x55 0xAA
  uint16_t size;   // payload bytes
  uint32_t crc;    // byte sum of the payload
};
#pragma pack(pop)
static_assert(sizeof(THead) == 8, "THead must be 8 bytes on the wire");

constexpr uint16_t kFrameMagic = 0xAA55;
constexpr std::size_t kHeadSize = sizeof(THead);
constexpr std::size_t kPacketBufferSize = 4096;
constexpr std::size_t kMaxPayload = kPacketBufferSize - kHeadSize;  // 4088: the longest request
// A reply may be as long as the header's 16-bit size can announce: a WLAN
// scan of a crowded neighbourhood runs past 4088 bytes.
constexpr std::size_t kMaxReplyPayload = 0xFFFF;
constexpr std::size_t kRecvBufferSize = kHeadSize + kMaxReplyPayload;

// Shared by every command: the last request frame and the last reply, laid
// out as a frame (payload from offset 8). Both are zero-filled when a
// command starts.
extern uint8_t SendPacketBuffer[kPacketBufferSize];
extern uint8_t RecvPacketBuffer[kRecvBufferSize];

// The way values of the connection state; any other value takes the MQTT path.
constexpr int kWayUsb = 0;
constexpr int kWayNetwork = 1;
constexpr int kWayInternet = 2;

// Byte sum of size bytes, each taken as 0..255.
int32_t get_crc(const uint8_t* p, std::size_t size);

// Writes the frame for json at the start of SendPacketBuffer and returns its
// length (8 + text length). Text longer than kMaxPayload raises AppError and
// leaves the buffer alone.
int build_json_command(const QByteArray& json);

// Installs the link operations the exchange uses; returns the previous set.
// The caller keeps ownership of the objects.
Links SetLinks(const Links& links);

// Links in place for one scope: the previous set comes back when it ends,
// also when an exchange throws.
class ScopedLinks {
 public:
  explicit ScopedLinks(const Links& links) : previous_(SetLinks(links)) {}
  ~ScopedLinks() { SetLinks(previous_); }
  ScopedLinks(const ScopedLinks&) = delete;
  ScopedLinks& operator=(const ScopedLinks&) = delete;

 private:
  Links previous_;
};

// True while a command is between its open and its close; a nested event
// loop of that command must not start another one.
bool ExchangeInProgress();

// How far one exchange got.
enum class Outcome {
  LinkNotOpened,  // Network/Internet: the link refused to open (it told the user)
  NoReply,        // USB: no whole reply frame within the wait
  Received,       // the reply (possibly empty) is in RecvPacketBuffer
};

// The common body of every command: clears both buffers, frames text, runs
// open/write/read/close on the link that way selects. Raises AppError when
// the request does not fit, when another command is running, or when the
// way's link is not installed; link errors pass through.
Outcome Exchange(int way, const QByteArray& text, uint32_t usbWaitMs);

// The reply payload from offset 8 up to the first zero byte (or the end of
// the buffer).
QByteArray ReplyBytes();

}  // namespace ComPacket
