#pragma once
// The box's Internet side: a client of the MQTT broker (libmosquitto, so the
// tool's own client meets another implementation) that takes bare JSON
// requests on the serial-number topic and answers on serial + "@return".
#include <functional>
#include <string>

#include "EventLoop.h"
#include "Responder.h"

struct mosquitto;
struct mosquitto_message;

namespace boxsim {

struct MqttSettings {
  std::string host;
  int port = 61613;
  std::string user = "xyr";
  std::string password = "xyr@mqtt-password-00001";
  std::string serial;
  std::string bindAddress;  // the box's own address, as the source of the connection
};

class MqttSide {
 public:
  MqttSide(EventLoop& loop, Responder& responder, MqttSettings settings);
  ~MqttSide();
  MqttSide(const MqttSide&) = delete;
  MqttSide& operator=(const MqttSide&) = delete;

  // Starts connecting; keeps trying until the broker takes us.
  bool Start(std::string& err);

  // Called once, when the request topic is first subscribed.
  std::function<void()> onSubscribed;

 private:
  static void OnConnect(mosquitto*, void* self, int rc);
  static void OnDisconnect(mosquitto*, void* self, int rc);
  static void OnSubscribe(mosquitto*, void* self, int mid, int count, const int* granted);
  static void OnMessage(mosquitto*, void* self, const mosquitto_message* msg);

  void Connect();
  void Tick();
  void ScheduleReconnect();
  void SyncSocket();
  void AfterIo(int rc);
  void Publish(const std::string& payload);

  EventLoop& loop_;
  Responder& responder_;
  MqttSettings settings_;
  mosquitto* mosq_ = nullptr;
  int watchedFd_ = -1;
  bool reconnectPending_ = false;
  bool subscribedOnce_ = false;
  std::string lastError_;
};

}  // namespace boxsim
