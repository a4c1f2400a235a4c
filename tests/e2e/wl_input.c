/* wl_input: drives a Wayland compositor's pointer and keyboard for the tests,
 * as a user's hand would. Headless compositors have no input devices (sway's
 * headless seat has no pointer, so its `seat cursor` commands do nothing):
 * this client makes virtual ones through the compositor's own protocols,
 * zwlr_virtual_pointer_v1 + zwp_virtual_keyboard_v1 (wlroots: sway) or
 * org_kde_kwin_fake_input (KWin), whichever the compositor offers.
 *
 * Usage: wl_input COMMAND ARGS... [COMMAND ARGS...]   (run in order)
 *   move X Y                 the pointer to X,Y in the output layout
 *   press [left|right|middle]   release [BUTTON]   click [BUTTON]
 *   key NAME                 a key by its keysym name (Escape, Return, a, F10),
 *                            with held modifiers before a '+': Shift+F10
 *   drag X1 Y1 X2 Y2 STEPS   left button from X1,Y1 to X2,Y2 in STEPS moves
 *   sleep MS
 * Between events it waits WL_INPUT_DELAY_MS (default 30) so that clients see
 * each one as its own event (X clients through Xwayland included).
 * Exit status 1 with a message when the compositor offers neither protocol. */
#define _GNU_SOURCE
#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "fake-input-client-protocol.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

/* Turns the command line into pointer and keyboard events on a Wayland compositor. main binds the
   globals, waits for the output geometry, picks one of the two protocols and runs the commands in
   order. The choice lives in shared statics: a non-null pointer or keyboard means the virtual
   devices, null means fake_input. The helpers that send a key, a motion or a button each end with
   a round trip and a pause, so the compositor has processed one event before the next goes out.
   The keymap is built only when the first key command needs it. */
#define MAX_OUTPUTS 8

struct output {
  struct wl_output *wl;
  struct zxdg_output_v1 *xdg;
  int x, y, w, h;       /* from wl_output: position and current mode */
  int lx, ly, lw, lh;   /* from xdg_output: the logical box, when offered */
  /* Set by the logical position alone, yet layout_box then takes the logical size too, so both
     events must have arrived before a move. */
  int have_logical;
};

static struct wl_display *display;
static struct wl_seat *seat;
static struct zwlr_virtual_pointer_manager_v1 *pointer_manager;
static struct zwp_virtual_keyboard_manager_v1 *keyboard_manager;
static struct zxdg_output_manager_v1 *xdg_output_manager;
static struct org_kde_kwin_fake_input *fake_input;
/* A fixed array, because the listeners are given pointers to its entries and these must not move. */
static struct output outputs[MAX_OUTPUTS];
static int output_count;

static struct zwlr_virtual_pointer_v1 *pointer;
static struct zwp_virtual_keyboard_v1 *keyboard;
static struct xkb_context *xkb;
static struct xkb_keymap *keymap;
/* Null until keyboard_setup has run, which key() takes as the sign to call it. Afterwards it
   follows the keys sent through the virtual keyboard, to work out the modifiers. */
static struct xkb_state *xkb_state;
static int delay_ms = 30;

static void die(const char *what) {
  fprintf(stderr, "wl_input: %s\n", what);
  exit(1);
}

/* Event timestamps are 32-bit milliseconds, so the value wraps after about 49.7 days of the
   monotonic clock. */
