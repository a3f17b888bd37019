/*
 * Builds the advanced settings dialog in code and drives its reads and saves. Each button handler
 * first checks the connection, then hands a send step to Run. Run disables every action button and
 * runs the step through context_.start, or inline when that is unset. On completion it re-enables
 * the buttons and calls the done step, unless the dialog is gone by then. OpenAdvancedSettings
 * puts the dialog behind a password prompt.
 */
#include "settings/ui/AdminWindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "protocol/Commands.h"
#include "settings/AdvancedValues.h"
#include "settings/ReadAndShow.h"
#include "settings/ui/PasswordDialog.h"
#include "settings/ui/Tell.h"
#include "util/ErrorReport.h"
#include "util/MsgDlg.h"
#include "util/SafeSlot.h"
#include "util/ui/DialogPlacement.h"

namespace settings {
namespace {

// Ports shown in the four USB port edits until a read replaces them; entry n goes to edt_usbn.
const char* const kDefaultPorts[4] = {"9103", "9100", "9101", "9102"};

// Gives the widget its object name and returns it, so creating and naming fit one expression.
template <typename W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// One row of a group: label, control, and (where the row has one) its save
// button in the right column.
void AddRow(QGridLayout* grid, std::vector<QLabel*>& labels, const QString& text, QWidget* control,
            QPushButton* save = nullptr) {
  // Each call appends below the rows already in the grid.
  const int row = grid->rowCount();
  // The label is collected so that the constructor can later give all labels one width.
  auto* label = new QLabel(text, control->parentWidget());
  label->setBuddy(control);
  labels.push_back(label);
  grid->addWidget(label, row, 0);
  grid->addWidget(control, row, 1);
  if (save) {
    grid->addWidget(save, row, 2);
    QWidget::setTabOrder(control, save);  // the row's own button next, not after all the rows
  }
}

QGridLayout* GroupGrid(QGroupBox* group) {
  auto* grid = new QGridLayout(group);
  grid->setColumnStretch(1, 1);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(8);
  return grid;
}

}  // namespace

AdminWindow::AdminWindow(QWidget* owner, AdminContext context)
    : QDialog(owner, util::FixedDialogFlags()), context_(std::move(context)) {
  setObjectName(QStringLiteral("admin_setting"));
  setWindowTitle(tr("高级设置"));
  auto* column = new QVBoxLayout(this);
  column->setSizeConstraint(QLayout::SetFixedSize);
  column->setSpacing(10);
  std::vector<QLabel*> labels;
  std::vector<QPushButton*> saves;
  // Every save button is made here: none is auto-default, so Enter never presses one implicitly,
  // and each is listed so all get one width.
  auto saveButton = [&](QWidget* parent, const char* name) {
    auto* b = Named(new QPushButton(tr("保存"), parent), name);
    b->setAutoDefault(false);
    saves.push_back(b);
    return b;
  };

  basicGroup = Named(new QGroupBox(tr("基本设置"), this), "grp_basic");
  {
    auto* grid = GroupGrid(basicGroup);
    transferMode = Named(new QComboBox(basicGroup), "cbb_tran_mode");
    transferMode->addItems(
        QStringList{tr("直接输出到打印机"), tr("接收完成后输出到打印机(内部)"), tr("接收完成后输出到打印机(TF卡)")});
    heartbeat = Named(new QComboBox(basicGroup), "cbb_heartbeat");
    heartbeat->addItems(QStringList{tr("关闭"), tr("开启")});
    eth0Mac = Named(new QLineEdit(basicGroup), "edt_eth0_mac");
    eth1Mac = Named(new QLineEdit(basicGroup), "edt_eth1_mac");
    saveTransferMode = saveButton(basicGroup, "btn1");
    saveHeartbeat = saveButton(basicGroup, "btn13");
    saveEth0Mac = saveButton(basicGroup, "btn11");
    saveEth1Mac = saveButton(basicGroup, "btn12");
    AddRow(grid, labels, tr("打印传输模式设置:"), transferMode, saveTransferMode);
    AddRow(grid, labels, tr("自动心跳维持："), heartbeat, saveHeartbeat);
    AddRow(grid, labels, tr("网口EHT0的MAC地址:"), eth0Mac, saveEth0Mac);
    AddRow(grid, labels, tr("网口EHT1的MAC地址:"), eth1Mac, saveEth1Mac);
  }
  column->addWidget(basicGroup);

  // The two USB groups: four rows each and one save button for the group,
  // on the last row.
  auto usbGroup = [&](const QString& title, const char* groupName, const char* editName, const char* saveName,
                      std::array<QLineEdit*, 4>& edits, QPushButton*& save) {
    auto* group = Named(new QGroupBox(title, this), groupName);
    auto* grid = GroupGrid(group);
    save = saveButton(group, saveName);
    for (int n = 0; n < 4; ++n) {
      edits[size_t(n)] = new QLineEdit(group);
      // editName holds %1, so the port group gives edt_usb0..edt_usb3 and the path group gives
      // edt_usb0_path..edt_usb3_path.
      edits[size_t(n)]->setObjectName(QString::fromLatin1(editName).arg(n));
      AddRow(grid, labels, tr("USB%1端口号：").arg(n), edits[size_t(n)], n == 3 ? save : nullptr);
    }
    column->addWidget(group);
    return group;
  };
  usbPortGroup = usbGroup(tr("USB端口设置"), "grp_usb_port", "edt_usb%1", "btn2", usbPorts, saveUsbPorts);
  usbPathGroup = usbGroup(tr("USB打印机端口路径"), "grp_usb_path", "edt_usb%1_path", "btn21", usbPaths, saveUsbPaths);
  // Show overwrites only the values a read returned, so ports it did not return keep these
  // defaults.
  for (size_t n = 0; n < 4; ++n) usbPorts[n]->setText(QString::fromLatin1(kDefaultPorts[n]));
  // The path rows carry the same row labels as the port rows; the tool tip
  // says what the edit holds.
  for (size_t n = 0; n < 4; ++n) {
    usbPorts[n]->setToolTip(tr("The TCP port that serves the printer on USB%1").arg(n));
    usbPaths[n]->setToolTip(tr("The device path of USB%1 on the box").arg(n));
  }

  // The three groups line up: one width for every row label, one for every
  // save button.
  int labelWidth = 0;
  // Widths come from sizeHint, so the widest label decides; for example, hints of 90, 120 and 110
  // give every label 120.
  for (QLabel* l : labels) labelWidth = std::max(labelWidth, l->sizeHint().width());
  for (QLabel* l : labels) l->setMinimumWidth(labelWidth);
  int saveWidth = 0;
  for (QPushButton* b : saves) saveWidth = std::max(saveWidth, b->sizeHint().width());
  for (QPushButton* b : saves) b->setMinimumWidth(saveWidth);
  transferMode->setMinimumWidth(transferMode->sizeHint().width());
  // eth0Mac is given the mode list's width, which widens column 1 of the basic grid for both MAC
  // rows.
  eth0Mac->setMinimumWidth(transferMode->sizeHint().width());

  auto* bar = new QHBoxLayout();
  readButton = Named(new QPushButton(tr("从设备中读取"), this), "btn_read");
  readButton->setAutoDefault(false);
  closeButton = Named(new QPushButton(tr("关闭(&C)"), this), "btn3");
  closeButton->setAutoDefault(false);
  bar->addWidget(readButton);
  bar->addStretch();
  bar->addWidget(closeButton);
  column->addLayout(bar);

  connect(readButton, &QPushButton::clicked, this, util::Safe(this, &AdminWindow::onReadClicked));
  connect(saveTransferMode, &QPushButton::clicked, this, util::Safe(this, &AdminWindow::onSaveTransferModeClicked));
  connect(saveHeartbeat, &QPushButton::clicked, this, util::Safe(this, &AdminWindow::onSaveHeartbeatClicked));
  connect(saveEth0Mac, &QPushButton::clicked, this, util::Safe(this, &AdminWindow::onSaveEth0MacClicked));
  connect(saveEth1Mac, &QPushButton::clicked, this, util::Safe(this, &AdminWindow::onSaveEth1MacClicked));
  connect(saveUsbPorts, &QPushButton::clicked, this, util::Safe(this, &AdminWindow::onSaveUsbPortsClicked));
  connect(saveUsbPaths, &QPushButton::clicked, this, util::Safe(this, &AdminWindow::onSaveUsbPathsClicked));
  connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

// The window has no default button: each row saves only its own value, so
// Enter in a field does nothing, and Enter on a focused button presses it.
void AdminWindow::keyPressEvent(QKeyEvent* event) {
  // Only plain Return, or keypad Enter (which carries KeypadModifier), is handled here; any other
  // modifier goes to QDialog.
  if (!event->modifiers() || (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter)) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      // The return is reached even when focus is not on a button, so QDialog never sees the key
      // and cannot accept or press anything.
      if (auto* button = qobject_cast<QPushButton*>(focusWidget())) button->click();
      return;
    }
  }
  QDialog::keyPressEvent(event);
}

