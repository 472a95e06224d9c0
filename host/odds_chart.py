"""A PNG chart for choosing a base unit: the success chance against the base
unit, the exact curve with the table's chips on it, and at each chip the
module's estimate with its 95 % interval.

Drawn with Pillow through the statistics window's PNG renderer (the same
drawing items and fonts), so it needs nothing beyond host/requirements.txt.
"""

import math

import Live_Graph
import odds

WIDTH = 960
HEIGHT = 600
LEFT, RIGHT, TOP, BOTTOM = 90, 40, 128, 90

BACKGROUND = Live_Graph.BACKGROUND
GRID = Live_Graph.GRID
AXIS = Live_Graph.AXIS
TEXT = Live_Graph.TEXT
MUTED = Live_Graph.MUTED
EXACT = "#1d4ed8"
ESTIMATE = "#c2410c"
PICK = "#15803d"
CURVE_POINTS = 160


def curve(lines, initial_balance, goal, max_loss, win_chance=odds.WIN_CHANCE, points=CURVE_POINTS):
    """(base unit, exact percentage) from the smallest to the largest
    admissible chip, on base units of whole cents spread evenly on a log
    scale, the chips themselves among them."""
    chips = [line.base_unit for line in lines if line.admissible]
    if not chips:
        return []
    low, high = min(chips), max(chips)
    units = set(chips)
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


def chart_items(lines, initial_balance, goal, max_loss, pick=None, currency="", exact_curve=None,
                win_chance=odds.WIN_CHANCE, width=WIDTH, height=HEIGHT):
    """The drawing items (Live_Graph.chart_items's kinds) of the chart.

    Each of the table's admissible chips gets a ring on the exact curve and,
    when it was estimated, its estimate and interval at the same base unit;
    the curve between the rings is the exact chance of base units that are
    no chip of the table."""
    left, top, right, bottom = LEFT, TOP, width - RIGHT, height - BOTTOM
    unit_text = f" ({currency})" if currency else ""
    items = [
        ("text", (left, 16), "Chance of reaching the goal, by base unit", TEXT, 22, "nw", True),
        ("text", (left, 46), f"bankroll {initial_balance:g}, goal +{goal:g}, stop-loss -{max_loss:g}{unit_text}; "
                             f"a spin wins on the two backed dozens with chance {chance_text(win_chance)}",
         MUTED, 14, "nw", False),
    ]
    shown = [line for line in lines if line.admissible]
    left_out = [f"{line.base_unit:g}" for line in lines if not line.admissible]
    if left_out:
        items.append(("text", ((left + right) / 2, height - 18),
                      f"not admissible, so left out (larger than the goal, the bankroll or the stop-loss): "
                      f"the chip{'s' if len(left_out) > 1 else ''} {', '.join(left_out)}", MUTED, 12, "center",
                      False))
    if not shown:
        items.append(("text", ((left + right) / 2, (top + bottom) / 2), "no chip is admissible", MUTED, 16,
                      "center", False))
        return items
    exact_curve = exact_curve or []
    xs = [float(line.base_unit) for line in shown] + [float(u) for u, _ in exact_curve]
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
    y_hi = min(100.0, max(10.0, math.ceil((max(ys) + 5) / 10) * 10))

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

    if len(exact_curve) > 1:
        items.append(("line", [(px(u), py(y)) for u, y in exact_curve], EXACT, 2, False))
    for line in shown:
        x = px(line.base_unit)
        at = py(line.estimate if line.estimate is not None else line.odds.percentage)
        if pick is not None and line.base_unit == pick:
            items.extend(_ring((x, at), PICK, 11, 8))
            items.append(("text", (x + 16, at - 14), f"pick: {line.base_unit:g}", PICK, 13, "w", True))
        items.extend(_ring((x, py(line.odds.percentage)), EXACT, 6, 4))
        if line.estimate is not None:
            low, high = line.interval
            y0, y1 = py(low), py(high)
            items.append(("line", [(x, y0), (x, y1)], ESTIMATE, 2, False))
            items.append(("line", [(x - 4, y0), (x + 4, y0)], ESTIMATE, 2, False))
            items.append(("line", [(x - 4, y1), (x + 4, y1)], ESTIMATE, 2, False))
            items.append(("dot", (x, at), 3, ESTIMATE))

    # The legend: two rows between the heading and the plot.
    lx, ly = left, 78
    items.append(("line", [(lx, ly), (lx + 24, ly)], EXACT, 2, False))
    items.append(("text", (lx + 32, ly), "exact chance of every base unit of whole cents", TEXT, 13, "w", False))
    lx += 380
    items.extend(_ring((lx + 12, ly), EXACT, 6, 4))
    items.append(("text", (lx + 32, ly), "exact chance at one of the table's chips", TEXT, 13, "w", False))
    lx, ly = left, 100
    items.append(("line", [(lx + 12, ly - 7), (lx + 12, ly + 7)], ESTIMATE, 2, False))
    items.append(("dot", (lx + 12, ly), 3, ESTIMATE))
    items.append(("text", (lx + 32, ly), f"the module's estimate at that chip ({odds.RUNS} simulated runs), "
                                         "with its 95 % interval", TEXT, 13, "w", False))
    if pick is not None:
        lx += 600
        items.extend(_ring((lx + 12, ly), PICK, 9, 6))
        items.append(("text", (lx + 32, ly), "the module's pick", TEXT, 13, "w", False))
    return items


def _ring(centre, colour, outer, inner):
    return [("dot", centre, outer, colour), ("dot", centre, inner, BACKGROUND)]


def save_chart(path, lines, initial_balance, goal, max_loss, pick=None, currency="", win_chance=odds.WIN_CHANCE):
    """Compute the exact curve and write the chart to ``path`` (PNG)."""
    exact_curve = curve(lines, initial_balance, goal, max_loss, win_chance)
    items = chart_items(lines, initial_balance, goal, max_loss, pick, currency, exact_curve, win_chance)
    Live_Graph.render_png(items, WIDTH, HEIGHT, str(path))
    return path
