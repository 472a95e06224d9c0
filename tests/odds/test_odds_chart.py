"""The chart of the chance by base unit: what it marks, what its legend
lists, and where it puts the estimates."""

import pytest
from PIL import Image

import odds
import odds_chart

AMOUNTS = (200, 30, 60)               # bankroll, goal, stop-loss
CHIPS = [1, 5, 10, 25, 100, 500]
ESTIMATES = {0: 18.68, 1: 54.40, 2: 58.77, 3: 41.15}


def items_of(estimates=None, pick=None, base_unit=None, chips=CHIPS):
    lines = odds.chip_lines(chips, *AMOUNTS, estimates)
    curve = odds_chart.curve(lines, *AMOUNTS, base_unit=base_unit)
    return lines, curve, odds_chart.chart_items(lines, *AMOUNTS, pick=pick, currency="USD", exact_curve=curve,
                                                base_unit=base_unit)


def texts(items):
    return [item[2] for item in items if item[0] == "text"]


def dots(items, colour):
    return [(i, item[1]) for i, item in enumerate(items) if item[0] == "dot" and item[3] == colour]


def test_each_estimate_sits_beside_its_chip_s_ring_above_everything_else():
    lines, _, items = items_of(ESTIMATES, pick=10)
    rings = dots(items, odds_chart.EXACT)[:-1]                    # the last one is the legend's
    estimates = dots(items, odds_chart.ESTIMATE)[:-1]
    bars = [(i, item[1]) for i, item in enumerate(items) if item[0] == "line" and item[2] == odds_chart.ESTIMATE
            and item[1][0][0] == item[1][1][0]][:-1]               # the vertical ones, less the legend's
    assert len(rings) == len(estimates) == len(bars) == 4
    last_ring = max(i for i, _ in dots(items, odds_chart.EXACT)[:-1] + dots(items, odds_chart.PICK)[:-1])
    for (_, ring), (at, estimate), (bar_at, bar), line in zip(rings, estimates, bars, lines[:4], strict=True):
        assert estimate[0] == bar[0][0] == ring[0] + odds_chart.ESTIMATE_OFFSET, line.base_unit
        assert min(at, bar_at) > last_ring                        # no ring is drawn over an interval
        # screen y grows downwards; the bar spans the interval around the estimate
        assert bar[0][1] > estimate[1] > bar[1][1]
        assert (ring[1] < estimate[1]) == (line.odds.percentage > line.estimate)
    # the chance rises from chip 1 to chip 10: its ring goes up the screen
    assert rings[0][1][1] > rings[1][1][1] > rings[2][1][1]


LEGENDS = {
    "estimated, with the pick": (
        dict(estimates=ESTIMATES, pick=10),
        ["estimate from 10000 simulated runs, with its 95 % interval", "Tarvel's pick (its optimal base unit)"],
        "Tarvel's pick: 10.00"),
    "exact only: the best chip instead": (
        dict(), ["the chip with the best exact chance"], "best: 10.00"),
    "exact only, with a base unit asked about": (
        dict(base_unit=2.5), ["the chip with the best exact chance", "the base unit you asked about"],
        "your base unit 2.50: 44.16 %"),
    "a pick that is not the best chip": (
        dict(estimates=ESTIMATES, pick=5),
        ["estimate from 10000 simulated runs, with its 95 % interval", "Tarvel's pick (its optimal base unit)",
         "the chip with the best exact chance"], "best: 10.00"),
}
ALWAYS = ["exact chance of each base unit, to the cent", "exact chance at one of the table's chips"]
OPTIONAL = {text for _, listed, _ in LEGENDS.values() for text in listed}


@pytest.mark.parametrize("drawn, listed, mark", LEGENDS.values(), ids=LEGENDS.keys())
def test_the_legend_lists_what_is_drawn_and_the_marks_say_what_they_mark(drawn, listed, mark):
    _, _, items = items_of(**drawn)
    said = texts(items)
    assert [t for t in said if t in OPTIONAL or t in ALWAYS] == ALWAYS + listed
    assert mark in said
    assert bool(dots(items, odds_chart.ESTIMATE)) == ("estimates" in drawn)


def test_the_base_unit_asked_about_sits_on_the_curve_which_reaches_it():
    _, curve, items = items_of(base_unit=2.5, chips=[5, 10, 25])
    assert curve[0] == (2.5, odds.exact_odds(2.5, *AMOUNTS).percentage)    # the curve starts below the chips
    ((_, (x, y)),) = [d for d in dots(items, odds_chart.ASKED) if d[0] < len(items) - 3]
    (line,) = [item[1] for item in items if item[0] == "line" and item[2] == odds_chart.ASKED
               and item[1][0][1] == odds_chart.TOP]
    assert line[0][0] == line[1][0] == x


def test_the_axis_the_left_out_chips_and_the_jumps_are_explained():
    _, curve, items = items_of(ESTIMATES, pick=10)
    assert len(curve) > 20                                        # base units between the chips
    ticks = [item[2] for item in items if item[0] == "text" and item[5] == "n"]
    assert ticks == ["1", "5", "10", "25"]
    said = " ".join(texts(items))
    assert "base unit (USD): the stake on each of the two dozens, log scale; marked at the table's chips" in said
    assert ("not admissible, so left out (larger than the goal, the bankroll or the stop-loss): the chips "
            "100.00, 500.00") in said
    assert "a run needs one win fewer where the goal (30.00) is a whole multiple of the base unit" in said
    # what the note says shows on the curve: a spike at exactly 10 = 30 / 3
    at = {unit: odds.exact_odds(unit, *AMOUNTS).percentage for unit in (9.99, 10, 10.01)}
    assert at[10] > at[9.99] + 3 and at[10] > at[10.01] + 3


@pytest.mark.parametrize("win_chance, words", [
    (odds.WIN_CHANCE, "a spin wins on the two backed dozens with chance 24/37"),
    (0.5, "a spin wins on the two backed dozens with chance 0.5"),
])
def test_the_picture_is_written_with_its_heading_and_visible_intervals(tmp_path, win_chance, words):
    lines = odds.chip_lines([1, 5], *AMOUNTS, {0: 19.0, 1: 54.0} if win_chance == odds.WIN_CHANCE else None,
                            win_chance=win_chance)
    png = odds_chart.save_chart(tmp_path / "chart.png", lines, *AMOUNTS, currency="USD", win_chance=win_chance)
    with Image.open(png) as image:
        assert image.size == (odds_chart.WIDTH, odds_chart.HEIGHT)
        colour = tuple(int(odds_chart.ESTIMATE[i:i + 2], 16) for i in (1, 3, 5))
        orange = sum(n for n, c in image.convert("RGB").getcolors(1 << 24) if c == colour)
    # two interval bars of 3 px by at least 8 px, their caps and dots, and the legend's
    assert (orange > 100) == (win_chance == odds.WIN_CHANCE)
    items = odds_chart.chart_items(lines, *AMOUNTS, currency="USD", win_chance=win_chance)
    assert f"bankroll 200.00, goal +30.00, stop-loss -60.00 (USD); {words}" in texts(items)