void AdminWindow::showEvent(QShowEvent* event) {
  // The base show runs first; only a non-spontaneous show, such as the one from open, then clicks
  // Read.
  QDialog::showEvent(event);
  // Opening reads the box, as the Read button does.
  if (!event->spontaneous()) util::RunGuarded([this] { readButton->click(); });
}

// An unset checkConnect counts as no connection.
bool AdminWindow::LinkUsable() const { return context_.checkConnect && context_.checkConnect(); }

protocol::BoxSession& AdminWindow::Session() const { return context_.session(); }

// Buttons are disabled before work starts and re-enabled only in finish, so a second read or save
// cannot begin while one runs.
void AdminWindow::Run(std::function<void(const protocol::BoxRequest&)> work, std::function<void(AdminWindow&)> done) {
  SetSending(true);
  // QPointer becomes null when the dialog is destroyed, so a finish arriving after a
  // WA_DeleteOnClose close does nothing.
  QPointer<AdminWindow> self(this);
  auto finish = [self, done = std::move(done)] {
    if (!self) return;
    self->SetSending(false);
    done(*self);
  };
  // With start set, both steps go to it and Run returns without waiting; without it, work runs
  // here with WorkRequest::Here and finish runs right after.
  if (context_.start) {
    context_.start(std::move(work), std::move(finish));
    return;
  }
  work(protocol::BoxRequest{protocol::WorkRequest::Here(), Session()});
  finish();
}

