#pragma once
// A test's own connection to the X server, as another client (a window manager's pager, the
// keyboard) would use it: what the window manager made of a window (allowed actions, buttons
// asked for, frame, the window it is kept with, its state), requests another program may send
// (a new place and size, minimise, activate), and keys pressed on the keyboard through the
// XTEST extension, which the server delivers to the window that has the keyboard focus exactly
// as it delivers a user's keys. Header-only; the test program links libxcb and libxcb-xtest.
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/rtl/Types.h"

class TXServer {
 public:
  TXServer() {
    FConn = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(FConn)) {
      xcb_disconnect(FConn);
      FConn = nullptr;
      return;
    }
    FRoot = xcb_setup_roots_iterator(xcb_get_setup(FConn)).data->root;
  }
  ~TXServer() {
    if (FConn) xcb_disconnect(FConn);
  }
  TXServer(const TXServer&) = delete;
  TXServer& operator=(const TXServer&) = delete;
  bool Connected() const { return FConn != nullptr; }

  xcb_atom_t Atom(const char* Name) {
    auto* r = xcb_intern_atom_reply(FConn, xcb_intern_atom(FConn, 0, static_cast<uint16_t>(strlen(Name)), Name), nullptr);
    xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
  }
  std::string AtomName(xcb_atom_t A) {
    auto* r = xcb_get_atom_name_reply(FConn, xcb_get_atom_name(FConn, A), nullptr);
    std::string name;
    if (r) name.assign(xcb_get_atom_name_name(r), static_cast<size_t>(xcb_get_atom_name_name_length(r)));
    free(r);
    return name;
  }

  // A property of 32-bit items (atoms, windows, cardinals); empty when the window has none.
  std::vector<uint32_t> Property(xcb_window_t W, xcb_atom_t Prop) {
    std::vector<uint32_t> out;
    auto* r = xcb_get_property_reply(FConn, xcb_get_property(FConn, 0, W, Prop, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    if (r && r->format == 32) {
      const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
      out.assign(v, v + xcb_get_property_value_length(r) / 4);
    }
    free(r);
    return out;
  }
  // A property of atoms, by name.
  std::set<std::string> AtomNames(xcb_window_t W, const char* Prop) {
    std::set<std::string> names;
    for (uint32_t a : Property(W, Atom(Prop))) names.insert(AtomName(a));
    return names;
  }

  bool WindowManagerRunning() { return !Property(FRoot, Atom("_NET_SUPPORTING_WM_CHECK")).empty(); }

  // The actions the window manager allows on a window it manages, by name.
  std::set<std::string> AllowedActions(xcb_window_t W) { return AtomNames(W, "_NET_WM_ALLOWED_ACTIONS"); }
  // The window's state as the window manager keeps it (_NET_WM_STATE_HIDDEN while minimised,
  // _NET_WM_STATE_MODAL ...).
  std::set<std::string> State(xcb_window_t W) { return AtomNames(W, "_NET_WM_STATE"); }

  // The buttons the window asks the window manager for through its Motif hints (the hints
  // most window managers take their title bar buttons from; openbox decides those of a dialog
  // by its type and gives it a minimise button whatever the hints say).
  struct TMotifButtons {
    bool Minimize = true, Maximize = true;
  };
  TMotifButtons MotifButtons(xcb_window_t W) {
    enum : uint32_t { kFunctions = 1, kDecorations = 2, kAll = 1, kFuncMinimize = 8, kFuncMaximize = 16,
                      kDecorMinimize = 32, kDecorMaximize = 64 };
    std::vector<uint32_t> v = Property(W, Atom("_MOTIF_WM_HINTS"));
    if (v.size() < 3) return {};
    // A part the flags leave out allows everything; so does its "all" bit.
    auto offered = [&](uint32_t flag, uint32_t bits, uint32_t bit) { return !(v[0] & flag) || (bits & kAll) || (bits & bit); };
    TMotifButtons b;
    b.Minimize = offered(kFunctions, v[1], kFuncMinimize) || offered(kDecorations, v[2], kDecorMinimize);
    b.Maximize = offered(kFunctions, v[1], kFuncMaximize) || offered(kDecorations, v[2], kDecorMaximize);
    return b;
  }

  // Whether the window is mapped and shows (its frame mapped too).
  bool Viewable(xcb_window_t W) {
    auto* r = xcb_get_window_attributes_reply(FConn, xcb_get_window_attributes(FConn, W), nullptr);
    const bool viewable = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
    free(r);
    return viewable;
  }

  // Whether the window manager manages the window: it shows, and the window manager has told it
  // what it may do and how wide its frame is.
  bool Managed(xcb_window_t W) {
    return Viewable(W) && !AllowedActions(W).empty() && Property(W, Atom("_NET_FRAME_EXTENTS")).size() == 4;
  }

  // The window's client area on the screen, and with the window manager's frame around it.
  TRect ClientOnScreen(xcb_window_t W) {
    TRect r;
    auto* g = xcb_get_geometry_reply(FConn, xcb_get_geometry(FConn, W), nullptr);
    auto* t = xcb_translate_coordinates_reply(FConn, xcb_translate_coordinates(FConn, W, FRoot, 0, 0), nullptr);
    if (g && t) r = Bounds(t->dst_x, t->dst_y, g->width, g->height);
    free(g);
    free(t);
    return r;
  }
  TRect FrameOnScreen(xcb_window_t W) {
    const std::vector<uint32_t> e = Property(W, Atom("_NET_FRAME_EXTENTS"));  // left, right, top, bottom
    TRect r = ClientOnScreen(W);
    if (e.size() != 4) return r;
    return Rect(r.Left - static_cast<int>(e[0]), r.Top - static_cast<int>(e[2]), r.Right + static_cast<int>(e[1]),
                r.Bottom + static_cast<int>(e[3]));
  }

  xcb_window_t TransientFor(xcb_window_t W) {
    std::vector<uint32_t> v = Property(W, XCB_ATOM_WM_TRANSIENT_FOR);
    return v.empty() ? xcb_window_t(XCB_WINDOW_NONE) : v[0];
  }

  // The client windows the window manager manages, from the bottom of the stack to its top.
  std::vector<uint32_t> Stacking() { return Property(FRoot, Atom("_NET_CLIENT_LIST_STACKING")); }
  // Whether A lies above B in the window manager's stack (both managed).
  bool Above(xcb_window_t A, xcb_window_t B) {
    const std::vector<uint32_t> s = Stacking();
    Integer a = -1, b = -1;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == A) a = static_cast<Integer>(i);
      if (s[i] == B) b = static_cast<Integer>(i);
    }
    return a >= 0 && b >= 0 && a > b;
  }
  // The window the window manager names active.
  xcb_window_t ActiveWindow() {
    std::vector<uint32_t> v = Property(FRoot, Atom("_NET_ACTIVE_WINDOW"));
    return v.empty() ? xcb_window_t(XCB_WINDOW_NONE) : v[0];
  }

  // The window that has the keyboard focus.
  xcb_window_t InputFocus() {
    auto* r = xcb_get_input_focus_reply(FConn, xcb_get_input_focus(FConn), nullptr);
    const xcb_window_t w = r ? r->focus : xcb_window_t(XCB_WINDOW_NONE);
    free(r);
    return w;
  }

  // Asks for a new place and size of a window, as another program (a pager, a script) does;
  // the window manager decides what becomes of it.
  void RequestGeometry(xcb_window_t W, int X, int Y, int Width, int Height) {
    const uint32_t values[] = {static_cast<uint32_t>(X), static_cast<uint32_t>(Y), static_cast<uint32_t>(Width),
                               static_cast<uint32_t>(Height)};
    xcb_configure_window(FConn, W,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(FConn);
  }

  // Asks the window manager to minimise the window, as its minimise button does (ICCCM's
  // WM_CHANGE_STATE to the iconic state).
  void RequestMinimize(xcb_window_t W) { SendToRoot(W, Atom("WM_CHANGE_STATE"), {3, 0, 0, 0, 0}); }
  // Asks the window manager to activate the window, as a task bar or a pager does when the user
  // picks the window (source 2: on the user's behalf).
  void RequestActivate(xcb_window_t W) { SendToRoot(W, Atom("_NET_ACTIVE_WINDOW"), {2, XCB_CURRENT_TIME, 0, 0, 0}); }

  // Sends the window's own program a client message of the type named, as the program's own
  // request to the window manager comes back to it when it listens on the root window.
  void SendToWindow(xcb_window_t W, const char* Type, std::initializer_list<uint32_t> Data) {
    xcb_client_message_event_t e;
    memset(&e, 0, sizeof e);
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = W;
    e.type = Atom(Type);
    size_t i = 0;
    for (uint32_t d : Data) e.data.data32[i++] = d;
    xcb_send_event(FConn, 0, W, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    xcb_flush(FConn);
  }

  // Asks the window manager to take a maximised window back to its normal size, as its
  // maximise button does on a maximised window.
  void RequestRestore(xcb_window_t W) {
    SendToRoot(W, Atom("_NET_WM_STATE"),
               {0, Atom("_NET_WM_STATE_MAXIMIZED_VERT"), Atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 2, 0});
  }

  // Presses and releases a key on the keyboard: Keysym names the key (0xff0d Return, 0xff09
  // Tab, 0xff1b Escape, Latin letters and digits by their code); with Shift and Ctrl held when
  // asked. False when the keyboard has no such key.
  bool PressKey(uint32_t Keysym, bool Shift = false, bool Ctrl = false) {
    const xcb_keycode_t code = KeyCode(Keysym), shift = KeyCode(0xffe1), ctrl = KeyCode(0xffe3);
    if (!code || (Shift && !shift) || (Ctrl && !ctrl)) return false;
    if (Ctrl) xcb_test_fake_input(FConn, XCB_KEY_PRESS, ctrl, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    if (Shift) xcb_test_fake_input(FConn, XCB_KEY_PRESS, shift, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(FConn, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(FConn, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    if (Shift) xcb_test_fake_input(FConn, XCB_KEY_RELEASE, shift, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    if (Ctrl) xcb_test_fake_input(FConn, XCB_KEY_RELEASE, ctrl, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(FConn);
    return true;
  }
  // Moves the mouse to (X, Y) on the screen and clicks its left button there.
  void ClickAt(int X, int Y) {
    xcb_test_fake_input(FConn, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, FRoot, static_cast<int16_t>(X),
                        static_cast<int16_t>(Y), 0);
    xcb_test_fake_input(FConn, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(FConn, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(FConn);
  }
  // Presses and releases a key with modifier keys held (their keysyms: 0xffe1 Shift, 0xffe3
  // Control, 0xffe9 Alt), as a user presses Ctrl+S or Alt+F. False when a key is missing.
  bool PressKeyWith(std::initializer_list<uint32_t> Modifiers, uint32_t Keysym) {
    std::vector<xcb_keycode_t> held;
    for (uint32_t m : Modifiers) {
      held.push_back(KeyCode(m));
      if (!held.back()) return false;
    }
    const xcb_keycode_t code = KeyCode(Keysym);
    if (!code) return false;
    for (xcb_keycode_t m : held) xcb_test_fake_input(FConn, XCB_KEY_PRESS, m, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(FConn, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(FConn, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    for (auto m = held.rbegin(); m != held.rend(); ++m)
      xcb_test_fake_input(FConn, XCB_KEY_RELEASE, *m, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(FConn);
    return true;
  }
  // Types a text of printable ASCII characters key by key, Shift held for the characters that
  // need it on the server's keyboard (capitals, and "_", ":" ... on most layouts).
  bool TypeText(const std::string& Text) {
    for (char ch : Text) {
      const bool upper = ch >= 'A' && ch <= 'Z';
      const auto sym = static_cast<uint32_t>(upper ? ch - 'A' + 'a' : static_cast<unsigned char>(ch));
      if (upper || KeyCode(sym)) {
        if (!PressKey(sym, upper)) return false;
        continue;
      }
      const xcb_keycode_t code = KeyCode(sym, 1), shift = KeyCode(0xffe1);
      if (!code || !shift) return false;
      xcb_test_fake_input(FConn, XCB_KEY_PRESS, shift, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
      xcb_test_fake_input(FConn, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
      xcb_test_fake_input(FConn, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
      xcb_test_fake_input(FConn, XCB_KEY_RELEASE, shift, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
      xcb_flush(FConn);
    }
    return true;
  }

 private:
  void SendToRoot(xcb_window_t W, xcb_atom_t Type, std::initializer_list<uint32_t> Data) {
    xcb_client_message_event_t e;
    memset(&e, 0, sizeof e);
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = W;
    e.type = Type;
    size_t i = 0;
    for (uint32_t d : Data) e.data.data32[i++] = d;
    xcb_send_event(FConn, 0, FRoot, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(FConn);
  }

  // The first key code whose unshifted symbol (Level 1: shifted) is Keysym (0 when none).
  xcb_keycode_t KeyCode(uint32_t Keysym, int Level = 0) {
    const xcb_setup_t* setup = xcb_get_setup(FConn);
    const int first = setup->min_keycode, count = setup->max_keycode - setup->min_keycode + 1;
    auto* r = xcb_get_keyboard_mapping_reply(
        FConn, xcb_get_keyboard_mapping(FConn, setup->min_keycode, static_cast<uint8_t>(count)), nullptr);
    xcb_keycode_t found = 0;
    if (r) {
      const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r);
      const int per = r->keysyms_per_keycode;
      for (int k = 0; k < count && !found && per > Level; ++k)
        if (syms[k * per + Level] == Keysym) found = static_cast<xcb_keycode_t>(first + k);
    }
    free(r);
    return found;
  }

  xcb_connection_t* FConn = nullptr;
  xcb_window_t FRoot = XCB_WINDOW_NONE;
};
