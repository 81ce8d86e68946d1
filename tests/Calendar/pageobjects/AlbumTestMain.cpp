/*
 * Registers the tagged page object's runtime class and adds the global settings environment for
 * the tests.
 */
#include "AlbumTestSupport.h"
#include "tests/Calendar/settings/SettingsTestEnvironment.h"

IMPLEMENT_RUNTIME_CLASS(TaggedObject, CRendImage, VERSIONABLE_SCHEMA | 7)

namespace
{
const auto* const environment = ::testing::AddGlobalTestEnvironment(new SettingsTestEnvironment);
}
