#pragma once
// libcurl's process-wide set-up. Every curl user in the engine calls EnsureCurlGlobal() before it
// creates a handle; the first call initialises libcurl, later calls return at once. Any thread.
namespace engine {

void EnsureCurlGlobal();

}  // namespace engine
