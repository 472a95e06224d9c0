"""A PNG chart for choosing a base unit: the success chance against the base
unit, the exact curve with the table's chips on it, at each chip Tarvel's
estimate with its 95 % interval, the base unit asked about and the best
chip marked, and a footnote on why the curve jumps.

Drawn with Pillow through the statistics window's PNG renderer (the same
drawing items and fonts).
"""

import math

import Live_Graph
import odds

WIDTH = 960
HEIGHT = 640
LEFT, RIGHT, TOP, BOTTOM = 90, 40, 156, 130

BACKGROUND = Live_Graph.BACKGROUND
GRID = Live_Graph.GRID
AXIS = Live_Graph.AXIS
TEXT = Live_Graph.TEXT
MUTED = Live_Graph.MUTED
EXACT = "#1d4ed8"
ESTIMATE = "#c2410c"
PICK = "#15803d"
BEST = "#a16207"
ASKED = "#7c3aed"
CURVE_POINTS = 160
ESTIMATE_OFFSET = 14                  # px right of its chip's ring, so that the ring hides no part of it
LEGEND_SIZE = 13


def curve(lines, initial_balance, goal, max_loss, win_chance=odds.WIN_CHANCE, points=CURVE_POINTS, base_unit=None):
    """(base unit, exact percentage) from the smallest to the largest
    admissible chip (and the base unit asked about, when given and
    admissible), on base units of whole cents spread evenly on a log scale,
    the chips themselves among them."""
    units = {line.base_unit for line in lines if line.admissible}
    if base_unit is not None and odds.admissible(base_unit, initial_balance, goal, max_loss):
        units.add(base_unit)
    if not units:
        return []
    low, high = min(units), max(units)
    if high > low:
        ratio = high / low
        for i in range(points + 1):
            unit = round(low * ratio ** (i / points), 2)
            if low <= unit <= high and odds.admissible(unit, initial_balance, goal, max_loss):
                units.add(unit)
    return [(unit, odds.exact_odds(unit, initial_balance, goal, max_loss, win_chance).percentage)
            for unit in sorted(units)]


def chance_text(win_chance):
    """The win chance per spin as the chart writes it: 24/37 for the host's wheel."""
    return "24/37" if win_chance == odds.WIN_CHANCE else f"{float(win_chance):g}"


def jumps_note(goal, max_loss):
    """The footnote on the curve's saw-tooth."""
    return (f"Why the curve jumps: a run needs one win fewer where the goal ({odds.money(goal)}) is a whole multiple "
            "of the base unit, and can take one loss more where the stop-loss "
            f"({odds.money(max_loss)}) is a whole multiple of the stake (two base units).")


