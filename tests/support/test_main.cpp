// GoogleTest entry point that owns a QApplication, so that widget, timer and
// socket code runs in tests as it does in the tool.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("DaviridUzaved uvirar ovod"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
