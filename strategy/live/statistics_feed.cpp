#include "strategy/live/statistics_feed.hpp"

#include "common/names.hpp"

namespace tarvel::live {

void publish(common::Handle window, common::Handle title, common::Handle spins, common::Handle balances,
             common::Handle stake)
{
    static common::Name update_graph{"update_graph"}, keep_alive{"keep_alive"};
    common::call_method(window, update_graph, title, spins, balances, stake);
    common::call_method(window, keep_alive);
}

}  // namespace tarvel::live
