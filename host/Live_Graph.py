"""The live statistics window: the balance of a run against its spins.

``LiveGraph`` is a Tk window with one canvas.  The run that owns it calls
``update_graph`` with its spin counts and balances, then ``keep_alive`` so
the window can handle its events, and at the end ``run``, which returns when
the window is closed.  The window copies what it is handed, so the run may
go on changing its own lists.

For unattended runs the window can close itself and leave a PNG of the
chart behind::

    Live_Graph.configure(auto_close_after=2.0, png_path="out/chart.png")

(or the same keywords to ``LiveGraph``).  The PNG is drawn with Pillow from
the same drawing list as the canvas, when ``run`` ends or ``save_png`` is
called.

The run hands the window only its start balance, its balances and its stake;
the host, which started the run, gives the window the run's bounds and
currency, so that the chart can draw the goal and the stop-loss floor::

    Live_Graph.configure(goal=30, stop_loss=60, currency="USD")
"""

import itertools
import math
import numbers
import tkinter as tk
import tkinter.font as tkfont

WIDTH = 900
HEIGHT = 520
MARGIN_LEFT = 80
MARGIN_RIGHT = 30
MARGIN_TOP = 96
MARGIN_BOTTOM = 50

BACKGROUND = "#ffffff"
GRID = "#e5e7eb"
AXIS = "#374151"
TEXT = "#111827"
MUTED = "#6b7280"
CURVE = "#1d4ed8"
START_LINE = "#9ca3af"
STAKE = "#92400e"
GOAL_LINE = "#15803d"
FLOOR_LINE = "#b91c1c"
OUTCOME_WON = "#15803d"
OUTCOME_OTHER = "#b91c1c"

_UNSET = object()
_settings = {"auto_close_after": None, "png_path": None, "goal": None, "stop_loss": None, "currency": ""}

last_graph = None


def configure(*, auto_close_after=_UNSET, png_path=_UNSET, goal=_UNSET, stop_loss=_UNSET, currency=_UNSET):
    """Defaults for windows made from now on.

    auto_close_after: seconds after ``run`` starts at which the window
        closes itself (None: it stays until the user closes it).
    png_path: where ``run`` saves a PNG of the chart when it ends (None: no
        PNG).
    goal, stop_loss: the run's profit goal and stop-loss, drawn as lines at
        start balance + goal and start balance - stop-loss (None: no line).
    currency: the currency of the balances, on the chart's texts and axis.
    """
    if auto_close_after is not _UNSET:
        if auto_close_after is not None and auto_close_after < 0:
            raise ValueError("auto_close_after must not be negative")
        _settings["auto_close_after"] = auto_close_after
    if png_path is not _UNSET:
        _settings["png_path"] = png_path
    for name, value in (("goal", goal), ("stop_loss", stop_loss)):
        if value is not _UNSET:
            if value is not None and not value >= 0:
                raise ValueError(f"{name} must not be negative")
            _settings[name] = value
    if currency is not _UNSET:
        _settings["currency"] = currency or ""


