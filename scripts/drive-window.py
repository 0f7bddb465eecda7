#!/usr/bin/env python3
"""Plays a replay's keys into real game windows, as X key events.

    scripts/drive-window.py REPLAY WINDOW [GUEST_WINDOW] [options]

WINDOW is an X window id (e.g. `xdotool search --sync --pid PID`). With one
window every key goes to it. With two, an online game, the host's window
gets player 1's keys (A D W), the guest's player 2's (J L I), and each press
of a key both may use (SPACE, S, R, ...) goes to the two in turn, host first.

The events go straight to the windows (XSendEvent through libX11, as
`xdotool key --window` sends them), so no window needs the focus.

Timing: the first pass of the replay that has a key down is sent --wait
seconds after the start (the title is showing by then), every later pass P
at (P - that pass) / 60 s after it, plus the seconds of every --slack taken
at a pass up to P: a slack before a key that a screen waits for (the level
select) absorbs the drift of the frames before it. One process sleeps to
absolute deadlines of one clock, so lateness never adds up; a send more than
a frame late is reported. A press is held for at least two frames (a
shorter one could fall between two of the game's frames); the jump counts on
the frame it goes down. The game is not watched: a stall of the machine
longer than the level forgives (about 100 ms on the easy level, with load
averages of 8 on two cores) loses the stage, and the run is simply repeated.

  --wait S           seconds before the first keyed pass (default 3)
  --card             a key (X) a second before the first keyed pass, which
                     puts away the controls card of a first start
  --slack PASS:S     S more seconds from PASS on (may be repeated)
  --until PASS       stop before PASS: every key let go, the window left on
                     the scene it shows (the replay's quit line is never sent)
"""
import argparse
import ctypes
import ctypes.util
import sys
import time

FPS = 60
MIN_HOLD = 2  # frames
PLAYER1 = {"A", "D", "W"}
PLAYER2 = {"J", "L", "I"}
NAMES = {"SPACE": "space", "RETURN": "Return", "ESCAPE": "Escape",
         "LEFT": "Left", "RIGHT": "Right", "UP": "Up", "DOWN": "Down"}


def x_name(key):
    if key in NAMES:
        return NAMES[key]
    if len(key) == 1 and key.isalnum():
        return key.lower()
    sys.exit(f"drive-window: key {key} has no X name")


def read_replay(path):
    """[(pass, set of keys held from it)], the quit line left out."""
    lines = []
    with open(path, encoding="utf-8") as f:
        for text in f:
            words = text.split()
            if not words or words[0].startswith("#") or "quit" in words:
                continue
            lines.append((int(words[0]), set(words[1:])))
    return lines


def key_events(lines, until):
    """[(pass, 'down' | 'up', key)] in order, each press held MIN_HOLD passes."""
    events, held, pressed_at = [], set(), {}
    end = until if until is not None else lines[-1][0] + MIN_HOLD
    for p, keys in [line for line in lines if line[0] < end] + [(end, set())]:
        for key in sorted(held - keys):
            events.append((max(p, pressed_at[key] + MIN_HOLD), "up", key))
        for key in sorted(keys - held):
            pressed_at[key] = p
            events.append((p, "down", key))
        held = set(keys)
    # a stretched release may now fall after the same key's next press
    for i, (p, kind, key) in enumerate(events):
        if kind == "up":
            later = [q for q, k2, key2 in events[i + 1:] if k2 == "down" and key2 == key]
            if later and later[0] <= p:
                events[i] = (later[0] - 1, kind, key)
    return sorted(events, key=lambda e: (e[0], e[1] == "down"))


def route(events, windows):
    """[(pass, window, 'keydown' | 'keyup', key)]: who gets each event."""
    routed, turn, owner = [], 0, {}
    for p, kind, key in events:
        if len(windows) == 1 or key in PLAYER1:
            w = windows[0]
        elif key in PLAYER2:
            w = windows[1]
        elif kind == "down":
            w = windows[turn % 2]
            turn += 1
        else:
            w = owner[key]
        owner[key] = w
        routed.append((p, w, "key" + kind, key))
    return routed


class XKeyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("root", ctypes.c_ulong),
                ("subwindow", ctypes.c_ulong), ("time", ctypes.c_ulong), ("x", ctypes.c_int),
                ("y", ctypes.c_int), ("x_root", ctypes.c_int), ("y_root", ctypes.c_int),
                ("state", ctypes.c_uint), ("keycode", ctypes.c_uint), ("same_screen", ctypes.c_int)]


class XEvent(ctypes.Union):
    _fields_ = [("key", XKeyEvent), ("pad", ctypes.c_long * 24)]


class Keyboard:
    """Key events sent straight to a window (XSendEvent, as `xdotool key
    --window` does) over one connection: no process per event, no delay."""

    KINDS = {"keydown": (2, 1), "keyup": (3, 2)}  # event type, event mask

    def __init__(self):
        self.x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XStringToKeysym.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                      ctypes.POINTER(XEvent)]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.display = self.x.XOpenDisplay(None)
        if not self.display:
            sys.exit("drive-window: cannot open the X display")
        self.root = self.x.XDefaultRootWindow(self.display)

    def send(self, window, commands):
        for kind, key in commands:
            event = XEvent()
            event.key.type, mask = self.KINDS[kind]
            event.key.display, event.key.window, event.key.root = self.display, window, self.root
            event.key.x = event.key.y = event.key.x_root = event.key.y_root = 1
            event.key.same_screen = 1
            event.key.keycode = self.x.XKeysymToKeycode(
                self.display, self.x.XStringToKeysym(x_name(key).encode()))
            self.x.XSendEvent(self.display, window, 1, mask, ctypes.byref(event))
        self.x.XFlush(self.display)


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("replay")
    parser.add_argument("windows", nargs="+")
    parser.add_argument("--wait", type=float, default=3.0)
    parser.add_argument("--card", action="store_true")
    parser.add_argument("--slack", action="append", default=[])
    parser.add_argument("--until", type=int)
    args = parser.parse_args()
    if len(args.windows) > 2:
        sys.exit("drive-window: one or two windows")
    slack = sorted((int(p), float(s)) for p, s in (x.split(":") for x in args.slack))

    windows = [int(w, 0) for w in args.windows]
    events = route(key_events(read_replay(args.replay), args.until), windows)
    keyboard = Keyboard()
    send = keyboard.send
    start = time.monotonic()
    if args.card:
        time.sleep(max(0.0, args.wait - 1))
        for w in windows:
            send(w, [("keydown", "X")])
        time.sleep(MIN_HOLD / FPS)
        for w in windows:
            send(w, [("keyup", "X")])
    first = events[0][0]
    late_sends = 0
    i = 0
    while i < len(events):
        p = events[i][0]
        due = start + args.wait + (p - first) / FPS + sum(s for q, s in slack if q <= p)
        time.sleep(max(0.0, due - time.monotonic()))
        late = time.monotonic() - due
        batch = {}
        while i < len(events) and events[i][0] == p:
            _, w, kind, key = events[i]
            batch.setdefault(w, []).append((kind, key))
            i += 1
        for w, commands in batch.items():
            send(w, commands)
        if late > 1 / FPS:
            late_sends += 1
            print(f"drive-window: pass {p} sent {late * 1000:.0f} ms late", file=sys.stderr)
        print(f"{time.monotonic() - start:9.3f} s  pass {p}: "
              + "; ".join(f"{w} {' '.join(k + ' ' + c for k, c in cs)}" for w, cs in batch.items()))
    print(f"drive-window: {len(events)} key events, {late_sends} passes sent late")


if __name__ == "__main__":
    main()
