#pragma once
// The command functions by name, with their arguments as the command line
// gives them: records and arrays one argument per field or element.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/BoxSession.h"

namespace cli {

enum class ArgKind { Int, Bool, Narrow, Text };

struct Param {
  const char* name;  // as shown in the usage, e.g. "DHCP"
  ArgKind kind;
};

// Typed views of arguments already checked against their Params.
class Args {
 public:
  explicit Args(std::vector<std::string> values) : values_(std::move(values)) {}
  int32_t Int(std::size_t i) const;
  bool Bool(std::size_t i) const { return values_.at(i) == "1"; }
  QByteArray Narrow(std::size_t i) const { return QByteArray::fromStdString(values_.at(i)); }
  QString Text(std::size_t i) const { return QString::fromLocal8Bit(values_.at(i)); }

 private:
  std::vector<std::string> values_;
};

struct CommandSpec {
  const char* name;
  std::vector<Param> params;
  std::function<protocol::Reply(protocol::BoxSession&, const Args&)> run;
  bool printsReply = true;    // false: the reply text is of no interest (reboot)
  bool sentIsEnough = false;  // done once the request went out (the box restarts)
};

const std::vector<CommandSpec>& Catalogue();
const CommandSpec* FindCommand(std::string_view name);

// Why the values do not fit the command's params, or nothing when they do.
std::optional<std::string> CheckArgs(const CommandSpec& spec, const std::vector<std::string>& values);

// "NAME ARG1 ARG2", for the help text and usage errors.
std::string Usage(const CommandSpec& spec);

}  // namespace cli