void AdminWindow::SetSending(bool sending) {
  for (QPushButton* button :
       {readButton, saveTransferMode, saveHeartbeat, saveEth0Mac, saveEth1Mac, saveUsbPorts, saveUsbPaths})
    button->setEnabled(!sending);
}

// A shared_ptr keeps Found alive for both callables, whichever of them ends last.
void AdminWindow::onReadClicked() {
  if (!LinkUsable()) return;
  struct Found {
    protocol::Reply failed{protocol::Outcome::Ok, {}, {}};
    QString failedText;
    std::optional<ReadValue<AdvancedSettings>> system, paths;
  };
  const auto found = std::make_shared<Found>();
  Run(
      [found](const protocol::BoxRequest& request) {
        // The second request is sent only when the first reply was Ok and was read without error;
        // a failure stores the reply and the text for TellFailure.
        protocol::Reply reply = protocol::get_system_info(request.session);
        if (!reply.Ok()) {
          found->failed = reply;
          found->failedText = tr("获取系统信息失败，请重试。");
          return;
        }
        found->system = ReadReply<AdvancedSettings>(reply.Text(), &ReadAdvancedSettings);
        if (found->system->error) return;
        reply = protocol::get_usb_path(request.session);
        if (!reply.Ok()) {
          found->failed = reply;
          found->failedText = tr("获取USB信息失败，请重试。");
          return;
        }
        found->paths = ReadReply<AdvancedSettings>(reply.Text(), &ReadUsbPaths);
      },
      [found](AdminWindow& w) {
        // system is shown before paths. Each part that was read is shown, even partly, and then
        // its reading error is reported. Last comes any request failure, which TellFailure ignores
        // while it is still Ok.
        for (const auto* read : {&found->system, &found->paths}) {
          if (!*read) continue;
          w.Show((*read)->value);
          if ((*read)->error) util::ReportError(util::AppError(*(*read)->error));
        }
        TellFailure(found->failed, found->failedText);
      });
}

