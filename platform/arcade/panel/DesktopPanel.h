// The desktop panel: the mouse and the keyboard of the desktop as the
// cabinet's guns, buttons and switches (the mapping of PanelConfig.h).
//
// It has an X connection of its own and asks it twice a frame: where the
// pointer is relative to the game window, with the mouse buttons, and which
// keys are down. Asking, rather than taking events, works while the game
// holds the pointer and keyboard grabbed in full screen, and leaves the
// game's own event handling untouched. The keys and buttons count only
// while the pointer is inside the game window, so typing into another
// window does nothing to the cabinet; outside it the gun stays at the
// nearest edge. The window's size is followed through its configure events.
//
// A press shorter than a frame falls between two askings: the program hands
// the window's key and button events to takeEvent, and a press seen there
// counts in the next poll even when the key is already up again.
//
// Thread rules: one thread (the one running the frames).
#pragma once

#include <memory>
#include <string>

#include "platform/arcade/panel/Panel.h"
#include "platform/arcade/panel/PanelConfig.h"

union _XEvent;
typedef union _XEvent XEvent;

namespace vrpanel {

class DesktopPanel : public Panel {
 public:
  // Opens a connection to the X display `display` (null: $DISPLAY) and
  // watches `window`, an X window id. Null, with the reason in `error`, when
  // the display does not open or there is no such window.
  static std::unique_ptr<DesktopPanel> open(const char* display, unsigned long window,
                                            const PanelConfig& config, std::string* error);
  ~DesktopPanel() override;
  DesktopPanel(const DesktopPanel&) = delete;
  DesktopPanel& operator=(const DesktopPanel&) = delete;

  void poll(const CabinetView& view, PanelInput* input) override;
  // A key or button press of the game window (other events are ignored):
  // its signal is down in the next poll.
  void takeEvent(const XEvent& event);

  // The window was destroyed; the panel gives no inputs any more.
  bool windowGone() const;
  int windowWidth() const;
  int windowHeight() const;

 private:
  struct Connection;
  explicit DesktopPanel(std::unique_ptr<Connection> connection);

  std::unique_ptr<Connection> m_x;
};

}  // namespace vrpanel
