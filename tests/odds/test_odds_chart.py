"""The chart of the chance by base unit: what it says and where it puts the
estimates."""

import pytest
from PIL import Image

import odds
import odds_chart

AMOUNTS = (200, 30, 60)               # bankroll, goal, stop-loss
CHIPS = [1, 5, 10, 25, 100, 500]


@pytest.fixture(scope="module")
def chart():
    estimates = {0: 18.68, 1: 54.40, 2: 58.77, 3: 41.15}
    lines = odds.chip_lines(CHIPS, *AMOUNTS, estimates)
    curve = odds_chart.curve(lines, *AMOUNTS)
    return lines, curve, odds_chart.chart_items(lines, *AMOUNTS, pick=10, currency="USD", exact_curve=curve)


def texts(items):
    return [item[2] for item in items if item[0] == "text"]


def dots(items, colour):
    return [item[1] for item in items if item[0] == "dot" and item[3] == colour]


def test_each_estimate_sits_on_its_chip_with_its_interval(chart):
    lines, _, items = chart
    rings = dots(items, odds_chart.EXACT)[:-1]                    # the last one is the legend's
    estimates = dots(items, odds_chart.ESTIMATE)[:-1]
    assert len(rings) == len(estimates) == 4
    bars = [item[1] for item in items if item[0] == "line" and item[2] == odds_chart.ESTIMATE
            and item[1][0][0] == item[1][1][0]][:-1]               # the vertical ones, less the legend's
    for ring, estimate, bar, line in zip(rings, estimates, bars, lines[:4], strict=True):
        assert ring[0] == estimate[0] == bar[0][0], line.base_unit
        # screen y grows downwards; the bar spans the interval around the estimate
        assert bar[0][1] > estimate[1] > bar[1][1]
        assert (ring[1] < estimate[1]) == (line.odds.percentage > line.estimate)
    # the chance rises from chip 1 to chip 10: its ring goes up the screen
    assert rings[0][1] > rings[1][1] > rings[2][1]


def test_the_axis_is_marked_at_the_table_s_chips_and_the_left_out_ones_are_named(chart):
    _, curve, items = chart
    assert len(curve) > 20                                        # base units between the chips
    ticks = [item[2] for item in items if item[0] == "text" and item[5] == "n"]
    assert ticks == ["1", "5", "10", "25"]
    said = texts(items)
    assert "base unit (USD): the stake on each of the two dozens, log scale; marked at the table's chips" in said
    assert "exact chance at one of the table's chips" in said
    assert ("not admissible, so left out (larger than the goal, the bankroll or the stop-loss): the chips 100, 500"
            in said)
    assert "pick: 10" in said


@pytest.mark.parametrize("win_chance, words", [
    (odds.WIN_CHANCE, "a spin wins on the two backed dozens with chance 24/37"),
    (0.5, "a spin wins on the two backed dozens with chance 0.5"),
])
def test_the_heading_says_the_win_chance_of_a_spin(tmp_path, win_chance, words):
    lines = odds.chip_lines([1, 5], *AMOUNTS, win_chance=win_chance)
    png = odds_chart.save_chart(tmp_path / "chart.png", lines, *AMOUNTS, currency="USD", win_chance=win_chance)
    with Image.open(png) as image:
        assert image.size == (odds_chart.WIDTH, odds_chart.HEIGHT)
    items = odds_chart.chart_items(lines, *AMOUNTS, currency="USD", win_chance=win_chance)
    assert f"bankroll 200, goal +30, stop-loss -60 (USD); {words}" in texts(items)
