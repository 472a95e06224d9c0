"""A PNG chart for choosing a base unit: the success chance against the base
unit, the exact curve with the estimates and their 95 % intervals on it.

Drawn with Pillow through the statistics window's PNG renderer (the same
drawing items and fonts), so it needs nothing beyond host/requirements.txt.
"""

import math

import Live_Graph
import odds

WIDTH = 960
HEIGHT = 560
LEFT, RIGHT, TOP, BOTTOM = 90, 40, 112, 70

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


def chart_items(lines, initial_balance, goal, max_loss, pick=None, currency="", exact_curve=None,
                width=WIDTH, height=HEIGHT):
    """The drawing items (Live_Graph.chart_items's kinds) of the chart."""
    left, top, right, bottom = LEFT, TOP, width - RIGHT, height - BOTTOM
    unit_text = f" ({currency})" if currency else ""
    items = [
        ("text", (left, 16), "Chance of reaching the goal, by base unit", TEXT, 22, "nw", True),
        ("text", (left, 46), f"bankroll {initial_balance:g}, goal +{goal:g}, stop-loss -{max_loss:g}{unit_text}; "
                             f"a win on dozens 1-2 has chance 24/37", MUTED, 14, "nw", False),
    ]
    shown = [line for line in lines if line.admissible]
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
    for unit in sorted({float(line.base_unit) for line in shown}):
        items.append(("line", [(px(unit), top), (px(unit), bottom)], GRID, 1, False))
        items.append(("text", (px(unit), bottom + 8), Live_Graph._label(unit), MUTED, 12, "n", False))
    items.append(("line", [(left, top), (left, bottom), (right, bottom)], AXIS, 1, False))
    scale = ", log scale" if log_scale else ""
    items.append(("text", ((left + right) / 2, height - 22), f"base unit{unit_text}: the stake on each of the two "
                                                             f"dozens{scale}", MUTED, 13, "center", False))

    if len(exact_curve) > 1:
        items.append(("line", [(px(u), py(y)) for u, y in exact_curve], EXACT, 2, False))
    for line in shown:
        x = px(line.base_unit)
        items.append(("dot", (x, py(line.odds.percentage)), 4, EXACT))
        if line.estimate is not None:
            low, high = line.interval
            y0, y1 = py(low), py(high)
            offset = 9                       # beside the exact point, so both stay visible
            items.append(("line", [(x + offset, y0), (x + offset, y1)], ESTIMATE, 2, False))
            items.append(("line", [(x + offset - 4, y0), (x + offset + 4, y0)], ESTIMATE, 2, False))
            items.append(("line", [(x + offset - 4, y1), (x + offset + 4, y1)], ESTIMATE, 2, False))
            items.append(("dot", (x + offset, py(line.estimate)), 4, ESTIMATE))
        if pick is not None and line.base_unit == pick:
            y = py(line.estimate if line.estimate is not None else line.odds.percentage)
            items.append(("dot", (x + 9, y), 9, PICK))
            items.append(("dot", (x + 9, y), 6, BACKGROUND))
            items.append(("dot", (x + 9, y), 4, ESTIMATE))
            items.append(("text", (x + 22, y - 14), f"pick: {line.base_unit:g}", PICK, 13, "w", True))

    # The legend, one row between the heading and the plot.
    lx, ly = left, 84
    items.append(("line", [(lx, ly), (lx + 24, ly)], EXACT, 2, False))
    items.append(("dot", (lx + 12, ly), 4, EXACT))
    items.append(("text", (lx + 32, ly), "exact chance", TEXT, 13, "w", False))
    lx += 150
    items.append(("line", [(lx + 12, ly - 7), (lx + 12, ly + 7)], ESTIMATE, 2, False))
    items.append(("dot", (lx + 12, ly), 4, ESTIMATE))
    items.append(("text", (lx + 32, ly), f"estimate of {odds.RUNS} simulated runs, with its 95 % interval", TEXT,
                  13, "w", False))
    if pick is not None:
        lx += 410
        items.append(("dot", (lx + 12, ly), 9, PICK))
        items.append(("dot", (lx + 12, ly), 6, BACKGROUND))
        items.append(("text", (lx + 32, ly), "the module's pick", TEXT, 13, "w", False))
    return items


def save_chart(path, lines, initial_balance, goal, max_loss, pick=None, currency="", win_chance=odds.WIN_CHANCE):
    """Compute the exact curve and write the chart to ``path`` (PNG)."""
    exact_curve = curve(lines, initial_balance, goal, max_loss, win_chance)
    items = chart_items(lines, initial_balance, goal, max_loss, pick, currency, exact_curve)
    Live_Graph.render_png(items, WIDTH, HEIGHT, str(path))
    return path
