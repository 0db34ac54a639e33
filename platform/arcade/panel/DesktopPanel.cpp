/*
 * Turns the state of the X pointer and keyboard into cabinet signals and gun aim. open translates
 * the configured bindings into key codes and button masks once; poll then tests them against what
 * the server reports in that frame. Presses handed to takeEvent gather in a set that the next poll
 * empties into its input. An error trapped while asking for the pointer marks the window as gone,
 * and from then on poll sends no more queries.
 */
#include "platform/arcade/panel/DesktopPanel.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace vrpanel {

namespace {

// X errors are reported through one process-wide handler. While the panel
// talks to its own connection, errors on that connection (a window that has
// just gone) are caught here; errors of other connections go on to the
// handler that was installed before.
Display* s_trapDisplay = nullptr;
// Cleared when a trap starts, so it tells only of errors since the latest ErrorTrap began.
bool s_trapped = false;
XErrorHandler s_previousHandler = nullptr;

// Returning from here lets the program go on, where Xlib's default handler would print the error
// and exit.
int trapHandler(Display* display, XErrorEvent* event) {
  if (display == s_trapDisplay) {
    s_trapped = true;
    return 0;
  }
  return s_previousHandler != nullptr ? s_previousHandler(display, event) : 0;
}

// Holds the handler for one scope. Traps must not nest: a second one would save trapHandler as the
// previous handler, and an error of another connection would then make it call itself without end.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display) {
    s_trapDisplay = display;
    s_trapped = false;
    s_previousHandler = XSetErrorHandler(trapHandler);
  }
  ~ErrorTrap() {
    XSetErrorHandler(s_previousHandler);
    s_trapDisplay = nullptr;
  }
  bool failed() const { return s_trapped; }
};

struct KeyBinding {
  KeyCode code;
  Signal signal;
};
struct ButtonBinding {
  unsigned int mask;
  Signal signal;
};

// Indexed by button number less one: button 3 is entry 2, Button3Mask.
constexpr unsigned int kButtonMasks[] = {Button1Mask, Button2Mask, Button3Mask, Button4Mask,
                                         Button5Mask};

// Pixel 0 gives 0 and the last pixel gives 1, hence the division by size - 1: in a window 641
// wide, 320 gives 0.5. Positions outside are clamped to the edge, and a size of 0 or 1 gives the
// middle instead of dividing by zero.
f32 fractionOf(int at, int size) {
  if (size <= 1) return 0.5f;
  return static_cast<f32>(std::clamp(at, 0, size - 1)) / static_cast<f32>(size - 1);
}

}  // namespace

struct DesktopPanel::Connection {
  Display* display = nullptr;
  Window window = 0;
  int width = 0;
  int height = 0;
  // Never goes back to false once set.
  bool gone = false;
  int pointerGun = 0;
  std::vector<KeyBinding> keys;
  std::vector<ButtonBinding> buttons;
  SignalSet pressed;  // presses taken from events since the last poll

  // Also closes the display when open fails after connecting; it is null when XOpenDisplay itself
  // failed.
  ~Connection() {
    if (display != nullptr) XCloseDisplay(display);
  }
};

std::unique_ptr<DesktopPanel> DesktopPanel::open(const char* display, unsigned long window,
                                                 const PanelConfig& config, std::string* error) {
  auto x = std::make_unique<Connection>();
  x->display = XOpenDisplay(display);
  if (x->display == nullptr) {
    const char* name = XDisplayName(display);
    *error = std::string("cannot open the X display \"") + (name != nullptr ? name : "") + "\"";
    return nullptr;
  }
  x->window = window;
  XWindowAttributes attributes{};
  bool found = false;
  {
    ErrorTrap trap(x->display);
    found = XGetWindowAttributes(x->display, x->window, &attributes) != 0;
    if (found) {
      XSelectInput(x->display, x->window, StructureNotifyMask);
      // XSelectInput has no reply, so its error could arrive after the trap has ended. XSync waits
      // until the server has dealt with the request.
      XSync(x->display, False);
    }
    found = found && !trap.failed();
  }
  if (!found) {
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", window);
    *error = std::string("there is no X window ") + id;
    return nullptr;
  }
  x->width = attributes.width;
  x->height = attributes.height;
  x->pointerGun = config.pointerGun;
  for (const Binding& b : config.bindings) {
    if (b.kind == InputKind::Key) {
      // A key this keyboard does not have has no code and stays unused.
      const KeyCode code = XKeysymToKeycode(x->display, b.code);
      if (code != 0) x->keys.push_back({code, b.signal});
    } else if (b.code >= 1 && b.code <= std::size(kButtonMasks)) {
      x->buttons.push_back({kButtonMasks[b.code - 1], b.signal});
    }
  }
  // The constructor is private, so make_unique cannot reach it.
  return std::unique_ptr<DesktopPanel>(new DesktopPanel(std::move(x)));
}

