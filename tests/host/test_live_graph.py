"""The live statistics window, on a real X server."""

import time
import tkinter as tk
from pathlib import Path

import pytest
from PIL import Image

import Live_Graph

ICON = "assets/Kestrune_logo.ico"          # the run's icon path; not present here


def curve_pixels(image):
    """How many pixels have (nearly) the curve's colour."""
    target = tuple(int(Live_Graph.CURVE[i:i + 2], 16) for i in (1, 3, 5))
    colours = image.convert("RGB").getcolors(maxcolors=1 << 24)
    return sum(n for n, p in colours if all(abs(a - b) < 40 for a, b in zip(p, target, strict=True)))


def canvas_texts(graph):
    c = graph.canvas
    return [c.itemcget(i, "text") for i in c.find_all() if c.type(i) == "text"]


def text_item(graph, text):
    (item,) = [i for i in graph.canvas.find_all()
               if graph.canvas.type(i) == "text" and graph.canvas.itemcget(i, "text") == text]
    return item


def curve_coords(graph):
    (curve,) = graph.canvas.find_withtag("curve")
    return graph.canvas.coords(curve)


def in_view(graph, item):
    """Whether the item is drawn and lies wholly inside the window: what Tk
    paints of it is then on the screen."""
    c = graph.canvas
    left, top = c.canvasx(0), c.canvasy(0)
    right, bottom = c.canvasx(c.winfo_width()), c.canvasy(c.winfo_height())
    box = c.bbox(item)  # None for a hidden item
    if box is None or c.itemcget(item, "state") not in ("", "normal"):
        return False
    x0, y0, x1, y1 = box
    return left <= x0 and x1 <= right and top <= y0 and y1 <= bottom


@pytest.fixture
def graph():
    Live_Graph.configure(auto_close_after=None, png_path=None)
    assert not Path(ICON).exists()
    window = Live_Graph.LiveGraph("Live Stats", "Tarvel", ICON, 100)
    yield window
    window.close()


def test_the_window_shows_the_balance_curve_title_and_stake(graph):
    # Read through Tk, not from the screen: a screen grab under Wine
    # sometimes failed. What Tk draws is its canvas items, in their stacking
    # order, inside the mapped window.
    assert graph.root.title() == "Live Stats - Tarvel"
    graph.update_graph("Tarvel", [0, 1, 2, 3, 4], [100, 90, 105, 95, 110], 10)
    graph.keep_alive()
    c = graph.canvas
    # Under Wine a window is never mapped while the running wineserver's
    # desktop was made by a process without a display (another session's
    # Wine process in the same prefix).
    assert c.winfo_viewable(), "the window is not mapped"
    assert (c.winfo_width(), c.winfo_height()) == (Live_Graph.WIDTH, Live_Graph.HEIGHT)
    for text, colour in [("Tarvel", Live_Graph.TEXT),
                         ("Stake per spin: 10.00 (5.00 on each of two dozens)", Live_Graph.STAKE),
                         ("Balance: 110.00    Spins: 4", Live_Graph.MUTED)]:
        item = text_item(graph, text)
        assert c.itemcget(item, "fill") == colour and in_view(graph, item), text

    (curve,) = c.find_withtag("curve")
    assert c.itemcget(curve, "fill") == Live_Graph.CURVE and float(c.itemcget(curve, "width")) == 2
    assert in_view(graph, curve)
    xs, ys = curve_coords(graph)[0::2], curve_coords(graph)[1::2]
    assert len(xs) == 5 and xs == sorted(xs)
    assert (xs[0], xs[-1]) == (Live_Graph.MARGIN_LEFT, Live_Graph.WIDTH - Live_Graph.MARGIN_RIGHT)
    # screen y grows downwards: the highest balance is the topmost point
    assert min(ys) == ys[4] and max(ys) == ys[1]
    # at each point the curve, or its end dot, is the topmost item: no grid
    # line, axis or label hides it
    for x, y in zip(xs, ys, strict=True):
        top = c.find_overlapping(x - 1, y - 1, x + 1, y + 1)[-1]
        assert top == curve or (c.type(top) == "oval" and c.itemcget(top, "fill") == Live_Graph.CURVE), (x, y)

    graph.update_graph("Pause: 04:59", [0, 1, 2, 3, 4], [100, 90, 105, 95, 110], 10)
    graph.keep_alive()
    assert "Pause: 04:59" in canvas_texts(graph) and "Tarvel" not in canvas_texts(graph)


def test_the_window_draws_the_goal_and_the_stop_loss_floor_in_the_run_s_currency():
    Live_Graph.configure(auto_close_after=None, png_path=None, goal=20, stop_loss=30, currency="USD")
    try:
        window = Live_Graph.LiveGraph("Live Stats", "Tarvel", ICON, 100)
    finally:
        Live_Graph.configure(goal=None, stop_loss=None, currency="")
    try:
        window.update_graph("Tarvel", [0, 1, 2, 3, 4], [100, 95, 120, 110, 85], 5)
        window.keep_alive()
        c = window.canvas
        for text in ["Stake per spin: 5.00 USD (2.50 on each of two dozens)", "Balance: 85.00 USD    Spins: 4",
                     "balance (USD)", "goal 120.00 USD", "stop-loss floor 70.00 USD"]:
            assert in_view(window, text_item(window, text)), text
        ys = curve_coords(window)[1::2]
        lines = {c.itemcget(i, "fill"): c.coords(i) for i in c.find_all() if c.type(i) == "line"}
        goal_y, floor_y = lines[Live_Graph.GOAL_LINE][1], lines[Live_Graph.FLOOR_LINE][1]
        # the goal line runs through the balance of 120, the floor below every balance
        assert goal_y == pytest.approx(ys[2]) and floor_y > max(ys)
        assert Live_Graph.MARGIN_TOP <= goal_y < floor_y <= Live_Graph.HEIGHT - Live_Graph.MARGIN_BOTTOM
        # each label sits just above its line, in its colour
        for text, y, colour in [("goal 120.00 USD", goal_y, Live_Graph.GOAL_LINE),
                                ("stop-loss floor 70.00 USD", floor_y, Live_Graph.FLOOR_LINE)]:
            item = text_item(window, text)
            assert c.itemcget(item, "fill") == colour
            assert y - 20 < c.bbox(item)[1] < c.bbox(item)[3] <= y
    finally:
        window.close()
    # a window made after that draws no bounds
    plain = Live_Graph.LiveGraph("Live Stats", "Tarvel", ICON, 100)
    try:
        assert not [t for t in canvas_texts(plain) if t.startswith(("goal", "stop-loss"))]
        assert "balance" in canvas_texts(plain)
    finally:
        plain.close()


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


def test_run_closes_by_itself_and_leaves_a_png_of_the_chart(tmp_path):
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
