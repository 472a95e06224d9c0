"""A stake too small to move the balance.

Far enough from zero, a float cannot hold a change of one stake: with a
bankroll of 10**17 (or 2.0**60) and a base unit of 1, round(balance - 2, 2)
is the balance itself once the balance has become a float. Then no loss
ever brings the balance down to the stop-loss floor: a simulated run plays
for ever whatever the wheel gives, and a live run keeps betting past its
stop-loss. Both refuse the stake instead, before the spin is drawn or the
stake is laid on the table.
"""

import types

import pytest

import Tarvel
from test_bad_input import on_tarvel, scripted_host

UNMOVED = "too small to move a balance near initial_balance"


class SpinLimit(Exception):
    pass


def losing_wheel(limit):
    """A win (5), then losses (30, 0), for `limit` spins."""
    state = {"spins": 0}

    def spin_wheel():
        state["spins"] += 1
        if state["spins"] > limit:
            raise SpinLimit("still playing")
        return 5 if state["spins"] == 1 else (30, 0)[state["spins"] % 2]

    return types.SimpleNamespace(spin_wheel=spin_wheel), state


@pytest.mark.parametrize("amounts", [(1, 10**17, 100, 100), (0.5, 2.0**60, 1000, 1000), (0.01, 1e15, 1, 1)],
                         ids=["int bankroll", "float bankroll", "cent stake"])
def test_a_simulated_run_refuses_a_stake_its_balance_cannot_lose(monkeypatch, amounts):
    wheel, drawn = losing_wheel(10_000)
    monkeypatch.setattr(Tarvel, "Percentages", wheel)
    with pytest.raises(ValueError, match=UNMOVED):
        Tarvel.Tarvel_Simulator(*amounts)
    assert drawn["spins"] <= 1          # the int bankroll turns float with its first win
    monkeypatch.setattr(Tarvel, "Percentages", losing_wheel(10_000)[0])
    with pytest.raises(ValueError, match=UNMOVED):
        Tarvel.Tarvel_Percentage(*amounts, "player", True)


def test_a_balance_that_moves_plays_as_before(monkeypatch):
    wheel, drawn = losing_wheel(10_000)
    monkeypatch.setattr(Tarvel, "Percentages", wheel)
    assert Tarvel.Tarvel_Simulator(1, 10.0**15, 100, 100) == "no"   # ulp 0.125: every stake counts
    assert drawn["spins"] == 51                                      # a win (+1), then 50 losses of 2
def test_a_live_run_refuses_a_stake_its_balance_cannot_lose(monkeypatch):
    answers = {"time.time": 1000.0, "pyautogui.size": (1920, 1080), "Kestrune.max_bets": (0, 0, 0, 0, 0, 500),
               "Kestrune.is_light": False, "Kestrune.can_I_bet": True, "Kestrune.bet_time_closed": True,
               "Kestrune.optimize_bet_placement": "Old way", "Kestrune.find_best_combination": {5: 1}}
    with pytest.MonkeyPatch.context() as mp:
        recorder, host = scripted_host(answers, limit=2000)
        on_tarvel(mp, host)
        # History read 5 (SDFTD settles on [2, 1]), then a win (14), then losses (30).
        recorder.answer("Kestrune.result_check", 5, 14, then=30)
        with pytest.raises(ValueError, match=UNMOVED):
            Tarvel.Tarvel_Strategy("Orvane", "Lightning Roulette", "USD", 1, 10**17, 100, 100, [0, 0, "SDFTD"],
                                   "player@example.com", "1.0", False)
        names = recorder.names()
    assert names.count("Kestrune.optimize_bet_placement") == 1, "only the first stake, which moved it, is laid"
    assert "Kestrune.save_data" not in names
