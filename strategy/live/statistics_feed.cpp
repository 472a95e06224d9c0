#include "strategy/live/statistics_feed.hpp"

#include "strategy/names.hpp"

namespace tarvel::live {

void publish(common::Handle window, common::Handle title, common::Handle spins, common::Handle balances,
             common::Handle stake)
{
    common::call_method(window, names::update_graph, title, spins, balances, stake);
    common::call_method(window, names::keep_alive);
}

}  // namespace tarvel::live