// Only the values present in the read are written; for example, a heartbeat of 5 with two items
// clears the choice (index -1), as any negative value does.
void AdminWindow::Show(const AdvancedSettings& values) {
  const auto text = [](QLineEdit* edit, const std::optional<QString>& value) {
    if (value) edit->setText(*value);
  };
  const auto choice = [](QComboBox* list, const std::optional<int>& value) {
    if (value) list->setCurrentIndex(*value >= 0 && *value < list->count() ? *value : -1);
  };
  choice(transferMode, values.printMode);
  choice(heartbeat, values.heartbeat);
  text(eth0Mac, values.eth0Mac);
  text(eth1Mac, values.eth1Mac);
  for (size_t n = 0; n < 4; ++n) {
    text(usbPorts[n], values.usbPorts[n]);
    text(usbPaths[n], values.usbPaths[n]);
  }
}

// It uses only the reply, so the done step needs nothing from the window.
void AdminWindow::ReportSave(const protocol::Reply& reply) {
  if (reply.Ok())
    util::MSGDLG(util::kMsgInfo, QString(), tr("设置成功，重启后生效"));
  else
    TellFailure(reply, tr("设置失败，请重试。"));
}

void AdminWindow::Save(std::function<protocol::Reply(protocol::BoxSession&)> send) {
  const auto reply = std::make_shared<protocol::Reply>();
  Run([send = std::move(send), reply](const protocol::BoxRequest& request) { *reply = send(request.session); },
      [reply](AdminWindow&) { ReportSave(*reply); });
}

void AdminWindow::onSaveTransferModeClicked() {
  if (!LinkUsable()) return;
  // The index is taken now and captured by value, so the step sends what was chosen at the click.
  const int mode = transferMode->currentIndex();
  Save([mode](protocol::BoxSession& session) { return protocol::set_printmode(session, mode); });
}

void AdminWindow::onSaveHeartbeatClicked() {
  if (!LinkUsable()) return;
  const int beat = heartbeat->currentIndex();
  Save([beat](protocol::BoxSession& session) { return protocol::set_heartbeat(session, beat); });
}

// A warning stops an empty MAC before anything is sent; any other text goes to the box as typed.
void AdminWindow::SaveMac(const QLineEdit* edit, protocol::Reply (*command)(protocol::BoxSession&, const QByteArray&)) {
  if (!LinkUsable()) return;
  if (edit->text().isEmpty()) {
    util::MSGDLG(util::kMsgWarning, QString(), tr("请输入MAC地址"));
    return;
  }
  // The box takes narrow text; on this platform that is UTF-8.
  const QByteArray mac = edit->text().toUtf8();
  Save([command, mac](protocol::BoxSession& session) { return command(session, mac); });
}

void AdminWindow::onSaveEth0MacClicked() { SaveMac(eth0Mac, &protocol::set_eth0_mac); }

void AdminWindow::onSaveEth1MacClicked() { SaveMac(eth1Mac, &protocol::set_eth1_mac); }

void AdminWindow::onSaveUsbPortsClicked() {
  if (!LinkUsable()) return;
  // ParseUsbPorts throws AppError on an unusable entry, so nothing is sent then.
  const std::array<int32_t, 4> ports =
      ParseUsbPorts({usbPorts[0]->text(), usbPorts[1]->text(), usbPorts[2]->text(), usbPorts[3]->text()});
  Save([ports](protocol::BoxSession& session) { return protocol::set_usb_port(session, ports); });
}

void AdminWindow::onSaveUsbPathsClicked() {
  if (!LinkUsable()) return;
  const std::array<QString, 4> paths{usbPaths[0]->text(), usbPaths[1]->text(), usbPaths[2]->text(),
                                     usbPaths[3]->text()};
  Save([paths](protocol::BoxSession& session) { return protocol::set_usb_path(session, paths); });
}

void OpenAdvancedSettings(QWidget* owner, const AdminContext& context) {
  // Both dialogs delete themselves on close and are shown with open(), so this function returns at
  // once.
  auto* prompt = new PasswordDialog(owner);
  prompt->setAttribute(Qt::WA_DeleteOnClose);
  util::CentreOver(prompt, owner);
  // finished fires on any close, Cancel included; only a typed code equal to kAdminAccessCode
  // opens the advanced window. context is captured by value, so the lambda holds its own
  // AdminContext.
  QObject::connect(prompt, &QDialog::finished, prompt, [owner, prompt, context] {
    if (prompt->password->text() != kAdminAccessCode) return;
    auto* window = new AdminWindow(owner, context);
    window->setAttribute(Qt::WA_DeleteOnClose);
    util::CentreOver(window, owner);
    window->open();
  });
  prompt->open();
}

}  // namespace settings
