/*
 * Lists the monitors of an X server and copies areas of its root window into RGBA images. Both
 * public calls lock mutex_ and then get the shared connection from connection(), which opens it on
 * first need. displays() builds the list in steps: RandR monitors or the whole screen, then a
 * primary, then the scale. capture() takes an area relative to one of those displays, fetches it
 * as an XImage and converts it with to_rgba(), which has a fast path for the common pixel layout.
 * X errors are trapped around the requests and come back as failed results.
 */
#include "platform/linux/x11_screen_source.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/linux/x11_error_trap.h"

namespace tavrin::platform::linux_desktop {
namespace {

struct ImageDestroyer {
  // Frees the pixel data along with the XImage structure.
  void operator()(XImage* image) const { XDestroyImage(image); }
};
using Image = std::unique_ptr<XImage, ImageDestroyer>;

struct MonitorsFree {
  void operator()(XRRMonitorInfo* monitors) const { XRRFreeMonitors(monitors); }
};

// The shift that brings a channel mask's lowest bit to bit 0, and the mask's width.
struct Channel {
  int shift = 0;
  // The channel's largest value, 31 for a 5-bit mask; 0 means the image has no such channel.
  unsigned long max = 0;
};

Channel channel_of(unsigned long mask) {
  Channel channel;
  // An empty mask has no lowest bit, and the search below would not end.
  if (mask == 0) return channel;
  while (((mask >> channel.shift) & 1UL) == 0) ++channel.shift;
  // With the 5-bit mask 0xF800 the shift is 11 and max is 31.
  channel.max = mask >> channel.shift;
  return channel;
}

std::uint8_t to_byte(unsigned long pixel, const Channel& channel) {
  if (channel.max == 0) return 0;
  // Scales to the full byte range, multiplying before the integer division to keep precision: with
  // max 31, 31 becomes 255 and 16 becomes 4080 / 31 = 131.
  return static_cast<std::uint8_t>(((pixel >> channel.shift) & channel.max) * 255 / channel.max);
}

// The usual 24-bit true-colour layout: 32 bits a pixel, bytes B, G, R, X in memory.
bool is_bgrx(const XImage& image) {
  return image.bits_per_pixel == 32 && image.byte_order == LSBFirst && image.red_mask == 0xFF0000 &&
         image.green_mask == 0xFF00 && image.blue_mask == 0xFF;
}

RgbaImage to_rgba(XImage& image) {
  const auto width = static_cast<std::uint32_t>(image.width);
  const auto height = static_cast<std::uint32_t>(image.height);
  // Filling with 255 makes each pixel opaque; both paths below write only the three colour bytes.
  RgbaImage out{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4, 255)};
  if (is_bgrx(image)) {
    for (std::uint32_t y = 0; y < height; ++y) {
      // Source rows are stepped by bytes_per_line, since they may be padded; the output rows are
      // packed at width * 4.
      const auto* row = reinterpret_cast<const std::uint8_t*>(image.data) + std::size_t{y} * image.bytes_per_line;
      std::uint8_t* to = out.pixels.data() + std::size_t{y} * width * 4;
      for (std::uint32_t x = 0; x < width; ++x) {
        to[x * 4] = row[x * 4 + 2];
        to[x * 4 + 1] = row[x * 4 + 1];
        to[x * 4 + 2] = row[x * 4];
      }
    }
    return out;
  }
  // Any other visual: slower, but follows the image's own masks and byte order.
  const Channel red = channel_of(image.red_mask);
  const Channel green = channel_of(image.green_mask);
  const Channel blue = channel_of(image.blue_mask);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const unsigned long pixel = XGetPixel(&image, static_cast<int>(x), static_cast<int>(y));
      std::uint8_t* to = out.pixels.data() + (std::size_t{y} * width + x) * 4;
      to[0] = to_byte(pixel, red);
      to[1] = to_byte(pixel, green);
      to[2] = to_byte(pixel, blue);
    }
  }
  return out;
}

// X servers report no per-monitor scale (that is the toolkit's business): the list is
// made at scale 1 and given the toolkit's scale afterwards.
Result<DisplayInfo> display_from_monitor(const XRRMonitorInfo& monitor) {
  // The failure becomes one entry of the list, so a single bad monitor does not hide the others.
  if (monitor.width <= 0 || monitor.height <= 0) return fail(AppError::capture("a monitor without a size"));
  return DisplayInfo{
      static_cast<std::uint32_t>(monitor.name),
      Rect{monitor.x, monitor.y, static_cast<std::uint32_t>(monitor.width), static_cast<std::uint32_t>(monitor.height)},
      1.0f, monitor.primary != 0};
}

