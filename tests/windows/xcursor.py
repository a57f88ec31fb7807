"""The pointer on an X display, and a Windows cursor file to show as one.

    xcursor.py show             prints the pointer image now on screen:
                                "WIDTHxHEIGHT hotspot X,Y centre #AARRGGBB"
    xcursor.py write FILE       writes a 32 x 32 cursor, opaque magenta, hotspot (5,9)

Run with Debian's /usr/bin/python3; needs only libX11 and libXfixes.
"""

import ctypes
import struct
import sys

SIZE = 32
HOTSPOT = (5, 9)
COLOUR = (255, 0, 255, 255)  # red, green, blue, alpha


class CursorImage(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_short),
        ("y", ctypes.c_short),
        ("width", ctypes.c_ushort),
        ("height", ctypes.c_ushort),
        ("xhot", ctypes.c_ushort),
        ("yhot", ctypes.c_ushort),
        ("cursor_serial", ctypes.c_ulong),
        ("pixels", ctypes.POINTER(ctypes.c_ulong)),
        ("atom", ctypes.c_ulong),
        ("name", ctypes.c_char_p),
    ]


def show():
    x11 = ctypes.CDLL("libX11.so.6")
    xfixes = ctypes.CDLL("libXfixes.so.3")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(CursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("xcursor.py: no display")
    found = xfixes.XFixesGetCursorImage(display)
    if not found:
        sys.exit("xcursor.py: no pointer image")
    image = found.contents
    centre = image.pixels[(image.height // 2) * image.width + image.width // 2] & 0xFFFFFFFF
    print(f"{image.width}x{image.height} hotspot {image.xhot},{image.yhot} centre #{centre:08X}")


def write(path):
    red, green, blue, alpha = COLOUR
    pixels = bytes((blue, green, red, alpha)) * (SIZE * SIZE)
    mask = bytes(SIZE * SIZE // 8)  # all drawn: the AND mask is clear
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 32, 0, 0, 0, 0, 0, 0)
    image = header + pixels + mask
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, *HOTSPOT, len(image), 6 + 16)
    with open(path, "wb") as out:
        out.write(directory + entry + image)


if __name__ == "__main__":
    if sys.argv[1:] == ["show"]:
        show()
    elif len(sys.argv) == 3 and sys.argv[1] == "write":
        write(sys.argv[2])
    else:
        sys.exit(__doc__)
