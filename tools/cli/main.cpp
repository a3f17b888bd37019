// ruze3-cli: the tool's commands from a shell.
//   ruze3-cli LINK COMMAND [ARGS...]   one command function, reply on stdout
//   ruze3-cli SUBCOMMAND [ARGS...]     e.g. discover
// Exit codes: 0 success, 1 failure (the message goes to stderr), 2 usage.
#include <QCoreApplication>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CliCatalogue.h"
#include "CliDiscover.h"
#include "CliFleet.h"
#include "CliInstall.h"
#include "CliLinks.h"
#include "protocol/BoxSession.h"
#include "util/AppInfo.h"
#include "util/ErrorReport.h"
#include "util/MsgDlg.h"

namespace {

// The process exit codes: 2 also covers every parse and link-choice error that UsageError reports.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Subcommands other than the command functions. Adding one is one row;
// needsLink rows get the link chosen by the options before them.
struct Subcommand {
  const char *name;
  const char *usage;
  const char *help;
  bool needsLink;
  // Gets the arguments after the subcommand name, and a link only when needsLink is set (nullptr
  // otherwise).
  int (*run)(const std::vector<std::string> &args, const cli::ActiveLink *link);
};

// The installation subcommands speak QTextStream; the spooler is the one
// CUPS_SERVER names.
int RunInstall(int (*command)(const QStringList &, QTextStream &, QTextStream &),
               const std::vector<std::string> &args) {
  QStringList list;
  // Each argument is converted from the local 8-bit encoding. Both streams are flushed before the
  // code returns, so all output is written before main exits.
  for (const auto &a : args) list.append(QString::fromLocal8Bit(a));
  QTextStream out(stdout);
  QTextStream err(stderr);
  const int rc = command(list, out, err);
  out.flush();
  err.flush();
  return rc;
}

const std::vector<Subcommand> &Subcommands() {
  // Built once on first use; the row order is the order of the help text.
  static const std::vector<Subcommand> table = {
      {"discover", "discover [--seconds N]",
       "listen N seconds (default 3) for boxes announcing themselves on UDP "
       "port 5001",
       false, [](const std::vector<std::string> &args, const cli::ActiveLink *) { return cli::Discover(args); }},
      {"fleet", "fleet status|apply ...",
       "many boxes at once, one record each (table, csv or json); exit status "
       "1 when any box did not answer.\n"
       "      fleet status [--hosts FILE] [--seconds N] [--parallel K] "
       "[--format table|csv|json]\n"
       "      fleet apply COMMAND [ARGS...] (--hosts FILE | --seconds N) "
       "[--parallel K] [--format ...]\n"
       "      FILE: one address per line, # comments; without it, the boxes "
       "heard within N seconds (default 3).\n"
       "      COMMAND: set_recvtimeout, set_autoreboot, set_mDNS_enable, "
       "set_printmode, set_heartbeat or\n"
       "      set_usb_port, with its arguments as above",
       false, [](const std::vector<std::string> &args, const cli::ActiveLink *) { return cli::Fleet(args); }},
      {"drivers", "drivers [--inf PATH]...",
       "print the driver catalogue (company, name, file; tab-separated): the "
       "spooler's drivers, or the INF/PPD files "
       "of PATH's folder and subfolders",
       false,
       [](const std::vector<std::string> &args, const cli::ActiveLink *) {
         return RunInstall(&cli::RunDriversCommand, args);
       }},
      {"recommend", "recommend IEEE1284 [--model NAME]",
       "print the driver chosen for a printer with that device id (make and "
       "model, ppd-name, fit; tab-separated); "
       "exit status 1 when nothing fits",
       false,
       [](const std::vector<std::string> &args, const cli::ActiveLink *) {
         return RunInstall(&cli::RunRecommendCommand, args);
       }},
      {"install-printer",
       "install-printer NAME DRIVER IP PORT [--model MODEL] [--follow] "
       "[--test-page]",
       "create the printer queue for the printer at IP:PORT, as "
       "the wizard does (DRIVER: a driver of "
       "the spooler, a .ppd file, or an .inf file with --model naming one of "
       "its models); with --follow the "
       "queue finds the box by its serial number when its address changes (the "
       "spooler's ruze3 backend); with "
       "--test-page a test page is printed and followed to its end (exit "
       "status 1 when it is not printed)",
       false,
       [](const std::vector<std::string> &args, const cli::ActiveLink *) {
         return RunInstall(&cli::RunInstallPrinterCommand, args);
       }},
  };
  return table;
}

const Subcommand *FindSubcommand(const std::string &name) {
  for (const auto &s : Subcommands()) {
    // Run looks up subcommands before command functions, so a subcommand name would hide a command
    // of the same name.
    if (name == s.name) return &s;
  }
  return nullptr;
}

void PrintHelp(FILE *out) {
  std::fprintf(out,
               "Usage: ruze3-cli LINK COMMAND [ARGS...]\n"
               "  or:  ruze3-cli SUBCOMMAND [ARGS...]\n"
               "  or:  ruze3-cli --help\n\n"
               "Runs one command on a print server box and prints its reply.\n"
               "Exit status: 0 success, 1 failure, 2 usage error.\n\nLinks:\n");
  for (const auto &c : cli::LinkChoices()) {
    std::string opts;
    for (const auto &o : c.options) {
      // Builds a row's option text, with optional options in brackets; the MQTT row becomes
      // "--serial SN [--broker HOST]", padded to 28 columns.
      std::string one = std::string(o.flag) + (o.value ? std::string(" ") + o.value : "");
      if (o.optional) one = "[" + one + "]";
      opts += (opts.empty() ? "" : " ") + one;
    }
    std::fprintf(out, "  %-28s %s\n", opts.c_str(), c.help);
  }
  std::fprintf(out, "\nCommands (Booleans are 0 or 1; DHCP is 0 manual, 1 DHCP):\n");
  for (const auto &c : cli::Catalogue()) std::fprintf(out, "  %s\n", cli::Usage(c).c_str());
  std::fprintf(out, "\nSubcommands:\n");
  for (const auto &s : Subcommands()) std::fprintf(out, "  %-28s %s\n", s.usage, s.help);
}

int UsageError(const std::string &why) {
  std::fprintf(stderr, "ruze3-cli: %s\nTry 'ruze3-cli --help'.\n", why.c_str());
  return kExitUsage;
}

struct CommandLine {
  // Maps each link flag given to its value, or to "" for a flag without one.
  std::map<std::string, std::string> options;  // link options given
  std::string command;
  std::vector<std::string> args;
  bool help = false;
};

// Link options come before the command; everything after the command is
// its own (so values may start with a dash).
std::optional<std::string> Parse(int argc, char **argv, CommandLine &out) {
  int i = 1;
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      out.help = true;
      return std::nullopt;
    }
    // The first argument not starting with "--" is the command, so a single-dash word such as "-x"
    // is taken as a command name.
    if (a.rfind("--", 0) != 0) break;
    const cli::LinkOption *o = cli::FindLinkOption(a);
    if (!o) return "unknown option " + a;
    if (out.options.count(a)) return a + " is given twice";
    if (o->value) {
      // The next argument is the value whatever it looks like, even when it starts with dashes.
      if (i + 1 >= argc) return a + " needs " + o->value;
      out.options[a] = argv[++i];
    } else {
      out.options[a] = "";
    }
  }
  if (i >= argc) return std::string("no command given");
  out.command = argv[i];
  out.args.assign(argv + i + 1, argv + argc);
  return std::nullopt;
}

