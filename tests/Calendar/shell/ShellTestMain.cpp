#include "tests/Calendar/settings/SettingsTestEnvironment.h"

#include "platform/system/ProcessMemory.h"

namespace
{
// As the designer's main does, before any other thread starts.
const bool heapShared = (ShareOneHeapAmongThreads(), true);
const auto* const environment = ::testing::AddGlobalTestEnvironment(new SettingsTestEnvironment);
} // namespace