class LiveGraph:
    def __init__(self, title, strategy, icon, initial_balance, *,
                 auto_close_after=_UNSET, png_path=_UNSET, goal=_UNSET, stop_loss=_UNSET, currency=_UNSET):
        global last_graph
        self.title = title
        self.strategy = strategy
        self.initial_balance = initial_balance
        self.auto_close_after = (_settings["auto_close_after"]
                                 if auto_close_after is _UNSET else auto_close_after)
        self.png_path = _settings["png_path"] if png_path is _UNSET else png_path
        self.goal = _settings["goal"] if goal is _UNSET else goal
        self.stop_loss = _settings["stop_loss"] if stop_loss is _UNSET else stop_loss
        self.currency = _settings["currency"] if currency is _UNSET else (currency or "")
        self.heading = strategy
        self.spins = [0]
        self.balances = [initial_balance]
        self.stake = 0
        self.updates = 0
        self.closed = False
        self.ended = False              # run() was called: the run is over

        self.root = tk.Tk()
        self.root.title(f"{title} - {strategy}")
        try:
            self.root.iconbitmap(icon)
        except tk.TclError:
            pass                      # no usable icon file: keep Tk's own
        self.canvas = tk.Canvas(self.root, width=WIDTH, height=HEIGHT,
                                background=BACKGROUND, highlightthickness=0)
        self.canvas.pack(fill="both", expand=True)
        self.root.protocol("WM_DELETE_WINDOW", self.close)
        self._fonts = {}
        self._heading_item = None
        self._draw()
        self.root.update()
        last_graph = self

    # --- what the run calls ---------------------------------------------
    def update_graph(self, title, spins, balances, stake):
        spins, balances = list(spins), list(balances)
        if len(spins) != len(balances):
            raise ValueError(f"{len(spins)} spin counts for {len(balances)} balances")
        heading_only = (spins == self.spins and balances == self.balances
                        and stake == self.stake and self._heading_item is not None)
        self.heading = str(title)
        self.spins, self.balances, self.stake = spins, balances, stake
        self.updates += 1
        if self.closed:
            return
        if heading_only:
            # a pause countdown changes only the heading: leave the rest
            self.canvas.itemconfigure(self._heading_item, text=self.heading)
        else:
            self._draw()

    def keep_alive(self):
        """Handle the window's pending events and return."""
        if self.closed:
            return
        try:
            self.root.update()
        except tk.TclError:
            self.closed = True

    def run(self):
        """Show the window until it is closed; then save the PNG if asked."""
        self.ended = True
        if not self.closed:
            self._draw()
        try:
            if not self.closed:
                if self.auto_close_after is not None:
                    self.root.after(int(self.auto_close_after * 1000), self.close)
                self.root.mainloop()
                if not self.closed:
                    self.close()
        finally:
            if self.png_path:
                self.save_png(self.png_path)

    # --- the rest -----------------------------------------------------------
    def close(self):
        if self.closed:
            return
        self.closed = True
        try:
            self.root.destroy()
        except tk.TclError:
            pass

    def items(self):
        """The drawing list of the chart as it stands (see chart_items)."""
        return chart_items(WIDTH, HEIGHT, self.heading, self.spins, self.balances,
                           self.stake, self.initial_balance, goal=self.goal, max_loss=self.stop_loss,
                           currency=self.currency, ended=self.ended)

    def save_png(self, path):
        render_png(self.items(), WIDTH, HEIGHT, path)
        return path

    def _draw(self):
        c = self.canvas
        c.delete("all")
        items = self.items()
        self._heading_item = None
        for item in items:
            kind = item[0]
            if kind == "line":
                _, points, colour, width, dash = item
                flat = [v for p in points for v in p]
                if len(points) == 1:
                    flat = flat * 2
                c.create_line(*flat, fill=colour, width=width,
                              dash=(4, 4) if dash else (),
                              tags=("curve",) if colour == CURVE else ())
            elif kind == "dot":
                _, (x, y), r, colour = item
                c.create_oval(x - r, y - r, x + r, y + r, fill=colour, outline=colour)
            elif kind == "text":
                _, (x, y), text, colour, size, anchor, bold = item
                made = c.create_text(x, y, text=text, fill=colour, anchor=anchor,
                                     font=self._font(size, bold))
                if item is items[0]:             # chart_items puts the heading first
                    self._heading_item = made

    def _font(self, size, bold):
        key = (size, bold)
        if key not in self._fonts:
            self._fonts[key] = tkfont.Font(root=self.root, family="Helvetica", size=-size,
                                           weight="bold" if bold else "normal")
        return self._fonts[key]


def outcome(spins, balances, stake, initial_balance, goal=None, max_loss=None):
    """How an ended run ended, in words: "Won at spin 120" when it reached
    the goal, "Stopped by the stop-loss at spin 40" when one more lost spin
    would take it below the floor, else "Ended at spin 7"."""
    if not balances:
        return None
    spin, balance = spins[-1], float(balances[-1])
    if goal is not None and balance >= float(initial_balance) + float(goal):
        return f"Won at spin {spin}"
    if max_loss is not None and _is_amount(stake) and balance - float(stake) < float(initial_balance) - float(max_loss):
        return f"Stopped by the stop-loss at spin {spin}"
    return f"Ended at spin {spin}"


