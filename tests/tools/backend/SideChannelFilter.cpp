// A filter's side of the spooler's side channel, as filters ask it
// (cupsSideChannelDoRequest on descriptor 4): one request per argument
// (bidi, device-id, connected, drain, soft-reset), one line per answer on
// standard output: "REQUEST STATUS DATA", DATA with bytes outside
// printable ASCII written as \xHH.
#include <cups/sidechannel.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

int main(int argc, char** argv) {
  const std::map<std::string, cups_sc_command_t> commands = {{"bidi", CUPS_SC_CMD_GET_BIDI},
                                                             {"device-id", CUPS_SC_CMD_GET_DEVICE_ID},
                                                             {"connected", CUPS_SC_CMD_GET_CONNECTED},
                                                             {"drain", CUPS_SC_CMD_DRAIN_OUTPUT},
                                                             {"soft-reset", CUPS_SC_CMD_SOFT_RESET}};
  for (int i = 1; i < argc; ++i) {
    const auto command = commands.find(argv[i]);
    if (command == commands.end()) return 2;
    char data[2048] = {};
    int length = sizeof data;
    const cups_sc_status_t status = cupsSideChannelDoRequest(command->second, data, &length, 10.0);
    // A failed request may leave the length as it was: no data came.
    if (status != CUPS_SC_STATUS_OK && length == int(sizeof data)) length = 0;
    std::printf("%s %d ", argv[i], int(status));
    for (int j = 0; j < length; ++j) {
      const unsigned char c = static_cast<unsigned char>(data[j]);
      if (c >= 0x20 && c < 0x7f)
        std::putchar(c);
      else
        std::printf("\\x%02X", c);
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  return 0;
}
