/*
 * Registers the settings environment with GoogleTest during static initialisation, before any test
 * runs.
 */
#include "SettingsTestEnvironment.h"

namespace
{
const auto* const environment = ::testing::AddGlobalTestEnvironment(new SettingsTestEnvironment);
}