def chart_items(width, height, heading, spins, balances, stake, initial_balance, *,
                goal=None, max_loss=None, currency="", ended=False):
    """What the chart shows, as a list of drawing items in canvas pixels.

    ("line", [(x, y), ...], colour, width, dashed)
    ("dot", (x, y), radius, colour)
    ("text", (x, y), text, colour, pixel size, anchor, bold)

    ``stake`` is the stake of one spin, on both dozens together; ``goal``
    and ``max_loss`` (when given) put a line at the balance where the run
    stops as won and at its stop-loss floor. An ``ended`` run says how it
    ended, in the place of its running balance.
    """
    left, top = MARGIN_LEFT, MARGIN_TOP
    right, bottom = width - MARGIN_RIGHT, height - MARGIN_BOTTOM
    unit = f" {currency}" if currency else ""
    per_dozen = f" ({_money(float(stake) / 2)} on each of two dozens)" if _is_amount(stake) else ""
    items = [
        ("text", (left, 18), heading, TEXT, 22, "nw", True),
        ("text", (left, 48), f"balance after each spin, from a bankroll of {_money(initial_balance)}{unit}", MUTED,
         14, "nw", False),
    ]
    ending = outcome(spins, balances, stake, initial_balance, goal, max_loss) if ended else None
    if ending:
        colour = OUTCOME_WON if ending.startswith("Won") else OUTCOME_OTHER
        items.append(("text", (right, 14), ending, colour, 22, "ne", True))
    elif balances:
        items.append(("text", (right, 16), f"Balance: {_money(balances[-1])}{unit}    Spins: {spins[-1]}", MUTED,
                      16, "ne", True))
    if ending and balances:
        items.append(("text", (right, 44), f"Balance: {_money(balances[-1])}{unit}    Spins: {spins[-1]}", MUTED, 14,
                      "ne", False))
    items.append(("text", (right, 66), f"Stake per spin: {_money(stake)}{unit}{per_dozen}", STAKE, 13, "ne", False))
    items.append(("text", (left, top - 10), f"balance{f' ({currency})' if currency else ''}", MUTED, 12, "w",
                  False))

    bounds = []                     # (balance, label, colour) of the lines the run stops at
    if goal is not None:
        reached = float(initial_balance) + float(goal)
        bounds.append((reached, f"goal {_money(reached)}{unit}", GOAL_LINE))
    if max_loss is not None:
        floor = float(initial_balance) - float(max_loss)
        bounds.append((floor, f"stop-loss floor {_money(floor)}{unit}", FLOOR_LINE))

    xs = [float(s) for s in spins] or [0.0]
    ys = [float(b) for b in balances] + [float(initial_balance)] + [value for value, _, _ in bounds]
    x_lo, x_hi = min(xs), max(xs)
    if x_hi - x_lo < 1:
        x_hi = x_lo + 1
    y_lo, y_hi = min(ys), max(ys)
    if y_hi - y_lo < 1e-9:
        y_lo, y_hi = y_lo - 1, y_hi + 1
    pad = (y_hi - y_lo) * 0.08
    y_lo, y_hi = y_lo - pad, y_hi + pad

    def px(x):
        return left + (x - x_lo) / (x_hi - x_lo) * (right - left)

    def py(y):
        return bottom - (y - y_lo) / (y_hi - y_lo) * (bottom - top)

    for tick in _ticks(y_lo, y_hi):
        y = py(tick)
        items.append(("line", [(left, y), (right, y)], GRID, 1, False))
        items.append(("text", (left - 8, y), _label(tick), MUTED, 12, "e", False))
    for tick in _ticks(x_lo, x_hi, integer=True):
        x = px(tick)
        items.append(("line", [(x, top), (x, bottom)], GRID, 1, False))
        items.append(("text", (x, bottom + 8), _label(tick), MUTED, 12, "n", False))
    items.append(("line", [(left, top), (left, bottom), (right, bottom)], AXIS, 1, False))
    items.append(("text", ((left + right) / 2, height - 16), "spins", MUTED, 12, "center", False))

    points = [(px(float(x)), py(float(b))) for x, b in zip(spins, balances, strict=True)]
    start_y = py(float(initial_balance))
    items.append(("line", [(left, start_y), (right, start_y)], START_LINE, 1, True))
    # The start line's label goes to whichever end of the line, above or
    # below it, the curve crosses least.
    label = f"bankroll {_money(initial_balance)}{unit}"
    label_width = 7 * len(label) + 12
    places = [(left + 6, start_y - 3, "sw", left, -1), (left + 6, start_y + 3, "nw", left, 1),
              (right - 6, start_y - 3, "se", right - label_width, -1), (right - 6, start_y + 3, "ne",
                                                                         right - label_width, 1)]

    def crossings(place):
        _, y, _, x0, side = place
        y0, y1 = sorted((y, y + side * 16))
        return sum(1 for x, y_ in points if x0 <= x <= x0 + label_width and y0 - 2 <= y_ <= y1 + 2)

    x, y, anchor, _, _ = min(places, key=crossings)
    items.append(("text", (x, y), label, MUTED, 12, anchor, False))
    # The bounds' labels go at the left end, above their lines: there the
    # curve is still at the start balance, away from both.
    for value, label, colour in bounds:
        y = py(value)
        items.append(("line", [(left, y), (right, y)], colour, 1, True))
        items.append(("text", (left + 6, y - 3), label, colour, 12, "sw", False))

    if points:
        points = _thin(points, int(right - left))
        items.append(("line", points, CURVE, 2, False))
        items.append(("dot", points[-1], 4, CURVE))
    return items


