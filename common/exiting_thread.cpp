#include "common/exiting_thread.hpp"

#include <chrono>
#include <thread>

namespace common {

void park_exiting_thread() noexcept
{
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace common
