#pragma once
// Which page button is active for a scroll position of the long settings
// page. Plain so that it is tested without a window.

namespace app {

enum class PageButton { None = -1, System = 0, Eth = 1, Wifi = 2, Install = 3 };

struct SectionSpan {
  int top = 0;
  int height = 0;
  bool visible = true;
  bool Contains(int p) const { return p >= top && p < top + height; }
};

// The tests run in order and a later match overrides an earlier one;
// None when no range holds the position (the buttons then keep their look).
PageButton ActiveButtonForScroll(int position, const SectionSpan& ethConf, const SectionSpan& wlanConf,
                                 const SectionSpan& install);

// Left edge of the 800-pixel page in a window of the given width.
int PageLeftForWidth(int windowWidth);

}  // namespace app