def chart_items(lines, initial_balance, goal, max_loss, pick=None, currency="", exact_curve=None,
                win_chance=odds.WIN_CHANCE, width=WIDTH, height=HEIGHT, base_unit=None):
    """The drawing items (Live_Graph.chart_items's kinds) of the chart.

    Each of the table's admissible chips gets a ring on the exact curve and,
    when it was estimated, its estimate and interval just right of it; the
    curve between the rings is the exact chance of base units that are no
    chip of the table. ``base_unit`` (the one asked about) gets a line and
    its chance; the best exact chance is marked unless it is the pick. The
    legend lists only what is drawn."""
    left, top, right, bottom = LEFT, TOP, width - RIGHT, height - BOTTOM
    unit_text = f" ({currency})" if currency else ""
    items = [
        ("text", (left, 16), "Chance of reaching the goal, by base unit", TEXT, 22, "nw", True),
        ("text", (left, 46), f"bankroll {odds.money(initial_balance)}, goal +{odds.money(goal)}, stop-loss "
                             f"-{odds.money(max_loss)}{unit_text}; a spin wins on the two backed dozens with chance "
                             f"{chance_text(win_chance)}", MUTED, 14, "nw", False),
    ]
    shown = [line for line in lines if line.admissible]
    left_out = [odds.money(line.base_unit) for line in lines if not line.admissible]
    if left_out:
        items.append(("text", ((left + right) / 2, height - 16),
                      f"not admissible, so left out (larger than the goal, the bankroll or the stop-loss): "
                      f"the chip{'s' if len(left_out) > 1 else ''} {', '.join(left_out)}", MUTED, 12, "center",
                      False))
    if not shown:
        items.append(("text", ((left + right) / 2, (top + bottom) / 2), "no chip is admissible", MUTED, 16,
                      "center", False))
        return items
    exact_curve = exact_curve or []
    asked = None
    if base_unit is not None and odds.admissible(base_unit, initial_balance, goal, max_loss):
        asked = (base_unit, odds.exact_odds(base_unit, initial_balance, goal, max_loss, win_chance).percentage)
    xs = [float(line.base_unit) for line in shown] + [float(u) for u, _ in exact_curve]
    if asked:
        xs.append(float(asked[0]))
    x_lo, x_hi = min(xs), max(xs)
    log_scale = x_lo > 0 and x_hi / x_lo >= 10
    if log_scale:
        def fx(x):
            return math.log10(x)
    else:
        def fx(x):
            return x
    a, b = fx(x_lo), fx(x_hi)
    if b - a < 1e-12:
        a, b = a - 1, b + 1
    pad = (b - a) * 0.05
    a, b = a - pad, b + pad

    ys = [float(line.odds.percentage) for line in shown] + [float(y) for _, y in exact_curve]
    ys += [line.interval[1] for line in shown if line.estimate is not None]
    y_hi = min(100.0, max(10.0, math.ceil((max(ys) + 8) / 10) * 10))

    def px(x):
        return left + (fx(x) - a) / (b - a) * (right - left)

    def py(y):
        return bottom - y / y_hi * (bottom - top)

    for tick in Live_Graph._ticks(0, y_hi):
        items.append(("line", [(left, py(tick)), (right, py(tick))], GRID, 1, False))
        items.append(("text", (left - 8, py(tick)), f"{Live_Graph._label(tick)} %", MUTED, 12, "e", False))
    # The x axis is marked at the table's chips only.
    for unit in sorted({float(line.base_unit) for line in shown}):
        items.append(("line", [(px(unit), top), (px(unit), bottom)], GRID, 1, False))
        items.append(("line", [(px(unit), bottom), (px(unit), bottom + 5)], AXIS, 1, False))
        items.append(("text", (px(unit), bottom + 8), Live_Graph._label(unit), MUTED, 12, "n", False))
    items.append(("line", [(left, top), (left, bottom), (right, bottom)], AXIS, 1, False))
    scale = ", log scale" if log_scale else ""
    items.append(("text", ((left + right) / 2, bottom + 34), f"base unit{unit_text}: the stake on each of the two "
                                                             f"dozens{scale}; marked at the table's chips",
                  MUTED, 13, "center", False))
    for row, text in enumerate(_wrapped(jumps_note(goal, max_loss), 130)):
        items.append(("text", (left, bottom + 56 + 17 * row), text, MUTED, 12, "nw", False))

    if asked:
        x, y = px(asked[0]), py(asked[1])
        items.append(("line", [(x, top), (x, bottom)], ASKED, 1, True))
    if len(exact_curve) > 1:
        items.append(("line", [(px(u), py(y)) for u, y in exact_curve], EXACT, 2, False))
    estimated = [line for line in shown if line.estimate is not None]
    best = odds.best_exact(lines)
    mark_best = best is not None and best.base_unit != pick
    for line in shown:
        x, y = px(line.base_unit), py(line.odds.percentage)
        if pick is not None and line.base_unit == pick:
            items.extend(_ring((x, y), PICK, 11, 8))
            items.append(("text", (x, y - 16), f"Tarvel's pick: {odds.money(line.base_unit)}", PICK, 13, "s", True))
        elif mark_best and line is best:
            items.extend(_ring((x, y), BEST, 11, 8))
            items.append(("text", (x, y - 16), f"best: {odds.money(line.base_unit)}", BEST, 13, "s", True))
        items.extend(_ring((x, y), EXACT, 6, 4))
    if asked:
        x, y = px(asked[0]), py(asked[1])
        items.append(("dot", (x, y), 5, ASKED))
        items.append(("text", (x + 8, bottom - 8), f"your base unit {odds.money(asked[0])}: "
                                                   f"{odds.percent(asked[1])}", ASKED, 13, "sw", True))
    # The estimates last, so that nothing covers their intervals.
    for line in estimated:
        x = px(line.base_unit) + ESTIMATE_OFFSET
        low, high = line.interval
        y0, y1 = py(low), py(high)
        items.append(("line", [(x, y0), (x, y1)], ESTIMATE, 3, False))
        items.append(("line", [(x - 5, y0), (x + 5, y0)], ESTIMATE, 2, False))
        items.append(("line", [(x - 5, y1), (x + 5, y1)], ESTIMATE, 2, False))
        items.append(("dot", (x, py(line.estimate)), 3, ESTIMATE))

    # The legend: what is drawn, in two rows between the heading and the plot.
    entries = [("curve", "exact chance of each base unit, to the cent"),
               ("ring", "exact chance at one of the table's chips")]
    if estimated:
        entries.append(("estimate", f"estimate from {odds.RUNS} simulated runs, with its 95 % interval"))
    if pick is not None:
        entries.append(("pick", "Tarvel's pick (its optimal base unit)"))
    if mark_best:
        entries.append(("best", "the chip with the best exact chance"))
    if asked:
        entries.append(("asked", "the base unit you asked about"))
    items.extend(_legend(entries, left, right, 80))
    return items


