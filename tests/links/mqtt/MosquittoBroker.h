#pragma once
// A private mosquitto for one test: its own loopback address, port 61613,
// anonymous access off, the given users in a password file, no persistence.
// Stopped when the object goes.
#include <string>
#include <utility>
#include <vector>

#include "ChildProcess.h"

namespace mqtttest {

inline constexpr char kToolUser[] = "xyr";
inline constexpr char kToolPassword[] = "xyr@mqtt-password-00001";
inline constexpr int kTlsPort = 8883;

// What a broker's TLS listener and its clients need, made at run time by
// the openssl command in a folder of the test's own (keys live nowhere
// else): a CA, a broker certificate it signed for altNames (as in
// "IP:127.0.38.1"), and a second CA that signed nothing.
struct TlsFiles {
  std::string ca, otherCa, cert, key;
};
// False with the reason in why.
bool MakeTlsFiles(const testsupport::TempDir& dir, const std::string& altNames, TlsFiles& out, std::string& why);

class MosquittoBroker {
 public:
  using Users = std::vector<std::pair<std::string, std::string>>;
  // False (with the reason in Log()) when it could not be started.
  // extraConfig: more lines for mosquitto.conf (a bridge, a TLS listener).
  bool Start(const std::string& address, const Users& users = {{kToolUser, kToolPassword}},
             const std::string& extraConfig = {});
  // As Start, and a TLS listener on kTlsPort of each of tlsAddresses (the
  // broker's own address among them or not) with the certificate in files.
  bool StartWithTls(const std::string& address, const TlsFiles& files, const std::vector<std::string>& tlsAddresses);
  // Ends the broker, as a crash or a restart would: its clients see the
  // connection drop.
  void Stop();
  // Starts it again as it was, once stopped.
  bool Restart();
  const std::string& address() const { return address_; }
  std::string Log() const { return error_ + logSoFar_ + proc_.Log(); }
  // Waits until some client has subscribed to exactly this topic.
  bool WaitForSubscription(const std::string& topic, int timeoutMs = 5000) const;
  // Waits until some client has unsubscribed from exactly this topic.
  bool WaitForUnsubscription(const std::string& topic, int timeoutMs = 5000) const;

 private:
  testsupport::TempDir dir_;
  testsupport::ChildProcess proc_;
  bool Launch();

  std::string address_;
  std::vector<std::string> tlsAddresses_;
  std::string error_;
  std::string logSoFar_;  // what earlier runs wrote, before a restart
};

// Answers like a box through the broker with another MQTT implementation
// (libmosquitto): each message on serial is answered on serial@return with
// the replies given, in order (none: a silent box).
class Responder {
 public:
  Responder();
  ~Responder();
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;
  // Connects, subscribes and waits for the broker's confirmation.
  bool Start(const std::string& host, const std::string& serial, std::vector<std::string> replies);
  int Requests() const;
  std::string LastRequest() const;

 private:
  struct Impl;
  Impl* d_;
};

}  // namespace mqtttest
