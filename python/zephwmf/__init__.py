"""Render Windows Metafiles (WMF) and Enhanced Metafiles (EMF) into pixels.

    import zephwmf
    pixels = zephwmf.render("picture.emf", dpi=150)          # NumPy array, rows x columns x 3
    rgba = zephwmf.render(data, width=800, background="transparent")
    png = zephwmf.to_png("picture.wmz")                      # bytes of a PNG file

A source is a path (str or os.PathLike), bytes-like data, or a file object
open for reading in binary mode; gzip-compressed metafiles (.wmz, .emz) are
inflated.  Sizes follow the picture's own size in inches: dpi (default 96)
times scale, or width and/or height in pixels (one given, the other follows
in proportion).  background is "white" (default), "black", "#RRGGBB", an
integer 0xRRGGBB, an (r, g, b) tuple, or "transparent" for RGBA pixels whose
alpha comes from renders on black and on white.

Failures raise zephwmf.Error, whose code and name are the library's result
(for instance 2, "ZEPH_RENDER_ERR_FORMAT").
"""
import os

from . import _zephwmf

__all__ = ["Error", "info", "render", "to_png"]


class Error(Exception):
    """A metafile that cannot be rendered: str(e) says why."""

    def __init__(self, message, code, name):
        super().__init__(message)
        self.code = code
        self.name = name


def _bytes(source):
    if isinstance(source, (str, os.PathLike)):
        with open(source, "rb") as f:
            return f.read()
    if hasattr(source, "read"):
        return source.read()
    return source


def _background(background):
    if background is None or background == "transparent":
        return 0xFFFFFF, True
    if isinstance(background, int):
        return background & 0xFFFFFF, False
    if isinstance(background, tuple) and len(background) == 3:
        r, g, b = (int(v) & 0xFF for v in background)
        return r << 16 | g << 8 | b, False
    named = {"white": 0xFFFFFF, "black": 0x000000}
    if background in named:
        return named[background], False
    text = str(background).lstrip("#")
    if len(text) == 3:
        text = "".join(c * 2 for c in text)
    try:
        if len(text) == 6:
            return int(text, 16), False
    except ValueError:
        pass
    raise ValueError("background must be white, black, #RRGGBB, 0xRRGGBB, (r, g, b) or transparent, "
                     "not %r" % (background,))


def _arguments(source, dpi, width, height, scale, background):
    colour, transparent = _background(background)
    for name, value in (("dpi", dpi), ("scale", scale)):
        if not value > 0:
            raise ValueError("%s must be a number above 0, not %r" % (name, value))
    for name, value in (("width", width), ("height", height)):
        if value is not None and not (isinstance(value, int) and value > 0):
            raise ValueError("%s must be a whole number of pixels above 0, not %r" % (name, value))
    return (_bytes(source), float(dpi), float(scale), width or 0, height or 0, colour, transparent)


def info(source, dpi=96, width=None, height=None, scale=1.0, background="white"):
    """The picture's format ("wmf" or "emf"), pixel size under these options and size in inches."""
    fmt, w, h, channels, width_in, height_in = _zephwmf.info(
        *_arguments(source, dpi, width, height, scale, background))
    return {"format": fmt, "width": w, "height": h, "channels": channels,
            "width_inches": width_in, "height_inches": height_in}


def render(source, dpi=96, width=None, height=None, scale=1.0, background="white"):
    """The picture as a NumPy array of uint8, shape (height, width, 3), or 4 with transparency."""
    return _zephwmf.render(*_arguments(source, dpi, width, height, scale, background))


def to_png(source, dpi=96, width=None, height=None, scale=1.0, background="white"):
    """The picture as the bytes of a PNG file (RGB, or RGBA with transparency)."""
    return _zephwmf.to_png(*_arguments(source, dpi, width, height, scale, background))
