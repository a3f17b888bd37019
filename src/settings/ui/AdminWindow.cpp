#include "settings/ui/AdminWindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "protocol/Commands.h"
#include "settings/ReplyFailure.h"
#include "settings/ui/AdminValues.h"
#include "settings/ui/PasswordDialog.h"
#include "util/DialogPlacement.h"
#include "util/MsgDlg.h"
#include "util/SafeSlot.h"

namespace settings {
namespace {

const char *const kDefaultPorts[4] = {"9103", "9100", "9101", "9102"};

template <typename W> W *Named(W *widget, const char *name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// One row of a group: label, control, and (where the row has one) its save
// button in the right column.
void AddRow(QGridLayout *grid, std::vector<QLabel *> &labels,
            const QString &text, QWidget *control,
            QPushButton *save = nullptr) {
  const int row = grid->rowCount();
  auto *label = new QLabel(text, control->parentWidget());
  label->setBuddy(control);
  labels.push_back(label);
  grid->addWidget(label, row, 0);
  grid->addWidget(control, row, 1);
  if (save) {
    grid->addWidget(save, row, 2);
    QWidget::setTabOrder(
        control, save); // the row's own button next, not after all the rows
  }
}

QGridLayout *GroupGrid(QGroupBox *group) {
  auto *grid = new QGridLayout(group);
  grid->setColumnStretch(1, 1);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(8);
  return grid;
}

} // namespace

AdminWindow::AdminWindow(QWidget *owner, AdminContext context)
    : QDialog(owner, util::FixedDialogFlags()), context_(std::move(context)) {
  setObjectName(QStringLiteral("admin_setting"));
  setWindowTitle(tr("高级设置"));
  auto *column = new QVBoxLayout(this);
  column->setSizeConstraint(QLayout::SetFixedSize);
  column->setSpacing(10);
  std::vector<QLabel *> labels;
  std::vector<QPushButton *> saves;
  auto saveButton = [&](QWidget *parent, const char *name) {
    auto *b = Named(new QPushButton(tr("保存"), parent), name);
    b->setAutoDefault(false);
    saves.push_back(b);
    return b;
  };

  grp_basic = Named(new QGroupBox(tr("基本设置"), this), "grp_basic");
  {
    auto *grid = GroupGrid(grp_basic);
    cbb_tran_mode = Named(new QComboBox(grp_basic), "cbb_tran_mode");
    cbb_tran_mode->addItems(QStringList{tr("直接输出到打印机"),
                                        tr("接收完成后输出到打印机(内部)"),
                                        tr("接收完成后输出到打印机(TF卡)")});
    cbb_heartbeat = Named(new QComboBox(grp_basic), "cbb_heartbeat");
    cbb_heartbeat->addItems(QStringList{tr("关闭"), tr("开启")});
    edt_eth0_mac = Named(new QLineEdit(grp_basic), "edt_eth0_mac");
    edt_eth1_mac = Named(new QLineEdit(grp_basic), "edt_eth1_mac");
    btn1 = saveButton(grp_basic, "btn1");
    btn13 = saveButton(grp_basic, "btn13");
    btn11 = saveButton(grp_basic, "btn11");
    btn12 = saveButton(grp_basic, "btn12");
    AddRow(grid, labels, tr("打印传输模式设置:"), cbb_tran_mode, btn1);
    AddRow(grid, labels, tr("自动心跳维持："), cbb_heartbeat, btn13);
    AddRow(grid, labels, tr("网口EHT0的MAC地址:"), edt_eth0_mac, btn11);
    AddRow(grid, labels, tr("网口EHT1的MAC地址:"), edt_eth1_mac, btn12);
  }
  column->addWidget(grp_basic);

  // The two USB groups: four rows each and one save button for the group,
  // on the last row.
  auto usbGroup = [&](const QString &title, const char *groupName,
                      const char *editName, const char *saveName,
                      QLineEdit *(&edits)[4], QPushButton *&save) {
    auto *group = Named(new QGroupBox(title, this), groupName);
    auto *grid = GroupGrid(group);
    save = saveButton(group, saveName);
    for (int n = 0; n < 4; ++n) {
      edits[n] = new QLineEdit(group);
      edits[n]->setObjectName(QString::fromLatin1(editName).arg(n));
      AddRow(grid, labels, tr("USB%1端口号：").arg(n), edits[n],
             n == 3 ? save : nullptr);
    }
    column->addWidget(group);
    return group;
  };
  QLineEdit *ports[4];
  QLineEdit *paths[4];
  grp_usb_port = usbGroup(tr("USB端口设置"), "grp_usb_port", "edt_usb%1",
                          "btn2", ports, btn2);
  grp_usb_path = usbGroup(tr("USB打印机端口路径"), "grp_usb_path",
                          "edt_usb%1_path", "btn21", paths, btn21);
  edt_usb0 = ports[0], edt_usb1 = ports[1], edt_usb2 = ports[2],
  edt_usb3 = ports[3];
  edt_usb0_path = paths[0], edt_usb1_path = paths[1], edt_usb2_path = paths[2],
  edt_usb3_path = paths[3];
  for (int n = 0; n < 4; ++n)
    ports[n]->setText(QString::fromLatin1(kDefaultPorts[n]));

  // The three groups line up: one width for every row label, one for every
  // save button.
  int labelWidth = 0;
  for (QLabel *l : labels)
    labelWidth = std::max(labelWidth, l->sizeHint().width());
  for (QLabel *l : labels)
    l->setMinimumWidth(labelWidth);
  int saveWidth = 0;
  for (QPushButton *b : saves)
    saveWidth = std::max(saveWidth, b->sizeHint().width());
  for (QPushButton *b : saves)
    b->setMinimumWidth(saveWidth);
  cbb_tran_mode->setMinimumWidth(cbb_tran_mode->sizeHint().width());
  edt_eth0_mac->setMinimumWidth(cbb_tran_mode->sizeHint().width());

  auto *bar = new QHBoxLayout();
  btn_read = Named(new QPushButton(tr("从设备中读取"), this), "btn_read");
  btn_read->setAutoDefault(false);
  btn3 = Named(new QPushButton(tr("关闭(&C)"), this), "btn3");
  btn3->setAutoDefault(false);
  bar->addWidget(btn_read);
  bar->addStretch();
  bar->addWidget(btn3);
  column->addLayout(bar);

  connect(btn_read, &QPushButton::clicked, this,
          util::Safe(this, &AdminWindow::btn_readClick));
  connect(btn1, &QPushButton::clicked, this,
          util::Safe(this, &AdminWindow::btn1Click));
  connect(btn13, &QPushButton::clicked, this,
          util::Safe(this, &AdminWindow::btn13Click));
  connect(btn11, &QPushButton::clicked, this,
          util::Safe(this, &AdminWindow::btn11Click));
  connect(btn12, &QPushButton::clicked, this,
          util::Safe(this, &AdminWindow::btn12Click));
  connect(btn2, &QPushButton::clicked, this,
          util::Safe(this, &AdminWindow::btn2Click));
  connect(btn21, &QPushButton::clicked, this,
          util::Safe(this, &AdminWindow::btn21Click));
  connect(btn3, &QPushButton::clicked, this, &QDialog::reject);
}

// The window has no default button: each row saves only its own value, so
// Enter in a field does nothing, and Enter on a focused button presses it.
void AdminWindow::keyPressEvent(QKeyEvent *event) {
  if (!event->modifiers() || (event->modifiers() == Qt::KeypadModifier &&
                              event->key() == Qt::Key_Enter)) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      if (auto *button = qobject_cast<QPushButton *>(focusWidget()))
        button->click();
      return;
    }
  }
  QDialog::keyPressEvent(event);
}

