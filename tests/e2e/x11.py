"""What a person does with the mouse and the window manager, on a bare Xvfb display.

Through libX11 and libXtst with ctypes (Debian's python has no X bindings):
- close_windows_of: Xvfb runs without a window manager, so the test sends the WM_DELETE_WINDOW
  client message a close button would send. Qt answers it with a close event, the program quits
  from its event loop, and the sanitizers' exit checks run.
- click: a left click at a point of the screen, through the XTEST extension, as a real mouse.
- key: one key pressed and released on the keyboard, through XTEST, to the window with the focus.
- resize_windows_of: the size a user drags a window to (there is no window manager to ask).
"""

import ctypes
import ctypes.util

_Window = ctypes.c_ulong
_Atom = ctypes.c_ulong


class _ClientMessageData(ctypes.Union):
    _fields_ = [("b", ctypes.c_char * 20), ("s", ctypes.c_short * 10), ("l", ctypes.c_long * 5)]


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", _Window),
        ("message_type", _Atom),
        ("format", ctypes.c_int),
        ("data", _ClientMessageData),
    ]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


_CLIENT_MESSAGE = 33
_XA_CARDINAL = 6


def _library():
    path = ctypes.util.find_library("X11")
    if not path:
        raise RuntimeError("libX11 not found")
    x = ctypes.CDLL(path)
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x.XDefaultRootWindow.restype = _Window
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XInternAtom.restype = _Atom
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XQueryTree.argtypes = [ctypes.c_void_p, _Window, ctypes.POINTER(_Window), ctypes.POINTER(_Window),
                             ctypes.POINTER(ctypes.POINTER(_Window)), ctypes.POINTER(ctypes.c_uint)]
    x.XGetWindowProperty.argtypes = [
        ctypes.c_void_p, _Window, _Atom, ctypes.c_long, ctypes.c_long, ctypes.c_int, _Atom,
        ctypes.POINTER(_Atom), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    x.XFree.argtypes = [ctypes.c_void_p]
    x.XSendEvent.argtypes = [ctypes.c_void_p, _Window, ctypes.c_int, ctypes.c_long, ctypes.POINTER(_XEvent)]
    x.XFlush.argtypes = [ctypes.c_void_p]
    return x


def _window_pid(x, display, window, pid_atom):
    actual_type = _Atom()
    actual_format = ctypes.c_int()
    count = ctypes.c_ulong()
    after = ctypes.c_ulong()
    data = ctypes.c_void_p()
    status = x.XGetWindowProperty(display, window, pid_atom, 0, 1, 0, _XA_CARDINAL, ctypes.byref(actual_type),
                                  ctypes.byref(actual_format), ctypes.byref(count), ctypes.byref(after),
                                  ctypes.byref(data))
    if status != 0 or not data.value:
        return None
    try:
        if actual_format.value != 32 or count.value != 1:
            return None
        # Format-32 properties come back as C longs.
        return ctypes.cast(data, ctypes.POINTER(ctypes.c_long))[0]
    finally:
        x.XFree(data)


def _windows_of(x, display, pid):
    root = x.XDefaultRootWindow(display)
    pid_atom = x.XInternAtom(display, b"_NET_WM_PID", 0)
    root_return = _Window()
    parent = _Window()
    children = ctypes.POINTER(_Window)()
    count = ctypes.c_uint()
    if not x.XQueryTree(display, root, ctypes.byref(root_return), ctypes.byref(parent), ctypes.byref(children),
                        ctypes.byref(count)):
        return []
    windows = [children[i] for i in range(count.value)]
    if children:
        x.XFree(children)
    return [w for w in windows if _window_pid(x, display, w, pid_atom) == pid]


def resize_windows_of(display_name, pid, width, height):
    """Gives every top-level window whose _NET_WM_PID is `pid` the size width x height, at the
    screen's top left corner. Returns the number of windows resized."""
    x = _library()
    x.XMoveResizeWindow.argtypes = [ctypes.c_void_p, _Window, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                    ctypes.c_uint]
    display = x.XOpenDisplay(display_name.encode())
    if not display:
        raise RuntimeError("cannot open display " + display_name)
    try:
        windows = _windows_of(x, display, pid)
        for window in windows:
            x.XMoveResizeWindow(display, window, 0, 0, width, height)
        x.XFlush(display)
        return len(windows)
    finally:
        x.XCloseDisplay(display)


def close_windows_of(display_name, pid):
    """Sends WM_DELETE_WINDOW to every top-level window whose _NET_WM_PID is `pid`.

    Returns the number of windows asked to close."""
    x = _library()
    display = x.XOpenDisplay(display_name.encode())
    if not display:
        raise RuntimeError("cannot open display " + display_name)
    try:
        root = x.XDefaultRootWindow(display)
        pid_atom = x.XInternAtom(display, b"_NET_WM_PID", 0)
        protocols = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
        delete = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        root_return = _Window()
        parent = _Window()
        children = ctypes.POINTER(_Window)()
        count = ctypes.c_uint()
        if not x.XQueryTree(display, root, ctypes.byref(root_return), ctypes.byref(parent), ctypes.byref(children),
                            ctypes.byref(count)):
            return 0
        windows = [children[i] for i in range(count.value)]
        if children:
            x.XFree(children)
        sent = 0
        for window in windows:
            if _window_pid(x, display, window, pid_atom) != pid:
                continue
            event = _XEvent()
            event.xclient.type = _CLIENT_MESSAGE
            event.xclient.window = window
            event.xclient.message_type = protocols
            event.xclient.format = 32
            event.xclient.data.l[0] = delete
            event.xclient.data.l[1] = 0  # CurrentTime
            x.XSendEvent(display, window, 0, 0, ctypes.byref(event))
            sent += 1
        x.XFlush(display)
        return sent
    finally:
        x.XCloseDisplay(display)


def click(display_name, x, y):
    """A left click at (x, y) of the screen: move, press, release."""
    x11 = _library()
    path = ctypes.util.find_library("Xtst")
    if not path:
        raise RuntimeError("libXtst not found")
    xtst = ctypes.CDLL(path)
    xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
    xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    display = x11.XOpenDisplay(display_name.encode())
    if not display:
        raise RuntimeError("cannot open display " + display_name)
    try:
        xtst.XTestFakeMotionEvent(display, -1, int(x), int(y), 0)
        xtst.XTestFakeButtonEvent(display, 1, 1, 30)
        xtst.XTestFakeButtonEvent(display, 1, 0, 30)
        x11.XFlush(display)
    finally:
        x11.XCloseDisplay(display)


def key(display_name, name):
    """Presses and releases the key whose X keysym name is `name` ("Return", "Escape", "Down")."""
    x11 = _library()
    x11.XStringToKeysym.restype = ctypes.c_ulong
    x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x11.XKeysymToKeycode.restype = ctypes.c_ubyte
    x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    path = ctypes.util.find_library("Xtst")
    if not path:
        raise RuntimeError("libXtst not found")
    xtst = ctypes.CDLL(path)
    xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    display = x11.XOpenDisplay(display_name.encode())
    if not display:
        raise RuntimeError("cannot open display " + display_name)
    try:
        code = x11.XKeysymToKeycode(display, x11.XStringToKeysym(name.encode()))
        if not code:
            raise RuntimeError("no key for keysym " + name)
        xtst.XTestFakeKeyEvent(display, code, 1, 0)
        xtst.XTestFakeKeyEvent(display, code, 0, 30)
        x11.XFlush(display)
    finally:
        x11.XCloseDisplay(display)


def windows_of(display_name, pid):
    """The ids of the top-level windows whose _NET_WM_PID is `pid`."""
    x = _library()
    display = x.XOpenDisplay(display_name.encode())
    if not display:
        raise RuntimeError("cannot open display " + display_name)
    try:
        return [int(w) for w in _windows_of(x, display, pid)]
    finally:
        x.XCloseDisplay(display)