// The link row whose options were given; an error text when none, more
// than one, or an incomplete one was given.
std::optional<std::string> ChooseLink(const CommandLine &cl, cli::ActiveLink &link) {
  const cli::LinkChoice *chosen = nullptr;
  for (const auto &c : cli::LinkChoices()) {
    bool any = false;
    // A row is chosen when any of its options was given; --usb and --usb-device are separate rows,
    // so giving both is "choose one link only".
    for (const auto &o : c.options) any = any || cl.options.count(o.flag);
    if (!any) continue;
    if (chosen) return std::string("choose one link only");
    chosen = &c;
  }
  if (!chosen) return std::string("choose a link, e.g. --host ADDR");
  for (const auto &o : chosen->options) {
    // Only required options are checked here, so the MQTT row may omit --broker.
    if (!o.optional && !cl.options.count(o.flag)) return std::string("this link also needs ") + o.flag;
  }
  // The builder may throw, as the USB one does when no box is found; main catches it and exits 1.
  link = chosen->make(cl.options);
  return std::nullopt;
}

int Run(const CommandLine &cl) {
  const Subcommand *sub = FindSubcommand(cl.command);
  // A command function's arguments are checked before any link is built, so a usage error never
  // opens a link.
  const cli::CommandSpec *spec = sub ? nullptr : cli::FindCommand(cl.command);
  if (!sub && !spec) return UsageError("unknown command " + cl.command);
  if (spec) {
    if (auto why = cli::CheckArgs(*spec, cl.args)) return UsageError(*why);
  }
  cli::ActiveLink link;
  if (spec || sub->needsLink) {
    if (auto why = ChooseLink(cl, link)) return UsageError(*why);
  } else if (!cl.options.empty()) {
    return UsageError(cl.command + " takes no link options");
  }
  if (sub) return sub->run(cl.args, sub->needsLink ? &link : nullptr);

  protocol::BoxSession session(link.link);
  const protocol::Reply reply = spec->run(session, cli::Args(cl.args));
  // A box that restarts (itself or its WLAN) may go before it answers.
  const bool done = spec->sentIsEnough ? reply.Sent() : reply.Ok();
  if (!done) {
    std::fprintf(stderr, "ruze3-cli: %s failed: %s\n", spec->name, reply.message.toLocal8Bit().constData());
    return kExitFailed;
  }
  // The reply text is printed only when the command prints replies and the reply is Ok. A
  // sentIsEnough command that was only sent exits 0 with no output.
  if (spec->printsReply && reply.Ok()) {
    std::fwrite(reply.text.constData(), 1, size_t(reply.text.size()), stdout);
    std::fputc('\n', stdout);
  }
  return kExitOk;
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);  // the waits of some links run an event loop
  // The application name is set before any command runs, from util::AppTitle.
  QCoreApplication::setApplicationName(util::AppTitle());
  CommandLine cl;
  if (auto why = Parse(argc, argv, cl)) return UsageError(*why);
  if (cl.help) {
    PrintHelp(stdout);
    return kExitOk;
  }
  try {
    // Any exception from a link builder, subcommand or command is reported on stderr and gives
    // exit code 1.
    return Run(cl);
  } catch (const std::exception &e) {
    util::ReportError(e);  // the general error report, on stderr here
    return kExitFailed;
  } catch (...) {
    util::ReportUnknownError();
    return kExitFailed;
  }
}
