/*
 * Serves every simulated box over one libmosquitto client, driven by the shared EventLoop rather
 * than a library thread. Start creates the client and connects. Before each poll, SyncSocket
 * watches whatever socket the library currently holds and feeds readiness into loop_write and
 * loop_read. Failed connects, failed I/O and disconnects all end in ScheduleReconnect, which
 * queues at most one Connect 500 ms later. Once the broker accepts, OnConnect subscribes every
 * serial in batches and OnSubscribe fires onSubscribed once. OnMessage hands each request to that
 * box's responder and publishes its replies on serial + "@return".
 */
#include "MqttSide.h"

#include <mosquitto.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace boxsim {

namespace {
constexpr int kKeepAliveSeconds = 30;
constexpr std::chrono::milliseconds kRetry{500};
constexpr std::size_t kTopicsPerSubscribe = 200;
}  // namespace

MqttSide::MqttSide(EventLoop& loop, std::vector<Box> boxes, MqttSettings settings)
    : loop_(loop), boxes_(std::move(boxes)), settings_(std::move(settings)) {
  // With duplicate serials only the last box's responder is kept here, while subscriptions still
  // come from boxes_.
  for (const Box& b : boxes_) bySerial_[b.serial] = b.responder;
}

MqttSide::~MqttSide() {
  if (mosq_) {
    if (watchedFd_ >= 0) loop_.Unwatch(watchedFd_);
    // The callback is cleared first so the disconnect below does not run OnDisconnect and schedule
    // a reconnect on an object being destroyed. loop_write then pushes the queued DISCONNECT out
    // before the client is freed.
    mosquitto_disconnect_callback_set(mosq_, nullptr);
    mosquitto_disconnect(mosq_);
    mosquitto_loop_write(mosq_, 1);
    mosquitto_destroy(mosq_);
    mosquitto_lib_cleanup();
  }
}

bool MqttSide::Start(std::string& err) {
  mosquitto_lib_init();
  // The id is "boxsim-" + first serial + "-" + pid, so two processes with the same first serial
  // still differ; with no boxes it becomes "boxsim--" followed by the pid.
  const std::string id =
      "boxsim-" + (boxes_.empty() ? std::string() : boxes_.front().serial) + "-" + std::to_string(::getpid());
  mosq_ = mosquitto_new(id.c_str(), true, this);
  if (!mosq_) {
    err = "mqtt: cannot create a client";
    return false;
  }
  mosquitto_username_pw_set(mosq_, settings_.user.c_str(), settings_.password.c_str());
  mosquitto_connect_callback_set(mosq_, &MqttSide::OnConnect);
  mosquitto_disconnect_callback_set(mosq_, &MqttSide::OnDisconnect);
  mosquitto_subscribe_callback_set(mosq_, &MqttSide::OnSubscribe);
  mosquitto_message_callback_set(mosq_, &MqttSide::OnMessage);
  // This is registered before the first connect so the new socket is watched on the very next
  // poll. Connect failures are retried, not reported, so Start returns true once the client
  // exists.
  loop_.BeforePoll([this] { SyncSocket(); });
  Connect();
  Tick();
  return true;
}

void MqttSide::Connect() {
  reconnectPending_ = false;
  const int rc = mosquitto_connect_bind(mosq_, settings_.host.c_str(), settings_.port, kKeepAliveSeconds,
                                        settings_.bindAddress.empty() ? nullptr : settings_.bindAddress.c_str());
  if (rc != MOSQ_ERR_SUCCESS) {
    const std::string e = rc == MOSQ_ERR_ERRNO ? std::strerror(errno) : mosquitto_strerror(rc);
    // A message is printed only when the reason changes, so a broker that stays down logs one
    // line, not one per retry.
    if (e != lastError_) {
      std::fprintf(stderr, "boxsim: mqtt: cannot reach %s:%d: %s (retrying)\n", settings_.host.c_str(), settings_.port,
                   e.c_str());
      lastError_ = e;
    }
    ScheduleReconnect();
  }
}

// Keep-alive pings live in loop_misc, which wants to be called regularly.
void MqttSide::Tick() {
  if (mosquitto_socket(mosq_) >= 0) mosquitto_loop_misc(mosq_);
  loop_.After(std::chrono::milliseconds(500), [this] { Tick(); });
}

void MqttSide::ScheduleReconnect() {
  // This coalesces calls: OnDisconnect and AfterIo may both report one loss, but only one Connect
  // is queued, until Connect clears the flag.
  if (reconnectPending_) return;
  reconnectPending_ = true;
  loop_.After(kRetry, [this] { Connect(); });
}

