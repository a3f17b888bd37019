/*
 * Maps a scroll position to the page button whose section holds it, and finds where the 800-pixel
 * page starts in a wider window.
 */
#include "PageNavigation.h"

namespace app {

PageButton ActiveButtonForScroll(int p, const SectionSpan& eth, const SectionSpan& wlan, const SectionSpan& install) {
  PageButton active = PageButton::None;
  if (p < eth.top) active = PageButton::System;
  if (eth.Contains(p)) active = PageButton::Eth;
  if (wlan.visible && wlan.Contains(p)) active = PageButton::Wifi;
  if (install.Contains(p)) active = PageButton::Install;
  return active;
}

// Example: width 1000 gives (1000 - 800) / 2 = 100, so the page is centred; any width of 800 or
// less gives 0.
int PageLeftForWidth(int windowWidth) { return windowWidth > 800 ? (windowWidth - 800) / 2 : 0; }

}  // namespace app