static uint32_t now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (uint32_t)(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

/* Split because nanosleep refuses a tv_nsec of a full second or more: 1500 becomes 1 s and
   500000000 ns. A signal ends the wait early, as the remainder is not slept. */
static void pause_ms(int ms) {
  struct timespec t = {ms / 1000, (long)(ms % 1000) * 1000000};
  nanosleep(&t, NULL);
}

/* ---- outputs: the layout's extent for absolute motion ---- */
static void output_geometry(void *data, struct wl_output *o, int32_t x, int32_t y, int32_t pw, int32_t ph,
                            int32_t subpixel, const char *make, const char *model, int32_t transform) {
  struct output *out = data;
  (void)o, (void)pw, (void)ph, (void)subpixel, (void)make, (void)model, (void)transform;
  out->x = x;
  out->y = y;
}
static void output_mode(void *data, struct wl_output *o, uint32_t flags, int32_t w, int32_t h, int32_t refresh) {
  struct output *out = data;
  (void)o, (void)refresh;
  /* An output may announce several modes; only the current one gives its size. */
  if (flags & WL_OUTPUT_MODE_CURRENT) {
    out->w = w;
    out->h = h;
  }
}
/* The empty handlers are needed: libwayland aborts the client when an event arrives for a listener
   slot that is null. */
static void output_done(void *data, struct wl_output *o) { (void)data, (void)o; }
static void output_scale(void *data, struct wl_output *o, int32_t s) { (void)data, (void)o, (void)s; }
static const struct wl_output_listener output_listener = {
    .geometry = output_geometry, .mode = output_mode, .done = output_done, .scale = output_scale};

static void xdg_position(void *data, struct zxdg_output_v1 *o, int32_t x, int32_t y) {
  struct output *out = data;
  (void)o;
  out->lx = x;
  out->ly = y;
  out->have_logical = 1;
}
static void xdg_size(void *data, struct zxdg_output_v1 *o, int32_t w, int32_t h) {
  struct output *out = data;
  (void)o;
  out->lw = w;
  out->lh = h;
}
static void xdg_done(void *data, struct zxdg_output_v1 *o) { (void)data, (void)o; }
static void xdg_name(void *data, struct zxdg_output_v1 *o, const char *n) { (void)data, (void)o, (void)n; }
static void xdg_description(void *data, struct zxdg_output_v1 *o, const char *d) { (void)data, (void)o, (void)d; }
static const struct zxdg_output_v1_listener xdg_output_listener = {
    .logical_position = xdg_position, .logical_size = xdg_size, .done = xdg_done, .name = xdg_name,
    .description = xdg_description};

/* The bounding box of all outputs in layout coordinates. */
static void layout_box(int *x0, int *y0, int *w, int *h) {
  /* These values stand only when there are no outputs, giving a 1x1 box at 0,0. Otherwise the
     first output replaces all four, so a layout that does not begin at 0,0 keeps its true origin.
     Outputs of 1920x1080 at 0,0 and 1280x1024 at 1920,0 give 0,0 3200x1080. */
  int i, minx = 0, miny = 0, maxx = 1, maxy = 1;
  for (i = 0; i < output_count; i++) {
    const struct output *o = &outputs[i];
    /* The logical box wins because a mode is in physical pixels: a 3840x2160 mode at scale 2 takes
       up only 1920x1080 of the layout. */
    int x = o->have_logical ? o->lx : o->x, y = o->have_logical ? o->ly : o->y;
    int ow = o->have_logical ? o->lw : o->w, oh = o->have_logical ? o->lh : o->h;
    if (i == 0 || x < minx) minx = x;
    if (i == 0 || y < miny) miny = y;
    if (i == 0 || x + ow > maxx) maxx = x + ow;
    if (i == 0 || y + oh > maxy) maxy = y + oh;
  }
  *x0 = minx;
  *y0 = miny;
  *w = maxx - minx;
  *h = maxy - miny;
}

/* ---- globals ---- */
static void global(void *data, struct wl_registry *r, uint32_t name, const char *iface, uint32_t version) {
  (void)data;
  /* The first seat announced is kept; later ones are ignored. */
  if (strcmp(iface, wl_seat_interface.name) == 0 && !seat) {
    seat = wl_registry_bind(r, name, &wl_seat_interface, 1);
  } else if (strcmp(iface, wl_output_interface.name) == 0 && output_count < MAX_OUTPUTS) {
    struct output *o = &outputs[output_count++];
    /* Capped at 2, the version that added done and scale. Binding version 4 would bring name and
       description events, for which output_listener has no handlers. */
    o->wl = wl_registry_bind(r, name, &wl_output_interface, version < 2 ? version : 2);
    wl_output_add_listener(o->wl, &output_listener, o);
  } else if (strcmp(iface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    pointer_manager = wl_registry_bind(r, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
  } else if (strcmp(iface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
    keyboard_manager = wl_registry_bind(r, name, &zwp_virtual_keyboard_manager_v1_interface, 1);
  } else if (strcmp(iface, zxdg_output_manager_v1_interface.name) == 0) {
    xdg_output_manager = wl_registry_bind(r, name, &zxdg_output_manager_v1_interface, version < 2 ? version : 2);
  } else if (strcmp(iface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4) {
    /* Version 4 is the one that brought keyboard_key, which send_key relies on, so an older offer
       counts as none. */
    fake_input = wl_registry_bind(r, name, &org_kde_kwin_fake_input_interface, 4);
  }
}
static void global_remove(void *data, struct wl_registry *r, uint32_t name) { (void)data, (void)r, (void)name; }
static const struct wl_registry_listener registry_listener = {global, global_remove};

/* ---- the keyboard: a keymap compiled here, keys found in it by keysym ---- */
static void keyboard_setup(void) {
  xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (!xkb) die("no xkb context");
  /* evdev rules, pc105, us: what the compositors default to as well */
  struct xkb_rule_names names = {"evdev", "pc105", "us", "", ""};
  keymap = xkb_keymap_new_from_names(xkb, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (!keymap) die("the keymap does not compile (xkb-data missing?)");
  xkb_state = xkb_state_new(keymap);
  if (pointer_manager) {
    /* Checked here and not at startup, so a run with pointer commands alone works without a
       virtual keyboard. */
    if (!keyboard_manager || !seat) die("the compositor offers no virtual keyboard");
    keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(keyboard_manager, seat);
    char *text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    /* The terminating zero is counted, as the XKB_V1 format is a null-terminated string. */
    size_t size = strlen(text) + 1;
    int fd = memfd_create("wl_input-keymap", MFD_CLOEXEC);
    if (fd < 0 || write(fd, text, size) != (ssize_t)size) die("no keymap file");
    /* Must come before the first key: the protocol treats a key sent without a keymap as an error. */
    zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, (uint32_t)size);
    /* libwayland duplicates the descriptor when it queues the request, so ours can be closed
       before the round trip sends it. */
    close(fd);
    free(text);
    wl_display_roundtrip(display);
  }
}

/* The key code (xkb's, evdev + 8) that gives SYM at the first level. */
static xkb_keycode_t code_of(const char *name) {
  xkb_keysym_t sym = xkb_keysym_from_name(name, XKB_KEYSYM_NO_FLAGS);
  /* Tried second, so that "a" and "A" stay distinct while "escape" still finds Escape. */
  if (sym == XKB_KEY_NoSymbol) sym = xkb_keysym_from_name(name, XKB_KEYSYM_CASE_INSENSITIVE);
  if (sym == XKB_KEY_NoSymbol) {
    fprintf(stderr, "wl_input: no keysym %s\n", name);
    exit(2);
  }
  xkb_keycode_t k;
  for (k = xkb_keymap_min_keycode(keymap); k <= xkb_keymap_max_keycode(keymap); k++) {
    const xkb_keysym_t *syms;
    /* Only the first layout's unshifted level is searched, and the lowest matching code wins. "A"
       is therefore not found and ends the run; Shift+a types it. */
    int n = xkb_keymap_key_get_syms_by_level(keymap, k, 0, 0, &syms), i;
    for (i = 0; i < n; i++)
      if (syms[i] == sym) return k;
  }
  fprintf(stderr, "wl_input: no key gives %s in the us keymap\n", name);
  exit(2);
}

static void send_key(xkb_keycode_t code, int down) {
  uint32_t state = down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED;
  if (keyboard) {
    /* The protocol wants evdev codes, which lie 8 below xkb's: Escape is 9 here and goes out as 1. */
    zwp_virtual_keyboard_v1_key(keyboard, now_ms(), code - 8, state);
    /* the virtual keyboard's modifiers are the client's to say */
    xkb_state_update_key(xkb_state, code, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    /* Sent after every key, from the state just updated, so that a held Shift is in force before
       the next key arrives. */
    zwp_virtual_keyboard_v1_modifiers(keyboard, xkb_state_serialize_mods(xkb_state, XKB_STATE_MODS_DEPRESSED),
                                      xkb_state_serialize_mods(xkb_state, XKB_STATE_MODS_LATCHED),
                                      xkb_state_serialize_mods(xkb_state, XKB_STATE_MODS_LOCKED),
                                      xkb_state_serialize_layout(xkb_state, XKB_STATE_LAYOUT_EFFECTIVE));
  } else {
    org_kde_kwin_fake_input_keyboard_key(fake_input, code - 8, state);
  }
  wl_display_roundtrip(display);
  pause_ms(delay_ms);
}

/* "Shift+Control+F10": the modifiers held in order, the key, all let go. */
static void key(const char *chord) {
  char buf[256];
  xkb_keycode_t held[8];
  int n = 0;
  snprintf(buf, sizeof buf, "%s", chord);
  char *part = buf, *plus;
  /* Has to precede the loop, because code_of reads the keymap. */
  if (!xkb_state) keyboard_setup();
  /* A '+' splits only when something follows it. At most 8 modifiers fit in held; beyond that the
     rest of the chord is looked up as one name. */
  while ((plus = strchr(part, '+')) && plus[1] && n < 8) {
    *plus = 0;
    char name[sizeof buf + 4];
    /* Shift -> Shift_L, Control -> Control_L, Alt -> Alt_L, Super -> Super_L */
    snprintf(name, sizeof name, "%s%s", part, strchr(part, '_') ? "" : "_L");
    held[n] = code_of(name);
    send_key(held[n++], 1);
    part = plus + 1;
  }
  xkb_keycode_t k = code_of(part);
  /* The key goes up while its modifiers are still down, and these are then released in reverse:
     Shift+Control+F10 lets go of F10, Control, Shift. */
  send_key(k, 1);
  send_key(k, 0);
  while (n > 0) send_key(held[--n], 0);
}

/* ---- the pointer ---- */
static void move(int x, int y) {
  if (pointer) {
    int x0, y0, w, h;
    layout_box(&x0, &y0, &w, &h);
    /* Must come before the casts below, where a point left of or above the box would turn into a
       huge unsigned number. */
    if (x < x0 || y < y0 || x >= x0 + w || y >= y0 + h) {
      fprintf(stderr, "wl_input: %d,%d is outside the layout (%d,%d %dx%d)\n", x, y, x0, y0, w, h);
      exit(2);
    }
    /* The position is sent as a share of an extent, so the origin comes off first: in a 3840x1080
       box that starts at -1920,0, x = 100 goes out as 2020 of 3840. */
    zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), (uint32_t)(x - x0), (uint32_t)(y - y0),
                                            (uint32_t)w, (uint32_t)h);
    /* The frame closes the group of pointer events that belong together; button ends its event the
       same way. */
    zwlr_virtual_pointer_v1_frame(pointer);
  } else {
    /* Fake input takes layout coordinates directly, so neither the box nor its range check applies
       here. */
    org_kde_kwin_fake_input_pointer_motion_absolute(fake_input, wl_fixed_from_int(x), wl_fixed_from_int(y));
  }
  wl_display_roundtrip(display);
  pause_ms(delay_ms);
}

static uint32_t button_code(const char *name) {
  /* No name means the left button, so a bare "click" is a left click. */
  if (!name || strcmp(name, "left") == 0) return BTN_LEFT;
  if (strcmp(name, "right") == 0) return BTN_RIGHT;
  if (strcmp(name, "middle") == 0) return BTN_MIDDLE;
  fprintf(stderr, "wl_input: no button %s (left, right, middle)\n", name);
  exit(2);
}

static void button(uint32_t code, int down) {
  if (pointer) {
    zwlr_virtual_pointer_v1_button(pointer, now_ms(), code,
                                   down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(pointer);
  } else {
    org_kde_kwin_fake_input_button(fake_input, code,
                                   down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
  }
  wl_display_roundtrip(display);
  pause_ms(delay_ms);
}

/* Lets main tell an optional button from the next command. Null is accepted because the look-ahead
   may hit the null that ends argv. */
static int is_button(const char *s) {
  return s && (strcmp(s, "left") == 0 || strcmp(s, "right") == 0 || strcmp(s, "middle") == 0);
}

static int number(const char *s) {
  char *end;
  long v;
  if (!s) die("a command lacks its numbers (see the usage at the top of wl_input.c)");
  v = strtol(s, &end, 10);
  /* Anything left after the digits is refused: "12px" ends the run with status 2. */
  if (*end) {
    fprintf(stderr, "wl_input: not a number: %s\n", s);
    exit(2);
  }
  return (int)v;
}

int main(int argc, char **argv) {
  const char *d = getenv("WL_INPUT_DELAY_MS");
  int i;
  if (d) delay_ms = atoi(d);
  display = wl_display_connect(NULL);
  if (!display) die("no Wayland compositor (WAYLAND_DISPLAY, XDG_RUNTIME_DIR)");
  wl_registry_add_listener(wl_display_get_registry(display), &registry_listener, NULL);
  /* The first round trip delivers the globals. Outputs bound in it send their geometry only
     afterwards, which the second one collects. */
  wl_display_roundtrip(display);
  /* Done after the first round trip because the compositor may announce the manager later than the
     outputs. */
  if (xdg_output_manager)
    for (i = 0; i < output_count; i++) {
      outputs[i].xdg = zxdg_output_manager_v1_get_xdg_output(xdg_output_manager, outputs[i].wl);
      zxdg_output_v1_add_listener(outputs[i].xdg, &xdg_output_listener, &outputs[i]);
    }
  wl_display_roundtrip(display);
  /* The virtual pointer is preferred when a compositor offers both protocols. */
  if (pointer_manager) {
    pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(pointer_manager, seat);
  } else if (fake_input) {
    /* KWin ignores fake input from a client that has not authenticated, so this precedes all
       commands. */
    org_kde_kwin_fake_input_authenticate(fake_input, "velmora tests", "drives the clock in a test");
  } else {
    die("the compositor offers neither zwlr_virtual_pointer_v1 nor org_kde_kwin_fake_input (v4)");
  }
  wl_display_roundtrip(display);

  for (i = 1; i < argc; i++) {
    const char *c = argv[i];
    if (strcmp(c, "move") == 0) {
      /* Initialisers run in order, so with a missing argument number() exits at argv's closing
         null before anything beyond it is read. */
      int x = number(argv[i + 1]), y = number(argv[i + 2]);
      move(x, y);
      i += 2;
    } else if (strcmp(c, "press") == 0 || strcmp(c, "release") == 0 || strcmp(c, "click") == 0) {
      const char *b = is_button(argv[i + 1]) ? argv[++i] : NULL;
      uint32_t code = button_code(b);
      /* The first letter decides: press only goes down, release only comes up, click does both. */
      if (c[0] != 'r') button(code, 1);
      if (c[0] != 'p') button(code, 0);
    } else if (strcmp(c, "key") == 0) {
      if (!argv[i + 1]) die("key needs a keysym name");
      key(argv[++i]);
    } else if (strcmp(c, "drag") == 0) {
      int x1 = number(argv[i + 1]), y1 = number(argv[i + 2]), x2 = number(argv[i + 3]), y2 = number(argv[i + 4]);
      int steps = number(argv[i + 5]), s;
      i += 5;
      /* Keeps the division by steps below from dividing by zero. */
      if (steps < 1) steps = 1;
      move(x1, y1);
      button(BTN_LEFT, 1);
      /* Multiplying before dividing spreads the rounding and makes the last move land exactly on
         the end point: 0 to 10 in 4 steps gives 2, 5, 7, 10. */
      for (s = 1; s <= steps; s++) move(x1 + (x2 - x1) * s / steps, y1 + (y2 - y1) * s / steps);
      button(BTN_LEFT, 0);
    } else if (strcmp(c, "sleep") == 0) {
      pause_ms(number(argv[++i]));
    } else {
      /* The commands before the unknown one have already been carried out by now. */
      fprintf(stderr, "wl_input: unknown command %s\n", c);
      return 2;
    }
  }
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return 0;
}