def render_png(items, width, height, path):
    """Draw a drawing list (chart_items) into a PNG file with Pillow."""
    from PIL import Image, ImageDraw, ImageFont

    image = Image.new("RGB", (width, height), BACKGROUND)
    draw = ImageDraw.Draw(image)
    fonts = {}

    def font(size, bold):
        key = (size, bold)
        if key not in fonts:
            names = (["DejaVuSans-Bold.ttf"] if bold else []) + ["DejaVuSans.ttf"]
            for name in names:
                try:
                    fonts[key] = ImageFont.truetype(name, size)
                    break
                except OSError:
                    continue
            else:
                try:
                    fonts[key] = ImageFont.load_default(size)
                except TypeError:           # Pillow before 10.1
                    fonts[key] = ImageFont.load_default()
        return fonts[key]

    anchors = {"nw": "la", "ne": "ra", "e": "rm", "w": "lm", "n": "ma",
               "s": "md", "sw": "ld", "se": "rd", "center": "mm"}
    for item in items:
        kind = item[0]
        if kind == "line":
            _, points, colour, line_width, dash = item
            if dash:
                for a, b in itertools.pairwise(points):
                    for seg in _dashes(a, b, 4, 4):
                        draw.line(seg, fill=colour, width=line_width)
            elif len(points) == 1:
                draw.point(points, fill=colour)
            else:
                draw.line(points, fill=colour, width=line_width, joint="curve")
        elif kind == "dot":
            _, (x, y), r, colour = item
            draw.ellipse((x - r, y - r, x + r, y + r), fill=colour)
        elif kind == "text":
            _, xy, text, colour, size, anchor, bold = item
            draw.text(xy, text, fill=colour, font=font(size, bold),
                      anchor=anchors.get(anchor, "la"))
    image.save(path, "PNG")


def _ticks(lo, hi, integer=False, count=6):
    """Round values from lo to hi: steps of 1, 2, 2.5 or 5 times a power of
    ten, the one that gives closest to ``count`` ticks, and never fewer than
    four where the span allows."""
    span = hi - lo
    if span <= 0:
        return [round(lo, 10)]
    power = 10 ** math.floor(math.log10(span / count))
    steps = [m * power for m in (0.5, 1, 2, 2.5, 5, 10, 20)]
    if integer:
        steps = sorted({max(1, round(step)) for step in steps if step >= 1 or step * 2 >= 1} or {1})

    def ticks_of(step):
        first = math.ceil(lo / step - 1e-9) * step
        ticks, value = [], first
        while value <= hi + 1e-9 * span:
            ticks.append(round(value, 10))
            value += step
        return ticks

    candidates = [ticks_of(step) for step in steps]
    enough = [t for t in candidates if len(t) >= 4] or candidates
    return min(enough, key=lambda t: (abs(len(t) - count), -len(t)))


def _is_amount(value):
    return isinstance(value, numbers.Real) and not isinstance(value, bool)


def _money(value):
    """An amount as the chart writes it: to the cent."""
    return f"{float(value):.2f}" if _is_amount(value) else str(value)


def _label(value):
    if float(value).is_integer():
        return str(int(value))
    return f"{value:g}"


def _thin(points, most):
    """At most about ``most`` points, keeping the first and the last."""
    if len(points) <= max(most, 2):
        return points
    step = len(points) / most
    kept = [points[int(i * step)] for i in range(most)]
    if kept[-1] != points[-1]:
        kept.append(points[-1])
    return kept


def _dashes(a, b, on, off):
    (x0, y0), (x1, y1) = a, b
    length = math.hypot(x1 - x0, y1 - y0)
    if length == 0:
        return []
    dx, dy = (x1 - x0) / length, (y1 - y0) / length
    segments, pos = [], 0.0
    while pos < length:
        end = min(pos + on, length)
        segments.append([(x0 + dx * pos, y0 + dy * pos), (x0 + dx * end, y0 + dy * end)])
        pos = end + off
    return segments
