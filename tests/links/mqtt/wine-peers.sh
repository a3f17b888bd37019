#!/usr/bin/env bash
# The Linux peers of the Windows build's MQTT tests, started and stopped by
# CTest around them (a fixture): a private mosquitto and a boxsim serving
# through it, each on a loopback address of its own. The tests under Wine
# reach them over loopback, and read the broker's log through Wine's Z:.
#   wine-peers.sh start DIR BROKER_ADDRESS BOXSIM_ADDRESS SERIAL BOXSIM
#   wine-peers.sh stop DIR
set -euo pipefail
what=$1 dir=$2

stop() {
  for p in "$dir"/*.pid; do
    [ -f "$p" ] || continue
    kill "$(cat "$p")" 2>/dev/null || true
    rm -f "$p"
  done
}

# Waits, at most seconds long, for a line of the file that matches pattern.
wait_for_line() {
  local file=$1 pattern=$2 seconds=$3 i
  for ((i = 0; i < seconds * 20; ++i)); do
    grep -q -e "$pattern" "$file" 2>/dev/null && return 0
    sleep 0.05
  done
  return 1
}

if [ "$what" = stop ]; then
  stop
  exit 0
fi

broker=$3 boxsimAddress=$4 serial=$5 boxsim=$6
stop
mkdir -p "$dir"
rm -f "$dir"/*.log
chmod 755 "$dir"
# The tool's own credentials: boxsim and the link use them by default.
: >"$dir/passwd"
mosquitto_passwd -b "$dir/passwd" xyr 'xyr@mqtt-password-00001'
# mosquitto started as root reads its files as the user mosquitto.
chmod 644 "$dir/passwd"
cat >"$dir/mosquitto.conf" <<CONF
listener 61613 $broker
allow_anonymous false
password_file $dir/passwd
persistence false
log_dest stderr
log_type error
log_type warning
log_type notice
log_type information
log_type subscribe
log_type unsubscribe
CONF
chmod 644 "$dir/mosquitto.conf"
# CTest waits for every process that holds this script's output: the peers
# write to files of their own, in a session of their own.
setsid /usr/sbin/mosquitto -c "$dir/mosquitto.conf" >"$dir/broker.log" 2>&1 </dev/null &
echo $! >"$dir/broker.pid"
if ! wait_for_line "$dir/broker.log" "listen socket on port 61613" 10; then
  cat "$dir/broker.log" >&2
  stop
  exit 1
fi
setsid "$boxsim" --address "$boxsimAddress" --announce-to off --serial "$serial" --broker "$broker" \
  >"$dir/boxsim.log" 2>&1 </dev/null &
echo $! >"$dir/boxsim.pid"
# Ready once the broker has its subscription to the serial's topic.
if ! wait_for_line "$dir/broker.log" " 0 $serial\$" 15; then
  cat "$dir/broker.log" "$dir/boxsim.log" >&2
  stop
  exit 1
fi