// libmosquitto opens a new socket on every connect: follow it.
void MqttSide::SyncSocket() {
  const int fd = mosquitto_socket(mosq_);
  if (fd != watchedFd_) {
    if (watchedFd_ >= 0) loop_.Unwatch(watchedFd_);
    watchedFd_ = fd;
    if (fd >= 0) {
      loop_.Watch(fd, POLLIN, [this](short revents) {
        // The write runs before the read, and the read is skipped if the write already made the
        // library drop its socket.
        if (revents & POLLOUT) AfterIo(mosquitto_loop_write(mosq_, 1));
        if (mosq_ && mosquitto_socket(mosq_) >= 0 && (revents & (POLLIN | POLLHUP | POLLERR)))
          AfterIo(mosquitto_loop_read(mosq_, 1));
      });
    }
  }
  // POLLOUT is requested only while the library has output queued; otherwise poll would report a
  // writable socket every round.
  if (watchedFd_ >= 0)
    loop_.SetEvents(watchedFd_, static_cast<short>(POLLIN | (mosquitto_want_write(mosq_) ? POLLOUT : 0)));
}

void MqttSide::AfterIo(int rc) {
  if (rc == MOSQ_ERR_SUCCESS) return;
  // The library has closed its socket; stop watching the number at once,
  // before anything else can be given the same descriptor.
  if (mosquitto_socket(mosq_) < 0 && watchedFd_ >= 0) {
    loop_.Unwatch(watchedFd_);
    watchedFd_ = -1;
  }
  ScheduleReconnect();
}

void MqttSide::OnConnect(mosquitto* m, void* self, int rc) {
  auto* me = static_cast<MqttSide*>(self);
  if (rc != 0) {
    const std::string e = mosquitto_connack_string(rc);
    if (e != me->lastError_)
      std::fprintf(stderr, "boxsim: mqtt: broker refused the connection: %s (retrying)\n", e.c_str());
    me->lastError_ = e;
    return;
  }
  // Clearing lastError_ makes a later failure print again, even if its reason matches the one
  // before.
  me->lastError_.clear();
  me->subAcksDue_ = 0;
  // Topics go out in batches of kTopicsPerSubscribe: 450 boxes give calls of 200, 200 and 50.
  // subAcksDue_ counts only the calls that were queued successfully.
  for (std::size_t i = 0; i < me->boxes_.size(); i += kTopicsPerSubscribe) {
    std::vector<char*> topics;
    for (std::size_t j = i; j < std::min(me->boxes_.size(), i + kTopicsPerSubscribe); ++j)
      topics.push_back(me->boxes_[j].serial.data());
    if (mosquitto_subscribe_multiple(m, nullptr, static_cast<int>(topics.size()), topics.data(), 0, 0, nullptr) ==
        MOSQ_ERR_SUCCESS)
      ++me->subAcksDue_;
  }
}

void MqttSide::OnDisconnect(mosquitto*, void* self, int) {
  auto* me = static_cast<MqttSide*>(self);
  if (me->watchedFd_ >= 0) {
    me->loop_.Unwatch(me->watchedFd_);
    me->watchedFd_ = -1;
  }
  me->ScheduleReconnect();
}

void MqttSide::OnSubscribe(mosquitto*, void* self, int, int, const int*) {
  auto* me = static_cast<MqttSide*>(self);
  // onSubscribed fires on the SUBACK that brings the count to zero, and only once; after a
  // reconnect the boxes are resubscribed silently.
  if (--me->subAcksDue_ > 0 || me->subscribedOnce_) return;
  me->subscribedOnce_ = true;
  if (me->onSubscribed) me->onSubscribed();
}

void MqttSide::OnMessage(mosquitto*, void* self, const mosquitto_message* msg) {
  auto* me = static_cast<MqttSide*>(self);
  const std::string payload(static_cast<const char*>(msg->payload), static_cast<std::size_t>(msg->payloadlen));
  const auto box = me->bySerial_.find(msg->topic);
  // Messages on any topic not in bySerial_ are dropped.
  if (box == me->bySerial_.end()) return;
  const ReplyPlan plan = box->second->OnRequest(payload, LinkKind::Bare);
  for (const Emission& e : plan.writes) {
    // A zero delay publishes at once. Otherwise the serial and bytes are copied into the timer so
    // they outlive this message.
    if (e.at.count() == 0)
      me->Publish(box->first, e.bytes);
    else
      me->loop_.After(e.at, [me, serial = box->first, bytes = e.bytes] { me->Publish(serial, bytes); });
  }
}

void MqttSide::Publish(const std::string& serial, const std::string& payload) {
  const std::string topic = serial + "@return";
  // Replies are sent at QoS 0 and not retained.
  mosquitto_publish(mosq_, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 0, false);
}

}  // namespace boxsim
