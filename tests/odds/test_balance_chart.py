"""The statistics window's chart as the demo saves it: how the run ended,
the start line's label and the axis ticks."""

import pytest

import Live_Graph

SPINS = list(range(7))


def texts(items):
    return {item[2]: item for item in items if item[0] == "text"}


ENDINGS = {
    "won": ([200, 195, 210, 220, 225, 228, 230], "Won at spin 6", Live_Graph.OUTCOME_WON),
    "stopped by the stop-loss": ([200, 190, 180, 170, 160, 150, 145], "Stopped by the stop-loss at spin 6",
                                 Live_Graph.OUTCOME_OTHER),
    "ended otherwise": ([200, 195, 200, 205, 200, 195, 190], "Ended at spin 6", Live_Graph.OUTCOME_OTHER),
}


@pytest.mark.parametrize("balances, said, colour", ENDINGS.values(), ids=ENDINGS.keys())
def test_an_ended_run_says_how_it_ended_and_a_running_one_does_not(balances, said, colour):
    def items(ended):
        return texts(Live_Graph.chart_items(900, 520, "Tarvel", SPINS, balances, 10, 200, goal=30, max_loss=60,
                                            currency="USD", ended=ended))

    ended = items(True)
    assert ended[said][3] == colour and ended[said][6]                # bold, in its colour
    assert ended[said][4] > ended["Stake per spin: 10.00 USD (5.00 on each of two dozens)"][4]
    assert not [t for t in items(False) if t.endswith("at spin 6")]


def test_the_start_line_is_labelled_where_the_curve_leaves_it_room_and_the_axis_has_readable_ticks():
    # The demo's run: up first from the start, then below it, and won at the end.
    balances = [200 + 5 * i for i in range(5)] + [220 - 5 * i for i in range(10)] + [175 + 5 * i for i in range(12)]
    spins = list(range(len(balances)))
    items = Live_Graph.chart_items(900, 520, "Tarvel", spins, balances, 5, 200, goal=30, max_loss=60,
                                   currency="USD", ended=True)
    label = texts(items)["bankroll 200.00 USD"]
    (start,) = [item[1] for item in items if item[0] == "line" and item[2] == Live_Graph.START_LINE]
    assert abs(label[1][1] - start[0][1]) == 3                        # just above or below its line
    y_ticks = [item[2] for item in items if item[0] == "text" and item[5] == "e"]
    x_ticks = [item[2] for item in items if item[0] == "text" and item[5] == "n"]
    assert len(y_ticks) >= 4 and len(x_ticks) >= 4
    assert y_ticks == ["140", "160", "180", "200", "220"]
