#pragma once
// The one interface every way to a box implements, and what an exchange
// over it can come to. A link carries bytes: the session frames requests
// for the links whose wire wants frames and reads the reply text out of
// what comes back. Links report trouble as values and show nothing.
#include <QByteArray>
#include <QString>
#include <chrono>

namespace protocol {

enum class LinkKind { Usb, Network, Internet };

// How far one command got.
enum class Outcome {
  Ok,              // a reply came (it may be empty)
  NotConnected,    // the box, its USB device or the broker could not be reached
  NoReply,         // the request went out; no (whole) reply came within the wait
  Closed,          // the box closed the connection without answering
  LinkFailed,      // sending or reading failed for another reason
  ReplyTooLong,    // the reply is longer than the tool takes
  RequestTooLong,  // the request does not fit in a frame; nothing was sent
  Busy,            // another command on the same session is still running
  BadReply,        // a reply came but it is not what the command expects
  Cancelled,       // the user or the program ended the request; nothing more will come of it
};

// What a link brought back: on Ok the reply as it arrived (a frame on USB
// and TCP, bare text over MQTT), otherwise why nothing usable came.
struct LinkAnswer {
  Outcome outcome = Outcome::NoReply;
  QByteArray bytes;
  QString message;  // for people; empty on Ok
};

class Link {
 public:
  virtual ~Link() = default;
  virtual LinkKind Kind() const = 0;
  // True when requests go out framed (USB, TCP), false for bare text (MQTT).
  bool Framed() const { return Kind() != LinkKind::Internet; }
  // Sends one request and waits for its reply. replyWait bounds the reply
  // wait on links without a fixed bound of their own (USB). Runs on the
  // calling thread, every step bounded; one call at a time.
  virtual LinkAnswer Exchange(const QByteArray& request, std::chrono::milliseconds replyWait) = 0;
};

// The texts of the outcomes every link shares.
QString ReplyTooLongText();
QString NoReplyText(std::chrono::milliseconds waited);
QString BusyText();
QString RequestTooLongText(int textBytes);

}  // namespace protocol