// An X server need not name a primary output (Xvfb and many single-monitor set-ups do
// not); the desktop then treats the first monitor as the primary one, and so do we.
void mark_first_primary_when_none_is(std::vector<Result<DisplayInfo>>& list) {
  const auto primary = [](const Result<DisplayInfo>& d) { return d && d->is_primary; };
  if (std::any_of(list.begin(), list.end(), primary)) return;
  // Failed entries are passed over; when all have failed, none is marked.
  auto first = std::find_if(list.begin(), list.end(), [](const Result<DisplayInfo>& d) { return d.has_value(); });
  if (first != list.end()) (*first)->is_primary = true;
}

DisplayInfo whole_screen(Display* display) {
  const int screen = DefaultScreen(display);
  return DisplayInfo{0,
                     Rect{0, 0, static_cast<std::uint32_t>(DisplayWidth(display, screen)),
                          static_cast<std::uint32_t>(DisplayHeight(display, screen))},
                     1.0f, true};
}

}  // namespace

X11ScreenSource::~X11ScreenSource() {
  if (display_) XCloseDisplay(display_);
}

Result<Display*> X11ScreenSource::connection() const {
  if (display_) return display_;
  // A failed open leaves display_ null, so the next call tries again.
  display_ = XOpenDisplay(display_name_.empty() ? nullptr : display_name_.c_str());
  if (!display_) {
    const char* shown = display_name_.empty() ? std::getenv("DISPLAY") : display_name_.c_str();
    return fail(AppError::capture("cannot open X display " + std::string(shown ? shown : "(unset)")));
  }
  return display_;
}

Result<std::vector<Result<DisplayInfo>>> X11ScreenSource::displays() const {
  std::lock_guard lock(mutex_);
  auto connection = this->connection();
  if (!connection) return fail(connection.error());
  Display* display = *connection;
  std::vector<Result<DisplayInfo>> list;
  int event_base = 0;
  int error_base = 0;
  if (XRRQueryExtension(display, &event_base, &error_base)) {
    int count = 0;
    X11ErrorTrap trap(display);
    std::unique_ptr<XRRMonitorInfo, MonitorsFree> monitors(
        XRRGetMonitors(display, DefaultRootWindow(display), True, &count));
    // The trap is asked before the list is used, so a failed request is reported and not taken for
    // a server without monitors.
    if (auto error = trap.sync_error()) return fail(AppError::capture("cannot list the monitors: " + *error));
    for (int i = 0; monitors && i < count; ++i) list.push_back(display_from_monitor(monitors.get()[i]));
  }
  // Reached without RandR or with no monitors reported. Failed entries count as entries, so they
  // do not bring in the whole screen.
  if (list.empty()) list.push_back(whole_screen(display));
  mark_first_primary_when_none_is(list);
  if (scale_of_) {
    for (auto& entry : list) {
      // Runs with mutex_ held: the callback must not call back into this source, or it would
      // deadlock.
      if (entry) entry->scale_factor = scale_of_(entry->bounds);
    }
  }
  return list;
}

Result<RgbaImage> X11ScreenSource::capture(const DisplayInfo& target, const Rect& area) const {
  std::lock_guard lock(mutex_);
  auto connection = this->connection();
  if (!connection) return fail(connection.error());
  Display* display = *connection;
  // The area is relative to the display: area.x 10 on a monitor at 1920 reads from root x 1930.
  // The sum is made in 64 bits so that the addition cannot overflow.
  const std::int64_t x = std::int64_t{target.bounds.x} + area.x;
  const std::int64_t y = std::int64_t{target.bounds.y} + area.y;
  X11ErrorTrap trap(display);
  Image image(XGetImage(display, DefaultRootWindow(display), static_cast<int>(x), static_cast<int>(y), area.width,
                        area.height, AllPlanes, ZPixmap));
  // An area reaching outside the root window is refused by the server with an error, which ends up
  // here. It is checked before the null image because it says more.
  if (auto error = trap.sync_error()) return fail(AppError::capture(*error));
  if (!image) return fail(AppError::capture("the X server returned no image"));
  return to_rgba(*image);
}

}  // namespace tavrin::platform::linux_desktop
