"""The live statistics window, on a real X server."""

import os
import time
import tkinter as tk
from pathlib import Path

import pytest
from PIL import Image, ImageGrab

import Live_Graph

ICON = "assets/Kestrune_logo.ico"          # the run's icon path; not present here


def curve_pixels(image):
    """How many pixels have (nearly) the curve's colour."""
    target = tuple(int(Live_Graph.CURVE[i:i + 2], 16) for i in (1, 3, 5))
    colours = image.convert("RGB").getcolors(maxcolors=1 << 24)
    return sum(n for n, p in colours if all(abs(a - b) < 40 for a, b in zip(p, target)))


def canvas_texts(graph):
    c = graph.canvas
    return [c.itemcget(i, "text") for i in c.find_all() if c.type(i) == "text"]


def curve_coords(graph):
    (curve,) = graph.canvas.find_withtag("curve")
    return graph.canvas.coords(curve)


def screenshot(graph):
    graph.keep_alive()
    root = graph.root
    x, y = root.winfo_rootx(), root.winfo_rooty()
    # On X the grab names the display; on Windows it reads the desktop.
    display = {"xdisplay": os.environ["DISPLAY"]} if os.name == "posix" else {}
    return ImageGrab.grab(bbox=(x, y, x + root.winfo_width(), y + root.winfo_height()), **display)


@pytest.fixture
def graph(display):
    Live_Graph.configure(auto_close_after=None, png_path=None)
    assert not Path(ICON).exists()
    window = Live_Graph.LiveGraph("Live Stats", "Tarvel", ICON, 100)
    yield window
    window.close()


def test_the_window_shows_the_balance_curve_title_and_stake(graph):
    assert graph.root.title() == "Live Stats - Tarvel"
    blank = screenshot(graph)
    graph.update_graph("Tarvel", [0, 1, 2, 3, 4], [100, 90, 105, 95, 110], 10)
    graph.keep_alive()
    texts = canvas_texts(graph)
    assert "Tarvel" in texts and "Stake: 10" in texts
    assert "Balance: 110    Spins: 4" in texts
    xs, ys = curve_coords(graph)[0::2], curve_coords(graph)[1::2]
    assert len(xs) == 5 and xs == sorted(xs)
    # screen y grows downwards: the highest balance is the topmost point
    assert min(ys) == ys[4] and max(ys) == ys[1]
    shown = screenshot(graph)
    assert curve_pixels(shown) > curve_pixels(blank) + 500

    graph.update_graph("Pause: 04:59", [0, 1, 2, 3, 4], [100, 90, 105, 95, 110], 10)
    graph.keep_alive()
    assert "Pause: 04:59" in canvas_texts(graph) and "Tarvel" not in canvas_texts(graph)


def test_the_window_keeps_its_own_copy_of_the_run_lists(graph):
    spins, balances = [0, 1, 2], [100, 104, 98]
    graph.update_graph("Tarvel", spins, balances, 4)
    drawn = curve_coords(graph)
    spins.append(3)
    balances.append(150)
    spins.clear()
    graph.keep_alive()
    assert curve_coords(graph) == drawn
    assert graph.spins == [0, 1, 2] and graph.balances == [100, 104, 98]
    graph.update_graph("Tarvel", spins, balances[:0], 4)    # now empty
    graph.keep_alive()
    assert graph.canvas.find_withtag("curve") == ()


def test_keep_alive_returns_at_once(graph):
    graph.update_graph("Tarvel", list(range(500)), [100 + i % 7 for i in range(500)], 2)
    started = time.monotonic()
    for _ in range(50):
        graph.keep_alive()
    assert time.monotonic() - started < 2


def test_unequal_series_are_refused(graph):
    with pytest.raises(ValueError, match="3 spin counts for 2 balances"):
        graph.update_graph("Tarvel", [0, 1, 2], [100, 101], 2)


def test_run_closes_by_itself_and_leaves_a_png_of_the_chart(display, tmp_path):
    png = tmp_path / "chart.png"
    Live_Graph.configure(auto_close_after=0.3, png_path=png)
    try:
        window = Live_Graph.LiveGraph("Live Stats", "Tarvel", ICON, 100)
    finally:
        Live_Graph.configure(auto_close_after=None, png_path=None)
    window.update_graph("Tarvel", [0, 1, 2, 3], [100, 96, 108, 112], 8)
    window.keep_alive()
    kind, last_point, _, _ = window.items()[-1]
    assert kind == "dot"
    started = time.monotonic()
    window.run()
    assert 0.25 <= time.monotonic() - started < 10
    assert window.closed
    with pytest.raises(tk.TclError):
        window.root.winfo_exists()
    # a closed window takes further updates quietly
    window.update_graph("Tarvel", [0], [100], 8)
    window.keep_alive()

    image = Image.open(png)
    assert image.format == "PNG" and image.size == (Live_Graph.WIDTH, Live_Graph.HEIGHT)
    assert curve_pixels(image) > 500
    # the curve ends at its highest point: the final dot sits at the top right
    x, y = last_point
    assert x == Live_Graph.WIDTH - Live_Graph.MARGIN_RIGHT
    assert y < Live_Graph.MARGIN_TOP + 0.1 * (Live_Graph.HEIGHT - Live_Graph.MARGIN_TOP)
    dot = image.convert("RGB").getpixel((round(x) - 1, round(y)))
    assert curve_pixels(Image.new("RGB", (1, 1), dot)) == 1


def test_a_window_closed_during_the_run_makes_run_return_at_once(graph, tmp_path):
    graph.png_path = tmp_path / "closed.png"
    graph.update_graph("Tarvel", [0, 1], [100, 102], 2)
    graph.close()
    started = time.monotonic()
    graph.run()
    assert time.monotonic() - started < 1
    assert (tmp_path / "closed.png").stat().st_size > 0
