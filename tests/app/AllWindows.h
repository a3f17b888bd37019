#pragma once
// Every window of the tool, built as the tool builds it, without a box: for
// the tests that look at all of them at once.
#include <QUrl>
#include <vector>

#include "app/FleetWindow.h"
#include "app/MainWindow.h"
#include "app/ProgressWindow.h"
#include "discovery/BoxDirectory.h"
#include "discovery/ui/AddressDialog.h"
#include "discovery/ui/ConnectDialog.h"
#include "install/ui/InstallWizard.h"
#include "links/net/NetLink.h"
#include "protocol/BoxSession.h"
#include "settings/ui/AdminWindow.h"
#include "settings/ui/PasswordDialog.h"

namespace testsupport {

struct AllWindows {
  AllWindows() {
    main.firstConnectTimer->stop();  // no connection dialog of its own
  }
  std::vector<QWidget *> All() { return {&main, &admin, &password, &wizard, &connect, &address, &progress, &fleet}; }
  // The ones a user types in: the progress window has nothing to reach.
  std::vector<QWidget *> Interactive() { return {&main, &admin, &password, &wizard, &connect, &address, &fleet}; }

  app::MainWindow main;
  protocol::BoxSession nowhere{std::make_shared<links::NetLink>(QString())};
  settings::AdminWindow admin{nullptr, {[] { return false; }, [this]() -> protocol::BoxSession & { return nowhere; }}};
  settings::PasswordDialog password{nullptr};
  discovery::BoxDirectory boxes;
  // Its work is never run: these windows reach no box and no spooler.
  install::InstallWizard wizard{nullptr, [this] {
                                  install::WizardContext context;
                                  context.boxes = &boxes;
                                  context.start = [](QWidget *, const QString &, install::WizardContext::Work,
                                                     std::function<void()>) { return std::function<void()>(); };
                                  context.openUrl = [](const QUrl &) { return true; };
                                  return context;
                                }()};
  discovery::ConnectDialog connect{nullptr, [] { return false; }, &boxes};
  discovery::AddressDialog address{nullptr};
  app::ProgressWindow progress{nullptr};
  app::FleetWindow fleet{nullptr, {}};
};

}  // namespace testsupport
