// The set-up wizard on Windows: what it offers where the spooler is
// Windows'. Its install page is saved as a picture beside the test
// (install_wizard_windows.png) for a look at it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include "install/ui/InstallWizard.h"

TEST(WizardOnWindows, SaysFollowingTheBoxIsForLinuxOnly) {
  install::InstallWizard wizard(nullptr, install::WizardContext{});
  wizard.show();
  wizard.pages->setCurrentIndex(2);
  EXPECT_FALSE(wizard.followCheck->isEnabled());
  EXPECT_FALSE(wizard.followCheck->isChecked());
  EXPECT_TRUE(wizard.followCheck->text().contains(QStringLiteral("only on Linux")))
      << wizard.followCheck->text().toStdString();
  EXPECT_FALSE(wizard.followCheck->toolTip().isEmpty());
  // Windows' own printer dialogs are there to open.
  EXPECT_TRUE(wizard.openPropertiesCheck->isEnabled());
  const QString picture =
      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("install_wizard_windows.png"));
  EXPECT_TRUE(wizard.grab().save(picture)) << picture.toStdString();
}
