// Names of KeyCodes for people ("Alt-A", "Ctrl-PgDn", "'a'", "character 'é'"), in UTF-8.
#pragma once

#include <string>

#include "platform/console_device.h"

namespace zantp::platform {

std::string KeyName(KeyCode key);

}  // namespace zantp::platform
