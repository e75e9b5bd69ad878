/*
 * Forwards the engine's frame and shutdown calls, and two counts, to the FetchPump instance that
 * WebFetch starts its transfers on.
 */
#include "engine/web/web_system.h"

#include "engine/web/fetch_pump.h"

namespace engine {

void WebSystem::BeginFrame() { FetchPump::Instance().Poll(); }

void WebSystem::Shutdown() { FetchPump::Instance().Shutdown(); }

std::size_t WebSystem::RunningFetches() { return FetchPump::Instance().RunningCount(); }

std::size_t WebSystem::BusyWorkers() { return FetchPump::Instance().WorkerCount(); }

}  // namespace engine
