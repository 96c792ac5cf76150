"""zephwmf from Python: sources, sizes, backgrounds, PNGs, errors, threads."""
import concurrent.futures
import gzip
import io
import os
import struct
import subprocess

import numpy as np
import pytest

import zephwmf


def test_every_kind_of_source_gives_the_same_pixels(samples):
    path = os.path.join(samples, "shapes.emf")
    with open(path, "rb") as f:
        data = f.read()
    want = zephwmf.render(path)
    assert want.shape == (240, 320, 3) and want.dtype == np.uint8
    for source in (data, bytearray(data), memoryview(data), io.BytesIO(data), gzip.compress(data),
                   __import__("pathlib").Path(path)):
        assert np.array_equal(zephwmf.render(source), want), type(source)


@pytest.mark.parametrize("options, shape", [
    ({}, (240, 320, 3)),
    ({"dpi": 48}, (120, 160, 3)),
    ({"scale": 1.5}, (360, 480, 3)),
    ({"width": 100}, (75, 100, 3)),
    ({"height": 60}, (60, 80, 3)),
    ({"width": 50, "height": 10}, (10, 50, 3)),
    ({"background": "transparent"}, (240, 320, 4)),
])
def test_sizes(samples, options, shape):
    for name in ("shapes.wmf", "shapes.emf"):
        assert zephwmf.render(os.path.join(samples, name), **options).shape == shape
        info = zephwmf.info(os.path.join(samples, name), **options)
        assert (info["height"], info["width"], info["channels"]) == shape
        assert info["format"] == name[-3:]


@pytest.mark.parametrize("background, corner", [
    ("white", [255, 255, 255]),
    ("black", [0, 0, 0]),
    ("#336699", [0x33, 0x66, 0x99]),
    ("369", [0x33, 0x66, 0x99]),
    (0x336699, [0x33, 0x66, 0x99]),
    ((0x33, 0x66, 0x99), [0x33, 0x66, 0x99]),
    ("transparent", [0, 0, 0, 0]),
])
def test_backgrounds(samples, background, corner):
    pixels = zephwmf.render(os.path.join(samples, "shapes.wmf"), background=background)
    assert pixels[2, 2].tolist() == corner


def test_transparent_pixels_are_the_opaque_ones_where_the_picture_draws(samples):
    path = os.path.join(samples, "shapes.wmf")
    rgba = zephwmf.render(path, background="transparent")
    on_black = zephwmf.render(path, background="black")
    opaque = rgba[:, :, 3] == 255
    assert opaque.any() and (rgba[:, :, 3] == 0).any()
    assert np.array_equal(rgba[opaque][:, :3], on_black[opaque])


def png_size(png):
    assert png[:8] == b"\x89PNG\r\n\x1a\n"
    width, height, depth, colour = struct.unpack(">IIBB", png[16:26])
    return width, height, depth, colour


def test_to_png_is_what_the_command_line_writes(samples):
    path = os.path.join(samples, "shapes.emf")
    png = zephwmf.to_png(path)
    assert png_size(png) == (320, 240, 8, 2)
    assert png_size(zephwmf.to_png(path, width=64, background="transparent")) == (64, 48, 8, 6)
    tool = os.environ.get("ZEPHWMF_TOOL")
    if tool:
        assert subprocess.run([tool, "convert", path, "-o", "-"], capture_output=True, check=True).stdout == png


def test_failures_raise_with_the_code():
    with pytest.raises(zephwmf.Error) as e:
        zephwmf.render(b"not a metafile")
    assert (e.value.code, e.value.name, str(e.value)) == (2, "ZEPH_RENDER_ERR_FORMAT", "not a WMF or EMF")
    with pytest.raises(zephwmf.Error) as e:
        zephwmf.to_png(gzip.compress(b"x" * 100)[:20])
    assert e.value.name == "ZEPH_RENDER_ERR_DAMAGED"
    for bad in ({"dpi": 0}, {"scale": -1}, {"width": 0}, {"height": 2.5}, {"background": "pink"}):
        with pytest.raises(ValueError):
            zephwmf.render(b"", **bad)
    with pytest.raises(FileNotFoundError):
        zephwmf.render("/nonexistent/picture.wmf")


def test_threads_render_at_once(samples):
    paths = [os.path.join(samples, n) for n in ("shapes.wmf", "shapes.emf")] * 8
    want = {p: zephwmf.render(p, dpi=192) for p in paths}
    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        got = list(pool.map(lambda p: zephwmf.render(p, dpi=192), paths))
    assert all(np.array_equal(g, want[p]) for g, p in zip(got, paths))
