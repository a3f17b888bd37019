/*
 * Turns --misbehave modes into flags, and a reply into a timed plan of writes. Add parses one mode
 * per call and can be called repeatedly to combine modes. PlanReply reads the flags: it shapes the
 * payload (pad, truncate, append a zero) and frames it with possibly wrong magic, sum or length.
 * It then cuts the frame into delayed chunks. The close and silent modes take precedence and
 * produce no writes.
 */
#include "Misbehaviour.h"

#include <charconv>

#include "Frame.h"

namespace boxsim {

namespace {

bool ParseNumber(const std::string& s, std::size_t& out) {
  if (s.empty()) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

// Inserts a member before the document's closing brace; texts that are not
// an object are left alone.
std::string WithMember(const std::string& doc, const std::string& member) {
  // Example: "{}" with member "a":1 becomes {"a":1}, and {"ret":0} becomes {"ret":0,"a":1}.
  const auto close = doc.find_last_of('}');
  if (doc.empty() || doc[0] != '{' || close == std::string::npos) return doc;
  const auto lastInner = doc.find_last_not_of(" \t\r\n", close - 1);
  const bool empty = lastInner == 0;  // only "{" before the brace
  return doc.substr(0, close) + (empty ? "" : ",") + member + doc.substr(close);
}

std::string Pad(const std::string& doc, std::size_t target) {
  if (doc.size() >= target) return doc;
  const std::string bare = ",\"pad\":\"\"";
  const auto close = doc.find_last_of('}');
  // {"ret":0} (9 bytes) padded to 30 gets 30 - 9 - 9 = 12 x characters, giving exactly 30 bytes.
  if (close != std::string::npos && doc.size() + bare.size() <= target && doc.size() > 2) {
    const std::string pad(target - doc.size() - bare.size(), 'x');
    return WithMember(doc, "\"pad\":\"" + pad + "\"");
  }
  // Too little room for a member (or no object): whitespace keeps JSON valid.
  if (close != std::string::npos)
    return doc.substr(0, close) + std::string(target - doc.size(), ' ') + doc.substr(close);
  return doc + std::string(target - doc.size(), ' ');
}

std::string Payload(const std::string& text, const Misbehaviour* m) {
  std::string p = text;
  if (!m) return p;
  // Padding comes first, so bad-json then removes the last byte of the padded text, and the zero
  // and second document go after that.
  if (m->oversize) p = Pad(p, m->oversize);
  if (m->badJson && !p.empty()) p.pop_back();  // a document without its end
  if (m->zeroInPayload) p += std::string(1, '\0') + "{\"after\":\"zero\"}";
  return p;
}

std::string Frame(const std::string& payload, const Misbehaviour* m) {
  HeaderFields h;
  if (m && m->wrongMagic) {
    h.magic0 = kAnnounceMagic[0];
    h.magic1 = kAnnounceMagic[1];
  }
  h.size = static_cast<uint16_t>(payload.size());
  // One more than the true sum makes the checksum wrong while the size stays right.
  h.crc = ByteSum(payload) + (m && m->wrongCrc ? 1 : 0);
  std::string sent = payload;
  // The header promises bytes that never come.
  if (m && m->shortFrame) sent.resize(sent.size() - std::min<std::size_t>(10, sent.size()));
  return EncodeHeader(h) + sent;
}

}  // namespace

std::optional<std::string> Misbehaviour::Add(const std::string& mode) {
  // The name is the text before the first colon and the argument everything after it. A bare
  // "late" has no argument, so needNumber fails on it.
  const auto colon = mode.find(':');
  const std::string name = mode.substr(0, colon);
  const std::string arg = colon == std::string::npos ? "" : mode.substr(colon + 1);
  const bool hasArg = colon != std::string::npos;
  std::size_t n = 0;
  auto needNumber = [&]() -> std::optional<std::string> {
    if (!ParseNumber(arg, n)) return "--misbehave " + name + " needs a number: " + name + ":N";
    return std::nullopt;
  };
  auto noArg = [&](bool& flag) -> std::optional<std::string> {
    if (hasArg) return "--misbehave " + name + " takes no argument";
    flag = true;
    return std::nullopt;
  };
  if (name == "silent") return noArg(silent);
  if (name == "wrong-magic") return noArg(wrongMagic);
  if (name == "wrong-crc") return noArg(wrongCrc);
  if (name == "close") return noArg(close);
  if (name == "bad-json") return noArg(badJson);
  if (name == "zero-in-payload") return noArg(zeroInPayload);
  if (name == "short-frame") return noArg(shortFrame);
  if (name == "twice") return noArg(twice);
  if (name == "refuse") return noArg(refuse);
  if (name == "late") {
    if (auto e = needNumber()) return e;
    // "late:2000" delays the first write by 2000 ms.
    late = std::chrono::milliseconds(n);
    return std::nullopt;
  }
  if (name == "split-delay") {
    if (auto e = needNumber()) return e;
    splitDelay = std::chrono::milliseconds(n);
    return std::nullopt;
  }
  if (name == "oversize") {
    if (auto e = needNumber()) return e;
    // The payload is padded to n bytes, and the header's size field holds at most 65535.
    if (n > 0xFFFF) return std::string("--misbehave oversize: at most 65535 (the header's size is 16 bits)");
    oversize = n;
    return std::nullopt;
  }
  if (name == "split") {
    // A new split list replaces an earlier one. "split:8,20" gives chunks of 8 and 20 bytes, and a
    // zero or empty chunk size fails.
    split.clear();
    std::size_t start = 0;
    while (true) {
      const auto comma = arg.find(',', start);
      const std::string part = arg.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      if (!ParseNumber(part, n) || n == 0) return std::string("--misbehave split needs chunk sizes: split:N1,N2,...");
      split.push_back(n);
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    return std::nullopt;
  }
  return "unknown --misbehave mode: " + mode;
}

bool Misbehaviour::Any() const {
  // splitDelay, onlyCmd and times are not counted, since on their own they change no reply.
  return silent || late.count() || !split.empty() || wrongMagic || wrongCrc || close || oversize || badJson ||
         zeroInPayload || shortFrame || twice || refuse;
}

ReplyPlan PlanReply(const std::string& text, LinkKind link, const Misbehaviour* m) {
  ReplyPlan plan;
  const auto late = m ? m->late : std::chrono::milliseconds(0);
  // close wins over every other mode: no writes, just a close after the late delay. silent then
  // gives an empty plan.
  if (m && m->close) {
    plan.close = true;
    plan.closeAt = late;
    return plan;
  }
  if (m && m->silent) return plan;

  const std::string payload = Payload(text, m);
  auto add = [&](const std::string& body, std::chrono::milliseconds at) {
    // Bare links get the payload unframed in one write, with no split.
    if (link == LinkKind::Bare) {
      plan.writes.push_back({at, body});
      return at;
    }
    const std::string bytes = Frame(body, m);
    std::size_t pos = 0;
    const std::vector<std::size_t> none;
    // Example: a 50-byte frame with split 8,20, late 0 and delay 300 gives writes of 8, 20 and 22
    // bytes at 0, 300 and 600 ms.
    for (std::size_t chunk : m ? m->split : none) {
      if (pos >= bytes.size()) break;
      if (pos > 0) at += m->splitDelay;
      plan.writes.push_back({at, bytes.substr(pos, chunk)});
      pos += chunk;
    }
    if (pos < bytes.size()) {
      if (pos > 0) at += m->splitDelay;
      plan.writes.push_back({at, bytes.substr(pos)});
    }
    return at;
  };
  auto end = add(payload, late);
  // The second copy carries "reply":2 and starts one splitDelay after the first copy's last write.
  if (m && m->twice) add(WithMember(payload, "\"reply\":2"), end + m->splitDelay);
  return plan;
}

}  // namespace boxsim