void AdminWindow::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (!event->spontaneous())
    util::RunGuarded([this] { FormShow(); });
}

void AdminWindow::FormShow() { btn_read->click(); }

bool AdminWindow::LinkUsable() const {
  return context_.checkConnect && context_.checkConnect();
}

protocol::BoxSession &AdminWindow::Session() const {
  return context_.session();
}

void AdminWindow::btn_readClick() {
  if (!LinkUsable())
    return;
  protocol::Reply reply = protocol::get_system_info(Session());
  if (!reply.Ok()) {
    TellFailure(reply, tr("获取系统信息失败，请重试。"));
    return;
  }
  Set_Value(reply.Text());
  reply = protocol::get_usb_path(Session());
  if (!reply.Ok()) {
    TellFailure(reply, tr("获取USB信息失败，请重试。"));
    return;
  }
  Set_Usb_Path_Value(reply.Text());
}

void AdminWindow::Set_Value(const QString &text) { ReadAdminInfo(text, view_); }

void AdminWindow::Set_Usb_Path_Value(const QString &text) {
  ReadUsbPaths(text, view_);
}

void AdminWindow::ReportSave(const protocol::Reply &reply) {
  if (reply.Ok())
    util::MSGDLG(util::kMsgInfo, QString(), tr("设置成功，重启后生效"));
  else
    TellFailure(reply, tr("设置失败，请重试。"));
}

void AdminWindow::btn1Click() {
  if (!LinkUsable())
    return;
  ReportSave(protocol::set_printmode(Session(), cbb_tran_mode->currentIndex()));
}

void AdminWindow::btn13Click() {
  if (!LinkUsable())
    return;
  ReportSave(protocol::set_heartbeat(Session(), cbb_heartbeat->currentIndex()));
}

void AdminWindow::SaveMac(const QLineEdit *edit,
                          protocol::Reply (*command)(protocol::BoxSession &,
                                                     const QByteArray &)) {
  if (!LinkUsable())
    return;
  if (edit->text().isEmpty()) {
    util::MSGDLG(util::kMsgWarning, QString(), tr("请输入MAC地址"));
    return;
  }
  // The box takes narrow text; on this platform that is UTF-8.
  ReportSave(command(Session(), edit->text().toUtf8()));
}

void AdminWindow::btn11Click() {
  SaveMac(edt_eth0_mac, &protocol::set_eth0_mac);
}

void AdminWindow::btn12Click() {
  SaveMac(edt_eth1_mac, &protocol::set_eth1_mac);
}

void AdminWindow::btn2Click() {
  if (!LinkUsable())
    return;
  const std::array<int32_t, 4> ports = ParseUsbPorts(
      {edt_usb0->text(), edt_usb1->text(), edt_usb2->text(), edt_usb3->text()});
  ReportSave(protocol::set_usb_port(Session(), ports));
}

void AdminWindow::btn21Click() {
  if (!LinkUsable())
    return;
  ReportSave(protocol::set_usb_path(
      Session(), {edt_usb0_path->text(), edt_usb1_path->text(),
                  edt_usb2_path->text(), edt_usb3_path->text()}));
}

void OpenAdvancedSettings(QWidget *owner, const AdminContext &context) {
  QString typed;
  {
    PasswordDialog prompt(owner);
    util::CentreOver(&prompt, owner);
    prompt.exec();
    typed = prompt.medt_pwd->text();
  }
  if (typed != kAdminAccessCode)
    return;
  AdminWindow window(owner, context);
  util::CentreOver(&window, owner);
  window.exec();
}

} // namespace settings
