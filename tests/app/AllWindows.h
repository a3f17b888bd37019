#pragma once
// Every window of the tool, built as the tool builds it, without a box: for
// the tests that look at all of them at once.
#include <QUrl>
#include <vector>

#include "app/FleetWindow.h"
#include "app/MainWindow.h"
#include "app/ProcessForm.h"
#include "app/UpdateForm.h"
#include "discovery/BoxDirectory.h"
#include "discovery/ConnectTypeForm.h"
#include "install/ui/InstallWizard.h"
#include "links/net/NetLink.h"
#include "protocol/BoxSession.h"
#include "settings/ui/AdminSetting.h"
#include "settings/ui/AuthPwd.h"

namespace testsupport {

struct AllWindows {
  AllWindows() {
    main.tmr1->stop();  // no connection dialog of its own
  }
  std::vector<QWidget*> All() { return {&main, &admin, &password, &wizard, &connect, &address, &update, &progress, &fleet}; }
  // The ones a user types in: the progress and update windows have nothing to reach.
  std::vector<QWidget*> Interactive() { return {&main, &admin, &password, &wizard, &connect, &address, &fleet}; }

  app::Tmain main;
  protocol::BoxSession nowhere{std::make_shared<links::NetLink>(QString())};
  settings::Tadmin_setting admin{nullptr, {[] { return false; }, [this]() -> protocol::BoxSession& { return nowhere; }}};
  settings::Tauth_pwd password{nullptr};
  discovery::BoxDirectory boxes;
  install::TInstallWizard wizard{nullptr,
                                 {&boxes, [](const QString&) {}, [](const QString&, std::function<void()>) {},
                                  [](const QString&) {}, [](const QUrl&) { return true; }}};
  discovery::Tconnect_type_form connect{nullptr, [] { return false; }, &boxes};
  discovery::TDevice_IP address{nullptr};
  app::Tupdate_form update{nullptr};
  app::TProcessingForm progress{nullptr};
  app::FleetWindow fleet{nullptr, {}};
};

}  // namespace testsupport
