// Finding the box among the USB devices of a fake sysfs tree.
#include <gtest/gtest.h>

#include "UsbFixture.h"
#include "links/usb/UsbDevicePort.h"

namespace {

struct Device {
  std::string name, vendor, product, lp;
};

struct SearchCase {
  const char *what;
  std::vector<Device> devices;
  std::string expectLp;  // empty: the box is not found
};

// Ids match only in lower case, and among several matches the first in name order wins: names
// compare as strings, so "1-10" comes before "1-9" and lp4 is expected over lp3.
TEST(UsbSearch, FindsTheBoxByExactIdsFirstInNameOrder) {
  const std::vector<SearchCase> cases = {
      {"exact lower-case ids", {{"1-1", "1d6b", "0002", ""}, {"1-2", "0525", "a4a8", "lp0"}}, "lp0"},
      {"upper-case ids are not the box", {{"1-2", "0525", "A4A8", "lp0"}, {"3-1", "0525", "A4A8", "lp1"}}, ""},
      {"vendor alone is not enough", {{"1-2", "0525", "a4a9", "lp0"}}, ""},
      {"two boxes: the first by name", {{"1-9", "0525", "a4a8", "lp3"}, {"1-10", "0525", "a4a8", "lp4"}}, "lp4"},
      {"upper-case one skipped, later one found",
       {{"1-1", "0525", "A4A8", "lp0"}, {"1-2", "0525", "a4a8", "lp1"}},
       "lp1"},
      {"interface entries are no devices", {{"1-2:1.0", "0525", "a4a8", "lp0"}}, ""},
      {"no devices at all", {}, ""},
  };
  for (const SearchCase &c : cases) {
    // A fresh tree per case, so no devices carry over from one case into the next.
    usbtest::FakeUsbTree tree;
    for (const Device &d : c.devices) tree.AddDevice(d.name, d.vendor, d.product, d.lp, "/dev/null");
    links::UsbDevicePort port(tree.paths(), {});
    port.Search();
    EXPECT_EQ(port.Found(), !c.expectLp.empty()) << c.what;
    // When nothing is found, the port's node must be the empty QString, not some leftover path.
    const QString expectNode = c.expectLp.empty() ? QString() : tree.NodePath(c.expectLp);
    EXPECT_EQ(port.Node(), expectNode) << c.what;
  }
}

TEST(UsbSearch, ListsEveryDeviceWithItsPrinterNodeIfAny) {
  usbtest::FakeUsbTree tree;
  tree.AddDevice("2-1", "0525", "a4a8", "lp7");
  // Added second but listed first, "1-1" before "2-1", so the list follows the names and not the
  // order of creation; this device has no printer node, so its node stays empty.
  tree.AddDevice("1-1", "1d6b", "0002");
  std::vector<links::UsbDevicePath> list;
  links::UsbDeviceSearch(tree.paths()).SearchDevice(list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].ids, "vid_1d6b&pid_0002");
  EXPECT_EQ(list[0].node, "");
  EXPECT_EQ(list[1].ids, "vid_0525&pid_a4a8");
  EXPECT_EQ(list[1].node, tree.NodePath("lp7"));

  list.clear();
  // Roots that do not exist give an empty list, not an error.
  links::UsbDeviceSearch({QStringLiteral("/nonexistent/sys"), QStringLiteral("/nonexistent/dev")}).SearchDevice(list);
  EXPECT_TRUE(list.empty());
}

}  // namespace
