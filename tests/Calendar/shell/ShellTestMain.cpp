#include "tests/Calendar/settings/SettingsTestEnvironment.h"

namespace
{
const auto* const environment = ::testing::AddGlobalTestEnvironment(new SettingsTestEnvironment);
}