def _wrapped(text, most):
    """The text in lines of at most ``most`` characters, broken at spaces."""
    lines = [""]
    for word in text.split():
        if lines[-1] and len(lines[-1]) + 1 + len(word) > most:
            lines.append(word)
        else:
            lines[-1] = f"{lines[-1]} {word}".strip()
    return lines


def _legend(entries, left, right, first_row):
    """The legend's entries in two columns, row by row from ``first_row``."""
    items = []
    for position, (kind, text) in enumerate(entries):
        x = left + (position % 2) * (right - left) * 0.56
        y = first_row + (position // 2) * 22
        if kind == "curve":
            items.append(("line", [(x, y), (x + 24, y)], EXACT, 2, False))
        elif kind == "ring":
            items.extend(_ring((x + 12, y), EXACT, 6, 4))
        elif kind == "estimate":
            items.append(("line", [(x + 12, y - 7), (x + 12, y + 7)], ESTIMATE, 3, False))
            items.append(("dot", (x + 12, y), 3, ESTIMATE))
        elif kind == "pick":
            items.extend(_ring((x + 12, y), PICK, 9, 6))
        elif kind == "best":
            items.extend(_ring((x + 12, y), BEST, 9, 6))
        elif kind == "asked":
            items.append(("line", [(x + 12, y - 8), (x + 12, y + 8)], ASKED, 1, True))
            items.append(("dot", (x + 12, y), 5, ASKED))
        items.append(("text", (x + 34, y), text, TEXT, LEGEND_SIZE, "w", False))
    return items


def _ring(centre, colour, outer, inner):
    return [("dot", centre, outer, colour), ("dot", centre, inner, BACKGROUND)]


def save_chart(path, lines, initial_balance, goal, max_loss, pick=None, currency="", win_chance=odds.WIN_CHANCE,
               base_unit=None):
    """Compute the exact curve and write the chart to ``path`` (PNG)."""
    exact_curve = curve(lines, initial_balance, goal, max_loss, win_chance, base_unit=base_unit)
    items = chart_items(lines, initial_balance, goal, max_loss, pick, currency, exact_curve, win_chance,
                        base_unit=base_unit)
    Live_Graph.render_png(items, WIDTH, HEIGHT, str(path))
    return path
