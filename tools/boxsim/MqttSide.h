#pragma once
// The boxes' Internet side: a client of the MQTT broker (libmosquitto, so the
// tool's own client meets another implementation) that takes bare JSON
// requests on each box's serial-number topic and answers on serial +
// "@return". One connection carries every box of the process, each on its
// own topic and answered by its own responder (its own state and
// misbehaviour), so thousands of boxes cost the broker one client.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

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
  std::string bindAddress;  // the box's own address, as the source of the connection
};

class MqttSide {
 public:
  // One box per serial, answered by its responder.
  struct Box {
    std::string serial;
    Responder* responder = nullptr;
  };
  MqttSide(EventLoop& loop, std::vector<Box> boxes, MqttSettings settings);
  ~MqttSide();
  MqttSide(const MqttSide&) = delete;
  MqttSide& operator=(const MqttSide&) = delete;

  // Starts connecting; keeps trying until the broker takes us.
  bool Start(std::string& err);

  // Called once, when every box's request topic is first subscribed.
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
  void Publish(const std::string& serial, const std::string& payload);

  EventLoop& loop_;
  std::vector<Box> boxes_;
  std::unordered_map<std::string, Responder*> bySerial_;
  MqttSettings settings_;
  int subAcksDue_ = 0;
  mosquitto* mosq_ = nullptr;
  int watchedFd_ = -1;
  bool reconnectPending_ = false;
  bool subscribedOnce_ = false;
  std::string lastError_;
};

}  // namespace boxsim