DesktopPanel::DesktopPanel(std::unique_ptr<Connection> connection) : m_x(std::move(connection)) {}

// Defined here because the unique_ptr needs the complete Connection type to delete it.
DesktopPanel::~DesktopPanel() = default;

bool DesktopPanel::windowGone() const { return m_x->gone; }
int DesktopPanel::windowWidth() const { return m_x->width; }
int DesktopPanel::windowHeight() const { return m_x->height; }

void DesktopPanel::takeEvent(const XEvent& event) {
  Connection& x = *m_x;
  if (event.type == KeyPress) {
    for (const KeyBinding& k : x.keys) {
      // Key codes belong to the X server, so those looked up on this connection match events read
      // through another connection to the same server.
      if (k.code == event.xkey.keycode) x.pressed.set(static_cast<size_t>(k.signal));
    }
  } else if (event.type == ButtonPress && event.xbutton.button >= 1 &&
             event.xbutton.button <= std::size(kButtonMasks)) {
    for (const ButtonBinding& b : x.buttons) {
      if (b.mask == kButtonMasks[event.xbutton.button - 1]) x.pressed.set(static_cast<size_t>(b.signal));
    }
  }
}

void DesktopPanel::poll(const CabinetView&, PanelInput* input) {
  Connection& x = *m_x;
  // The window's own events went to its window: they count wherever the
  // pointer is now.
  input->down |= x.pressed;
  // Cleared at once so that a press counts in one poll only.
  x.pressed.reset();
  while (!x.gone && XPending(x.display) > 0) {
    XEvent event;
    XNextEvent(x.display, &event);
    if (event.type == ConfigureNotify && event.xconfigure.window == x.window) {
      x.width = event.xconfigure.width;
      x.height = event.xconfigure.height;
    } else if (event.type == DestroyNotify && event.xdestroywindow.window == x.window) {
      x.gone = true;
    }
  }
  if (x.gone) return;

  Window root = 0;
  Window child = 0;
  int rootX = 0;
  int rootY = 0;
  int atX = 0;
  int atY = 0;
  unsigned int mask = 0;
  char keys[32] = {};
  bool sameScreen = false;
  {
    ErrorTrap trap(x.display);
    sameScreen = XQueryPointer(x.display, x.window, &root, &child, &rootX, &rootY, &atX, &atY,
                               &mask) != 0;
    // XQueryPointer also returns False when the pointer is on another screen, so only a trapped
    // error means that the window is gone.
    if (trap.failed()) {
      x.gone = true;
      return;
    }
    XQueryKeymap(x.display, keys);
  }
  // The position means nothing on another screen; aim stays unset and the gun keeps its place.
  if (!sameScreen) return;
  if (x.pointerGun >= 0) {
    // Set before the inside test, so a pointer beyond the window still aims: in a window 640 wide,
    // x = 700 is clamped to 639 and gives 1. The index must be 0 or 1, as aim has two entries.
    input->aim[x.pointerGun] = {true, fractionOf(atX, x.width), fractionOf(atY, x.height)};
  }
  const bool inside = atX >= 0 && atY >= 0 && atX < x.width && atY < x.height;
  if (!inside) return;
  for (const ButtonBinding& b : x.buttons) {
    if ((mask & b.mask) != 0) input->set(b.signal);
  }
  for (const KeyBinding& k : x.keys) {
    // The key map holds one bit per key code, lowest bit first: code 38 is bit 6 of byte 4.
    if ((keys[k.code / 8] >> (k.code % 8)) & 1) input->set(k.signal);
  }
}

}  // namespace vrpanel
