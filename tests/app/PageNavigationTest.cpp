/*
 * Checks which page button the scroll position makes active, given the three section spans, and
 * the page's left offset for a window width.
 */
#include <gtest/gtest.h>

#include "app/PageNavigation.h"

using app::ActiveButtonForScroll;
using app::PageButton;
using app::SectionSpan;

TEST(PageNavigation, WheelRanges) {
  const SectionSpan eth{594, 192, true};
  const SectionSpan wlan{978, 248, true};
  const SectionSpan install{1226, 136, true};
  // A span covers its top up to top plus height, end excluded: Ethernet is 594 to 786, so 785
  // gives Eth and 786 None; WLAN ends at 1226 where Install begins, so 1226 gives Install; below
  // 594 gives System.
  const struct {
    int p;
    PageButton expected;
  } cases[] = {{0, PageButton::System}, {593, PageButton::System},   {594, PageButton::Eth},
               {785, PageButton::Eth},  {786, PageButton::None},     {977, PageButton::None},
               {978, PageButton::Wifi}, {1226, PageButton::Install}, {1400, PageButton::None}};
  for (const auto& c : cases) EXPECT_EQ(ActiveButtonForScroll(c.p, eth, wlan, install), c.expected) << c.p;
  // A hidden WLAN section never makes its button active.
  EXPECT_EQ(ActiveButtonForScroll(980, eth, SectionSpan{978, 248, false}, install), PageButton::None);
}

TEST(PageNavigation, PageLeft) {
  EXPECT_EQ(app::PageLeftForWidth(925), 62);
  EXPECT_EQ(app::PageLeftForWidth(800), 0);
  EXPECT_EQ(app::PageLeftForWidth(500), 0);
}
